// CXForm (rigid transform: a 3 x 3 rotation and a translation) and CQuat
// (rotation quaternion), with the conversions between them and (pitch,
// heading, bank) orientations, quaternion slerp and transform blending.
//
// Angle and axis conventions are those of CMatrix (runtime/math/matrix.h): the
// rotation of a transform built from an orientation is genMatrix of it.
//
// Composition order, for transforms and quaternions alike: a * b means first
// a, then b; applied to a vector, (a * b) gives b(a(v)).
#pragma once
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

// A rotation quaternion (w scalar, then x, y, z). q and -q are the same
// rotation; conversions to a matrix accept non-unit quaternions.
class CQuat {
public:
    float w, x, y, z;

    // The components are left unset; callers set them before use.
    CQuat() = default;
    constexpr CQuat(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}
    CQuat(const CQuat&) = default;
    CQuat& operator=(const CQuat&) = default;

    void identity() {
        w = 1.0f;
        x = y = z = 0.0f;
    }
    // First this rotation, then b (the Hamilton product b (x) this).
    CQuat operator*(const CQuat& b) const;
    CQuat& operator*=(const CQuat& b) { return *this = *this * b; }
    // Scales to unit length; a zero quaternion is left as it is.
    void normalize();
};

// A point p of a transform's local frame maps to its parent frame as
// R * p + T (column vectors). Each row holds three rotation terms and then
// one translation term. The rotation may carry a scale.
class CXForm {
public:
    float m[3][4];  // m[row][0..2] rotation, m[row][3] translation

    // The elements are left unset; callers set them before use.
    CXForm() = default;
    CXForm(const CXForm&) = default;
    CXForm& operator=(const CXForm&) = default;

    void identity();
    // Clears the translation, keeping the rotation.
    void noTrans();
    // R = genMatrix(pbh), T = pos.
    void setupLocalToParent(const CVector& pos, const CVector& pbh);
    // R = m, T = pos.
    void setupLocalToParent(const CVector& pos, const CMatrix& rot);
    // The inverse of setupLocalToParent(pos, pbh).
    void setupParentToLocal(const CVector& pos, const CVector& pbh);

    CVector extractPos_L2P() const { return CVector(m[0][3], m[1][3], m[2][3]); }
    // The orientation of R, with any scale of its rows removed.
    CVector extractPBH_L2P() const;

    // R = the rotation of q; T unchanged.
    void setRotationFromQuat(const CQuat& q);

    // First this transform, then b.
    CXForm operator*(const CXForm& b) const;

    // R * v.
    CVector rotate(const CVector& v) const {
        return CVector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                       m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                       m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }
};

extern const CXForm xformIdentity;
extern const CQuat quatIdentity;

// R * v + T.
inline CVector operator*(const CVector& v, const CXForm& x) {
    return CVector(x.m[0][0] * v.x + x.m[0][1] * v.y + x.m[0][2] * v.z + x.m[0][3],
                   x.m[1][0] * v.x + x.m[1][1] * v.y + x.m[1][2] * v.z + x.m[1][3],
                   x.m[2][0] * v.x + x.m[2][1] * v.y + x.m[2][2] * v.z + x.m[2][3]);
}
inline CVector& operator*=(CVector& v, const CXForm& x) { return v = v * x; }

// *out = a * b; out may be a or b.
void matrixConcatenate(CXForm* out, const CXForm& a, const CXForm& b);
// The general inverse (scaled rotations invert correctly); a singular
// rotation part is fatal.
CXForm inverse(const CXForm& x);
// Rotations about x and about y, without translation.
CXForm xformRotX(float a);
CXForm xformRotY(float a);
CXForm quat2xform(const CQuat& q);
// The quaternion of R (may be the negative of euler2quat_L2P's).
CQuat xform2quat(const CXForm& x);
// Blend of two transforms: rotations by slerp, translations linearly.
CXForm xformTween(const CXForm& a, const CXForm& b, float t);

// The inverse rotation, written with the scalar negated: (-w, x, y, z).
CQuat conjugate(const CQuat& q);
CQuat quatRotX(float a);
CQuat quatRotY(float a);
// The axis is used as given (callers pass a unit axis).
CQuat quatRotAxis(float a, const CVector& axis);
// The quaternion whose matrix is genMatrix(pbh).
CQuat euler2quat_L2P(const CVector& pbh);
// The orientation of a unit quaternion.
CVector quat2euler_L2P(const CQuat& q);
// The shortest-arc rotation taking unit direction from onto unit direction to.
CQuat quatRotVectorIntoVector(const CVector& from, const CVector& to);
// Spherical interpolation, p at t <= 0 and q at t >= 1, along the shorter
// arc; the result is not renormalised.
CQuat slerp(const CQuat& p, const CQuat& q, float t);
