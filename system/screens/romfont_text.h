// Text drawn with the console's ROM font: the legal notice and the
// disc-status screens, which must show before (or without) the game's own
// fonts. Glyphs come from the ROM font's sheets and go to the GX back end as
// blended, pre-transformed quads.
#pragma once
#include "platform/os/romfont.h"
#include "platform/os/types.h"

class CROMFont {
public:
    CROMFont();
    ~CROMFont();
    CROMFont(const CROMFont&) = delete;
    CROMFont& operator=(const CROMFont&) = delete;

    // Takes the font buffer from the game heap and sets the font up (once);
    // true when the font is there. Fatal when the heap cannot hold the font
    // or the console has none.
    bool load();
    // Each line of text centred on x, the first on baseline y, at depth z;
    // loads the font first. A null text draws nothing.
    void drawStringC(int x, int y, int z, const char* text);
    // One glyph from the current sheet at (sheetX, sheetY), its cell's left
    // edge at x and baseline at y; nothing before load.
    void drawChar(int x, int y, int z, int sheetX, int sheetY);
    // Width in pixels of one line at the current size and spacing; 0 before
    // load.
    int lineWidth(const char* text, int count) const;

    OSFontHeader* fontData;
    s16 size;
    s16 spacing;
    u32 colour;
    void* sheet;  // the sheet selected by the last glyph
};

extern CROMFont gROMFont;

// Polygon flags of the glyph quads: blended.
constexpr int kROMFontPolyFlags = 0x20;
