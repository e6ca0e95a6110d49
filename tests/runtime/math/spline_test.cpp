// Cardinal spline weights and waveform control.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/math/spline.h"

TEST(MathSpline, WeightsAndDerivatives) {
    struct Case { float u, tension; float w[4]; float d[4]; } cases[] = {
        {0.0f, 0.0f, {0, 1, 0, 0}, {-0.5f, 0, 0.5f, 0}},
        {1.0f, 0.0f, {0, 0, 1, 0}, {0, -0.5f, 0, 0.5f}},
        {0.5f, 0.0f, {-0.0625f, 0.5625f, 0.5625f, -0.0625f}, {0.125f, -1.375f, 1.375f, -0.125f}},
        {0.5f, 0.5f, {-0.03125f, 0.53125f, 0.53125f, -0.03125f}, {0.0625f, -1.4375f, 1.4375f, -0.0625f}},
        {0.25f, 1.0f, {0, 0.84375f, 0.15625f, 0}, {0, -1.125f, 1.125f, 0}},  // a plain blend of P1 and P2
    };
    for (const Case& k : cases) {
        CSpline s;
        s.setParameter(k.u, k.tension);
        const float w[4] = {s.w0, s.w1, s.w2, s.w3}, d[4] = {s.d0, s.d1, s.d2, s.d3};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(w[i], k.w[i]) << "u " << k.u << " tension " << k.tension << " w" << i;
            EXPECT_FLOAT_EQ(d[i], k.d[i]) << "u " << k.u << " tension " << k.tension << " d" << i;
        }
        EXPECT_FLOAT_EQ(w[0] + w[1] + w[2] + w[3], 1.0f);
    }
}

TEST(MathSpline, VectorScalarAndAngles) {
    CSpline s;
    s.setParameter(0.0f, 0.0f);
    const CVector p0(9, 9, 9), p1(1, 2, 3), p2(4, 5, 6), p3(-9, -9, -9);
    EXPECT_EQ(s.vectorize(p0, p1, p2, p3), p1);
    s.setParameter(1.0f, 0.0f);
    EXPECT_EQ(s.vectorize(p0, p1, p2, p3), p2);
    s.setParameter(0.5f, 0.0f);
    const CVector mid = s.vectorize(p0, p1, p2, p3);
    EXPECT_FLOAT_EQ(mid.x, -0.0625f * 9 + 0.5625f * 1 + 0.5625f * 4 - 0.0625f * -9);
    EXPECT_FLOAT_EQ(s.scalar(0, 1, 4, 0), 0.5625f * 5);

    // b = 3.0 and c = -3.0: c is taken as 3.2832, so the way runs through pi.
    const float v = s.angleRadians(3.0f, 3.0f, -3.0f, -3.0f);
    EXPECT_NEAR(v, 0.5f * (3.0f + 3.2831853f), 1e-5f);
    EXPECT_GT(v, 3.0f);
    // a against b the other way, and d against the adjusted c.
    EXPECT_NEAR(s.angleRadians(3.1f, -3.1f, -3.0f, 3.0f),
                -0.0625f * (3.1f - 6.2831853f) + 0.5625f * -3.1f + 0.5625f * -3.0f -
                    0.0625f * (3.0f - 6.2831853f),
                1e-5f);
    // The result is not wrapped.
    s.setParameter(1.0f, 0.0f);
    EXPECT_NEAR(s.angleRadians(3.0f, 3.0f, -3.0f, -3.0f), 3.2831853f, 1e-5f);
}

TEST(MathWaveform, EachKindAtItsPhasePoints) {
    struct Case { int type; float t, value; } cases[] = {
        {0, 0.3f, 10}, {0, -7.0f, 10},
        {1, 0.25f, 10.5f}, {1, 1.0f, 10}, {1, 0.75f, 11.5f}, {1, -0.25f, 11.5f},
        {2, 0.0f, 10}, {2, 0.49f, 10}, {2, 0.5f, 12}, {2, 0.99f, 12},
        {3, 0.0f, 10}, {3, 0.25f, 12}, {3, 0.75f, 8},
        {4, 0.0f, 10}, {4, 0.25f, 11}, {4, 0.5f, 12}, {4, 0.75f, 11},
        {5, 0.0f, 12}, {5, 0.65f, 12}, {5, 0.7f, 10},
        {6, 0.0f, 10}, {6, 0.65f, 10}, {6, 0.7f, 12},
        {7, 0.25f, 10}, {-1, 0.25f, 10},
    };
    for (const Case& k : cases) {
        CWaveformControl w;
        w.type = k.type;
        w.base = 10;
        w.amplitude = 2;
        w.frequency = 1;
        w.phase = 0;
        EXPECT_NEAR(w.compute(k.t), k.value, 1e-5f) << "type " << k.type << " t " << k.t;
    }

    CWaveformControl w;
    w.type = kWaveSawtooth;
    w.base = 0;
    w.amplitude = 1;
    w.frequency = 2;
    w.phase = 0.25f;
    EXPECT_NEAR(w.compute(0.25f), 0.75f, 1e-6f);  // frac(0.5 + 0.25)
    EXPECT_NEAR(w.compute(0.5f), 0.25f, 1e-6f);   // frac(1.0 + 0.25)

    // Just below a whole period the fraction rounds up to 1; it counts as the
    // start of the next period, never as a square wave of twice its height.
    w.type = kWaveSquare;
    w.frequency = 1;
    w.phase = 0;
    EXPECT_EQ(w.compute(-1e-9f), 0.0f);
    w.type = kWaveSawtooth;
    EXPECT_EQ(w.compute(-1e-9f), 0.0f);

    w.reset();
    EXPECT_EQ(w.type, 0);
    for (float t : {0.0f, 1.5f, -3.0f, 1e6f}) EXPECT_EQ(w.compute(t), 0.0f);
}
