// Copies out of the EFB: the display copy into an external frame buffer
// (vertical filter, y scale and gamma, then YUYV 4:2:2, converted when the
// frame buffer is read) and the texture copy
// into texture memory in a GX format (optionally halved by a box filter),
// each with an optional clear of the copied rectangle. A texture copy marks
// the decoded textures of the memory it overwrote as stale.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"

using namespace gxi;

void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
    ++stats.apiCalls;
    st.dispSrc[0] = left; st.dispSrc[1] = top; st.dispSrc[2] = wd; st.dispSrc[3] = ht;
}
void GXSetDispCopyDst(u16 wd, u16 ht) {
    ++stats.apiCalls;
    st.dispDst[0] = wd;
    st.dispDst[1] = ht;
}
u32 GXSetDispCopyYScale(f32 yscale) {
    ++stats.apiCalls;
    st.yScale = yscale > 0 ? yscale : 1.0f;
    return u32(f32(st.dispSrc[3]) * st.yScale);
}
void GXSetCopyFilter(GXBool, const u8[12][2], GXBool vf, const u8 vfilter[7]) {
    ++stats.apiCalls;
    st.copyVf = vf;
    if (vf && vfilter) memcpy(st.vfilter, vfilter, 7);
}
void GXSetDispCopyGamma(GXGamma gamma) {
    ++stats.apiCalls;
    st.gamma = u8(gamma);
}
void GXSetCopyClear(GXColor color, u32 z) {
    ++stats.apiCalls;
    st.copyClearColor = color;
    st.copyClearZ = z & 0xFFFFFF;
}

namespace {

// The display copy waits until its result is read. GXCopyDisp takes a
// snapshot of the copied rectangle inside GL (a blit, no read-back) with the
// copy settings of that moment; the conversion into the external frame
// buffer (vertical filter, y scale, gamma, YUYV) runs when that memory is
// read: the present hook saving or showing it, gxXfbToRGBA and
// gxXfbToScreen, gxFinishDisplayCopy, or a display copy into another buffer.
struct PendingCopy {
    void* dest = nullptr;
    int w = 0, h = 0;
    int wUp = 0, wMid = 64, wDown = 0;
    f32 yScale = 1.0f;
    u8 gamma = GX_GM_1_0;
    u32 outW = 0, outH = 0;
};
PendingCopy pending;
GLuint snapFbo = 0, snapColor = 0;

// Rounds n / d to the nearest integer and holds it at 0..255 (n / d is at
// least -0.5 where it matters); an exact half takes the double result of the
// same expression, so the result equals the rounding of the floating-point
// formula in every case.
template <class Exact>
inline u8 roundRatio(s64 n, s64 d, Exact exact) {
    if (n < 0) return 0;
    const s64 q = n / d, r = n - q * d;
    if (2 * r == d) return clampByte(int(std::lround(exact())));
    return clampByte(int(q + (2 * r > d ? 1 : 0)));
}

void convertPending() {
    const PendingCopy c = pending;
    pending.dest = nullptr;
    HostScope scope;
    GlTimer timer;
    static std::vector<u8> src, row;
    src.resize(size_t(c.w) * c.h * 4);
    row.resize(size_t(c.w) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, snapFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, c.w, c.h, GL_RGBA, GL_UNSIGNED_BYTE, src.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, efbFbo);
    f32 gammaExp = c.gamma == GX_GM_1_7 ? 1.0f / 1.7f : c.gamma == GX_GM_2_2 ? 1.0f / 2.2f : 1.0f;
    u8 gammaLut[256];
    for (int i = 0; i < 256; ++i) gammaLut[i] = u8(std::lround(255.0 * std::pow(i / 255.0, double(gammaExp))));
    u8* out = static_cast<u8*>(c.dest);
    const int w = c.w, h = c.h;
    for (u32 oy = 0; oy < c.outH; ++oy) {
        int y = std::min<int>(h - 1, int(f32(oy) / c.yScale));
        int ya = std::max(0, y - 1), yb = std::min(h - 1, y + 1);
        const u8* up = &src[size_t(ya) * w * 4];
        const u8* mid = &src[size_t(y) * w * 4];
        const u8* down = &src[size_t(yb) * w * 4];
        if (c.wUp == 0 && c.wDown == 0 && c.wMid == 64) {
            for (int i = 0; i < w * 4; ++i) row[size_t(i)] = gammaLut[mid[i]];
        } else {
            for (int i = 0; i < w * 4; ++i)
                row[size_t(i)] = gammaLut[clampByte((c.wUp * up[i] + c.wMid * mid[i] + c.wDown * down[i] + 32) >> 6)];
        }
        u8* o = out + size_t(oy) * c.outW * 2;
        // Y = 0.299 R + 0.587 G + 0.114 B of each texel; Cb and Cr of the
        // pair's mean, full range, in integers.
        for (u32 x = 0; x < c.outW; x += 2) {
            const u8* a = &row[size_t(x) * 4];
            const u8* b = &row[size_t(x + 1) * 4];
            const int sr = a[0] + b[0], sg = a[1] + b[1], sb = a[2] + b[2];
            o[x * 2 + 0] = roundRatio(299 * a[0] + 587 * a[1] + 114 * a[2], 1000,
                                      [&] { return 0.299 * a[0] + 0.587 * a[1] + 0.114 * a[2]; });
            o[x * 2 + 1] = roundRatio(256000000ll - 168736ll * sr - 331264ll * sg + 500000ll * sb, 2000000, [&] {
                return 128.0 - 0.168736 * (sr * 0.5) - 0.331264 * (sg * 0.5) + 0.5 * (sb * 0.5);
            });
            o[x * 2 + 2] = roundRatio(299 * b[0] + 587 * b[1] + 114 * b[2], 1000,
                                      [&] { return 0.299 * b[0] + 0.587 * b[1] + 0.114 * b[2]; });
            o[x * 2 + 3] = roundRatio(256000000ll + 500000ll * sr - 418688ll * sg - 81312ll * sb, 2000000, [&] {
                return 128.0 + 0.5 * (sr * 0.5) - 0.418688 * (sg * 0.5) - 0.081312 * (sb * 0.5);
            });
        }
    }
}

}  // namespace

void gxi::finishDisplayCopy(const void* xfb) {
    if (pending.dest && (!xfb || pending.dest == xfb)) convertPending();
}

void gxFinishDisplayCopy(const void* xfb) { gxi::finishDisplayCopy(xfb); }

void GXCopyDisp(void* dest, GXBool clear) {
    ++stats.apiCalls;
    if (!ready) return;
    finishForRead();
    const int sx = st.dispSrc[0], sy = st.dispSrc[1];
    const int w = std::min<int>(st.dispSrc[2], GX_EFB_WIDTH - sx), h = std::min<int>(st.dispSrc[3], GX_EFB_HEIGHT - sy);
    if (w <= 0 || h <= 0) return;
    // A copy into another buffer lands first; one into the same buffer
    // replaces it unread.
    if (pending.dest && pending.dest != dest) convertPending();
    HostScope scope;
    GlTimer timer;
    if (!snapFbo) {
        glGenTextures(1, &snapColor);
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, snapColor);
        boundTex[7] = snapColor;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GX_EFB_WIDTH, GX_EFB_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenFramebuffers(1, &snapFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, snapFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, snapColor, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, efbFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, snapFbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(sx, sy, sx + w, sy + h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
    PendingCopy c;
    c.dest = dest;
    c.w = w;
    c.h = h;
    // Vertical filter: lines above, at and below, weights out of 64.
    if (st.copyVf) {
        c.wUp = st.vfilter[0] + st.vfilter[1];
        c.wMid = st.vfilter[2] + st.vfilter[3] + st.vfilter[4];
        c.wDown = st.vfilter[5] + st.vfilter[6];
    }
    c.yScale = st.yScale;
    c.gamma = st.gamma;
    c.outH = std::max<u32>(1, u32(f32(h) * st.yScale + 0.5f));
    c.outW = u32(w) & ~1u;
    pending = c;
    lastXfbWidth = c.outW;
    lastXfbHeight = c.outH;
    if (clear) clearRect(sx, sy, w, h, st.copyClearColor, st.copyClearZ);
}

void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
    ++stats.apiCalls;
    st.texSrc[0] = left; st.texSrc[1] = top; st.texSrc[2] = wd; st.texSrc[3] = ht;
}
void GXSetTexCopyDst(u16 wd, u16 ht, u32 format, GXBool mipmap) {
    ++stats.apiCalls;
    st.texDst[0] = wd;
    st.texDst[1] = ht;
    st.texDstFmt = format;
    st.texDstMip = mipmap;
}

void GXCopyTex(void* dest, GXBool clear) {
    ++stats.apiCalls;
    if (!ready || !dest) return;
    finishForRead();
    HostScope scope;
    GlTimer timer;
    const int sx = st.texSrc[0], sy = st.texSrc[1];
    const int w = std::min<int>(st.texSrc[2], GX_EFB_WIDTH - sx), h = std::min<int>(st.texSrc[3], GX_EFB_HEIGHT - sy);
    const int tw = st.texDst[0], th = st.texDst[1];
    if (w <= 0 || h <= 0 || tw <= 0 || th <= 0) return;
    std::vector<u8> src(size_t(w) * h * 4);
    readColorRect(sx, sy, w, h, src.data());
    if (!efbHasAlpha())
        for (size_t i = 3; i < src.size(); i += 4) src[i] = 255;
    // The texture image: the copied rectangle (halved by the box filter) in
    // its top-left corner; texels beyond it stay as the texture had them.
    std::vector<u8> img(size_t(tw) * th * 4);
    u32 bytes = GXGetTexBufferSize(u16(tw), u16(th), st.texDstFmt, GX_FALSE, 0);
    if (!gxDecodeTexture(st.texDstFmt, u16(tw), u16(th), dest, nullptr, 0, 0, img.data())) {
        hostDebugWrite("GX: texture copy to an unsupported format; ignored\n");
        return;
    }
    const int cw = st.texDstMip ? w / 2 : w, ch = st.texDstMip ? h / 2 : h;
    for (int y = 0; y < std::min(ch, th); ++y) {
        for (int x = 0; x < std::min(cw, tw); ++x) {
            u8* o = &img[(size_t(y) * tw + x) * 4];
            if (st.texDstMip) {
                for (int c = 0; c < 4; ++c) {
                    int sum = src[(size_t(2 * y) * w + 2 * x) * 4 + c] + src[(size_t(2 * y) * w + 2 * x + 1) * 4 + c] +
                              src[(size_t(2 * y + 1) * w + 2 * x) * 4 + c] +
                              src[(size_t(2 * y + 1) * w + 2 * x + 1) * 4 + c];
                    o[c] = u8((sum + 2) >> 2);
                }
            } else {
                memcpy(o, &src[(size_t(y) * w + x) * 4], 4);
            }
        }
    }
    gxEncodeTexture(st.texDstFmt, u16(tw), u16(th), img.data(), dest);
    // Decoded copies of this memory are stale now.
    const u8* d0 = static_cast<const u8*>(dest);
    for (auto& kv : texCache) {
        const u8* b = static_cast<const u8*>(kv.first.image);
        if (b < d0 + bytes && d0 < b + kv.second.bytes) kv.second.checkedFrame = ~0ull;
    }
    if (clear) {
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        clearRect(sx, sy, w, h, st.copyClearColor, st.copyClearZ);
    }
}
