// Transforms and quaternions.
#include "runtime/math/xform.h"

#include <cmath>

#include "runtime/base/gtfo.h"
#include "runtime/math/rotation3.h"

namespace {

using rotation3::kHalfPi;
using rotation3::kPoleSine;
// Above this cosine blend uses linear weights: the sine it would divide by nears 0, and rounding
// could push c past 1 and make 1 - c * c negative.
constexpr float kLinearBlendCosine = 0.99999f;

float fsin(float a) { return (float)std::sin((double)a); }
float fcos(float a) { return (float)std::cos((double)a); }
float fatan2(float y, float x) { return (float)std::atan2((double)y, (double)x); }

constexpr CXForm makeIdentityXForm() {
    CXForm x{};
    x.m[0][0] = 1.0f;
    x.m[1][1] = 1.0f;
    x.m[2][2] = 1.0f;
    return x;
}

// The rotation matrix of q into the three rotation columns of out, with
// s = 2 / |q|^2 so that a non-unit quaternion gives a pure rotation. A zero
// quaternion has no rotation: it gives the identity.
void quatToRotation(const CQuat& q, CXForm& out) {
    const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;

    // Only columns 0 to 2 are written; the translation is left to the caller. For w = y = 0.7071,
    // s is 2 and s * wy is 1, so +z maps to +x, a heading of pi/2.
    out.m[0][0] = 1.0f - s * (yy + zz);
    out.m[0][1] = s * (xy - wz);
    out.m[0][2] = s * (xz + wy);

    out.m[1][0] = s * (xy + wz);
    out.m[1][1] = 1.0f - s * (xx + zz);
    out.m[1][2] = s * (yz - wx);

    out.m[2][0] = s * (xz - wy);
    out.m[2][1] = s * (yz + wx);
    out.m[2][2] = 1.0f - s * (xx + yy);
}

// The interpolation of slerp for 0 < t < 1: the shorter arc, a linear blend
// when the two are nearly equal, no renormalisation.
CQuat blend(const CQuat& p, const CQuat& qIn, float t) {
    CQuat q = qIn;
    float c = p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z;
    // q and -q are the same rotation, so flipping q when the cosine is negative selects the
    // shorter way round.
    if (c < 0.0f) {
        q = CQuat(-q.w, -q.x, -q.y, -q.z);
        c = -c;
    }
    float k0, k1;
    if (c > kLinearBlendCosine) {
        k0 = 1.0f - t;
        k1 = t;
    } else {
        const float sn = std::sqrt(1.0f - c * c);
        const float omega = fatan2(sn, c);
        k0 = fsin((1.0f - t) * omega) / sn;
        k1 = fsin(t * omega) / sn;
    }
    return CQuat(k0 * p.w + k1 * q.w, k0 * p.x + k1 * q.x, k0 * p.y + k1 * q.y,
                 k0 * p.z + k1 * q.z);
}

float rowLength(const CXForm& x, int row) {
    const float a = x.m[row][0], b = x.m[row][1], c = x.m[row][2];
    return std::sqrt(a * a + b * b + c * c);
}

}  // namespace

constinit const CXForm xformIdentity = makeIdentityXForm();
constinit const CQuat quatIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// ---------------------------------------------------------------------------
// CQuat

CQuat CQuat::operator*(const CQuat& b) const {
    // scalar = aw bw - av . bv; vector = aw bv + bw av + bv x av.
    const float dot = x * b.x + y * b.y + z * b.z;
    // The cross product is b x a, so a * b turns by a first and then by b, the same order as
    // CXForm's product.
    const float cx = b.y * z - b.z * y;
    const float cy = b.z * x - b.x * z;
    const float cz = b.x * y - b.y * x;
    return CQuat(w * b.w - dot,
                 w * b.x + b.w * x + cx,
                 w * b.y + b.w * y + cy,
                 w * b.z + b.w * z + cz);
}

void CQuat::normalize() {
    const float n = w * w + x * x + y * y + z * z;
    if (n > 0.0f) {
        const float len = std::sqrt(n);
        w /= len;
        x /= len;
        y /= len;
        z /= len;
    }
}

// Negating w instead of the vector part gives minus the usual conjugate, which is the same
// rotation. For a unit q, q * conjugate(q) is (-1, 0, 0, 0), not quatIdentity.
CQuat conjugate(const CQuat& q) { return CQuat(-q.w, q.x, q.y, q.z); }

CQuat quatRotX(float a) { return CQuat(fcos(0.5f * a), fsin(0.5f * a), 0.0f, 0.0f); }

CQuat quatRotY(float a) { return CQuat(fcos(0.5f * a), 0.0f, fsin(0.5f * a), 0.0f); }

// axis must have unit length; otherwise the result is not a unit quaternion and generally stands
// for a turn other than a.
CQuat quatRotAxis(float a, const CVector& axis) {
    const float s = fsin(0.5f * a);
    return CQuat(fcos(0.5f * a), s * axis.x, s * axis.y, s * axis.z);
}

// Bank, then pitch, then heading, composed in half angles: the same rotation as
// CMatrix::genMatrix. Pitch and heading of pi/2 with bank 0 give (0.5, 0.5, 0.5, -0.5).
CQuat euler2quat_L2P(const CVector& pbh) {
    const float sp = fsin(0.5f * pbh.x), cp = fcos(0.5f * pbh.x);
    const float sh = fsin(0.5f * pbh.y), ch = fcos(0.5f * pbh.y);
    const float sb = fsin(0.5f * pbh.z), cb = fcos(0.5f * pbh.z);
    return CQuat(ch * cp * cb + sh * sp * sb,
                 ch * sp * cb + sh * cp * sb,
                 sh * cp * cb - ch * sp * sb,
                 ch * cp * sb - sh * sp * cb);
}

CVector quat2euler_L2P(const CQuat& q) {
    // q must be a unit quaternion: s is then the sine of the pitch, and the atan2 arguments below
    // are half matrix elements, whose common factor cancels.
    const float s = 2.0f * (q.w * q.x - q.y * q.z);
    if (s < -kPoleSine || s > kPoleSine) {
        const float pitch = (float)(s < 0.0f ? -kHalfPi : kHalfPi);
        const float heading = fatan2(q.w * q.y - q.x * q.z, 0.5f - q.y * q.y - q.z * q.z);
        return CVector(pitch, heading, 0.0f);
    }
    const float pitch = (float)std::asin((double)s);
    const float heading = fatan2(q.x * q.z + q.w * q.y, 0.5f - q.x * q.x - q.y * q.y);
    const float bank = fatan2(q.x * q.y + q.w * q.z, 0.5f - q.x * q.x - q.z * q.z);
    return CVector(pitch, heading, bank);
}

CQuat quatRotVectorIntoVector(const CVector& from, const CVector& to) {
    // from and to must be unit vectors, so that d is the cosine of their angle; the clamps keep
    // rounding from making halfCos negative.
    float d = from * to;
    if (std::isnan(d)) d = 0.0f;
    if (d < -1.0f) d = -1.0f;
    if (d > 1.0f) d = 1.0f;

    CVector axis = from.crossProduct(to);
    const float halfCos = (1.0f + d) * 0.5f;
    const float w = std::sqrt(halfCos);
    if (w >= 0.02f) {
        // The cross product has length sin(angle) = 2 sin(half) cos(half) and w is cos(half), so
        // 0.5 / w leaves sin(half). Turning +x into +y gives (0.7071, 0, 0, 0.7071).
        const float k = 0.5f / w;
        return CQuat(w, axis.x * k, axis.y * k, axis.z * k);
    }

    // Nearly opposite: the cross product gives no usable axis, so turn about
    // one perpendicular to from.
    if (axis.length() < 1e-6f) {
        // The y axis serves unless from is itself nearly vertical; then x does. Turning +x into -x
        // gives the axis (0, 0, 1) and w = 0, a half turn.
        axis = from.crossProduct(CVector(0.0f, 1.0f, 0.0f));
        if (axis.length() < 0.01f) axis = from.crossProduct(CVector(1.0f, 0.0f, 0.0f));
    }
    axis.normalize();
    const float k = std::sqrt(1.0f - halfCos);
    return CQuat(w, axis.x * k, axis.y * k, axis.z * k);
}

CQuat slerp(const CQuat& p, const CQuat& q, float t) {
    // The ends return p and q unchanged. Just below t = 1 the blend may approach -q instead, the
    // same rotation with opposite signs.
    if (t <= 0.0f) return p;
    if (t >= 1.0f) return q;
    return blend(p, q, t);
}

// ---------------------------------------------------------------------------
// CXForm

void CXForm::identity() { *this = xformIdentity; }

void CXForm::noTrans() { m[0][3] = m[1][3] = m[2][3] = 0.0f; }

void CXForm::setupLocalToParent(const CVector& pos, const CVector& pbh) {
    CMatrix rot;
    rot.genMatrix(pbh);
    setupLocalToParent(pos, rot);
}

void CXForm::setupLocalToParent(const CVector& pos, const CMatrix& rot) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = rot.m[i][j];
    m[0][3] = pos.x;
    m[1][3] = pos.y;
    m[2][3] = pos.z;
}

void CXForm::setupParentToLocal(const CVector& pos, const CVector& pbh) {
    CMatrix rot;
    rot.genMatrix(pbh);
    // The transpose undoes the rotation, and -transpose * pos makes pos map to the origin. Each
    // row must be filled before its translation is formed from it.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = rot.m[j][i];
        m[i][3] = -(m[i][0] * pos.x + m[i][1] * pos.y + m[i][2] * pos.z);
    }
}

CVector CXForm::extractPBH_L2P() const {
    float k[3];
    for (int i = 0; i < 3; ++i) {
        // Dividing each row by its length removes a scale along the parent's axes; a zero row gets
        // factor 0 instead of a division by 0.
        const float len = rowLength(*this, i);
        k[i] = len > 0.0f ? 1.0f / len : 0.0f;
    }

    const float s = -m[1][2] * k[1];
    float c;
    const float pitch = pitchFromSine(s, &c);

    float heading, bank;
    if (c < 1e-7f) {
        bank = 0.0f;
        heading = fatan2(-m[2][0] * k[2], m[0][0] * k[0]);
    } else {
        heading = fatan2(m[0][2] * k[0], m[2][2] * k[2]);
        // Both elements are in row 1, so its scale cancels in atan2; the heading mixes rows 0 and
        // 2 and needs their factors.
        bank = fatan2(m[1][0], m[1][1]);
    }
    return CVector(pitch, heading, bank);
}

void CXForm::setRotationFromQuat(const CQuat& q) { quatToRotation(q, *this); }

CXForm CXForm::operator*(const CXForm& b) const {
    // R = Rb Ra, T = Rb Ta + Tb.
    CXForm r;
    // a * b applies a first: a move by (1, 0, 0) followed by xformRotY(pi/2) takes the origin to
    // (0, 0, -1).
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = b.m[i][0] * m[0][j] + b.m[i][1] * m[1][j] + b.m[i][2] * m[2][j];
        r.m[i][3] += b.m[i][3];
    }
    return r;
}

// out may point to a or b, since the product is complete before it is stored.
void matrixConcatenate(CXForm* out, const CXForm& a, const CXForm& b) { *out = a * b; }

CXForm inverse(const CXForm& x) {
    const float (*m)[4] = x.m;
    CXForm r;
    if (!invert3x3(x.m, r.m)) GTFO("inverse() - Singular matrix");
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = -(r.m[i][0] * m[0][3] + r.m[i][1] * m[1][3] + r.m[i][2] * m[2][3]);
    return r;
}

CXForm xformRotX(float a) {
    const float c = fcos(a), s = fsin(a);
    CXForm x = xformIdentity;
    x.m[1][1] = c;
    x.m[1][2] = -s;
    x.m[2][1] = s;
    x.m[2][2] = c;
    return x;
}

CXForm xformRotY(float a) {
    const float c = fcos(a), s = fsin(a);
    CXForm x = xformIdentity;
    x.m[0][0] = c;
    x.m[0][2] = s;
    x.m[2][0] = -s;
    x.m[2][2] = c;
    return x;
}

CXForm quat2xform(const CQuat& q) {
    CXForm x;
    quatToRotation(q, x);
    x.noTrans();
    return x;
}

CQuat xform2quat(const CXForm& x) {
    const float (*r)[4] = x.m;
    const float tr = r[0][0] + r[1][1] + r[2][2];
    // x must hold a rotation without scale; its trace is then 4 w * w - 1. A positive trace makes
    // s = 2 w greater than 1, so the division by s loses little precision.
    if (tr > 0.0f) {
        const float s = std::sqrt(tr + 1.0f);
        const float f = 0.5f / s;
        return CQuat(0.5f * s, (r[2][1] - r[1][2]) * f, (r[0][2] - r[2][0]) * f,
                     (r[1][0] - r[0][1]) * f);
    }

    // The largest diagonal element; ties go to the later one.
    int axis;
    if (r[0][0] > r[1][1])
        axis = r[0][0] > r[2][2] ? 0 : 2;
    else
        axis = r[1][1] > r[2][2] ? 1 : 2;

    // With a trace of 0 or less the largest vector component is at least 0.5 in size, so s is at
    // least 1. A half turn about x, diagonal (1, -1, -1), gives s = 2 and (0, 1, 0, 0).
    if (axis == 0) {
        const float s = std::sqrt(r[0][0] - (r[1][1] + r[2][2]) + 1.0f);
        const float f = 0.5f / s;
        return CQuat((r[2][1] - r[1][2]) * f, 0.5f * s, (r[0][1] + r[1][0]) * f,
                     (r[0][2] + r[2][0]) * f);
    }
    if (axis == 1) {
        const float s = std::sqrt(r[1][1] - (r[2][2] + r[0][0]) + 1.0f);
        const float f = 0.5f / s;
        return CQuat((r[0][2] - r[2][0]) * f, (r[0][1] + r[1][0]) * f, 0.5f * s,
                     (r[1][2] + r[2][1]) * f);
    }
    const float s = std::sqrt(r[2][2] - (r[0][0] + r[1][1]) + 1.0f);
    const float f = 0.5f / s;
    return CQuat((r[1][0] - r[0][1]) * f, (r[0][2] + r[2][0]) * f, (r[1][2] + r[2][1]) * f,
                 0.5f * s);
}

CXForm xformTween(const CXForm& a, const CXForm& b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    CXForm r;
    // quatToRotation divides out the length of the blend, which its linear case can leave slightly
    // below 1.
    quatToRotation(blend(xform2quat(a), xform2quat(b), t), r);
    const float u = 1.0f - t;
    for (int i = 0; i < 3; ++i) r.m[i][3] = u * a.m[i][3] + t * b.m[i][3];
    return r;
}
