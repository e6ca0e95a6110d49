// The console's ROM font (OS library stand-in).
//
// OSInitFont fills the caller's buffer with a font made from DejaVu Sans
// (FreeType renders it when the font is first set up): the Windows-1252
// characters 0x20 to 0xFF (0x99 is the trademark sign) in cells of 24 x 24
// pixels, one sheet in the GX texture format GX_TF_I4 (value 0x0), stored in
// its console tile layout: 8 x 8 texel tiles of 32 bytes, rows of tiles left
// to right, top to bottom, two texels a byte with the left one in the high
// nibble. Intensity 15 is the glyph, 0 the background; sampled as I4 the
// texture's alpha is its intensity.
//
// Buffer layout: the header at offset 0, the width table (one byte per
// character from firstChar) at widthTable, the sheet at sheetImage (a
// multiple of 32), all inside the buffer the caller handed to OSInitFont.
#pragma once
#include "platform/os/types.h"

struct OSFontHeader {
    u16 fontType;     // 0: Windows-1252
    u16 firstChar;    // 0x20
    u16 lastChar;     // 0xFF
    u16 invalidChar;  // drawn for characters outside the range
    u16 ascent;
    u16 descent;
    u16 width;        // widest glyph
    u16 leading;      // line advance
    u16 cellWidth;
    u16 cellHeight;
    u32 sheetSize;    // bytes of one sheet
    u16 sheetFormat;  // GX texture format of the sheets: GX_TF_I4
    u16 sheetColumn;  // cells per row of a sheet
    u16 sheetRow;     // rows of cells per sheet
    u16 sheetWidth;   // texels
    u16 sheetHeight;
    u16 sheetCount;
    u32 widthTable;   // byte offset of the width table from the header
    u32 sheetImage;   // byte offset of the first sheet from the header
    u32 fontSize;     // bytes used from the buffer
};

// Buffer sizes the game reserves for the two encodings.
constexpr u32 OS_FONT_SIZE_ANSI = 131360;
constexpr u32 OS_FONT_SIZE_SJIS = 1183488;
// Texture format value of the sheets (GX_TF_I4).
constexpr u16 OS_FONT_SHEET_FORMAT_I4 = 0x0;

// Fills fontData (at least OS_FONT_SIZE_ANSI bytes, 32-byte aligned) with the
// font. Returns FALSE when the font cannot be made (DejaVu Sans missing).
BOOL OSInitFont(OSFontHeader* fontData);
// For the first character of string: the sheet holding its glyph, the
// glyph's top-left texel in the sheet and its width. Returns the string past
// the character.
const char* OSGetFontTexture(const char* string, void** image, s32* x, s32* y, s32* width);
// The width of the first character; returns the string past it.
const char* OSGetFontWidth(const char* string, s32* width);

// Stand-in extra: the font file FreeType reads (DejaVu Sans).
const char* OSHostFontPath();
