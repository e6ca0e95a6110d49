// The HDR glow and the film grain (see hdr.h): the bright pass into render
// texture 0, the blur or star passes between render textures 0 and 1, the
// composite over the screen, and the two grain layers.
#include "world/posteffects/hdr.h"

#include <math.h>
#include <stdlib.h>

#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "runtime/base/screen.h"
#include "runtime/math/mathutil.h"
#include "world/posteffects/rendertextures.h"
#include "world/scene/levelpasses.h"
#include "world/scene/vorakset.h"

// Turns the frame drawn so far into a glow and lays it, then the grain, back over the screen.
// CHDR::render drives the chain: brightPass closes the caller's open scene, the blur or star
// passes each open and close their own, and composite opens the screen's scene again and leaves it
// open for whatever draws next. The steps hand their picture on through the two render textures
// alone, so they must run in this order. Helpers that turn blending on put destination blend 0
// back and turn it off again, so the next draw starts unblended.
CHDR ourHDR;
// hdrCache and hdrRender call through this pointer without testing it, so it must stay non-null.
CHDR* gHDR = &ourHDR;
textureStruct grainTexture = {0, 0, "grain.tif", 0};

namespace {

constexpr float kSquare = 128.0f;  // the render textures' square, in pixels
constexpr int kGlowTexture = 0;
constexpr int kStarTexture = 1;
constexpr int kBlendAdd = 1;
constexpr int kBlendSubtract = 5;

unsigned short quadIndices[6] = {0, 1, 2, 0, 2, 3};

// Clamps before shifting, because a value above 255 would spill into the neighbouring channel: 300
// becomes 255 and gives 0xFFFFFFFF. Alpha is full for every grey.
unsigned greyARGB(unsigned c) {
    if (c > 255) c = 255;
    return 0xFF000000u | (c << 16) | (c << 8) | c;
}

// The screen-space quad (x0, y0)-(x1, y1) at z 1 and reciprocal w 1, its
// corners clockwise from the top left, texture coordinates u0..u1, v0..v1.
void drawQuad(float x0, float y0, float x1, float y1, unsigned colour, float u0, float v0, float u1, float v1) {
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(CMini3D::getTempVertexBuffer(4));
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) v[i] = SD3DTLVertex{xs[i], ys[i], 1.0f, 1.0f, colour, 0, us[i], vs[i]};
    CMini3D::polyList(v, 4, quadIndices, 2);
}

// One copy of the selected texture into the target: the first copy of a pass
// (offset zero) replaces the target, the others add to it.
void drawStreak(float dx, float dy, unsigned grey, bool first) {
    if (!first) {
        CMini3D::enableBlend();
        CMini3D::setDestBlend(kBlendAdd);
    }
    // The corners move but the texture coordinates stay at 0 to 1, which is what shifts the
    // picture.
    drawQuad(dx, dy, kSquare + dx, kSquare + dy, greyARGB(grey), 0.0f, 0.0f, 1.0f, 1.0f);
    if (!first) CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
}

// 0 to 7 from the game's generator.
unsigned randomAddition() { return static_cast<unsigned>(randomDraw() & 7); }

// Half brightness plus jitter: weight 1 gives 255 / 2 = 127, so 127 to 134; weight 0.5 gives 63 to
// 70.
unsigned weightGrey(float weight) { return static_cast<unsigned>(255.0f * weight) / 2 + randomAddition(); }

// Keeps of the frame's 128 x 128 copy in render texture 0 only what lies
// above the exposure threshold.
void brightPass(const CHDR& hdr) {
    CMini3D::endScene();
    gSet->selectBackBufferTexture();
    CMini3D::beginRenderToTexture(kGlowTexture);
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, kSquare, kSquare);
    // The default exposure of 0.7 gives 178, so a channel at 200 keeps 22 and one at 178 or less
    // ends at zero.
    const unsigned g = static_cast<unsigned>(static_cast<int>(255.0f * hdr.exposure));
    CMini3D::selectWhiteTexture(0);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(kBlendSubtract);
    drawQuad(0, 0, kSquare, kSquare, greyARGB(g), 0.0f, 0.0f, 1.0f, 1.0f);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::endScene();
    CMini3D::endRenderToTexture();
}

void beginPass(int source, int target) {
    CMini3D::beginRenderToTexture(target);
    CMini3D::setWindow(0, 0, kSquare, kSquare);
    CMini3D::beginScene();
    CMini3D::selectRenderTexture(source, 0);
}

void endPass() {
    CMini3D::endScene();
    CMini3D::endRenderToTexture();
}

// Blurs along x from texture 0 into 1, then along y back into 0, so the result ends where it
// began. Offset 0 goes first in each pass because it replaces the target and would wipe out copies
// drawn earlier.
void softBlur(int n) {
    beginPass(kGlowTexture, kStarTexture);
    streak(0, 1.0f);
    // Dividing by n + 1 keeps the outermost copies above zero: with n = 4 the weights run 0.8,
    // 0.6, 0.4, 0.2 on each side.
    for (int q = -n; q <= n; ++q)
        if (q != 0) streak(q, 1.0f - static_cast<float>(abs(q)) / static_cast<float>(n + 1));
    endPass();
    beginPass(kStarTexture, kGlowTexture);
    streak2(0, 1.0f);
    for (int q = -n; q <= n; ++q)
        if (q != 0) streak2(q, 1.0f - static_cast<float>(abs(q)) / static_cast<float>(n + 1));
    endPass();
}

void star(int type) {
    // The eight-pointed star adds 32 copies where the other two add 16, so each copy gets half
    // their brightness.
    const int divisor = type == kHDREightStar ? 4 : 2;
    const bool straight = type != kHDRDiagonalStar, diagonal = type != kHDRCrossStar;
    beginPass(kGlowTexture, kStarTexture);
    streak3(0, 0, divisor);
    if (straight) {
        for (int d = -4; d <= 4; ++d)
            if (d) streak3(d, 0, divisor);
        for (int d = -4; d <= 4; ++d)
            if (d) streak3(0, d, divisor);
    }
    if (diagonal) {
        for (int d = -4; d <= 4; ++d)
            if (d) streak3(d, d, divisor);
        for (int d = -4; d <= 4; ++d)
            if (d) streak3(d, -d, divisor);
    }
    endPass();
}

void composite(const CHDR& hdr, int glowTexture) {
    CMini3D::beginScene();
    gSet->setCameraView();
    const float w = static_cast<float>(PIXX), h = static_cast<float>(PIXY);
    // Darkening comes before the glow, so the glow is added at full strength over the darkened
    // picture.
    if (hdr.darkFilter != 0.0f) {
        CMini3D::selectWhiteTexture(0);
        CMini3D::enableBlend();
        CMini3D::setDestBlend(kBlendSubtract);
        drawQuad(0, 0, w, h, greyARGB(static_cast<unsigned>(static_cast<int>(255.0f * hdr.darkFilter))), 0.5f,
                 0.5f, 0.5f, 0.5f);
        CMini3D::setDestBlend(0);
        CMini3D::disableBlend();
    }
    // Has to follow the dark filter, which selects the white texture in the same place.
    CMini3D::selectRenderTexture(glowTexture, 0);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(kBlendAdd);
    const float half = 1.0f / 256.0f;  // half a texel of the 128 x 128 glow
    drawQuad(0, 0, w, h, 0xFFFFFFFFu, half, half, 1.0f + half, 1.0f + half);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
}

}  // namespace

void streak(int offset, float weight) {
    // Offset 0 ignores its weight and takes no random number, unlike streak2, so a soft blur with
    // n = 4 draws 8 + 9 = 17 values from the game's generator.
    const unsigned grey = offset == 0 ? 0 : weightGrey(weight);
    drawStreak(1.333f * static_cast<float>(offset), 0.0f, grey, offset == 0);
}

void streak2(int offset, float weight) {
    drawStreak(0.0f, 1.5f * static_cast<float>(offset), weightGrey(weight), offset == 0);
}

void streak3(int dx, int dy, int divisor) {
    unsigned grey = 0;
    if (dx != 0 || dy != 0) {
        // The whole-number step makes the grey rise with distance: for divisor 2, offset (1, 0)
        // gives 3 and (256 - 153) / 2 = 51, while (4, 0) gives 0 and 128. Diagonal offsets beyond
        // distance 4 turn negative and are held at 0.
        int falloff = static_cast<int>(4.0f - sqrtf(static_cast<float>(dx * dx + dy * dy)));
        if (falloff < 0) falloff = 0;
        grey = static_cast<unsigned>((256 - 51 * falloff) / (divisor > 0 ? divisor : 1)) + randomAddition();
    }
    drawStreak(static_cast<float>(dx), static_cast<float>(dy), grey, dx == 0 && dy == 0);
}

void CHDR::render(float x, float y, float width, float height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    const int bumpMap = gBumpMapFlag;
    gBumpMapFlag = 0;
    if (enableHDR && hdrType >= kHDRSoftBlur && hdrType <= kHDREightStar && renderTexturesAvailable()) {
        brightPass(*this);
        if (hdrType == kHDRSoftBlur) {
            // A negative length counts as 0, which leaves only the centre copy of each pass.
            softBlur(streakLength < 0 ? 0 : streakLength);
        } else {
            star(hdrType);
        }
        // The two blur passes finish in texture 0, the single star pass in texture 1.
        composite(*this, hdrType == kHDRSoftBlur ? kGlowTexture : kStarTexture);
    }
    // Stands outside the glow's test, so the grain is drawn even when the glow is off or render
    // textures are not available.
    if (enableFilmGrain) {
        renderFilmGrain(kBlendAdd);
        renderFilmGrain(kBlendSubtract);
    }
    gBumpMapFlag = bumpMap;
}

void CHDR::renderFilmGrain(int destBlend) {
    const int columns = static_cast<int>(8.0f * grainSize), rows = static_cast<int>(6.0f * grainSize);
    // Also guards the divisions below. Size 1 gives 8 x 6 tiles; size 0.15 gives 1 column but 0
    // rows and draws nothing.
    if (columns <= 0 || rows <= 0) return;
    const unsigned grey = static_cast<unsigned>(255.0f * grainValue);
    CMini3D::setTextureClamp(0, 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Each tile shows one whole texture span from a random origin, so its coordinates can
            // run up to 2, past the texture's edge.
            const float s = fRand(0.0f, 1.0f);
            const float t = fRand(0.0f, 1.0f);
            // On a 640-pixel width with 8 columns, column 3 covers x 240 to 320.
            const int x0 = PIXX * c / columns, y0 = PIXY * r / rows;
            const int x1 = PIXX / columns + x0, y1 = PIXY / rows + y0;
            CMini3D::texture(&grainTexture, 0);
            CMini3D::enableBlend();
            CMini3D::setDestBlend(destBlend);
            drawQuad(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
                     greyARGB(grey), s, t, s + 1.0f, t + 1.0f);
            CMini3D::setDestBlend(0);
            CMini3D::disableBlend();
        }
    }
}

void CHDR::cache() { CMini3D::texture(&grainTexture, 0); }

// posteffects_stub.cpp defines this function and hdrRender too, so a program can link only one of
// the two files.
void hdrCache() { gHDR->cache(); }

void hdrRender(float x, float y, float w, float h) { gHDR->render(x, y, w, h); }
