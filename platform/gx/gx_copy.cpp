// Copies out of the EFB: the display copy into an external frame buffer
// (vertical filter, y scale and gamma, then YUYV 4:2:2) and the texture copy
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

void GXCopyDisp(void* dest, GXBool clear) {
    ++stats.apiCalls;
    if (!ready) return;
    finishForRead();
    HostScope scope;
    GlTimer timer;
    const int sx = st.dispSrc[0], sy = st.dispSrc[1];
    const int w = std::min<int>(st.dispSrc[2], GX_EFB_WIDTH - sx), h = std::min<int>(st.dispSrc[3], GX_EFB_HEIGHT - sy);
    if (w <= 0 || h <= 0) return;
    std::vector<u8> src(size_t(w) * h * 4);
    readColorRect(sx, sy, w, h, src.data());
    // Vertical filter: lines above, at and below, weights out of 64.
    int wUp = 0, wMid = 64, wDown = 0;
    if (st.copyVf) {
        wUp = st.vfilter[0] + st.vfilter[1];
        wMid = st.vfilter[2] + st.vfilter[3] + st.vfilter[4];
        wDown = st.vfilter[5] + st.vfilter[6];
    }
    const u32 outH = std::max<u32>(1, u32(f32(h) * st.yScale + 0.5f));
    const u32 outW = u32(w) & ~1u;
    f32 gammaExp = st.gamma == GX_GM_1_7 ? 1.0f / 1.7f : st.gamma == GX_GM_2_2 ? 1.0f / 2.2f : 1.0f;
    u8 gammaLut[256];
    for (int i = 0; i < 256; ++i) gammaLut[i] = u8(std::lround(255.0 * std::pow(i / 255.0, double(gammaExp))));
    u8* out = static_cast<u8*>(dest);
    std::vector<u8> row(size_t(w) * 4);
    for (u32 oy = 0; oy < outH; ++oy) {
        int y = std::min<int>(h - 1, int(f32(oy) / st.yScale));
        int ya = std::max(0, y - 1), yb = std::min(h - 1, y + 1);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                int v = wUp * src[(size_t(ya) * w + x) * 4 + c] + wMid * src[(size_t(y) * w + x) * 4 + c] +
                        wDown * src[(size_t(yb) * w + x) * 4 + c];
                row[size_t(x) * 4 + c] = gammaLut[clampByte((v + 32) >> 6)];
            }
        }
        u8* o = out + size_t(oy) * outW * 2;
        for (u32 x = 0; x + 1 < outW + 1 && x < outW; x += 2) {
            const u8* a = &row[size_t(x) * 4];
            const u8* b = &row[size_t(x + 1) * 4];
            double y0 = 0.299 * a[0] + 0.587 * a[1] + 0.114 * a[2];
            double y1 = 0.299 * b[0] + 0.587 * b[1] + 0.114 * b[2];
            double r = (a[0] + b[0]) * 0.5, g = (a[1] + b[1]) * 0.5, bl = (a[2] + b[2]) * 0.5;
            double cb = 128.0 - 0.168736 * r - 0.331264 * g + 0.5 * bl;
            double cr = 128.0 + 0.5 * r - 0.418688 * g - 0.081312 * bl;
            o[x * 2 + 0] = clampByte(int(std::lround(y0)));
            o[x * 2 + 1] = clampByte(int(std::lround(cb)));
            o[x * 2 + 2] = clampByte(int(std::lround(y1)));
            o[x * 2 + 3] = clampByte(int(std::lround(cr)));
        }
    }
    lastXfbWidth = outW;
    lastXfbHeight = outH;
    if (clear) {
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        clearRect(sx, sy, w, h, st.copyClearColor, st.copyClearZ);
    }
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
