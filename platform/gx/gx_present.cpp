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

namespace {

// The YUYV to RGB conversion's red and blue of every luma and chroma byte,
// each the rounding of the same double formula as the green's below, made
// once.
struct SChromaTables {
    u8 red[256][256], blue[256][256];  // [chroma][luma]
    double greenCb[256], greenCr[256];
    SChromaTables() {
        for (int c = 0; c < 256; ++c) {
            const double d = c - 128.0;
            for (int y = 0; y < 256; ++y) {
                const double yy = y;
                red[c][y] = clampByte(int(std::lround(yy + 1.402 * d)));
                blue[c][y] = clampByte(int(std::lround(yy + 1.772 * d)));
            }
            greenCb[c] = 0.344136 * d;
            greenCr[c] = 0.714136 * d;
        }
    }
};

const SChromaTables& chromaTables() {
    static const SChromaTables* tables = [] {
        HostScope scope;
        return new SChromaTables;
    }();
    return *tables;
}

// One line of WIDTH YUYV texels at P into RGBA.
void xfbLineToRGBA(const u8* p, u32 width, u8* rgba) {
    const SChromaTables& t = chromaTables();
    for (u32 x = 0; x < width; x += 2) {
        const u8* q = p + size_t(x) * 2;
        const u8 cb = q[1], cr = q[3];
        for (u32 k = 0; k < 2 && x + k < width; ++k) {
            const u8 luma = q[k * 2];
            u8* o = rgba + size_t(x + k) * 4;
            o[0] = t.red[cr][luma];
            o[1] = clampByte(roundHalfAway(double(luma) - t.greenCb[cb] - t.greenCr[cr]));
            o[2] = t.blue[cb][luma];
            o[3] = 255;
        }
    }
}

}  // namespace

void gxXfbToRGBA(const void* xfb, u32 width, u32 height, u8* rgba) {
    gxi::finishDisplayCopy(xfb);
    const u8* p = static_cast<const u8*>(xfb);
    for (u32 y = 0; y < height; ++y) xfbLineToRGBA(p + size_t(y) * width * 2, width, rgba + size_t(y) * width * 4);
}

void gxXfbToScreen(const void* xfb, u32 width, u32 height, u8* screen) {
    memset(screen, 0, 640 * 480 * 4);
    for (int i = 0; i < 640 * 480; ++i) screen[i * 4 + 3] = 255;
    if (!xfb || width == 0 || height == 0) return;
    gxi::finishDisplayCopy(xfb);
    const u8* p = static_cast<const u8*>(xfb);
    std::vector<u8> line;
    {
        HostScope scope;
        line.resize(size_t(width) * 4);
    }
    // Widened to 640 columns; up to 480 lines centred, taller frames scaled.
    // Each screen column blends two source texels by its weight t, the same
    // on every line: the texels are gathered first, then blended and rounded
    // (halves away from zero) in one straight run of the line's channels.
    static f32 weightA[640 * 3], weightB[640 * 3];
    static int texelA[640 * 3], texelB[640 * 3];
    static u8 a[640 * 3], b[640 * 3], blended[640 * 3];
    for (int ox = 0; ox < 640; ++ox) {
        f32 fx = (ox + 0.5f) * f32(width) / 640.0f - 0.5f;
        int x0 = std::clamp(int(std::floor(fx)), 0, int(width) - 1);
        int x1 = std::min(x0 + 1, int(width) - 1);
        f32 t = std::clamp(fx - f32(x0), 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            weightA[ox * 3 + c] = 1 - t;
            weightB[ox * 3 + c] = t;
            texelA[ox * 3 + c] = x0 * 4 + c;
            texelB[ox * 3 + c] = x1 * 4 + c;
        }
    }
    int top = height <= 480 ? int(480 - height) / 2 : 0;
    int lines = height <= 480 ? int(height) : 480;
    for (int oy = 0; oy < lines; ++oy) {
        u32 sy = height <= 480 ? u32(oy) : u32(u64(oy) * height / 480);
        xfbLineToRGBA(p + size_t(sy) * width * 2, width, line.data());
        const u8* row = line.data();
        u8* o = screen + size_t(top + oy) * 640 * 4;
        for (int i = 0; i < 640 * 3; ++i) {
            a[i] = row[texelA[i]];
            b[i] = row[texelB[i]];
        }
        for (int i = 0; i < 640 * 3; ++i) {
            const f32 v = a[i] * weightA[i] + b[i] * weightB[i];
            const int n = int(v);
            const int r = n + (v - f32(n) >= 0.5f ? 1 : 0);
            blended[i] = u8(r > 255 ? 255 : r);
        }
        for (int ox = 0; ox < 640; ++ox)
            for (int c = 0; c < 3; ++c) o[ox * 4 + c] = blended[ox * 3 + c];
    }
    HostScope scope;
    std::vector<u8>().swap(line);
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
