// Helpers of the GX back-end tests: start the back end once, reset the
// state a test relies on, draw simple geometry and read the frame back.
#pragma once
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gx/gx.h"
#include "render/dispatch/apidll.h"
#include "render/gx/gx_backend.h"
#include "render/texture/texture.h"

namespace gxtest {

inline SViewRecord identityView() {
    SViewRecord v;
    memset(&v, 0, sizeof v);
    for (int i = 0; i < 4; ++i) v.view[i][i] = 1;
    return v;
}

// Starts the back end (once per process) and brings the state a test relies
// on back to defaults: whole screen, no blending, alpha test off, no culling,
// black ambient, lights off, depth and colour cleared to black.
inline void resetScene() {
    static bool started = false;
    if (!started) {
        setupScreen();
        initTexture(1024);  // the white texture of the plain batches
        initAccelerator(nullptr);
        APImode = 1;
        started = true;
    }
    if (curRenderTexture) APIDLLendRenderToTexture();
    gGCBigRenderTextureFlag = 0;
    APIDLLsetViewport(0, 0, 640, 480, 1, 8192);
    APIDLLsetMultiTextureBlend(0);
    APIDLLsetSrcBlend(0);
    APIDLLsetDestBlend(0);
    APIDLLsetAlphaRef(0);
    APIDLLsetTextureClamp(3, 0);
    APIDLLsetTextureTransform(nullptr);
    APIDLLenableCulling(2);
    APIDLLsetOpacity(1.0f);
    APIDLLsetAmbientLightColor(0, 0, 0);
    APIDLLenableLighting(1);
    for (int i = 0; i < 3; ++i) APIDLLsetLightColor(i, 0, 0, 0);
    SViewRecord view = identityView();
    APIDLLsetTransform(&view, 1.0f, 1.0f);
    CMini3D::selectWhiteTexture(0);
    APIDLLclear(3, 0);
    APIDLLenableCulling(2);  // the depth clear set back-face culling
}

// Clears colour and depth; the depth clear leaves back-face culling on, which
// the tests turn off again.
inline void clearAll(unsigned colour = 0) {
    APIDLLclear(3, colour);
    APIDLLenableCulling(2);
}

// The diffuse factor GX computes for the stand-in of a directional light
// (a point light 2048 units upstream) at facade point p with the normal
// towards the camera.
inline float distantLightFactor(const float d[3], const float p[3]) {
    float lp[3] = {-2048 * d[0], -2048 * d[1], 2048 * d[2]};
    float v[3] = {p[0], p[1], -p[2]};
    float l[3] = {lp[0] - v[0], lp[1] - v[1], lp[2] - v[2]};
    float len = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    float c = l[2] / len;
    return c > 0 ? c : 0;
}

// The real EFB pixel under a virtual-screen point.
inline std::vector<u8> virtualPixel(float x, float y) {
    std::vector<u8> p(4);
    gxReadEfb(int(x * scaleX), int(y * scaleY), 1, 1, p.data());
    return p;
}
inline std::vector<u8> realPixel(int x, int y) {
    std::vector<u8> p(4);
    gxReadEfb(x, y, 1, 1, p.data());
    return p;
}

// A screen-space quad in virtual pixels.
inline void screenQuad(float x0, float y0, float x1, float y1, unsigned argb, int flags, float z = 1.0f) {
    SD3DTLVertex v[4] = {
        {x0, y0, z, 1.0f / z, argb, 0, 0, 0},
        {x1, y0, z, 1.0f / z, argb, 0, 1, 0},
        {x1, y1, z, 1.0f / z, argb, 0, 1, 1},
        {x0, y1, z, 1.0f / z, argb, 0, 0, 1},
    };
    const unsigned short idx[6] = {0, 1, 2, 0, 2, 3};
    APIDLLpolyListD3DTL(v, 4, idx, 2, flags);
}

// A quad facing the camera at depth z, x and y in view units.
inline void litQuad(float x0, float y0, float x1, float y1, float z, int flags, float nz = -1.0f) {
    SVertex v[4] = {
        {x0, y0, z, 0, 0, nz, 0, 0},
        {x1, y0, z, 0, 0, nz, 1, 0},
        {x1, y1, z, 0, 0, nz, 1, 1},
        {x0, y1, z, 0, 0, nz, 0, 1},
    };
    const unsigned short idx[6] = {0, 1, 2, 0, 2, 3};
    APIDLLpolyList(v, 4, idx, 2, flags);
}

inline void prelitQuad(float x0, float y0, float x1, float y1, float z, unsigned argb, int flags) {
    SD3DLVertex v[4] = {
        {x0, y0, z, 0, argb, 0, 0, 0},
        {x1, y0, z, 0, argb, 0, 1, 0},
        {x1, y1, z, 0, argb, 0, 1, 1},
        {x0, y1, z, 0, argb, 0, 0, 1},
    };
    const unsigned short idx[6] = {0, 1, 2, 0, 2, 3};
    APIDLLpolyListD3DL(v, 4, idx, 2, flags);
}

}  // namespace gxtest

#define EXPECT_RGB(px, r, g, b, tol)               \
    do {                                           \
        auto p_ = (px);                            \
        EXPECT_NEAR(p_[0], (r), (tol)) << "red";   \
        EXPECT_NEAR(p_[1], (g), (tol)) << "green"; \
        EXPECT_NEAR(p_[2], (b), (tol)) << "blue";  \
    } while (0)
