// CVector: the three-component vector of the whole system (positions,
// velocities, directions and (pitch, heading, bank) orientations).
//
// Sum, difference, cross product, length and normalisation go through the
// MTX library's vector routines; the rest is plain float code.
#pragma once
#include "platform/mtx/mtx.h"

class CVector : public Vec {
public:
    // The components are left unset; callers set them before use.
    CVector() = default;
    constexpr CVector(float ax, float ay, float az) : Vec{ax, ay, az} {}
    CVector(const CVector&) = default;
    CVector& operator=(const CVector&) = default;

    CVector operator+(const CVector& v) const {
        CVector r;
        PSVECAdd(this, &v, &r);
        return r;
    }
    CVector operator-(const CVector& v) const {
        CVector r;
        PSVECSubtract(this, &v, &r);
        return r;
    }
    CVector operator-() const { return CVector(-x, -y, -z); }
    CVector operator*(float f) const { return CVector(x * f, y * f, z * f); }
    // One reciprocal, then three products: a zero divisor gives infinities.
    CVector operator/(float f) const {
        const float r = 1.0f / f;
        return CVector(x * r, y * r, z * r);
    }
    // Dot product.
    float operator*(const CVector& v) const { return x * v.x + y * v.y + z * v.z; }

    CVector& operator+=(const CVector& v) {
        PSVECAdd(this, &v, this);
        return *this;
    }
    CVector& operator-=(const CVector& v) {
        PSVECSubtract(this, &v, this);
        return *this;
    }
    CVector& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    CVector& operator/=(float f) { return *this = *this / f; }

    bool operator==(const CVector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const CVector& v) const { return !(*this == v); }

    // this x v = (y vz - z vy, z vx - x vz, x vy - y vx).
    CVector crossProduct(const CVector& v) const {
        CVector r;
        PSVECCrossProduct(this, &v, &r);
        return r;
    }
    float length() const { return PSVECMag(this); }
    // Scales to length 1; a vector of length 0 becomes (0, 0, 0).
    void normalize() { PSVECNormalize(this, this); }
};

inline CVector operator*(float f, const CVector& v) { return v * f; }

// The shared zero vector.
extern const CVector vzero;

// Reverses the byte order of each of the three floats (little-endian data).
void SwapBytes(CVector& v);
