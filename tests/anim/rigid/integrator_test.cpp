// The rigid-body state and its integrators against closed-form motion: free
// fall under gravity and torque-free spin; the rotation repair over long
// runs and on drifted matrices; the rotation-rate limit; the arithmetic of
// whole states and the small helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/rigid/integrator.h"
#include "anim/rigid/rigidbody.h"
#include "anim/rigid/simmath.h"

namespace {

constexpr float kPi = 3.14159265f;

// A body in free space (no contact): the integrators take its forces.
class IntegratorTest : public testing::Test {
protected:
    void SetUp() override {
        body.state.mass = 2.0f;
        body.state.inertia = calculateMomentOfInertia(2.0f, CVector(1, 1, 1));
        body.state.rotation.identity();
    }
    void TearDown() override { CRigidBody::timeStep = 0.0f; }

    // n steps of h by method m.
    void run(OdeMethod m, float h, int n) {
        CRigidBody::timeStep = h;
        for (int i = 0; i < n; ++i) body.state = gIntegrator->ode(&body, &body.state, m);
    }
    void setMotion(const CVector& velocity, const CVector& rate) {
        body.state.linearMomentum = velocity * body.state.mass;
        body.state.rotationRate = rate;
        body.state.deriveAngularMomentum();
        body.state.updateDerivedData();
    }

    CRigidBody body;
};

// The rotation by angle about the unit axis (Rodrigues).
CMatrix axisAngle(const CVector& axis, float angle) {
    const double c = std::cos(double(angle)), s = std::sin(double(angle)), t = 1 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    CMatrix r;
    r.m[0][0] = float(t * x * x + c);
    r.m[0][1] = float(t * x * y - s * z);
    r.m[0][2] = float(t * x * z + s * y);
    r.m[1][0] = float(t * x * y + s * z);
    r.m[1][1] = float(t * y * y + c);
    r.m[1][2] = float(t * y * z - s * x);
    r.m[2][0] = float(t * x * z - s * y);
    r.m[2][1] = float(t * y * z + s * x);
    r.m[2][2] = float(t * z * z + c);
    return r;
}

float worstDifference(const CMatrix& a, const CMatrix& b) {
    float worst = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) worst = std::fmax(worst, std::fabs(a.m[i][j] - b.m[i][j]));
    return worst;
}

// How far RᵀR is from the identity, and the determinant.
float orthonormalError(const CMatrix& r) { return worstDifference(Transpose(r) * r, [] {
    CMatrix i;
    i.identity();
    return i;
}()); }
float determinant(const CMatrix& r) {
    const auto& m = r.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Thrown up and sideways for two seconds: the speed is exact, the height
// first-order in the step: the semi-implicit Verlet step lands below the
// parabola and the explicit Euler step above it, each by g h t / 2, so
// halving the step halves the error.
TEST_F(IntegratorTest, FreeFallFollowsTheParabolaToFirstOrder) {
    const float g = getGravity(), t = 2.0f;
    const CVector v0(3.0f, 20.0f, -1.0f), p0(1.0f, 50.0f, 2.0f);
    const float exactY = p0.y + v0.y * t - 0.5f * g * t * t;
    struct Case {
        OdeMethod method;
        float sign;  // of the height error
    } cases[] = {{kOdeVerlet, -1.0f}, {kOdeEuler, +1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        float previous = 0.0f;
        for (int steps : {60, 120, 240}) {
            const float h = t / float(steps);
            body.state.position = p0;
            setMotion(v0, CVector(0, 0, 0));
            run(c.method, h, steps);
            const CSimState& s = body.state;
            EXPECT_NEAR(s.velocity.y, v0.y - g * t, 1e-3f);
            EXPECT_NEAR(s.position.x, p0.x + v0.x * t, 1e-3f);
            EXPECT_NEAR(s.position.z, p0.z + v0.z * t, 1e-3f);
            const float error = s.position.y - exactY;
            EXPECT_GT(error * c.sign, 0.0f);
            EXPECT_NEAR(error, c.sign * 0.5f * g * h * t, 2e-3f) << steps;
            if (previous != 0.0f) {
                EXPECT_NEAR(previous / error, 2.0f, 0.05f) << steps;
            }
            previous = error;
            // Gravity turns nothing.
            EXPECT_LT(worstDifference(s.rotation, [] {
                          CMatrix i;
                          i.identity();
                          return i;
                      }()),
                      1e-6f);
        }
    }
}

// Without torque a body spins at its rate about a fixed axis: a cube about
// any axis, a box of unequal moments about one of its principal axes. The
// turn is first order in the step (the repair keeps the first column's
// direction, so a skew axis is followed less closely than a principal one);
// the rate and the world angular momentum do not change.
TEST_F(IntegratorTest, TorqueFreeSpinTurnsAtItsRate) {
    CVector skew(1, 2, 3);
    skew.normalize();
    struct Case {
        const char* what;
        OdeMethod method;
        CVector inertia;
        CVector axis;
        float rate;
    } cases[] = {
        {"cube, skew axis, Verlet", kOdeVerlet, CVector(1, 1, 1), skew, 3.0f},
        {"cube, skew axis, Euler", kOdeEuler, CVector(1, 1, 1), skew, 3.0f},
        {"box about its major axis", kOdeVerlet, CVector(1, 2, 3), CVector(0, 0, 1), 5.0f},
        {"box about its minor axis", kOdeVerlet, CVector(1, 2, 3), CVector(1, 0, 0), 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float previous = 0.0f;
        for (int steps : {120, 240, 480}) {
            body.state.inertia = c.inertia;
            CMatrix start;
            start.genMatrix(CVector(0.3f, -0.7f, 0.2f));
            body.state.rotation = start;
            body.state.position = CVector(0, 0, 0);
            // The principal axes are the body's: their world direction.
            const CVector worldAxis = c.inertia.x == c.inertia.y ? c.axis : start * c.axis;
            setMotion(CVector(0, 0, 0), worldAxis * c.rate);
            const CVector momentum = body.state.angularMomentum;
            const float t = 2.0f;
            run(c.method, t / float(steps), steps);
            const float error = worstDifference(body.state.rotation, axisAngle(worldAxis, c.rate * t) * start);
            // At least first order: the error halves (or better) with the step.
            EXPECT_LT(error, 0.07f * 120.0f / float(steps)) << steps;
            if (previous > 0.0f) {
                EXPECT_GT(previous / error, 1.8f) << steps;
            }
            previous = error;
            EXPECT_NEAR((body.state.rotationRate - worldAxis * c.rate).length(), 0.0f, 1e-3f);
            EXPECT_NEAR((body.state.angularMomentum - momentum).length(), 0.0f, 1e-4f);
        }
    }
}

// Tumbling about a skew axis with three unequal moments for ten thousand
// steps: the rotation stays a rotation and the world angular momentum stays.
TEST_F(IntegratorTest, RotationStaysOrthonormalOverLongRuns) {
    body.state.inertia = CVector(0.4f, 1.1f, 2.3f);
    body.state.rotation.genMatrix(CVector(1.0f, 2.0f, -0.5f));
    // Slow enough that no orientation asks for more than the rate limit.
    setMotion(CVector(1, 0, 0), CVector(1.0f, -2.0f, 0.75f));
    const CVector momentum = body.state.angularMomentum;
    CRigidBody::timeStep = 1.0f / 60.0f;
    for (int i = 0; i < 10000; ++i) {
        body.state = gIntegrator->ode(&body, &body.state, i % 7 ? kOdeVerlet : kOdeEuler);
        ASSERT_LT(orthonormalError(body.state.rotation), 2e-6f) << i;
    }
    EXPECT_NEAR(determinant(body.state.rotation), 1.0f, 1e-5f);
    EXPECT_NEAR((body.state.angularMomentum - momentum).length(), 0.0f, 1e-3f);
}

// A drifted matrix is made a rotation again with its first column's
// direction kept.
TEST(RotationRepair, DriftedMatricesBecomeRotationsAgain) {
    CMatrix turned;
    turned.genMatrix(CVector(0.4f, 1.3f, -0.6f));
    struct Case {
        const char* what;
        CMatrix m;
    } cases[] = {{"scaled columns", turned}, {"sheared", turned}, {"noisy", turned}, {"mirrored", turned}};
    for (int i = 0; i < 3; ++i) cases[0].m.m[i][0] *= 1.5f, cases[0].m.m[i][1] *= 0.5f, cases[0].m.m[i][2] *= 3.0f;
    for (int i = 0; i < 3; ++i) cases[1].m.m[i][1] += 0.3f * turned.m[i][0];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) cases[2].m.m[i][j] += 0.01f * float((i * 3 + j) % 4) - 0.015f;
    for (int i = 0; i < 3; ++i) cases[3].m.m[i][2] = -turned.m[i][2];
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVector first(c.m.m[0][0], c.m.m[1][0], c.m.m[2][0]);
        first.normalize();
        CSimState s;
        s.rotation = c.m;
        s.repairRotation();
        EXPECT_LT(orthonormalError(s.rotation), 1e-6f);
        EXPECT_NEAR(determinant(s.rotation), 1.0f, 1e-6f);
        EXPECT_NEAR((CVector(s.rotation.m[0][0], s.rotation.m[1][0], s.rotation.m[2][0]) - first).length(), 0.0f,
                    1e-6f);
        // Nothing spins: the rates stay zero.
        EXPECT_EQ(s.rotationRate, CVector(0, 0, 0));
    }
    // The repair of a rotation leaves it.
    CMatrix again = turned;
    orthonormalize(again);
    EXPECT_LT(worstDifference(again, turned), 1e-6f);
}

TEST(RotationRepair, CollapsedColumnsAreFatal) {
    struct Case {
        const char* what;
        int column;
        float value;
    } cases[] = {{"first column zero", 0, 0.0f}, {"second column zero", 1, 0.0f}, {"not a number", 0, NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMatrix m;
        m.identity();
        for (int i = 0; i < 3; ++i) m.m[i][c.column] = c.value;
        EXPECT_EXIT(orthonormalize(m), testing::ExitedWithCode(10), "Corrupt Rotation Matrix");
    }
}

// The limit of three turns a second is tested with the fast square root: a
// rate a little below it is raised to it, one farther below is left.
TEST_F(IntegratorTest, RotationRateIsLimitedToThreeTurnsASecond) {
    const float limit = 6.0f * kPi;
    struct Case {
        float rate;
        float expected;
    } cases[] = {{7.0f * kPi, limit}, {18.7f, limit}, {18.5f, 18.5f}, {0.0f, 0.0f}};
    CVector axis(2, -1, 2);
    axis.normalize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // The repair.
        CSimState s;
        s.mass = 1.0f;
        s.inertia = CVector(1, 2, 3);
        s.rotation.genMatrix(CVector(0.2f, 0.4f, 0.6f));
        s.rotationRate = axis * c.rate;
        s.repairRotation();
        EXPECT_NEAR(s.rotationRate.length(), c.expected, 1e-4f);
        if (c.expected != c.rate) {
            // The momentum follows the clamped rate.
            s.updateDerivedData();
            EXPECT_NEAR(s.rotationRate.length(), c.expected, 1e-3f);
        }
        // The Verlet step.
        body.state.position = CVector(0, 0, 0);
        setMotion(CVector(0, 0, 0), axis * c.rate);
        run(kOdeVerlet, 1.0f / 60.0f, 1);
        EXPECT_NEAR(body.state.rotationRate.length(), c.expected, 1e-3f);
    }
}

// Sums, differences and scalings act on position, rotation and the momenta;
// mass and inertia are the left operand's, the derived vectors zero.
TEST(SimState, ArithmeticActsOnTheStateVariables) {
    CSimState a, b;
    a.position = CVector(1, 2, 3);
    a.linearMomentum = CVector(4, 0, 0);
    a.angularMomentum = CVector(0, 5, 0);
    a.mass = 2.0f;
    a.inertia = CVector(1, 1, 1);
    a.velocity = CVector(9, 9, 9);
    b.position = CVector(-1, 1, 0);
    b.linearMomentum = CVector(1, 1, 1);
    b.angularMomentum = CVector(0, 0, 2);
    b.mass = 7.0f;
    b.inertia = CVector(3, 3, 3);
    const CSimState sum = a + b;
    EXPECT_EQ(sum.position, CVector(0, 3, 3));
    EXPECT_EQ(sum.linearMomentum, CVector(5, 1, 1));
    EXPECT_EQ(sum.angularMomentum, CVector(0, 5, 2));
    EXPECT_EQ(sum.rotation.m[0][0], 2.0f);
    EXPECT_EQ(sum.rotation.m[0][1], 0.0f);
    EXPECT_EQ(sum.mass, 2.0f);
    EXPECT_EQ(sum.inertia, CVector(1, 1, 1));
    EXPECT_EQ(sum.velocity, CVector(0, 0, 0));
    const CSimState difference = b - a;
    EXPECT_EQ(difference.position, CVector(-2, -1, -3));
    EXPECT_EQ(difference.rotation.m[1][1], 0.0f);
    EXPECT_EQ(difference.mass, 7.0f);
    const CSimState half = a * 0.5f;
    EXPECT_EQ(half.position, CVector(0.5f, 1, 1.5f));
    EXPECT_EQ(half.rotation.m[2][2], 0.5f);
    EXPECT_EQ(half.mass, 2.0f);
    a *= 2.0f;
    EXPECT_EQ(a.linearMomentum, CVector(8, 0, 0));
    EXPECT_EQ(a.velocity, CVector(9, 9, 9));  // left as it was
    EXPECT_EQ(a.mass, 2.0f);
}

TEST(SimState, DerivedDataNeedAMass) {
    CSimState s;
    s.inertia = CVector(1, 1, 1);
    EXPECT_EXIT(s.updateDerivedData(), testing::ExitedWithCode(10), "Zero Mass");
    s.mass = -1.0f;
    EXPECT_EXIT(s.updateDerivedData(), testing::ExitedWithCode(10), "Zero Mass");
}

TEST(SimMath, MomentsSignAndCrossProductMatrix) {
    EXPECT_EQ(calculateMomentOfInertia(12.0f, CVector(1, 2, 3)), CVector(13, 10, 5));
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(-0.5f), -1.0f);
    EXPECT_EQ(Sign(3.0f), 1.0f);
    const CVector v(1, -2, 3), u(-4, 0.5f, 2);
    const CVector cross = Skew(v) * u, expected = v.crossProduct(u);
    EXPECT_EQ(cross, expected);
    CMatrix a;
    a.genMatrix(CVector(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(Transpose(a).m[0][1], a.m[1][0]);
    EXPECT_LT(orthonormalError(a), 1e-6f);
    EXPECT_NEAR(getGravity(), 32.174f, 0.0f);
}

}  // namespace
