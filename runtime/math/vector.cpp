// CVector helpers that are not worth inlining.
#include "runtime/math/vector.h"

#include "runtime/base/floatswap.h"

constinit const CVector vzero(0.0f, 0.0f, 0.0f);

void SwapBytes(CVector& v) {
    swapFloat(v.x);
    swapFloat(v.y);
    swapFloat(v.z);
}
