// MTX library stand-in: the paired-single 3-vector routines, as plain float
// code. Our own declarations, with the SDK's routine names.
#pragma once
#include "platform/os/types.h"

struct Vec {
    f32 x, y, z;
};
typedef Vec* VecPtr;

// ab = a + b. The output may be one of the inputs.
void PSVECAdd(const Vec* a, const Vec* b, Vec* ab);
// a_b = a - b. The output may be one of the inputs.
void PSVECSubtract(const Vec* a, const Vec* b, Vec* a_b);
// axb = a x b. The output may be one of the inputs.
void PSVECCrossProduct(const Vec* a, const Vec* b, Vec* axb);
// Euclidean length of v.
f32 PSVECMag(const Vec* v);
// unit = src scaled to length 1. A src without a direction (zero, infinite
// or not a number) gives the zero vector. The output may be the input.
void PSVECNormalize(const Vec* src, Vec* unit);
