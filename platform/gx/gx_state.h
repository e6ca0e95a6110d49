// State of the GX stand-in, shared by the source files that implement it:
// the registers the API records, the vertex batch waiting for its GL draw,
// the GL objects of the embedded frame buffer, the GL state last applied,
// the texture decode cache and the CPU copy of the EFB for pokes, with the
// internal functions one file calls in another. The variables are defined
// in gx_state.cpp.
//
// Drawing is batched: vertices are decoded from their big-endian stream into
// float records, each once, with the indices of the triangles, lines or
// points they make, and collected until a state change that matters (or a
// copy, peek or sync) flushes them in one indexed GL draw. That is why every
// setter calls stateChange(), uniformChange() or shaderChange() first; they
// stay inline here because the API calls them all the time. The uniforms are
// kept in groups (matrices, viewport, lights...), each with a version that
// its setters advance, so that a draw uploads only the groups that changed
// since the program last had them.
//
// The files of the stand-in:
//   gx_api_setup.cpp      render modes, GXInit, flush and sync, host counters
//   gx_api_vertex.cpp     vertex formats, immediate mode, the host's triangles
//   gx_list_cache.cpp     display lists, decoded once into GL buffers
//   gx_api_transform.cpp  matrices, viewport, scissor, culling
//   gx_api_lighting.cpp   colour channels and lights
//   gx_api_texture.cpp    texture coordinate generation, texture and TLUT objects
//   gx_api_tev.cpp        TEV stages and registers
//   gx_api_pixel.cpp      alpha and depth compare, blending, masks, fog, pixel format
//   gx_vertex_decode.cpp  vertex streams decoded into the batch
//   gx_shader.cpp         shaders generated from the state, program cache, uniforms
//   gx_texture_cache.cpp  textures decoded for the TEV stages and bound
//   gx_draw.cpp           the batch drawn, with the GL fixed-function state
//   gx_efb.cpp            EFB reads, pokes, peeks and clears
//   gx_copy.cpp           display and texture copies out of the EFB
//   gx_present.cpp        the external frame buffer shown, saved as PNG
//   gx_texture.cpp        texture formats: sizes, decoding, encoding
//   gx_context.cpp        the GL context and the window (gx_internal.h)
//   gx_thp.cpp, gx_png.cpp  movie frames into the EFB, PNG writing
//
// Only the GX sources include this header (it brings in OpenGL); the rest of
// the program sees gx.h, and gx_internal.h holds the few internals the host's
// own frame code shares.
#pragma once
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/gx/gx_internal.h"

namespace gxi {

// ---------------------------------------------------------------------------
// Register state (gx_state.cpp)

struct AttrFmt {
    u8 cnt = 1, type = GX_F32, frac = 0;
};

struct ChanCtrl {
    u8 enable = 0, ambSrc = GX_SRC_REG, matSrc = GX_SRC_REG, lightMask = 0, diffFn = GX_DF_NONE, attnFn = GX_AF_NONE;
};

struct TexGen {
    u8 func = GX_TG_MTX2x4, src = GX_TG_TEX0;
    u32 mtx = GX_IDENTITY;
};

struct TevStage {
    u8 coord = GX_TEXCOORD_NULL, map = GX_TEXMAP_NULL, chan = GX_COLOR_NULL;
    u8 cIn[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC};
    u8 aIn[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA};
    u8 cOp = 0, cBias = 0, cScale = 0, cClamp = 1, cOut = 0;
    u8 aOp = 0, aBias = 0, aScale = 0, aClamp = 1, aOut = 0;
    u8 kcsel = GX_TEV_KCSEL_1, kasel = GX_TEV_KASEL_1;
};

struct LoadedTex {
    GXTexObj obj{};
    bool valid = false;
};
struct TlutSlot {
    GXTlutObj obj{};
    bool valid = false;
};

struct Vertex {
    f32 pos[3];
    f32 nrm[3];
    f32 clr[4];
    f32 tex[2][2];
};
static_assert(sizeof(Vertex) == 14 * sizeof(f32), "a vertex record has no padding");

enum PrimClass { PRIM_TRIANGLES, PRIM_LINES, PRIM_POINTS };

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
    u32 curMtx = 0;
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
    u8 vfilter[7] = {0, 0, 21, 22, 21, 0, 0};
    u8 gamma = GX_GM_1_0;
    GXColor copyClearColor = {0, 0, 0, 0};
    u32 copyClearZ = 0xFFFFFF;
    u16 texSrc[4] = {0, 0, 0, 0};
    u16 texDst[2] = {0, 0};
    u32 texDstFmt = GX_TF_RGB565;
    u8 texDstMip = 0;
};

extern State st;
extern GXHostStats stats;
extern bool ready;

// Immediate-mode primitive being received. When every attribute of the
// format is sent directly as the back end sends it (F32 positions, normals
// and texture coordinates, RGBA8 colours), the values go straight into
// vertex records (native); otherwise, or from the first call that does not
// fit, they are collected as the big-endian stream a display list holds.
struct Immediate {
    bool active = false;
    u8 prim = 0, fmt = 0;
    u16 count = 0;
    u32 vtxSize = 0;
    size_t fill = 0;
    std::vector<u8> bytes;
    bool native = false;
    u8 steps[GX_VA_MAX_ATTR] = {};  // attributes of a native vertex, in order
    int stepCount = 0, step = 0;
    u32 vertex = 0;
    std::vector<Vertex> verts;
};
extern Immediate imm;

// The batch: its vertices, each once, and the indices of its primitives
// into them.
extern std::vector<Vertex> batch;
extern std::vector<u32> batchIndices;
extern PrimClass batchPrim;

// GL objects: the EFB's framebuffer and attachments, the vertex array and
// the ring buffer of vertices and indices with its capacity (made by
// GXInit).
extern GLuint efbFbo, efbColor, efbDepth;
extern GLuint vertexArray, vertexBuffer;
extern size_t vboCapacity;

// The groups of uniforms, each uploaded on its own when it changed.
enum UniformGroup {
    U_MATRICES,     // the current position and normal matrices, the projection
    U_VIEWPORT,     // viewport, jitter and scissor offset; the depth range
    U_TEXMTX,       // the texture matrices the coordinate generators use
    U_LIGHTS,       // the eight light objects
    U_CHAN_COLORS,  // ambient and material colours
    U_TEV_COLORS,   // TEV registers and constant colours
    U_ALPHA_REF,    // the alpha compare's references
    U_FOG,          // fog type, range and colour
    U_GROUPS
};

// Shader programs (gx_shader.cpp makes and caches them, one per key).
struct Program {
    GLuint id = 0;
    GLint uPosMtx, uNrmMtx, uProj, uVp, uDepthMap, uTexMtx, uLightColor, uLightPos, uLightDir, uLightA, uLightK,
        uAmb, uMat, uTevReg, uKColor, uAlphaRef, uFogColor, uFog;
    u64 uploaded[U_GROUPS];  // the version of each group the program holds
    Program() {
        for (u64& v : uploaded) v = ~0ull;
    }
};
extern Program* currentProgram;
extern bool shaderDirty;
extern u64 uniformVersions[U_GROUPS];

// Applied GL fixed-function state, to skip redundant GL calls.
struct Applied {
    int valid = 0;
    u8 blendType, blendSrc, blendDst, zEnable, zFunc, zUpdate, cull, colorMask, alphaMask;
    u32 scissor[4];
};
extern Applied applied;

// Texture decode cache.
// Compared and hashed byte by byte: every byte is a member (no padding), so
// that a copy of a key is equal to it.
struct TexKey {
    const void* image;
    const void* tlut;
    u32 format, width, height;
    u32 tlutFormat, tlutEntries;
    u32 unused;
    bool operator==(const TexKey& o) const { return memcmp(this, &o, sizeof(TexKey)) == 0; }
};
static_assert(sizeof(TexKey) == 2 * sizeof(void*) + 6 * sizeof(u32), "no padding in a texture key");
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
    u64 checkedFrame = ~0ull;
    u32 bytes = 0;
    // The GL texture holds a texture copy that main memory does not hold
    // yet (gx_copy.cpp): it is the texture's content until the copy lands.
    bool ahead = false;
    // Every texel the same, each channel 0 or 255: kFlatTexture with a bit
    // per channel at 255 (red 1, green 2, blue 4, alpha 8); else 0.
    u8 flat = 0;
};
constexpr u8 kFlatTexture = 0x10;
extern std::unordered_map<TexKey, TexEntry, TexKeyHash> texCache;
extern u64 frameCounter;
extern GLuint boundTex[8];

// gx_texture_cache.cpp: the hash the cache keeps of a texture's bytes; the
// entry of a texture object with its GL texture brought in line with the
// bytes in memory (decoded again when they changed; checked now whatever
// this frame's check said when recheck holds); the key of a texture
// object.
u64 textureHash(const void* data, size_t n);
TexEntry& cachedTexture(const GXTexObj& obj, bool recheck);
TexKey textureKey(const GXTexObj& obj);

// CPU shadow of the EFB for pokes.
enum ShadowState { SHADOW_NONE, SHADOW_CLEAN, SHADOW_DIRTY };
extern std::vector<u8> shadowColor;
extern std::vector<u32> shadowDepth;
extern ShadowState colorShadow, depthShadow;

// gx_copy.cpp: the display copy waiting for its conversion lands in xfb's
// memory (any buffer when xfb is null).
void finishDisplayCopy(const void* xfb);
// Texture copies done by GL wait in their cached textures until their
// memory is read (landTextureCopies, gx_internal.h); landAllTextureCopies
// writes every one into memory now, dropTextureCopies forgets them
// unwritten (GXInit).
void landAllTextureCopies();
void dropTextureCopies();
// Texture copies by GL (the default) or read back and converted by the
// processor (gxSetTextureCopiesOnGpu).
extern bool textureCopiesOnGpu;

// Last display copy, for the present hook when VI passes no size.
extern u32 lastXfbWidth, lastXfbHeight;

struct GlTimer {
    double start;
    GlTimer() : start(gxi::nowSeconds()) {}
    ~GlTimer() { stats.glSeconds += gxi::nowSeconds() - start; }
};

// ---------------------------------------------------------------------------
// The pieces of the pipeline, by file

// gx_vertex_decode.cpp: bytes of one vertex of a format in the stream, and a
// whole primitive decoded and appended to the batch.
u32 vertexSize(u32 fmtIndex);
void emitPrimitive(u8 prim, u32 fmtIndex, u32 count, const u8* data, u32 vtxSize);
// Decoded vertices of a primitive appended to the batch.
void emitVertices(u8 prim, const Vertex* verts, u32 count);
// The count vertices of a primitive at data decoded into out; false when an
// indexed attribute has no array to read from.
bool decodePrimitive(u32 fmtIndex, u32 count, const u8* data, u32 vtxSize, Vertex* out);
// The class of primitive a GX primitive draws as.
PrimClass primClass(u8 prim);
// The used vertices of a primitive appended to vertices and the indices of
// the independent triangles, lines or points they make to indices (from
// the vertices' new place); returns how many indices it added.
u32 appendPrimitive(u8 prim, const Vertex* verts, u32 count, std::vector<Vertex>& vertices, std::vector<u32>& indices);
// The batch made ready for primitives of a class: drawn first when it holds
// another class.
void beginPrimitives(PrimClass pc);
// The vertex record before any attribute is read.
inline void defaultVertex(Vertex* v) {
    v->pos[0] = v->pos[1] = v->pos[2] = 0;
    v->nrm[0] = v->nrm[1] = 0;
    v->nrm[2] = 1;
    v->clr[0] = v->clr[1] = v->clr[2] = v->clr[3] = 1;
    v->tex[0][0] = v->tex[0][1] = v->tex[1][0] = v->tex[1][1] = 0;
}

inline bool validPrimitive(u8 prim) {
    switch (prim) {
    case GX_POINTS: case GX_LINES: case GX_LINESTRIP: case GX_TRIANGLES:
    case GX_TRIANGLESTRIP: case GX_TRIANGLEFAN: case GX_QUADS: return true;
    default: return false;
    }
}

// gx_shader.cpp: the program of the current state (generated on first use),
// and the state's uniforms into a program: the groups it does not hold yet.
Program* programForState();
void uploadUniforms(Program* p);
// A compiled shader of GLSL source; a source that does not compile is a
// fault of this stand-in: its log and source go to stderr and the run aborts.
GLuint compileShader(GLenum type, const char* src);

// gx_texture_cache.cpp: the textures the TEV stages read, decoded (or found
// in the cache), with what each map's shader reads (resolveTextures: a
// change of flatMaps makes the shader dirty); then bound with their
// samplers (bindTextures).
void resolveTextures();
void bindTextures();
// Per texture map: the flat colour (TexEntry::flat) the shader takes in
// place of sampling it, 0 when it samples. A flat texture samples as its one
// colour, exactly, whatever the coordinates and filter.
extern u8 flatMaps[8];

// gx_draw.cpp: the batch drawn in one GL call, with the program, uniforms,
// fixed-function state and textures it needs; those brought in line with
// the state for a draw of other vertices (inside a host scope); the GL mode
// of a class of primitive.
void flushBatch();
void prepareDraw();
GLenum primMode(PrimClass pc);

// gx_list_cache.cpp: display lists decoded once into GL buffers and drawn
// from them (gxSetDisplayListCache); its per-frame upkeep.
extern bool displayListCacheOn;
void displayListCacheFrame();

// gx_efb.cpp: reads of the EFB, the shadow sent back to GL, clears.
void readColorRect(int x, int y, int w, int h, u8* rgba);
void syncShadowsToGl();
void finishForRead();
// A rectangle of the EFB set to a colour and, with depth, a depth.
void clearRect(int x, int y, int w, int h, GXColor c, u32 z, bool depth = true);

inline bool efbHasAlpha() { return st.pixFmt == GX_PF_RGBA6_Z24; }

// ---------------------------------------------------------------------------
// Helpers of the setters

// A state change that affects drawing: finish the batch drawn so far.
inline void stateChange() {
    ++stats.stateCalls;
    if (!batch.empty()) flushBatch();
}
inline void uniformChange(UniformGroup group) {
    stateChange();
    ++uniformVersions[group];
}
inline void shaderChange() {
    stateChange();
    shaderDirty = true;
}

template <class T>
bool differs(const T& a, const T& b) {
    return memcmp(&a, &b, sizeof(T)) != 0;
}

inline u8 clampByte(int v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); }

// std::lround of V (halves away from zero) for |V| < 2^31, without the call:
// the truncation and the fractional part are both exact in doubles, so the
// result is the same in every case.
inline int roundHalfAway(double v) {
    const int t = int(v);
    const double f = v - double(t);
    return v >= 0 ? t + (f >= 0.5 ? 1 : 0) : t - (f <= -0.5 ? 1 : 0);
}

}  // namespace gxi
