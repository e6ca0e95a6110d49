// Cardinal spline weights and waveform control.
#include "runtime/math/spline.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr double kTwoPiD = 6.28318530717958647692;

// Brings a onto the branch within pi of ref by one whole turn.
float unwrapAgainst(float a, float ref) {
    // One turn is enough only while a lies within 3 pi of ref; a difference of exactly pi is left
    // alone.
    if (a < ref - kPi)
        return a + kTwoPi;
    if (a > ref + kPi)
        return a - kTwoPi;
    return a;
}
}  // namespace

void CSpline::setParameter(float u, float tension) {
    // s scales the tangents: s (P2 - P0) at P1 and s (P3 - P1) at P2. The four weights add up to 1
    // for every u; at u = 0.5 with tension 0 they are -0.0625, 0.5625, 0.5625, -0.0625.
    const float s = (1.0f - tension) * 0.5f;
    const float u2 = u * u;
    const float u3 = u2 * u;

    w0 = -s * u3 + 2.0f * s * u2 - s * u;
    w1 = 1.0f + (2.0f - s) * u3 + (s - 3.0f) * u2;
    w2 = (s - 2.0f) * u3 + (3.0f - 2.0f * s) * u2 + s * u;
    w3 = s * u3 - s * u2;

    d0 = -3.0f * s * u2 + 4.0f * s * u - s;
    d1 = 3.0f * (2.0f - s) * u2 + 2.0f * (s - 3.0f) * u;
    d2 = 3.0f * (s - 2.0f) * u2 + 2.0f * (3.0f - 2.0f * s) * u + s;
    d3 = 3.0f * s * u2 - 2.0f * s * u;
}

CVector CSpline::vectorize(const CVector& p0, const CVector& p1, const CVector& p2,
                           const CVector& p3) const {
    return CVector(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                   w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y,
                   w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z);
}

float CSpline::scalar(float a, float b, float c, float d) const {
    return w0 * a + w1 * b + w2 * c + w3 * d;
}

float CSpline::angleRadians(float a, float b, float c, float d) const {
    // c must be moved before d, which is compared with the moved c. With b = 3.1 and c = -3.1, c
    // becomes about 3.183, so the blend passes through pi and not back through 0.
    a = unwrapAgainst(a, b);
    c = unwrapAgainst(c, b);
    d = unwrapAgainst(d, c);
    return w0 * a + w1 * b + w2 * c + w3 * d;
}

float CWaveformControl::compute(float t) const {
    const float v = t * frequency + phase;
    // floor rounds down, so a negative v also lands in 0..1: -0.25 gives 0.75.
    float f = v - std::floor(v);
    // Just below a whole period the difference can round up to 1: that is the
    // start of the next period.
    if (!(f < 1.0f)) f = 0.0f;

    float wave;
    switch (type) {
    case kWaveSawtooth:
        wave = f;
        break;
    case kWaveSquare:
        // 0 in the first half of the period, 1 in the second.
        wave = std::floor(2.0f * f);
        break;
    case kWaveSine:
        wave = (float)std::sin(kTwoPiD * (double)f);
        break;
    case kWaveTriangle:
        wave = 2.0f * f;
        if (wave > 1.0f) wave = 2.0f - wave;
        break;
    case kWaveInverseTwoThirdsPulse:
        // 1 for the first two thirds of the period, then 0; f below 1 keeps 1.5 f below 2.
        wave = 1.0f - std::floor(1.5f * f);
        break;
    case kWaveTwoThirdsPulse:
        wave = std::floor(1.5f * f);
        break;
    default:
        return base;
    }
    return base + amplitude * wave;
}

void CWaveformControl::reset() {
    type = kWaveConstant;
    base = 0.0f;
    amplitude = 0.0f;
    frequency = 0.0f;
    phase = 0.0f;
}
