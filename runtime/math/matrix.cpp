// Direction matrices and the orientation helpers built on them.
#include "runtime/math/matrix.h"

#include <cmath>

#include "platform/os/byteorder.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/rotation3.h"

namespace {

using rotation3::kHalfPi;

float fsin(float a) { return (float)std::sin((double)a); }
float fcos(float a) { return (float)std::cos((double)a); }

}  // namespace

void CMatrix::identity() {
    m[0][0] = 1.0f; m[0][1] = 0.0f; m[0][2] = 0.0f;
    m[1][0] = 0.0f; m[1][1] = 1.0f; m[1][2] = 0.0f;
    m[2][0] = 0.0f; m[2][1] = 0.0f; m[2][2] = 1.0f;
}

// The product heading * pitch * bank of three single-axis turns: a body vector is banked about z
// first, then pitched about x, then turned about y. extractPBH depends on this order.
void CMatrix::genMatrix(const CVector& pbh) {
    const float sp = fsin(pbh.x), cp = fcos(pbh.x);
    const float sh = fsin(pbh.y), ch = fcos(pbh.y);
    const float sb = fsin(pbh.z), cb = fcos(pbh.z);

    m[0][0] = ch * cb + sh * sp * sb;
    m[0][1] = -ch * sb + sh * sp * cb;
    m[0][2] = sh * cp;

    m[1][0] = sb * cp;
    m[1][1] = cb * cp;
    m[1][2] = -sp;

    m[2][0] = -sh * cb + ch * sp * sb;
    m[2][1] = sb * sh + ch * sp * cb;
    m[2][2] = ch * cp;
}

CVector CMatrix::extractPBH() const {
    const float s = -m[1][2];
    float c;
    const float pitch = pitchFromSine(s, &c);

    float heading, bank;
    // pitchFromSine gives c = 0 near the poles, where row 1 no longer shows the bank. Only heading
    // - bank (pitch +pi/2) or heading + bank (pitch -pi/2) can be recovered there.
    if (c <= 1e-7f) {
        bank = 0.0f;
        heading = (float)std::atan2((double)-m[2][0], (double)m[0][0]);
    } else {
        heading = (float)std::atan2((double)m[0][2], (double)m[2][2]);
        bank = (float)std::atan2((double)m[1][0], (double)m[1][1]);
    }
    return CVector(pitch, heading, bank);
}

void CMatrix::invert() {
    // A separate result is needed because invert3x3 still reads m while it writes r.
    CMatrix r;
    if (!invert3x3(m, r.m)) GTFO("CMatrix::invert - Singular matrix");
    *this = r;
}

void SwapBytes(CMatrix& mat) {
    for (auto& row : mat.m)
        for (float& f : row) byteorder::swapFloat(f);
}

CVector delta2Orient(const CVector& d) {
    // Handled apart so that a vertical d gets heading 0 even when z is -0, where atan2(0, -0)
    // would give pi.
    if (d.x == 0.0f && d.z == 0.0f)
        return CVector(d.y > 0.0f ? (float)-kHalfPi : (float)kHalfPi, 0.0f, 0.0f);
    const float heading = (float)std::atan2((double)d.x, (double)d.z);
    const double flat = std::sqrt((double)d.x * d.x + (double)d.z * d.z);
    // Negated because positive pitch lowers the forward direction: d = (1, 1, 0) gives heading
    // pi/2 and pitch -pi/4.
    const float pitch = (float)-std::atan2((double)d.y, flat);
    return CVector(pitch, heading, 0.0f);
}

CVector vectorPerpendicularTo(const CVector& v) {
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    // Dropping the smallest component keeps the result from vanishing unless v is zero; (0, 0, 1)
    // gives (0, -1, 0).
    if (ax <= ay && ax <= az) return CVector(0.0f, -v.z, v.y);
    if (ay <= az) return CVector(-v.z, 0.0f, v.x);
    return CVector(-v.y, v.x, 0.0f);
}
