// Texture decode cache: the textures the TEV stages read are decoded from
// their GX tile layouts (gx_texture.cpp) into GL textures once, and found
// again by address, format, size and palette. A cached texture's bytes are
// hashed again at most once per presented frame, so that a texture rewritten
// in place is decoded again; GXInvalidateTexAll and a GXCopyTex over other
// textures' memory force that check. A texture that a GXCopyTex drew into
// on the GPU is its cached GL texture until the copy lands in memory
// (gx_copy.cpp): its bytes are not read meanwhile. One sampler per texture
// map carries its wrap and filter modes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"

namespace gxi {
namespace {

GLuint samplers[8] = {};
u32 samplerState[8] = {};
GLuint resolvedTex[8] = {};

const GXTlutObj* tlutOf(const GXTexObj& obj) {
    if (obj.isCI && obj.tlutName < GX_MAX_TLUT && st.tlut[obj.tlutName].valid) return &st.tlut[obj.tlutName].obj;
    return nullptr;
}

// TexEntry::flat of decoded texels.
u8 flatColour(const u8* rgba, size_t texels) {
    u32 first;
    memcpy(&first, rgba, 4);
    for (size_t i = 1; i < texels; ++i)
        if (memcmp(rgba + 4 * i, &first, 4) != 0) return 0;
    u8 bits = 0;
    for (int c = 0; c < 4; ++c) {
        if (rgba[c] == 255) bits = u8(bits | (1 << c));
        else if (rgba[c] != 0) return 0;
    }
    return u8(kFlatTexture | bits);
}

GLint wrapMode(u8 w) { return w == GX_REPEAT ? GL_REPEAT : w == GX_MIRROR ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE; }

}  // namespace

u64 textureHash(const void* data, size_t n) {
    const u8* p = static_cast<const u8*>(data);
    u64 h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        u64 v;
        memcpy(&v, p + i, 8);
        h = (h ^ v) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

TexKey textureKey(const GXTexObj& obj) {
    const GXTlutObj* tl = tlutOf(obj);
    TexKey key;
    memset(&key, 0, sizeof key);
    key.image = obj.image;
    key.format = obj.format;
    key.width = obj.width;
    key.height = obj.height;
    key.tlut = tl ? tl->lut : nullptr;
    key.tlutFormat = tl ? tl->format : 0;
    key.tlutEntries = tl ? tl->numEntries : 0;
    return key;
}

TexEntry& cachedTexture(const GXTexObj& obj, bool recheck) {
    TexEntry& e = texCache[textureKey(obj)];
    // A texture copy that has not landed yet is newer than the bytes.
    if (e.ahead) return e;
    if (e.tex != 0 && e.checkedFrame == frameCounter && !recheck) return e;
    const GXTlutObj* tl = tlutOf(obj);
    const u32 bytes = GXGetTexBufferSize(obj.width, obj.height, obj.format, GX_FALSE, 0);
    // The bytes are read: copies still waiting over them land first.
    landTextureCopies(obj.image, bytes);
    u64 h = obj.image ? textureHash(obj.image, bytes) : 0;
    if (tl && tl->lut) h ^= textureHash(tl->lut, size_t(tl->numEntries) * 2) * 31;
    if (e.tex != 0 && e.hash == h) {
        e.checkedFrame = frameCounter;
        return e;
    }
    static std::vector<u8> rgba;
    // The decoder writes every texel of a known format.
    rgba.resize(size_t(obj.width) * obj.height * 4);
    if (!gxDecodeTexture(obj.format, obj.width, obj.height, obj.image, tl ? tl->lut : nullptr,
                         tl ? tl->format : 0, tl ? tl->numEntries : 0, rgba.data())) {
        std::fill(rgba.begin(), rgba.end(), u8(0));
        hostDebugWrite("GX: texture of an unknown format bound; drawn black\n");
    }
    if (e.tex == 0) glGenTextures(1, &e.tex);
    glActiveTexture(GL_TEXTURE0 + 7);
    glBindTexture(GL_TEXTURE_2D, e.tex);
    boundTex[7] = e.tex;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, obj.width, obj.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    e.flat = flatColour(rgba.data(), size_t(obj.width) * obj.height);
    e.hash = h;
    e.bytes = bytes;
    e.checkedFrame = frameCounter;
    ++stats.textureDecodes;
    return e;
}

u8 flatMaps[8] = {};

void resolveTextures() {
    bool used[8] = {};
    for (int i = 0; i < st.numStages; ++i)
        if (st.stage[i].map < 8) used[st.stage[i].map] = true;
    for (int m = 0; m < 8; ++m) {
        GLuint tex = 0;
        u8 flat = 0;
        const LoadedTex& lt = st.texMap[m];
        if (used[m] && lt.valid && lt.obj.image && lt.obj.width && lt.obj.height) {
            const TexEntry& e = cachedTexture(lt.obj, false);
            tex = e.tex;
            flat = e.flat;
        }
        resolvedTex[m] = tex;
        if (flatMaps[m] != flat) {
            flatMaps[m] = flat;
            shaderDirty = true;
        }
    }
}

void bindTextures() {
    bool used[8] = {};
    for (int i = 0; i < st.numStages; ++i)
        if (st.stage[i].map < 8) used[st.stage[i].map] = true;
    for (int m = 0; m < 8; ++m) {
        if (!used[m]) continue;
        const LoadedTex& lt = st.texMap[m];
        const GLuint tex = resolvedTex[m];
        if (boundTex[m] != tex) {
            glActiveTexture(GL_TEXTURE0 + m);
            glBindTexture(GL_TEXTURE_2D, tex);
            boundTex[m] = tex;
        }
        u32 ss = lt.obj.wrapS | (lt.obj.wrapT << 4) | ((lt.obj.minFilter) << 8) | (lt.obj.magFilter << 12) | 0x10000;
        if (samplerState[m] != ss) {
            if (!samplers[m]) glGenSamplers(1, &samplers[m]);
            glSamplerParameteri(samplers[m], GL_TEXTURE_WRAP_S, wrapMode(lt.obj.wrapS));
            glSamplerParameteri(samplers[m], GL_TEXTURE_WRAP_T, wrapMode(lt.obj.wrapT));
            bool linMin = lt.obj.minFilter != GX_NEAR && lt.obj.minFilter != GX_NEAR_MIP_NEAR &&
                          lt.obj.minFilter != GX_NEAR_MIP_LIN;
            glSamplerParameteri(samplers[m], GL_TEXTURE_MIN_FILTER, linMin ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(samplers[m], GL_TEXTURE_MAG_FILTER, lt.obj.magFilter == GX_NEAR ? GL_NEAREST : GL_LINEAR);
            glBindSampler(m, samplers[m]);
            samplerState[m] = ss;
        }
    }
}

}  // namespace gxi
