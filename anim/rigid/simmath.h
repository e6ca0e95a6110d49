// The small mathematics of the rigid-body simulation: 3 x 3 matrix
// products, sums and transposes on the direction matrix, the cross-product
// matrix, the repair of a drifting rotation, the world's gravity in feet per
// second squared, the moments of inertia of a solid box, and the sign and
// integer reader the body's callers share.
//
// The matrices are CMatrix (runtime/math/matrix.h), stored by rows and
// applied to column vectors, so that M * v maps body coordinates to world
// coordinates for a direction matrix. The rate limit of the rigid bodies
// and the game views is rateLimit of runtime/math/mathutil.h.
#pragma once
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CInStreamFile;

// The world's gravity in the rigid bodies' units (feet per second squared).
constexpr float kRigidBodyGravity = 32.174f;

// The transpose (for a rotation, its inverse).
CMatrix Transpose(const CMatrix& m);
// m times the column vector v.
CVector operator*(const CMatrix& m, const CVector& v);
// The matrix product a b.
CMatrix operator*(const CMatrix& a, const CMatrix& b);
// Element by element.
CMatrix operator+(const CMatrix& a, const CMatrix& b);
CMatrix operator-(const CMatrix& a, const CMatrix& b);
CMatrix operator*(const CMatrix& m, float k);
// The cross-product matrix: Skew(v) * u = v x u.
CMatrix Skew(const CVector& v);
// Makes m a rotation again, keeping the direction of its first column: the
// third column becomes the unit c0 x c1, the second the unit c2 x c0. A
// first or second column without length (or not a number) sets the
// identity and is fatal "Corrupt Rotation Matrix".
void orthonormalize(CMatrix& m);

// kRigidBodyGravity.
float getGravity();
// The principal moments (m/12 (y^2 + z^2), m/12 (x^2 + z^2), m/12 (x^2 + y^2))
// of a solid box of full edge lengths size.
CVector calculateMomentOfInertia(float mass, const CVector& size);
// -1 below 0, otherwise +1 (0 gives +1).
float Sign(float x);
// One integer and the rest of its line ("%d\n"); value keeps what it held
// when none reads.
void readInt(CInStreamFile& s, int& value);
