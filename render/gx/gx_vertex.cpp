// GX back end: vertex formats, the facade's polygon lists (their vertices
// and indices handed to the stand-in as they are, for indexed draws), and
// the packed vertex data of render packets (display lists, indexed 13-byte
// vertices and bone-weighted vertices skinned on the processor).
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/os/byteorder.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/gtfo.h"

namespace {
// The format index set last, which attr also uses as its slot; -1 matches no index, so the first
// call to setVertexFormat gets past its early return.
int lastFormat = -1;
// Shifts of the last packet header in the order position, normal, texture; all ones after a format
// was set without a header.
u32 lastShifts[3] = {~0u, ~0u, ~0u};
u32 lastEncoding = ~0u;

// Describes one attribute as sent inline in the vertex stream. It writes to slot lastFormat, so
// setVertexFormat must store the new index before calling it.
void attr(GXAttr a, GXCompCnt cnt, GXCompType type, u32 frac) {
    GXSetVtxDesc(a, GX_DIRECT);
    GXSetVtxAttrFmt(GXVtxFmt(lastFormat), a, cnt, type, u8(frac));
}

// Counts the triangles whose three indices are below vertexCount; warns once
// for a list with bad indices.
int validTriangles(const unsigned short* indices, int triangleCount, int vertexCount, const char* what) {
    // A null or empty list counts as zero triangles without a warning, and the draw helpers then
    // send nothing.
    if (!indices || triangleCount <= 0) return 0;
    int good = 0;
    for (int t = 0; t < triangleCount; ++t) {
        const unsigned short* i = indices + 3 * t;
        // The indices are promoted to int for the comparison, so a vertexCount of zero or less
        // rejects each triangle.
        if (i[0] < vertexCount && i[1] < vertexCount && i[2] < vertexCount) ++good;
    }
    if (good != triangleCount)
        debugPrintf("%s: %d triangles with a vertex index outside 0..%d skipped\n", what, triangleCount - good,
                    vertexCount - 1);
    return good;
}

// Sends the valid triangles of an index list, starting a new GXBegin before
// the 16-bit vertex count of one would overflow.
template <class SendVertex>
void sendTriangles(GXVtxFmt fmt, const unsigned short* indices, int triangleCount, int vertexCount, int good,
                   SendVertex send, const bool* vertexOk = nullptr) {
    const int perBegin = 21845;  // 3 x 21845 = 65535 vertices
    // good must be exactly the number of triangles that pass the two tests below. It sizes each
    // GXBegin, and too high a count would leave a primitive short of its promised vertices.
    int left = good, inBegin = 0;
    for (int t = 0; t < triangleCount && left > 0; ++t) {
        const unsigned short* i = indices + 3 * t;
        if (i[0] >= vertexCount || i[1] >= vertexCount || i[2] >= vertexCount) continue;
        // This comes after the range test because the indices are used to look up vertexOk.
        if (vertexOk && !(vertexOk[i[0]] && vertexOk[i[1]] && vertexOk[i[2]])) continue;
        if (inBegin == 0) {
            // With 30000 valid triangles the first GXBegin announces 65535 vertices, and the
            // second takes the remaining 8155 triangles as 24465 vertices.
            inBegin = left < perBegin ? left : perBegin;
            GXBegin(GX_TRIANGLES, fmt, u16(3 * inBegin));
        }
        send(i[0]);
        send(i[1]);
        send(i[2]);
        --left;
        if (--inBegin == 0) GXEnd();
    }
}

// Where the facade's vertex records hold their attributes, for the
// stand-in's indexed triangles.
constexpr GXHostVertexLayout kSVertexLayout = {sizeof(SVertex), s32(offsetof(SVertex, x)), s32(offsetof(SVertex, nx)),
                                               -1, s32(offsetof(SVertex, u)), -1};
// The -1 stands where kSVertexLayout has its normal offset: these records carry a colour instead.
constexpr GXHostVertexLayout kD3DLLayout = {sizeof(SD3DLVertex), s32(offsetof(SD3DLVertex, x)), -1,
                                            s32(offsetof(SD3DLVertex, color)), s32(offsetof(SD3DLVertex, u)), -1};
constexpr GXHostVertexLayout kD3DTLLayout = {sizeof(SD3DTLVertex), s32(offsetof(SD3DTLVertex, x)), -1,
                                             s32(offsetof(SD3DTLVertex, color)), s32(offsetof(SD3DTLVertex, u)), -1};

// Draws the valid triangles of an index list (good of them, see
// validTriangles) as indexed triangles: the list as it is when every
// triangle is valid, else the valid ones gathered a block at a time. The
// picture is the one sendTriangles gives.
void drawTriangles(GXVtxFmt fmt, const void* vertices, int vertexCount, const GXHostVertexLayout& layout,
                   const unsigned short* indices, int triangleCount, int good, const bool* vertexOk = nullptr) {
    if (good <= 0) return;
    // The caller's list goes through untouched only if no vertexOk is given; with one, each
    // triangle is tested again below even if all are good.
    if (good == triangleCount && !vertexOk) {
        gxTriangles(fmt, vertices, u32(vertexCount), layout, indices, u32(good));
        return;
    }
    constexpr int kBlock = 1024;
    u16 kept[3 * kBlock];
    int inBlock = 0;
    for (int t = 0; t < triangleCount; ++t) {
        const unsigned short* i = indices + 3 * t;
        if (i[0] >= vertexCount || i[1] >= vertexCount || i[2] >= vertexCount) continue;
        if (vertexOk && !(vertexOk[i[0]] && vertexOk[i[1]] && vertexOk[i[2]])) continue;
        memcpy(kept + 3 * inBlock, i, 3 * sizeof(u16));
        // A full block is drawn and the buffer reused, so 2500 valid triangles go out as 1024,
        // 1024 and 452.
        if (++inBlock == kBlock) {
            gxTriangles(fmt, vertices, u32(vertexCount), layout, kept, u32(inBlock));
            inBlock = 0;
        }
    }
    // Draws the last, partly filled block; the test avoids an empty draw when the count is a
    // multiple of 1024.
    if (inBlock) gxTriangles(fmt, vertices, u32(vertexCount), layout, kept, u32(inBlock));
}

void orthoProjection(Mtx44 m, float t, float b, float l, float r, float n, float f) {
    // x l..r and y t..b to -1..1 (t at +1); view z -n to -1 and -f to 0.
    memset(m, 0, sizeof(Mtx44));
    // With l = 0 and r = 640 the scale is 1/320 and the offset -1, so x = 320 lands at 0.
    m[0][0] = 2.0f / (r - l);
    m[0][3] = -(r + l) / (r - l);
    // With t = 0 and b = 480 the scale is negative, -1/240, and the offset 1: y = 0 goes to 1 and
    // y = 480 to -1, which turns y downwards.
    m[1][1] = 2.0f / (t - b);
    m[1][3] = -(t + b) / (t - b);
    // APIDLLpolyListD3DTL passes -zMax as f, so a vertex at z = zMax comes out at 0, the far end
    // of GX clip space. The depth quad of APIDLLclear relies on this.
    m[2][2] = -1.0f / (f - n);
    m[2][3] = -f / (f - n);
    m[3][3] = 1.0f;
}

// Common path of the four display list calls. Kind 0 is kept out of the renderOmniLit branch and
// picks the second argument of setRenderStates; format picks the vertex layout.
int drawPacket(const void* header, const void* displayList, int size, int flags, int kind, int format) {
    if (kind != 0 && multiTextureBlendMode == 10) {
        renderOmniLit(header, displayList, format, flags);
        return 1;
    }
    if (!header || !displayList || size <= 0) return 0;
    setRenderStates(flags, kind == 0 ? 0 : 1);
    // The list holds raw vertex bytes, so the format, with the shifts from this header, has to be
    // in place before the list is called.
    setVertexFormat(format, nullptr, header);
    setLightChannels(format);
    GXFlush();
    GXCallDisplayList(displayList, u32(size));
    return 1;
}
}  // namespace

// Decodes the eight big-endian words, 32 bytes in all, at the start of a packet. The header
// pointer must not be null.
SGCPacketFields readPacketHeader(const void* header) {
    const u8* p = static_cast<const u8*>(header);
    SGCPacketFields f;
    f.displayListSize = byteorder::readBE32(p);
    f.secondSize = byteorder::readBE32(p + 4);
    f.displayListOffset = byteorder::readBE32(p + 8);
    f.kind = byteorder::readBE32(p + 12);
    f.posShift = byteorder::readBE32(p + 16);
    f.normShift = byteorder::readBE32(p + 20);
    f.uvShift = byteorder::readBE32(p + 24);
    f.encoding = byteorder::readBE32(p + 28);
    return f;
}

// Programs the GX slot of the same number as index, and skips the work if the same packet format
// is already set. The second argument is not used.
void setVertexFormat(int index, const void*, const void* header) {
    if (index < 0 || index > 7) GTFO("Unsupported vertex type");
    // Without a header the fields stay zero, so formats 4 to 6 take their encoding 0 branch, all
    // floats.
    SGCPacketFields h = {};
    if (header) h = readPacketHeader(header);
    // The encoding is compared too: equal shifts with another encoding need
    // other attribute types.
    if (header && index == lastFormat && h.posShift == lastShifts[0] && h.normShift == lastShifts[1] &&
        h.uvShift == lastShifts[2] && h.encoding == lastEncoding)
        return;
    lastFormat = index;
    if (header) {
        lastShifts[0] = h.posShift;
        lastShifts[1] = h.normShift;
        lastShifts[2] = h.uvShift;
        lastEncoding = h.encoding;
    } else {
        // Forgets the packet shifts, so that a later packet is not compared with those of an older
        // one.
        lastShifts[0] = lastShifts[1] = lastShifts[2] = ~0u;
        lastEncoding = ~0u;
    }
    // uvShift packs two shifts: 0x0C0A gives 10 for the first texture coordinate and 12 for the
    // second. At shift 10 a stored 1024 means 1.0.
    const u32 pos = h.posShift, nrm = h.normShift, uv0 = h.uvShift & 0xFF, uv1 = (h.uvShift >> 8) & 0xFF;
    // Drops the attributes of the previous format; any left on would make GX read extra bytes from
    // each vertex.
    GXClearVtxDesc();
    switch (index) {
    case 0:
    case 3:
        attr(GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        attr(GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        attr(GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        break;
    case 1:
    case 2:
        attr(GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        attr(GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        attr(GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        break;
    case 4:
        if (h.encoding == 0) {
            attr(GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
            attr(GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
            attr(GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        } else if (h.encoding == 2) {
            attr(GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
            // Encoding 2 keeps float positions but has 16-bit normals and texture coordinates: 12
            // + 6 + 4 = 22 bytes a vertex.
            attr(GX_VA_NRM, GX_NRM_XYZ, GX_S16, nrm);
            attr(GX_VA_TEX0, GX_TEX_ST, GX_S16, uv0);
        } else {
            // Here a vertex takes 6 + 3 + 4 = 13 bytes, the stride APIDLLpolyListGCPackedSVertex
            // steps by. The two must change together.
            attr(GX_VA_POS, GX_POS_XYZ, GX_S16, pos);
            attr(GX_VA_NRM, GX_NRM_XYZ, GX_S8, nrm);
            attr(GX_VA_TEX0, GX_TEX_ST, GX_S16, uv0);
        }
        break;
    case 5:
        if (h.encoding == 0) {
            attr(GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
            attr(GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
            attr(GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        } else {
            attr(GX_VA_POS, GX_POS_XYZ, GX_S16, pos);
            attr(GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
            attr(GX_VA_TEX0, GX_TEX_ST, GX_S16, uv0);
        }
        break;
    case 6:
        if (h.encoding == 0) {
            attr(GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
            attr(GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
            attr(GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
        } else {
            attr(GX_VA_POS, GX_POS_XYZ, GX_S16, pos);
            attr(GX_VA_TEX0, GX_TEX_ST, GX_S16, uv0);
            attr(GX_VA_TEX1, GX_TEX_ST, GX_S16, uv1);
        }
        break;
    default:
        // Only index 7 gets here, as the range was checked at the top. It has a single layout, 6 +
        // 2 + 4 = 12 bytes, whatever the encoding.
        attr(GX_VA_POS, GX_POS_XYZ, GX_S16, pos);
        attr(GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0);
        attr(GX_VA_TEX0, GX_TEX_ST, GX_S16, uv0);
        break;
    }
}

int APIDLLpolyList(const SVertex* vertices, int vertexCount, const unsigned short* indices, int triangleCount,
                   int flags) {
    setRenderStates(flags, 0);
    setVertexFormat(0, vertices, nullptr);
    setLightChannels(0);
    // A list without valid triangles still changes the render states and returns 1.
    int good = validTriangles(indices, triangleCount, vertexCount, "APIDLLpolyList");
    drawTriangles(GX_VTXFMT0, vertices, vertexCount, kSVertexLayout, indices, triangleCount, good);
    GXFlush();
    return 1;
}

int APIDLLpolyListD3DL(const SD3DLVertex* vertices, int vertexCount, const unsigned short* indices,
                       int triangleCount, int flags) {
    setRenderStates(flags, 1);
    setVertexFormat(1, vertices, nullptr);
    setLightChannels(1);
    int good = validTriangles(indices, triangleCount, vertexCount, "APIDLLpolyListD3DL");
    drawTriangles(GX_VTXFMT1, vertices, vertexCount, kD3DLLayout, indices, triangleCount, good);
    GXFlush();
    return 1;
}

int APIDLLpolyListD3DTL(const SD3DTLVertex* vertices, int vertexCount, const unsigned short* indices,
                        int triangleCount, int flags) {
    // Bits 0x40 and 0x80 are dropped unless the depth clear is running. APIDLLclear raises
    // gClearZBufferHack around its quad because its flags, 0xA0, would otherwise shrink to 0x20.
    if (!gClearZBufferHack) flags &= ~0xC0;
    setRenderStates(flags, 1);
    Mtx44 ortho;
    // Dividing the viewport's pixels by the scale gives back the caller's screen units: 512 pixels
    // at scaleX 0.8 span 640 units.
    orthoProjection(ortho, windowY1, windowY1 + f32(pixelsY) / scaleY, windowX1, windowX1 + f32(pixelsX) / scaleX,
                    zMin, -zMax);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    // APIDLLinit loads an identity matrix into GX_PNMTX1, so the vertices reach the projection as
    // they are.
    GXSetCurrentMtx(GX_PNMTX1);
    setVertexFormat(2, vertices, nullptr);
    setLightChannels(2);
    int good = validTriangles(indices, triangleCount, vertexCount, "APIDLLpolyListD3DTL");
    drawTriangles(GX_VTXFMT2, vertices, vertexCount, kD3DTLLayout, indices, triangleCount, good);
    GXFlush();
    // Puts back the matrix and the perspective projection, as the other list calls here set
    // neither themselves.
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetProjection(projectionMatrix, GX_PERSPECTIVE);
    return 1;
}

int APIDLLpolyListTL(const void*, int, const unsigned short*, int, int) { return 0; }
int APIDLLlineListD3DTL(const SD3DTLVertex*, int, int, int) { return 0; }
int APIDLLdotListD3DTL() { return 0; }
int APIDLLallocOptimizedMesh() { return 0; }
int APIDLLfreeOptimizedMesh() { return 0; }
int APIDLLrenderOptimizedMesh() { return 0; }

int APIDLLpolyListGCPackedVertex(const void* header, const void* displayList, int size, int flags) {
    return drawPacket(header, displayList, size, flags, 0, 4);
}
int APIDLLpolyListGCPackedD3DLVertex(const void* header, const void* displayList, int size, int flags) {
    return drawPacket(header, displayList, size, flags, 1, 5);
}
int APIDLLpolyListGCPackedD3DLMTVertex(const void* header, const void* displayList, int size, int flags) {
    return drawPacket(header, displayList, size, flags, 2, 6);
}
int APIDLLpolyListGCPackedD3DLRGBVertex(const void* header, const void* displayList, int size, int flags) {
    return drawPacket(header, displayList, size, flags, 4, 7);
}

int APIDLLpolyListGCPackedSVertex(const void* packet, int vertexCount, const unsigned short* indices,
                                  int triangleCount, int flags) {
    if (multiTextureBlendMode == 10) return 0;
    if (!packet || vertexCount <= 0) return 0;
    SGCPacketFields h = readPacketHeader(packet);
    // Both encodings store float positions, which the 13-byte reader below would misread.
    if (h.encoding == 0 || h.encoding == 2) {
        debugPrintf("APIDLLpolyListGCPackedSVertex: packet encoding %u is not the 16-bit one; skipped\n",
                    unsigned(h.encoding));
        return 0;
    }
    setRenderStates(flags, 0);
    setVertexFormat(4, nullptr, packet);
    setLightChannels(4);
    // The vertices follow directly after the 32-byte header.
    const u8* base = static_cast<const u8*>(packet) + 32;
    int good = validTriangles(indices, triangleCount, vertexCount, "APIDLLpolyListGCPackedSVertex");
    sendTriangles(GX_VTXFMT4, indices, triangleCount, vertexCount, good, [&](unsigned i) {
        // Vertex 2 starts 26 bytes after base. The parts must be sent in the order position,
        // normal, texture; they go out as raw integers, and GX applies the shifts set by
        // setVertexFormat.
        const u8* v = base + 13 * size_t(i);
        GXPosition3s16(s16(byteorder::readBE16(v)), s16(byteorder::readBE16(v + 2)),
                       s16(byteorder::readBE16(v + 4)));
        GXNormal3s8(s8(v[6]), s8(v[7]), s8(v[8]));
        GXTexCoord2s16(s16(byteorder::readBE16(v + 9)), s16(byteorder::readBE16(v + 11)));
    });
    GXFlush();
    return 1;
}

int APIDLLpolyListGCBoneVertex(const void* block, int vertexCount, const unsigned short* indices,
                               int triangleCount, const CXForm* bones, int boneCount, int flags) {
    // 2048 is the size of both static arrays below; a larger mesh is refused whole.
    if (vertexCount > 2048) return 0;
    if (!block || vertexCount <= 0) return 0;
    static SVertex fallback[2048];
    // tempVertexBuffer, if set, must have room for vertexCount SVertex records.
    SVertex* out = CMini3D::tempVertexBuffer ? static_cast<SVertex*>(CMini3D::tempVertexBuffer) : fallback;
    static bool vertexOk[2048];
    const u8* p = static_cast<const u8*>(block);
    // The low six bits of the first word give the scale: at shift 8 a stored 384 becomes 1.5.
    const int shift = int(byteorder::readBE32(p) & 63);
    const float posScale = std::ldexp(1.0f, -shift);
    // A stored normal of 16384 becomes 0.5 and a texture coordinate of 1024 becomes 1.0.
    const float nrmScale = 1.0f / 32768.0f, uvScale = 1.0f / 1024.0f;
    p += 8;
    int badVertices = 0;
    for (int v = 0; v < vertexCount; ++v) {
        int n = p[0];
        // Any count other than 1, 2 or 3 is read as 4, which also fixes the length of the record.
        if (n != 1 && n != 2 && n != 3) n = 4;
        // A record holds the count byte, n positions, n weights, one normal, n bone indices and a
        // texture pair. With n = 2 these start at bytes 0, 1, 13, 17, 23 and 25, and the next
        // record at 29.
        const u8* pos = p + 1;
        const u8* wts = pos + 6 * n;
        const u8* nrm = wts + 2 * n;
        const u8* bix = nrm + 6;
        const u8* uv = bix + n;
        float px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
        const float n0 = s16(byteorder::readBE16(nrm)) * nrmScale, n1 = s16(byteorder::readBE16(nrm + 2)) * nrmScale,
                    n2 = s16(byteorder::readBE16(nrm + 4)) * nrmScale;
        bool ok = true;
        for (int b = 0; b < n; ++b) {
            // A missing bone array marks each vertex bad in the same way as an index past its end.
            if (!bones || bix[b] >= boneCount) {
                ok = false;
                break;
            }
            const float(*m)[4] = bones[bix[b]].m;
            // Weights share the position scale, so at shift 8 a full weight is stored as 256.
            const float w = s16(byteorder::readBE16(wts + 2 * b)) * posScale;
            const float x = s16(byteorder::readBE16(pos + 6 * b)) * posScale,
                        y = s16(byteorder::readBE16(pos + 6 * b + 2)) * posScale,
                        z = s16(byteorder::readBE16(pos + 6 * b + 4)) * posScale;
            // Each bone has its own copy of the position, moved by that bone's matrix and added in
            // by weight.
            px += w * (m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3]);
            py += w * (m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3]);
            pz += w * (m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]);
            // The single normal is turned by each bone without the translation column, and the sum
            // is not brought back to unit length.
            nx += w * (m[0][0] * n0 + m[0][1] * n1 + m[0][2] * n2);
            ny += w * (m[1][0] * n0 + m[1][1] * n1 + m[1][2] * n2);
            nz += w * (m[2][0] * n0 + m[2][1] * n1 + m[2][2] * n2);
        }
        // A bad vertex still gets a record, with a partial sum in it; this flag is what keeps its
        // triangles from being drawn.
        vertexOk[v] = ok;
        if (!ok) ++badVertices;
        out[v] = SVertex{px, py, pz, nx, ny, nz, byteorder::readBE16(uv) * uvScale,
                         byteorder::readBE16(uv + 2) * uvScale};
        // The step depends on n alone, so a bad vertex does not throw off the ones after it.
        p += 11 + 9 * n;
    }
    if (badVertices)
        debugPrintf("APIDLLpolyListGCBoneVertex: %d vertices with a bone index outside 0..%d skipped\n", badVertices,
                    boneCount - 1);
    setRenderStates(flags, 0);
    // The skinned result is plain float SVertex data, hence format 0 and no packet header.
    setVertexFormat(0, out, nullptr);
    setLightChannels(0);
    int good = 0;
    // With no index list good stays 0, and drawTriangles returns before it reads the indices.
    if (indices)
        for (int t = 0; t < triangleCount; ++t) {
            const unsigned short* i = indices + 3 * t;
            // The range test comes first: vertexOk is filled only below vertexCount, and entries
            // beyond may be left from an earlier call.
            if (i[0] < vertexCount && i[1] < vertexCount && i[2] < vertexCount && vertexOk[i[0]] && vertexOk[i[1]] &&
                vertexOk[i[2]])
                ++good;
        }
    // vertexOk is passed only if some vertex is bad, so that a mesh without bad vertices or
    // indices can be drawn from its own list in one go.
    drawTriangles(GX_VTXFMT0, out, vertexCount, kSVertexLayout, indices, triangleCount, good,
                  badVertices ? vertexOk : nullptr);
    GXFlush();
    return 1;
}
