// Byte-order reversal of one float in place, for the SwapBytes helpers.
#pragma once
#include <cstdint>
#include <cstring>

inline void swapFloat(float& f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    bits = __builtin_bswap32(bits);
    memcpy(&f, &bits, sizeof bits);
}
