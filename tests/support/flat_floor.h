// A flat square floor for the soft body's and the rigid bodies' collision
// seam (SWorldImports::levelCollision): the tests, the benchmark and the
// fuzz harness of the soft body put their bodies on it instead of a level.
#pragma once
#include "runtime/math/vector.h"
#include "world/collision/collisioninfo.h"

// Answers a triangle search whose sphere reaches down to height y (a sphere
// that does not, or whose centre is not a number, finds nothing) with the two
// triangles of a 40 x 40 floor there, centred on the origin; every other
// query misses. True when the floor was found.
inline bool answerFlatFloor(CCollisionInfo& q, float y) {
    if (q.kind != kCollisionFindTris || !(q.center.y - q.radius <= y) || q.foundMax < 2) return false;
    const float half = 20.0f;
    const CVector corners[2][3] = {
        {CVector(-half, y, -half), CVector(-half, y, half), CVector(half, y, half)},
        {CVector(-half, y, -half), CVector(half, y, half), CVector(half, y, -half)},
    };
    for (const auto& c : corners) {
        SCollisionTri& tri = q.foundTris[q.foundCount++];
        tri.v0 = c[0];
        tri.v1 = c[1];
        tri.v2 = c[2];
        tri.computeNormal();
    }
    return true;
}
