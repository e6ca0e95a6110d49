// CVector helpers that are not worth inlining.
#include "runtime/math/vector.h"

#include "platform/os/byteorder.h"

constinit const CVector vzero(0.0f, 0.0f, 0.0f);

void SwapBytes(CVector& v) {
    byteorder::swapFloat(v.x);
    byteorder::swapFloat(v.y);
    byteorder::swapFloat(v.z);
}
