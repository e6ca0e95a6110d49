// Software polygon clipping (Sutherland-Hodgman) against the right, left,
// top, bottom and near planes, perspective or orthographic.
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/facade/mini3d_internal.h"

// Clips polygons against five planes in turn, passing them through a chain of fixed lists in which
// each pass reads one list and writes the next. What reaches the final list is projected to the
// screen. clipPoly3 splits it into triangles and collects them in vertexList until flushClipList
// draws them, while clipPolyN draws its polygon at once. polyListTL sets clipVertexStart and
// zeroes the counts before the first triangle, and flushes after the last. The lists and counts
// are static, so one polygon is in work at a time.
STLVertex CMini3D::rightList[32], CMini3D::leftList[32], CMini3D::topList[32], CMini3D::botList[32],
    CMini3D::frontList[32], CMini3D::finalList[32];
// Each count belongs to the list of the same name and is written by the pass before it.
int CMini3D::rightPtr, CMini3D::leftPtr, CMini3D::topPtr, CMini3D::botPtr, CMini3D::frontPtr, CMini3D::finalPtr;
// clipFaceCount counts indices, three per triangle, not triangles.
int CMini3D::clipVertexStart, CMini3D::clipVertexCount, CMini3D::clipFaceCount;
unsigned short CMini3D::clipFaceList[kWorkspaceVertices];

namespace {

// Must match the array sizes of the static lists, since clipPass uses it as the bound for writing.
constexpr int kListSize = 32;

enum Plane { kRight, kLeft, kTop, kBottom, kFront, kRightOrtho, kLeftOrtho, kTopOrtho, kBottomOrtho, kFrontOrtho };

// Signed distance to the plane: negative inside, zero or positive outside
// (front planes: outside only when strictly in front, see below).
inline float distance(Plane p, const STLVertex& v) {
    switch (p) {
        // In perspective the sides are the planes x = z, x = -z, y = z and y = -z. At z 10, x 12
        // gives 2 and is outside on the right, while x -3 gives -13 and is inside.
        case kRight: return v.x - v.z;
        case kLeft: return -v.x - v.z;
        case kTop: return v.y - v.z;
        case kBottom: return -v.y - v.z;
        case kFront: return CMini3D::nearClip - v.z;
        case kRightOrtho: return v.x - CMini3D::screenSizeX;
        case kLeftOrtho: return -v.x - CMini3D::screenSizeX;
        // The two orthographic rows expect a negative screenSizeY: with -240 the vertices with y
        // between -240 and 240 are inside.
        case kTopOrtho: return v.y + CMini3D::screenSizeY;
        case kBottomOrtho: return CMini3D::screenSizeY - v.y;
        case kFrontOrtho: return 1.0f - v.z;
    }
    return 0.0f;
}

inline bool outside(Plane p, const STLVertex& v) {
    // With nearClip 1, a vertex at z 1 has distance 0 and is kept by kFront, but kFrontOrtho drops
    // it.
    float d = distance(p, v);
    return p == kFront ? d > 0.0f : d >= 0.0f;   // z < nearClip; the others include the plane
}

// The vertex where the edge from the inside vertex p to the outside vertex q
// crosses the plane.
STLVertex intersect(Plane pl, const STLVertex& p, const STLVertex& q) {
    float dp = distance(pl, p), dq = distance(pl, q);
    // p is inside and q outside, so dp - dq is below zero and the division is defined. Distances
    // -2 and 6 give t = -2 / -8 = 0.25.
    float t = dp / (dp - dq);
    STLVertex n;
    // Shadow drawing skips the interpolation below, so the attributes are zeroed here rather than
    // left unset.
    if (CMini3D::shadowFlag) n = STLVertex{};
    n.x = p.x + t * (q.x - p.x);
    n.y = p.y + t * (q.y - p.y);
    n.z = p.z + t * (q.z - p.z);
    // The coordinate is set exactly onto the plane, which removes the rounding error of the
    // interpolation.
    switch (pl) {
        case kRight: n.x = n.z; break;
        case kLeft: n.x = -n.z; break;
        case kTop: n.y = n.z; break;
        case kBottom: n.y = -n.z; break;
        case kFront: n.z = CMini3D::nearClip; break;
        case kRightOrtho: n.x = CMini3D::screenSizeX; break;
        case kLeftOrtho: n.x = -CMini3D::screenSizeX; break;
        case kTopOrtho: n.y = -CMini3D::screenSizeY; break;
        case kBottomOrtho: n.y = CMini3D::screenSizeY; break;
        case kFrontOrtho: n.z = 1.0f; break;
    }
    // Placeholders until project fills in rhw, sx and sy after the last pass.
    n.rhw = 0.0f;
    n.outcode = 0;
    n.sx = n.sy = 0.0f;
    if (!CMini3D::shadowFlag) {
        n.u = p.u + t * (q.u - p.u);
        n.v = p.v + t * (q.v - p.v);
        n.blue = p.blue + t * (q.blue - p.blue);
        n.green = p.green + t * (q.green - p.green);
        n.red = p.red + t * (q.red - p.red);
        n.alpha = p.alpha + t * (q.alpha - p.alpha);
        n.fog = p.fog + t * (q.fog - p.fog);
        n.q = p.q + t * (q.q - p.q);
        n.spare = p.spare + t * (q.spare - p.spare);
    }
    return n;
}

// One pass: reads `in` (count inCount), writes `out`.
void clipPass(Plane pl, const STLVertex* in, int inCount, STLVertex* out, int* outCount) {
    int n = 0;
    auto emit = [&](const STLVertex& v) {
        // Vertices past the list's capacity are dropped, so the count never exceeds 32.
        if (n < kListSize) out[n++] = v;
    };
    for (int i = 0; i < inCount; ++i) {
        const STLVertex& a = in[i];
        // The modulo closes the polygon with the edge from the last vertex to the first.
        const STLVertex& b = in[(i + 1) % inCount];
        bool ao = outside(pl, a), bo = outside(pl, b);
        // Each edge emits its start vertex if that is inside, plus the crossing point if there is
        // one. A triangle with one corner outside therefore becomes a polygon of four vertices.
        if (!ao && !bo) {
            emit(a);
        } else if (!ao && bo) {
            emit(a);
            emit(intersect(pl, a, b));
        } else if (ao && !bo) {
            // The inside vertex goes first, as intersect requires, so the arguments are swapped
            // here.
            emit(intersect(pl, b, a));
        }
    }
    *outCount = n;
}

// rightPtr is left out because the callers have just set it. The zeros matter when a pass is
// skipped: finalPtr then stays 0 instead of keeping the last polygon's count.
void resetLists() {
    CMini3D::leftPtr = CMini3D::topPtr = CMini3D::botPtr = CMini3D::frontPtr = CMini3D::finalPtr = 0;
}

// The five passes with their >= 3 gates.
void runPasses(bool ortho) {
    // The first pass needs no gate, since both callers supply at least three vertices.
    if (ortho) CMini3D::rightClipOrthoEdge(); else CMini3D::rightClipEdge();
    if (CMini3D::leftPtr >= 3) { if (ortho) CMini3D::leftClipOrthoEdge(); else CMini3D::leftClipEdge(); }
    if (CMini3D::topPtr >= 3) { if (ortho) CMini3D::topClipOrthoEdge(); else CMini3D::topClipEdge(); }
    if (CMini3D::botPtr >= 3) { if (ortho) CMini3D::botClipOrthoEdge(); else CMini3D::botClipEdge(); }
    if (CMini3D::frontPtr >= 3) { if (ortho) CMini3D::frontClipOrthoEdge(); else CMini3D::frontClipEdge(); }
}

void project(bool ortho) {
    for (int i = 0; i < CMini3D::finalPtr; ++i) {
        STLVertex& v = CMini3D::finalList[i];
        // Must follow the front pass, which has removed the vertices with z below nearClip, or
        // with z up to 1 in orthographic mode.
        v.rhw = 1.0f / v.z;
        if (ortho) {
            v.sx = v.x + CMini3D::screenCenterX;
            v.sy = -v.y + CMini3D::screenCenterY;
        } else {
            v.sx = v.x * CMini3D::screenSizeX * v.rhw + CMini3D::screenCenterX;
            v.sy = v.y * CMini3D::screenSizeY * v.rhw + CMini3D::screenCenterY;
        }
    }
}

// Hands a run of triangles to the back end or the scan converter.
void drawTriangles(STLVertex* vertices, int count, unsigned short* faces, int triangles) {
    // With a back end the whole run goes over in one call; otherwise drawPoly3 takes the triangles
    // singly and applies its own winding test.
    if (APImode == 1 && pAPIDLLpolyListTL) {
        pAPIDLLpolyListTL(vertices, count, faces, triangles, gPolyFlag);
        return;
    }
    for (int t = 0; t < triangles; ++t)
        CMini3D::drawPoly3(&vertices[faces[t * 3]], &vertices[faces[t * 3 + 1]], &vertices[faces[t * 3 + 2]]);
}

}  // namespace

void CMini3D::rightClipEdge() { clipPass(kRight, rightList, rightPtr, leftList, &leftPtr); }
void CMini3D::leftClipEdge() { clipPass(kLeft, leftList, leftPtr, topList, &topPtr); }
void CMini3D::topClipEdge() { clipPass(kTop, topList, topPtr, botList, &botPtr); }
void CMini3D::botClipEdge() { clipPass(kBottom, botList, botPtr, frontList, &frontPtr); }
void CMini3D::frontClipEdge() { clipPass(kFront, frontList, frontPtr, finalList, &finalPtr); }
void CMini3D::rightClipOrthoEdge() { clipPass(kRightOrtho, rightList, rightPtr, leftList, &leftPtr); }
void CMini3D::leftClipOrthoEdge() { clipPass(kLeftOrtho, leftList, leftPtr, topList, &topPtr); }
void CMini3D::topClipOrthoEdge() { clipPass(kTopOrtho, topList, topPtr, botList, &botPtr); }
void CMini3D::botClipOrthoEdge() { clipPass(kBottomOrtho, botList, botPtr, frontList, &frontPtr); }
void CMini3D::frontClipOrthoEdge() { clipPass(kFrontOrtho, frontList, frontPtr, finalList, &finalPtr); }

// A shared outcode bit means that one plane has the whole triangle outside. With no bits set the
// vertices are used as they are, so their sx and sy must already be projected.
void CMini3D::clipPoly3(STLVertex* a, STLVertex* b, STLVertex* c) {
    if (a->outcode & b->outcode & c->outcode) return;
    if (!(a->outcode | b->outcode | c->outcode)) {
        addToClipList(a, b, c);
        return;
    }
    rightList[0] = *a;
    rightList[1] = *b;
    rightList[2] = *c;
    rightPtr = 3;
    resetLists();
    bool ortho = projectionMode != 0;
    runPasses(ortho);
    if (finalPtr < 3) return;
    project(ortho);
    // Splits the polygon as a fan around vertex 0: five vertices give 0-1-2, 0-2-3 and 0-3-4.
    for (int i = 0; i + 2 < finalPtr; ++i) addToClipList(&finalList[0], &finalList[i + 1], &finalList[i + 2]);
}

void CMini3D::clipPolyN(STLVertex* poly, int count) {
    if (count < 3) return;
    if (count > kListSize) count = kListSize;
    for (int i = 0; i < count; ++i) rightList[i] = poly[i];
    rightPtr = count;
    resetLists();
    // This path uses the perspective planes whatever projectionMode says.
    runPasses(false);
    if (finalPtr < 3) return;
    project(false);
    drawPolyN(finalList, finalPtr);
}

void CMini3D::flushClipList() {
    if (clipFaceCount >= 3 && clipVertexCount >= 3 && vertexList)
        drawTriangles(&vertexList[clipVertexStart], clipVertexCount, clipFaceList, clipFaceCount / 3);
    // The counts are cleared even if nothing was drawn; clipVertexStart stays, so collecting
    // resumes at the same slot.
    clipVertexCount = 0;
    clipFaceCount = 0;
}

void CMini3D::addToClipList(STLVertex* a, STLVertex* b, STLVertex* c) {
    // Cull by screen winding: mode 2 keeps all, 0 drops p <= q, others p >= q.
    float p = (b->sx - a->sx) * (c->sy - b->sy);
    float q = (b->sy - a->sy) * (c->sx - b->sx);
    if (cullMode == 0 ? p <= q : (cullMode != 2 && p >= q)) return;
    // Flushing empties the space behind clipVertexStart. The next test still has to check for
    // room, because the list's own vertices may fill the workspace.
    if (clipVertexStart + clipVertexCount + 3 >= kWorkspaceVertices || clipFaceCount + 3 >= kWorkspaceVertices)
        flushClipList();
    if (!vertexList || clipVertexStart + 3 > kWorkspaceVertices) {
        // No room behind the list's own vertices: draw this one at once.
        STLVertex tri[3] = {*a, *b, *c};
        unsigned short faces[3] = {0, 1, 2};
        drawTriangles(tri, 3, faces, 1);
        return;
    }
    STLVertex* out = &vertexList[clipVertexStart + clipVertexCount];
    out[0] = *a;
    out[1] = *b;
    out[2] = *c;
    // Indices count from clipVertexStart, since flushClipList passes the address of that vertex as
    // the base.
    clipFaceList[clipFaceCount] = (unsigned short)clipVertexCount;
    clipFaceList[clipFaceCount + 1] = (unsigned short)(clipVertexCount + 1);
    clipFaceList[clipFaceCount + 2] = (unsigned short)(clipVertexCount + 2);
    clipVertexCount += 3;
    clipFaceCount += 3;
}
