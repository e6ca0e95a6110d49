// The soft body's view of the level: the two world queries its collision
// pass makes, the triangles around the body once a step and the moving
// sphere against one of them. Both are the level's collision records
// (world/collision/collisioninfo.h): the triangle search goes to the level
// through the animation layer's collision seam (anim/imports/animimports.h,
// the level's own query unless a test binds a world of its own); the moving
// sphere is the collision record's own test against one triangle. With no
// level loaded the search finds nothing and the body falls through the
// world.
#pragma once
#include "runtime/math/vector.h"

class CVorakActor;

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

// Copies the level triangles that reach the sphere (world centre and
// radius) into tris, at most max of them (and at most 256), leaving out what
// belongs to ignore (null: nothing left out), each with its normal; returns
// the number copied (0 when there are none or max <= 0).
int findLevelTrisInSphere(const CVector& centre, float radius, SSoftBodyTri* tris, int max,
                          const CVorakActor* ignore);
// A sphere of radius moving from start to start + delta against one
// triangle: true when it touches the triangle at a fraction below *t, which
// then holds that fraction (0 to 1) and *normal the contact normal. False,
// both untouched, otherwise.
bool movingSphereHitsLevelTriangle(const CVector& start, float radius, const CVector& delta,
                                   const SSoftBodyTri& tri, float* t, CVector* normal);
