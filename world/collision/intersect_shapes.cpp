// Intersection tests of a query against simple shapes (spheres, capsules,
// boxes), the trivial rejects that let the world skip whole boxes and
// spheres, and the particle's time intervals inside a box.
#include <cmath>

#include "world/collision/collisioninfo.h"

namespace {

CVector unitOrZero(CVector v) {
    v.normalize();
    return v;
}

// The corners of the box's twelve triangles, outward-facing; corner bit 0
// selects the maximum x, bit 1 the maximum y, bit 2 the maximum z.
constexpr int kBoxTriangles[12][3] = {
    {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
    {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
};

// Keeps the parts of the sorted intervals that lie within [e, g].
int keepRange(int count, SInterval* iv, float e, float g) {
    int out = 0;
    for (int i = 0; i < count; ++i) {
        // The list is sorted, so every later interval starts at or past g as well.
        if (iv[i].start >= g) break;
        if (iv[i].end <= e) continue;
        // Writing in place is safe because out never runs ahead of i.
        iv[out].start = iv[i].start > e ? iv[i].start : e;
        iv[out].end = iv[i].end < g ? iv[i].end : g;
        ++out;
    }
    return out;
}

// Keeps the parts of the sorted intervals outside (h, l). Only one interval
// can split, so a list that starts with room keeps within its capacity; a
// split that would not fit merges into its neighbour instead (a wider
// interval only makes the box test more cautious).
int keepOutside(int count, SInterval* iv, float h, float l) {
    // Each interval can leave two pieces, hence twice the capacity before the merge below.
    SInterval out[2 * kCollisionMaxIntervals];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        // With h = 0.3 and l = 0.6, the interval 0 to 1 becomes 0 to 0.3 and 0.6 to 1; one lying
        // wholly between h and l leaves nothing.
        if (iv[i].start < h) out[n++] = {iv[i].start, iv[i].end < h ? iv[i].end : h};
        if (iv[i].end > l) out[n++] = {iv[i].start > l ? iv[i].start : l, iv[i].end};
    }
    while (n > kCollisionMaxIntervals) {
        out[n - 2].end = out[n - 1].end;
        --n;
    }
    for (int i = 0; i < n; ++i) iv[i] = out[i];
    return n;
}

}  // namespace

// Finds where the quadratic changes sign and cuts the intervals there. The list must be sorted and
// free of overlaps, and it is rewritten in place.
int CCollisionInfo::updateIntervalsInsidePlane(int count, SInterval* intervals, float d, float v, float a) {
    constexpr float kForever = 3.0e38f;
    if (count <= 0) return 0;
    if (a == 0.0f) {
        // Starting inside, a path that does not approach the plane stays inside; otherwise it
        // leaves at -d / v. With d = 2 and v = -4 that is time 0.5.
        if (d > 0.0f) return v >= 0.0f ? count : keepRange(count, intervals, -kForever, -d / v);
        // Starting outside, only a positive v can bring the path in, which also keeps the division
        // below away from zero.
        if (v <= 0.0f) return 0;
        return keepRange(count, intervals, -d / v, kForever);
    }
    const float disc = v * v - 2.0f * a * d;
    // Without two separate roots the path does not cross the plane, so its side at time 0, given
    // by d, decides for all intervals.
    if (!(disc > 0.0f)) return d <= 0.0f ? 0 : count;
    const float root = std::sqrt(disc);
    // The roots of a t^2 / 2 + v t + d. For d = 1, v = -3 and a = 4, disc is 1 and the roots are
    // 0.5 and 1.
    float h = (-v - root) / a, l = (-v + root) / a;
    // A negative a turns the order of the two roots round.
    if (h > l) {
        const float swap = h;
        h = l;
        l = swap;
    }
    // With a below 0 the curve is positive between its roots; with a above 0 it is positive
    // outside them.
    return a < 0.0f ? keepRange(count, intervals, h, l) : keepOutside(count, intervals, h, l);
}

bool CCollisionInfo::intersectSphere(const CVector& o, float r) {
    switch (kind) {
    case kCollisionRay: {
        if (!(rayLength > 0.0f)) return false;  // a ray without length touches nothing
        const CVector w = o - rayStart;
        const float ww = w * w;
        if (ww < r * r) {  // the start is inside
            updateIntersectT(0.0f);
            hitNormal = -rayDir;
            return true;
        }
        // Distance along the ray to the point nearest the centre; below 0 the sphere lies behind
        // the start.
        const float b = w * rayDir;
        if (!(b >= 0.0f)) return false;
        // The squared radius less the squared distance from the centre to the ray's line, so a
        // negative value is a miss.
        const float disc = b * b + r * r - ww;
        if (!(disc >= 0.0f)) return false;
        // Entry distance as a fraction of the ray. For a centre 5 ahead on a ray of length 10 and
        // r = 3, disc is 9 and t is (5 - 3) / 10 = 0.2.
        const float t = (b - std::sqrt(disc)) / rayLength;
        if (!(t >= 0.0f && t <= intersectT)) return false;
        updateIntersectT(t);
        hitNormal = unitOrZero(hitPoint - o);
        return true;
    }
    case kCollisionMovingSphere:
        return movingSphereIntersectSphere(o, r);
    case kCollisionCapsule: {
        if (trivialRejectSphere(o, r)) return false;
        bool hit = false;
        // The capsule is tested as two moving end spheres and a side. The sphere test works from
        // center, so center is borrowed for each end and is left at capsuleB.
        center = capsuleA;
        // The |= form makes every part run; stopping at the first hit could keep a later contact
        // than another part would find.
        hit |= movingSphereIntersectSphere(o, r);
        center = capsuleB;
        hit |= movingSphereIntersectSphere(o, r);
        hit |= capsuleCylinderIntersectSphere(o, r);
        return hit;
    }
    default:
        return false;
    }
}

bool CCollisionInfo::intersectCapsule(const CVector& a, const CVector& b, float r) {
    CBoundingBox3D box;
    // The box must be emptied first, or add would extend whatever it held.
    box.empty();
    box.add(a);
    box.add(b);
    box.min -= CVector(r, r, r);
    box.max += CVector(r, r, r);
    if (trivialRejectBox(box)) return false;
    bool hit = false;
    hit |= intersectSphere(a, r);
    hit |= intersectSphere(b, r);
    if (kind == kCollisionMovingSphere) {
        hit |= movingSphereIntersectCylinder(a, b, r);
    } else if (kind == kCollisionCapsule) {
        // Has to be set again, since the sphere tests above leave center at capsuleB.
        center = capsuleA;
        hit |= movingSphereIntersectCylinder(a, b, r);
        center = capsuleB;
        hit |= movingSphereIntersectCylinder(a, b, r);
        hit |= capsuleCylinderIntersectCylinder(a, b, r);
    }
    return hit;
}

bool CCollisionInfo::intersectBox(const CBoundingBox3D& box) {
    switch (kind) {
    case kCollisionRay: {
        if (!(rayLength > 0.0f)) return false;
        CVector normal(0.0f, 0.0f, 0.0f);
        const float t = box.rayIntersect(rayStart, rayDelta, &normal);
        // A time equal to the best so far is refused here, whereas intersectSphere accepts it for
        // a ray.
        if (!(t < intersectT && t >= 0.0f && t <= 1.0f)) return false;
        updateIntersectT(t);
        hitNormal = normal;
        return true;
    }
    case kCollisionSphere: {
        const CVector p = box.closestPointTo(center);
        const CVector gap = p - center;
        const float d2 = gap * gap;
        if (!(d2 <= radiusSq)) return false;
        const float d = std::sqrt(d2);
        // A still sphere has no time, so its depth stands in: the gap as a share of the radius, 0
        // at the centre and 1 at the surface. A gap of 1.5 with radius 2 gives 0.75. Without a
        // radius the plain gap avoids dividing by zero.
        const float time = radius > 0.0f ? d / radius : d;
        if (!(time < intersectT)) return false;
        updateIntersectT(time);
        hitPoint = p;
        return true;
    }
    default: {
        if (trivialRejectBox(box)) return false;
        CVector corner[8];
        // corner() must number the corners by the same bits as kBoxTriangles, or the triangles
        // would be wrong or face inward.
        for (int i = 0; i < 8; ++i) corner[i] = box.corner(i);
        bool hit = false;
        // All twelve are tested even after a hit, so the earliest contact on the box wins.
        for (const auto& t : kBoxTriangles) hit |= intersectTriangle(corner[t[0]], corner[t[1]], corner[t[2]]);
        return hit;
    }
    }
}

bool CCollisionInfo::trivialRejectBox(const CBoundingBox3D& box) const {
    switch (kind) {
    case kCollisionRay: {
        // Tests the whole segment, not just the part up to intersectT, so earlier hits do not
        // tighten this reject.
        const float t = box.rayIntersect(rayStart, rayDelta, nullptr);
        return !(t >= 0.0f && t <= 1.0f);
    }
    case kCollisionSphere:
    case kCollisionFindTris:
        return !box.intersectsSphere(center, radius);
    case kCollisionMovingMesh:
    case kCollisionCapsule:
    case kCollisionStillMesh:
        return !boxesIntersect(sweepBounds, box);
    case kCollisionMovingSphere:
        // Uses the sphere round the box, which is coarser: a path past a corner may be let through
        // to the full test.
        return trivialRejectSphere((box.min + box.max) * 0.5f, box.computeBoundingSphereRadiusFromCenter());
    case kCollisionParticle: {
        if (!boxesIntersect(sweepBounds, box)) return true;
        // The times at which the path is inside the box grown by 0.01.
        SInterval inside[kCollisionMaxIntervals] = {{0.0f, intersectT}};
        int count = 1;
        const float p[3] = {particleStart.x, particleStart.y, particleStart.z};
        const float v[3] = {particleVelocity.x, particleVelocity.y, particleVelocity.z};
        const float a[3] = {particleAcceleration.x, particleAcceleration.y, particleAcceleration.z};
        const float lo[3] = {box.min.x, box.min.y, box.min.z};
        const float hi[3] = {box.max.x, box.max.y, box.max.z};
        // The list starts with one interval. On each axis the two calls pass opposite
        // accelerations, so at most one of them can split, and three axes give at most four
        // intervals, within the buffer's five.
        for (int i = 0; i < 3; ++i) {
            count = updateIntervalsInsidePlane(count, inside, p[i] - lo[i] + 0.01f, v[i], a[i]);
            if (count == 0) return true;
            // The maximum side measures hi - path, so position, velocity and acceleration all
            // change sign. With hi = 10, p = 4, v = 12 and no acceleration, the path stays inside
            // until 6.01 / 12, about 0.5.
            count = updateIntervalsInsidePlane(count, inside, hi[i] - p[i] + 0.01f, -v[i], -a[i]);
            if (count == 0) return true;
        }
        // Some time survived all six planes, so the path is within the grown box on all three axes
        // at once, which sweepBounds alone cannot show.
        return false;
    }
    default:
        return true;
    }
}

bool CCollisionInfo::trivialRejectSphere(const CVector& o, float r) const {
    switch (kind) {
    case kCollisionRay: {
        const CVector w = o - rayStart;
        const float ww = w * w;
        if (ww < r * r) return false;  // the start is inside
        const float b = w * rayDir;
        const float disc = b * b + r * r - ww;
        // The distance along the ray at which a contact can still be accepted.
        const float reach = rayLength * intersectT;
        // The last part asks whether the entry, b - sqrt(disc), lies past reach, without taking
        // the root; b > reach keeps the squares comparable. With b = 8, disc = 1 and reach = 5, 1
        // < 9 rejects.
        return b < 0.0f || disc < 0.0f || (b > reach && disc < (b - reach) * (b - reach));
    }
    case kCollisionSphere:
    case kCollisionFindTris: {
        const CVector w = o - center;
        const float rs = r + radius;
        return w * w > rs * rs;
    }
    case kCollisionMovingMesh:
    case kCollisionCapsule:
    case kCollisionStillMesh:
        return !sweepBounds.intersectsSphere(o, r);
    // Shrinks the moving sphere to a point and grows the other by its radius. Contact then lasts
    // from b - root to b + root along the motion: 10 ahead with radii 1 and 2 it starts at 7,
    // beyond a motion of 6. Without motion b is 0 and only an overlap passes.
    case kCollisionMovingSphere: {
        const CVector w = o - center;
        const float b = w * motionDir;
        const float rs = r + radius;
        const float disc = rs * rs + b * b - w * w;
        if (disc < 0.0f) return true;
        const float root = std::sqrt(disc);
        return b - root > motionLength || b + root < 0.0f;
    }
    // Tests the box round the sphere, which contains it, so a path that reaches the sphere is not
    // rejected.
    case kCollisionParticle: {
        CBoundingBox3D box;
        box.min = o - CVector(r, r, r);
        box.max = o + CVector(r, r, r);
        return trivialRejectBox(box);
    }
    default:
        return true;
    }
}
