// The embedded frame buffer seen from the processor: reads of its colour and
// depth (GXPeekARGB, GXPeekZ, gxReadEfb, gxReadEfbDepth), pokes (GXPokeARGB,
// GXPokeZ), fills (gxFillEfb), the movie player's frames written into it,
// and clears. The EFB
// itself is a GL framebuffer made by GXInit. Pokes and depth reads go through
// a CPU copy of it (the shadow), read back from GL when first needed and sent
// back before GL next draws into or reads from the EFB.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"

namespace gxi {

void readColorRect(int x, int y, int w, int h, u8* rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, efbFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

namespace {

void ensureColorShadow() {
    if (colorShadow != SHADOW_NONE) return;
    HostScope scope;
    shadowColor.resize(size_t(GX_EFB_WIDTH) * GX_EFB_HEIGHT * 4);
    readColorRect(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, shadowColor.data());
    colorShadow = SHADOW_CLEAN;
}
void ensureDepthShadow() {
    if (depthShadow != SHADOW_NONE) return;
    HostScope scope;
    shadowDepth.resize(size_t(GX_EFB_WIDTH) * GX_EFB_HEIGHT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, efbFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, shadowDepth.data());
    depthShadow = SHADOW_CLEAN;
}

}  // namespace

// Pokes went to the CPU copy: send it back before GL touches the EFB.
void syncShadowsToGl() {
    if (colorShadow == SHADOW_DIRTY) {
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, efbColor);
        boundTex[7] = efbColor;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE,
                        shadowColor.data());
    }
    if (depthShadow == SHADOW_DIRTY) {
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, efbDepth);
        boundTex[7] = efbDepth;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                        shadowDepth.data());
    }
    colorShadow = SHADOW_NONE;
    depthShadow = SHADOW_NONE;
}

// Makes pending drawing and pokes visible to GL reads.
void finishForRead() {
    if (!batch.empty()) flushBatch();
    HostScope scope;
    syncShadowsToGl();
}

void clearRect(int x, int y, int w, int h, GXColor c, u32 z, bool depth) {
    glScissor(x, y, w, h);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bool alpha = efbHasAlpha();
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha ? c.a / 255.0f : 1.0f);
    if (depth) {
        glDepthMask(GL_TRUE);
        glClearDepth(double(z & 0xFFFFFF) / 16777215.0);
    }
    glClear(depth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
    applied.valid = 0;
}

}  // namespace gxi

using namespace gxi;

// ---------------------------------------------------------------------------
// Pokes, peeks and reads

void GXPokeARGB(u16 x, u16 y, u32 color) {
    ++stats.apiCalls;
    if (!ready || x >= GX_EFB_WIDTH || y >= GX_EFB_HEIGHT) return;
    if (!batch.empty()) flushBatch();
    ensureColorShadow();
    u8* p = &shadowColor[(size_t(y) * GX_EFB_WIDTH + x) * 4];
    p[0] = u8(color >> 16); p[1] = u8(color >> 8); p[2] = u8(color); p[3] = efbHasAlpha() ? u8(color >> 24) : 255;
    colorShadow = SHADOW_DIRTY;
}
void GXPokeZ(u16 x, u16 y, u32 z) {
    ++stats.apiCalls;
    if (!ready || x >= GX_EFB_WIDTH || y >= GX_EFB_HEIGHT) return;
    if (!batch.empty()) flushBatch();
    ensureDepthShadow();
    z &= 0xFFFFFF;
    shadowDepth[size_t(y) * GX_EFB_WIDTH + x] = (z << 8) | (z >> 16);
    depthShadow = SHADOW_DIRTY;
}
void gxFillEfb(int x, int y, int w, int h, u32 argb, bool withDepth, u32 z) {
    ++stats.apiCalls;
    if (!ready) return;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = int(std::min<long>(GX_EFB_WIDTH, long(x) + w));
    const int y1 = int(std::min<long>(GX_EFB_HEIGHT, long(y) + h));
    if (x1 <= x0 || y1 <= y0) return;
    finishForRead();
    HostScope scope;
    GlTimer timer;
    glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
    clearRect(x0, y0, x1 - x0, y1 - y0, GXColor{u8(argb >> 16), u8(argb >> 8), u8(argb), u8(argb >> 24)}, z, false);
    if (!withDepth) return;
    // The depth goes in as the pokes put it, row by row into the CPU copy: a
    // GL depth clear passes the value through a float and may come out a
    // unit lower.
    ensureDepthShadow();
    z &= 0xFFFFFF;
    const u32 stored = (z << 8) | (z >> 16);
    for (int row = y0; row < y1; ++row) {
        u32* line = &shadowDepth[size_t(row) * GX_EFB_WIDTH];
        std::fill(line + x0, line + x1, stored);
    }
    depthShadow = SHADOW_DIRTY;
}
// A block of colour straight into the EFB (the movie player's frames): pending
// drawing and pokes land first, depth and drawing state stay as they are.
void gxi::writeEfbColor(int x, int y, int w, int h, const u8* rgba) {
    ++stats.apiCalls;
    if (!ready || !rgba || w <= 0 || h <= 0) return;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(GX_EFB_WIDTH, x + w), y1 = std::min(GX_EFB_HEIGHT, y + h);
    if (x1 <= x0 || y1 <= y0) return;
    finishForRead();
    HostScope scope;
    GlTimer timer;
    glActiveTexture(GL_TEXTURE0 + 7);
    glBindTexture(GL_TEXTURE_2D, efbColor);
    boundTex[7] = efbColor;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba + (size_t(y0 - y) * size_t(w) + size_t(x0 - x)) * 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GXPeekARGB(u16 x, u16 y, u32* color) {
    ++stats.apiCalls;
    *color = 0;
    if (!ready || x >= GX_EFB_WIDTH || y >= GX_EFB_HEIGHT) return;
    u8 p[4];
    gxReadEfb(x, y, 1, 1, p);
    *color = (u32(p[3]) << 24) | (u32(p[0]) << 16) | (u32(p[1]) << 8) | p[2];
}
void GXPeekZ(u16 x, u16 y, u32* z) {
    ++stats.apiCalls;
    *z = 0;
    if (!ready || x >= GX_EFB_WIDTH || y >= GX_EFB_HEIGHT) return;
    gxReadEfbDepth(x, y, 1, 1, z);
}

void gxReadEfb(int x, int y, int w, int h, u8* rgba) {
    memset(rgba, 0, size_t(std::max(0, w)) * std::max(0, h) * 4);
    if (!ready || w <= 0 || h <= 0) return;
    if (!batch.empty()) flushBatch();
    if (colorShadow != SHADOW_NONE) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                int sx = x + i, sy = y + j;
                if (sx < 0 || sy < 0 || sx >= GX_EFB_WIDTH || sy >= GX_EFB_HEIGHT) continue;
                memcpy(rgba + (size_t(j) * w + i) * 4, &shadowColor[(size_t(sy) * GX_EFB_WIDTH + sx) * 4], 4);
            }
        return;
    }
    finishForRead();
    HostScope scope;
    GlTimer timer;
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(GX_EFB_WIDTH, x + w), y1 = std::min(GX_EFB_HEIGHT, y + h);
    if (x1 <= x0 || y1 <= y0) return;
    std::vector<u8> tmp(size_t(x1 - x0) * (y1 - y0) * 4);
    readColorRect(x0, y0, x1 - x0, y1 - y0, tmp.data());
    for (int j = y0; j < y1; ++j)
        memcpy(rgba + (size_t(j - y) * w + (x0 - x)) * 4, &tmp[size_t(j - y0) * (x1 - x0) * 4], size_t(x1 - x0) * 4);
}

void gxReadEfbDepth(int x, int y, int w, int h, u32* depth) {
    for (int i = 0; i < w * h; ++i) depth[i] = 0;
    if (!ready || w <= 0 || h <= 0) return;
    if (!batch.empty()) flushBatch();
    ensureDepthShadow();
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx < 0 || sy < 0 || sx >= GX_EFB_WIDTH || sy >= GX_EFB_HEIGHT) continue;
            depth[size_t(j) * w + i] = shadowDepth[size_t(sy) * GX_EFB_WIDTH + sx] >> 8;
        }
}
