// Transforms and quaternions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/math/xform.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Half a unit in the fourth decimal, for wanted values written with four decimals.
constexpr float kTol = 5e-5f;

testing::AssertionResult near(const CVector& got, const CVector& want, float tol = kTol) {
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol &&
        std::fabs(got.z - want.z) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z
                                       << "), want (" << want.x << ", " << want.y << ", " << want.z << ")";
}

// Compares w, x, y and z as they are. A quaternion and its negative are the same rotation but do
// not match here; sameRotation covers that case.
testing::AssertionResult near(const CQuat& got, const CQuat& want, float tol = kTol) {
    if (std::fabs(got.w - want.w) <= tol && std::fabs(got.x - want.x) <= tol &&
        std::fabs(got.y - want.y) <= tol && std::fabs(got.z - want.z) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << got.w << ", " << got.x << ", " << got.y << ", "
                                       << got.z << "), want (" << want.w << ", " << want.x << ", "
                                       << want.y << ", " << want.z << ")";
}

// Covers the 3 by 3 part and column 3, which holds the position. The negated comparison makes a
// NaN element fail.
testing::AssertionResult near(const CXForm& got, const CXForm& want, float tol = 1e-6f) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(got.m[i][j] - want.m[i][j]) <= tol))
                return testing::AssertionFailure() << "element " << i << j << ": got "
                                                   << got.m[i][j] << ", want " << want.m[i][j];
    return testing::AssertionSuccess();
}

// Accepts b or its negative, because both stand for the same rotation and a conversion may return
// either sign.
bool sameRotation(const CQuat& a, const CQuat& b, float tol) {
    return near(a, b, tol) || near(a, CQuat(-b.w, -b.x, -b.y, -b.z), tol);
}

// Builds the transform from an object's own space to its parent's, given the position and the
// pitch, heading and bank in radians.
CXForm placed(const CVector& pos, const CVector& pbh) {
    CXForm x;
    x.setupLocalToParent(pos, pbh);
    return x;
}

}  // namespace

TEST(MathXForm, ConstantsAndSetUp) {
    CXForm x;
    x.identity();
    EXPECT_TRUE(near(x, xformIdentity, 0.0f));
    EXPECT_EQ(x.m[0][0], 1.0f);
    EXPECT_EQ(x.m[1][3], 0.0f);
    EXPECT_TRUE(near(quatIdentity, CQuat(1, 0, 0, 0), 0.0f));
    // Starts from four values that differ from the identity, so a component left unset would show.
    CQuat q(0.1f, 0.2f, 0.3f, 0.4f);
    q.identity();
    EXPECT_TRUE(near(q, quatIdentity, 0.0f));

    // Position (1, 2, 3), heading pi/2.
    x = placed(CVector(1, 2, 3), CVector(0, kPi / 2, 0));
    // A vector times a transform is turned and then moved: (0, 0, 1) turns to (1, 0, 0), and
    // adding (1, 2, 3) gives (2, 2, 3). rotate leaves the position out.
    EXPECT_TRUE(near(CVector(0, 0, 1) * x, CVector(2, 2, 3), 1e-6f));
    EXPECT_TRUE(near(x.rotate(CVector(0, 0, 1)), CVector(1, 0, 0), 1e-6f));
    CVector v(0, 0, 1);
    v *= x;
    EXPECT_TRUE(near(v, CVector(2, 2, 3), 1e-6f));
    EXPECT_TRUE(near(x.extractPos_L2P(), CVector(1, 2, 3), 0.0f));

    CXForm toLocal;
    // Takes the same position and angles as x but builds the opposite transform, so it must equal
    // the inverse of x.
    toLocal.setupParentToLocal(CVector(1, 2, 3), CVector(0, kPi / 2, 0));
    EXPECT_TRUE(near(inverse(x), toLocal));
    EXPECT_TRUE(near(x * toLocal, xformIdentity));

    CMatrix m;
    m.genMatrix(CVector(0.3f, 0.5f, 0.7f));
    CXForm fromMatrix;
    // The matrix form and the angle form must agree to the last bit, hence the tolerance of 0.
    fromMatrix.setupLocalToParent(CVector(4, 5, 6), m);
    EXPECT_TRUE(near(fromMatrix, placed(CVector(4, 5, 6), CVector(0.3f, 0.5f, 0.7f)), 0.0f));
    // Clears the position and leaves the rotation alone, which the m[2][2] check confirms.
    fromMatrix.noTrans();
    EXPECT_TRUE(near(fromMatrix.extractPos_L2P(), CVector(0, 0, 0), 0.0f));
    EXPECT_EQ(fromMatrix.m[2][2], m.m[2][2]);

    // A turn about x is the pitch and a turn about y is the heading, with the same signs.
    EXPECT_TRUE(near(xformRotX(0.5f), placed(vzero, CVector(0.5f, 0, 0))));
    EXPECT_TRUE(near(xformRotY(0.7f), placed(vzero, CVector(0, 0.7f, 0))));
}

TEST(MathXForm, ConcatenationOrderAndAliasing) {
    const CXForm a = placed(CVector(1, 0, 0), CVector(0.2f, 0.4f, -0.3f));
    const CXForm b = placed(CVector(0, 5, -2), CVector(-0.6f, 1.3f, 0.9f));
    const CVector p(0.5f, -1.5f, 2.5f);
    // a * b applies a first, then b.
    EXPECT_TRUE(near(p * (a * b), (p * a) * b, 1e-5f));
    // Makes sure that the two transforms really depend on their order; if they could be swapped,
    // the check above would prove nothing.
    EXPECT_FALSE(near(p * (a * b), (p * b) * a, 1e-3f));

    CXForm out;
    matrixConcatenate(&out, a, b);
    EXPECT_TRUE(near(out, a * b, 0.0f));
    // The output may be the same object as either input. The product must therefore be finished
    // before anything is stored, or later elements would be computed from values already
    // overwritten.
    CXForm alias = a;
    matrixConcatenate(&alias, alias, b);
    EXPECT_TRUE(near(alias, a * b, 0.0f));
    alias = b;
    matrixConcatenate(&alias, a, alias);
    EXPECT_TRUE(near(alias, a * b, 0.0f));
}

TEST(MathXForm, InverseOfScaledTransform) {
    CXForm x = placed(CVector(3, -4, 5), CVector(0.4f, -0.9f, 0.2f));
    // Each column gets its own scale, 2, 0.5 and 3, so the transpose is no longer the inverse and
    // the general method is needed. The determinant of the 3 by 3 part is 3.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x.m[i][j] *= (j == 0 ? 2.0f : j == 1 ? 0.5f : 3.0f);
    const CXForm inv = inverse(x);
    EXPECT_TRUE(near(x * inv, xformIdentity, 1e-5f));
    EXPECT_TRUE(near(inv * x, xformIdentity, 1e-5f));
    const CVector p(1, 2, 3);
    // Taking a point there and back also checks the position part of the inverse.
    EXPECT_TRUE(near((p * x) * inv, p, 1e-5f));
}

TEST(MathXFormDeathTest, InverseOfSingularIsFatal) {
    CXForm x = xformIdentity;
    x.m[0][2] = 1.0f;
    x.m[2][0] = 1.0f;
    x.m[2][2] = 1.0f;  // rows 0 and 2 equal
    x.m[0][0] = 1.0f;
    // Rows 0 and 2 are both (1, 0, 1), so the determinant is 0. The parentheses in the message are
    // escaped because the text is matched as a regular expression.
    EXPECT_EXIT(inverse(x), testing::ExitedWithCode(10), "inverse\\(\\) - Singular matrix");
}

TEST(MathQuat, ProductsAndConversions) {
    // A quaternion holds half the angle: for a turn of 1 radian, w = cos 0.5 = 0.8776 and x = sin
    // 0.5 = 0.4794.
    EXPECT_TRUE(near(quatRotX(1.0f), CQuat(0.8776f, 0.4794f, 0, 0)));
    EXPECT_TRUE(near(quat2xform(quatRotX(0.5f)), xformRotX(0.5f)));
    EXPECT_TRUE(near(quat2xform(quatRotY(0.5f)), xformRotY(0.5f)));

    const CQuat xy = quatRotX(0.5f) * quatRotY(0.7f);
    // z is -sin 0.25 * sin 0.35 = -0.0848. The usual Hamilton product in this order would make it
    // positive; here the left factor is applied first, as with transforms.
    EXPECT_TRUE(near(xy, CQuat(0.9102f, 0.2324f, 0.3322f, -0.0848f)));
    EXPECT_TRUE(near(quat2xform(xy), xformRotX(0.5f) * xformRotY(0.7f)));
    // In general: the matrix of a * b is the matrix of a, then that of b.
    const CQuat a = euler2quat_L2P(CVector(0.3f, 0.5f, 0.7f));
    const CQuat b = euler2quat_L2P(CVector(-1.1f, 2.0f, 0.4f));
    EXPECT_TRUE(near(quat2xform(a * b), quat2xform(a) * quat2xform(b), 1e-6f));
    EXPECT_FALSE(near(quat2xform(a * b), quat2xform(b) * quat2xform(a), 1e-2f));
    CQuat acc = quatRotX(0.5f);
    // The compound form puts the new turn on the right, so it is applied after the ones already
    // gathered.
    acc *= quatRotY(0.7f);
    EXPECT_TRUE(near(acc, xy, 0.0f));

    // The conjugate negates w and keeps x, y and z. This is the negative of the usual form and so
    // the same rotation.
    EXPECT_TRUE(near(conjugate(CQuat(0.5f, 0.5f, 0.5f, 0.5f)), CQuat(-0.5f, 0.5f, 0.5f, 0.5f), 0.0f));
    // The conjugate is the inverse rotation: the product is the identity (or its negative).
    const CQuat back = xy * conjugate(xy);
    // Because of that sign the product comes out near (-1, 0, 0, 0), so it cannot be compared with
    // near alone.
    EXPECT_TRUE(sameRotation(back, quatIdentity, 1e-6f));

    const CVector axis(0, 0, 1);
    EXPECT_TRUE(near(quatRotAxis(0.8f, axis), CQuat(std::cos(0.4f), 0, 0, std::sin(0.4f)), 1e-7f));

    // Non-unit quaternions give the same rotation.
    const CQuat scaled(3 * xy.w, 3 * xy.x, 3 * xy.y, 3 * xy.z);
    EXPECT_TRUE(near(quat2xform(scaled), quat2xform(xy), 1e-6f));
    CQuat n = scaled;
    // Dividing by the length, 3, brings back the unit quaternion. A quaternion of length 0 must be
    // left as it is, since the division would give NaN.
    n.normalize();
    EXPECT_TRUE(near(n, xy, 1e-6f));
    CQuat zero(0, 0, 0, 0);
    zero.normalize();
    EXPECT_TRUE(near(zero, CQuat(0, 0, 0, 0), 0.0f));
    // A zero quaternion has no rotation: identity, not a matrix of NaNs.
    EXPECT_TRUE(near(quat2xform(CQuat(0, 0, 0, 0)), xformIdentity, 0.0f));

    CXForm x = placed(CVector(7, 8, 9), CVector(0.1f, 0.2f, 0.3f));
    // Replaces the 3 by 3 part and must keep the position in column 3.
    x.setRotationFromQuat(xy);
    EXPECT_TRUE(near(x.extractPos_L2P(), CVector(7, 8, 9), 0.0f));
    CXForm r = quat2xform(xy);
    // Copies the position into the transform built from the quaternion, so the whole result can be
    // compared exactly.
    for (int i = 0; i < 3; ++i) r.m[i][3] = x.m[i][3];
    EXPECT_TRUE(near(x, r, 0.0f));
}

TEST(MathQuat, EulerConversions) {
    const CVector o(0.3f, 0.5f, 0.7f);
    EXPECT_TRUE(near(quat2euler_L2P(euler2quat_L2P(o)), o, 1e-6f));
    EXPECT_TRUE(near(quat2xform(euler2quat_L2P(o)), placed(vzero, o)));

    // Poles: bank 0, the heading takes the turn about the vertical.
    EXPECT_TRUE(near(quat2euler_L2P(euler2quat_L2P(CVector(kPi / 2, 0.3f, 0.2f))),
                     CVector(kPi / 2, 0.1f, 0), 1e-4f));
    // At a pitch of -pi/2 heading and bank add up, 0.3 + 0.2 = 0.5, while at +pi/2 they subtract
    // to 0.1.
    EXPECT_TRUE(near(quat2euler_L2P(euler2quat_L2P(CVector(-kPi / 2, 0.3f, 0.2f))),
                     CVector(-kPi / 2, 0.5f, 0), 1e-4f));
    // Reading the angles from the matrix must follow the same pole rule as reading them from the
    // quaternion.
    EXPECT_TRUE(near(placed(vzero, CVector(kPi / 2, 0.3f, 0.2f)).extractPBH_L2P(),
                     CVector(kPi / 2, 0.1f, 0), 1e-6f));

    // extractPBH_L2P removes a scale of the rows.
    CXForm x = placed(CVector(1, 1, 1), CVector(-0.4f, 2.2f, 1.1f));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x.m[i][j] *= 2.5f;
    // With the scale left in, the sine of the pitch, 0.389 in size, would read as 0.974 and give a
    // much steeper angle.
    EXPECT_TRUE(near(x.extractPBH_L2P(), CVector(-0.4f, 2.2f, 1.1f), 1e-5f));

    // xform2quat in each of its branches (trace positive, and each diagonal largest).
    const CVector cases[] = {CVector(0.3f, 0.5f, 0.7f), CVector(3.0f, 0, 0), CVector(0, 3.0f, 0),
                             CVector(0, 0, 3.0f), CVector(0, kPi, 0), CVector(kPi / 2, kPi, 0)};
    // The turns of 3 radians about one axis have a trace of 1 + 2 cos 3 = -0.98, so w is too small
    // to divide by and the largest diagonal element must be used instead.
    for (const CVector& c : cases) {
        const CXForm m = placed(vzero, c);
        const CQuat q = xform2quat(m);
        // The chosen branch decides the sign of the quaternion, so either sign is accepted; the
        // matrix built from it must match in any case.
        EXPECT_TRUE(sameRotation(q, euler2quat_L2P(c), 1e-5f)) << c.x << " " << c.y << " " << c.z;
        EXPECT_TRUE(near(quat2xform(q), m, 1e-5f));
    }
}

TEST(MathQuat, RoundTripEulerQuatEuler) {
    for (float p = -1.4f; p <= 1.41f; p += 0.2f)
        for (float h = -3.0f; h <= 3.01f; h += 0.5f)
            for (float b = -3.0f; b <= 3.01f; b += 0.5f) {
                const CVector o(p, h, b);
                const CQuat q = euler2quat_L2P(o);
                // Checks three paths on the same grid: angles to quaternion and back, quaternion
                // to matrix, and matrix to angles. The pitch stays clear of the poles, where
                // heading and bank could not be told apart.
                ASSERT_TRUE(near(quat2euler_L2P(q), o, 1e-5f)) << p << " " << h << " " << b;
                ASSERT_TRUE(near(quat2xform(q), placed(vzero, o), 1e-5f)) << p << " " << h << " " << b;
                ASSERT_TRUE(near(placed(vzero, o).extractPBH_L2P(), o, 1e-5f));
            }
}

TEST(MathQuat, Slerp) {
    const CQuat id = quatIdentity, y1 = quatRotY(1.0f);
    // A turn about one axis is blended by its angle, so half of 1 radian is 0.5.
    EXPECT_TRUE(near(slerp(id, y1, 0.5f), quatRotY(0.5f), 1e-6f));
    EXPECT_TRUE(near(slerp(id, y1, 0.25f), quatRotY(0.25f), 1e-6f));
    // Outside 0..1 the arguments come back unchanged, even non-unit ones.
    const CQuat odd(2, 0, 0, 0);
    // The length of 2 must survive, which shows that the end cases return before any normalizing
    // or blending.
    EXPECT_TRUE(near(slerp(odd, y1, -0.5f), odd, 0.0f));
    EXPECT_TRUE(near(slerp(odd, y1, 1.5f), y1, 0.0f));
    EXPECT_TRUE(near(slerp(odd, y1, 0.0f), odd, 0.0f));
    EXPECT_TRUE(near(slerp(odd, y1, 1.0f), y1, 0.0f));

    // The shorter arc: -q is the same rotation and gives the same blend.
    const CQuat negY1(-y1.w, -y1.x, -y1.y, -y1.z);
    // The dot product with the identity is -cos 0.5, below 0, so one side has to be negated first.
    // Otherwise the blend would take the long way round and end at a turn of about -2.64 instead
    // of 0.5.
    EXPECT_TRUE(near(slerp(id, negY1, 0.5f), quatRotY(0.5f), 1e-6f));

    // Nearly equal quaternions (cosine above 0.99999): a plain linear blend.
    const CQuat a = quatRotY(0.001f), b = quatRotY(0.004f);
    const CQuat mid = slerp(a, b, 0.25f);
    // The turns differ by 0.003, so the cosine is about 1 - 1.1e-6. The weights are then simply
    // 0.75 and 0.25, and the result must match them exactly.
    EXPECT_TRUE(near(mid, CQuat(0.75f * a.w + 0.25f * b.w, 0, 0.75f * a.y + 0.25f * b.y, 0), 0.0f));
    EXPECT_TRUE(std::isfinite(mid.w));
    // Identical quaternions: no division by a zero sine.
    const CQuat same = slerp(y1, y1, 0.3f);
    EXPECT_TRUE(near(same, y1, 1e-6f));
}

TEST(MathQuat, XFormTween) {
    const CXForm b = placed(CVector(2, 4, 6), CVector(0, 1.0f, 0));
    const CXForm t = xformTween(xformIdentity, b, 0.25f);
    // The position is blended in a straight line, a quarter of (2, 4, 6), and the rotation by
    // slerp, a quarter of the heading.
    EXPECT_TRUE(near(t, placed(CVector(0.5f, 1, 1.5f), CVector(0, 0.25f, 0)), 1e-6f));
    EXPECT_TRUE(near(t.extractPBH_L2P(), CVector(0, 0.25f, 0), 1e-6f));
    // Whole transforms at and beyond the ends, scale included.
    CXForm scaled = b;
    scaled.m[0][0] = 5.0f;
    // Going through a quaternion would lose the 5.0 in the matrix, so at the ends the input
    // transform itself must be returned.
    EXPECT_TRUE(near(xformTween(scaled, b, 0.0f), scaled, 0.0f));
    EXPECT_TRUE(near(xformTween(b, scaled, 1.5f), scaled, 0.0f));
    // Nearly equal rotations blend linearly without scaling the result.
    const CXForm c = placed(vzero, CVector(0, 1.001f, 0));
    const CXForm mid = xformTween(b, c, 0.5f);
    EXPECT_TRUE(near(mid.extractPBH_L2P(), CVector(0, 1.0005f, 0), 1e-5f));
    // A linear blend leaves the quaternion slightly shorter than 1. The matrix built from it must
    // still have columns of unit length, or the object would shrink during the blend.
    EXPECT_NEAR(CVector(mid.m[0][0], mid.m[1][0], mid.m[2][0]).length(), 1.0f, 1e-6f);
}

TEST(MathQuat, RotVectorIntoVector) {
    struct Case { CVector from, to; CQuat q; } cases[] = {
        {CVector(0, 0, 1), CVector(0, 0, -1), CQuat(0, -1, 0, 0)},
        {CVector(0, 1, 0), CVector(0, -1, 0), CQuat(0, 0, 0, -1)},
        {CVector(1, 0, 0), CVector(0, 0, 1), CQuat(0.7071f, 0, -0.7071f, 0)},
        {CVector(0.6f, 0, 0.8f), CVector(0.6f, 0, 0.8f), CQuat(1, 0, 0, 0)},
    };
    // For exactly opposite vectors any perpendicular axis would do, so the cases fix which one is
    // chosen: a half turn with w = 0. Turning +x to +z is a heading of -90 degrees, hence the
    // negative y.
    for (const Case& k : cases) EXPECT_TRUE(near(quatRotVectorIntoVector(k.from, k.to), k.q));

    // The rotation of the result takes from onto to.
    CVector from(0.48f, 0.6f, 0.64f), to(-0.8f, 0, 0.6f);
    const CQuat q = quatRotVectorIntoVector(from, to);
    // Both vectors have unit length, and a rotation cannot change length, so the turned vector can
    // match in full and not just in direction.
    EXPECT_TRUE(near(quat2xform(q).rotate(from), to, 1e-5f));

    // Nearly opposite but not exactly: w below 0.02, the true axis is kept.
    CVector nearly(0.01f, 0, -1);
    // The dot product is about -0.99995, so w is sqrt((1 - 0.99995) / 2) = 0.005. Using the fixed
    // axis for opposite vectors here would miss the slight tilt toward x.
    nearly.normalize();
    const CQuat flip = quatRotVectorIntoVector(CVector(0, 0, 1), nearly);
    EXPECT_TRUE(near(quat2xform(flip).rotate(CVector(0, 0, 1)), nearly, 1e-4f));

    // A dot product that is not a number counts as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CQuat bad = quatRotVectorIntoVector(CVector(nan, 0, 0), CVector(0, 0, 1));
    // A dot product of 0 means a right angle, so w = cos 45 degrees. Only w is checked, because
    // the axis is still built from the NaN input.
    EXPECT_NEAR(bad.w, 0.70710678f, 1e-6f);
}
