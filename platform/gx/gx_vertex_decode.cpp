// Vertex decoding: the vertices of a primitive read out of their big-endian
// GX stream (immediate-mode bytes or a display list) through the vertex
// descriptor, the attribute formats and the arrays, into float records that
// are appended to the batch, each once, with the indices of the independent
// triangles, lines or points they make.
//
// This is the hot path of drawing: the reading plan of a format is worked
// out once per primitive, then every vertex goes through it. GXBegin with the
// GXPosition... calls, and GXCallDisplayList (gx_api_vertex.cpp) feed it.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gx/gx_state.h"
#include "platform/host/host.h"
#include "platform/os/byteorder.h"

namespace gxi {
namespace {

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
    if (attr == GX_VA_NRM) return (f.cnt == GX_NRM_XYZ ? 3 : 9) * compSize(f.type);
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) return colourSize(f.type);
    if (attr >= GX_VA_TEX0) return (f.cnt == GX_TEX_ST ? 2 : 1) * compSize(f.type);
    return 1;
}

f32 readComp(const u8*& p, u8 type, f32 scale) {
    switch (type) {
    case GX_U8: return f32(*p++) * scale;
    case GX_S8: return f32(s8(*p++)) * scale;
    case GX_U16: { f32 v = f32(byteorder::readBE16(p)) * scale; p += 2; return v; }
    case GX_S16: { f32 v = f32(s16(byteorder::readBE16(p))) * scale; p += 2; return v; }
    default: {
        f32 v = byteorder::readBEFloat(p);
        p += 4;
        return v;
    }
    }
}

void readColour(const u8* p, u8 type, f32* out) {
    switch (type) {
    case GX_RGB565: {
        u16 v = byteorder::readBE16(p);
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
        u16 v = byteorder::readBE16(p);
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
    defaultVertex(v);
    for (int k = 0; k < plan.count; ++k) {
        const DecodeStep& s = plan.steps[k];
        const u8* data = p;
        p += s.size;
        if (s.attr < GX_VA_POS) continue;
        if (s.desc != GX_DIRECT) {
            u32 index = s.desc == GX_INDEX8 ? *data : byteorder::readBE16(data);
            if (!st.arrayBase[s.attr]) return false;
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

}  // namespace

u32 vertexSize(u32 fmtIndex) {
    u32 size = 0;
    for (u32 a = 0; a < GX_VA_MAX_ATTR; ++a) {
        u8 d = st.desc[a];
        if (d == GX_NONE) continue;
        if (a < GX_VA_POS) { size += 1; continue; }
        if (d == GX_DIRECT) size += attrDataSize(fmtIndex, a);
        else size += d == GX_INDEX8 ? 1 : 2;
    }
    return size;
}

void beginPrimitives(PrimClass pc) {
    if (pc == batchPrim) return;
    if (!batch.empty()) flushBatch();
    batchPrim = pc;
}

bool decodePrimitive(u32 fmtIndex, u32 count, const u8* data, u32 vtxSize, Vertex* out) {
    const DecodePlan plan = makePlan(fmtIndex);
    for (u32 i = 0; i < count; ++i)
        if (!decodeVertex(plan, data + size_t(i) * vtxSize, &out[i])) return false;
    return true;
}

// Decodes a whole primitive of count vertices and appends it to the batch.
void emitPrimitive(u8 prim, u32 fmtIndex, u32 count, const u8* data, u32 vtxSize) {
    if (count == 0) return;
    beginPrimitives(primClass(prim));
    static std::vector<Vertex> verts;
    {
        HostScope scope;
        verts.resize(count);
    }
    if (!decodePrimitive(fmtIndex, count, data, vtxSize, verts.data())) {
        hostDebugWrite("GX: indexed vertex attribute without an array; primitive dropped\n");
        return;
    }
    emitVertices(prim, verts.data(), count);
}

PrimClass primClass(u8 prim) {
    if (prim == GX_LINES || prim == GX_LINESTRIP) return PRIM_LINES;
    if (prim == GX_POINTS) return PRIM_POINTS;
    return PRIM_TRIANGLES;
}

// The vertices of a primitive go in once, with the indices of the
// independent triangles, lines or points they make; vertices past the last
// whole triangle, quad or line are left out.
u32 appendPrimitive(u8 prim, const Vertex* verts, u32 count, std::vector<Vertex>& vertices, std::vector<u32>& indices) {
    u32 used = count, added = count;
    switch (prim) {
    case GX_TRIANGLES: used = added = count / 3 * 3; break;
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN:
        used = count < 3 ? 0 : count;
        added = 3 * (used ? count - 2 : 0);
        break;
    case GX_QUADS:
        used = count / 4 * 4;
        added = used / 4 * 6;
        break;
    case GX_LINES: used = added = count / 2 * 2; break;
    case GX_LINESTRIP:
        used = count < 2 ? 0 : count;
        added = 2 * (used ? count - 1 : 0);
        break;
    default: break;
    }
    if (!used) return 0;
    HostScope scope;
    const u32 b = u32(vertices.size());
    vertices.insert(vertices.end(), verts, verts + used);
    const size_t at = indices.size();
    indices.resize(at + added);
    u32* o = indices.data() + at;
    switch (prim) {
    case GX_TRIANGLESTRIP:
        for (u32 i = 2; i < count; ++i) {
            // Every other triangle swaps its first two vertices to keep the winding.
            *o++ = b + i - 2 + (i & 1);
            *o++ = b + i - 1 - (i & 1);
            *o++ = b + i;
        }
        break;
    case GX_TRIANGLEFAN:
        for (u32 i = 2; i < count; ++i) {
            *o++ = b;
            *o++ = b + i - 1;
            *o++ = b + i;
        }
        break;
    case GX_QUADS:
        for (u32 i = 0; i < used; i += 4) {
            *o++ = b + i; *o++ = b + i + 1; *o++ = b + i + 2;
            *o++ = b + i; *o++ = b + i + 2; *o++ = b + i + 3;
        }
        break;
    case GX_LINESTRIP:
        for (u32 i = 1; i < count; ++i) {
            *o++ = b + i - 1;
            *o++ = b + i;
        }
        break;
    default:  // triangles, lines and points: each vertex in turn
        for (u32 i = 0; i < used; ++i) *o++ = b + i;
        break;
    }
    return added;
}

void emitVertices(u8 prim, const Vertex* verts, u32 count) {
    if (count == 0) return;
    beginPrimitives(primClass(prim));
    appendPrimitive(prim, verts, count, batch, batchIndices);
}

}  // namespace gxi
