// External frame buffer and presentation: a YUYV frame converted back to
// RGBA and widened to the 640 x 480 screen; the present hook (gxPresentFrame,
// installed by GXInit) saves each presented frame as PNG for --dump-frames
// and shows it in the window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"

using namespace gxi;

void gxXfbToRGBA(const void* xfb, u32 width, u32 height, u8* rgba) {
    gxi::finishDisplayCopy(xfb);
    const u8* p = static_cast<const u8*>(xfb);
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x + 1 < width + 1 && x < width; x += 2) {
            const u8* q = p + (size_t(y) * width + x) * 2;
            double cb = q[1] - 128.0, cr = q[3] - 128.0;
            for (int k = 0; k < 2 && x + k < width; ++k) {
                double yy = q[k * 2];
                u8* o = rgba + (size_t(y) * width + x + k) * 4;
                o[0] = clampByte(int(std::lround(yy + 1.402 * cr)));
                o[1] = clampByte(int(std::lround(yy - 0.344136 * cb - 0.714136 * cr)));
                o[2] = clampByte(int(std::lround(yy + 1.772 * cb)));
                o[3] = 255;
            }
        }
    }
}

void gxXfbToScreen(const void* xfb, u32 width, u32 height, u8* screen) {
    memset(screen, 0, 640 * 480 * 4);
    for (int i = 0; i < 640 * 480; ++i) screen[i * 4 + 3] = 255;
    if (!xfb || width == 0 || height == 0) return;
    std::vector<u8> rgba;
    {
        HostScope scope;
        rgba.resize(size_t(width) * height * 4);
    }
    gxXfbToRGBA(xfb, width, height, rgba.data());
    // Widened to 640 columns; up to 480 lines centred, taller frames scaled.
    int top = height <= 480 ? int(480 - height) / 2 : 0;
    int lines = height <= 480 ? int(height) : 480;
    for (int oy = 0; oy < lines; ++oy) {
        u32 sy = height <= 480 ? u32(oy) : u32(u64(oy) * height / 480);
        const u8* row = &rgba[size_t(sy) * width * 4];
        u8* o = screen + size_t(top + oy) * 640 * 4;
        for (int ox = 0; ox < 640; ++ox) {
            f32 fx = (ox + 0.5f) * f32(width) / 640.0f - 0.5f;
            int x0 = std::clamp(int(std::floor(fx)), 0, int(width) - 1);
            int x1 = std::min(x0 + 1, int(width) - 1);
            f32 t = std::clamp(fx - f32(x0), 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c)
                o[ox * 4 + c] = clampByte(int(std::lround(row[x0 * 4 + c] * (1 - t) + row[x1 * 4 + c] * t)));
        }
    }
    HostScope scope;
    std::vector<u8>().swap(rgba);
}

void gxPresentFrame(const void* xfb, u32 width, u32 height) {
    static u64 frameNumber = 0;
    ++frameNumber;
    gxi::nextFrame();
    if (width == 0 || height == 0) {
        width = lastXfbWidth;
        height = lastXfbHeight;
    }
    if (width > 640) width = lastXfbWidth;
    const std::string& dir = hostOptions().dumpFramesDir;
    bool window = gxi::hasWindow();
    if (dir.empty() && !window) return;
    static u8* screen = nullptr;
    if (!screen) screen = static_cast<u8*>(malloc(640 * 480 * 4));
    if (!screen) return;
    gxXfbToScreen(xfb, width, height, screen);
    if (!dir.empty()) {
        char path[4096];
        snprintf(path, sizeof path, "%s/frame-%05llu.png", dir.c_str(), static_cast<unsigned long long>(frameNumber));
        if (!gxWritePNG(path, 640, 480, screen)) fprintf(stderr, "GX: could not write %s\n", path);
    }
    if (window) {
        gxi::showInWindow(screen);
        applied.valid = 0;
        HostScope scope;
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        glViewport(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT);
        for (GLuint& b : boundTex) b = ~0u;
    }
}
