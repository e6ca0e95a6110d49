// CSpline: the basis weights of a four-point cardinal spline at one parameter
// value; CWaveformControl: a periodic function of time.
#pragma once
#include "runtime/math/vector.h"

// The curve runs from P1 (parameter 0) to P2 (parameter 1); P0 and P3 shape
// the tangents.
class CSpline {
public:
    float w0, w1, w2, w3;  // weights of P0..P3 at the current parameter
    float d0, d1, d2, d3;  // their derivatives with respect to the parameter

    // The weights for parameter u (0..1); tension 0 is the Catmull-Rom
    // spline, tension 1 a straight blend of P1 and P2.
    void setParameter(float u, float tension);
    CVector vectorize(const CVector& p0, const CVector& p1, const CVector& p2,
                      const CVector& p3) const;
    float scalar(float a, float b, float c, float d) const;
    // The weighted sum of four angles brought onto one branch first (a and c
    // against b, d against the adjusted c); the result is not wrapped.
    float angleRadians(float a, float b, float c, float d) const;
};

// Waveform kinds of CWaveformControl::type. Any other value is constant.
enum EWaveformType {
    kWaveConstant = 0,
    kWaveSawtooth = 1,
    kWaveSquare = 2,
    kWaveSine = 3,
    kWaveTriangle = 4,
    kWaveInverseTwoThirdsPulse = 5,
    kWaveTwoThirdsPulse = 6,
};

// base + amplitude * wave(frac(t * frequency + phase)).
class CWaveformControl {
public:
    int type;         // EWaveformType
    float base;       // added to the wave
    float amplitude;  // scale of the wave
    float frequency;  // periods per unit of time
    float phase;      // offset in periods

    float compute(float t) const;
    // Type 0 with every value 0: the control then yields 0.
    void reset();
};
