// Software triangles: transformed polygon lists, edge records and spans into
// the 32-bit frame rows of rowTable with the depth rows of zbufferTable.
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/facade/mini3d_internal.h"
#include "runtime/base/gtfo.h"

// Draws screen-space triangles and convex polygons into memory: generateEdgeRecord turns sides
// into fixed-point edges, scanEdges walks two of them down the rows, and a span routine fills the
// pixels between. polyListTL is the entry for whole lists and either draws directly or goes
// through the clipper. The row tables, gPolyFlag and the texture pointers are globals that the
// span routines read for each row. setupSoftwareFrameBuffer has to run first, since spans skip
// rows whose table entry is null.
u32* rowTable[kMaxRows];
// Larger depth values are nearer: a pixel passes when its depth is at least the stored one.
u32* zbufferTable[kMaxRows];
u32 inverseTable[kInverseTableSize];
// Bits of gPolyFlag as the code uses them: 0x01 texture, 0x02 blend with the frame, 0x04 intensity
// from red, 0x08 fog, 0x20 constant opacity, 0x40 depth test, 0x80 depth write, 0x100 interpolated
// fog as alpha, 0x200 vertex colour, 0x400 projected texture coordinates.
int gPolyFlag, gPolyMRGLFlag, gDestBlendFunction;
const u8* texture_base;
// Three bytes per entry in the order red, green, blue, indexed by the byte from texture_base.
const u8* texturePal;
const u8* opacity_base;
// u and v carry 24 fraction bits, and the V mask selects bits already in row position. For a 256
// by 256 texture, shifts 16 and 8 with masks 0xFF and 0xFF00 turn u 0.5 and v 0.25 into 0x80 +
// 0x4000, which is column 128 of row 64.
int textureShiftU, textureShiftV;
u32 textureWrapMaskU, textureWrapMaskV;

// Sixteen records are enough because drawPolyN refuses polygons with more sides.
edgeRecordStruct CMini3D::edgeList[16];
int CMini3D::edgePtr, CMini3D::ymin, CMini3D::ymax;

namespace {

u32 softColour[kSoftwareWidth * kSoftwareHeight];
u32 softDepth[kSoftwareWidth * kSoftwareHeight];

// No row number can equal it, so findEdge never returns a finished edge again.
constexpr s32 kUsedEdge = INT_MIN;   // y0 of an edge that has been drawn

// A float scaled to fixed point, truncated; out-of-range values saturate so
// that the conversion is always defined.
inline s64 toFixed(double v) {
    if (!(v == v)) return 0;
    if (v > 9.0e18) return (s64)9000000000000000000LL;
    if (v < -9.0e18) return -(s64)9000000000000000000LL;
    return (s64)v;
}
// The saturated 64-bit value is cut to its low 32 bits, so large values wrap. For texture
// coordinates this repeats the texture: 256.25 with 24 fraction bits becomes 0x00400000, the same
// as 0.25.
inline s32 fixS32(double v) { return (s32)(u32)(u64)toFixed(v); }
inline u32 fixU32(double v) { return (u32)(u64)toFixed(v); }

// (diff x inverseTable[width]) / 2^32.
inline s64 spanStep(s64 diff, u32 inv) { return (s64)(((__int128)diff * (__int128)inv) >> 32); }

// Gives the same value with or without the table. Rounding down makes spanStep fall slightly
// short: a difference of 400 over width 4 uses 0x3FFFFFFF and yields 99, not 100.
inline u32 inverseOf(int width) {
    if (width <= 0) return 0xFFFFFFFFu;
    if (width < kInverseTableSize && inverseTable[1] != 0) return inverseTable[width];
    return 0xFFFFFFFFu / (u32)width;
}

// Screen-winding cull shared with the clipper: true when the triangle is
// dropped.
inline bool culled(const STLVertex* a, const STLVertex* b, const STLVertex* c) {
    float p = (b->sx - a->sx) * (c->sy - b->sy);
    float q = (b->sy - a->sy) * (c->sx - b->sx);
    if (CMini3D::cullMode == 2) return false;
    if (CMini3D::cullMode == 0) return p <= q;
    return p >= q;
}

// Unsigned fields also step downwards correctly, because a negative step was stored modulo 2^32.
inline void stepEdge(edgeRecordStruct* e) {
    e->x += e->dx;
    e->red += e->dred;
    e->u += e->du;
    e->v += e->dv;
    e->depth += e->ddepth;
    e->fog += e->dfog;
    e->green += e->dgreen;
    e->blue += e->dblue;
    e->alpha += e->dalpha;
}

// The first unused edge starting at row y other than `other`, or -1.
int findEdge(int y, int other) {
    for (int i = 0; i < CMini3D::edgePtr; ++i)
        if (i != other && CMini3D::edgeList[i].y0 == y) return i;
    return -1;
}

// Walks the edge list from ymin to ymax, drawing spans.
void scanEdges(bool shadowSpans) {
    // The shape must be convex, as just two edges are active at a time. Without two edges starting
    // on the top row nothing is drawn.
    int a = findEdge(CMini3D::ymin, -1);
    if (a < 0) return;
    int b = findEdge(CMini3D::ymin, a);
    if (b < 0) return;
    edgeRecordStruct* list = CMini3D::edgeList;
    for (int y = CMini3D::ymin; y < CMini3D::ymax; ++y) {
        // y1 is exclusive, so an edge ending here is replaced before the row is drawn. Marking it
        // used comes before the search, and passing the other active edge keeps both sides from
        // taking the same record.
        if (y == list[a].y1) {
            list[a].y0 = kUsedEdge;
            a = findEdge(y, b);
            if (a < 0) return;
        }
        if (y == list[b].y1) {
            list[b].y0 = kUsedEdge;
            b = findEdge(y, a);
            if (b < 0) return;
        }
        if (shadowSpans)
            CMini3D::shadowMapSpan(y, &list[a], &list[b]);
        else
            CMini3D::miniSpan32(y, &list[a], &list[b]);
        // Stepping happens even if the span routine skipped the row, so shapes that start above
        // the frame enter it at the right place.
        stepEdge(&list[a]);
        stepEdge(&list[b]);
    }
}

}  // namespace

void setupSoftwareFrameBuffer() {
    for (int y = 0; y < kMaxRows; ++y) {
        // Rows past the buffer get null, which is the mark the span and clear routines test for.
        rowTable[y] = y < kSoftwareHeight ? softColour + y * kSoftwareWidth : nullptr;
        zbufferTable[y] = y < kSoftwareHeight ? softDepth + y * kSoftwareWidth : nullptr;
    }
    // A non-zero entry 1 is also how inverseOf recognises that the table has been filled.
    inverseTable[0] = 0xFFFFFFFFu;
    for (int i = 1; i < kInverseTableSize; ++i) inverseTable[i] = 0xFFFFFFFFu / (u32)i;
}

// Returns the live buffer, not a copy, so later drawing shows through the pointer.
const u32* softwareFrameBuffer() { return softColour; }
const u32* softwareDepthBuffer() { return softDepth; }

// Builds the matrix of cofactors in a local array and divides by the determinant, so out and in
// may be the same matrix. The input must be invertible.
void invertMatrix(float* out, float* in) {
    const float* m = in;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along the first row, reusing four cofactors that are already computed.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    float r = 1.0f / det;
    for (int i = 0; i < 16; ++i) out[i] = inv[i] * r;
}

// Replaces u, v and q by the vertex position in light space. The vertices hold view-space
// positions, so they are taken back to object space by the inverse view matrix and then through
// o2l, which setWorldToLightMatrix must have set for this object.
void CMini3D::genTextureCoord(STLVertex* list, int count) {
    if (!(gPolyFlag & 0x400)) return;
    // The object-to-view matrix of the current record, by rows.
    float view[16];
    const float (*s)[4] = vptr->scaled;
    for (int i = 0; i < 3; ++i) {
        view[i * 4 + 0] = s[i][0];
        view[i * 4 + 1] = s[i][1];
        view[i * 4 + 2] = s[i][2];
        view[i * 4 + 3] = 0.0f;
    }
    // Translation sits in the fourth row, because points are multiplied as row vectors.
    view[12] = s[3][0];
    view[13] = s[3][1];
    view[14] = s[3][2];
    view[15] = 1.0f;
    float inv[16], m[16];
    invertMatrix(inv, view);
    // Joining both transforms first leaves a single matrix product per vertex.
    matrixMult(m, inv, o2l);
    for (int i = 0; i < count; ++i) {
        STLVertex& p = list[i];
        float x = p.x, y = p.y, z = p.z;
        p.u = x * m[0] + y * m[4] + z * m[8] + m[12];
        p.v = x * m[1] + y * m[5] + z * m[9] + m[13];
        p.q = x * m[2] + y * m[6] + z * m[10] + m[14];
    }
}

void CMini3D::polyListTL(STLVertex* list, int n, unsigned short* indices, int triangles, int clip) {
    if (n > kWorkspaceVertices) GTFO("CMini3D::polyList - Too many verticies : %d", n);
    // Comes before clipping so that the clipper interpolates the generated coordinates for new
    // vertices.
    genTextureCoord(list, n);
    if (!clip) {
        if (APImode == 1 && pAPIDLLpolyListTL) {
            pAPIDLLpolyListTL(vertexList, n, indices, triangles, gPolyFlag);
            return;
        }
        for (int t = 0; t < triangles; ++t)
            drawPoly3(&list[indices[t * 3]], &list[indices[t * 3 + 1]], &list[indices[t * 3 + 2]]);
        return;
    }
    // Clipped triangles are stored behind the first n slots of vertexList, so the list's own
    // vertices are not overwritten while later triangles still need them.
    clipVertexStart = n;
    clipVertexCount = 0;
    clipFaceCount = 0;
    for (int t = 0; t < triangles; ++t)
        clipPoly3(&list[indices[t * 3]], &list[indices[t * 3 + 1]], &list[indices[t * 3 + 2]]);
    // Draws the triangles still waiting; the next clipped list would reset the counts and lose
    // them.
    flushClipList();
}

// Adds one side to edgeList, ordered from top to bottom, and widens ymin and ymax. A side whose
// ends fall on the same row adds nothing, as the neighbouring sides bound the rows.
void CMini3D::generateEdgeRecord(STLVertex* a, STLVertex* b) {
    if (edgePtr >= 16) return;
    const STLVertex* up = a;
    const STLVertex* lo = b;
    if (b->sy < a->sy) {
        up = b;
        lo = a;
    }
    // Integer rows; screen positions far outside any frame are held at a
    // bound so that the conversion stays defined.
    float uy = mini3d_detail::holdRow(up->sy), ly = mini3d_detail::holdRow(lo->sy);
    int y0 = (int)uy;
    int y1 = (int)ly;
    if (y0 == y1) return;
    if (y0 < ymin) ymin = y0;
    if (y1 > ymax) ymax = y1;

    float dy = ly - uy;
    // An edge under one row high gets no slope, which avoids huge steps from a tiny divisor.
    float inv = dy >= 1.0f ? 1.0f / dy : 0.0f;
    float pre = ((float)(y0 + 1) - uy) * inv;

    edgeRecordStruct* e = &edgeList[edgePtr];
    e->y0 = y0;
    e->y1 = y1;
    // start gives the value at row boundary y0 + 1 and step the change per row. For sy 5.5 to 9.5,
    // inv is 0.25 and pre is 0.125, so u from 0 to 1 starts at 2097152 and steps by 4194304.
    auto start = [&](float u, float l, double scale) { return (double)(u + pre * (l - u)) * scale; };
    auto step = [&](float u, float l, double scale) { return (double)(inv * (l - u)) * scale; };

    // The half added to x makes the shift by 16 in the span routines round to the nearest pixel.
    e->x = fixS32(start(up->sx, lo->sx, 65536.0)) + 0x8000;
    e->dx = fixS32(step(up->sx, lo->sx, 65536.0));
    e->red = fixS32(start(up->red, lo->red, 65535.0));
    e->dred = fixS32(step(up->red, lo->red, 65535.0));
    e->green = fixS32(start(up->green, lo->green, 65535.0));
    e->dgreen = fixS32(step(up->green, lo->green, 65535.0));
    e->blue = fixS32(start(up->blue, lo->blue, 65535.0));
    e->dblue = fixS32(step(up->blue, lo->blue, 65535.0));
    e->alpha = fixS32(start(up->alpha, lo->alpha, 65535.0));
    e->dalpha = fixS32(step(up->alpha, lo->alpha, 65535.0));
    e->fog = fixS32(start(up->fog, lo->fog, 65535.0));
    e->dfog = fixS32(step(up->fog, lo->fog, 65535.0));
    e->u = fixU32(start(up->u, lo->u, 16777216.0));
    e->du = fixU32(step(up->u, lo->u, 16777216.0));
    e->v = fixU32(start(up->v, lo->v, 16777216.0));
    e->dv = fixU32(step(up->v, lo->v, 16777216.0));
    // With just depth test and write set, depth is linear in z; otherwise it follows 1/z. Both
    // grow towards the viewer: z 767 gives 32000 * 65536, and rhw 0.5 gives 1073741824.
    if (gPolyFlag == 0xC0) {
        float uz = 32767.0f - up->z, lz = 32767.0f - lo->z;
        e->depth = fixU32(start(uz, lz, 65536.0));
        e->ddepth = fixU32(step(uz, lz, 65536.0));
    } else {
        e->depth = fixU32(start(up->rhw, lo->rhw, 2147483648.0));
        e->ddepth = fixU32(step(up->rhw, lo->rhw, 2147483648.0));
    }
    edgePtr++;
}

void CMini3D::drawPoly3(STLVertex* a, STLVertex* b, STLVertex* c) {
    if (culled(a, b, c)) return;
    // The reversed limits make the first stored edge set both of them.
    ymin = kMaxRows;
    ymax = 0;
    edgePtr = 0;
    generateEdgeRecord(a, b);
    generateEdgeRecord(b, c);
    generateEdgeRecord(c, a);
    // A basePolyFlag of 0 with an opacity map selects shadowMapSpan, which fills a flat colour
    // through the map.
    scanEdges(basePolyFlag == 0 && opacity_base != nullptr);
}

void CMini3D::drawPolyN(STLVertex* poly, int count) {
    if (count < 3 || count > 16) return;
    // The first three vertices decide for the whole polygon, so it has to be flat and they must
    // not lie on one line.
    if (culled(&poly[0], &poly[1], &poly[2])) return;
    ymin = kMaxRows;
    ymax = 0;
    edgePtr = 0;
    for (int i = 0; i < count; ++i) generateEdgeRecord(&poly[i], &poly[(i + 1) % count]);
    scanEdges(false);
}

// Draws one row between two edges, in either order, as gPolyFlag directs. It clips to the row,
// sets up a start value and step for each interpolant, then tests, shades, blends and stores pixel
// by pixel.
void CMini3D::miniSpan32(int y, edgeRecordStruct* e1, edgeRecordStruct* e2) {
    const edgeRecordStruct* L = e1;
    const edgeRecordStruct* R = e2;
    if (e2->x < e1->x) {
        L = e2;
        R = e1;
    }
    int xl = L->x >> 16;
    int width = (R->x >> 16) - xl;
    if (y < 0 || y >= kMaxRows) return;
    u32* row = rowTable[y];
    if (!row) return;
    const int flags = gPolyFlag;
    u32* zrow = nullptr;
    // The depth row is fetched just for the depth bits; without them zrow stays null and must not
    // be used.
    if (flags & 0xC0) {
        zrow = zbufferTable[y];
        if (!zrow) return;
    }
    if (width <= 0) return;
    const u32 inv = inverseOf(width);
    // Only the pixels of the row are written.
    int k0 = xl < 0 ? -xl : 0;
    int k1 = width;
    if (xl + k1 > PIXX) k1 = PIXX - xl;
    if (k0 >= k1) return;

    // Depth write alone fills the depth row without a test and leaves the colours as they are.
    if (flags == 0x80) {
        s64 dd = spanStep((s64)R->depth - (s64)L->depth, inv);
        for (int k = k0; k < k1; ++k) zrow[xl + k] = (u32)((s64)L->depth + dd * k);
        return;
    }

    // Interpolants across the span.
    u32 u = 0, v = 0, du = 0, dv = 0;
    if (flags & 0x01) {
        u32 ul = L->u, ur = R->u, vl = L->v, vr = R->v;
        // In this mode u and v are divided by the depth at the two ends of the span, and the steps
        // between are linear. A depth of 0 is replaced by 1 to keep the division defined.
        if (gPolyMRGLFlag == 5) {
            double dl = L->depth ? (double)L->depth : 1.0, dr = R->depth ? (double)R->depth : 1.0;
            ul = fixU32((double)(s32)ul / dl * 16777216.0);
            ur = fixU32((double)(s32)ur / dr * 16777216.0);
            vl = fixU32((double)(s32)vl / dl * 16777216.0);
            vr = fixU32((double)(s32)vr / dr * 16777216.0);
        }
        u = ul;
        v = vl;
        // The difference is taken as signed, so a coordinate that wrapped between the edges still
        // steps the short way.
        du = (u32)spanStep((s32)(ur - ul), inv);
        dv = (u32)spanStep((s32)(vr - vl), inv);
    }
    u32 depth = L->depth, ddepth = 0;
    if (flags & 0xC0) ddepth = (u32)spanStep((s64)R->depth - (s64)L->depth, inv);
    s64 a = 0, da = 0;
    // Alpha runs to 0xFFFF, and the first matching bit wins: interpolated fog, then constant
    // opacity, then full, then fog for mixing. A gOpacity of 128 gives 32768, about half.
    if (flags & 0x100) {
        a = L->fog;
        da = spanStep((s64)R->fog - L->fog, inv);
    } else if (flags & 0x20) {
        a = (s64)gOpacity * 256;
    } else if (flags & 0x02) {
        a = 0xFFFF;
    } else if (flags & 0x08) {
        a = L->fog;
        da = spanStep((s64)R->fog - L->fog, inv);
    }
    // Without lighting bits the multipliers stay full. The shift rounds down, so a texel of 255
    // comes out as 254.
    s64 mr = 0xFFFF, mg = 0xFFFF, mb = 0xFFFF, dmr = 0, dmg = 0, dmb = 0;
    bool intensity = false;
    if (flags & 0x200) {
        mr = L->red;
        mg = L->green;
        mb = L->blue;
        dmr = spanStep((s64)R->red - L->red, inv);
        dmg = spanStep((s64)R->green - L->green, inv);
        dmb = spanStep((s64)R->blue - L->blue, inv);
    } else if (flags & 0x04) {
        intensity = true;
        mr = L->red;
        dmr = spanStep((s64)R->red - L->red, inv);
    }
    // Advance to the first pixel inside the row.
    if (k0 > 0) {
        // Skips the pixels left of the frame: with xl at -3, k0 is 3 and the interpolants move on
        // three steps.
        u += du * (u32)k0;
        v += dv * (u32)k0;
        depth += ddepth * (u32)k0;
        a += da * k0;
        if (a < 0) a = 0;
        mr += dmr * k0;
        mg += dmg * k0;
        mb += dmb * k0;
    }

    // With no bits beyond depth test and write, the pixel takes scolor unscaled.
    const bool plainColour = (flags & ~0xC0) == 0;
    const u32 sr = (scolor >> 16) & 0xFF, sg = (scolor >> 8) & 0xFF, sb = scolor & 0xFF;
    for (int k = k0; k < k1; ++k) {
        u32* pixel = &row[xl + k];
        bool draw = true;
        // Equal depth passes, so a surface drawn again at the same depth replaces the first.
        if ((flags & 0x40) && depth < zrow[xl + k]) draw = false;
        if (draw) {
            u32 texel = ((u >> textureShiftU) & textureWrapMaskU) + ((v >> textureShiftV) & textureWrapMaskV);
            s64 a2 = a;
            // Scales alpha by the map, with 128 added to round. The fog mix further down uses the
            // unscaled value.
            if (opacity_base) a2 = (a * opacity_base[texel] + 128) >> 8;
            s64 tr = 255, tg = 255, tb = 255;
            if ((flags & 0x01) && texture_base && texturePal) {
                const u8* pal = texturePal + 3 * texture_base[texel];
                tr = pal[0];
                tg = pal[1];
                tb = pal[2];
            }
            s64 r, g, b;
            if (plainColour) {
                r = sr;
                g = sg;
                b = sb;
            } else {
                s64 m0 = mr, m1 = mg, m2 = mb;
                if (intensity) {
                    // Stretches a narrow range of red to full brightness: 256 and below is black,
                    // 2304 gives 32768, and from 4352 on the result is full.
                    s64 i = (mr - 256) * 16;
                    if (i > 0xFFFF) i = 0xFFFF;
                    if (i < 0) i = 0;
                    m0 = m1 = m2 = i;
                }
                r = (tr * m0) >> 16;
                g = (tg * m1) >> 16;
                b = (tb * m2) >> 16;
            }
            // The source is weighted by its alpha here, so the blend below adds it without another
            // factor.
            if (flags & 0x120) {
                r = (r * a2) >> 16;
                g = (g * a2) >> 16;
                b = (b * a2) >> 16;
            }
            bool write = true;
            if (flags & 0x02) {
                // Black acts as transparent when blending: neither colour nor depth is written.
                if (r == 0 && g == 0 && b == 0) {
                    write = false;
                } else {
                    s64 dr = (*pixel >> 16) & 0xFF, dg = (*pixel >> 8) & 0xFF, db = *pixel & 0xFF;
                    // Mode 0 adds the frame weighted by the rest of the alpha. A source of 200 at
                    // alpha 0x8000 is already 100, and a frame value of 100 adds 49, giving 149.
                    // Other modes add the frame in full.
                    if (gDestBlendFunction == 0) {
                        r += (dr * (0xFFFF - a2)) >> 16;
                        g += (dg * (0xFFFF - a2)) >> 16;
                        b += (db * (0xFFFF - a2)) >> 16;
                    } else {
                        r += dr;
                        g += dg;
                        b += db;
                    }
                }
            } else if (flags & 0x08) {
                r = (r * (0xFFFF - a) + (s64)::fogRed * a) >> 16;
                g = (g * (0xFFFF - a) + (s64)::fogGreen * a) >> 16;
                b = (b * (0xFFFF - a) + (s64)::fogBlue * a) >> 16;
            }
            if (write) {
                // Sums can pass 255, and without the clamp they would spill into the neighbouring
                // channel.
                r = r < 0 ? 0 : (r > 255 ? 255 : r);
                g = g < 0 ? 0 : (g > 255 ? 255 : g);
                b = b < 0 ? 0 : (b > 255 ? 255 : b);
                *pixel = ((u32)r << 16) | ((u32)g << 8) | (u32)b;
                // Sits inside the write test, so pixels rejected by depth or as black keep their
                // stored depth.
                if (flags & 0x80) zrow[xl + k] = depth;
            }
        }
        // The steps are outside the tests: a rejected pixel must still move the interpolants on.
        a += da;
        if (a < 0) a = 0;
        mr += dmr;
        mg += dmg;
        mb += dmb;
        u += du;
        v += dv;
        depth += ddepth;
    }
}

// Acts in software mode alone, and a depth other than 16 or 32 bits clears nothing.
void CMini3D::clearColour() {
    if (APImode != 0) return;
    int bytes = bitsPerPixel == 16 ? 2 * PIXX : bitsPerPixel == 32 ? 4 * PIXX : 0;
    if (bytes <= 0) return;
    int rows = PIXY < kMaxRows ? PIXY : kMaxRows;
    for (int y = 0; y < rows; ++y)
        if (rowTable[y]) std::memset(rowTable[y], 0, (size_t)bytes);
}

// Zero is the farthest depth, so the first surface drawn afterwards passes the test. The single
// block starts at row 0 and relies on the depth rows lying back to back, PIXX entries apart.
void CMini3D::clearZbuffer() {
    if (APImode != 0 || !zbufferTable[0]) return;
    std::memset(zbufferTable[0], 0, (size_t)PIXX * (size_t)PIXY * 4);
}
