// The silhouette rasteriser (polygon lists filled flat into the frame rows
// while shadowFlag is set), its alpha-tested span for the software
// triangles, and the object-to-light matrix of projected textures.
#include <cstring>

#include "platform/os/types.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/facade/mini3d_internal.h"
#include "runtime/base/gtfo.h"

using namespace mini3d_detail;

namespace {

// An edge of the silhouette: rows y0 to y1 (exclusive), 16.16 x and step.
struct ShadowEdge {
    int y0, y1;
    s32 x, dx;
};

// A NaN gives 0 and large values stop at plus or minus 2,000,000,000, so the cast stays defined
// and makeEdge can still add 0x8000 without overflowing an s32.
inline s32 fix16(double v) {
    if (!(v == v)) return 0;
    if (v > 2.0e9) return 2000000000;
    if (v < -2.0e9) return -2000000000;
    return (s32)v;
}

// Returns false for an edge whose ends truncate to the same row. Such an edge leaves ymin and ymax
// alone, and the caller reuses its slot for the next edge.
bool makeEdge(const STVertex* a, const STVertex* b, ShadowEdge* e, int* ymin, int* ymax) {
    const STVertex* up = a;
    const STVertex* lo = b;
    if (b->sy < a->sy) {
        up = b;
        lo = a;
    }
    float uy = holdRow(up->sy), ly = holdRow(lo->sy);
    e->y0 = (int)uy;
    e->y1 = (int)ly;
    if (e->y0 == e->y1) return false;
    if (e->y0 < *ymin) *ymin = e->y0;
    if (e->y1 > *ymax) *ymax = e->y1;
    float dy = ly - uy;
    float inv = dy >= 1.0f ? 1.0f / dy : 0.0f;
    // x starts at the row boundary y0 + 1, not at the vertex. For sy 10.25 to 14.25 and sx 100 to
    // 108, inv is 0.25 and pre is 0.1875, so x is 101.5 and dx is 2; the added 0x8000 makes the
    // later shift by 16 round, here to 102.
    float pre = ((float)(e->y0 + 1) - uy) * inv;
    e->x = fix16((double)(up->sx + pre * (lo->sx - up->sx)) * 65536.0) + 0x8000;
    e->dx = fix16((double)(inv * (lo->sx - up->sx)) * 65536.0);
    return true;
}

}  // namespace

void CMini3D::shadowPolyList(const SVertex* vertices, int count, unsigned short* indices, int triangles) {
    // The list's statistics were counted by the polygon list that sent it.
    allocVertexList();
    if (count > kWorkspaceVertices) GTFO("CMini3D::polyList - Too many verticies : %d", count);
    if (count < 0 || triangles < 0) GTFO("CMini3D::polyList - bad list (%d vertices, %d triangles)", count, triangles);
    // Checked before the workspace is filled, because shadowPoly3 gets bare pointers and cannot
    // tell a bad index.
    for (int i = 0; i < triangles * 3; ++i)
        if (indices[i] >= count) GTFO("CMini3D::polyList - index %d out of range (%d vertices)", (int)indices[i], count);

    // The side guards are 16.16 like the edge x, while the top and bottom guards are whole rows,
    // matching how shadowPoly3 compares them.
    guardX1 = (int)(winX1 * 65536.0f);
    guardX2 = (int)(winX2 * 65536.0f);
    guardY1 = (int)winY1;
    guardY2 = (int)winY2;
    rightEdge = (int)winX2;

    // The workspace holds 64-byte records; two STVertex fit in each.
    STVertex* t = reinterpret_cast<STVertex*>(vertexList);
    const SViewRecord* r = vptr;
    for (int i = 0; i < count; ++i) {
        const float* p = &vertices[i].x;
        float dx = p[0] - r->pos[0], dy = p[1] - r->pos[1], dz = p[2] - r->pos[2];
        float x = dx * r->scaled[0][0] + dy * r->scaled[1][0] + dz * r->scaled[2][0];
        float y = dx * r->scaled[0][1] + dy * r->scaled[1][1] + dz * r->scaled[2][1];
        STVertex& o = t[i];
        if (projectionMode == 0) {
            float z = dx * r->scaled[0][2] + dy * r->scaled[1][2] + dz * r->scaled[2][2];
            // This path has no near clipping. Since the vertices are projected before the first
            // triangle is filled, leaving here draws nothing at all.
            if (z <= 1.0f) return;   // the whole list is dropped
            o.sx = x * screenSizeX / z + screenCenterX;
            o.sy = y * screenSizeY / z + screenCenterY;
        } else {
            o.sx = x + screenCenterX;
            o.sy = screenCenterY - y;
        }
    }
    for (int k = 0; k < triangles; ++k)
        shadowPoly3(&t[indices[k * 3]], &t[indices[k * 3 + 1]], &t[indices[k * 3 + 2]]);
}

// Fills row by row between two active edges and takes the third when one of them ends. For corners
// on rows 10, 14 and 20, the edges 10-14 and 10-20 start, and at row 14 the edge 14-20 replaces
// the one that ended.
void CMini3D::shadowPoly3(STVertex* a, STVertex* b, STVertex* c) {
    float p = (b->sx - a->sx) * (c->sy - b->sy);
    float q = (b->sy - a->sy) * (c->sx - b->sx);
    if (cullMode == 0 ? p <= q : (cullMode != 2 && p >= q)) return;

    ShadowEdge e[3];
    int n = 0, lo = kMaxRows, hi = 0;
    if (makeEdge(a, b, &e[n], &lo, &hi)) n++;
    if (makeEdge(b, c, &e[n], &lo, &hi)) n++;
    if (makeEdge(c, a, &e[n], &lo, &hi)) n++;
    int first = -1, second = -1;
    for (int i = 0; i < n; ++i) {
        if (e[i].y0 != lo) continue;
        if (first < 0)
            first = i;
        else if (second < 0)
            second = i;
    }
    // A triangle that lies within one row has no edges at all, so there is nothing to fill.
    if (second < 0) return;
    bool used[3] = {false, false, false};
    for (int y = lo; y < hi; ++y) {
        // y1 is exclusive, so the successor must be in place before this row is filled.
        if (y == e[first].y1) {
            used[first] = true;
            int k = -1;
            for (int i = 0; i < n; ++i)
                if (!used[i] && i != second && e[i].y0 == y) k = i;
            if (k < 0) return;
            first = k;
        }
        if (y == e[second].y1) {
            used[second] = true;
            int k = -1;
            for (int i = 0; i < n; ++i)
                if (!used[i] && i != first && e[i].y0 == y) k = i;
            if (k < 0) return;
            second = k;
        }
        // Rows outside the window are not filled, but the edges still step below, which keeps x
        // right for the first visible row.
        if (y >= guardY1 && y < guardY2 && y >= 0 && y < kMaxRows && rowTable[y]) {
            s32 xa = e[first].x, xb = e[second].x;
            if (xb < xa) {
                s32 s = xa;
                xa = xb;
                xb = s;
            }
            // The clamps work on copies; changing the edge's own x would bend the rows that
            // follow.
            if (xa < guardX1) xa = guardX1;
            if (xb > guardX2) xb = guardX2;
            int xl = xa >> 16, xr = xb >> 16;
            if (xl < 0) xl = 0;
            if (xr > PIXX) xr = PIXX;
            // At 32 bits a pixel becomes opaque black; at other depths the row is treated as one
            // byte per pixel and set to 0.
            if (shadowBPP == 32) {
                for (int x = xl; x < xr; ++x) rowTable[y][x] = 0xFF000000u;
            } else if (xr > xl) {
                std::memset(reinterpret_cast<u8*>(rowTable[y]) + xl, 0, (size_t)(xr - xl));
            }
        }
        e[first].x += e[first].dx;
        e[second].x += e[second].dx;
    }
}

// scanEdges calls this when drawPoly3 finds basePolyFlag 0 and an opacity map. Depth is tested and
// written whatever gPolyFlag says, and a surviving pixel takes the flat scolor.
void CMini3D::shadowMapSpan(int y, edgeRecordStruct* e1, edgeRecordStruct* e2) {
    const edgeRecordStruct* L = e1;
    const edgeRecordStruct* R = e2;
    if (e2->x < e1->x) {
        L = e2;
        R = e1;
    }
    int xl = L->x >> 16;
    int width = (R->x >> 16) - xl;
    if (width <= 0 || y < 0 || y >= kMaxRows) return;
    u32* row = rowTable[y];
    u32* zrow = zbufferTable[y];
    if (!row || !zrow) return;
    s64 dd = ((s64)R->depth - (s64)L->depth) / width;
    // The signed difference lets a coordinate wrap: from 0xFFFFFF00 to 0x00000100 is a step of
    // +0x200, not a long way back.
    s64 du = (s64)(s32)(R->u - L->u) / width;
    s64 dv = (s64)(s32)(R->v - L->v) / width;
    u32 depth = L->depth, u = L->u, v = L->v;
    for (int k = 0; k < width; ++k) {
        int x = xl + k;
        if (x >= 0 && x < PIXX && depth >= zrow[x]) {
            bool keep = true;
            if (opacity_base) {
                u32 texel = ((u >> textureShiftU) & textureWrapMaskU) + ((v >> textureShiftV) & textureWrapMaskV);
                // A hard cut-out: a texel below 248 leaves both colour and depth untouched.
                keep = opacity_base[texel] >= 248;
            }
            if (keep) {
                row[x] = scolor;
                zrow[x] = depth;
            }
        }
        depth += (u32)dd;
        u += (u32)du;
        v += (u32)dv;
    }
}

void CMini3D::setWorldToLightMatrix(float* worldToLight, float a, float b) {
    // A pending view change reaches the back end before the light matrix that builds on it.
    if (newMatrixFlag) {
        newMatrixFlag = 0;
        if (APImode == 1 && pAPIDLLsetTransform) pAPIDLLsetTransform(vptr, aspectMod1, aspectMod2);
    }
    computeObjectToWorldMatrix(1);
    // o2l stays in place after the call, and genTextureCoord reads it for projected textures.
    matrixMult(o2l, o2w, worldToLight);
    if (pAPIDLLsetTransformW2L) pAPIDLLsetTransformW2L(o2l, a, b);
}

// Points at the shared matrix, so the next setWorldToLightMatrix changes what the caller sees.
float* CMini3D::getObjectToLightMatrix() { return o2l; }
