// ROM font stand-in: DejaVu Sans rendered by FreeType into the console's
// font layout (see romfont.h).
#include "platform/os/romfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"

namespace {

constexpr int kFirst = 0x20;
constexpr int kLast = 0xFF;
constexpr int kCount = kLast - kFirst + 1;
constexpr int kCell = 24;
constexpr int kColumns = 21;
// Rounded up: 224 characters at 21 per row need 11 rows. The columns take 504 of the 512 texels of
// width.
constexpr int kRows = (kCount + kColumns - 1) / kColumns;  // 11
constexpr int kSheetWidth = 512;
constexpr int kSheetHeight = kRows * kCell;                // 264, a multiple of 8
// Rows from the cell's top to the baseline. Ascent and descent together fill the 24-row cell.
constexpr int kAscent = 19;
constexpr int kDescent = 5;
constexpr int kLeading = 26;
constexpr int kPixelSize = 19;
constexpr u32 kHeaderBytes = 64;
constexpr u32 kSheetOffset = 512;
static_assert(sizeof(OSFontHeader) <= kHeaderBytes, "font header size");
static_assert(kHeaderBytes + kCount <= kSheetOffset, "width table fits before the sheet");
// The sheet takes 67584 bytes at half a byte per texel, so the font ends at byte 68096 of the
// buffer.
static_assert(kSheetOffset + kSheetWidth * kSheetHeight / 2 <= OS_FONT_SIZE_ANSI, "font size");

// Points into the buffer given to OSInitFont, so that buffer must outlive all use of the font.
// Null until a font has been made.
OSFontHeader* romFont;

// Windows-1252 bytes 0x80..0x9F as Unicode; 0 where the code page has none.
const u16 kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Outside 0x80 to 0x9F, Windows-1252 bytes equal their Unicode values. A result of 0 means there
// is no character.
u32 toUnicode(int byte) {
    if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
    return (u32)byte;
}

// Writes one 4-bit texel and keeps its neighbour in the same byte. value must be 0 to 15. For x
// 25, y 9 the tile is 64 + 3 = 67 and the texel in it 9, which is the low nibble of byte 67 * 32 +
// 4 = 2148.
void putTexel(u8* sheet, int x, int y, int value) {
    int tile = (y / 8) * (kSheetWidth / 8) + x / 8;
    int inTile = (y % 8) * 8 + x % 8;
    u8* p = sheet + tile * 32 + inTile / 2;
    if (inTile & 1) *p = (u8)((*p & 0xF0) | value);
    else *p = (u8)((*p & 0x0F) | (value << 4));
}

// Index of the character in the width table and the sheet. Bytes outside the range, the terminator
// among them, become '?', index 31; before a font exists they give index 0. The cast to u8 keeps
// bytes from 0x80 up positive.
int charIndex(const char* s) {
    int c = (u8)*s;
    if (!romFont || c < romFont->firstChar || c > romFont->lastChar) c = romFont ? romFont->invalidChar : kFirst;
    return c - (romFont ? romFont->firstChar : kFirst);
}

}  // namespace

const char* OSHostFontPath() {
    // A non-empty environment variable overrides the default path.
    const char* env = getenv("QUILLOR_ROM_FONT");
    if (env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

BOOL OSInitFont(OSFontHeader* fontData) {
    if (!fontData) return FALSE;
    u8* base = (u8*)fontData;
    // Clears the background too, since only texels covered by a glyph bitmap are drawn later. A
    // failure below leaves the buffer zeroed and romFont as it was.
    memset(base, 0, kSheetOffset + kSheetWidth * kSheetHeight / 2);
    u8* widths = base + kHeaderBytes;
    u8* sheet = base + kSheetOffset;

    HostScope scope;
    FT_Library library;
    if (FT_Init_FreeType(&library)) return FALSE;
    FT_Face face;
    if (FT_New_Face(library, OSHostFontPath(), 0, &face)) {
        FT_Done_FreeType(library);
        return FALSE;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    int widest = 0;
    for (int i = 0; i < kCount; ++i) {
        int byte = kFirst + i;
        u32 code = toUnicode(byte);
        // Width of 8 for bytes without a character or whose glyph fails to load; their cells stay
        // blank.
        int advance = kCell / 3;
        if (code && FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
            // FreeType gives the advance in 1/64 pixel, so adding 32 and shifting by 6 rounds it:
            // 736 (11.5 pixels) becomes 12, then 13 with the extra texel.
            FT_GlyphSlot g = face->glyph;
            // One texel of room on top of the advance: text is drawn with a
            // negative spacing.
            advance = (int)((g->advance.x + 32) >> 6) + 1;
            // 'A' is index 33, so its cell is column 12, row 1, at texel 288, 24.
            int cellX = (i % kColumns) * kCell;
            int cellY = (i / kColumns) * kCell;
            // A glyph reaching left of its origin is moved right, or it would draw into the
            // neighbouring cell.
            int left = g->bitmap_left > 0 ? g->bitmap_left : 0;
            for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                // bitmap_top is the height of the top row above the baseline: 14 puts that row at
                // cell row 5. Rows and columns outside the cell are dropped.
                int y = kAscent - g->bitmap_top + (int)row;
                if (y < 0 || y >= kCell) continue;
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    int x = left + (int)col;
                    if (x >= kCell) break;
                    int v = g->bitmap.buffer[row * g->bitmap.pitch + col];
                    // Scales coverage from 0..255 to 0..15 with rounding: 128 gives 8 and 255
                    // gives 15.
                    putTexel(sheet, cellX + x, cellY + y, (v * 15 + 127) / 255);
                }
            }
        }
        if (advance < 1) advance = 1;
        if (advance > kCell) advance = kCell;
        widths[i] = (u8)advance;
        if (advance > widest) widest = advance;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    OSFontHeader& h = *fontData;
    h.fontType = 0;
    h.firstChar = kFirst;
    h.lastChar = kLast;
    h.invalidChar = '?';
    h.ascent = kAscent;
    h.descent = kDescent;
    h.width = (u16)widest;
    h.leading = kLeading;
    h.cellWidth = kCell;
    h.cellHeight = kCell;
    h.sheetSize = kSheetWidth * kSheetHeight / 2;
    h.sheetFormat = OS_FONT_SHEET_FORMAT_I4;
    h.sheetColumn = kColumns;
    h.sheetRow = kRows;
    h.sheetWidth = kSheetWidth;
    h.sheetHeight = kSheetHeight;
    h.sheetCount = 1;
    h.widthTable = kHeaderBytes;
    h.sheetImage = kSheetOffset;
    h.fontSize = kSheetOffset + h.sheetSize;
    // Set last, so the lookup functions see only a finished font.
    romFont = fontData;
    return TRUE;
}

// Each output may be null. Without a font the image is null and the width 0.
const char* OSGetFontTexture(const char* string, void** image, s32* x, s32* y, s32* width) {
    int i = charIndex(string);
    if (image) *image = romFont ? (u8*)romFont + romFont->sheetImage : nullptr;
    if (x) *x = (i % kColumns) * kCell;
    if (y) *y = (i / kColumns) * kCell;
    if (width) *width = romFont ? ((u8*)romFont + romFont->widthTable)[i] : 0;
    // The pointer stays on the terminator, so a caller's loop must test for the end of the string
    // itself.
    return *string ? string + 1 : string;
}

const char* OSGetFontWidth(const char* string, s32* width) {
    int i = charIndex(string);
    if (width) *width = romFont ? ((u8*)romFont + romFont->widthTable)[i] : 0;
    return *string ? string + 1 : string;
}
