// Copies out of the EFB: the display copy into an external frame buffer
// (vertical filter, y scale and gamma, then YUYV 4:2:2, converted when the
// frame buffer is read) and the texture copy into texture memory in a GX
// format (optionally halved by a box filter), each with an optional clear of
// the copied rectangle.
//
// A texture copy is drawn by GL into the texture the decode cache holds for
// its destination (a small shader reads the EFB, box-filters and quantises
// to the format as the encoder would, and expands as the decoder would), so
// that what the next draw samples is what the processor would have made of
// the bytes. The bytes land in memory only when they are read: by the cache
// for another texture over that memory, by gxDecodeTexture or a copy on the
// processor over it, or at GXDrawDone, when the console's graphics processor
// has finished writing too. Formats whose round trip through the encoder is
// not exact that way (CMPR, the Z and colour-index formats, RGB5A3 into
// part of a texture) and the switch gxSetTextureCopiesOnGpu(false) take the
// processor's path: the EFB read back, filtered, encoded into memory. The
// decoded textures of other memory the copy overwrote are checked again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"

using namespace gxi;

void gxSetTextureCopiesOnGpu(bool on) {
    if (on == textureCopiesOnGpu) return;
    landAllTextureCopies();
    textureCopiesOnGpu = on;
}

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
    bool identity = true;
    for (int i = 0; i < 256; ++i) {
        gammaLut[i] = u8(std::lround(255.0 * std::pow(i / 255.0, double(gammaExp))));
        identity = identity && gammaLut[i] == i;
    }
    u8* out = static_cast<u8*>(c.dest);
    const int w = c.w, h = c.h;
    const bool unfiltered = c.wUp == 0 && c.wDown == 0 && c.wMid == 64;
    for (u32 oy = 0; oy < c.outH; ++oy) {
        int y = std::min<int>(h - 1, int(f32(oy) / c.yScale));
        int ya = std::max(0, y - 1), yb = std::min(h - 1, y + 1);
        const u8* up = &src[size_t(ya) * w * 4];
        const u8* mid = &src[size_t(y) * w * 4];
        const u8* down = &src[size_t(yb) * w * 4];
        // The line the conversion reads: the middle one as it is when
        // neither the filter nor the gamma changes it.
        const u8* line = mid;
        if (!unfiltered) {
            u8* r = row.data();
            for (int i = 0; i < w * 4; ++i) {
                const int v = (c.wUp * up[i] + c.wMid * mid[i] + c.wDown * down[i] + 32) >> 6;
                r[i] = u8(v < 0 ? 0 : v > 255 ? 255 : v);
            }
            line = r;
        }
        if (!identity) {
            u8* r = row.data();
            for (int i = 0; i < w * 4; ++i) r[i] = gammaLut[line[i]];
            line = r;
        }
        u8* o = out + size_t(oy) * c.outW * 2;
        // Y = 0.299 R + 0.587 G + 0.114 B of each texel; Cb and Cr of the
        // pair's mean, full range, in integers.
        for (u32 x = 0; x < c.outW; x += 2) {
            const u8* a = &line[size_t(x) * 4];
            const u8* b = &line[size_t(x + 1) * 4];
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


namespace {

// A texture copy's geometry: the EFB rectangle read, the texture written
// and the part of it the copy covers (the rest keeps its texels).
struct TexCopy {
    int sx, sy, w, h;  // source rectangle, clipped to the EFB
    int tw, th;        // destination texture
    int cw, ch;        // texels written: the source (halved by the box filter) within the texture
    bool box;
    u32 format;
};

// The formats whose texels GL makes exactly as the encoder and the decoder
// would, by the code the copy shader knows them by; -1 for the rest.
int gpuFormatCode(u32 format, bool whole) {
    switch (format) {
    case GX_TF_RGBA8: return 0;
    case GX_TF_RGB565: return 1;
    case GX_TF_I8: return 2;
    case GX_TF_IA8: return 3;
    case GX_TF_I4: return 4;
    case GX_TF_IA4: return 5;
    // A texel of four bits of alpha the encoder never writes (alpha 7 of
    // 4443) comes back from the processor's re-encoding as another colour:
    // only a copy that replaces every texel is exact on the GPU.
    case GX_TF_RGB5A3: return whole ? 6 : -1;
    default: return -1;
    }
}

const char* kCopyVs = R"(#version 330 core
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));
    gl_Position = vec4(p - 1.0, 0.0, 1.0);
}
)";

// The texel (x, y) of the destination from the EFB: the pixel at uOrigin +
// (x, y), or the rounded mean of the 2 x 2 pixels at uOrigin + 2 (x, y);
// quantised as gxEncodeTexture does and expanded as gxDecodeTexture does.
const char* kCopyFs = R"(#version 330 core
uniform sampler2D uSrc;
uniform ivec2 uOrigin;
uniform int uBox;
uniform int uKeepAlpha;
uniform int uFormat;
out vec4 fragColor;
ivec4 efb(ivec2 p) {
    ivec4 c = ivec4(texelFetch(uSrc, p, 0) * 255.0 + 0.5);
    if (uKeepAlpha == 0) c.a = 255;
    return c;
}
int q(int v, int bits) { return (v * ((1 << bits) - 1) + 127) / 255; }
int e5(int v) { return (v << 3) | (v >> 2); }
int e6(int v) { return (v << 2) | (v >> 4); }
int e4(int v) { return v * 17; }
int e3(int v) { return (v << 5) | (v << 2) | (v >> 1); }
int luma(ivec4 c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec4 c;
    if (uBox != 0) {
        ivec2 s = uOrigin + 2 * p;
        c = (efb(s) + efb(s + ivec2(1, 0)) + efb(s + ivec2(0, 1)) + efb(s + ivec2(1, 1)) + 2) >> 2;
    } else {
        c = efb(uOrigin + p);
    }
    ivec4 o = c;
    if (uFormat == 1) {
        o = ivec4(e5(q(c.r, 5)), e6(q(c.g, 6)), e5(q(c.b, 5)), 255);
    } else if (uFormat == 2) {
        o = ivec4(luma(c));
    } else if (uFormat == 3) {
        int l = luma(c);
        o = ivec4(l, l, l, c.a);
    } else if (uFormat == 4) {
        o = ivec4(e4(q(luma(c), 4)));
    } else if (uFormat == 5) {
        int l = e4(q(luma(c), 4));
        o = ivec4(l, l, l, e4(q(c.a, 4)));
    } else if (uFormat == 6) {
        if (c.a >= 224)
            o = ivec4(e5(q(c.r, 5)), e5(q(c.g, 5)), e5(q(c.b, 5)), 255);
        else
            o = ivec4(e4(q(c.r, 4)), e4(q(c.g, 4)), e4(q(c.b, 4)), e3(q(c.a, 3)));
    }
    fragColor = vec4(o) / 255.0;
}
)";

struct CopyProgram {
    GLuint id = 0;
    GLint origin = -1, box = -1, keepAlpha = -1, format = -1;
};
CopyProgram copyProgram;
GLuint copyFbo = 0, copyVao = 0;

void makeCopyObjects() {
    if (copyProgram.id) return;
    GLuint vs = compileShader(GL_VERTEX_SHADER, kCopyVs), fs = compileShader(GL_FRAGMENT_SHADER, kCopyFs);
    copyProgram.id = glCreateProgram();
    glAttachShader(copyProgram.id, vs);
    glAttachShader(copyProgram.id, fs);
    glLinkProgram(copyProgram.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    copyProgram.origin = glGetUniformLocation(copyProgram.id, "uOrigin");
    copyProgram.box = glGetUniformLocation(copyProgram.id, "uBox");
    copyProgram.keepAlpha = glGetUniformLocation(copyProgram.id, "uKeepAlpha");
    copyProgram.format = glGetUniformLocation(copyProgram.id, "uFormat");
    glUseProgram(copyProgram.id);
    glUniform1i(glGetUniformLocation(copyProgram.id, "uSrc"), 7);
    currentProgram = nullptr;
    glGenFramebuffers(1, &copyFbo);
    glGenVertexArrays(1, &copyVao);
}

// The copies waiting in their cached textures, by the memory they go to.
struct PendingTexCopy {
    void* dest;
    u32 bytes;
    TexKey key;
};
std::vector<PendingTexCopy> pendingTexCopies;

bool overlaps(const void* a, size_t an, const void* b, size_t bn) {
    const u8* pa = static_cast<const u8*>(a);
    const u8* pb = static_cast<const u8*>(b);
    return pa < pb + bn && pb < pa + an;
}

// Writes one waiting copy into its memory: its texture read back and
// encoded, as the processor's path would have encoded it.
void land(const PendingTexCopy& c) {
    auto it = texCache.find(c.key);
    if (it == texCache.end() || !it->second.ahead) return;
    TexEntry& e = it->second;
    HostScope scope;
    GlTimer timer;
    static std::vector<u8> rgba;
    const int w = int(c.key.width), h = int(c.key.height);
    rgba.resize(size_t(w) * h * 4);
    makeCopyObjects();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, copyFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.tex, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, efbFbo);
    gxEncodeTexture(c.key.format, u16(w), u16(h), rgba.data(), c.dest);
    e.ahead = false;
    e.hash = textureHash(c.dest, c.bytes);
    e.checkedFrame = frameCounter;
    ++stats.textureCopiesLanded;
}

// The geometry of the copy the registers describe; false when it copies
// nothing.
bool texCopyGeometry(TexCopy* c) {
    c->sx = st.texSrc[0];
    c->sy = st.texSrc[1];
    c->w = std::min<int>(st.texSrc[2], GX_EFB_WIDTH - c->sx);
    c->h = std::min<int>(st.texSrc[3], GX_EFB_HEIGHT - c->sy);
    c->tw = st.texDst[0];
    c->th = st.texDst[1];
    c->box = st.texDstMip != 0;
    c->format = st.texDstFmt;
    if (c->w <= 0 || c->h <= 0 || c->tw <= 0 || c->th <= 0) return false;
    c->cw = std::min(c->box ? c->w / 2 : c->w, c->tw);
    c->ch = std::min(c->box ? c->h / 2 : c->h, c->th);
    return true;
}

// The processor's path: the EFB read back, filtered and encoded over the
// texture's bytes.
void copyOnProcessor(const TexCopy& c, void* dest) {
    std::vector<u8> src(size_t(c.w) * c.h * 4);
    readColorRect(c.sx, c.sy, c.w, c.h, src.data());
    if (!efbHasAlpha())
        for (size_t i = 3; i < src.size(); i += 4) src[i] = 255;
    // The texture image: the copied rectangle (halved by the box filter) in
    // its top-left corner; texels beyond it stay as the texture had them.
    std::vector<u8> img(size_t(c.tw) * c.th * 4);
    if (!gxDecodeTexture(c.format, u16(c.tw), u16(c.th), dest, nullptr, 0, 0, img.data())) {
        hostDebugWrite("GX: texture copy to an unsupported format; ignored\n");
        return;
    }
    const int w = c.w;
    for (int y = 0; y < c.ch; ++y) {
        for (int x = 0; x < c.cw; ++x) {
            u8* o = &img[(size_t(y) * c.tw + x) * 4];
            if (c.box) {
                for (int k = 0; k < 4; ++k) {
                    int sum = src[(size_t(2 * y) * w + 2 * x) * 4 + k] + src[(size_t(2 * y) * w + 2 * x + 1) * 4 + k] +
                              src[(size_t(2 * y + 1) * w + 2 * x) * 4 + k] +
                              src[(size_t(2 * y + 1) * w + 2 * x + 1) * 4 + k];
                    o[k] = u8((sum + 2) >> 2);
                }
            } else {
                memcpy(o, &src[(size_t(y) * w + x) * 4], 4);
            }
        }
    }
    gxEncodeTexture(c.format, u16(c.tw), u16(c.th), img.data(), dest);
}

// The GPU's path: the copy drawn into the destination's cached texture,
// which then holds it ahead of memory.
void copyOnGpu(const TexCopy& c, const GXTexObj& obj, int code, u32 bytes) {
    void* dest = const_cast<void*>(obj.image);
    const TexKey key = textureKey(obj);
    const bool whole = c.cw == c.tw && c.ch == c.th;
    TexEntry* e;
    if (whole) {
        e = &texCache[key];
        if (e->tex == 0) {
            glGenTextures(1, &e->tex);
            glActiveTexture(GL_TEXTURE0 + 7);
            glBindTexture(GL_TEXTURE_2D, e->tex);
            boundTex[7] = e->tex;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c.tw, c.th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
    } else {
        // The texels the copy leaves are those of the bytes in memory now.
        e = &cachedTexture(obj, true);
    }
    makeCopyObjects();
    if (c.cw > 0 && c.ch > 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, copyFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e->tex, 0);
        glViewport(0, 0, c.cw, c.ch);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(copyProgram.id);
        currentProgram = nullptr;
        glUniform2i(copyProgram.origin, c.sx, c.sy);
        glUniform1i(copyProgram.box, c.box ? 1 : 0);
        glUniform1i(copyProgram.keepAlpha, efbHasAlpha() ? 1 : 0);
        glUniform1i(copyProgram.format, code);
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, efbColor);
        boundTex[7] = efbColor;
        glBindVertexArray(copyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(vertexArray);
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        glViewport(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT);
        glEnable(GL_SCISSOR_TEST);
        applied.valid = 0;
        ++stats.drawCalls;
    }
    e->bytes = bytes;
    e->checkedFrame = frameCounter;
    e->flat = 0;
    if (!e->ahead) {
        e->ahead = true;
        pendingTexCopies.push_back({dest, bytes, key});
    }
}

}  // namespace

void gxi::landTextureCopies(const void* p, size_t n) {
    if (pendingTexCopies.empty() || !p) return;
    for (size_t i = 0; i < pendingTexCopies.size();) {
        if (overlaps(pendingTexCopies[i].dest, pendingTexCopies[i].bytes, p, n)) {
            const PendingTexCopy c = pendingTexCopies[i];
            pendingTexCopies.erase(pendingTexCopies.begin() + std::ptrdiff_t(i));
            land(c);
        } else {
            ++i;
        }
    }
}

void gxi::landAllTextureCopies() {
    while (!pendingTexCopies.empty()) {
        const PendingTexCopy c = pendingTexCopies.back();
        pendingTexCopies.pop_back();
        land(c);
    }
}

void gxi::dropTextureCopies() {
    for (const PendingTexCopy& c : pendingTexCopies) {
        auto it = texCache.find(c.key);
        if (it == texCache.end()) continue;
        // Decoded again from memory at the next bind.
        it->second.ahead = false;
        it->second.checkedFrame = ~0ull;
        it->second.hash = ~it->second.hash;
    }
    pendingTexCopies.clear();
}

void gxFinishTextureCopies(const void* p, u32 n) { gxi::landTextureCopies(p, n); }

void GXCopyTex(void* dest, GXBool clear) {
    ++stats.apiCalls;
    if (!ready || !dest) return;
    finishForRead();
    HostScope scope;
    GlTimer timer;
    TexCopy c;
    if (!texCopyGeometry(&c)) return;
    ++stats.textureCopies;
    const u32 bytes = GXGetTexBufferSize(u16(c.tw), u16(c.th), c.format, GX_FALSE, 0);
    const int code = textureCopiesOnGpu ? gpuFormatCode(c.format, c.cw == c.tw && c.ch == c.th) : -1;
    GXTexObj obj;
    GXInitTexObj(&obj, dest, u16(c.tw), u16(c.th), GXTexFmt(c.format), GX_CLAMP, GX_CLAMP, GX_FALSE);
    const TexKey key = textureKey(obj);
    // Another texture's copy waiting over this memory lands under this one;
    // so does this texture's own when the processor writes this copy.
    for (size_t i = 0; i < pendingTexCopies.size();) {
        const PendingTexCopy p = pendingTexCopies[i];
        if (overlaps(p.dest, p.bytes, dest, bytes) && (code < 0 || !(p.key == key))) {
            pendingTexCopies.erase(pendingTexCopies.begin() + std::ptrdiff_t(i));
            land(p);
        } else {
            ++i;
        }
    }
    if (code >= 0) copyOnGpu(c, obj, code, bytes);
    else copyOnProcessor(c, dest);
    // Decoded copies of other textures over this memory are checked again.
    for (auto& kv : texCache) {
        if (code >= 0 && kv.first == key) continue;
        if (overlaps(kv.first.image, kv.second.bytes, dest, bytes)) kv.second.checkedFrame = ~0ull;
    }
    if (clear) {
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        clearRect(c.sx, c.sy, c.w, c.h, st.copyClearColor, st.copyClearZ);
    }
}
