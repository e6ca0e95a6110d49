// Vectors and direction matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

namespace {

// As a float this is slightly above pi, so the cosine of kPi / 2 is a tiny negative number instead
// of 0. Comparisons that involve quarter turns therefore need a tolerance.
constexpr float kPi = 3.14159265358979f;
constexpr float kTol = 5e-5f;  // the four decimals that expected values are given to

// The tolerance applies to each component, not to the distance between the vectors. The message
// shows both vectors, since a failed EXPECT_TRUE would otherwise print little of use.
testing::AssertionResult near(const CVector& got, const CVector& want, float tol = kTol) {
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol &&
        std::fabs(got.z - want.z) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z
                                       << "), want (" << want.x << ", " << want.y << ", "
                                       << want.z << ")";
}

// The test is written as not (difference <= tol) so that a NaN element counts as a mismatch; with
// > it would pass. The first differing element is reported by row and column.
testing::AssertionResult near(const CMatrix& got, const CMatrix& want, float tol) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(got.m[i][j] - want.m[i][j]) <= tol))
                return testing::AssertionFailure() << "element " << i << j << ": got "
                                                   << got.m[i][j] << ", want " << want.m[i][j];
    return testing::AssertionSuccess();
}

// Builds a direction matrix from angles in radians, passed to genMatrix in the order pitch,
// heading, bank as x, y, z.
CMatrix orientation(float p, float h, float b) {
    CMatrix m;
    m.genMatrix(CVector(p, h, b));
    return m;
}

}  // namespace

TEST(MathVector, ArithmeticAndNormalize) {
    const CVector a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, CVector(5, -3, 9));
    EXPECT_EQ(a - b, CVector(-3, 7, -3));
    EXPECT_EQ(-a, CVector(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, CVector(2, 4, 6));
    EXPECT_EQ(2.0f * a, CVector(2, 4, 6));
    // Between two vectors the star is the dot product, here 12; with a float it scales.
    EXPECT_FLOAT_EQ(a * b, 4 - 10 + 18);
    EXPECT_EQ(a.crossProduct(b), CVector(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
    EXPECT_FLOAT_EQ(CVector(0, 3, 4).length(), 5.0f);

    // Division takes one reciprocal: 1/3 times each component.
    const CVector q = CVector(3, 6, 9) / 3.0f;
    // The same reciprocal is formed here so that the comparison can be exact. Dividing each
    // component directly can differ in the last bit.
    const float r = 1.0f / 3.0f;
    EXPECT_EQ(q, CVector(3 * r, 6 * r, 9 * r));
    // No component of a is 0. A zero component times the infinite reciprocal would be NaN instead
    // of infinity.
    const CVector inf = a / 0.0f;
    EXPECT_TRUE(std::isinf(inf.x) && std::isinf(inf.y) && std::isinf(inf.z));

    CVector c = a;
    c += b;
    c -= a;
    EXPECT_EQ(c, b);
    c *= 0.5f;
    EXPECT_EQ(c, CVector(2, -2.5f, 3));

    struct Case { CVector in, out; } cases[] = {
        {CVector(0, 0, 0), CVector(0, 0, 0)},
        {CVector(0, 3, 4), CVector(0, 0.6f, 0.8f)},
        {CVector(-2, 0, 0), CVector(-1, 0, 0)},
        {CVector(1e30f, 1e30f, 0), CVector(0.70710678f, 0.70710678f, 0)},  // squares overflow a float
        {CVector(1e-30f, 0, 0), CVector(1, 0, 0)},                         // squares vanish in a float
    };
    // A zero vector stays zero instead of being divided by its length. The last two cases need the
    // length worked out in a wider range than float: 1e30 squared is 1e60, and 1e-30 squared would
    // become 0 and look like a zero vector.
    for (const Case& k : cases) {
        CVector v = k.in;
        v.normalize();
        EXPECT_TRUE(near(v, k.out, 1e-6f)) << "normalize (" << k.in.x << ", " << k.in.y << ", " << k.in.z << ")";
    }
    EXPECT_EQ(vzero, CVector(0, 0, 0));
}

TEST(MathVector, SwapBytesReversesEachFloat) {
    // On a little-endian machine 1.0f is stored as 00 00 80 3F, so after the swap the bytes read
    // 3F 80 00 00. They are copied out because the swapped pattern no longer means anything as a
    // float.
    CVector v(1.0f, -2.0f, 0.5f);
    SwapBytes(v);
    unsigned char bytes[4];
    memcpy(bytes, &v.x, 4);  // 1.0f is 0x3F800000
    EXPECT_EQ(bytes[0], 0x3F);
    EXPECT_EQ(bytes[1], 0x80);
    EXPECT_EQ(bytes[3], 0x00);
    SwapBytes(v);
    EXPECT_EQ(v, CVector(1.0f, -2.0f, 0.5f));

    CMatrix m = orientation(0.3f, 0.5f, 0.7f);
    const CMatrix before = m;
    SwapBytes(m);
    // Swapped elements may be any bit pattern, even NaN, so the matrices are compared as bytes.
    // The second swap must bring back each bit.
    EXPECT_NE(memcmp(&m, &before, sizeof m), 0);
    SwapBytes(m);
    EXPECT_EQ(memcmp(&m, &before, sizeof m), 0);
}

TEST(MathVector, VectorPerpendicularToPicksSmallestComponent) {
    struct Case { CVector in, out; } cases[] = {
        {CVector(1, 1, 1), CVector(0, -1, 1)},   // ties go to x
        {CVector(2, 1, 1), CVector(-1, 0, 2)},   // y ties z: y
        {CVector(3, 2, 1), CVector(-2, 3, 0)},
        {CVector(-5, 0.5f, 2), CVector(-2, 0, -5)},
        {CVector(0, 0, 0), CVector(0, 0, 0)},
    };
    // The component with the smallest absolute value becomes 0 and the other two change places,
    // one of them negated: (3, 2, 1) gives (-2, 3, 0). Dropping the smallest keeps the result
    // nonzero for a nonzero input. The result is not scaled to unit length.
    for (const Case& k : cases) {
        const CVector p = vectorPerpendicularTo(k.in);
        EXPECT_EQ(p, k.out);
        EXPECT_FLOAT_EQ(p * k.in, 0.0f);
    }
}

TEST(MathVector, Delta2Orient) {
    struct Case { CVector d, pbh; } cases[] = {
        {CVector(0, 1, 0), CVector(-kPi / 2, 0, 0)},
        {CVector(0, -1, 0), CVector(kPi / 2, 0, 0)},
        {CVector(0, 0, 0), CVector(kPi / 2, 0, 0)},
        {CVector(1, 0, 1), CVector(0, kPi / 4, 0)},
        {CVector(0, 0, -3), CVector(0, kPi, 0)},
        {CVector(0, -1, 1), CVector(kPi / 4, 0, 0)},  // downward: positive pitch
    };
    // The heading is the angle from +z toward +x, so (1, 0, 1) gives pi/4, and the bank is 0. A
    // zero vector has no direction; its agreed result is a pitch of +pi/2, the same as straight
    // down.
    for (const Case& k : cases) EXPECT_TRUE(near(delta2Orient(k.d), k.pbh, 1e-6f));

    // The forward direction of the orientation points along d.
    const CVector d(0.3f, -0.4f, -1.2f);
    // d has length 1.3, and a rotation keeps the length of the forward axis at 1, so d is
    // normalized before the two are compared.
    CVector fwd = orientation(delta2Orient(d).x, delta2Orient(d).y, 0).xformB2I(CVector(0, 0, 1));
    CVector unit = d;
    unit.normalize();
    EXPECT_TRUE(near(fwd, unit, 1e-6f));
}

TEST(MathMatrix, GenMatrixConventions) {
    CMatrix id = orientation(0, 0, 0);
    CMatrix ref;
    ref.identity();
    // The sine and cosine of 0 are exact, so zero angles must give the identity with no tolerance
    // at all.
    EXPECT_TRUE(near(id, ref, 0.0f));

    const CVector forward(0, 0, 1);
    // A heading of +pi/2 turns +z to +x. A positive pitch lowers the nose: y = -sin 0.3 = -0.2955
    // and z = cos 0.3 = 0.9553.
    EXPECT_TRUE(near(orientation(0, kPi / 2, 0).xformB2I(forward), CVector(1, 0, 0), 1e-6f));
    EXPECT_TRUE(near(orientation(0.3f, 0, 0).xformB2I(forward), CVector(0, -0.2955f, 0.9553f)));
    // Positive bank tilts the body's x axis toward +y.
    EXPECT_GT(orientation(0, 0, 0.4f).xformB2I(CVector(1, 0, 0)).y, 0.0f);

    for (const CVector& o : {CVector(0.3f, 0.5f, 0.7f), CVector(-1.2f, 2.9f, -0.4f)}) {
        const CMatrix m = orientation(o.x, o.y, o.z);
        for (const CVector& v : {CVector(1, 2, 3), CVector(-0.5f, 4, 0.25f)}) {
            // The two transforms must undo each other in either order, at angles where pitch,
            // heading and bank all take part.
            EXPECT_TRUE(near(m.xformI2B(m.xformB2I(v)), v, 1e-5f));
            EXPECT_TRUE(near(m.xformB2I(m.xformI2B(v)), v, 1e-5f));
        }
    }
}

TEST(MathMatrix, ExtractPBHAndPoles) {
    // Both forms are covered, the one that returns the angles and the one that fills a vector.
    EXPECT_TRUE(near(orientation(0.3f, 0.5f, 0.7f).extractPBH(), CVector(0.3f, 0.5f, 0.7f), 1e-6f));
    CVector out;
    orientation(-0.2f, -2.5f, 1.5f).extractPBH(out);
    EXPECT_TRUE(near(out, CVector(-0.2f, -2.5f, 1.5f), 1e-6f));

    // At the poles the bank is 0 and the heading comes from atan2(-m20, m00).
    struct Case { float m12, m00, m20; CVector pbh; } cases[] = {
        {-1.0f, 0.6f, -0.8f, CVector(kPi / 2, 0.92729522f, 0)},
        {1.0f, 0.6f, -0.8f, CVector(-kPi / 2, 0.92729522f, 0)},
        {-0.999995f, 1.0f, 0.0f, CVector(kPi / 2, 0, 0)},    // beyond 0.99999: taken as the pole
        {0.999995f, 0.0f, 1.0f, CVector(-kPi / 2, -kPi / 2, 0)},
    };
    // The matrices are set by hand and are not true rotations; the elements that the pole case
    // reads are given. m12 is the negative sine of the pitch, so -1 means +pi/2. With m20 = -0.8
    // and m00 = 0.6 the heading is atan2(0.8, 0.6) = 0.9273.
    for (const Case& k : cases) {
        CMatrix m;
        m.identity();
        m.m[1][2] = k.m12;
        m.m[1][0] = 0.3f;  // would give a bank away from the pole
        m.m[0][0] = k.m00;
        m.m[2][0] = k.m20;
        EXPECT_TRUE(near(m.extractPBH(), k.pbh, 1e-6f)) << "m12 " << k.m12;
    }
    // Pitch +pi/2 from genMatrix: the heading absorbs the bank.
    EXPECT_TRUE(near(orientation(kPi / 2, 0.3f, 0.2f).extractPBH(), CVector(kPi / 2, 0.1f, 0), 1e-6f));
    // Just inside the pole threshold the general formula still runs.
    CMatrix m = orientation(std::asin(0.99998f), 0.4f, 0.25f);
    // The cosine of this pitch is only about 0.0063, so rounding errors in the elements grow much
    // larger in the angles. That is why the tolerance is wide.
    EXPECT_TRUE(near(m.extractPBH(), CVector(std::asin(0.99998f), 0.4f, 0.25f), 2e-3f));
}

TEST(MathMatrix, RoundTripMatrixPBHMatrix) {
    // Matrix -> PBH -> matrix over a grid of angles away from the poles.
    for (float p = -1.4f; p <= 1.41f; p += 0.2f)
        for (float h = -3.0f; h <= 3.01f; h += 0.5f)
            for (float b = -3.0f; b <= 3.01f; b += 0.5f) {
                // The pitch stays inside pi/2 and the other angles inside pi, so each orientation
                // has one set of angles and they must come back unchanged. The loop limits of 1.41
                // and 3.01 leave room for the rounding that builds up in the float counters.
                const CMatrix m = orientation(p, h, b);
                const CVector o = m.extractPBH();
                ASSERT_TRUE(near(o, CVector(p, h, b), 1e-5f)) << p << " " << h << " " << b;
                ASSERT_TRUE(near(orientation(o.x, o.y, o.z), m, 1e-5f)) << p << " " << h << " " << b;
            }
}

TEST(MathMatrix, InvertIsGeneralInverse) {
    CMatrix m;
    // The determinant is 27 and the rows are not perpendicular, so a shortcut that merely
    // transposes would fail here.
    const float rows[3][3] = {{2, 0, 1}, {1, 3, -1}, {0, 1, 4}};
    memcpy(m.m, rows, sizeof rows);
    CMatrix inv = m;
    inv.invert();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Row i of the matrix times column j of its inverse must give 1 on the diagonal and 0
            // elsewhere.
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += m.m[i][k] * inv.m[k][j];
            EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-6f) << i << j;
        }
    // A direction matrix inverts to its transpose.
    CMatrix r = orientation(0.3f, -1.1f, 2.0f);
    CMatrix t = r;
    t.invert();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(t.m[i][j], r.m[j][i], 1e-6f);
}

TEST(MathMatrixDeathTest, InvertSingularIsFatal) {
    CMatrix m;
    m.identity();
    m.m[1][0] = m.m[1][1] = m.m[1][2] = 0.0f;  // a zero row
    // The statement runs in a child process, which must end with exit code 10 and print the
    // message to stderr. The test program itself goes on.
    EXPECT_EXIT(m.invert(), testing::ExitedWithCode(10), "CMatrix::invert - Singular matrix");
}
