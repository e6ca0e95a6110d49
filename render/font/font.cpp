// Bitmap fonts and the 2D layer's start-up.
#include "render/font/font.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"

// Loads bitmap fonts, measures and wraps text by their glyph widths, and draws it. Drawing splits
// on APImode: the polygon path gathers quads in a batch held by each font, which is submitted only
// at a flush, while the software path blends glyph pixels straight into the rows of rowTable.
// loadFnt allocates the batch and enters the font in gFontList, so it must run before polygon text
// is drawn and before flushAllFonts can reach the font. Wrapping rests on fitText, which measures
// its growing line with lineWidth.
CBitFont* gFontList[kFontListSize];
// Entries 0 to gFontCount - 1 are in use without gaps; the destructor closes the hole it leaves.
int gFontCount;
CBitFont* gFireFont;
CBitFont* gMediumFont;
CBitFont* gTitleFont;
// After initFonts this is a second name for gMediumFont, as gEdFont is for gDebugFont, so
// killFonts deletes neither of them itself.
CBitFont* gThemeFont;
CBitFont* gDebugFont;
CBitFont* gEdFont;
// Nonzero makes outtext start a new row at the window's right edge as well as at a newline.
int outtextWrapping;

namespace {

bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Glyphs lie on a page of at most this many pixels a side; metrics and
// offsets beyond it are damage.
constexpr int kMaxPagePixels = 4096;

bool withinPage(int v) { return v >= -kMaxPagePixels && v <= kMaxPagePixels; }

// The size is subtracted from the limit instead of added to the position: with width already known
// to be non-negative, the subtraction cannot overflow, whereas x + width read from a damaged file
// could.
bool glyphFitsPage(const SBitFontGlyph& g) {
    return g.x >= 0 && g.y >= 0 && g.width >= 0 && g.height >= 0 && g.x <= kMaxPagePixels - g.width &&
           g.y <= kMaxPagePixels - g.height && withinPage(g.yOffset);
}

// A measured length in whole pixels (truncated), held within an int however
// long the text.
int wholePixels(float v) {
    // The test is negated because a comparison with NaN is false; NaN then also fails v < 0 and
    // yields 0.
    if (!(v > -2147483648.0f)) return v < 0 ? INT32_MIN : 0;  // also NaN
    // 2^31 is exact as a float and INT32_MAX is not, so the bound is written this way; converting
    // a larger value to int would be undefined.
    if (v >= 2147483648.0f) return INT32_MAX;
    return int(v);
}

// White space a skip passes over: newlines only without FIT_NEWLINE_ENDS.
bool skippable(int c, int flags) { return isWhite(c) && !(c == '\n' && (flags & FIT_NEWLINE_ENDS)); }

}  // namespace

int COSFont::DrawText(const char*, int, int, unsigned, unsigned) { return 0; }
void COSFont::flush() {}

// ---------------------------------------------------------------------------
// Life

CBitFont::CBitFont() : vertexAlloc(nullptr), vertices(nullptr), indices(nullptr) { setDefaults(); }

// Leaves the buffer pointers alone: the constructor nulls them beforehand, and the destructor
// frees them before it calls this.
void CBitFont::setDefaults() {
    memset(glyphs, 0, sizeof glyphs);
    memset(&page, 0, sizeof page);
    vertexCount = indexCount = 0;
    maxWidth = maxHeight = 0;
    lineGap = 0;
    spacing = 1;
    lineHeight = 2;
    shadowX = 2;
    shadowY = 1;
    clippingType = 0;
    osFontFlag = 0;
    osFont = nullptr;
    vertexZ = 0;
    vertexRhw = 0;
    scale = 1;
}

// vertices is not freed because it points into vertexAlloc. Nulling the pointers lets a reload and
// the destructor both call this.
void CBitFont::freeBuffers() {
    if (vertexAlloc) ourFree(vertexAlloc);
    if (indices) ourFree(indices);
    vertexAlloc = nullptr;
    vertices = nullptr;
    indices = nullptr;
}

CBitFont::~CBitFont() {
    for (int i = 0; i < gFontCount; ++i)
        if (gFontList[i] == this) {
            // Moves the later entries down one place so that loops up to gFontCount meet no hole
            // or deleted font.
            for (int j = i + 1; j < gFontCount; ++j) gFontList[j - 1] = gFontList[j];
            gFontList[--gFontCount] = nullptr;
            break;
        }
    freeBuffers();
    setDefaults();
}

// Reads the values in a fixed order: version, five font metrics, first and last character code,
// then one line of nine values for each code in that range. A line is skipped ahead of each of the
// first three groups but not ahead of the glyphs.
bool CBitFont::loadFnt(const char* name) {
    CInStreamFile in;
    if (!in.open("data", name, FILE_MODE_TEXT)) GTFO("Can't open %s", name);
    int version = 0;
    in.skipLine(1);
    if (in.scanf("%d\n", &version) != 1) GTFO("%s is corrupt", name);
    if (version != 1) GTFO("%s is wrong version", name);
    in.skipLine(1);
    int sp, gap, height, sx, sy;
    if (in.scanf("%d,%d,%d,%d,%d\n", &sp, &gap, &height, &sx, &sy) != 5 || !withinPage(sp) || !withinPage(gap) ||
        !withinPage(height) || !withinPage(sx) || !withinPage(sy))
        GTFO("%s is corrupt", name);
    in.skipLine(1);
    int first, last;
    if (in.scanf("%d,%d\n", &first, &last) != 2) GTFO("%s is corrupt", name);
    // Only 256 glyph records exist.
    if (first < 0 || last > 255 || first > last) GTFO("%s is corrupt", name);
    spacing = sp;
    lineGap = gap;
    lineHeight = height;
    shadowX = sx;
    shadowY = sy;
    // Codes outside first to last stay at zero size, and a reload keeps no glyph of the earlier
    // font.
    memset(glyphs, 0, sizeof glyphs);
    for (int c = first; c <= last; ++c) {
        SBitFontGlyph& g = glyphs[c];
        if (in.scanf("%d,%d, %d,%d, %d, %f,%f, %f,%f\n", &g.x, &g.y, &g.width, &g.height, &g.yOffset, &g.uLeft,
                     &g.vTop, &g.uRight, &g.vBottom) != 9 ||
            !glyphFitsPage(g))
            GTFO("%s is corrupt", name);
    }
    in.close();
    // All text sits at one depth and rhw is its reciprocal. Being equal at the four corners, it
    // gives the texture no perspective.
    vertexZ = 1.1f;
    vertexRhw = 1.0f / 1.1f;
    maxWidth = maxHeight = 0;
    for (const SBitFontGlyph& g : glyphs) {
        if (g.width > maxWidth) maxWidth = g.width;
        if (g.height > maxHeight) maxHeight = g.height;
    }
    char pageName[256];
    // The page image shares the font file's name with the extension changed. The copy is cut at
    // 255 characters, and the result must also leave room for its terminator in page.name.
    snprintf(pageName, sizeof pageName, "%s", name);
    changeExtension(pageName, ".tif");
    const size_t pageNameLength = strlen(pageName);
    if (pageNameLength >= sizeof page.name) GTFO("%s: font page name too long", name);
    memset(&page, 0, sizeof page);
    memcpy(page.name, pageName, pageNameLength + 1);

    // On a reload, quads still waiting in the old batch are dropped, since the buffers that hold
    // them go next.
    vertexCount = indexCount = 0;
    freeBuffers();
    vertexAlloc = ourMalloc(int(sizeof(SD3DTLVertex)) * kFontBatchVertices + 32);
    indices = static_cast<u16*>(ourMalloc(int(sizeof(u16)) * kFontBatchIndices));
    if (!vertexAlloc || !indices) GTFO("Out of memory");
    // Rounds up to a 32-byte boundary: an address ending in 0x08 moves to 0x20. That takes at most
    // 31 bytes, which the 32 extra bytes of the allocation cover.
    vertices = reinterpret_cast<SD3DTLVertex*>((reinterpret_cast<uintptr_t>(vertexAlloc) + 31) & ~uintptr_t(31));

    // A reloaded font must not be listed twice: the destructor removes a single entry, and the
    // other would be left pointing at freed memory.
    for (int i = 0; i < gFontCount; ++i)
        if (gFontList[i] == this) return true;
    if (gFontCount >= kFontListSize) GTFO("Too many fonts");
    gFontList[gFontCount++] = this;
    return true;
}

void CBitFont::cache() {
    if (page.name[0]) CMini3D::texture(&page, 0);
}

// ---------------------------------------------------------------------------
// Measuring

float CBitFont::getCharWidth(int c) const {
    if (c < 0 || c > 255) return 0;
    return scale * float(glyphs[c].width);
}

int CBitFont::getCharHeight(int c) const {
    if (c < 0 || c > 255) return 0;
    return wholePixels(scale * (float(glyphs[c].height) + float(glyphs[c].yOffset)));
}

// Gives the width of the widest line. Each character adds its width and one gap, and the gap after
// the last is taken off: widths 5 and 6 with spacing 1 make 13, then 12.
int CBitFont::lineWidth(const char* text) const {
    if (!text) return 0;
    float widest = 0, w = 0;
    const float gapWidth = float(spacing) * scale;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);; ++p) {
        if (*p == '\n' || *p == 0) {
            // An empty line has no gap to remove and would otherwise go negative.
            if (w > 0) w -= gapWidth;
            if (w > widest) widest = w;
            w = 0;
            if (!*p) break;
            continue;
        }
        w += gapWidth + float(glyphs[*p].width) * scale;
    }
    return wholePixels(widest);
}

float CBitFont::getTextWidth(const char* text) const { return float(lineWidth(text)); }

// Copies as much of text as fits in outLen bytes and maxWidth pixels. Returns 0 when the text ran
// out, 1 when the buffer is full or unusable, 2 when the next character would be too wide, and 3
// when a newline ended the line. consumed receives how far to advance text for the next call,
// including characters skipped but not copied.
int CBitFont::fitText(const char* text, char* out, int outLen, int maxWidth, int flags, int* consumed) const {
    if (!text) text = "";
    if (!out || outLen < 1) {
        if (consumed) *consumed = 0;
        return 1;
    }
    int start = 0;
    if (flags & FIT_APPEND) {
        // The search is bounded, so a buffer without a terminator is cut at its last byte instead
        // of being read past its end.
        start = int(strnlen(out, size_t(outLen)));
        if (start >= outLen) start = outLen - 1;
    }
    out[start] = 0;
    int pos = start, used = 0;
    if (flags & FIT_SKIP_LEADING)
        while (text[used] && skippable((unsigned char)text[used], flags)) ++used;
    // The pair marks the place just after the latest white space, in the output and in the text.
    // Both move together so that a word taken back from the line is read again by the next call.
    int breakOut = start, breakUsed = used;
    int result = 0;
    int stopChar = 0;
    for (;;) {
        const int c = (unsigned char)text[used];
        if (c == 0) break;
        // A carriage return is consumed without being copied, yet still counts as a place to
        // break.
        if (c == '\r') {
            ++used;
            breakOut = pos, breakUsed = used;
            continue;
        }
        if (c == '\n') {
            ++used;
            if (flags & FIT_NEWLINE_ENDS) {
                result = 3;
                break;
            }
            breakOut = pos, breakUsed = used;
            continue;
        }
        if (pos + 1 >= outLen) {
            result = 1;
            stopChar = c;
            break;
        }
        out[pos] = char(c);
        out[pos + 1] = 0;
        // Measures the whole buffer, so text kept by FIT_APPEND counts towards maxWidth.
        if (lineWidth(out) > maxWidth) {
            out[pos] = 0;
            result = 2;
            stopChar = c;
            break;
        }
        ++pos;
        ++used;
        if (isWhite(c)) breakOut = pos, breakUsed = used;
    }
    // Stopping inside a word goes back to the last break, while stopping at white space means the
    // word is complete. With room for 8 equal characters, "hello world" stops at 'r' holding
    // "hello wo" and returns to "hello ", 6 consumed. FIT_BACKUP_IF_NOT_AT_START keeps the cut
    // word when there is no earlier break; otherwise a word wider than the line would yield
    // nothing and the caller would not advance.
    if ((result == 1 || result == 2) && !isWhite(stopChar) && !(flags & FIT_NO_BACKUP) &&
        !((flags & FIT_BACKUP_IF_NOT_AT_START) && breakOut <= start)) {
        pos = breakOut;
        used = breakUsed;
        out[pos] = 0;
    }
    // Runs back to the start of the buffer, so trailing white space of appended-to text is trimmed
    // too.
    if (flags & FIT_TRIM_TRAILING)
        while (pos > 0 && isWhite((unsigned char)out[pos - 1])) out[--pos] = 0;
    out[pos] = 0;
    // Lets the next call begin on a word. With FIT_NEWLINE_ENDS the skip halts at a newline, which
    // keeps blank lines.
    if (flags & FIT_SKIP_AFTER)
        while (text[used] && skippable((unsigned char)text[used], flags)) ++used;
    if (consumed) *consumed = used;
    return result;
}

// lines is a block of lineCount rows, each lineLen bytes including the terminator. Returns the
// number of rows used; text that does not fit in the last row is left out.
int CBitFont::wrapText(const char* text, char* lines, int lineCount, int lineLen, int maxWidth) const {
    if (!lines || lineCount < 1 || lineLen < 1) return 0;
    memset(lines, 0, size_t(lineCount) * size_t(lineLen));
    if (!text) return 0;
    for (int i = 0; i < lineCount; ++i) {
        int used = 0;
        char* line = lines + size_t(i) * lineLen;
        int r = fitText(text, line, lineLen, maxWidth, 0x2f, &used);
        text += used;
        // The text has ended, so this row counts only if something was put in it.
        if (r == 0) return i + (line[0] ? 1 : 0);
    }
    return lineCount;
}

// Wraps like wrapText but packs the lines into one buffer, parted by newlines, and returns how
// many there are.
int CBitFont::wrapText2(const char* text, char* out, int outLen, int maxWidth) const {
    if (!out || outLen < 1) return 0;
    memset(out, 0, size_t(outLen));
    if (!text) return 0;
    int pos = 0, lines = 0;
    for (;;) {
        // Leaves the terminator out: with outLen 10 and pos 4 the room is 5, and fitText is given
        // 6 bytes, 4 to 9.
        const int room = outLen - 1 - pos;
        if (room <= 0) return lines;
        int used = 0;
        int r = fitText(text, out + pos, room + 1, maxWidth, 0x2f, &used);
        text += used;
        const int len = int(strlen(out + pos));
        if (r == 0) return lines + (len ? 1 : 0);
        ++lines;
        pos += len;
        // The buffer is full, so the cut line is counted and wrapping ends.
        if (r == 1) return lines;
        // The separator and a terminator both need a place, so pos may be outLen - 2 at most.
        if (pos >= outLen - 1) return lines;
        out[pos++] = '\n';
        out[pos] = 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing

int CBitFont::drawText(const char* text, int x, int y, unsigned int colour, unsigned int shadow) const {
    if (!text) return 0;
    // The shadow goes first so that the text covers it. Passing 0 as its own shadow ends the
    // recursion after one level, and also means that a shadow colour of 0 draws none.
    if (shadow) drawText(text, x + shadowX, y + shadowY, shadow, 0);
    return APImode ? drawTextPolygon(text, x, y, colour) : drawTextSoftware(text, x, y, colour);
}

int CBitFont::drawText(int x, int y, unsigned int colour, unsigned int shadow, const char* text) const {
    return drawText(text, x, y, colour, shadow);
}

int CBitFont::drawTextC(int x, int y, unsigned int colour, unsigned int shadow, const char* text) const {
    return drawText(text, x - lineWidth(text) / 2, y, colour, shadow);
}

int CBitFont::drawTextC2(int x1, int x2, int y, unsigned int colour, unsigned int shadow, const char* text) const {
    return drawText(text, (x1 + x2 - lineWidth(text)) / 2, y, colour, shadow);
}

// x is the last column covered: a width of 10 at x 100 starts at 91 and ends at 100.
int CBitFont::drawTextR(int x, int y, unsigned int colour, unsigned int shadow, const char* text) const {
    return drawText(text, x - lineWidth(text) + 1, y, colour, shadow);
}

int CBitFont::vdrawTextF(int x, int y, unsigned int colour, unsigned int shadow, const char* format,
                         va_list args) const {
    char text[kFontFormatBufferSize];
    // Longer results are cut to the buffer and stay terminated.
    vsnprintf(text, sizeof text, format, args);
    return drawText(text, x, y, colour, shadow);
}

int CBitFont::drawTextF(int x, int y, unsigned int colour, unsigned int shadow, const char* format, ...) const {
    va_list args;
    va_start(args, format);
    int r = vdrawTextF(x, y, colour, shadow, format, args);
    va_end(args);
    return r;
}

int CBitFont::drawTextPolygon(const char* text, int x, int y, unsigned int colour) const {
    if (!vertices || !indices) return 0;
    // Scales the colour's own alpha by the global opacity: 128 with alpha 255 stays 128. A colour
    // whose top byte is 0 is fully transparent here, while drawChar does not read that byte.
    const u32 alpha = u32(gOpacity) * (colour >> 24) / 255;
    const u32 vertexColour = alpha << 24 | (colour & 0xFFFFFFu);
    float penX = float(x), penY = float(y);
    const float lineStart = float(x);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const int c = *p;
        if (c == '\r') continue;
        if (c == '\n') {
            penX = lineStart;
            penY += scale * float(lineGap + lineHeight);
            continue;
        }
        const SBitFontGlyph& g = glyphs[c];
        if (c == ' ') {
            penX += scale * float(g.width) + scale * float(spacing);
            continue;
        }
        // Makes room before the quad is written. The flush resets both counts, so n must be read
        // after it for the indices to match the new batch.
        if (vertexCount + 4 >= kFontBatchVertices || indexCount + 6 >= kFontBatchIndices) flush();
        // The quad starts half a scaled pixel left of and above the pen and keeps the glyph's
        // size: pen 10, width 8 and scale 1 span 9.5 to 17.5.
        const float left = penX - 0.5f * scale;
        const float top = penY - 0.5f * scale + float(g.yOffset);
        const float right = left + scale * float(g.width);
        const float bottom = top + scale * float(g.height);
        const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
        const float us[4] = {g.uLeft, g.uRight, g.uRight, g.uLeft}, vs[4] = {g.vTop, g.vTop, g.vBottom, g.vBottom};
        const int n = vertexCount;
        for (int k = 0; k < 4; ++k) {
            SD3DTLVertex& v = vertices[n + k];
            v.x = xs[k];
            v.y = ys[k];
            v.z = vertexZ;
            v.rhw = vertexRhw;
            v.color = vertexColour;
            v.specular = 0;
            v.u = us[k];
            v.v = vs[k];
        }
        const u16 base = u16(n);
        // Two triangles share the diagonal from the first corner to the third: base 4 gives 4, 5,
        // 6 and 4, 6, 7.
        const u16 quad[6] = {base, u16(base + 1), u16(base + 2), base, u16(base + 2), u16(base + 3)};
        memcpy(indices + indexCount, quad, sizeof quad);
        vertexCount += 4;
        indexCount += 6;
        penX += scale * float(g.width) + scale * float(spacing);
    }
    // Covers the last line only, since a newline returns the pen to the start, and includes the
    // gap after its last character.
    return wholePixels(penX - lineStart);
}

void CBitFont::flush() const {
    if (vertexCount >= 1 && indexCount >= 1) {
        CMini3D::texture(&page, 0);
        // Read before the calls below change them; the three are put back once the batch is drawn.
        const int blend = CMini3D::blendFlag, polyType = CMini3D::polyFlag, fog = CMini3D::fogFlag;
        CMini3D::setPolyType(0);
        CMini3D::disableClipping();
        CMini3D::disableFog();
        CMini3D::enableBlend();
        CMini3D::polyList(vertices, vertexCount, indices, indexCount / 3);
        if (blend) CMini3D::enableBlend();
        else CMini3D::disableBlend();
        CMini3D::setPolyType(polyType);
        CMini3D::fogFlag = fog;  // as it was, whatever the back end offers
    }
    // Both counts go back together, because indices are numbered from the start of the batch.
    vertexCount = indexCount = 0;
}

int CBitFont::drawTextSoftware(const char* text, int x, int y, unsigned int colour) const {
    // drawChar takes its coverage from the texture current on stage 0, so the page is selected
    // before the first glyph.
    if (page.name[0]) CMini3D::texture(&page, 0);
    // The pen is kept wide: a long text walks it past the int range, where
    // nothing more is drawn.
    long long penX = x, penY = y;
    const auto toInt = [](long long v) { return int(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\r') continue;
        if (*p == '\n') {
            penX = x;
            penY += (long long)lineGap + lineHeight;
            continue;
        }
        penX += drawChar(*p, toInt(penX), toInt(penY), colour, 0);
    }
    return toInt(penX - x);
}

// Returns the advance even where nothing is drawn, so the characters after a hidden one keep their
// places.
int CBitFont::drawChar(int c, int x, int y, unsigned int colour, int) const {
    const SBitFontGlyph& g = glyphs[c & 255];
    const int advance = spacing + g.width;
    if (!g.width || !g.height || c == ' ' || !rowTable[0] || bitsPerPixel != 32) return advance;
    float wx1, wy1, wx2, wy2;
    CMini3D::getWindow(&wx1, &wy1, &wx2, &wy2);
    const long long top64 = (long long)y + g.yOffset;
    // A glyph that crosses the window's edge is left out whole, not clipped. The sums are made in
    // 64 bits because the pen may be near the limits of int.
    if (x < wx1 || top64 < wy1 || (long long)x + g.width > wx2 || top64 + g.height > wy2) return advance;
    const int top = int(top64);
    // Coverage from the selected page's 8-bit pixels.
    const int slot = currentSlot[0];
    if (!slotList || slot <= 0 || slot >= slotCountTotal) return advance;
    const STextureEntry& e = slotList[slot];
    // The loop below reads one byte per pixel, so other formats are turned away.
    if (!e.pixels || (e.header.format != TEXFMT_PALETTED24 && e.header.format != TEXFMT_OPACITY8)) return advance;
    const int pageW = int(e.header.width), pageH = int(e.header.height);
    // Glyph positions come from the font file and the page from its own image; a rectangle outside
    // that image would read beyond its pixels.
    if (g.x < 0 || g.y < 0 || g.x + g.width > pageW || g.y + g.height > pageH) return advance;
    const u32 cr = (colour >> 16) & 255, cg = (colour >> 8) & 255, cb = colour & 255;
    for (int j = 0; j < g.height; ++j) {
        u32* row = rowTable[top + j];
        const u8* cov = e.pixels + size_t(g.y + j) * pageW + g.x;
        for (int i = 0; i < g.width; ++i) {
            // Weights a and 255 - a are divided by 256, so full coverage falls slightly short:
            // coverage and opacity 255 give a = 254, and a 255 channel over black becomes 253. The
            // pixel's top byte is written as 0.
            const u32 a = u32(cov[i]) * u32(gOpacity) / 256;
            const u32 px = row[x + i];
            const u32 r = (cr * a + ((px >> 16) & 255) * (255 - a)) / 256;
            const u32 gg = (cg * a + ((px >> 8) & 255) * (255 - a)) / 256;
            const u32 b = (cb * a + (px & 255) * (255 - a)) / 256;
            row[x + i] = r << 16 | gg << 8 | b;
        }
    }
    return advance;
}

// ---------------------------------------------------------------------------
// Registry and the global fonts

void flushAllFonts() {
    for (int i = 0; i < gFontCount; ++i) gFontList[i]->flush();
}

void initFonts() {
    gFireFont = new (std::nothrow) CBitFont;
    gMediumFont = new (std::nothrow) CBitFont;
    if (!gFireFont || !gMediumFont) GTFO("Medium font object not allocated!");
    gFireFont->loadFnt("grimace.fnt");
    gMediumFont->loadFnt("vkfont.fnt");
    // These settings must follow loadFnt, which overwrites spacing, shadow offsets and lineGap
    // from the file and works out maxHeight.
    for (CBitFont* f : {gFireFont, gMediumFont}) {
        f->setSpaceWidth(10);
        f->spacing = 1;
        f->shadowX = f->shadowY = 2;
        f->lineGap = int(float(f->maxHeight) * f->scale);
    }
    gTitleFont = new (std::nothrow) CBitFont;
    if (!gTitleFont) GTFO("Title font object not allocated!");
    gTitleFont->loadFnt("QL_MenuFont.fnt");
    gTitleFont->shadowX = gTitleFont->shadowY = 2;
    gTitleFont->setSpaceWidth(10);
    gTitleFont->lineGap = int(float(gTitleFont->maxHeight) * gTitleFont->scale);
    // Code 127 now shows the same picture as code 240. It has to come after loading, which clears
    // the glyph table.
    gTitleFont->glyphs[127] = gTitleFont->glyphs[240];
    gThemeFont = gMediumFont;
    gDebugFont = new (std::nothrow) CBitFont;
    if (!gDebugFont) GTFO("Debug font object not allocated!");
    gDebugFont->loadFnt("fnte_pfd.fnt");
    gDebugFont->setClippingType(1);
    gEdFont = gDebugFont;
}

// Each font is deleted once through its owning pointer, and its destructor takes it out of
// gFontList. Clearing the pointers afterwards makes a second call harmless.
void killFonts() {
    delete gFireFont;
    delete gMediumFont;
    delete gTitleFont;
    delete gDebugFont;
    gFireFont = gMediumFont = gTitleFont = gThemeFont = gDebugFont = gEdFont = nullptr;
}

// ---------------------------------------------------------------------------
// 2D layer

void init2d() {
    // Entry 0 has no reciprocal, so it takes the largest value instead of dividing by zero.
    inverseTable[0] = 0xFFFFFFFFu;
    // Reciprocals as 32-bit fractions, rounded down: entry 4 is 0x3FFFFFFF, just under a quarter
    // of 2^32.
    for (int i = 1; i < kInverseTableSize; ++i) inverseTable[i] = 0xFFFFFFFFu / u32(i);
}

void kill2d() {}

// Only walks a pen over the text, one unit per character and 11 per row, and stops when the next
// row would pass the window's bottom.
void outtext(const char* text, int x, int y) {
    if (!text) return;
    float wx1, wy1, wx2, wy2;
    CMini3D::getWindow(&wx1, &wy1, &wx2, &wy2);
    const int lineHeight = 11;
    int penX = x, penY = y;
    for (const char* p = text; *p; ++p) {
        if (penY + lineHeight > wy2) return;
        if (*p == '\n' || (outtextWrapping && penX >= wx2)) {
            penX = x;
            penY += lineHeight;
            // A newline is used up by the break; a character that merely wrapped goes on to take
            // its place in the new row.
            if (*p == '\n') continue;
        }
        ++penX;  // nothing is drawn in this system
    }
}
