// Intersection tests of a query against triangles: one triangle by kind,
// lists, collision meshes, and the per-kind tests of rays, still and moving
// spheres, particles, capsules and the collecting sphere.
//
// Every acceptance is written as the condition that accepts, so that a
// number that is not a number fails it and the query finds no contact.
#include <cmath>

#include "render/facade/vertex.h"
#include "render/model/collmesh.h"
#include "world/collision/collisioninfo.h"

namespace {

bool hasNoNormal(const SCollisionTri& t) { return t.nx == 0.0f && t.ny == 0.0f && t.nz == 0.0f; }

void copyVertices(CVector* out, const SCollisionTri& t) {
    out[0] = t.v0;
    out[1] = t.v1;
    out[2] = t.v2;
}

// The two coordinates of the plane that drops the normal's largest component
// (the later axis on ties).
void planeAxes(const CVector& n, int* i, int* j) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax > ay && ax > az) {
        *i = 1;
        *j = 2;
    } else if (ay > az) {
        *i = 0;
        *j = 2;
    } else {
        *i = 0;
        *j = 1;
    }
}

float component(const CVector& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// The weights (s of v1, t of v2) of p taken onto the triangle's plane; false
// when the triangle has no area there.
bool barycentric(const SCollisionTri& tri, const CVector& p, float* s, float* t) {
    int i, j;
    planeAxes(tri.normal(), &i, &j);
    const CVector u = tri.v1 - tri.v0, w = tri.v2 - tri.v0, q = p - tri.v0;
    const float u1 = component(u, i), u2 = component(u, j);
    const float w1 = component(w, i), w2 = component(w, j);
    const float q1 = component(q, i), q2 = component(q, j);
    const float det = u1 * w2 - u2 * w1;
    if (det == 0.0f) return false;
    *s = (q1 * w2 - q2 * w1) / det;
    *t = (u1 * q2 - u2 * q1) / det;
    return true;
}

CVector unitOrZero(CVector v) {
    v.normalize();
    return v;
}

// The roots (-b - sqrt(disc)) / (2a) and (-b + sqrt(disc)) / (2a) of
// a t^2 + b t + c, in that order, computed without subtracting two nearly
// equal numbers: the root that would cancel is taken from the other by their
// product c / a. disc >= 0 and a != 0.
void roots(float a, float b, float c, float disc, float* minus, float* plus) {
    const float root = std::sqrt(disc);
    if (b >= 0.0f) {
        const float q = -0.5f * (b + root);  // (-b - root) / 2
        *minus = q / a;
        *plus = q != 0.0f ? c / q : -b / (2.0f * a);
    } else {
        const float q = 0.5f * (root - b);  // (-b + root) / 2
        *plus = q / a;
        *minus = c / q;
    }
}

// The first root (-b - sqrt(disc)) / (2a) alone.
float firstRoot(float a, float b, float c, float disc) {
    float minus, plus;
    roots(a, b, c, disc, &minus, &plus);
    return minus;
}

}  // namespace

void SCollisionTri::computeNormal() {
    CVector n = (v1 - v0).crossProduct(v2 - v1);
    n.normalize();
    setNormal(n);
}

bool SCollisionTri::containsPoint(const CVector& p) const {
    float s, t;
    if (!barycentric(*this, p, &s, &t)) return false;
    return s >= 0.0f && t >= 0.0f && 1.0f - s - t >= 0.0f;
}

bool CCollisionInfo::sweepBoundsRejectTriangle(const SCollisionTri& t) const {
    const CVector& lo = sweepBounds.min;
    const CVector& hi = sweepBounds.max;
    return (t.v0.x <= lo.x && t.v1.x <= lo.x && t.v2.x <= lo.x) ||
           (t.v0.y <= lo.y && t.v1.y <= lo.y && t.v2.y <= lo.y) ||
           (t.v0.z <= lo.z && t.v1.z <= lo.z && t.v2.z <= lo.z) ||
           (t.v0.x >= hi.x && t.v1.x >= hi.x && t.v2.x >= hi.x) ||
           (t.v0.y >= hi.y && t.v1.y >= hi.y && t.v2.y >= hi.y) ||
           (t.v0.z >= hi.z && t.v1.z >= hi.z && t.v2.z >= hi.z);
}

namespace {

// All three points beyond one side of the box.
inline bool beyondBox(const CBoundingBox3D& b, const CVector& p, const CVector& q, const CVector& r) {
    return (p.x < b.min.x && q.x < b.min.x && r.x < b.min.x) || (p.y < b.min.y && q.y < b.min.y && r.y < b.min.y) ||
           (p.z < b.min.z && q.z < b.min.z && r.z < b.min.z) || (p.x > b.max.x && q.x > b.max.x && r.x > b.max.x) ||
           (p.y > b.max.y && q.y > b.max.y && r.y > b.max.y) || (p.z > b.max.z && q.z > b.max.z && r.z > b.max.z);
}

// The box grown by the sweep margin and by a part of its largest coordinate
// far beyond the rounding of a float; false when a bound is not a finite
// number.
bool growForRounding(CBoundingBox3D* b) {
    const float c[6] = {b->min.x, b->min.y, b->min.z, b->max.x, b->max.y, b->max.z};
    float largest = 0.0f;
    for (float v : c) {
        if (!(std::fabs(v) <= 3.0e38f)) return false;
        largest = std::fmax(largest, std::fabs(v));
    }
    const float g = kCollisionSweepMargin + 1.0e-5f * largest;
    b->min -= CVector(g, g, g);
    b->max += CVector(g, g, g);
    return true;
}

}  // namespace

bool CCollisionInfo::triangleRejectBox(CBoundingBox3D* box) const {
    switch (kind) {
    case kCollisionRay: {
        // Only a time in 0 .. intersectT is accepted.
        if (!(intersectT >= 0.0f)) return false;
        box->empty();
        box->add(rayStart);
        box->add(rayStart + rayDelta * intersectT);
        break;
    }
    case kCollisionSphere:
    case kCollisionFindTris:
        if (!(radius >= 0.0f)) return false;
        box->min = center - CVector(radius, radius, radius);
        box->max = center + CVector(radius, radius, radius);
        break;
    case kCollisionParticle:
        if (!(intersectT >= 0.0f)) return false;
        particlePathBox(intersectT, box);
        break;
    default:
        return false;
    }
    return growForRounding(box);
}

bool CCollisionInfo::intersectTriangle(const SCollisionTri& tri) {
    // A triangle without area has no normal, and nothing can touch it.
    if (kind == kCollisionNone || hasNoNormal(tri)) return false;
    switch (kind) {
    case kCollisionRay:
        return rayIntersectTriangle(tri);
    case kCollisionSphere:
        return sphereIntersectTriangle(tri);
    case kCollisionMovingMesh:
        return meshIntersectTriangle(tri);
    case kCollisionMovingSphere:
        return movingSphereIntersectTriangle(tri);
    case kCollisionParticle:
        return particleIntersectTriangle(tri);
    case kCollisionCapsule:
        return capsuleIntersectTriangle(tri);
    case kCollisionStillMesh:
        return stillMeshIntersectTriangle(tri);
    case kCollisionFindTris:
        return findTrisIntersectTriangle(tri);
    default:
        return false;
    }
}

bool CCollisionInfo::intersectTriangle(const CVector& a, const CVector& b, const CVector& c) {
    SCollisionTri tri;
    tri.v0 = a;
    tri.v1 = b;
    tri.v2 = c;
    tri.computeNormal();
    return intersectTriangle(tri);
}

bool CCollisionInfo::intersectTriangle(const SVertex& a, const SVertex& b, const SVertex& c) {
    return intersectTriangle(CVector(a.x, a.y, a.z), CVector(b.x, b.y, b.z), CVector(c.x, c.y, c.z));
}

bool CCollisionInfo::intersectTriList(const SCollisionTri* tris, int count) {
    if (!tris) return false;
    CBoundingBox3D reject;
    bool byBox = triangleRejectBox(&reject);
    bool hit = false;
    for (int i = 0; i < count; ++i) {
        const SCollisionTri& t = tris[i];
        if (byBox && beyondBox(reject, t.v0, t.v1, t.v2)) continue;
        if (!intersectTriangle(t)) continue;
        // An earlier contact narrows the box.
        if (byBox) byBox = triangleRejectBox(&reject);
        hit = true;
        if (kind == kCollisionFindTris) {
            if (foundCount >= foundMax) return true;
            continue;
        }
        hitFaceIndex = i;
        if (stopAtFirstHit) return true;
    }
    return hit;
}

bool CCollisionInfo::intersectCollisionMesh(const CCollisionMesh* mesh) {
    if (!mesh || !mesh->vertices || !mesh->triangleIndices) return false;
    // The swept kinds reject a triangle beyond their sweep bounds before
    // anything else; testing it first spares the normal.
    // The ray, the still and collecting spheres and the particle reject it
    // beyond the box of what they can still touch.
    const bool swept = kind == kCollisionMovingMesh || kind == kCollisionMovingSphere ||
                       kind == kCollisionCapsule || kind == kCollisionStillMesh;
    CBoundingBox3D reject;
    bool byBox = triangleRejectBox(&reject);
    bool hit = false;
    const u16* index = mesh->triangleIndices;
    for (int i = 0; i < mesh->triangleCount; ++i, index += 3) {
        const CVector& a = mesh->vertices[index[0]];
        const CVector& b = mesh->vertices[index[1]];
        const CVector& c = mesh->vertices[index[2]];
        if (byBox && beyondBox(reject, a, b, c)) continue;
        SCollisionTri tri;
        tri.v0 = a;
        tri.v1 = b;
        tri.v2 = c;
        if (swept && sweepBoundsRejectTriangle(tri)) continue;
        tri.computeNormal();
        if (!intersectTriangle(tri)) continue;
        if (byBox) byBox = triangleRejectBox(&reject);
        hit = true;
        if (kind == kCollisionFindTris) {
            if (foundCount >= foundMax) return true;
            continue;
        }
        hitFaceIndex = i;
        if (stopAtFirstHit) return true;
    }
    return hit;
}

bool CCollisionInfo::rayIntersectTriangle(const SCollisionTri& tri) {
    const CVector n = tri.normal();
    const float den = n * rayDelta;
    if (!(den < 0.0f)) return false;  // parallel or facing away
    const float num = n * (tri.v0 - rayStart);
    if (!(num <= 0.0f)) return false;  // the start is behind the plane
    if (!(num > den * intersectT)) return false;  // not earlier than the best so far
    const float t = num / den;
    if (!tri.containsPoint(rayStart + rayDelta * t)) return false;
    updateIntersectT(t);
    hitNormal = n;
    copyVertices(hitTriangle, tri);
    return true;
}

bool CCollisionInfo::sphereIntersectTriangle(const SCollisionTri& tri) {
    if (hasNoNormal(tri)) return false;
    // A triangle beyond the sphere's box is not touched, whatever point the
    // clamped weights below would pick for a thin one.
    CBoundingBox3D reach;
    if (triangleRejectBox(&reach) && beyondBox(reach, tri.v0, tri.v1, tri.v2)) return false;
    const CVector n = tri.normal();
    const float dist = n * center - n * tri.v0;
    if (!(std::fabs(dist) <= radius)) return false;
    const CVector q = center - n * dist;
    float s, t;
    if (!barycentric(tri, q, &s, &t)) return false;
    if (s < 0.0f) {
        t -= s / 2.0f;
        s = 0.0f;
    } else if (s > 1.0f) {
        t -= (s - 1.0f) / 2.0f;
        s = 1.0f;
    }
    if (t < 0.0f) {
        s -= t / 2.0f;
        t = 0.0f;
    } else if (t > 1.0f) {
        s -= (t - 1.0f) / 2.0f;
        t = 1.0f;
    }
    const CVector p = tri.v0 * (1.0f - s - t) + tri.v1 * s + tri.v2 * t;
    const CVector gap = p - center;
    const float d2 = gap * gap;
    if (!(d2 <= radiusSq)) return false;
    const float d = std::sqrt(d2);
    const float time = radius > 0.0f ? d / radius : d;
    if (!(time <= intersectT)) return false;
    updateIntersectT(time);
    hitPoint = p;
    hitNormal = n;
    copyVertices(hitTriangle, tri);
    return true;
}

bool CCollisionInfo::movingSphereIntersectTriangle(const SCollisionTri& tri) {
    const float nm = tri.normal() * motion;
    if (!(nm < 0.0f)) return false;
    if (sweepBoundsRejectTriangle(tri)) return false;
    return movingSphereIntersectTriangle_passedTrivialReject(tri, nm);
}

bool CCollisionInfo::movingSphereIntersectTriangle_passedTrivialReject(const SCollisionTri& tri, float nm) {
    const CVector n = tri.normal();
    const float d0 = n * tri.v0, dc = n * center;
    if (!(dc >= d0)) return false;  // the centre is behind the plane
    const float t = (radius + d0 - dc) / nm;  // when the sphere reaches the plane
    if (!(t < 1.0f && t < intersectT)) return false;
    if (t > timeEpsilon) {
        const CVector p = center + motion * t - n * radius;
        if (tri.containsPoint(p)) {
            updateIntersectT(t);
            hitPoint = p;
            hitNormal = n;
            copyVertices(hitTriangle, tri);
            return true;
        }
    }
    bool hit = false;
    hit |= movingSphereIntersectCylinder(tri.v0, tri.v1, 0.0f);
    hit |= movingSphereIntersectCylinder(tri.v1, tri.v2, 0.0f);
    hit |= movingSphereIntersectCylinder(tri.v2, tri.v0, 0.0f);
    hit |= movingSphereIntersectSphere(tri.v0, 0.0f);
    hit |= movingSphereIntersectSphere(tri.v1, 0.0f);
    hit |= movingSphereIntersectSphere(tri.v2, 0.0f);
    if (hit) copyVertices(hitTriangle, tri);
    return hit;
}

bool CCollisionInfo::movingSphereIntersectSphere(const CVector& o, float r) {
    const CVector w = o - center;
    const float b = w * motionDir;
    const float rs = radius + r;
    const float disc = rs * rs + b * b - w * w;
    if (!(disc > 0.0f)) return false;
    const float d = b - std::sqrt(disc);  // along the motion to the first contact
    const float l = motionLength;
    if (!(d > timeEpsilon * l && d < intersectT * l)) return false;
    const float t = d / l;
    updateIntersectT(t);
    const CVector k = center + motion * t;
    hitNormal = unitOrZero(k - o);
    hitPoint = o + hitNormal * r;
    return true;
}

bool CCollisionInfo::movingSphereIntersectCylinder(const CVector& a, const CVector& b, float r) {
    const CVector axis = b - a;
    const float len = axis.length();
    if (!(len > 0.00001f)) return false;
    const CVector u = axis / len;
    const CVector q = (a + u * (u * (center - a))) - center;
    const CVector mPerp = motion - u * (u * motion);
    const float qa = mPerp * mPerp;
    if (!(qa > 0.0001f)) return false;  // moving along the axis
    const float qb = -2.0f * (q * mPerp);
    const float rs = r + radius;
    const float qk = q * q - rs * rs;
    const float disc = qb * qb - 4.0f * qa * qk;
    if (!(disc >= 0.0f)) return false;
    const float t = firstRoot(qa, qb, qk, disc);
    if (!(t >= timeEpsilon && t <= intersectT && t <= 1.0f)) return false;
    const CVector k = center + motion * t;
    const float h = (k - a) * u;
    if (!(h >= 0.0f && h <= len)) return false;  // beyond the ends
    const CVector f = a + u * h;
    const CVector normal = unitOrZero(k - f);
    if (!(normal * motion < 0.0f)) return false;
    updateIntersectT(t);
    hitPoint = f + normal * r;
    hitNormal = normal;
    return true;
}

bool CCollisionInfo::particleIntersectTriangle(const SCollisionTri& tri) {
    const CVector n = tri.normal();
    const float T = intersectT;
    const float qa = 0.5f * (n * particleAcceleration);
    float t;
    if (qa == 0.0f) {
        const float nv = n * particleVelocity;
        if (!(nv < 0.0f)) return false;
        const float num = n * (tri.v0 - particleStart);
        if (!(num <= 0.0f)) return false;
        if (!(num > nv * T)) return false;
        t = num / nv;
    } else {
        const float qb = n * particleVelocity;
        const float qc = n * particleStart - n * tri.v0;
        const float disc = qb * qb - 4.0f * qa * qc;
        if (!(disc >= 0.0f)) return false;
        float first, second;
        roots(qa, qb, qc, disc, &first, &second);
        const auto entering = [&](float s) {
            return s >= 0.0f && s <= T && n * (particleVelocity + particleAcceleration * s) < 0.0f;
        };
        if (entering(first))
            t = first;
        else if (entering(second))
            t = second;
        else
            return false;
    }
    const CVector p = particleStart + particleVelocity * t + particleAcceleration * (0.5f * t * t);
    if (!tri.containsPoint(p)) return false;
    updateIntersectT(t);
    hitNormal = n;
    copyVertices(hitTriangle, tri);
    return true;
}

bool CCollisionInfo::capsuleIntersectTriangle(const SCollisionTri& tri) {
    const float nm = tri.normal() * capsuleMotion;
    if (!(nm < 0.0f)) return false;
    if (sweepBoundsRejectTriangle(tri)) return false;
    const int c0 = sweepBounds.codePoint(tri.v0);
    const int c1 = sweepBounds.codePoint(tri.v1);
    const int c2 = sweepBounds.codePoint(tri.v2);
    if (c0 & c1 & c2) return false;

    bool edgeHit = false;
    if (!(c0 & c1)) edgeHit |= capsuleCylinderIntersectCylinder(tri.v0, tri.v1, 0.0f);
    if (!(c1 & c2)) edgeHit |= capsuleCylinderIntersectCylinder(tri.v1, tri.v2, 0.0f);
    if (!(c2 & c0)) edgeHit |= capsuleCylinderIntersectCylinder(tri.v2, tri.v0, 0.0f);
    bool hit = edgeHit;
    if (!edgeHit) {
        if (c0 == 0) hit |= capsuleCylinderIntersectSphere(tri.v0, 0.0f);
        if (c1 == 0) hit |= capsuleCylinderIntersectSphere(tri.v1, 0.0f);
        if (c2 == 0) hit |= capsuleCylinderIntersectSphere(tri.v2, 0.0f);
    }
    center = capsuleA;
    hit |= movingSphereIntersectTriangle_passedTrivialReject(tri, nm);
    center = capsuleB;
    hit |= movingSphereIntersectTriangle_passedTrivialReject(tri, nm);
    if (hit) copyVertices(hitTriangle, tri);
    return hit;
}

bool CCollisionInfo::capsuleCylinderIntersectSphere(const CVector& o, float r) {
    const float rs = radius + r;
    const CVector u = unitOrZero(capsuleAxis);
    const CVector& m = capsuleMotion;
    const CVector w = o - capsuleA;
    const CVector mPerp = m - u * (u * m);
    const CVector wPerp = w - u * (u * w);
    const float qa = mPerp * mPerp;
    if (!(std::fabs(qa) >= 0.000001f)) return false;
    const float qb = 2.0f * ((-wPerp) * mPerp);
    const float qk = wPerp * wPerp - rs * rs;
    const float disc = qb * qb - 4.0f * qa * qk;
    if (!(disc > 0.0f)) return false;
    const float t = firstRoot(qa, qb, qk, disc);
    if (!(t <= intersectT && t >= timeEpsilon)) return false;
    const CVector aNow = capsuleA + m * t;
    const float h = (o - aNow) * u;
    if (!(h >= 0.0f && h <= capsuleAxis.length())) return false;
    updateIntersectT(t);
    const CVector f = aNow + u * h;
    hitNormal = unitOrZero(f - o);
    hitPoint = o + hitNormal * r;
    return true;
}

bool CCollisionInfo::capsuleCylinderIntersectCylinder(const CVector& p, const CVector& q, float r) {
    const CVector e = p - q;
    const CVector& ax = capsuleAxis;
    const CVector c = ax.crossProduct(e);
    const float cc = c * c;
    if (!(cc >= 0.000001f)) return false;  // parallel lines
    const float rs = r + radius;
    const CVector& m = capsuleMotion;
    // W(t) = q - (A + m t) = w0 + w1 t; the line parameters s(t) and u(t) of
    // the closest points are linear in t, and so is their gap G(t).
    const CVector w0 = q - capsuleA, w1 = -m;
    const float s0 = (w0.crossProduct(e) * c) / cc, s1 = (w1.crossProduct(e) * c) / cc;
    const float u0 = (w0.crossProduct(ax) * c) / cc, u1 = (w1.crossProduct(ax) * c) / cc;
    const CVector g0 = (capsuleA - q) + ax * s0 - e * u0;
    const CVector g1 = m + ax * s1 - e * u1;
    const float qa = g1 * g1;
    if (!(std::fabs(qa) >= 0.000001f)) return false;
    const float qb = 2.0f * (g0 * g1);
    const float qk = g0 * g0 - rs * rs;
    const float disc = qb * qb - 4.0f * qa * qk;
    if (!(disc > 0.0f)) return false;
    const float t = firstRoot(qa, qb, qk, disc);
    if (!(t <= intersectT && t >= timeEpsilon)) return false;
    const float s = s0 + s1 * t, u = u0 + u1 * t;
    if (!(s >= 0.0f && s <= 1.0f && u >= 0.0f && u <= 1.0f)) return false;
    updateIntersectT(t);
    const CVector onEdge = q + e * u;
    const CVector onAxis = capsuleA + m * t + ax * s;
    hitNormal = unitOrZero(onAxis - onEdge);
    hitPoint = onEdge + hitNormal * r;
    return true;
}

bool CCollisionInfo::findTrisIntersectTriangle(const SCollisionTri& tri) {
    if (hasNoNormal(tri)) return false;
    const CVector n = tri.normal();
    const float d = n * center - n * tri.v0;
    if (!(d * d <= radiusSq)) return false;
    CBoundingBox3D box;
    box.empty();
    box.add(tri.v0);
    box.add(tri.v1);
    box.add(tri.v2);
    if (!box.intersectsSphere(center, radius)) return false;
    if (foundCount < foundMax) foundTris[foundCount++] = tri;
    return true;
}
