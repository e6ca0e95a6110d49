// Vertex formats and the ways vertices arrive: immediate mode (GXBegin,
// then GXPosition..., GXNormal..., GXColor... and GXTexCoord... per vertex)
// and the host's indexed triangles from vertex records in its own memory
// (gxTriangles); display lists (GXCallDisplayList) are gx_list_cache.cpp's.
// The immediate-mode values the native path cannot store as they come are
// the big-endian byte stream the console's graphics processor reads:
// immediate mode collects the bytes of a primitive and hands them over when
// the last one arrives; decoding is in gx_vertex_decode.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"
#include "platform/os/byteorder.h"

using namespace gxi;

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
    st.fmt[fmt][attr] = AttrFmt{u8(cnt), u8(type), u8(frac & 31)};
}
void GXSetArray(GXAttr attr, const void* base, u8 stride) {
    ++stats.apiCalls;
    if (u32(attr) >= GX_VA_MAX_ATTR) return;
    stateChange();
    st.arrayBase[attr] = static_cast<const u8*>(base);
    st.arrayStride[attr] = stride;
}

namespace {
// Whether every attribute of the format is direct and of a type the native
// paths store as it comes; fills steps with the attributes, in order.
bool nativeFormat(u32 fmt, u8* steps, int* stepCount) {
    *stepCount = 0;
    for (u32 a = 0; a < GX_VA_MAX_ATTR; ++a) {
        const u8 d = st.desc[a];
        if (d == GX_NONE) continue;
        if (d != GX_DIRECT) return false;
        const AttrFmt& f = st.fmt[fmt][a];
        switch (a) {
        case GX_VA_POS: if (f.type != GX_F32 || f.cnt != GX_POS_XYZ) return false; break;
        case GX_VA_NRM: if (f.type != GX_F32 || f.cnt != GX_NRM_XYZ) return false; break;
        case GX_VA_CLR0: if (f.type != GX_RGBA8) return false; break;
        case GX_VA_TEX0: case GX_VA_TEX1: if (f.type != GX_F32 || f.cnt != GX_TEX_ST) return false; break;
        default: return false;
        }
        steps[(*stepCount)++] = u8(a);
    }
    return *stepCount > 0;
}
}  // namespace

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
    imm.vtxSize = vertexSize(fmt);
    imm.fill = 0;
    imm.native = nativeFormat(fmt, imm.steps, &imm.stepCount);
    imm.step = 0;
    imm.vertex = 0;
    {
        HostScope scope;
        if (imm.native) {
            imm.verts.resize(nverts);
            if (nverts) defaultVertex(&imm.verts[0]);
        } else {
            imm.bytes.resize(size_t(nverts) * imm.vtxSize);
        }
    }
    imm.active = nverts > 0 && imm.vtxSize > 0;
}

void GXEnd() {
    ++stats.apiCalls;
    if (imm.active) hostDebugWrite("GX: GXEnd before all vertices were sent; primitive dropped\n");
    imm.active = false;
}

namespace {
void immPut(const u8* p, size_t n);

// A call that the native path does not take: the values stored so far
// become the stream they stand for, and the primitive goes on as bytes.
void leaveNative() {
    imm.native = false;
    {
        HostScope scope;
        imm.bytes.resize(size_t(imm.count) * imm.vtxSize);
    }
    imm.fill = 0;
    std::vector<Vertex> verts;
    {
        HostScope scope;
        verts.swap(imm.verts);
    }
    const u32 whole = imm.vertex;
    const int partial = imm.step;
    for (u32 i = 0; i <= whole && i < imm.count; ++i) {
        const Vertex& v = verts[i];
        const int steps = i < whole ? imm.stepCount : partial;
        for (int k = 0; k < steps; ++k) {
            u8 b[12];
            switch (imm.steps[k]) {
            case GX_VA_POS: for (int c = 0; c < 3; ++c) byteorder::writeBEFloat(b + 4 * c, v.pos[c]); immPut(b, 12); break;
            case GX_VA_NRM: for (int c = 0; c < 3; ++c) byteorder::writeBEFloat(b + 4 * c, v.nrm[c]); immPut(b, 12); break;
            case GX_VA_CLR0: for (int c = 0; c < 4; ++c) b[c] = u8(std::lround(v.clr[c] * 255.0f)); immPut(b, 4); break;
            default: {
                const int t = imm.steps[k] - GX_VA_TEX0;
                byteorder::writeBEFloat(b, v.tex[t][0]);
                byteorder::writeBEFloat(b + 4, v.tex[t][1]);
                immPut(b, 8);
                break;
            }
            }
        }
    }
    HostScope scope;
    std::vector<Vertex>().swap(verts);
}

// The next attribute of a native vertex, when it is `attr`; false when the
// primitive is not (or no longer) native.
inline Vertex* nativeSlot(u8 attr) {
    if (!imm.active || !imm.native) return nullptr;
    if (imm.steps[imm.step] != attr) {
        leaveNative();
        return nullptr;
    }
    return &imm.verts[imm.vertex];
}
// The attribute was stored: on to the next, and the primitive drawn after
// the last.
inline void nativeNext() {
    if (++imm.step < imm.stepCount) return;
    imm.step = 0;
    if (++imm.vertex < imm.count) {
        defaultVertex(&imm.verts[imm.vertex]);
        return;
    }
    imm.active = false;
    emitVertices(imm.prim, imm.verts.data(), imm.count);
}

void immPut(const u8* p, size_t n) {
    if (!imm.active) return;
    if (imm.native) leaveNative();
    // The primitive's bytes were sized at GXBegin; a value that does not fit
    // whole ends it.
    if (n > imm.bytes.size() - imm.fill) n = imm.bytes.size() - imm.fill;
    memcpy(imm.bytes.data() + imm.fill, p, n);
    imm.fill += n;
    if (imm.fill == imm.bytes.size()) {
        imm.active = false;
        emitPrimitive(imm.prim, imm.fmt, imm.count, imm.bytes.data(), imm.vtxSize);
    }
}
inline void immF32(f32 v) {
    u8 p[4];
    byteorder::writeBEFloat(p, v);
    immPut(p, 4);
}
inline void imm16(u16 v) {
    u8 p[2];
    byteorder::writeBE16(p, v);
    immPut(p, 2);
}
inline void imm8(u8 v) { immPut(&v, 1); }
}  // namespace

void GXPosition3f32(f32 x, f32 y, f32 z) {
    if (Vertex* v = nativeSlot(GX_VA_POS)) {
        v->pos[0] = x; v->pos[1] = y; v->pos[2] = z;
        nativeNext();
        return;
    }
    immF32(x); immF32(y); immF32(z);
}
void GXPosition2f32(f32 x, f32 y) { immF32(x); immF32(y); }
void GXPosition3s16(s16 x, s16 y, s16 z) { imm16(u16(x)); imm16(u16(y)); imm16(u16(z)); }
void GXPosition3u16(u16 x, u16 y, u16 z) { imm16(x); imm16(y); imm16(z); }
void GXPosition3s8(s8 x, s8 y, s8 z) { imm8(u8(x)); imm8(u8(y)); imm8(u8(z)); }
void GXPosition2s16(s16 x, s16 y) { imm16(u16(x)); imm16(u16(y)); }
void GXPosition1x16(u16 index) { imm16(index); }
void GXPosition1x8(u8 index) { imm8(index); }
void GXNormal3f32(f32 x, f32 y, f32 z) {
    if (Vertex* v = nativeSlot(GX_VA_NRM)) {
        v->nrm[0] = x; v->nrm[1] = y; v->nrm[2] = z;
        nativeNext();
        return;
    }
    immF32(x); immF32(y); immF32(z);
}
void GXNormal3s16(s16 x, s16 y, s16 z) { imm16(u16(x)); imm16(u16(y)); imm16(u16(z)); }
void GXNormal3s8(s8 x, s8 y, s8 z) { imm8(u8(x)); imm8(u8(y)); imm8(u8(z)); }
void GXColor4u8(u8 r, u8 g, u8 b, u8 a) {
    if (Vertex* v = nativeSlot(GX_VA_CLR0)) {
        v->clr[0] = f32(r) / 255.0f; v->clr[1] = f32(g) / 255.0f; v->clr[2] = f32(b) / 255.0f; v->clr[3] = f32(a) / 255.0f;
        nativeNext();
        return;
    }
    u8 p[4] = {r, g, b, a};
    immPut(p, 4);
}
void GXColor3u8(u8 r, u8 g, u8 b) { u8 p[3] = {r, g, b}; immPut(p, 3); }
void GXColor1u32(u32 c) { u8 p[4]; byteorder::writeBE32(p, c); immPut(p, 4); }
void GXColor1u16(u16 c) { imm16(c); }
void GXTexCoord2f32(f32 s, f32 t) {
    if (imm.active && imm.native) {
        const u8 attr = imm.steps[imm.step];
        if (attr == GX_VA_TEX0 || attr == GX_VA_TEX1) {
            Vertex& v = imm.verts[imm.vertex];
            v.tex[attr - GX_VA_TEX0][0] = s;
            v.tex[attr - GX_VA_TEX0][1] = t;
            nativeNext();
            return;
        }
        leaveNative();
    }
    immF32(s); immF32(t);
}
void GXTexCoord2s16(s16 s, s16 t) { imm16(u16(s)); imm16(u16(t)); }
void GXTexCoord2u16(u16 s, u16 t) { imm16(s); imm16(t); }
void GXTexCoord2s8(s8 s, s8 t) { imm8(u8(s)); imm8(u8(t)); }
void GXTexCoord1f32(f32 s) { immF32(s); }

void gxTriangles(GXVtxFmt fmt, const void* vertices, u32 vertexCount, const GXHostVertexLayout& layout,
                 const u16* indices, u32 triangles) {
    ++stats.apiCalls;
    if (imm.active) hostDebugWrite("GX: GXBegin before the previous primitive was complete\n");
    imm.active = false;
    if (triangles == 0) return;
    u8 steps[GX_VA_MAX_ATTR];
    int stepCount = 0;
    bool ok = vertices && indices && u32(fmt) < GX_MAX_VTXFMT && nativeFormat(fmt, steps, &stepCount);
    // The record offset of each attribute the format lists; -1 for the rest.
    s32 pos = -1, nrm = -1, clr = -1, tex[2] = {-1, -1};
    for (int k = 0; ok && k < stepCount; ++k) {
        switch (steps[k]) {
        case GX_VA_POS: ok = (pos = layout.pos) >= 0; break;
        case GX_VA_NRM: ok = (nrm = layout.nrm) >= 0; break;
        case GX_VA_CLR0: ok = (clr = layout.clr) >= 0; break;
        case GX_VA_TEX0: ok = (tex[0] = layout.tex0) >= 0; break;
        default: ok = (tex[1] = layout.tex1) >= 0; break;
        }
    }
    if (!ok) {
        hostDebugWrite("GX: gxTriangles without the attributes the vertex format lists; nothing drawn\n");
        return;
    }
    const u32 n = 3 * triangles;
    u32 lo = 0xFFFF, hi = 0;
    for (u32 i = 0; i < n; ++i) {
        lo = std::min<u32>(lo, indices[i]);
        hi = std::max<u32>(hi, indices[i]);
    }
    if (hi >= vertexCount) {
        hostDebugWrite("GX: gxTriangles with an index past its vertices; nothing drawn\n");
        return;
    }
    beginPrimitives(PRIM_TRIANGLES);
    HostScope scope;
    // The vertices the indices reach, each once, as the immediate calls
    // would store them.
    Vertex blank;
    defaultVertex(&blank);
    const u32 base = u32(batch.size());
    batch.resize(base + (hi - lo + 1));
    Vertex* o = batch.data() + base;
    const u8* record = static_cast<const u8*>(vertices) + size_t(lo) * layout.stride;
    for (u32 v = lo; v <= hi; ++v, ++o, record += layout.stride) {
        *o = blank;
        if (pos >= 0) memcpy(o->pos, record + pos, sizeof o->pos);
        if (nrm >= 0) memcpy(o->nrm, record + nrm, sizeof o->nrm);
        if (clr >= 0) {
            u32 c;
            memcpy(&c, record + clr, 4);
            o->clr[0] = f32(u8(c >> 16)) / 255.0f; o->clr[1] = f32(u8(c >> 8)) / 255.0f;
            o->clr[2] = f32(u8(c)) / 255.0f; o->clr[3] = f32(u8(c >> 24)) / 255.0f;
        }
        if (tex[0] >= 0) memcpy(o->tex[0], record + tex[0], sizeof o->tex[0]);
        if (tex[1] >= 0) memcpy(o->tex[1], record + tex[1], sizeof o->tex[1]);
    }
    const size_t at = batchIndices.size();
    batchIndices.resize(at + n);
    u32* out = batchIndices.data() + at;
    for (u32 i = 0; i < n; ++i) out[i] = base + indices[i] - lo;
}
