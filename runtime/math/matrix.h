// CMatrix: the 3 x 3 direction (orientation) matrix, stored by rows.
//
// Conventions of every frame: y is up; a body's z axis is its forward
// direction and its y axis its up direction. An orientation is a CVector of
// (pitch, heading, bank) in radians in x, y, z: heading 0 faces +z and
// heading +pi/2 faces +x; positive pitch lowers the forward direction;
// positive bank tilts the body's x axis toward +y.
//
// A direction matrix maps body coordinates to inertial (world or parent)
// coordinates for column vectors, inertial = M * body: its columns are the
// body's x, y and z axes in the inertial frame, and its transpose maps back.
//
// Trigonometry runs in double precision and is stored as float.
#pragma once
#include "runtime/math/vector.h"

class CMatrix {
public:
    float m[3][3];  // m[row][column]

    // The elements are left unset; callers set them before use.
    CMatrix() = default;
    CMatrix(const CMatrix&) = default;
    CMatrix& operator=(const CMatrix&) = default;

    void identity();
    // The direction matrix of an orientation (pitch, heading, bank).
    void genMatrix(const CVector& pbh);

    // M * v: body to inertial.
    CVector xformB2I(const CVector& v) const {
        return CVector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                       m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                       m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }
    // Transpose(M) * v: inertial to body.
    CVector xformI2B(const CVector& v) const {
        return CVector(m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
                       m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                       m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z);
    }

    // The orientation (pitch, heading, bank) of a direction matrix; heading
    // and bank in -pi..pi. Looking straight up or down, bank is 0 and the
    // heading takes the whole turn about the vertical.
    CVector extractPBH() const;
    void extractPBH(CVector& pbh) const { pbh = extractPBH(); }

    // Replaces the matrix by its general inverse; a singular matrix is fatal.
    void invert();
};

// Reverses the byte order of each of the nine floats (little-endian data).
void SwapBytes(CMatrix& m);

// The orientation (pitch, heading, 0) whose forward direction points along
// d. A vertical (or zero) d has heading 0 and pitch -pi/2 upward, else +pi/2.
CVector delta2Orient(const CVector& d);

// A vector perpendicular to v (not normalised), built from v's two larger
// components.
CVector vectorPerpendicularTo(const CVector& v);
