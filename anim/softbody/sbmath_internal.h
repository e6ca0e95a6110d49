// Small vector helpers shared by the soft body's sources.
#pragma once
#include <cmath>

#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

namespace sbmath {

// v shortened to at most max long (a zero vector stays zero).
inline CVector limitLength(const CVector& v, float max) {
    const float l = v.length();
    if (l > max && l > 0.0f) return v * (max / l);
    return v;
}

// v scaled to length 1, or the zero vector.
inline CVector unit(const CVector& v) {
    CVector r = v;
    r.normalize();
    return r;
}

inline float minf(float a, float b) { return a < b ? a : b; }
inline float maxf(float a, float b) { return a > b ? a : b; }

// The servos' cheap signed angle between two unit vectors about axis: the
// sine while it is the smaller of sine and cosine, else a right angle less
// the cosine; past a right angle it is taken from the half turn.
inline float signedAngle(const CVector& a, const CVector& b, const CVector& axis) {
    const CVector x = a.crossProduct(b);
    float sigma = x.length();
    if (x * axis < 0.0f) sigma = -sigma;
    const float gamma = a * b;
    float angle = std::fabs(sigma) <= std::fabs(gamma) ? std::fabs(sigma) : 1.5707964f - std::fabs(gamma);
    if (gamma < 0.0f) angle = 3.1415927f - angle;
    if (sigma < 0.0f) angle = -angle;
    return angle;
}

inline bool finite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The point p of body space in the frame of x (its inverse applied).
inline CVector intoFrame(const CVector& p, const CXForm& x) { return p * inverse(x); }

}  // namespace sbmath
