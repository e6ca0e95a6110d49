// Axis-aligned boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/math/bbox.h"
#include "runtime/math/xform.h"

namespace {

// Checks axis-aligned boxes held as a minimum and a maximum corner: growing, classifying points,
// intersection tests, transforming and ray casting. An empty box is stored inverted, with a huge
// minimum and a hugely negative maximum, and growing and intersecting rely on that without a
// special flag. Results with exact binary values are compared exactly, and those that pass through
// a rotation or a square root get a tolerance.
testing::AssertionResult near(const CVector& got, const CVector& want, float tol = 5e-5f) {
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol &&
        std::fabs(got.z - want.z) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z
                                       << "), want (" << want.x << ", " << want.y << ", " << want.z << ")";
}

// Stores the corners as given without sorting them, which lets a test build an inverted box on
// purpose.
CBoundingBox3D box(const CVector& lo, const CVector& hi) {
    CBoundingBox3D b;
    b.min = lo;
    b.max = hi;
    return b;
}

const CBoundingBox3D kUnit = box(CVector(-1, -1, -1), CVector(1, 1, 1));

}  // namespace

TEST(MathBox, GrowingFromEmpty) {
    CBoundingBox3D b;
    // The inverted limits make the first add work with plain minimum and maximum: any ordinary
    // point is below 1e37 and above -1e37, so it becomes both corners.
    b.empty();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.min, CVector(1e37f, 1e37f, 1e37f));
    EXPECT_EQ(b.max, CVector(-1e37f, -1e37f, -1e37f));
    b.add(CVector(1, 2, 3));
    EXPECT_FALSE(b.isEmpty());
    EXPECT_EQ(b.min, CVector(1, 2, 3));
    EXPECT_EQ(b.max, CVector(1, 2, 3));
    b.add(CVector(-1, 5, 0));
    EXPECT_EQ(b.min, CVector(-1, 2, 0));
    EXPECT_EQ(b.max, CVector(1, 5, 3));

    CBoundingBox3D c;
    c.empty();
    c.add(b);
    EXPECT_EQ(c.min, b.min);
    EXPECT_EQ(c.max, b.max);
    c.add(box(CVector(0, 0, 0), CVector(4, 4, 4)));
    EXPECT_EQ(c.min, CVector(-1, 0, 0));
    EXPECT_EQ(c.max, CVector(4, 5, 4));
    CBoundingBox3D empty;
    empty.empty();
    c.add(empty);  // adding an empty box changes nothing
    EXPECT_EQ(c.min, CVector(-1, 0, 0));
    EXPECT_EQ(c.max, CVector(4, 5, 4));

    c.setToCenteredBoxWithRadius(2.5f);
    EXPECT_EQ(c.min, CVector(-2.5f, -2.5f, -2.5f));
    EXPECT_EQ(c.max, CVector(2.5f, 2.5f, 2.5f));
    // One inverted axis is enough to be empty: here y runs from 0 down to -1 while x and z are in
    // order.
    EXPECT_TRUE(box(CVector(0, 0, 0), CVector(1, -1, 1)).isEmpty());
}

TEST(MathBox, CornersOutcodesAndClosestPoints) {
    const CBoundingBox3D b = box(CVector(0, 10, 20), CVector(1, 11, 21));
    EXPECT_EQ(b.corner(0), b.min);
    EXPECT_EQ(b.corner(7), b.max);
    // The index is a bit mask: bit 0 picks the maximum of x, bit 1 of y and bit 2 of z. 5 is 1 +
    // 4, so x and z come from max and y from min.
    EXPECT_EQ(b.corner(5), CVector(1, 10, 21));
    EXPECT_EQ(b.corner(2), CVector(0, 11, 20));

    // Two bits per axis, below min then above max: 0x01 and 0x02 for x, 0x04 and 0x08 for y, 0x10
    // and 0x20 for z. A point on the boundary counts as inside and gives 0.
    struct Case { CVector p; int code; } cases[] = {
        {CVector(0.5f, 10.5f, 20.5f), 0},
        {CVector(1, 10.5f, 20.5f), 0},         // on a face
        {CVector(0, 10, 20), 0},               // on a corner
        {CVector(-1, 12, 20.5f), 0x09},        // left of min.x, above max.y
        {CVector(2, 9, 22), 0x02 | 0x04 | 0x20},
        {CVector(0.5f, 10.5f, 19), 0x10},
    };
    for (const Case& k : cases) EXPECT_EQ(b.codePoint(k.p), k.code) << k.p.x << " " << k.p.y << " " << k.p.z;

    // Each coordinate is clamped to the box on its own: -5 rises to 0, 10.5 stays and 30 drops to
    // 21. A point inside comes back unchanged.
    EXPECT_EQ(b.closestPointTo(CVector(-5, 10.5f, 30)), CVector(0, 10.5f, 21));
    EXPECT_EQ(b.closestPointTo(CVector(0.25f, 10.5f, 20.75f)), CVector(0.25f, 10.5f, 20.75f));
    EXPECT_NEAR(box(CVector(0, 0, 0), CVector(2, 2, 2)).computeBoundingSphereRadiusFromCenter(), 1.7321f, 5e-5f);
}

TEST(MathBox, SphereAndBoxIntersections) {
    // The nearest box point is (1, 0, 0), at distance 2. A distance equal to the radius counts as
    // a hit.
    EXPECT_TRUE(kUnit.intersectsSphere(CVector(3, 0, 0), 2.0f));      // touches the face
    EXPECT_FALSE(kUnit.intersectsSphere(CVector(3, 0, 0), 1.999f));
    EXPECT_TRUE(kUnit.intersectsSphere(CVector(0, 0, 0), 0.1f));      // inside
    EXPECT_FALSE(kUnit.intersectsSphere(CVector(2, 2, 2), 1.7f));     // beyond the corner (1.732)
    EXPECT_TRUE(kUnit.intersectsSphere(CVector(2, 2, 2), 1.74f));

    const CBoundingBox3D right = box(CVector(1, -1, -1), CVector(3, 1, 1));
    EXPECT_TRUE(boxesIntersect(kUnit, right));  // one shared face
    EXPECT_TRUE(boxesIntersect(right, kUnit));
    EXPECT_FALSE(boxesIntersect(kUnit, box(CVector(1.01f, -1, -1), CVector(3, 1, 1))));
    EXPECT_FALSE(boxesIntersect(kUnit, box(CVector(-1, -1, 1.5f), CVector(1, 1, 2))));

    // An empty box fails every intersection test.
    CBoundingBox3D empty;
    empty.empty();
    EXPECT_FALSE(boxesIntersect(empty, kUnit));
    EXPECT_FALSE(boxesIntersect(kUnit, empty));
    EXPECT_FALSE(empty.intersectsSphere(CVector(0, 0, 0), 100.0f));
    EXPECT_EQ(empty.rayIntersect(CVector(0, 0, 0), CVector(1, 1, 1), nullptr), 1e37f);
}

TEST(MathBox, TransformedBox) {
    CXForm x;
    // A turn of 45 degrees about y takes the corners at x = z = 1 out to the square root of 2, so
    // the box grows in x and z and keeps its height.
    x.setupLocalToParent(CVector(0, 0, 0), CVector(0, 3.14159265f / 4, 0));
    CBoundingBox3D b;
    b.setToTransformedBox(kUnit, x);
    EXPECT_TRUE(near(b.min, CVector(-1.4142f, -1, -1.4142f)));
    EXPECT_TRUE(near(b.max, CVector(1.4142f, 1, 1.4142f)));

    // Negative and scaled terms, a translation, and the box itself as the source.
    CXForm s = xformIdentity;
    s.m[0][0] = -2.0f;
    s.m[1][1] = 0.5f;
    s.m[2][0] = 1.0f;
    s.m[0][3] = 10.0f;
    CBoundingBox3D c = box(CVector(0, 2, 4), CVector(1, 6, 5));
    // The source is also the target, so its corners must be read before they are overwritten. x
    // becomes 10 - 2x, and the negative factor swaps the ends: 0..1 gives 8..10. y halves from
    // 2..6 to 1..3, and z becomes x + z, from 0 + 4 to 1 + 5.
    c.setToTransformedBox(c, s);
    EXPECT_EQ(c.min, CVector(8, 1, 4));
    EXPECT_EQ(c.max, CVector(10, 3, 6));
}

TEST(MathBox, RayIntersect) {
    const CVector untouched(7, 7, 7);
    // t is the fraction of delta at which the ray enters: from x = -2 with a delta of 4, the face
    // at -1 is reached at 1 / 4. A value of 1e37 means no hit within the delta, and the normal is
    // then left as it was. The entry is the largest t over the axes, because the ray is inside
    // only once it has passed all the near faces.
    struct Case { CVector org, delta; float t; CVector normal; } cases[] = {
        {CVector(-2, 0, 0), CVector(4, 0, 0), 0.25f, CVector(-1, 0, 0)},
        {CVector(-2, 0, 0), CVector(0.5f, 0, 0), 1e37f, untouched},   // falls short
        {CVector(-2, 0, 0), CVector(0, 0, 0), 1e37f, untouched},      // no movement
        {CVector(-2, 0, 0), CVector(-4, 0, 0), 1e37f, untouched},     // moving away
        {CVector(0, 0, 0), CVector(4, 0, 0), 0.0f, CVector(-1, 0, 0)}, // starts inside
        {CVector(0, 0, 0), CVector(0, 0, 0), 0.0f, CVector(0, 0, 0)},
        {CVector(0, 3, 0), CVector(0, -4, 0), 0.5f, CVector(0, 1, 0)},
        {CVector(-2, 2, 0), CVector(4, -4, 0), 0.25f, CVector(-1, 0, 0)}, // x and y tie: x wins
        {CVector(0, 0, 5), CVector(0, 0, -8), 0.5f, CVector(0, 0, 1)},
        {CVector(-2, 0, -3), CVector(4, 0, 4), 0.5f, CVector(0, 0, -1)},  // z gives the larger t
        {CVector(-2, 3, 0), CVector(4, 0, 0), 1e37f, untouched},       // passes above
        {CVector(-2, 1.5f, 0), CVector(4, -0.5f, 0), 1e37f, untouched}, // enters y after leaving x's face
        {CVector(-2, 1, 0), CVector(4, 0, 0), 0.25f, CVector(-1, 0, 0)},  // grazes the top face
    };
    for (const Case& k : cases) {
        CVector n = untouched;
        EXPECT_EQ(kUnit.rayIntersect(k.org, k.delta, &n), k.t)
            << k.org.x << " " << k.org.y << " " << k.org.z << " + " << k.delta.x << " " << k.delta.y << " " << k.delta.z;
        EXPECT_EQ(n, k.normal);
        // The normal is optional: passing null must not change the fraction.
        EXPECT_EQ(kUnit.rayIntersect(k.org, k.delta, nullptr), k.t);
    }

    // A delta that is not a number is a miss, not a NaN fraction.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a test written only to reject bad values would let it
    // through; both an entry axis and a side axis are tried.
    EXPECT_EQ(kUnit.rayIntersect(CVector(-2, 0, 0), CVector(nan, 0, 0), nullptr), 1e37f);
    EXPECT_EQ(kUnit.rayIntersect(CVector(-2, 0, 0), CVector(4, nan, 0), nullptr), 1e37f);
}
