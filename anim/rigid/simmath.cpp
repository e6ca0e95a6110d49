// Matrix arithmetic, rotation repair and the scalar helpers of the rigid
// bodies.
#include "anim/rigid/simmath.h"

#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"

CMatrix Transpose(const CMatrix& m) {
    CMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[j][i];
    return r;
}

CVector operator*(const CMatrix& m, const CVector& v) { return m.xformB2I(v); }

CMatrix operator*(const CMatrix& a, const CMatrix& b) {
    CMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

CMatrix operator+(const CMatrix& a, const CMatrix& b) {
    CMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][j] + b.m[i][j];
    return r;
}

CMatrix operator-(const CMatrix& a, const CMatrix& b) {
    CMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][j] - b.m[i][j];
    return r;
}

CMatrix operator*(const CMatrix& m, float k) {
    CMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[i][j] * k;
    return r;
}

// Each row lists how one component of v x u is built from u. With v = (0, 0, 1) and u = (1, 0, 0),
// only m[1][0] = v.z meets a non-zero component, giving (0, 1, 0), which is z x x = y.
CMatrix Skew(const CVector& v) {
    CMatrix r;
    r.m[0][0] = 0.0f;
    r.m[0][1] = -v.z;
    r.m[0][2] = v.y;
    r.m[1][0] = v.z;
    r.m[1][1] = 0.0f;
    r.m[1][2] = -v.x;
    r.m[2][0] = -v.y;
    r.m[2][1] = v.x;
    r.m[2][2] = 0.0f;
    return r;
}

void orthonormalize(CMatrix& m) {
    CVector c0(m.m[0][0], m.m[1][0], m.m[2][0]);
    CVector c1(m.m[0][1], m.m[1][1], m.m[2][1]);
    // A column that is not a number is as broken as one without length.
    if (!(c0.length() > 0.0f) || !(c1.length() > 0.0f)) {
        m.identity();
        GTFO("Corrupt Rotation Matrix");
    }
    c0.normalize();
    // The old third column is never read; it is rebuilt from the first two. With c0 = (1, 0, 0)
    // and a drifted c1 = (0.1, 1, 0), c2 becomes (0, 0, 1) and c1 is then recomputed as (0, 1, 0).
    CVector c2 = c0.crossProduct(c1);
    c2.normalize();
    // The operand order keeps the axes right-handed; c0 x c2 would turn the second column round
    // and make the matrix a mirror image.
    c1 = c2.crossProduct(c0);
    c1.normalize();
    const CVector* columns[3] = {&c0, &c1, &c2};
    for (int j = 0; j < 3; ++j) {
        m.m[0][j] = columns[j]->x;
        m.m[1][j] = columns[j]->y;
        m.m[2][j] = columns[j]->z;
    }
}

float getGravity() { return kRigidBodyGravity; }

CVector calculateMomentOfInertia(float mass, const CVector& size) {
    // A box of mass 12 and size (1, 2, 3) has k = 1 and moments (4 + 9, 1 + 9, 1 + 4) = (13, 10,
    // 5).
    const float k = mass / 12.0f;
    const float xx = size.x * size.x, yy = size.y * size.y, zz = size.z * size.z;
    return CVector(k * (yy + zz), k * (xx + zz), k * (xx + yy));
}

// The comparison is false for -0.0 and for NaN, so both give +1.
float Sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }

void readInt(CInStreamFile& s, int& value) { s.scanf("%d\n", &value); }
