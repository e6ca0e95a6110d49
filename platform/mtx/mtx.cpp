// MTX library stand-in: the paired-single 3-vector routines in plain float
// code. Lengths are summed in double so that neither very large nor very
// small components overflow or vanish before the square root.
#include "platform/mtx/mtx.h"

#include <cmath>

void PSVECAdd(const Vec* a, const Vec* b, Vec* ab) {
    const f32 x = a->x + b->x, y = a->y + b->y, z = a->z + b->z;
    ab->x = x;
    ab->y = y;
    ab->z = z;
}

void PSVECSubtract(const Vec* a, const Vec* b, Vec* a_b) {
    const f32 x = a->x - b->x, y = a->y - b->y, z = a->z - b->z;
    a_b->x = x;
    a_b->y = y;
    a_b->z = z;
}

void PSVECCrossProduct(const Vec* a, const Vec* b, Vec* axb) {
    const f32 x = a->y * b->z - a->z * b->y;
    const f32 y = a->z * b->x - a->x * b->z;
    const f32 z = a->x * b->y - a->y * b->x;
    axb->x = x;
    axb->y = y;
    axb->z = z;
}

static f64 squareLength(const Vec* v) {
    const f64 x = v->x, y = v->y, z = v->z;
    return x * x + y * y + z * z;
}

f32 PSVECMag(const Vec* v) {
    return (f32)std::sqrt(squareLength(v));
}

void PSVECNormalize(const Vec* src, Vec* unit) {
    const f64 sq = squareLength(src);
    if (!(sq > 0.0) || std::isinf(sq)) {
        // Zero, infinite or not a number: there is no direction to keep.
        unit->x = unit->y = unit->z = 0.0f;
        return;
    }
    const f64 k = 1.0 / std::sqrt(sq);
    unit->x = (f32)(src->x * k);
    unit->y = (f32)(src->y * k);
    unit->z = (f32)(src->z * k);
}
