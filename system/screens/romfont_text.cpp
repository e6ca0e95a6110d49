// The ROM-font text drawer (see romfont_text.h).
#include "system/screens/romfont_text.h"

#include "platform/os/os.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/heap.h"

// Draws centred lines of text from the console's built-in font as textured quads. The one shared
// object owns the font buffer, which load takes on first use; drawStringC then measures each line
// with lineWidth, selects the glyph's sheet and hands each glyph to drawChar. Size, spacing and
// colour are shared state that callers set between load and drawing.
CROMFont gROMFont;

CROMFont::CROMFont() : fontData(nullptr), size(24), spacing(-1), colour(0xFFFFFFFFu), sheet(nullptr) {}

CROMFont::~CROMFont() {
    if (fontData) ourFree(fontData);
    fontData = nullptr;
}

// The font buffer is taken from the game heap on first use: on this host the
// heap's arena exists only once the OS library is up, after the static
// initialisers have run.
bool CROMFont::load() {
    if (fontData) return true;
    // The buffer must match the encoding the console reports, since OSInitFont unpacks the font
    // into it.
    u32 bytes = OSGetFontEncode() == OS_FONT_ENCODE_SJIS ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI;
    fontData = (OSFontHeader*)ourMalloc((int)bytes);
    // Serves both checks below; each sets its own source line just before it reports.
    gtfoSourceFile = "gcutil";
    if (!fontData) {
        gtfoSourceLine = 91;
        reallyGTFO("Ins. memory to load ROM font.");
    }
    if (!OSInitFont(fontData)) {
        gtfoSourceLine = 94;
        reallyGTFO("ROM font is available in boot ROM ver 0.8 or later.");
    }
    // Only the first load sets the size, so a caller that wants another sets it after load, and
    // later calls keep it.
    size = (s16)fontData->cellWidth;
    return true;
}

// Rounds glyph by glyph exactly as drawStringC moves its pen, so the centring agrees with what is
// drawn. With size 23, spacing -2, a cell width of 24 and a glyph width of 12, the advance is 276
// / 24 = 11, less 2, so 9.
int CROMFont::lineWidth(const char* text, int count) const {
    if (!fontData) return 0;
    int width = 0;
    for (int i = 0; i < count && text[i]; ++i) {
        s32 w = 0;
        OSGetFontWidth(text + i, &w);
        width += size * w / fontData->cellWidth + spacing;
    }
    return width;
}

void CROMFont::drawStringC(int x, int y, int z, const char* text) {
    if (!text || !load()) return;
    int savedBlend = CMini3D::blendFlag;
    CMini3D::enableBlend();
    const char* p = text;
    while (*p) {
        while (*p == '\n') ++p;
        // Line breaks at the end of the text leave nothing more to draw.
        if (!*p) break;
        char line[256];
        int n = 0;
        while (*p && *p != '\n') {
            // Bytes past the 255th are dropped, but p still runs to the line's end, so they do not
            // turn up as a line of their own.
            if (n < 255) line[n++] = *p;
            ++p;
        }
        line[n] = 0;
        int penX = x - lineWidth(line, n) / 2;
        for (int i = 0; i < n; ++i) {
            void* image = nullptr;
            s32 sheetX = 0, sheetY = 0, w = 0;
            OSGetFontTexture(line + i, &image, &sheetX, &sheetY, &w);
            // The first glyph of a line selects its sheet even when the pointer is unchanged,
            // because other drawing may have selected another texture since the last call.
            if (image != sheet || i == 0) {
                selectSystemFont(image, fontData, 0);
                sheet = image;
            }
            drawChar(penX, y, z, sheetX, sheetY);
            penX += size * w / fontData->cellWidth + spacing;
        }
        y += size * fontData->leading / fontData->cellWidth;
    }
    CMini3D::setDestBlend(0);
    CMini3D::blendFlag = savedBlend;
}

void CROMFont::drawChar(int x, int y, int z, int sheetX, int sheetY) {
    if (!fontData) return;
    const float cw = fontData->cellWidth;
    // Screen y grows downwards, so the ascent is subtracted from the baseline and the descent
    // added.
    const float top = y - size * fontData->ascent / cw;
    const float bottom = y + size * fontData->descent / cw;
    const float u0 = (float)sheetX / fontData->sheetWidth;
    const float v0 = (float)sheetY / fontData->sheetHeight;
    const float u1 = (float)(sheetX + fontData->cellWidth) / fontData->sheetWidth;
    const float v1 = (float)(sheetY + fontData->cellHeight) / fontData->sheetHeight;
    const float depth = (float)z;
    SD3DTLVertex v[4];
    const float xs[4] = {(float)x, (float)(x + size), (float)(x + size), (float)x};
    const float ys[4] = {top, top, bottom, bottom};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = depth;
        // Reciprocal of the depth, 0.1 for z = 10; depth 0 takes 1 to avoid dividing by zero.
        v[i].rhw = depth != 0 ? 1.0f / depth : 1.0f;
        v[i].color = colour;
        v[i].specular = 0;
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    // Two triangles that share the diagonal from top left to bottom right.
    static const u16 kQuad[6] = {0, 1, 2, 0, 2, 3};
    APIDLLpolyListD3DTL(v, 4, kQuad, 2, kROMFontPolyFlags);
}
