// GX stand-in core: register state, vertex streams, display lists, the
// embedded frame buffer as a GL framebuffer, TEV shaders generated per state
// and cached, texture decoding cache and the copies out of the EFB.
//
// Drawing is batched: vertices are decoded from their big-endian stream into
// float records and collected until a state change that matters (or a copy,
// peek or sync) flushes them in one GL draw.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gx/gx_internal.h"
#include "platform/host/host.h"

namespace {

// ---------------------------------------------------------------------------
// State

struct AttrFmt {
    // frac counts the fraction bits of an integer component. makePlan turns it into a scale of
    // 2^-frac, so with frac 8 a stored 384 reads as 1.5. Float components ignore it.
    u8 cnt = 1, type = GX_F32, frac = 0;
};

// State keeps one of these for colour and one for alpha, so the two can be lit by different
// lights. The fields go byte by byte into the shader key, and GXSetChanCtrl compares whole structs
// with memcmp, which works because u8 members leave no padding.
struct ChanCtrl {
    u8 enable = 0, ambSrc = GX_SRC_REG, matSrc = GX_SRC_REG, lightMask = 0, diffFn = GX_DF_NONE, attnFn = GX_AF_NONE;
};

// func and src decide the shader text and so belong to the shader key. mtx only picks the matrix
// that uploadUniforms sends, so changing it alone needs new uniforms but no new program.
struct TexGen {
    u8 func = GX_TG_MTX2x4, src = GX_TG_TEX0;
    u32 mtx = GX_IDENTITY;
};

// The inputs are in the order a, b, c, d, and a stage computes d plus or minus mix(a, b, c), then
// bias and scale. With the defaults a, b and c are zero and d is the vertex colour, so an
// untouched stage passes that colour through.
struct TevStage {
    u8 coord = GX_TEXCOORD_NULL, map = GX_TEXMAP_NULL, chan = GX_COLOR_NULL;
    u8 cIn[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC};
    u8 aIn[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA};
    u8 cOp = 0, cBias = 0, cScale = 0, cClamp = 1, cOut = 0;
    u8 aOp = 0, aBias = 0, aScale = 0, aClamp = 1, aOut = 0;
    u8 kcsel = GX_TEV_KCSEL_1, kasel = GX_TEV_KASEL_1;
};

// Everything that selects the generated shader. Kept free of padding
// surprises by being built byte by byte into ShaderKey::bytes.
struct ShaderKey {
    // The longest key buildKey writes is 404 bytes: 13 for the channels, 17 for eight texture
    // coordinates, 369 for sixteen stages of 23 bytes and their count, and 5 for alpha compare,
    // fog and pixel format. put does not check for room, and one more byte per stage costs 16
    // here.
    u8 bytes[512];
    u32 size = 0;
    void put(u32 v) { bytes[size++] = u8(v); }
    // Only the first size bytes are compared, because the rest of the array is never filled in.
    bool operator==(const ShaderKey& o) const { return size == o.size && memcmp(bytes, o.bytes, size) == 0; }
};
// FNV-1a over the used bytes only. Hashing the whole array would take in unset bytes and give
// equal keys different hashes.
struct ShaderKeyHash {
    size_t operator()(const ShaderKey& k) const {
        u64 h = 1469598103934665603ull;
        for (u32 i = 0; i < k.size; ++i) h = (h ^ k.bytes[i]) * 1099511628211ull;
        return size_t(h);
    }
};

struct LoadedTex {
    GXTexObj obj{};
    bool valid = false;
};
struct TlutSlot {
    GXTlutObj obj{};
    bool valid = false;
};

// Fourteen floats, 56 bytes, without padding. GXInit describes this layout to GL through offsetof
// and flushBatch copies the records as they are, so a new member needs its own attribute pointer
// and shader input.
struct Vertex {
    f32 pos[3];
    f32 nrm[3];
    f32 clr[4];
    f32 tex[2][2];
};

// The batch holds one class at a time, since one GL draw takes one mode. Strips, fans and quads
// are split into independent triangles first so that they can share a batch.
enum PrimClass { PRIM_TRIANGLES, PRIM_LINES, PRIM_POINTS };

// The setters keep one order: compare with the stored value, call stateChange, uniformChange or
// shaderChange, and only then write. Those calls draw the pending batch, so writing first would
// draw earlier primitives with the new state.
struct State {
    // Vertex formats.
    u8 desc[GX_VA_MAX_ATTR] = {};
    AttrFmt fmt[GX_MAX_VTXFMT][GX_VA_MAX_ATTR];
    const u8* arrayBase[GX_VA_MAX_ATTR] = {};
    u8 arrayStride[GX_VA_MAX_ATTR] = {};
    // Transforms (3 x 4 rows, row-major).
    f32 posMtx[10][3][4];
    f32 nrmMtx[10][3][3];
    f32 texMtx[10][3][4];
    u8 texMtxType[10] = {};
    f32 proj[4][4];
    u8 projType = GX_PERSPECTIVE;
    // An id counted in matrix rows, three to a matrix, so id 3 selects posMtx[1] and nrmMtx[1].
    // uploadUniforms falls back to matrix 0 when the id lies past the tenth matrix.
    u32 curMtx = 0;
    // Left, top, width, height, near and far. These never reach glViewport, which stays on the
    // whole EFB; uploadUniforms folds them into uVp and uDepthMap instead.
    f32 vp[6] = {0, 0, 640, 480, 0, 1};
    f32 jitter = 0;
    u32 scissor[4] = {0, 0, 640, 480};
    s32 scissorOffset[2] = {0, 0};
    u8 cull = GX_CULL_BACK;
    // Lighting.
    u8 numChans = 0;
    ChanCtrl chan[2];  // COLOR0, ALPHA0
    GXColor amb = {0, 0, 0, 0};
    GXColor mat = {255, 255, 255, 255};
    GXLightObj lights[8];
    // Texturing.
    u8 numTexGens = 1;
    TexGen texGen[8];
    LoadedTex texMap[8];
    TlutSlot tlut[GX_MAX_TLUT];
    // TEV.
    u8 numStages = 1;
    TevStage stage[16];
    // Kept as floats with 255 mapped to 1.0. GXSetTevColorS10 can store values below 0 and above
    // 1, which the shader's registers accept as well.
    f32 tevReg[4][4] = {};
    GXColor kcolor[4] = {};
    // Pixel pipeline.
    u8 alphaComp0 = GX_ALWAYS, alphaRef0 = 0, alphaOp = GX_AOP_AND, alphaComp1 = GX_ALWAYS, alphaRef1 = 0;
    u8 zCompLoc = 1;
    u8 zEnable = 1, zFunc = GX_LEQUAL, zUpdate = 1;
    u8 blendType = GX_BM_NONE, blendSrc = GX_BL_ONE, blendDst = GX_BL_ZERO, logicOp = GX_LO_COPY;
    u8 colorUpdate = 1, alphaUpdate = 1;
    u8 dstAlphaEnable = 0, dstAlpha = 0;
    u8 fogType = GX_FOG_NONE;
    f32 fog[4] = {0, 0, 0, 1};  // start, end, near, far
    GXColor fogColor = {0, 0, 0, 0};
    u8 pixFmt = GX_PF_RGB8_Z24;
    u8 zFmt = GX_ZC_LINEAR;
    // Copies.
    u16 dispSrc[4] = {0, 0, 640, 480};
    u16 dispDst[2] = {640, 480};
    f32 yScale = 1.0f;
    u8 copyVf = 0;
    // Seven weights in 64ths. GXCopyDisp adds the first two for the line above, the middle three
    // for the line itself and the last two for the line below. These defaults give 0, 64 and 0,
    // which leaves the picture unfiltered.
    u8 vfilter[7] = {0, 0, 21, 22, 21, 0, 0};
    u8 gamma = GX_GM_1_0;
    GXColor copyClearColor = {0, 0, 0, 0};
    u32 copyClearZ = 0xFFFFFF;
    u16 texSrc[4] = {0, 0, 0, 0};
    u16 texDst[2] = {0, 0};
    u32 texDstFmt = GX_TF_RGB565;
    u8 texDstMip = 0;
};

State st;
GXHostStats stats;
bool ready = false;
GXFifoObj fifoObj;

// Immediate-mode primitive being received.
struct Immediate {
    // True only while bytes are still expected. immPut drops what arrives when it is false, so a
    // rejected GXBegin also swallows the vertex calls that follow it.
    bool active = false;
    u8 prim = 0, fmt = 0;
    u16 count = 0;
    u32 vtxSize = 0;
    size_t fill = 0;
    std::vector<u8> bytes;
} imm;

// The batch.
std::vector<Vertex> batch;
// Describes the vertices already in the batch. emitPrimitive must flush before changing it,
// because flushBatch picks the GL mode from it.
PrimClass batchPrim = PRIM_TRIANGLES;

// GL objects.
GLuint efbFbo = 0, efbColor = 0, efbDepth = 0;
GLuint vao = 0, vbo = 0;
size_t vboCapacity = 0;
size_t vboOffset = 0;

// One linked program for one ShaderKey. GL keeps uniform values per program, so each one remembers
// which version of the uniform state it last received.
struct Program {
    GLuint id = 0;
    GLint uPosMtx, uNrmMtx, uProj, uVp, uDepthMap, uTexMtx, uLightColor, uLightPos, uLightDir, uLightA, uLightK,
        uAmb, uMat, uTevReg, uKColor, uAlphaRef, uFogColor, uFog;
    // Starts at a value the counter, which begins at 1, does not hold in practice, so a new
    // program gets its uniforms on first use.
    u64 uniformVersion = ~0ull;
};
std::unordered_map<ShaderKey, Program, ShaderKeyHash> programs;
// Points into the programs map. This stays valid while programs are added, because unordered_map
// does not move its elements when it rehashes, and nothing here erases one.
Program* currentProgram = nullptr;
bool shaderDirty = true;
// Raised on every change of a uniform. A program whose own number differs is uploaded again in
// full before it draws, so a program that sat unused through several changes catches up in one
// upload.
u64 uniformVersion = 1;

// Applied GL fixed-function state, to skip redundant GL calls.
struct Applied {
    // Zero means the fields below can't be trusted to match GL, and applyFixedState then sets
    // everything. Any code that changes blend, depth, cull, mask or scissor state directly has to
    // clear it, as clearRect does.
    int valid = 0;
    u8 blendType, blendSrc, blendDst, zEnable, zFunc, zUpdate, cull, colorMask, alphaMask;
    u32 scissor[4];
} applied;

// Texture decode cache.
struct TexKey {
    const void* image;
    u32 format, width, height;
    const void* tlut;
    u32 tlutFormat, tlutEntries;
    // Compares and hashes raw bytes, including any padding between the members. This is why
    // textureFor clears the whole key with memset before filling it; otherwise equal keys could
    // miss each other.
    bool operator==(const TexKey& o) const { return memcmp(this, &o, sizeof(TexKey)) == 0; }
};
struct TexKeyHash {
    size_t operator()(const TexKey& k) const {
        const u8* p = reinterpret_cast<const u8*>(&k);
        u64 h = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof(TexKey); ++i) h = (h ^ p[i]) * 1099511628211ull;
        return size_t(h);
    }
};
struct TexEntry {
    GLuint tex = 0;
    u64 hash = 0;
    // The frame in which the source bytes were last hashed. While it equals frameCounter the
    // texture is used without looking at memory; the all-ones value forces a new check at the next
    // bind.
    u64 checkedFrame = ~0ull;
    // Size of the encoded image in memory, not of the decoded texels. GXCopyTex uses it to see
    // whether a copy overwrote this texture.
    u32 bytes = 0;
};
std::unordered_map<TexKey, TexEntry, TexKeyHash> texCache;
u64 frameCounter = 0;
// The texture thought to be bound on each unit. Unit 7 also serves as the scratch unit for
// uploads, so each upload records its binding here and bindTextures can restore the right one.
GLuint boundTex[8] = {};
GLuint samplers[8] = {};
u32 samplerState[8] = {};

// CPU shadow of the EFB for pokes.
enum ShadowState { SHADOW_NONE, SHADOW_CLEAN, SHADOW_DIRTY };
std::vector<u8> shadowColor;
std::vector<u32> shadowDepth;
ShadowState colorShadow = SHADOW_NONE, depthShadow = SHADOW_NONE;

// Last display copy, for the present hook when VI passes no size.
u32 lastXfbWidth = 512, lastXfbHeight = 448;

// Adds the time from construction to the end of the enclosing block to the statistics. Functions
// that flush first start their timer after the flush, so the flush's own timer does not count the
// same time twice.
struct GlTimer {
    double start;
    GlTimer() : start(gxi::nowSeconds()) {}
    ~GlTimer() { stats.glSeconds += gxi::nowSeconds() - start; }
};

u64 hashBytes(const void* data, size_t n) {
    const u8* p = static_cast<const u8*>(data);
    u64 h = 1469598103934665603ull;
    size_t i = 0;
    // Eight bytes at a time for speed, with the remaining zero to seven bytes taken singly. The
    // shift folds high bits back down, since multiplication alone only carries differences
    // upwards.
    for (; i + 8 <= n; i += 8) {
        u64 v;
        memcpy(&v, p + i, 8);
        h = (h ^ v) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void flushBatch();
void syncShadowsToGl();

// A state change that affects drawing: finish the batch drawn so far.
inline void stateChange() {
    ++stats.stateCalls;
    // The batch has to go out while st still holds the values it was collected under, so this runs
    // before the caller stores anything.
    if (!batch.empty()) flushBatch();
}
// For values the shaders read as uniforms. The version rises after the flush; raising it first
// would make the old batch upload the uniforms once more for nothing.
inline void uniformChange() {
    stateChange();
    ++uniformVersion;
}
// For values that are part of the shader key. It leaves uniformVersion alone, so a setter that
// also changes a uniform has to raise the version itself, as GXSetFog does.
inline void shaderChange() {
    stateChange();
    shaderDirty = true;
}

// A bitwise comparison: 0.0 and -0.0 count as different, which costs only a needless flush.
// Structs passed here need defined padding, which is one reason the GXInit...Obj functions clear
// their objects with memset.
template <class T>
bool differs(const T& a, const T& b) {
    return memcmp(&a, &b, sizeof(T)) != 0;
}

// ---------------------------------------------------------------------------
// Vertex decoding

u32 compSize(u8 type) {
    switch (type) {
    case GX_U8: case GX_S8: return 1;
    case GX_U16: case GX_S16: return 2;
    default: return 4;
    }
}
u32 colourSize(u8 type) {
    switch (type) {
    case GX_RGB565: case GX_RGBA4: return 2;
    case GX_RGB8: case GX_RGBA6: return 3;
    default: return 4;
    }
}
// Bytes of one attribute's data (not its index).
u32 attrDataSize(u32 fmtIndex, u32 attr) {
    const AttrFmt& f = st.fmt[fmtIndex][attr];
    if (attr == GX_VA_POS) return (f.cnt == GX_POS_XYZ ? 3 : 2) * compSize(f.type);
    // Any count other than GX_NRM_XYZ is sized as nine components, a normal and two further
    // vectors. decodeVertex reads only the first three of them.
    if (attr == GX_VA_NRM) return (f.cnt == GX_NRM_XYZ ? 3 : 9) * compSize(f.type);
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) return colourSize(f.type);
    if (attr >= GX_VA_TEX0) return (f.cnt == GX_TEX_ST ? 2 : 1) * compSize(f.type);
    return 1;
}
u32 vertexSize(u32 fmtIndex) {
    u32 size = 0;
    // Adds up the stream bytes of the attributes present. A direct position of three floats, a
    // direct four-byte colour and an 8-bit texture coordinate index make 12 + 4 + 1 = 17 bytes.
    for (u32 a = 0; a < GX_VA_MAX_ATTR; ++a) {
        u8 d = st.desc[a];
        if (d == GX_NONE) continue;
        // The attributes before the position are matrix indices of one byte each, whether or not
        // they are marked direct. They count towards the size, but decodeVertex steps over them.
        if (a < GX_VA_POS) { size += 1; continue; }
        if (d == GX_DIRECT) size += attrDataSize(fmtIndex, a);
        else size += d == GX_INDEX8 ? 1 : 2;
    }
    return size;
}

inline u16 rd16(const u8* p) { return u16((p[0] << 8) | p[1]); }
inline u32 rd32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3]; }

// Reads one big-endian component and moves p past it, so calls in a row walk through x, y and z.
// The scale applies to integer types only; floats are returned bit for bit.
f32 readComp(const u8*& p, u8 type, f32 scale) {
    switch (type) {
    case GX_U8: return f32(*p++) * scale;
    case GX_S8: return f32(s8(*p++)) * scale;
    case GX_U16: { f32 v = f32(rd16(p)) * scale; p += 2; return v; }
    case GX_S16: { f32 v = f32(s16(rd16(p))) * scale; p += 2; return v; }
    default: {
        u32 bits = rd32(p);
        p += 4;
        f32 v;
        memcpy(&v, &bits, 4);
        return v;
    }
    }
}

// Spreads each format over 0 to 1 by dividing by the largest value of its bit field, so full
// intensity is exactly 1.0 at any depth. In RGB565, 0xF800 becomes (1, 0, 0). Formats without
// alpha get alpha 1.
void readColour(const u8* p, u8 type, f32* out) {
    switch (type) {
    case GX_RGB565: {
        u16 v = rd16(p);
        out[0] = f32((v >> 11) & 31) / 31.0f;
        out[1] = f32((v >> 5) & 63) / 63.0f;
        out[2] = f32(v & 31) / 31.0f;
        out[3] = 1.0f;
        break;
    }
    case GX_RGB8: case GX_RGBX8:
        for (int i = 0; i < 3; ++i) out[i] = f32(p[i]) / 255.0f;
        out[3] = 1.0f;
        break;
    case GX_RGBA4: {
        u16 v = rd16(p);
        for (int i = 0; i < 4; ++i) out[i] = f32((v >> (12 - 4 * i)) & 15) / 15.0f;
        break;
    }
    case GX_RGBA6: {
        u32 v = (u32(p[0]) << 16) | (u32(p[1]) << 8) | p[2];
        for (int i = 0; i < 4; ++i) out[i] = f32((v >> (18 - 6 * i)) & 63) / 63.0f;
        break;
    }
    default:
        for (int i = 0; i < 4; ++i) out[i] = f32(p[i]) / 255.0f;
        break;
    }
}

// How to read the vertices of one format: the attributes present, in
// stream order, worked out once per primitive.
struct DecodeStep {
    u8 attr, desc, type, cnt;
    u32 size;  // bytes in the stream (data, or the index)
    f32 scale;
};
// Built from the descriptors and one vertex format, so that the loop over the vertices needn't
// test absent attributes. It is valid only while st.desc and that format stay unchanged, which is
// why emitPrimitive makes a new one for every primitive.
struct DecodePlan {
    DecodeStep steps[GX_VA_MAX_ATTR];
    int count = 0;
};

DecodePlan makePlan(u32 fmtIndex) {
    DecodePlan plan;
    for (u32 a = 0; a < GX_VA_MAX_ATTR; ++a) {
        u8 d = st.desc[a];
        if (d == GX_NONE) continue;
        DecodeStep& s = plan.steps[plan.count++];
        const AttrFmt& f = st.fmt[fmtIndex][a];
        s.attr = u8(a);
        s.desc = d;
        s.type = f.type;
        s.cnt = f.cnt;
        s.scale = f.type == GX_F32 ? 1.0f : std::ldexp(1.0f, -int(f.frac));
        if (a < GX_VA_POS) s.size = 1;
        else if (d == GX_DIRECT) s.size = attrDataSize(fmtIndex, a);
        else s.size = d == GX_INDEX8 ? 1 : 2;
    }
    return plan;
}

// Decodes one vertex at p; returns false when an indexed attribute has no
// array to read from.
bool decodeVertex(const DecodePlan& plan, const u8* p, Vertex* v) {
    // Values for attributes the stream does not carry: a normal along z, opaque white and zero
    // texture coordinates. They also keep old data out, since emitPrimitive reuses its vertex
    // array.
    v->pos[0] = v->pos[1] = v->pos[2] = 0;
    v->nrm[0] = v->nrm[1] = 0;
    v->nrm[2] = 1;
    v->clr[0] = v->clr[1] = v->clr[2] = v->clr[3] = 1;
    v->tex[0][0] = v->tex[0][1] = v->tex[1][0] = v->tex[1][1] = 0;
    for (int k = 0; k < plan.count; ++k) {
        const DecodeStep& s = plan.steps[k];
        const u8* data = p;
        // The stream moves on by the planned size before anything can skip the attribute. Matrix
        // indices, the second colour and higher texture coordinates are not stored, but their
        // bytes still have to be passed over.
        p += s.size;
        if (s.attr < GX_VA_POS) continue;
        if (s.desc != GX_DIRECT) {
            u32 index = s.desc == GX_INDEX8 ? *data : rd16(data);
            if (!st.arrayBase[s.attr]) return false;
            // From here data points into the vertex array instead of the stream. The array holds
            // big-endian data in the same format as direct attributes, so the code below serves
            // both; index 5 with stride 12 reads at byte 60.
            data = st.arrayBase[s.attr] + size_t(index) * st.arrayStride[s.attr];
        }
        switch (s.attr) {
        case GX_VA_POS:
            v->pos[0] = readComp(data, s.type, s.scale);
            v->pos[1] = readComp(data, s.type, s.scale);
            v->pos[2] = s.cnt == GX_POS_XYZ ? readComp(data, s.type, s.scale) : 0.0f;
            break;
        case GX_VA_NRM:
            for (int i = 0; i < 3; ++i) v->nrm[i] = readComp(data, s.type, s.scale);
            break;
        case GX_VA_CLR0:
            readColour(data, s.type, v->clr);
            break;
        case GX_VA_TEX0:
        case GX_VA_TEX1: {
            int t = s.attr - GX_VA_TEX0;
            v->tex[t][0] = readComp(data, s.type, s.scale);
            v->tex[t][1] = s.cnt == GX_TEX_ST ? readComp(data, s.type, s.scale) : 0.0f;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

PrimClass primClass(u8 prim) {
    if (prim == GX_LINES || prim == GX_LINESTRIP) return PRIM_LINES;
    if (prim == GX_POINTS) return PRIM_POINTS;
    return PRIM_TRIANGLES;
}

// Decodes a whole primitive of count vertices and appends it to the batch as
// independent triangles, lines or points.
void emitPrimitive(u8 prim, u32 fmtIndex, u32 count, const u8* data, u32 vtxSize) {
    if (count == 0) return;
    PrimClass pc = primClass(prim);
    // A change between triangles, lines and points ends the batch, and batchPrim changes only
    // after the flush has used it.
    if (pc != batchPrim) {
        if (!batch.empty()) flushBatch();
        batchPrim = pc;
    }
    // Static so that its storage is reused from one primitive to the next. All vertices are
    // decoded here before any enters the batch, so a primitive with a missing array is dropped
    // whole.
    static std::vector<Vertex> verts;
    {
        HostScope scope;
        verts.resize(count);
    }
    const DecodePlan plan = makePlan(fmtIndex);
    for (u32 i = 0; i < count; ++i) {
        if (!decodeVertex(plan, data + size_t(i) * vtxSize, &verts[i])) {
            hostDebugWrite("GX: indexed vertex attribute without an array; primitive dropped\n");
            return;
        }
    }
    HostScope scope;
    switch (prim) {
    case GX_TRIANGLES:
        // The test on i + 2 leaves out an incomplete last triangle: seven vertices give two
        // triangles and the seventh is ignored. Quads and separate lines treat their remainders in
        // the same way.
        for (u32 i = 0; i + 2 < count; i += 3) {
            batch.push_back(verts[i]);
            batch.push_back(verts[i + 1]);
            batch.push_back(verts[i + 2]);
        }
        break;
    case GX_TRIANGLESTRIP:
        for (u32 i = 2; i < count; ++i) {
            // Every second triangle of a strip runs the other way round, so its first two vertices
            // are swapped to keep one winding. Vertices 0 to 3 give 0 1 2 and then 2 1 3; without
            // the swap, culling would remove half of the strip.
            if (i & 1) {
                batch.push_back(verts[i - 1]);
                batch.push_back(verts[i - 2]);
            } else {
                batch.push_back(verts[i - 2]);
                batch.push_back(verts[i - 1]);
            }
            batch.push_back(verts[i]);
        }
        break;
    case GX_TRIANGLEFAN:
        for (u32 i = 2; i < count; ++i) {
            batch.push_back(verts[0]);
            batch.push_back(verts[i - 1]);
            batch.push_back(verts[i]);
        }
        break;
    case GX_QUADS:
        for (u32 i = 0; i + 3 < count; i += 4) {
            // The quad is split along the diagonal from its first to its third vertex, and both
            // halves keep the quad's winding: 0 1 2 and 0 2 3.
            batch.push_back(verts[i]);
            batch.push_back(verts[i + 1]);
            batch.push_back(verts[i + 2]);
            batch.push_back(verts[i]);
            batch.push_back(verts[i + 2]);
            batch.push_back(verts[i + 3]);
        }
        break;
    case GX_LINES:
        for (u32 i = 0; i + 1 < count; i += 2) {
            batch.push_back(verts[i]);
            batch.push_back(verts[i + 1]);
        }
        break;
    case GX_LINESTRIP:
        for (u32 i = 1; i < count; ++i) {
            batch.push_back(verts[i - 1]);
            batch.push_back(verts[i]);
        }
        break;
    default:
        for (u32 i = 0; i < count; ++i) batch.push_back(verts[i]);
        break;
    }
}

bool validPrimitive(u8 prim) {
    switch (prim) {
    case GX_POINTS: case GX_LINES: case GX_LINESTRIP: case GX_TRIANGLES:
    case GX_TRIANGLESTRIP: case GX_TRIANGLEFAN: case GX_QUADS: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Shader generation

const char* kVertexHeader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec4 aClr;
layout(location = 3) in vec2 aTex0;
layout(location = 4) in vec2 aTex1;
uniform mat4 uPosMtx;
uniform mat3 uNrmMtx;
uniform mat4 uProj;
uniform vec4 uVp;
uniform vec2 uDepthMap;
uniform mat4 uTexMtx[8];
uniform vec4 uLightColor[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec3 uLightA[8];
uniform vec3 uLightK[8];
uniform vec4 uAmb;
uniform vec4 uMat;
out vec4 vColor;
out vec3 vTex[8];
out float vEyeZ;
)";

// Writes one block of GLSL for each light in the channel's mask, with the light number fixed in
// the text. The mask is in the shader key, so unselected lights cost nothing at run time. The
// blocks use n and vp, which genVertexShader declares first.
void genLightTerm(std::string& s, const ChanCtrl& c, const char* comp, const char* var) {
    // var accumulates the light sum of the channel's components comp.
    for (int i = 0; i < 8; ++i) {
        if (!(c.lightMask & (1 << i))) continue;
        char buf[900];
        const char* diff = c.diffFn == GX_DF_NONE ? "1.0" : c.diffFn == GX_DF_SIGN ? "dot(n, l)" : "max(dot(n, l), 0.0)";
        const char* attn = "1.0";
        if (c.attnFn == GX_AF_SPOT) {
            attn = "(max(uLightA[I].x + uLightA[I].y * cs + uLightA[I].z * cs * cs, 0.0) / "
                   "max(uLightK[I].x + uLightK[I].y * d + uLightK[I].z * d * d, 1e-6))";
        } else if (c.attnFn == GX_AF_SPEC) {
            attn = "(dot(n, l) > 0.0 ? max(uLightA[I].x + uLightA[I].y * cn + uLightA[I].z * cn * cn, 0.0) / "
                   "max(uLightK[I].x + uLightK[I].y * cn + uLightK[I].z * cn * cn, 1e-6) : 0.0)";
        }
        std::string a = attn;
        // The attenuation text carries [I] in several places, and each is replaced by the light's
        // number before snprintf builds the block. For light 2, uLightA[I] becomes uLightA[2].
        for (size_t k; (k = a.find("[I]")) != std::string::npos;) a.replace(k, 3, "[" + std::to_string(i) + "]");
        snprintf(buf, sizeof buf,
                 "  { vec3 lv = uLightPos[%d] - vp; float d = length(lv); vec3 l = d > 0.0 ? lv / d : vec3(0.0);\n"
                 "    float cs = dot(-l, uLightDir[%d]); float cn = max(dot(n, uLightDir[%d]), 0.0);\n"
                 "    %s += uLightColor[%d].%s * (%s) * %s; }\n",
                 i, i, i, var, i, comp, diff, a.c_str());
        s += buf;
    }
}

// Everything read from k here as a choice must also be in buildKey. Otherwise two states needing
// different text would share one cached program. Plain numbers such as colours and matrices go
// through uniforms instead.
std::string genVertexShader(const ShaderKey&, const State& k) {
    std::string s = kVertexHeader;
    // uVp and uDepthMap are applied in clip space, before the division by w, so the GX viewport is
    // reproduced while the GL viewport stays on the whole EFB. vEyeZ is the distance in front of
    // the eye, which the fog uses.
    s += "void main() {\n"
         "  vec3 vp = (uPosMtx * vec4(aPos, 1.0)).xyz;\n"
         "  vec3 n = uNrmMtx * aNrm;\n"
         "  vec4 c = uProj * vec4(vp, 1.0);\n"
         "  gl_Position = vec4(c.x * uVp.x + c.w * uVp.y, c.y * uVp.z + c.w * uVp.w,\n"
         "                     c.z * uDepthMap.x + c.w * uDepthMap.y, c.w);\n"
         "  vEyeZ = -vp.z;\n";
    // Colour channel 0 (colour and alpha controlled separately).
    if (k.numChans == 0) {
        s += "  vColor = vec4(0.0);\n";
    } else {
        const ChanCtrl& cc = k.chan[0];
        const ChanCtrl& ac = k.chan[1];
        s += std::string("  vec3 matC = ") + (cc.matSrc == GX_SRC_VTX ? "aClr.rgb" : "uMat.rgb") + ";\n";
        s += std::string("  float matA = ") + (ac.matSrc == GX_SRC_VTX ? "aClr.a" : "uMat.a") + ";\n";
        if (cc.enable) {
            // The sum starts from the ambient colour and each light adds to it. It is clamped to 0
            // to 1 before it multiplies the material, so many lights can brighten a surface up to
            // its material colour but not beyond it.
            s += std::string("  vec3 sumC = ") + (cc.ambSrc == GX_SRC_VTX ? "aClr.rgb" : "uAmb.rgb") + ";\n";
            genLightTerm(s, cc, "rgb", "sumC");
            s += "  matC *= clamp(sumC, 0.0, 1.0);\n";
        }
        if (ac.enable) {
            s += std::string("  float sumA = ") + (ac.ambSrc == GX_SRC_VTX ? "aClr.a" : "uAmb.a") + ";\n";
            genLightTerm(s, ac, "a", "sumA");
            s += "  matA *= clamp(sumA, 0.0, 1.0);\n";
        }
        s += "  vColor = vec4(matC, matA);\n";
    }
    for (int i = 0; i < 8; ++i) {
        // Unused coordinates are still written, because the fragment shader declares all eight. A
        // third component of 1 makes its division leave them at zero.
        if (i >= k.numTexGens) {
            s += "  vTex[" + std::to_string(i) + "] = vec3(0.0, 0.0, 1.0);\n";
            continue;
        }
        const TexGen& g = k.texGen[i];
        // Each source has a fourth component of 1, so a matrix's last column acts as a
        // translation. Texture coordinates and colours also have 1 in the third, which an identity
        // 3x4 matrix passes on as the divisor.
        std::string src;
        switch (g.src) {
        case GX_TG_POS: src = "vec4(aPos, 1.0)"; break;
        case GX_TG_NRM: src = "vec4(aNrm, 1.0)"; break;
        case GX_TG_COLOR0: src = "vec4(aClr.rg, 1.0, 1.0)"; break;
        case GX_TG_TEX0: src = "vec4(aTex0, 1.0, 1.0)"; break;
        case GX_TG_TEX1: src = "vec4(aTex1, 1.0, 1.0)"; break;
        default: src = "vec4(0.0, 0.0, 1.0, 1.0)"; break;
        }
        s += "  vTex[" + std::to_string(i) + "] = (uTexMtx[" + std::to_string(i) + "] * " + src + ").xyz;\n";
    }
    s += "}\n";
    return s;
}

// The table is in the order of the GX colour argument numbers, and its strings name variables that
// genFragmentShader declares. r[0] to r[3] are the TEV registers, with r[0] the previous stage's
// usual output.
const char* colourArg(u8 a) {
    static const char* names[16] = {"r[0].rgb", "vec3(r[0].a)", "r[1].rgb", "vec3(r[1].a)", "r[2].rgb",
                                    "vec3(r[2].a)", "r[3].rgb", "vec3(r[3].a)", "tex.rgb", "vec3(tex.a)",
                                    "ras.rgb", "vec3(ras.a)", "vec3(1.0)", "vec3(0.5)", "kc", "vec3(0.0)"};
    return names[a & 15];
}
const char* alphaArg(u8 a) {
    static const char* names[8] = {"r[0].a", "r[1].a", "r[2].a", "r[3].a", "tex.a", "ras.a", "ka", "0.0"};
    return names[a & 7];
}
std::string kColourSel(u8 sel) {
    static const char* fr[8] = {"1.0", "0.875", "0.75", "0.625", "0.5", "0.375", "0.25", "0.125"};
    if (sel < 8) return std::string("vec3(") + fr[sel] + ")";
    if (sel >= GX_TEV_KCSEL_K0 && sel <= GX_TEV_KCSEL_K3) return "uKColor[" + std::to_string(sel - 12) + "].rgb";
    // These selectors spread one component over all three colours. The low two bits above 0x10
    // pick the constant and the next two the component, so 0x16 gives k = 2 and c = 1, the green
    // of uKColor[2].
    if (sel >= GX_TEV_KCSEL_K0_R && sel <= GX_TEV_KCSEL_K3_A) {
        int k = (sel - 0x10) & 3, c = (sel - 0x10) >> 2;
        return "vec3(uKColor[" + std::to_string(k) + "]." + "rgba"[c] + ")";
    }
    return "vec3(1.0)";
}
std::string kAlphaSel(u8 sel) {
    static const char* fr[8] = {"1.0", "0.875", "0.75", "0.625", "0.5", "0.375", "0.25", "0.125"};
    if (sel < 8) return fr[sel];
    if (sel >= GX_TEV_KASEL_K0_R && sel <= GX_TEV_KASEL_K3_A) {
        int k = (sel - 0x10) & 3, c = (sel - 0x10) >> 2;
        return "uKColor[" + std::to_string(k) + "]." + "rgba"[c];
    }
    return "1.0";
}
// Returns text in one of four rotating buffers, so the results of the last four calls stay intact;
// genFragmentShader copies its two into strings at once. The reference value is a uniform and only
// its index is in the text.
const char* compareExpr(u8 comp, int ref) {
    static char buf[4][64];
    static int slot = 0;
    char* b = buf[slot++ & 3];
    const char* ops[8] = {"false", "<", "==", "<=", ">", "!=", ">=", "true"};
    if (comp == GX_NEVER) return "false";
    if (comp == GX_ALWAYS) return "true";
    snprintf(b, 64, "(a8 %s uAlphaRef[%d])", ops[comp & 7], ref);
    return b;
}

std::string genFragmentShader(const State& k) {
    std::string s = "#version 330 core\nin vec4 vColor;\nin vec3 vTex[8];\nin float vEyeZ;\nout vec4 fragColor;\n"
                    "uniform vec4 uTevReg[4];\nuniform vec4 uKColor[4];\nuniform float uAlphaRef[2];\n"
                    "uniform vec3 uFogColor;\nuniform vec4 uFog;\n";
    for (int m = 0; m < 8; ++m) s += "uniform sampler2D uTex" + std::to_string(m) + ";\n";
    // The registers are copied into a local array that the stages read and overwrite, so every
    // fragment starts from the values set through GXSetTevColor.
    s += "void main() {\n  vec4 r[4] = vec4[4](uTevReg[0], uTevReg[1], uTevReg[2], uTevReg[3]);\n"
         "  vec4 tex; vec4 ras; vec3 kc; float ka; vec3 cres; float ares;\n";
    int lastC = 0, lastA = 0;
    for (int i = 0; i < k.numStages; ++i) {
        const TevStage& t = k.stage[i];
        char buf[1600];
        std::string texExpr = "vec4(1.0)";
        if (t.map < 8) {
            std::string coord = t.coord < 8 ? "vTex[" + std::to_string(t.coord) + "]" : "vec3(0.0, 0.0, 1.0)";
            // Divides by the third component for projected textures and by 1 when it is zero.
            // Coordinates made with a 2x4 matrix always have 1 there and pass through unchanged.
            texExpr = "texture(uTex" + std::to_string(t.map) + ", " + coord + ".xy / (" + coord +
                      ".z != 0.0 ? " + coord + ".z : 1.0))";
        }
        const char* rasExpr = (t.chan == GX_COLOR0A0 || t.chan == GX_COLOR0 || t.chan == GX_ALPHA0) ? "vColor"
                                                                                                    : "vec4(0.0)";
        static const char* bias[3] = {"0.0", "0.5", "-0.5"};
        static const char* scale[4] = {"1.0", "2.0", "4.0", "0.5"};
        // mix(a, b, c) is a * (1 - c) + b * c. GX_MODULATE sets a and d to zero, b to the texture
        // and c to the previous colour, which leaves their product. Both results are computed
        // before either register is written, so a colour input that reads a register's alpha sees
        // the value from before this stage.
        snprintf(buf, sizeof buf,
                 "  tex = %s; ras = %s; kc = %s; ka = %s;\n"
                 "  cres = (%s %s (mix(%s, %s, %s)) + %s) * %s;\n"
                 "  ares = (%s %s (mix(%s, %s, %s)) + %s) * %s;\n"
                 "  r[%d].rgb = %s; r[%d].a = %s;\n",
                 texExpr.c_str(), rasExpr, kColourSel(t.kcsel).c_str(), kAlphaSel(t.kasel).c_str(),
                 colourArg(t.cIn[3]), t.cOp ? "-" : "+", colourArg(t.cIn[0]), colourArg(t.cIn[1]),
                 colourArg(t.cIn[2]), bias[t.cBias % 3], scale[t.cScale & 3], alphaArg(t.aIn[3]),
                 t.aOp ? "-" : "+", alphaArg(t.aIn[0]), alphaArg(t.aIn[1]), alphaArg(t.aIn[2]),
                 bias[t.aBias % 3], scale[t.aScale & 3], t.cOut & 3,
                 t.cClamp ? "clamp(cres, 0.0, 1.0)" : "clamp(cres, -1024.0 / 255.0, 1023.0 / 255.0)", t.aOut & 3,
                 t.aClamp ? "clamp(ares, 0.0, 1.0)" : "clamp(ares, -1024.0 / 255.0, 1023.0 / 255.0)");
        s += buf;
        // The final colour comes from the registers the last stage wrote, which need not be r[0]
        // and may differ for colour and alpha.
        lastC = t.cOut & 3;
        lastA = t.aOut & 3;
    }
    s += "  vec4 outc = clamp(vec4(r[" + std::to_string(lastC) + "].rgb, r[" + std::to_string(lastA) + "].a), 0.0, 1.0);\n";
    // Alpha compare on the 8-bit alpha.
    s += "  float a8 = floor(outc.a * 255.0 + 0.5);\n";
    std::string c0 = compareExpr(k.alphaComp0, 0), c1 = compareExpr(k.alphaComp1, 1);
    const char* op = k.alphaOp == GX_AOP_AND ? "&&" : k.alphaOp == GX_AOP_OR ? "||" : k.alphaOp == GX_AOP_XOR ? "!=" : "==";
    // With both compares always true and joined by AND the test can't fail, so no discard is
    // written. The operands are boolean, which lets != stand for exclusive or and == for its
    // opposite.
    if (!(k.alphaComp0 == GX_ALWAYS && k.alphaComp1 == GX_ALWAYS && k.alphaOp == GX_AOP_AND))
        s += "  if (!((" + c0 + ") " + op + " (" + c1 + "))) discard;\n";
    // Fog from the eye distance.
    if (k.fogType != GX_FOG_NONE) {
        // Position between the fog's start and end: with start 100 and end 300, a distance of 200
        // gives 0.5. The linear type uses this as it is, while GX_FOG_EXP turns it into 1 - 2^-4 =
        // 0.9375.
        s += "  float fz = clamp((vEyeZ - uFog.x) / max(uFog.y - uFog.x, 1e-6), 0.0, 1.0);\n";
        switch (k.fogType) {
        case GX_FOG_EXP: s += "  fz = 1.0 - exp2(-8.0 * fz);\n"; break;
        case GX_FOG_EXP2: s += "  fz = 1.0 - exp2(-8.0 * fz * fz);\n"; break;
        case GX_FOG_REVEXP: s += "  fz = exp2(-8.0 * (1.0 - fz));\n"; break;
        case GX_FOG_REVEXP2: s += "  fz = exp2(-8.0 * (1.0 - fz) * (1.0 - fz));\n"; break;
        default: break;
        }
        s += "  outc.rgb = mix(outc.rgb, uFogColor, fz);\n";
    }
    // Pixel format of the EFB.
    if (k.pixFmt == GX_PF_RGB565_Z16) {
        // The GL targets hold 8-bit colour and 24-bit depth, so the coarser format is imitated by
        // rounding in the shader. Depth is rounded to 65535 steps, so surfaces that would meet in
        // a 16-bit buffer meet here too.
        s += "  outc.rgb = floor(outc.rgb * vec3(31.0, 63.0, 31.0) + 0.5) / vec3(31.0, 63.0, 31.0);\n"
             "  gl_FragDepth = floor(gl_FragCoord.z * 65535.0 + 0.5) / 65535.0;\n";
    } else if (k.pixFmt == GX_PF_RGBA6_Z24) {
        s += "  outc = floor(outc * 63.0 + 0.5) / 63.0;\n";
    }
    // Without an alpha channel in the EFB the alpha writes are masked; the
    // source alpha still feeds the blender.
    s += "  fragColor = outc;\n}\n";
    return s;
}

// Collects the values the generators branch on. Stages and texture coordinates beyond the active
// count are left out, so leftovers in unused slots don't cause new programs. Matrix ids, colours
// and alpha references are uniforms and stay out.
ShaderKey buildKey() {
    ShaderKey k;
    k.put(st.numChans);
    for (const ChanCtrl& c : st.chan) {
        k.put(c.enable); k.put(c.ambSrc); k.put(c.matSrc); k.put(c.lightMask); k.put(c.diffFn); k.put(c.attnFn);
    }
    k.put(st.numTexGens);
    for (int i = 0; i < st.numTexGens; ++i) { k.put(st.texGen[i].func); k.put(st.texGen[i].src); }
    k.put(st.numStages);
    for (int i = 0; i < st.numStages; ++i) {
        const TevStage& t = st.stage[i];
        k.put(t.coord); k.put(t.map); k.put(t.chan);
        for (u8 v : t.cIn) k.put(v);
        for (u8 v : t.aIn) k.put(v);
        k.put(t.cOp); k.put(t.cBias); k.put(t.cScale); k.put(t.cClamp); k.put(t.cOut);
        k.put(t.aOp); k.put(t.aBias); k.put(t.aScale); k.put(t.aClamp); k.put(t.aOut);
        k.put(t.kcsel); k.put(t.kasel);
    }
    k.put(st.alphaComp0); k.put(st.alphaOp); k.put(st.alphaComp1);
    k.put(st.fogType);
    k.put(st.pixFmt);
    return k;
}

GLuint compileShader(GLenum type, const std::string& src) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // A failure here means the generator wrote text that is not valid GLSL, so the log and the
    // whole source are printed before the program stops.
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        fprintf(stderr, "GX: shader compile failed:\n%s\n%s\n", log, src.c_str());
        abort();
    }
    return s;
}

Program* programForState() {
    ShaderKey key = buildKey();
    auto it = programs.find(key);
    if (it != programs.end()) return &it->second;
    Program p;
    p.id = glCreateProgram();
    GLuint vs = compileShader(GL_VERTEX_SHADER, genVertexShader(key, st));
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, genFragmentShader(st));
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // GL only marks an attached shader for deletion, so the two objects live as long as the
    // program that uses them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        fprintf(stderr, "GX: program link failed:\n%s\n", log);
        abort();
    }
#define U(name) p.name = glGetUniformLocation(p.id, #name)
    // A uniform the generated text does not use is removed by the linker and gets location -1,
    // which the glUniform calls ignore. uploadUniforms can therefore send the full set to every
    // program.
    U(uPosMtx); U(uNrmMtx); U(uProj); U(uVp); U(uDepthMap); U(uTexMtx); U(uLightColor); U(uLightPos);
    U(uLightDir); U(uLightA); U(uLightK); U(uAmb); U(uMat); U(uTevReg); U(uKColor); U(uAlphaRef);
    U(uFogColor); U(uFog);
#undef U
    // glUniform1i acts on the program in use, so it is made current before its samplers are
    // assigned. Sampler uTex3 reads unit 3 from then on, and this is never set again.
    glUseProgram(p.id);
    for (int m = 0; m < 8; ++m) {
        char name[16];
        snprintf(name, sizeof name, "uTex%d", m);
        glUniform1i(glGetUniformLocation(p.id, name), m);
    }
    ++stats.shaderPrograms;
    auto res = programs.emplace(key, p);
    return &res.first->second;
}

// Needs p to be the current GL program, which flushBatch sees to. Matrices are stored by rows,
// hence GL_TRUE, which asks GL to transpose them.
void uploadUniforms(Program* p) {
    const u32 m = st.curMtx / 3 < 10 ? st.curMtx / 3 : 0;
    f32 pm[16] = {st.posMtx[m][0][0], st.posMtx[m][0][1], st.posMtx[m][0][2], st.posMtx[m][0][3],
                  st.posMtx[m][1][0], st.posMtx[m][1][1], st.posMtx[m][1][2], st.posMtx[m][1][3],
                  st.posMtx[m][2][0], st.posMtx[m][2][1], st.posMtx[m][2][2], st.posMtx[m][2][3],
                  0, 0, 0, 1};
    glUniformMatrix4fv(p->uPosMtx, 1, GL_TRUE, pm);
    glUniformMatrix3fv(p->uNrmMtx, 1, GL_TRUE, &st.nrmMtx[m][0][0]);
    glUniformMatrix4fv(p->uProj, 1, GL_TRUE, &st.proj[0][0]);
    // Viewport (and jitter) mapped into clip space over the whole EFB.
    f32 vx = st.vp[0] - st.scissorOffset[0], vy = st.vp[1] + st.jitter - st.scissorOffset[1];
    f32 vw = st.vp[2], vh = st.vp[3];
    // Scale and offset that place the viewport inside the EFB. One that covers the full width
    // gives scale 1 and offset 0. The height is negated so that the top line lands on GL row 0,
    // which lets copies, peeks and pokes use GX coordinates without turning the picture over.
    f32 vpu[4] = {vw / GX_EFB_WIDTH, (2 * vx + vw) / GX_EFB_WIDTH - 1, -vh / GX_EFB_HEIGHT,
                  (2 * vy + vh) / GX_EFB_HEIGHT - 1};
    glUniform4fv(p->uVp, 1, vpu);
    f32 n = st.vp[4], f = st.vp[5];
    // GX clip depth runs from -w at the near plane to 0 at the far plane, and GL's from -w to w.
    // With near 0 and far 1 the factors are 2 and 1, so -w stays -w and 0 becomes w.
    glUniform2f(p->uDepthMap, 2 * (f - n), 2 * f - 1);
    f32 tm[8][16];
    for (int i = 0; i < 8; ++i) {
        u32 id = st.texGen[i].mtx;
        f32* o = tm[i];
        // Only ids that fall on the first row of a texture matrix are looked up. All others,
        // GX_IDENTITY among them, use the identity below.
        if (id >= GX_TEXMTX0 && id <= GX_TEXMTX9 && (id - GX_TEXMTX0) % 3 == 0) {
            int t = (id - GX_TEXMTX0) / 3;
            const f32(*src)[4] = st.texMtx[t];
            bool is2x4 = st.texGen[i].func == GX_TG_MTX2x4;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) o[r * 4 + c] = src[r][c];
            // A 2x4 matrix yields only two coordinates. This third row makes the third one 1, so
            // the division in the fragment shader changes nothing.
            if (is2x4) { o[8] = 0; o[9] = 0; o[10] = 0; o[11] = 1; }
        } else {
            static const f32 id3[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
            memcpy(o, id3, sizeof id3);
            if (st.texGen[i].func == GX_TG_MTX2x4) { o[10] = 0; o[11] = 1; }
        }
        o[12] = 0; o[13] = 0; o[14] = 0; o[15] = 1;
    }
    glUniformMatrix4fv(p->uTexMtx, 8, GL_TRUE, &tm[0][0]);
    f32 lc[8][4], lp[8][3], ld[8][3], la[8][3], lk[8][3];
    for (int i = 0; i < 8; ++i) {
        const GXLightObj& l = st.lights[i];
        lc[i][0] = l.color.r / 255.0f; lc[i][1] = l.color.g / 255.0f;
        lc[i][2] = l.color.b / 255.0f; lc[i][3] = l.color.a / 255.0f;
        memcpy(lp[i], l.pos, 12); memcpy(ld[i], l.dir, 12); memcpy(la[i], l.a, 12); memcpy(lk[i], l.k, 12);
    }
    glUniform4fv(p->uLightColor, 8, &lc[0][0]);
    glUniform3fv(p->uLightPos, 8, &lp[0][0]);
    glUniform3fv(p->uLightDir, 8, &ld[0][0]);
    glUniform3fv(p->uLightA, 8, &la[0][0]);
    glUniform3fv(p->uLightK, 8, &lk[0][0]);
    glUniform4f(p->uAmb, st.amb.r / 255.0f, st.amb.g / 255.0f, st.amb.b / 255.0f, st.amb.a / 255.0f);
    glUniform4f(p->uMat, st.mat.r / 255.0f, st.mat.g / 255.0f, st.mat.b / 255.0f, st.mat.a / 255.0f);
    glUniform4fv(p->uTevReg, 4, &st.tevReg[0][0]);
    f32 kc[4][4];
    for (int i = 0; i < 4; ++i) {
        kc[i][0] = st.kcolor[i].r / 255.0f; kc[i][1] = st.kcolor[i].g / 255.0f;
        kc[i][2] = st.kcolor[i].b / 255.0f; kc[i][3] = st.kcolor[i].a / 255.0f;
    }
    glUniform4fv(p->uKColor, 4, &kc[0][0]);
    f32 refs[2] = {f32(st.alphaRef0), f32(st.alphaRef1)};
    glUniform1fv(p->uAlphaRef, 2, refs);
    glUniform3f(p->uFogColor, st.fogColor.r / 255.0f, st.fogColor.g / 255.0f, st.fogColor.b / 255.0f);
    glUniform4fv(p->uFog, 1, st.fog);
    // Marks this program as up to date; the other programs keep their older numbers and are
    // refreshed when they next draw.
    p->uniformVersion = uniformVersion;
}

// ---------------------------------------------------------------------------
// GL fixed-function state

GLenum blendFactor(u8 f, bool isSrc) {
    switch (f) {
    case GX_BL_ZERO: return GL_ZERO;
    case GX_BL_ONE: return GL_ONE;
    case GX_BL_SRCCLR: return isSrc ? GL_DST_COLOR : GL_SRC_COLOR;
    case GX_BL_INVSRCCLR: return isSrc ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case GX_BL_SRCALPHA: return GL_SRC_ALPHA;
    case GX_BL_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GX_BL_DSTALPHA: return GL_DST_ALPHA;
    default: return GL_ONE_MINUS_DST_ALPHA;
    }
}
GLenum compareFunc(u8 c) {
    static const GLenum f[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f[c & 7];
}

bool efbHasAlpha() { return st.pixFmt == GX_PF_RGBA6_Z24; }

void applyFixedState() {
    // Without an alpha channel in the pixel format alpha is never drawn. clearRect and GXPokeARGB
    // write full alpha in that case, so blending by destination alpha finds 1 there.
    u8 alphaMask = st.alphaUpdate && efbHasAlpha();
    bool all = !applied.valid;
    if (all || applied.blendType != st.blendType || applied.blendSrc != st.blendSrc || applied.blendDst != st.blendDst) {
        if (st.blendType == GX_BM_NONE || st.blendType == GX_BM_LOGIC) {
            glDisable(GL_BLEND);
        } else if (st.blendType == GX_BM_SUBTRACT) {
            // The frame minus the source; the factors are not used.
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            glBlendFunc(GL_ONE, GL_ONE);
        } else {
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(blendFactor(st.blendSrc, true), blendFactor(st.blendDst, false));
        }
        applied.blendType = st.blendType; applied.blendSrc = st.blendSrc; applied.blendDst = st.blendDst;
    }
    if (all || applied.zEnable != st.zEnable || applied.zFunc != st.zFunc || applied.zUpdate != st.zUpdate) {
        if (st.zEnable) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(compareFunc(st.zFunc));
            glDepthMask(st.zUpdate ? GL_TRUE : GL_FALSE);
        } else {
            // GX writes no depth while the compare is off.
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
        }
        applied.zEnable = st.zEnable; applied.zFunc = st.zFunc; applied.zUpdate = st.zUpdate;
    }
    if (all || applied.cull != st.cull) {
        if (st.cull == GX_CULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            // GX takes clockwise faces as front and GL by default counter-clockwise ones. The
            // vertical flip in uVp reverses the winding, so the names match one to one and
            // glFrontFace isn't needed.
            glCullFace(st.cull == GX_CULL_BACK ? GL_BACK : st.cull == GX_CULL_FRONT ? GL_FRONT : GL_FRONT_AND_BACK);
        }
        applied.cull = st.cull;
    }
    if (all || applied.colorMask != st.colorUpdate || applied.alphaMask != alphaMask) {
        GLboolean c = st.colorUpdate ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, alphaMask ? GL_TRUE : GL_FALSE);
        applied.colorMask = st.colorUpdate; applied.alphaMask = alphaMask;
    }
    u32 sc[4];
    // The box is moved by the offset, then cut at the left and top, since GL needs a width and
    // height that fit the moved corner. Left 10 with offset 20 gives x = -10, so the box starts at
    // 0 and is 10 narrower.
    s32 x = s32(st.scissor[0]) - st.scissorOffset[0], y = s32(st.scissor[1]) - st.scissorOffset[1];
    sc[0] = u32(std::max(0, x)); sc[1] = u32(std::max(0, y));
    sc[2] = st.scissor[2] - (sc[0] - x); sc[3] = st.scissor[3] - (sc[1] - y);
    if (all || memcmp(applied.scissor, sc, sizeof sc) != 0) {
        glScissor(GLint(sc[0]), GLint(sc[1]), GLsizei(sc[2]), GLsizei(sc[3]));
        memcpy(applied.scissor, sc, sizeof sc);
    }
    applied.valid = 1;
}

// ---------------------------------------------------------------------------
// Textures

GLuint textureFor(const GXTexObj& obj) {
    const GXTlutObj* tl = nullptr;
    if (obj.isCI && obj.tlutName < GX_MAX_TLUT && st.tlut[obj.tlutName].valid) tl = &st.tlut[obj.tlutName].obj;
    TexKey key;
    memset(&key, 0, sizeof key);
    key.image = obj.image;
    key.format = obj.format;
    key.width = obj.width;
    key.height = obj.height;
    key.tlut = tl ? tl->lut : nullptr;
    key.tlutFormat = tl ? tl->format : 0;
    key.tlutEntries = tl ? tl->numEntries : 0;
    // Creates an empty entry when the key is new. Its tex of 0 then fails both shortcuts below and
    // leads to a decode.
    TexEntry& e = texCache[key];
    if (e.tex != 0 && e.checkedFrame == frameCounter) return e.tex;
    u32 bytes = GXGetTexBufferSize(obj.width, obj.height, obj.format, GX_FALSE, 0);
    u64 h = obj.image ? hashBytes(obj.image, bytes) : 0;
    // The palette is part of the result, so changed colours with unchanged indices also cause a
    // new decode. Each entry has two bytes.
    if (tl && tl->lut) h ^= hashBytes(tl->lut, size_t(tl->numEntries) * 2) * 31;
    if (e.tex != 0 && e.hash == h) {
        e.checkedFrame = frameCounter;
        return e.tex;
    }
    static std::vector<u8> rgba;
    rgba.assign(size_t(obj.width) * obj.height * 4, 0);
    if (!gxDecodeTexture(obj.format, obj.width, obj.height, obj.image, tl ? tl->lut : nullptr,
                         tl ? tl->format : 0, tl ? tl->numEntries : 0, rgba.data())) {
        hostDebugWrite("GX: texture of an unknown format bound; drawn black\n");
    }
    if (e.tex == 0) glGenTextures(1, &e.tex);
    // Uploads go through unit 7. bindTextures walks the units upwards and reaches 7 last, so an
    // upload for a lower unit can't replace a texture it has already placed there.
    glActiveTexture(GL_TEXTURE0 + 7);
    glBindTexture(GL_TEXTURE_2D, e.tex);
    boundTex[7] = e.tex;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, obj.width, obj.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Only level 0 is uploaded. Telling GL that it is the last level keeps the texture complete,
    // and the mipmap filters are reduced to plain ones in bindTextures to match.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    e.hash = h;
    e.bytes = bytes;
    e.checkedFrame = frameCounter;
    ++stats.textureDecodes;
    return e.tex;
}

GLint wrapMode(u8 w) { return w == GX_REPEAT ? GL_REPEAT : w == GX_MIRROR ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE; }

void bindTextures() {
    bool used[8] = {};
    for (int i = 0; i < st.numStages; ++i)
        if (st.stage[i].map < 8) used[st.stage[i].map] = true;
    for (int m = 0; m < 8; ++m) {
        // Units that no active stage samples are left alone, so a texture that is loaded but
        // unused is neither hashed nor decoded.
        if (!used[m]) continue;
        const LoadedTex& lt = st.texMap[m];
        GLuint tex = 0;
        if (lt.valid && lt.obj.image && lt.obj.width && lt.obj.height) tex = textureFor(lt.obj);
        if (boundTex[m] != tex) {
            glActiveTexture(GL_TEXTURE0 + m);
            glBindTexture(GL_TEXTURE_2D, tex);
            boundTex[m] = tex;
        }
        // Packs the sampler settings into one number, four bits each. The extra bit 0x10000 keeps
        // it from ever being zero, so the first use of a unit, whose stored state is 0, always
        // sets its sampler.
        u32 ss = lt.obj.wrapS | (lt.obj.wrapT << 4) | ((lt.obj.minFilter) << 8) | (lt.obj.magFilter << 12) | 0x10000;
        if (samplerState[m] != ss) {
            if (!samplers[m]) glGenSamplers(1, &samplers[m]);
            glSamplerParameteri(samplers[m], GL_TEXTURE_WRAP_S, wrapMode(lt.obj.wrapS));
            glSamplerParameteri(samplers[m], GL_TEXTURE_WRAP_T, wrapMode(lt.obj.wrapT));
            bool linMin = lt.obj.minFilter != GX_NEAR && lt.obj.minFilter != GX_NEAR_MIP_NEAR &&
                          lt.obj.minFilter != GX_NEAR_MIP_LIN;
            glSamplerParameteri(samplers[m], GL_TEXTURE_MIN_FILTER, linMin ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(samplers[m], GL_TEXTURE_MAG_FILTER, lt.obj.magFilter == GX_NEAR ? GL_NEAREST : GL_LINEAR);
            // A sampler object overrides the texture's own filter and wrap settings. The same
            // cached texture can therefore be bound to two units with different settings.
            glBindSampler(m, samplers[m]);
            samplerState[m] = ss;
        }
    }
}

// ---------------------------------------------------------------------------
// Batch flush

void flushBatch() {
    // Draws everything collected so far with the state as it stands. Before GXInit has made a
    // context the vertices are dropped, since there is nothing to draw into.
    if (batch.empty() || !ready) {
        batch.clear();
        return;
    }
    HostScope scope;
    GlTimer timer;
    // Pokes came before these vertices, so they must reach the EFB first. This also discards the
    // CPU copies, which the draw would make out of date.
    syncShadowsToGl();
    if (shaderDirty || !currentProgram) {
        Program* p = programForState();
        // Going back to an earlier state finds its cached program, often the one in use, and then
        // GL needs no call.
        if (p != currentProgram) {
            glUseProgram(p->id);
            currentProgram = p;
        }
        shaderDirty = false;
    }
    if (currentProgram->uniformVersion != uniformVersion) uploadUniforms(currentProgram);
    applyFixedState();
    bindTextures();
    // Vertices go into a ring buffer written without synchronisation; the
    // buffer is orphaned only when it wraps.
    size_t bytes = batch.size() * sizeof(Vertex);
    // Grows to at least twice the old size when one batch is larger than the whole buffer. The
    // buffer object keeps its name, so the attribute pointers set in GXInit remain valid.
    if (bytes > vboCapacity) {
        vboCapacity = std::max(bytes, vboCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity), nullptr, GL_STREAM_DRAW);
        vboOffset = 0;
    } else if (vboOffset + bytes > vboCapacity) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity), nullptr, GL_STREAM_DRAW);
        vboOffset = 0;
    }
    // Unsynchronised mapping is correct only because each range is written once: vboOffset moves
    // forward, and a wrap first asks GL for new storage. Writing behind vboOffset without that
    // could change vertices the GPU has yet to read.
    void* dst = glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(vboOffset), GLsizeiptr(bytes),
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (dst) {
        memcpy(dst, batch.data(), bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(vboOffset), GLsizeiptr(bytes), batch.data());
    }
    GLenum mode = batchPrim == PRIM_TRIANGLES ? GL_TRIANGLES : batchPrim == PRIM_LINES ? GL_LINES : GL_POINTS;
    // The offset starts at 0 and grows by whole vertices, so the division is exact. At 5600 bytes
    // and 56 bytes a vertex the draw starts at vertex 100.
    glDrawArrays(mode, GLint(vboOffset / sizeof(Vertex)), GLsizei(batch.size()));
    vboOffset += bytes;
    ++stats.drawCalls;
    ++stats.batches;
    stats.verticesDrawn += batch.size();
    batch.clear();
}

// ---------------------------------------------------------------------------
// EFB access

void readColorRect(int x, int y, int w, int h, u8* rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, efbFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Reads back the whole EFB once, so that a run of pokes costs one transfer instead of one each.
// Callers flush the batch first, or its drawing would be missing from the copy.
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
    // GL returns depth as 32-bit values with the 24 bits of the EFB at the top. GXPokeZ writes the
    // same form and gxReadEfbDepth shifts right by 8 to undo it.
    glReadPixels(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, shadowDepth.data());
    depthShadow = SHADOW_CLEAN;
}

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
    // Clean copies are dropped too, because the caller is about to draw or write to the EFB. The
    // next poke then reads it back again.
    colorShadow = SHADOW_NONE;
    depthShadow = SHADOW_NONE;
}

// Makes pending drawing and pokes visible to GL reads.
void finishForRead() {
    // flushBatch sends the pokes itself, but with an empty batch it is not called, so the sync
    // below is needed for pokes that had no drawing after them.
    if (!batch.empty()) flushBatch();
    HostScope scope;
    syncShadowsToGl();
}

void clearRect(int x, int y, int w, int h, GXColor c, u32 z) {
    glScissor(x, y, w, h);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    bool alpha = efbHasAlpha();
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha ? c.a / 255.0f : 1.0f);
    // Maps the 24-bit depth to 0 to 1, with 0xFFFFFF giving exactly 1.0, the far plane.
    glClearDepth(double(z & 0xFFFFFF) / 16777215.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    applied.valid = 0;
}

inline u8 clampByte(int v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

// ===========================================================================
// Render modes (our own records: 512 x 480 EFB copies shown 640 wide).

GXRenderModeObj GXNtsc480IntDf = {VI_TVMODE_NTSC_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                  {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                   {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
                                  {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXMpal480IntDf = {VI_TVMODE_MPAL_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                  {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                   {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
                                  {8, 8, 10, 12, 10, 8, 8}};
GXRenderModeObj GXPal528IntDf = {VI_TVMODE_PAL_INT, 640, 528, 528, 40, 23, 640, 528, VI_XFBMODE_DF, 0, 0,
                                 {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                  {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
                                 {8, 8, 10, 12, 10, 8, 8}};

void GXAdjustForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, u16 hor, u16 ver) {
    ++stats.apiCalls;
    // Works on a copy, so in and out may be the same object. With hor 16, a width of 640 becomes
    // 608 and an origin of 40 becomes 56, which keeps the picture centred.
    GXRenderModeObj m = *in;
    m.fbWidth = u16(in->fbWidth - 2 * hor);
    m.efbHeight = u16(in->efbHeight - 2 * ver);
    m.xfbHeight = u16(in->xfbHeight - 2 * ver);
    m.viXOrigin = u16(in->viXOrigin + hor);
    m.viYOrigin = u16(in->viYOrigin + ver);
    m.viWidth = u16(in->viWidth - 2 * hor);
    m.viHeight = u16(in->viHeight - 2 * ver);
    *out = m;
}

// ===========================================================================
// Set-up and synchronisation

GXFifoObj* GXInit(void* base, u32 size) {
    ++stats.apiCalls;
    fifoObj.base = base;
    fifoObj.size = size;
    // The context, EFB, vertex buffer and attribute layout are made only on the first call. Later
    // calls reset the registers and clear the EFB, while cached programs and textures are kept.
    if (!ready) {
        if (!gxi::createContext(hostOptions().headless)) {
            fprintf(stderr, "GX: no OpenGL 3.3 core context (EGL surfaceless or SDL2 window)\n");
            hostExit(1);
        }
        HostScope scope;
        glGenTextures(1, &efbColor);
        glBindTexture(GL_TEXTURE_2D, efbColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GX_EFB_WIDTH, GX_EFB_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenTextures(1, &efbDepth);
        glBindTexture(GL_TEXTURE_2D, efbDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, GX_EFB_WIDTH, GX_EFB_HEIGHT, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &efbFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, efbColor, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, efbDepth, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            fprintf(stderr, "GX: embedded frame buffer incomplete\n");
            hostExit(1);
        }
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glEnableVertexAttribArray(3);
        glEnableVertexAttribArray(4);
        vboCapacity = 8 << 20;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity), nullptr, GL_STREAM_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nrm)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, clr)));
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, tex[0])));
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, tex[1])));
        // Set once to the whole EFB and restored after the window is drawn. The game's own
        // viewport is applied in the vertex shader.
        glViewport(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT);
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_PROGRAM_POINT_SIZE);
        batch.reserve(1 << 16);
        imm.bytes.reserve(1 << 16);
        ready = true;
    }
    // Registers to their reset values.
    st = State();
    // The matrices have no defaults in State, so they are set to identity here, and anything drawn
    // before a matrix is loaded is passed through unchanged.
    for (int i = 0; i < 10; ++i) {
        memset(st.posMtx[i], 0, sizeof st.posMtx[i]);
        memset(st.nrmMtx[i], 0, sizeof st.nrmMtx[i]);
        memset(st.texMtx[i], 0, sizeof st.texMtx[i]);
        for (int j = 0; j < 3; ++j) {
            st.posMtx[i][j][j] = 1;
            st.nrmMtx[i][j][j] = 1;
            st.texMtx[i][j][j] = 1;
        }
    }
    memset(st.proj, 0, sizeof st.proj);
    for (int j = 0; j < 4; ++j) st.proj[j][j] = 1;
    for (GXLightObj& l : st.lights) {
        memset(&l, 0, sizeof l);
        // A constant term of 1 in both polynomials makes the attenuation 1 / 1, so a light without
        // attenuation settings shines at full strength.
        l.a[0] = 1;
        l.k[0] = 1;
    }
    {
        HostScope scope;
        // Vertices still waiting belong to the old state and are thrown away, not drawn.
        batch.clear();
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        clearRect(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, GXColor{0, 0, 0, 255}, 0xFFFFFF);
    }
    colorShadow = depthShadow = SHADOW_NONE;
    shaderDirty = true;
    ++uniformVersion;
    applied.valid = 0;
    hostSetPresentHook(gxPresentFrame);
    return &fifoObj;
}

bool gxHostReady() { return ready; }
const GXHostStats& gxHostStats() { return stats; }
void gxResetHostStats() {
    // The cached programs outlive a reset of the statistics, so their count is carried over while
    // everything else starts again at zero.
    u64 programsSoFar = stats.shaderPrograms;
    stats = GXHostStats();
    stats.shaderPrograms = programsSoFar;
}

void GXFlush() {
    ++stats.apiCalls;
    if (!batch.empty()) flushBatch();
}

void GXDrawDone() {
    ++stats.apiCalls;
    if (!ready) return;
    // Sends vertices and pokes to GL first, since glFinish only waits for work GL has already been
    // given.
    finishForRead();
    HostScope scope;
    GlTimer timer;
    glFinish();
}

void GXPixModeSync() {
    ++stats.apiCalls;
    GXFlush();
}

void GXInvalidateTexAll() {
    ++stats.apiCalls;
    // The next bind of every texture checks its bytes again.
    for (auto& kv : texCache) kv.second.checkedFrame = ~0ull;
}
void GXInvalidateVtxCache() {}

void gxi::nextFrame() {
    // Ends the validity of every checkedFrame at once, so each texture has its bytes hashed again
    // when it is next used.
    ++frameCounter;
}

// ===========================================================================
// Vertex formats and immediate mode

void GXClearVtxDesc() {
    ++stats.apiCalls;
    stateChange();
    memset(st.desc, 0, sizeof st.desc);
}
void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
    ++stats.apiCalls;
    if (u32(attr) >= GX_VA_MAX_ATTR) return;
    stateChange();
    st.desc[attr] = u8(type);
}
void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac) {
    ++stats.apiCalls;
    if (u32(fmt) >= GX_MAX_VTXFMT || u32(attr) >= GX_VA_MAX_ATTR) return;
    stateChange();
    // Five bits of frac are kept, so the scale in makePlan lies between 1 and 2^-31.
    st.fmt[fmt][attr] = AttrFmt{u8(cnt), u8(type), u8(frac & 31)};
}
void GXSetArray(GXAttr attr, const void* base, u8 stride) {
    ++stats.apiCalls;
    if (u32(attr) >= GX_VA_MAX_ATTR) return;
    stateChange();
    // Only the address is kept. The elements are read when a primitive that indexes them is
    // decoded, so the array must hold its data until that primitive is complete, but not until the
    // batch is drawn.
    st.arrayBase[attr] = static_cast<const u8*>(base);
    st.arrayStride[attr] = stride;
}

void GXBegin(GXPrimitive type, GXVtxFmt fmt, u16 nverts) {
    ++stats.apiCalls;
    if (imm.active) hostDebugWrite("GX: GXBegin before the previous primitive was complete\n");
    imm.active = false;
    if (!validPrimitive(u8(type)) || u32(fmt) >= GX_MAX_VTXFMT) {
        hostDebugWrite("GX: GXBegin with a bad primitive or vertex format; ignored\n");
        return;
    }
    imm.prim = u8(type);
    imm.fmt = u8(fmt);
    imm.count = nverts;
    // The size is fixed here from the current descriptors, while the decode plan is made when the
    // last byte arrives. The descriptors and this format must therefore stay the same in between,
    // or plan and size would disagree.
    imm.vtxSize = vertexSize(fmt);
    imm.fill = 0;
    {
        HostScope scope;
        imm.bytes.resize(size_t(nverts) * imm.vtxSize);
    }
    // A primitive without vertices, or a format without attributes, would need no bytes and never
    // complete, so it is not started.
    imm.active = nverts > 0 && imm.vtxSize > 0;
}

void GXEnd() {
    ++stats.apiCalls;
    // A finished primitive has already cleared active in immPut. Reaching this with active set
    // means too few bytes came, and nothing of the primitive is drawn.
    if (imm.active) hostDebugWrite("GX: GXEnd before all vertices were sent; primitive dropped\n");
    imm.active = false;
}

namespace {
inline void immPut(const u8* p, size_t n) {
    if (!imm.active) return;
    // The primitive's bytes were sized at GXBegin; a value that does not fit
    // whole ends it.
    if (n > imm.bytes.size() - imm.fill) n = imm.bytes.size() - imm.fill;
    memcpy(imm.bytes.data() + imm.fill, p, n);
    imm.fill += n;
    // The last byte completes the primitive, not GXEnd. active is cleared before emitPrimitive
    // runs, and values sent after this point are ignored.
    if (imm.fill == imm.bytes.size()) {
        imm.active = false;
        emitPrimitive(imm.prim, imm.fmt, imm.count, imm.bytes.data(), imm.vtxSize);
    }
}
inline void immF32(f32 v) {
    u32 b;
    memcpy(&b, &v, 4);
    // Stored high byte first, so that immediate vertices, vertex arrays and display lists can
    // share one decoder. 1.0 goes in as 3F 80 00 00.
    u8 p[4] = {u8(b >> 24), u8(b >> 16), u8(b >> 8), u8(b)};
    immPut(p, 4);
}
inline void imm16(u16 v) {
    u8 p[2] = {u8(v >> 8), u8(v)};
    immPut(p, 2);
}
inline void imm8(u8 v) { immPut(&v, 1); }
}  // namespace

// This and the calls below only append bytes and don't look at the vertex format. The caller has
// to send the attributes in descriptor order and in the types the format names, because decoding
// goes by byte position alone.
void GXPosition3f32(f32 x, f32 y, f32 z) { immF32(x); immF32(y); immF32(z); }
void GXPosition2f32(f32 x, f32 y) { immF32(x); immF32(y); }
void GXPosition3s16(s16 x, s16 y, s16 z) { imm16(u16(x)); imm16(u16(y)); imm16(u16(z)); }
void GXPosition3u16(u16 x, u16 y, u16 z) { imm16(x); imm16(y); imm16(z); }
void GXPosition3s8(s8 x, s8 y, s8 z) { imm8(u8(x)); imm8(u8(y)); imm8(u8(z)); }
void GXPosition2s16(s16 x, s16 y) { imm16(u16(x)); imm16(u16(y)); }
// Sends an index, not a coordinate. It fits a position described as a 16-bit index, and
// decodeVertex fetches the values from the array.
void GXPosition1x16(u16 index) { imm16(index); }
void GXPosition1x8(u8 index) { imm8(index); }
void GXNormal3f32(f32 x, f32 y, f32 z) { immF32(x); immF32(y); immF32(z); }
void GXNormal3s16(s16 x, s16 y, s16 z) { imm16(u16(x)); imm16(u16(y)); imm16(u16(z)); }
void GXNormal3s8(s8 x, s8 y, s8 z) { imm8(u8(x)); imm8(u8(y)); imm8(u8(z)); }
void GXColor4u8(u8 r, u8 g, u8 b, u8 a) { u8 p[4] = {r, g, b, a}; immPut(p, 4); }
void GXColor3u8(u8 r, u8 g, u8 b) { u8 p[3] = {r, g, b}; immPut(p, 3); }
void GXColor1u32(u32 c) { u8 p[4] = {u8(c >> 24), u8(c >> 16), u8(c >> 8), u8(c)}; immPut(p, 4); }
void GXColor1u16(u16 c) { imm16(c); }
void GXTexCoord2f32(f32 s, f32 t) { immF32(s); immF32(t); }
void GXTexCoord2s16(s16 s, s16 t) { imm16(u16(s)); imm16(u16(t)); }
void GXTexCoord2u16(u16 s, u16 t) { imm16(s); imm16(t); }
void GXTexCoord2s8(s8 s, s8 t) { imm8(u8(s)); imm8(u8(t)); }
void GXTexCoord1f32(f32 s) { immF32(s); }

void GXCallDisplayList(const void* list, u32 nbytes) {
    ++stats.apiCalls;
    const u8* p = static_cast<const u8*>(list);
    if (!p) return;
    u32 off = 0;
    while (off < nbytes) {
        u8 cmd = p[off];
        if (cmd == 0x00 || cmd == 0x48) { ++off; continue; }  // no-op, vertex cache invalidate
        if (cmd == 0x08) { off += 6; continue; }              // CP register load
        if (cmd == 0x61) { off += 5; continue; }              // BP register load
        if (cmd == 0x10) {                                    // XF register load
            if (off + 5 > nbytes) break;
            // The count field holds the number of 32-bit words less one. A field of 0x000B means
            // 12 words, so the command takes 5 + 48 = 53 bytes.
            u32 n = ((u32(p[off + 1]) << 8) | p[off + 2]) + 1;
            off += 5 + 4 * n;
            continue;
        }
        // The low three bits carry the vertex format and the rest the primitive: 0x92 is primitive
        // 0x90 with format 2.
        u8 prim = cmd & 0xF8, fmtIndex = cmd & 7;
        if (!validPrimitive(prim)) {
            hostDebugWrite("GX: unknown display list command; rest of the list skipped\n");
            return;
        }
        if (off + 3 > nbytes) {
            hostDebugWrite("GX: display list ends inside a primitive header\n");
            return;
        }
        u32 count = (u32(p[off + 1]) << 8) | p[off + 2];
        u32 vs = vertexSize(fmtIndex);
        off += 3;
        // The product is taken in 64 bits so that a large count can't wrap round and pass the
        // test. off is at most nbytes here, so the subtraction does not wrap either.
        if (vs == 0 || u64(count) * vs > nbytes - off) {
            hostDebugWrite("GX: display list primitive runs past the list; rest skipped\n");
            return;
        }
        // The list is decoded on each call with the descriptors and arrays set at that moment, so
        // its bytes have to match the descriptors in force when it is called.
        emitPrimitive(prim, fmtIndex, count, p + off, vs);
        off += count * vs;
    }
}

// ===========================================================================
// Transforms

void GXSetProjection(const Mtx44 m, GXProjectionType type) {
    ++stats.apiCalls;
    if (!differs(st.proj, *reinterpret_cast<const f32(*)[4][4]>(m)) && st.projType == type) return;
    uniformChange();
    memcpy(st.proj, m, sizeof st.proj);
    st.projType = u8(type);
}
void GXLoadPosMtxImm(const Mtx m, u32 id) {
    ++stats.apiCalls;
    if (id % 3 || id / 3 >= 10) return;
    if (!differs(st.posMtx[id / 3], *reinterpret_cast<const f32(*)[3][4]>(m))) return;
    // Pending vertices use only the current matrix, so loading another slot needs no flush. Its
    // values take effect through the version change in GXSetCurrentMtx.
    if (id == st.curMtx) uniformChange();
    else ++stats.stateCalls;
    memcpy(st.posMtx[id / 3], m, sizeof(Mtx));
}
void GXLoadNrmMtxImm(const Mtx m, u32 id) {
    ++stats.apiCalls;
    if (id % 3 || id / 3 >= 10) return;
    f32 n[3][3];
    // Takes the left 3x3 part of the matrix and leaves out the translation, which has no meaning
    // for directions.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) n[r][c] = m[r][c];
    if (!differs(st.nrmMtx[id / 3], n)) return;
    if (id == st.curMtx) uniformChange();
    else ++stats.stateCalls;
    memcpy(st.nrmMtx[id / 3], n, sizeof n);
}
void GXLoadTexMtxImm(const f32 m[][4], u32 id, GXTexMtxType type) {
    ++stats.apiCalls;
    if (id < GX_TEXMTX0 || id > GX_TEXMTX9 || (id - GX_TEXMTX0) % 3) return;
    int t = (id - GX_TEXMTX0) / 3;
    f32 v[3][4] = {};
    int rows = type == GX_MTX2x4 ? 2 : 3;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c) v[r][c] = m[r][c];
    // Fills in the third row that a 2x4 load does not supply, so the slot still holds a usable
    // matrix if a 3x4 texture generator reads it.
    if (rows == 2) v[2][2] = 1;
    if (!differs(st.texMtx[t], v) && st.texMtxType[t] == type) return;
    uniformChange();
    memcpy(st.texMtx[t], v, sizeof v);
    st.texMtxType[t] = u8(type);
}
void GXSetCurrentMtx(u32 id) {
    ++stats.apiCalls;
    if (id == st.curMtx) return;
    uniformChange();
    st.curMtx = id;
}
void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz) {
    ++stats.apiCalls;
    GXSetViewportJitter(left, top, wd, ht, nearz, farz, 1);
}
void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field) {
    ++stats.apiCalls;
    f32 v[6] = {left, top, wd, ht, nearz, farz};
    // Field 0 moves the picture up by half a line for interlaced output. GXSetViewport passes 1
    // and so gets no shift.
    f32 jitter = field == 0 ? -0.5f : 0.0f;
    if (!differs(st.vp, v) && st.jitter == jitter) return;
    uniformChange();
    memcpy(st.vp, v, sizeof v);
    st.jitter = jitter;
}
void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht) {
    ++stats.apiCalls;
    u32 s[4] = {std::min(left, 1023u), std::min(top, 1023u), std::min(wd, 1024u), std::min(ht, 1024u)};
    if (!differs(st.scissor, s)) return;
    stateChange();
    memcpy(st.scissor, s, sizeof s);
}
void GXSetScissorBoxOffset(s32 xoff, s32 yoff) {
    ++stats.apiCalls;
    // The offset also enters the viewport uniforms, so this raises the uniform version, unlike
    // GXSetScissor, whose box is used only in applyFixedState.
    if (st.scissorOffset[0] == xoff && st.scissorOffset[1] == yoff) return;
    uniformChange();
    st.scissorOffset[0] = xoff;
    st.scissorOffset[1] = yoff;
}
void GXSetClipMode(GXClipMode) {
    ++stats.apiCalls;
    ++stats.stateCalls;
}
void GXSetCullMode(GXCullMode mode) {
    ++stats.apiCalls;
    if (st.cull == mode) return;
    stateChange();
    st.cull = u8(mode);
}

// ===========================================================================
// Lighting

void GXSetNumChans(u8 n) {
    ++stats.apiCalls;
    if (st.numChans == n) return;
    shaderChange();
    st.numChans = n;
}
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn) {
    ++stats.apiCalls;
    ChanCtrl c{u8(enable), u8(ambSrc), u8(matSrc), u8(lightMask), u8(diffFn), u8(attnFn)};
    bool colour = chan == GX_COLOR0 || chan == GX_COLOR0A0;
    bool alpha = chan == GX_ALPHA0 || chan == GX_COLOR0A0;
    // A combined channel id updates both entries, and the call is skipped only if neither would
    // change. An id for the second channel sets neither flag and leaves here as well.
    if ((!colour || !differs(st.chan[0], c)) && (!alpha || !differs(st.chan[1], c))) return;
    shaderChange();
    if (colour) st.chan[0] = c;
    if (alpha) st.chan[1] = c;
}
void GXSetChanAmbColor(GXChannelID chan, GXColor color) {
    ++stats.apiCalls;
    GXColor c = st.amb;
    // Colour and alpha are separate channels that share one stored value, so setting one of them
    // keeps the other's components.
    if (chan == GX_COLOR0 || chan == GX_COLOR0A0) { c.r = color.r; c.g = color.g; c.b = color.b; }
    if (chan == GX_ALPHA0 || chan == GX_COLOR0A0) c.a = color.a;
    if (!differs(c, st.amb)) return;
    uniformChange();
    st.amb = c;
}
void GXSetChanMatColor(GXChannelID chan, GXColor color) {
    ++stats.apiCalls;
    GXColor c = st.mat;
    if (chan == GX_COLOR0 || chan == GX_COLOR0A0) { c.r = color.r; c.g = color.g; c.b = color.b; }
    if (chan == GX_ALPHA0 || chan == GX_COLOR0A0) c.a = color.a;
    if (!differs(c, st.mat)) return;
    uniformChange();
    st.mat = c;
}
void GXInitLightColor(GXLightObj* lt, GXColor color) { lt->color = color; }
void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z) { lt->pos[0] = x; lt->pos[1] = y; lt->pos[2] = z; }
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz) {
    ++stats.apiCalls;
    // GX keeps the direction negated (pointing at the light).
    lt->dir[0] = -nx; lt->dir[1] = -ny; lt->dir[2] = -nz;
}
void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2) {
    ++stats.apiCalls;
    lt->a[0] = a0; lt->a[1] = a1; lt->a[2] = a2;
    lt->k[0] = k0; lt->k[1] = k1; lt->k[2] = k2;
}
void GXInitLightSpot(GXLightObj* lt, f32 cutoff, GXSpotFn fn) {
    ++stats.apiCalls;
    // Outside 0 to 90 degrees the spot is switched off. At 0 the cosine would be 1 and the
    // divisions by 1 - cr below would divide by zero.
    if (cutoff <= 0.0f || cutoff > 90.0f) fn = GX_SP_OFF;
    f32 cr = std::cos(cutoff * 3.14159265f / 180.0f);
    f32 a0 = 1, a1 = 0, a2 = 0, d;
    switch (fn) {
    case GX_SP_FLAT: a0 = -1000.0f * cr; a1 = 1000.0f; a2 = 0; break;
    // The coefficients form a0 + a1 * x + a2 * x^2 in the cosine x of the angle. Here this is (x -
    // cr) / (1 - cr): at a cutoff of 60 degrees cr is 0.5, a0 is -1 and a1 is 2, which gives 1 on
    // the axis and 0 at the cutoff. The shader clamps what lies below 0.
    case GX_SP_COS: a0 = -cr / (1 - cr); a1 = 1 / (1 - cr); a2 = 0; break;
    case GX_SP_COS2: a0 = 0; a1 = -cr / (1 - cr); a2 = 1 / (1 - cr); break;
    case GX_SP_SHARP: d = (1 - cr) * (1 - cr); a0 = cr * (cr - 2) / d; a1 = 2 / d; a2 = -1 / d; break;
    case GX_SP_RING1: d = (1 - cr) * (1 - cr); a0 = -4 * cr / d; a1 = 4 * (1 + cr) / d; a2 = -4 / d; break;
    case GX_SP_RING2: d = (1 - cr) * (1 - cr); a0 = 1 - 2 * cr * cr / d; a1 = 4 * cr / d; a2 = -2 / d; break;
    default: break;
    }
    lt->a[0] = a0; lt->a[1] = a1; lt->a[2] = a2;
}
void GXInitLightDistAttn(GXLightObj* lt, f32 refDistance, f32 refBrightness, GXDistAttnFn fn) {
    ++stats.apiCalls;
    // Brightness refBrightness at refDistance: 1 / (k0 + k1 d + k2 d^2).
    if (refDistance < 0 || refBrightness <= 0 || refBrightness >= 1) fn = GX_DA_OFF;
    f32 k0 = 1, k1 = 0, k2 = 0;
    // The amount the polynomial must gain at the reference distance. For brightness 0.25 this is
    // 3, so 1 / (1 + 3) gives 0.25 back. The functions differ only in sharing it between the
    // linear and the square term.
    f32 r = (1 - refBrightness) / refBrightness;
    switch (fn) {
    case GX_DA_GENTLE: k1 = r / refDistance; break;
    case GX_DA_MEDIUM: k1 = 0.5f * r / refDistance; k2 = 0.5f * r / (refDistance * refDistance); break;
    case GX_DA_STEEP: k2 = r / (refDistance * refDistance); break;
    default: break;
    }
    lt->k[0] = k0; lt->k[1] = k1; lt->k[2] = k2;
}
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light) {
    ++stats.apiCalls;
    // Light ids are single bits, so the position of the lowest set bit is the slot: 0x04 selects
    // light 2. An id with none of the low eight bits set is ignored.
    int i = 0;
    while (i < 8 && !(u32(light) & (1u << i))) ++i;
    if (i >= 8) return;
    if (!differs(st.lights[i], *lt)) return;
    uniformChange();
    // The object is copied, so later changes to it have no effect until it is loaded again.
    st.lights[i] = *lt;
}

// ===========================================================================
// Texture coordinates and textures

void GXSetNumTexGens(u8 n) {
    ++stats.apiCalls;
    n = std::min<u8>(n, 8);
    if (st.numTexGens == n) return;
    shaderChange();
    st.numTexGens = n;
}
void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx) {
    ++stats.apiCalls;
    GXSetTexCoordGen2(dst, func, src, mtx, GX_FALSE, GX_PTIDENTITY);
}
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx, GXBool, u32) {
    ++stats.apiCalls;
    if (u32(dst) >= 8) return;
    TexGen g{u8(func), u8(src), mtx};
    TexGen& cur = st.texGen[dst];
    if (cur.func == g.func && cur.src == g.src && cur.mtx == g.mtx) return;
    if (cur.func != g.func || cur.src != g.src) shaderChange();
    else uniformChange();
    // mtx may change together with func or src, and func also shapes the matrix uploadUniforms
    // sends. shaderChange does not raise the version, so it is done here; without it a cached
    // program could keep the old matrix.
    ++uniformVersion;
    cur = g;
}
void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap) {
    // Clears padding and the fields not set below. GXLoadTexObj compares objects byte by byte, and
    // stray bytes would make equal ones look different.
    memset(obj, 0, sizeof *obj);
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = u8(format);
    obj->wrapS = u8(wrapS);
    obj->wrapT = u8(wrapT);
    obj->mipmap = mipmap;
    obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->magFilter = GX_LINEAR;
    obj->maxLod = mipmap ? 10.0f : 0.0f;
}
void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, GXCITexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlutName) {
    GXInitTexObj(obj, image, width, height, GXTexFmt(u32(format)), wrapS, wrapT, mipmap);
    obj->isCI = 1;
    obj->tlutName = tlutName;
}
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod, f32 maxLod, f32, GXBool,
                     GXBool, GXAnisotropy) {
    obj->minFilter = u8(minFilt);
    obj->magFilter = u8(magFilt);
    obj->minLod = minLod;
    obj->maxLod = maxLod;
}
void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t) {
    ++stats.apiCalls;
    obj->wrapS = u8(s);
    obj->wrapT = u8(t);
}
void GXInitTexObjTlut(GXTexObj* obj, u32 tlutName) {
    ++stats.apiCalls;
    obj->tlutName = tlutName;
    obj->isCI = 1;
}
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id) {
    ++stats.apiCalls;
    if (u32(id) >= 8 || !obj) return;
    LoadedTex& lt = st.texMap[id];
    // Loading the same object again is no change even if its texels were rewritten. textureFor
    // finds that out by hashing when the texture is next used.
    if (lt.valid && !differs(lt.obj, *obj)) return;
    stateChange();
    lt.obj = *obj;
    lt.valid = true;
}
void GXInitTlutObj(GXTlutObj* obj, const void* lut, GXTlutFmt format, u16 numEntries) {
    ++stats.apiCalls;
    memset(obj, 0, sizeof *obj);
    obj->lut = lut;
    obj->format = u16(format);
    obj->numEntries = numEntries;
}
void GXLoadTlut(const GXTlutObj* obj, u32 tlutName) {
    ++stats.apiCalls;
    if (tlutName >= GX_MAX_TLUT || !obj) return;
    TlutSlot& t = st.tlut[tlutName];
    if (t.valid && !differs(t.obj, *obj)) return;
    stateChange();
    t.obj = *obj;
    t.valid = true;
}

// ===========================================================================
// TEV

void GXSetNumTevStages(u8 n) {
    ++stats.apiCalls;
    n = u8(std::clamp<int>(n, 1, 16));
    if (st.numStages == n) return;
    shaderChange();
    st.numStages = n;
}
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color) {
    ++stats.apiCalls;
    if (u32(stage) >= 16) return;
    TevStage& t = st.stage[stage];
    // Any map other than GX_TEXMAP_NULL is reduced to 0 to 7, so the generator's test for a map
    // below 8 always finds a real unit or none.
    u8 m = u8(map) == u8(GX_TEXMAP_NULL) ? u8(GX_TEXMAP_NULL) : u8(map & 7);
    if (t.coord == u8(coord) && t.map == m && t.chan == u8(color)) return;
    shaderChange();
    t.coord = u8(coord);
    t.map = m;
    t.chan = u8(color);
}
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
    ++stats.apiCalls;
    if (u32(stage) >= 16) return;
    u8 in[4] = {u8(a), u8(b), u8(c), u8(d)};
    // Comparing first matters here, since games tend to set every stage before each draw; an
    // unchanged value then neither breaks the batch nor causes a key lookup.
    if (!differs(st.stage[stage].cIn, in)) return;
    shaderChange();
    memcpy(st.stage[stage].cIn, in, 4);
}
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
    ++stats.apiCalls;
    if (u32(stage) >= 16) return;
    u8 in[4] = {u8(a), u8(b), u8(c), u8(d)};
    if (!differs(st.stage[stage].aIn, in)) return;
    shaderChange();
    memcpy(st.stage[stage].aIn, in, 4);
}
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
    ++stats.apiCalls;
    if (u32(stage) >= 16) return;
    TevStage& t = st.stage[stage];
    if (t.cOp == op && t.cBias == bias && t.cScale == scale && t.cClamp == clamp && t.cOut == out) return;
    shaderChange();
    t.cOp = u8(op); t.cBias = u8(bias); t.cScale = u8(scale); t.cClamp = u8(clamp); t.cOut = u8(out);
}
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
    ++stats.apiCalls;
    if (u32(stage) >= 16) return;
    TevStage& t = st.stage[stage];
    if (t.aOp == op && t.aBias == bias && t.aScale == scale && t.aClamp == clamp && t.aOut == out) return;
    shaderChange();
    t.aOp = u8(op); t.aBias = u8(bias); t.aScale = u8(scale); t.aClamp = u8(clamp); t.aOut = u8(out);
}
void GXSetTevOp(GXTevStageID stage, GXTevMode mode) {
    ++stats.apiCalls;
    // The first stage has no earlier result, so it takes the vertex colour where later stages take
    // the previous output. Repeating a mode over several stages thus forms a chain.
    GXTevColorArg prevC = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    GXTevAlphaArg prevA = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    switch (mode) {
    case GX_MODULATE:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, prevC, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, prevA, GX_CA_ZERO);
        break;
    case GX_DECAL:
        // Mixes from the previous colour to the texture by the texture's alpha and passes the
        // previous alpha on unchanged.
        GXSetTevColorIn(stage, prevC, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, prevA);
        break;
    case GX_BLEND:
        GXSetTevColorIn(stage, prevC, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, prevA, GX_CA_ZERO);
        break;
    case GX_REPLACE:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        break;
    default:
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, prevC);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, prevA);
        break;
    }
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}
void GXSetTevColor(GXTevRegID reg, GXColor color) {
    ++stats.apiCalls;
    f32 v[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    // The register number is tested first, so the comparison never indexes outside the table.
    if (u32(reg) >= 4 || !differs(st.tevReg[reg], v)) return;
    uniformChange();
    memcpy(st.tevReg[reg], v, sizeof v);
}
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 color) {
    ++stats.apiCalls;
    // Signed ten-bit values share the scale of the 8-bit ones and may leave 0 to 1: -255 becomes
    // -1.0 and 510 becomes 2.0. Stages with clamping off keep such values.
    f32 v[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    if (u32(reg) >= 4 || !differs(st.tevReg[reg], v)) return;
    uniformChange();
    memcpy(st.tevReg[reg], v, sizeof v);
}
void GXSetTevKColor(GXTevKColorID id, GXColor color) {
    ++stats.apiCalls;
    if (u32(id) >= 4 || !differs(st.kcolor[id], color)) return;
    uniformChange();
    st.kcolor[id] = color;
}
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel) {
    ++stats.apiCalls;
    if (u32(stage) >= 16 || st.stage[stage].kcsel == sel) return;
    shaderChange();
    st.stage[stage].kcsel = u8(sel);
}
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel) {
    ++stats.apiCalls;
    if (u32(stage) >= 16 || st.stage[stage].kasel == sel) return;
    shaderChange();
    st.stage[stage].kasel = u8(sel);
}

// ===========================================================================
// Pixel pipeline

void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1) {
    ++stats.apiCalls;
    if (st.alphaComp0 == comp0 && st.alphaRef0 == ref0 && st.alphaOp == op && st.alphaComp1 == comp1 &&
        st.alphaRef1 == ref1)
        return;
    // The compare functions and their operator are in the shader text, but the references are
    // uniforms, so a fade that moves only a reference keeps its program.
    if (st.alphaComp0 != comp0 || st.alphaOp != op || st.alphaComp1 != comp1) shaderChange();
    else uniformChange();
    // Covers the first branch, where shaderChange leaves the version alone although a reference
    // may have changed too.
    ++uniformVersion;
    st.alphaComp0 = u8(comp0); st.alphaRef0 = ref0; st.alphaOp = u8(op); st.alphaComp1 = u8(comp1);
    st.alphaRef1 = ref1;
}
void GXSetZCompLoc(GXBool beforeTex) {
    ++stats.apiCalls;
    // A discarded fragment never writes depth here, which is what the
    // compare after texturing gives; before texturing only changes timing.
    ++stats.stateCalls;
    st.zCompLoc = beforeTex;
}
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable) {
    ++stats.apiCalls;
    if (st.zEnable == compareEnable && st.zFunc == func && st.zUpdate == updateEnable) return;
    stateChange();
    st.zEnable = compareEnable; st.zFunc = u8(func); st.zUpdate = updateEnable;
}
void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op) {
    ++stats.apiCalls;
    if (st.blendType == type && st.blendSrc == src && st.blendDst == dst && st.logicOp == op) return;
    stateChange();
    st.blendType = u8(type); st.blendSrc = u8(src); st.blendDst = u8(dst); st.logicOp = u8(op);
}
void GXSetColorUpdate(GXBool enable) {
    ++stats.apiCalls;
    if (st.colorUpdate == enable) return;
    stateChange();
    st.colorUpdate = enable;
}
void GXSetAlphaUpdate(GXBool enable) {
    ++stats.apiCalls;
    if (st.alphaUpdate == enable) return;
    stateChange();
    st.alphaUpdate = enable;
}
void GXSetDstAlpha(GXBool enable, u8 alpha) {
    ++stats.apiCalls;
    ++stats.stateCalls;
    st.dstAlphaEnable = enable;
    st.dstAlpha = alpha;
}
void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color) {
    ++stats.apiCalls;
    f32 f[4] = {startz, endz, nearz, farz};
    if (st.fogType == type && !differs(st.fog, f) && !differs(st.fogColor, color)) return;
    if (st.fogType != type) shaderChange();
    else uniformChange();
    // Colour and range are uniforms and may change along with the type, so the version is raised
    // whichever branch was taken.
    ++uniformVersion;
    st.fogType = u8(type);
    memcpy(st.fog, f, sizeof f);
    st.fogColor = color;
}
void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt) {
    ++stats.apiCalls;
    if (st.pixFmt == pixFmt && st.zFmt == zFmt) return;
    shaderChange();
    st.pixFmt = u8(pixFmt);
    st.zFmt = u8(zFmt);
    // The write mask for alpha depends on the pixel format, so the fixed state is set again in
    // full before the next draw.
    applied.valid = 0;
}

void GXPokeARGB(u16 x, u16 y, u32 color) {
    ++stats.apiCalls;
    if (!ready || x >= GX_EFB_WIDTH || y >= GX_EFB_HEIGHT) return;
    // Drawing issued before the poke must be in the EFB before it is read back, or sending the
    // copy back later would erase that drawing.
    if (!batch.empty()) flushBatch();
    ensureColorShadow();
    u8* p = &shadowColor[(size_t(y) * GX_EFB_WIDTH + x) * 4];
    // The colour arrives as ARGB and the copy holds RGBA bytes. In formats without alpha the pixel
    // stays opaque, as clearRect leaves it.
    p[0] = u8(color >> 16); p[1] = u8(color >> 8); p[2] = u8(color); p[3] = efbHasAlpha() ? u8(color >> 24) : 255;
    colorShadow = SHADOW_DIRTY;
}
void GXPokeZ(u16 x, u16 y, u32 z) {
    ++stats.apiCalls;
    if (!ready || x >= GX_EFB_WIDTH || y >= GX_EFB_HEIGHT) return;
    if (!batch.empty()) flushBatch();
    ensureDepthShadow();
    z &= 0xFFFFFF;
    // Repeats the top byte at the bottom to widen 24 bits to 32, so the largest depth becomes all
    // ones and reads as 1.0. 0x123456 is stored as 0x12345612 and shifts back to 0x123456.
    shadowDepth[size_t(y) * GX_EFB_WIDTH + x] = (z << 8) | (z >> 16);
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
    // Also drops the CPU copies. A copy kept from before this write would overwrite the block when
    // a later poke is sent back.
    finishForRead();
    HostScope scope;
    GlTimer timer;
    glActiveTexture(GL_TEXTURE0 + 7);
    glBindTexture(GL_TEXTURE_2D, efbColor);
    boundTex[7] = efbColor;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Lets GL step over the parts of each source row that were cut off. With x = -10 and w = 100,
    // upload starts at pixel 10 of each row and takes 90. It is reset afterwards because the other
    // uploads expect tightly packed rows.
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
    // The result is cleared first, so pixels outside the EFB come back as zero while the others
    // keep their place in the caller's rectangle.
    memset(rgba, 0, size_t(std::max(0, w)) * std::max(0, h) * 4);
    if (!ready || w <= 0 || h <= 0) return;
    if (!batch.empty()) flushBatch();
    // A CPU copy made by earlier pokes is at least as new as GL's, so it is read directly. This
    // spares an upload and a read-back when pokes and peeks alternate. The flush above has already
    // dropped it if there was drawing to do.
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
    // GL reads the clipped rectangle packed, and the rows are then placed at their offset in the
    // caller's wider buffer. The vector is declared after the HostScope, so it is freed while that
    // scope still lasts.
    std::vector<u8> tmp(size_t(x1 - x0) * (y1 - y0) * 4);
    readColorRect(x0, y0, x1 - x0, y1 - y0, tmp.data());
    for (int j = y0; j < y1; ++j)
        memcpy(rgba + (size_t(j - y) * w + (x0 - x)) * 4, &tmp[size_t(j - y0) * (x1 - x0) * 4], size_t(x1 - x0) * 4);
}

void gxReadEfbDepth(int x, int y, int w, int h, u32* depth) {
    for (int i = 0; i < w * h; ++i) depth[i] = 0;
    if (!ready || w <= 0 || h <= 0) return;
    if (!batch.empty()) flushBatch();
    // Unlike the colour read this always makes the CPU copy, so a row of depth peeks with no
    // drawing between them costs one read-back.
    ensureDepthShadow();
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx < 0 || sy < 0 || sx >= GX_EFB_WIDTH || sy >= GX_EFB_HEIGHT) continue;
            depth[size_t(j) * w + i] = shadowDepth[size_t(sy) * GX_EFB_WIDTH + sx] >> 8;
        }
}

// ===========================================================================
// Copies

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
    // Uses the height from GXSetDispCopySrc, so the source has to be set before the scale for the
    // returned line count to be right.
    return u32(f32(st.dispSrc[3]) * st.yScale);
}
void GXSetCopyFilter(GXBool, const u8[12][2], GXBool vf, const u8 vfilter[7]) {
    ++stats.apiCalls;
    st.copyVf = vf;
    // The weights are replaced only when the filter is on. With it off GXCopyDisp ignores them and
    // takes each line alone at weight 64.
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
    // Two pixels share one pair of colour values in the output, so an odd width loses its last
    // column.
    const u32 outW = u32(w) & ~1u;
    f32 gammaExp = st.gamma == GX_GM_1_7 ? 1.0f / 1.7f : st.gamma == GX_GM_2_2 ? 1.0f / 2.2f : 1.0f;
    u8 gammaLut[256];
    for (int i = 0; i < 256; ++i) gammaLut[i] = u8(std::lround(255.0 * std::pow(i / 255.0, double(gammaExp))));
    u8* out = static_cast<u8*>(dest);
    std::vector<u8> row(size_t(w) * 4);
    for (u32 oy = 0; oy < outH; ++oy) {
        int y = std::min<int>(h - 1, int(f32(oy) / st.yScale));
        // The first and last lines have no neighbour on one side and use themselves instead, which
        // keeps the sum of weights the same at the edges.
        int ya = std::max(0, y - 1), yb = std::min(h - 1, y + 1);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                int v = wUp * src[(size_t(ya) * w + x) * 4 + c] + wMid * src[(size_t(y) * w + x) * 4 + c] +
                        wDown * src[(size_t(yb) * w + x) * 4 + c];
                // Adding 32 before the shift rounds to nearest. The clamp keeps the table index in
                // range when the seven weights add up to more than 64.
                row[size_t(x) * 4 + c] = gammaLut[clampByte((v + 32) >> 6)];
            }
        }
        u8* o = out + size_t(oy) * outW * 2;
        for (u32 x = 0; x + 1 < outW + 1 && x < outW; x += 2) {
            const u8* a = &row[size_t(x) * 4];
            const u8* b = &row[size_t(x + 1) * 4];
            double y0 = 0.299 * a[0] + 0.587 * a[1] + 0.114 * a[2];
            double y1 = 0.299 * b[0] + 0.587 * b[1] + 0.114 * b[2];
            // Colour is averaged over the two pixels while each keeps its own brightness, so the
            // four bytes are Y0, Cb, Y1, Cr. Two white pixels give 255, 128, 255, 128. gxXfbToRGBA
            // undoes this order.
            double r = (a[0] + b[0]) * 0.5, g = (a[1] + b[1]) * 0.5, bl = (a[2] + b[2]) * 0.5;
            double cb = 128.0 - 0.168736 * r - 0.331264 * g + 0.5 * bl;
            double cr = 128.0 + 0.5 * r - 0.418688 * g - 0.081312 * bl;
            o[x * 2 + 0] = clampByte(int(std::lround(y0)));
            o[x * 2 + 1] = clampByte(int(std::lround(cb)));
            o[x * 2 + 2] = clampByte(int(std::lround(y1)));
            o[x * 2 + 3] = clampByte(int(std::lround(cr)));
        }
    }
    // Remembered for gxPresentFrame, which falls back on the size of the latest copy when it is
    // called without one.
    lastXfbWidth = outW;
    lastXfbHeight = outH;
    // The clear comes after the pixels were read, so the copy shows the finished frame.
    // readColorRect binds the EFB for reading only, hence the full bind before clearing.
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
    // A format without alpha has no meaningful value in GL's alpha channel, so a copy to a texture
    // with alpha comes out opaque.
    if (!efbHasAlpha())
        for (size_t i = 3; i < src.size(); i += 4) src[i] = 255;
    // The texture image: the copied rectangle (halved by the box filter) in
    // its top-left corner; texels beyond it stay as the texture had them.
    std::vector<u8> img(size_t(tw) * th * 4);
    u32 bytes = GXGetTexBufferSize(u16(tw), u16(th), st.texDstFmt, GX_FALSE, 0);
    // The destination is decoded first because the encoder writes the whole image. A copy smaller
    // than the texture then leaves the remaining texels as they were, apart from being encoded
    // again. Formats the decoder does not know end the copy before dest is touched.
    if (!gxDecodeTexture(st.texDstFmt, u16(tw), u16(th), dest, nullptr, 0, 0, img.data())) {
        hostDebugWrite("GX: texture copy to an unsupported format; ignored\n");
        return;
    }
    // Rounding down keeps the 2 x 2 blocks inside the source: for a width of 5, cw is 2 and the
    // last column read is 3.
    const int cw = st.texDstMip ? w / 2 : w, ch = st.texDstMip ? h / 2 : h;
    for (int y = 0; y < std::min(ch, th); ++y) {
        for (int x = 0; x < std::min(cw, tw); ++x) {
            u8* o = &img[(size_t(y) * tw + x) * 4];
            if (st.texDstMip) {
                for (int c = 0; c < 4; ++c) {
                    int sum = src[(size_t(2 * y) * w + 2 * x) * 4 + c] + src[(size_t(2 * y) * w + 2 * x + 1) * 4 + c] +
                              src[(size_t(2 * y + 1) * w + 2 * x) * 4 + c] +
                              src[(size_t(2 * y + 1) * w + 2 * x + 1) * 4 + c];
                    // Adds 2 before dividing by 4 to round to nearest, so 1, 2, 2, 2 gives 2 and
                    // not 1.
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
        // Two byte ranges overlap when each starts before the other ends. Such entries are hashed
        // again at their next use, even within this frame, so a texture drawn right after the copy
        // shows the new picture.
        if (b < d0 + bytes && d0 < b + kv.second.bytes) kv.second.checkedFrame = ~0ull;
    }
    if (clear) {
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        clearRect(sx, sy, w, h, st.copyClearColor, st.copyClearZ);
    }
}

// ===========================================================================
// External frame buffer and presentation

void gxXfbToRGBA(const void* xfb, u32 width, u32 height, u8* rgba) {
    // Each group of four bytes gives two pixels that share Cb and Cr. These are the inverse
    // factors of the ones in GXCopyDisp, and clampByte catches sums that leave the byte range.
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
    // Opaque black everywhere first, so the bars above and below a short picture, or the whole
    // screen when there is no frame, are valid pixels.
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
            // Maps pixel centres, not edges, so the picture is not shifted. With width 512, column
            // 100 falls at 79.9 and blends 10 percent of pixel 79 with 90 percent of pixel 80. At
            // the left edge the result is below zero and the clamps select pixel 0 alone.
            f32 fx = (ox + 0.5f) * f32(width) / 640.0f - 0.5f;
            int x0 = std::clamp(int(std::floor(fx)), 0, int(width) - 1);
            int x1 = std::min(x0 + 1, int(width) - 1);
            f32 t = std::clamp(fx - f32(x0), 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c)
                o[ox * 4 + c] = clampByte(int(std::lround(row[x0 * 4 + c] * (1 - t) + row[x1 * 4 + c] * t)));
        }
    }
    HostScope scope;
    // rgba was declared before this scope and would be destroyed after it ends. Swapping with an
    // empty vector frees its memory while a HostScope is active, as it was when the memory was
    // allocated.
    std::vector<u8>().swap(rgba);
}

void gxPresentFrame(const void* xfb, u32 width, u32 height) {
    static u64 frameNumber = 0;
    ++frameNumber;
    // Runs before any early return, because the texture cache relies on the frame number moving on
    // even when nothing is shown or dumped.
    gxi::nextFrame();
    if (width == 0 || height == 0) {
        width = lastXfbWidth;
        height = lastXfbHeight;
    }
    if (width > 640) width = lastXfbWidth;
    const std::string& dir = hostOptions().dumpFramesDir;
    bool window = gxi::hasWindow();
    if (dir.empty() && !window) return;
    // Allocated once and kept for the life of the program. If this fails the frame is skipped and
    // the next one tries again.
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
        // Drawing to the window uses the same GL context, so the recorded fixed state and texture
        // bindings may no longer hold. The EFB and its viewport are bound again here because
        // flushBatch expects them and does not set them.
        applied.valid = 0;
        HostScope scope;
        glBindFramebuffer(GL_FRAMEBUFFER, efbFbo);
        glViewport(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT);
        // A value that no texture name is expected to have, so every unit is bound again when it
        // is next used.
        for (GLuint& b : boundTex) b = ~0u;
    }
}
