// The menu frame's nine cells and three layers, the flex bar, the type-out
// text and the selected row's flash.
#include "frontend/menu/menuframe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/base/screen.h"

namespace {

// The nine cells of the 4 x 4 grid, two triangles each, row by row.
constexpr int kFrameTriangles = 18;
// Vertices are numbered row * 4 + column, the order in which render fills them, so the first cell
// is 0, 1, 5 and 0, 5, 4, two triangles sharing the diagonal from 0 to 5.
unsigned short frameIndices[kFrameTriangles * 3] = {
    0, 1, 5, 0, 5, 4,     1, 2, 6, 1, 6, 5,     2, 3, 7, 2, 7, 6,
    4, 5, 9, 4, 9, 8,     5, 6, 10, 5, 10, 9,   6, 7, 11, 6, 11, 10,
    8, 9, 13, 8, 13, 12,  9, 10, 14, 9, 14, 13, 10, 11, 15, 10, 15, 14,
};
// The bar's three cells over the top row 0-3 and the bottom row 4-7.
unsigned short barIndices[18] = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6};

// Texture coordinates of the grid's lines: the corner quadrants' outer edges
// and the middle line that edges and centre stretch.
constexpr float kFrameUV[4] = {0.01f, 0.5f, 0.5f, 0.99f};

// Positions arrive already in screen pixels, hence the fixed z and rhw of 1.
void tlVertex(SD3DTLVertex& v, float x, float y, float u, float t, unsigned int colour) {
    v.x = x;
    v.y = y;
    v.z = 1.0f;
    v.rhw = 1.0f;
    v.color = colour;
    v.specular = 0;
    v.u = u;
    v.v = t;
}

// Puts one level into all four bytes, alpha included: 127.5 gives 0x7F7F7F7F. The clamp comes
// before the conversion because a float outside the range of unsigned has no defined result.
unsigned int grey4(float level) {
    const unsigned int c = unsigned(std::clamp(level, 0.0f, 255.0f));
    return c << 24 | c << 16 | c << 8 | c;
}

}  // namespace

textureStruct menuFrameBack = {13, 0, "menuFrameBack.tif", 0};
textureStruct menuFrameLo = {13, 0, "menuFrameLo.tif", 0};
textureStruct menuFrameHi = {13, 0, "menuFrameHi.tif", 0};
textureStruct flexBar = {13, 0, "flexBar.tif", 0};

SMenuFrame::SMenuFrame() : x(float(PIXX / 2)), y(float(PIXY / 2)) {}

void SMenuFrame::render() {
    const float s = float(PIXX) / 640.0f;
    const float corner = 16.0f * s;
    // The outer edge lies hw + corner from the centre, which is width / 2 + 12s. At PIXX 640 a
    // width of 100 gives hw 46 and an outer half of 62, so 124 pixels in all. Holding hw at corner
    // or more lets the left and right corner cells meet at x instead of crossing.
    const float hw = std::max(0.5f * (width - 8.0f * s), corner);
    const float hh = std::max(0.5f * (height - 8.0f * s), corner);
    const float xs[4] = {x - hw - corner, x - hw + corner, x + hw - corner, x + hw + corner};
    const float ys[4] = {y - hh - corner, y - hh + corner, y + hh - corner, y + hh + corner};
    // The three layers share these 16 vertices; just their colours are rewritten between draws.
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(16));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) tlVertex(v[r * 4 + c], xs[c], ys[r], kFrameUV[c], kFrameUV[r], color);

    const float g = glow ? glowTimer.value : 0.0f;
    struct SLayer {
        textureStruct* texture;
        int destBlend;
        unsigned int colour;
    };
    // Opacity 1 gives 150 and so 0xFF969696; a lower opacity darkens the grey while the alpha
    // stays 0xFF.
    const unsigned int back = unsigned(std::clamp(150.0f * opacity, 0.0f, 255.0f));
    const SLayer layers[3] = {
        {&menuFrameBack, 5, 0xFF000000u | back << 16 | back << 8 | back},  // darkens what lies behind
        {&menuFrameLo, 0, grey4(255.0f * opacity)},
        {&menuFrameHi, 0, grey4(255.0f * g * opacity)},
    };
    CMini3D::enableBlend();
    CMini3D::setPolyType(0xC0);
    for (const SLayer& layer : layers) {
        // The member is scratch space here, so a colour set by the caller is lost: after the loop
        // it holds the highlight layer's grey.
        color = layer.colour;
        for (int i = 0; i < 16; ++i) v[i].color = color;
        CMini3D::texture(layer.texture, 0);
        CMini3D::setDestBlend(layer.destBlend);
        CMini3D::polyList(v, 16, frameIndices, kFrameTriangles);
    }
    CMini3D::setDestBlend(0);
    CMini3D::setFillMode(2);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
}

void SFlexBar::render() {
    // h is half the bar's height and also the width of a cap. With x 320, width 300 and height 1
    // the columns fall at 170, 202, 438 and 470.
    const float h = 32.0f * height;
    const float left = x - width * 0.5f, right = x + width * 0.5f;
    const float top = y - h, bottom = y + h;
    const float vTop = flip ? 0.99f : 0.0f, vBottom = flip ? 0.0f : 0.99f;
    const float xs[4] = {left, left + h, right - h, right};
    const float us[4] = {0.0f, 0.5f, 0.5f, 0.99f};
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(8));
    for (int c = 0; c < 4; ++c) {
        tlVertex(v[c], xs[c], top, us[c], vTop, color);
        tlVertex(v[4 + c], xs[c], bottom, us[c], vBottom, color);
    }
    CMini3D::setCullMode(2);
    CMini3D::setPolyType(0);
    CMini3D::texture(&flexBar, 0);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::polyList(v, 8, barIndices, 6);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
    CMini3D::setCullMode(0);
}

void tweenTextString(const char* from, const char* to, char* out, float t, size_t outSize) {
    if (!out || outSize == 0) return;
    // Terminating before the null test makes a null text come out as an empty string. It also
    // means out must not be the buffer that holds the text.
    out[0] = 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const char* text = t >= 0.5f ? to : from;
    if (!text) return;
    const size_t length = strnlen(text, kTweenTextMax);
    // The share of the half run through, in characters: (t - 0.5) / (0.5 / L)
    // written so that the ends of the half give exactly 0 and L.
    const float part = t >= 0.5f ? t - 0.5f : 0.5f - t;
    // For a 7-letter text, t 0.25 and 0.75 both give part 0.25, and 3.5 rounds down to 3 letters.
    // At exactly 0.5 the new text is chosen with 0 letters.
    size_t n = size_t(std::floor(part * 2.0f * float(length)));
    n = std::min({n, length, outSize - 1});
    memcpy(out, text, n);
    out[n] = 0;
}

unsigned int flashMenuColor(unsigned int a, unsigned int b) {
    float f = itemFlash;
    // Folds the second half of the cycle back onto the first, so 1.5 mixes like 0.5.
    if (f > 1.0f) f = 2.0f - f;
    if (f <= 0.0f) return a;
    if (f >= 1.0f) return b;
    // The weight is in 256ths: f 0.5 gives 128, and a channel going from 0 to 255 becomes 32640 >>
    // 8 = 127.
    const unsigned int w = unsigned(256.0f * f);
    unsigned int out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * (256 - w) + cb * w) >> 8) << shift;
    }
    return out;
}

void processMenuItemFlash() {
    const float v = itemFlash + frameSeconds;
    // Taking off whole cycles by floor also copes with a long frame: 4.5 becomes 0.5.
    // processMenuInput makes the same step, so a frame that runs both moves the flash twice.
    itemFlash = v - 2.0f * std::floor(v / 2.0f);
}
