// Axis-aligned boxes.
#include "runtime/math/bbox.h"

#include "runtime/math/xform.h"

// A box is a pair of corners that starts inverted, with min at 1e37 and max at -1e37, and grows as
// points or other boxes are added. The queries then compare or clamp one axis at a time, and count
// touching as contact. They expect min not to exceed max, so a box needs its corners set or
// something added before it is queried.
void CBoundingBox3D::empty() {
    min = CVector(kBoxEmptyExtent, kBoxEmptyExtent, kBoxEmptyExtent);
    max = CVector(-kBoxEmptyExtent, -kBoxEmptyExtent, -kBoxEmptyExtent);
}

void CBoundingBox3D::add(const CVector& p) {
    // Both tests on every axis: one point sets both corners of an empty box.
    if (p.x < min.x) min.x = p.x;
    if (p.x > max.x) max.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.y > max.y) max.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.z > max.z) max.z = p.z;
}

// An empty box adds nothing, because its 1e37 minimum and -1e37 maximum lose these strict
// comparisons.
void CBoundingBox3D::add(const CBoundingBox3D& b) {
    if (b.min.x < min.x) min.x = b.min.x;
    if (b.max.x > max.x) max.x = b.max.x;
    if (b.min.y < min.y) min.y = b.min.y;
    if (b.max.y > max.y) max.y = b.max.y;
    if (b.min.z < min.z) min.z = b.min.z;
    if (b.max.z > max.z) max.z = b.max.z;
}

void CBoundingBox3D::setToCenteredBoxWithRadius(float r) {
    min = CVector(-r, -r, -r);
    max = CVector(r, r, r);
}

CVector CBoundingBox3D::corner(int i) const {
    return CVector((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

// Two points whose codes share a bit lie beyond the same face, so the segment between them cannot
// touch the box.
int CBoundingBox3D::codePoint(const CVector& p) const {
    int code = 0;
    if (p.x < min.x)
        code |= kOutcodeBelowMinX;
    else if (p.x > max.x)
        code |= kOutcodeAboveMaxX;
    if (p.y < min.y)
        code |= kOutcodeBelowMinY;
    else if (p.y > max.y)
        code |= kOutcodeAboveMaxY;
    if (p.z < min.z)
        code |= kOutcodeBelowMinZ;
    else if (p.z > max.z)
        code |= kOutcodeAboveMaxZ;
    return code;
}

float CBoundingBox3D::computeBoundingSphereRadiusFromCenter() const {
    return 0.5f * (max - min).length();
}

static float clampTo(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

CVector CBoundingBox3D::closestPointTo(const CVector& p) const {
    return CVector(clampTo(p.x, min.x, max.x), clampTo(p.y, min.y, max.y),
                   clampTo(p.z, min.z, max.z));
}

bool CBoundingBox3D::intersectsSphere(const CVector& centre, float r) const {
    const CVector d = closestPointTo(centre) - centre;
    // Comparing squares avoids a square root; a centre inside the box has distance 0 and passes.
    return d * d <= r * r;
}

void CBoundingBox3D::setToTransformedBox(const CBoundingBox3D& b, const CXForm& x) {
    // b is read whole before this box is written, so b may be this box.
    const float bmin[3] = {b.min.x, b.min.y, b.min.z};
    const float bmax[3] = {b.max.x, b.max.y, b.max.z};
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        // The bounds start at the translation, and each matrix element then adds its smaller
        // product to lo and its larger to hi, which spares transforming eight corners. For an
        // element of -2 and a range of 1..3, lo receives -6 and hi -2.
        lo[i] = hi[i] = x.m[i][3];
        for (int j = 0; j < 3; ++j) {
            const float e = x.m[i][j];
            if (e > 0.0f) {
                lo[i] += e * bmin[j];
                hi[i] += e * bmax[j];
            } else {
                lo[i] += e * bmax[j];
                hi[i] += e * bmin[j];
            }
        }
    }
    min = CVector(lo[0], lo[1], lo[2]);
    max = CVector(hi[0], hi[1], hi[2]);
}

// For each axis the start lies outside, this finds the fraction at which the segment reaches the
// near face. The largest fraction is the entry candidate, since the other faces have been passed
// by then. With a box of 0..1, a start of (-1, 0.5, 0.5) and a delta of (4, 0, 0), x gives 1/4, so
// the result is 0.25 with normal (-1, 0, 0).
float CBoundingBox3D::rayIntersect(const CVector& org, const CVector& delta,
                                   CVector* normal) const {
    const float o[3] = {org.x, org.y, org.z};
    const float d[3] = {delta.x, delta.y, delta.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};

    float t[3];
    float face[3];
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        if (o[a] < lo[a]) {
            const float dist = lo[a] - o[a];
            // This also rejects a zero delta or one leading away from the box, so the division
            // below has a non-zero divisor and t stays at or below 1.
            if (dist > d[a]) return kBoxRayMiss;
            t[a] = dist / d[a];
            face[a] = -1.0f;
            inside = false;
        } else if (o[a] > hi[a]) {
            const float dist = hi[a] - o[a];
            if (dist < d[a]) return kBoxRayMiss;
            t[a] = dist / d[a];
            face[a] = 1.0f;
            inside = false;
        } else {
            // The -1 loses to the positive fraction of an axis that starts outside.
            t[a] = -1.0f;
            face[a] = 0.0f;
        }
    }

    if (inside) {
        if (normal) {
            CVector n = -delta;
            n.normalize();
            *normal = n;
        }
        return 0.0f;
    }

    int axis = 0;
    // On a tie, as at an exact edge, the strict tests keep the earlier axis, and its face supplies
    // the normal.
    if (t[1] > t[axis]) axis = 1;
    if (t[2] > t[axis]) axis = 2;
    const float tHit = t[axis];
    if (!(tHit >= 0.0f)) return kBoxRayMiss;  // a delta that is not a number

    for (int a = 0; a < 3; ++a) {
        // The entry axis is on its face by construction; testing it could turn a rounding error
        // into a miss.
        if (a == axis) continue;
        const float p = o[a] + d[a] * tHit;
        if (!(p >= lo[a] && p <= hi[a])) return kBoxRayMiss;
    }

    if (normal) {
        CVector n(0.0f, 0.0f, 0.0f);
        if (axis == 0) n.x = face[0];
        if (axis == 1) n.y = face[1];
        if (axis == 2) n.z = face[2];
        *normal = n;
    }
    return tHit;
}

bool boxesIntersect(const CBoundingBox3D& a, const CBoundingBox3D& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x &&
           a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}
