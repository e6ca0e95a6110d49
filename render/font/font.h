// Bitmap fonts: glyph metrics from a ".fnt" text file, a glyph page texture,
// measuring, fitting and wrapping text to pixel widths, and drawing it as
// batched textured quads (or through the software frame buffer). Also the
// 2D layer's start-up.
#pragma once
#include "platform/os/types.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"

// Keeps a bitmap font as 256 glyph records, one texture page and a vertex and index batch, and
// declares the calls that measure, fit, wrap and draw text with them. The drawing methods are
// const, so the page and the two batch counts are mutable. Fonts are reached through a list of 20
// entries and a set of named global pointers, and withTitleFont lends out one of these at another
// scale for the length of a callback.
struct SBitFontGlyph {
    s32 x, y;
    s32 width, height;
    s32 yOffset;
    f32 uLeft, vTop;
    f32 uRight, vBottom;
};

class COSFont {
public:
    int DrawText(const char* text, int x, int y, unsigned colour, unsigned shadow);
    void flush();
};

constexpr int kFontBatchVertices = 1000;
// If a quad takes 4 vertices and 6 indices, the index limit comes first: 1000 / 6 gives 166 whole
// quads, while 1000 / 4 would allow 250.
constexpr int kFontBatchIndices = 1000;
constexpr int kFontListSize = 20;
constexpr int kFontFormatBufferSize = 4100;

// fitText flags.
enum {
    FIT_SKIP_LEADING = 0x01,
    FIT_TRIM_TRAILING = 0x02,
    FIT_SKIP_AFTER = 0x04,
    FIT_NEWLINE_ENDS = 0x08,
    FIT_NO_BACKUP = 0x10,
    FIT_BACKUP_IF_NOT_AT_START = 0x20,
    FIT_APPEND = 0x40,
};

class CBitFont {
public:
    CBitFont();
    ~CBitFont();
    // The font holds raw pointers to its buffers, and a member-wise copy would leave two objects
    // pointing at the same memory.
    CBitFont(const CBitFont&) = delete;
    CBitFont& operator=(const CBitFont&) = delete;

    bool loadFnt(const char* name);
    void cache();
    void setSpaceWidth(int w) { glyphs[32].width = w; }
    void setClippingType(int t) { clippingType = t; }
    void setScale(float s) { scale = s; }

    float getCharWidth(int c) const;
    int getCharHeight(int c) const;
    float getTextWidth(const char* text) const;
    int fitText(const char* text, char* out, int outLen, int maxWidth, int flags, int* consumed) const;
    int wrapText(const char* text, char* lines, int lineCount, int lineLen, int maxWidth) const;
    int wrapText2(const char* text, char* out, int outLen, int maxWidth) const;

    int drawText(const char* text, int x, int y, unsigned int colour, unsigned int shadow) const;
    int drawText(int x, int y, unsigned int colour, unsigned int shadow, const char* text) const;
    int drawTextC(int x, int y, unsigned int colour, unsigned int shadow, const char* text) const;
    int drawTextC2(int x1, int x2, int y, unsigned int colour, unsigned int shadow, const char* text) const;
    int drawTextR(int x, int y, unsigned int colour, unsigned int shadow, const char* text) const;
    // The format check counts the hidden this pointer as argument 1, so format is argument 6 and
    // the first variable argument is 7. A parameter added before format means raising both
    // numbers.
    int drawTextF(int x, int y, unsigned int colour, unsigned int shadow, const char* format, ...) const
        __attribute__((format(printf, 6, 7)));
    int vdrawTextF(int x, int y, unsigned int colour, unsigned int shadow, const char* format, va_list args) const;
    void flush() const;

    // Width of the widest line, in whole pixels.
    int lineWidth(const char* text) const;

    SBitFontGlyph glyphs[256];
    mutable textureStruct page;
    void* vertexAlloc;
    SD3DTLVertex* vertices;
    u16* indices;
    mutable s32 vertexCount, indexCount;
    s32 maxWidth, maxHeight;
    s32 lineGap;
    s32 spacing;
    s32 lineHeight;
    s32 shadowX, shadowY;
    s32 clippingType;
    s32 osFontFlag;
    COSFont* osFont;
    f32 vertexZ;
    f32 vertexRhw;
    f32 scale;

private:
    void setDefaults();
    void freeBuffers();
    int drawTextPolygon(const char* text, int x, int y, unsigned int colour) const;
    int drawTextSoftware(const char* text, int x, int y, unsigned int colour) const;
    int drawChar(int c, int x, int y, unsigned int colour, int flags) const;
};

extern CBitFont* gFontList[kFontListSize];
extern int gFontCount;
extern CBitFont* gFireFont;
extern CBitFont* gMediumFont;
extern CBitFont* gTitleFont;
extern CBitFont* gThemeFont;
extern CBitFont* gDebugFont;
extern CBitFont* gEdFont;

// Runs draw(font) with the title font at a scale, the font's scale put back
// after; nothing without a title font.
template <class Draw>
void withTitleFont(float scale, Draw draw) {
    if (!gTitleFont) return;
    // Saved before it is overwritten, so nested calls unwind in order: from 1 to 2 to 3, then back
    // to 2 and to 1.
    const float saved = gTitleFont->scale;
    gTitleFont->setScale(scale);
    draw(*gTitleFont);
    // The global is read again here, so draw must return normally and leave gTitleFont pointing at
    // the same live font.
    gTitleFont->setScale(saved);
}

void flushAllFonts();
void initFonts();
void killFonts();

void init2d();
void kill2d();
void outtext(const char* text, int x, int y);
extern int outtextWrapping;
