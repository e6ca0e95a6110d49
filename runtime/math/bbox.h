// CBoundingBox3D: the axis-aligned box of actor, model and room bounds,
// visibility tests, collision broad phases and segment tests.
#pragma once
#include "runtime/math/vector.h"

class CXForm;

// Outcode bits of CBoundingBox3D::codePoint (strict comparisons).
enum {
    kOutcodeBelowMinX = 0x01,
    kOutcodeAboveMaxX = 0x02,
    kOutcodeBelowMinY = 0x04,
    kOutcodeAboveMaxY = 0x08,
    kOutcodeBelowMinZ = 0x10,
    kOutcodeAboveMaxZ = 0x20,
};

// The corner value of the empty box, and rayIntersect's miss.
constexpr float kBoxEmptyExtent = 1e37f;
constexpr float kBoxRayMiss = 1e37f;

class CBoundingBox3D {
public:
    CVector min;
    CVector max;

    // The corners are left unset: owners call empty() or set them.
    CBoundingBox3D() = default;

    // min = (1e37, 1e37, 1e37), max = -min: the first add sets both corners.
    void empty();
    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

    void add(const CVector& p);
    void add(const CBoundingBox3D& b);
    // The cube of half-size r about the origin.
    void setToCenteredBoxWithRadius(float r);
    // Bit 0 of i selects max.x (else min.x), bit 1 max.y, bit 2 max.z.
    CVector corner(int i) const;
    // The outcode bits of p; 0 inside or on the box.
    int codePoint(const CVector& p) const;
    // Half the length of the diagonal.
    float computeBoundingSphereRadiusFromCenter() const;
    // p with each coordinate clamped to the box.
    CVector closestPointTo(const CVector& p) const;
    // True when the sphere reaches the box (touching counts).
    bool intersectsSphere(const CVector& centre, float r) const;
    // The tightest axis-aligned box around b transformed by x. b may be this
    // box.
    void setToTransformedBox(const CBoundingBox3D& b, const CXForm& x);
    // The first entry of the segment org .. org + delta into the box: the
    // fraction t in 0..1 along delta, or 1e37 when there is none. normal (when
    // not null) receives the entry face's outward normal; a start inside the
    // box returns 0 with normal = -delta as a unit vector (or zero). On a miss
    // normal is left as it is.
    float rayIntersect(const CVector& org, const CVector& delta, CVector* normal) const;
};

// True when the two boxes overlap or touch.
bool boxesIntersect(const CBoundingBox3D& a, const CBoundingBox3D& b);
