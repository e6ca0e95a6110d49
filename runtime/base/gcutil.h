// Console utilities: the calendar date for memory-card files and the fast
// approximate square root. The case-free comparisons (stricmp, strnicmp,
// strupr) live with the C library functions in platform/clib.h.
#pragma once
#include <cstring>
#include <ctime>

#include "platform/os/types.h"

// Fills out from the console clock (tm fields; years since 1900, month 0..11,
// no daylight saving).
void getDateTime(tm* out);

// Fast square root: the float whose bits are (bits of x) >> 1 plus kSqrShift.
constexpr u32 OneAsInteger = 0x3F800000u;  // the bits of 1.0f
constexpr u32 kSqrShift = OneAsInteger >> 1;
inline float fastSqrt(float x) {
    u32 bits;
    memcpy(&bits, &x, sizeof bits);
    bits = (bits >> 1) + kSqrShift;
    float result;
    memcpy(&result, &bits, sizeof result);
    return result;
}
