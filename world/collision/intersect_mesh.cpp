// Intersection tests of moving and still mesh queries against a world
// triangle, face by face, with the per-face data of precomputeMesh.
//
// The moving mesh maps the triangle into each leading face's space (weights
// of the face's first two points and time), clips it to the face and to the
// times still open, and takes the earliest time left; the still mesh runs a
// separating-axis test per face and measures how close the corners are.
#include <cmath>

#include "world/collision/collisioninfo.h"

namespace {

// Used in two units: as a slack in time when vertex times are compared with the contact time, and
// as a slack in distance when face corners are sorted about the triangle's plane. Changing it
// moves both decisions.
constexpr float kPlaneSide = 0.0001f;
// Compared with a squared length, so an axis shorter than 0.001 is ignored.
constexpr float kDegenerateAxis = 0.000001f;
constexpr float kParallelEdges = 1e-10f;
constexpr float kFar = 1e30f;

// A value that is not a number differs from itself; an infinite one still passes.
bool isNumber(const CVector& v) { return v.x == v.x && v.y == v.y && v.z == v.z; }

CVector unitOrZero(CVector v) {
    v.normalize();
    return v;
}

void copyVertices(CVector* out, const SCollisionTri& t) {
    out[0] = t.v0;
    out[1] = t.v1;
    out[2] = t.v2;
}

// The projection range of a triangle on an axis.
void project(const CVector& axis, const CVector& a, const CVector& b, const CVector& c, float* lo, float* hi) {
    const float pa = axis * a, pb = axis * b, pc = axis * c;
    *lo = pa < pb ? (pa < pc ? pa : pc) : (pb < pc ? pb : pc);
    *hi = pa > pb ? (pa > pc ? pa : pc) : (pb > pc ? pb : pc);
}

// True when the axis separates the two triangles (touching counts as
// separated); an axis without length separates nothing.
bool separates(const CVector& axis, const CVector* f, const CVector* t) {
    // Written as a negated >= so that an axis holding a value that is not a number also separates
    // nothing.
    if (!(axis * axis >= kDegenerateAxis)) return false;
    float flo, fhi, tlo, thi;
    project(axis, f[0], f[1], f[2], &flo, &fhi);
    project(axis, t[0], t[1], t[2], &tlo, &thi);
    return flo >= thi || tlo >= fhi;
}

}  // namespace

// Walks the polygon's edges once, writing a new vertex wherever an edge changes sides and then
// each inside vertex, so the order round the polygon is kept. The two buffers must be different
// ones, because vertices are written before the later ones are read.
int barycentricClip(const CVector& n, float d, const CBaryClipVert* in, int count, CBaryClipVert* out) {
    if (count < 3) return 0;
    int emitted = 0;
    const auto emit = [&](const CBaryClipVert& v) {
        if (emitted < kBaryClipBufferSize) out[emitted++] = v;
    };
    // Starting from the last vertex makes the first step handle the closing edge.
    const CBaryClipVert* prev = &in[count - 1];
    float sp = n * prev->coords - d;
    for (int i = 0; i < count; ++i) {
        const CBaryClipVert* cur = &in[i];
        const float sc = n * cur->coords - d;
        const bool prevInside = sp > 0.0f, curInside = sc > 0.0f;
        if (prevInside != curInside) {
            CBaryClipVert cross;
            // The two sides differ here, so sp - sc cannot be zero. With sp = 0.2 and sc = -0.6
            // the cut lies 0.25 of the way from prev to cur; with sc = 0 it falls on cur itself,
            // which the line below does not emit again.
            cross.coords = prev->coords + (cur->coords - prev->coords) * (sp / (sp - sc));
            cross.flags = prev->flags | cur->flags;
            emit(cross);
        }
        if (curInside) emit(*cur);
        prev = cur;
        sp = sc;
    }
    return emitted;
}

// Solves for the closest points of the two infinite lines, then clamps each parameter on its own.
// For (0,0,0)-(1,0,0) against (3,-1,2)-(3,1,2), s = 3 becomes 1, t is 0.5, and the gap (-2,0,-2)
// gives 8.
float edgeDistSq(const CVector& p0, const CVector& p1, const CVector& q0, const CVector& q1) {
    const CVector d1 = p1 - p0, d2 = q1 - q0;
    const CVector c = d1.crossProduct(d2);
    const float cc = c * c;
    // cc is the divisor of both parameters. Returning kFar also means such a pair can never win
    // the search for the closest edges in meshIntersectTriangle.
    if (cc < kParallelEdges) return kFar;
    const CVector r = q0 - p0;
    float s = (r.crossProduct(d2) * c) / cc;
    float t = (r.crossProduct(d1) * c) / cc;
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const CVector gap = (p0 + d1 * s) - (q0 + d2 * t);
    return gap * gap;
}

// Treats time as a third coordinate: in a face's space the moving face is a fixed prism, and the
// triangle is clipped to it. The lowest time left is the contact. Faces are tried in order and
// each must beat the time left by the earlier ones, so the hit fields end up describing the
// earliest face.
bool CCollisionInfo::meshIntersectTriangle(const SCollisionTri& tri) {
    const CVector n = tri.normal();
    const CVector& m = meshMotion;
    // The negated form also turns away a zero normal, a zero motion and values that are not
    // numbers.
    if (!(n * m < 0.0f)) return false;  // the motion must run against the triangle
    if (sweepBoundsRejectTriangle(tri)) return false;
    const CVector vert[3] = {tri.v0, tri.v1, tri.v2};

    bool hit = false;
    float T = intersectT;
    for (int k = 0; k < meshFaceCount; ++k) {
        const SFace& f = meshFaces[k];
        if (f.skip) continue;
        const CVector& p2 = meshPoints[f.index2];

        // (weight of p0, weight of p1, time) of each triangle vertex.
        CBaryClipVert a[kBaryClipBufferSize], b[kBaryClipBufferSize];
        bool numbers = true;
        for (int i = 0; i < 3; ++i) {
            // The result solves vert - p2 = a (p0 - p2) + b (p1 - p2) + t motion. A result of
            // (0.25, 0.25, 0.5) means the face point with weights 0.25, 0.25 and 0.5 reaches the
            // vertex halfway through the motion.
            a[i].coords = f.toLocal.xformI2B(vert[i] - p2);
            a[i].flags = 1 << i;
            numbers = numbers && isNumber(a[i].coords);
        }
        if (!numbers) continue;
        const CVector& c0 = a[0].coords;
        const CVector& c1 = a[1].coords;
        const CVector& c2 = a[2].coords;
        // Cheap exit before any clipping: when all three vertices lie beyond the same side of the
        // prism or of the open time span, nothing could be left of the triangle.
        if ((c0.x <= 0.0f && c1.x <= 0.0f && c2.x <= 0.0f) || (c0.y <= 0.0f && c1.y <= 0.0f && c2.y <= 0.0f) ||
            (c0.x + c0.y >= 1.0f && c1.x + c1.y >= 1.0f && c2.x + c2.y >= 1.0f) ||
            (c0.z < timeEpsilon && c1.z < timeEpsilon && c2.z < timeEpsilon) ||
            (c0.z >= T && c1.z >= T && c2.z >= T))
            continue;
        // The times are copied because c0, c1 and c2 refer into a, which the second clip
        // overwrites.
        const float vertexTime[3] = {c0.z, c1.z, c2.z};

        // Inside the face: a > 0, b > 0, a + b < 1.
        int count = barycentricClip(CVector(1.0f, 0.0f, 0.0f), 0.0f, a, 3, b);
        if (count < 3) continue;
        count = barycentricClip(CVector(0.0f, 1.0f, 0.0f), 0.0f, b, count, a);
        if (count < 3) continue;
        // With both signs turned the test reads 1 - a - b > 0; weights 0.3 and 0.4 give 0.3 and
        // stay inside.
        count = barycentricClip(CVector(-1.0f, -1.0f, 0.0f), -1.0f, a, count, b);
        if (count < 3) continue;
        // A negative timeEpsilon admits a contact that starts slightly early, but only if the
        // piece over the face also reaches time 0. With -0.01, times from -0.005 to 0.2 pass,
        // while -0.005 to -0.001 are dropped.
        bool reachesStart = false;
        for (int i = 0; i < count; ++i) reachesStart = reachesStart || b[i].coords.z >= 0.0f;
        if (!reachesStart) continue;
        // Before the best time so far: c < T.
        count = barycentricClip(CVector(0.0f, 0.0f, -1.0f), -T, b, count, a);
        if (count < 3) continue;

        bool lowered = false;
        // T drops as the loop runs, so it ends at the smallest time that is not below timeEpsilon.
        for (int i = 0; i < count; ++i) {
            const float c = a[i].coords.z;
            if (c >= timeEpsilon && c < T) {
                T = c;
                intersectT = c;
                lowered = true;
            }
        }
        if (!lowered) continue;

        // The normal of the contact.
        CVector normal;
        // vertexTime tells when the face's plane reaches each triangle vertex. If all lie on one
        // side of T, the triangle does not cross that plane at the contact, and the face supplies
        // the normal. Times 0.3, 0.6 and 0.9 with T = 0.3 take this path; with T = 0.5 they do
        // not.
        const bool allBefore = vertexTime[0] < T + kPlaneSide && vertexTime[1] < T + kPlaneSide &&
                               vertexTime[2] < T + kPlaneSide;
        const bool allAfter = vertexTime[0] > T - kPlaneSide && vertexTime[1] > T - kPlaneSide &&
                              vertexTime[2] > T - kPlaneSide;
        if (allBefore || allAfter) {
            normal = -f.normal;
        } else {
            const CVector face[3] = {meshPoints[f.index0], meshPoints[f.index1], p2};
            const float plane = n * tri.v0;
            bool below = false, above = false;
            // The corners are taken at their starting positions. A face with corners on both sides
            // of the triangle's plane is treated as an edge contact; otherwise the triangle's own
            // normal serves.
            for (const CVector& p : face) {
                const float side = n * p;
                below = below || side < plane - kPlaneSide;
                above = above || side > plane + kPlaneSide;
            }
            if (below && above) {
                // Edge against edge: the closest pair of a triangle edge and
                // a face edge at the contact time.
                const CVector step = m * T;
                float best = kFar;
                // Stays in place when all nine edge pairs are parallel, since none of them then
                // beats kFar.
                normal = n;
                bool found = false;
                for (int i = 0; i < 3; ++i) {
                    const CVector& e0 = vert[i];
                    const CVector& e1 = vert[(i + 1) % 3];
                    for (int j = 0; j < 3; ++j) {
                        const CVector g0 = face[j] + step, g1 = face[(j + 1) % 3] + step;
                        const float d = edgeDistSq(e0, e1, g0, g1);
                        if (d < best) {
                            best = d;
                            normal = (e1 - e0).crossProduct(g1 - g0);
                            found = true;
                        }
                    }
                }
                // The sign of the cross product depends on the direction of the two edges, so it
                // is turned to point against the face's normal, as in the face case above.
                if (found && normal * f.normal > 0.0f) normal = -normal;
            } else {
                normal = n;
            }
        }
        // Has to come before the hit fields are written, because it clears them.
        updateIntersectT(T);
        hitMeshFace = k;
        hitNormal = unitOrZero(normal);
        copyVertices(hitTriangle, tri);
        hit = true;
    }
    return hit;
}

// A face counts as touching when none of eleven axes separates it from the triangle: the two
// normals and the nine edge cross products. For this kind intersectT is compared with a distance
// between corners, not a time.
bool CCollisionInfo::stillMeshIntersectTriangle(const SCollisionTri& tri) {
    const CVector n = tri.normal();
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return false;
    if (sweepBoundsRejectTriangle(tri)) return false;
    const CVector vert[3] = {tri.v0, tri.v1, tri.v2};
    const CVector triEdge[3] = {vert[1] - vert[0], vert[2] - vert[1], vert[0] - vert[2]};

    bool hit = false;
    for (int k = 0; k < meshFaceCount; ++k) {
        const SFace& f = meshFaces[k];
        if (f.skip) continue;
        const CVector face[3] = {meshPoints[f.index0], meshPoints[f.index1], meshPoints[f.index2]};
        // Coplanar triangles project to the same single value on their normal, and touching counts
        // as separated, so they give no contact.
        if (separates(f.normal, face, vert) || separates(n, face, vert)) continue;
        const CVector faceEdge[3] = {face[1] - face[0], face[2] - face[1], face[0] - face[2]};
        bool apart = false;
        // Parallel edges give an axis without length, which separates() ignores.
        for (int i = 0; i < 3 && !apart; ++i)
            for (int j = 0; j < 3 && !apart; ++j) apart = separates(faceEdge[i].crossProduct(triEdge[j]), face, vert);
        if (apart) continue;

        float d2 = kFar;
        for (const CVector& p : face)
            for (const CVector& v : vert) {
                const CVector gap = p - v;
                const float d = gap * gap;
                if (d < d2) d2 = d;
            }
        // Compared in squares to put off the root until a face is accepted. Corners 0.5 apart give
        // d2 = 0.25, which passes under an intersectT of 1 and lowers it to 0.5; an equal distance
        // replaces the earlier face.
        if (!(d2 <= intersectT * intersectT)) continue;
        updateIntersectT(std::sqrt(d2));
        hitMeshFace = k;
        hitNormal = n;
        copyVertices(hitTriangle, tri);
        // The contact point reported is the centroid of the world triangle.
        hitPoint = (tri.v0 + tri.v1 + tri.v2) * (1.0f / 3.0f);
        hit = true;
    }
    return hit;
}
