// CVector helpers that are not worth inlining.
#include "runtime/vector.h"

#include <cstdint>
#include <cstring>

constinit const CVector vzero(0.0f, 0.0f, 0.0f);

namespace {
void swapFloat(float& f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    bits = __builtin_bswap32(bits);
    memcpy(&f, &bits, sizeof bits);
}
}  // namespace

void SwapBytes(CVector& v) {
    swapFloat(v.x);
    swapFloat(v.y);
    swapFloat(v.z);
}
