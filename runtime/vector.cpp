// CVector helpers that are not worth inlining.
#include "runtime/vector.h"

#include "runtime/floatswap.h"

constinit const CVector vzero(0.0f, 0.0f, 0.0f);

void SwapBytes(CVector& v) {
    swapFloat(v.x);
    swapFloat(v.y);
    swapFloat(v.z);
}
