// The soft body's view of the level: the two world queries its collision
// pass makes, the triangles around the body once a step and the moving
// sphere against one of them. The level's static world and its collision
// queries belong to the world layer (the scene's collisionDetection with a
// triangle-collecting query, the moving-sphere test of a collision record);
// the soft body reaches them through these hooks, which the composition
// root installs. Null hooks (or hooks that find nothing) leave the body
// without level collision: it falls through the world.
#pragma once
#include "runtime/math/vector.h"

class CCharacter;

// One level triangle of a query: its three corners in world space and its
// unit normal (computed by the soft body from the corners, counter-clockwise
// seen from the side it faces).
struct SSoftBodyTri {
    CVector corner[3];
    CVector normal;

    // normal = normalize((corner 1 - corner 0) x (corner 2 - corner 0)); a
    // degenerate triangle gets the zero vector.
    void computeNormal();
};

struct SSoftBodyLevelHooks {
    // Copies the level triangles that reach the sphere (world centre and
    // radius) into tris, at most max of them, leaving out what belongs to
    // ignore; returns the number copied (0 when there are none).
    int (*findTrisInSphere)(const CVector& centre, float radius, SSoftBodyTri* tris, int max,
                            const CCharacter* ignore);
    // A sphere of radius moving from start to start + delta against one
    // triangle: true when it touches the triangle at a fraction below *t,
    // which then holds that fraction (0 to 1) and *normal the contact
    // normal. False, both untouched, otherwise.
    bool (*movingSphereHitsTriangle)(const CVector& start, float radius, const CVector& delta,
                                     const SSoftBodyTri& tri, float* t, CVector* normal);
};

// Replaces the hooks (tests bind their own level, and restore the saved
// ones).
void setSoftBodyLevelHooks(const SSoftBodyLevelHooks& hooks);
// The hooks in place.
const SSoftBodyLevelHooks& softBodyLevelHooks();
