// Helpers for 3 × 3 rotation-and-scale blocks, shared by the direction
// matrix and the transform.
#pragma once
#include <cmath>

namespace rotation3 {
constexpr double kHalfPi = 1.57079632679489661923;
// Sines of the pitch beyond this are taken as straight up or down.
constexpr float kPoleSine = 0.99999f;
}  // namespace rotation3

// The pitch whose sine is s, with its cosine in *c (0 at the poles).
inline float pitchFromSine(float s, float* c) {
    using namespace rotation3;
    if (s < -kPoleSine) {
        *c = 0.0f;
        return (float)-kHalfPi;
    }
    if (s > kPoleSine) {
        *c = 0.0f;
        return (float)kHalfPi;
    }
    *c = std::sqrt(1.0f - s * s);
    return (float)std::asin((double)s);
}

// Writes the inverse of the 3 × 3 part of m into the 3 × 3 part of r (rows
// of three floats or more). Returns false, r untouched, when m is singular.
template <int N, int M>
bool invert3x3(const float (&m)[3][N], float (&r)[3][M]) {
    static_assert(N >= 3 && M >= 3, "rows of at least three floats");
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][0] * m[2][2] - m[1][2] * m[2][0];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 - m[0][1] * c01 + m[0][2] * c02;
    if (det == 0.0f) return false;

    const float k = 1.0f / det;
    r[0][0] = c00 * k;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    r[1][0] = -c01 * k;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    r[2][0] = c02 * k;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    return true;
}
