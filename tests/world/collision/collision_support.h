// Small builders shared by the collision tests: triangles, box meshes for
// mesh queries, and the floor probe square.
#pragma once
#include <gtest/gtest.h>

#include "world/collision/collisioninfo.h"

namespace colltest {

inline void expectNear(const CVector& a, const CVector& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline SCollisionTri tri(const CVector& a, const CVector& b, const CVector& c) {
    SCollisionTri t;
    t.v0 = a;
    t.v1 = b;
    t.v2 = c;
    t.computeNormal();
    return t;
}

// A floor triangle at height y whose normal points up, covering x and z in
// -s .. s (and more).
inline SCollisionTri floorTri(float y, float s) {
    return tri(CVector(-s, y, -s), CVector(-s, y, 3 * s), CVector(3 * s, y, -s));
}

// Fills q with the box mesh of corners lo .. hi (8 points, 12 outward
// faces), moving by motion (kind 3) or still (kind 7), and completes it.
inline void setupBoxMesh(CCollisionInfo& q, const CVector& lo, const CVector& hi, const CVector& motion,
                         bool still) {
    static const int faces[12][3] = {
        {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
        {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
    };
    q.kind = still ? kCollisionStillMesh : kCollisionMovingMesh;
    q.meshPointCount = 8;
    for (int i = 0; i < 8; ++i)
        q.meshPoints[i] = CVector((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    q.meshFaceCount = 12;
    for (int k = 0; k < 12; ++k) {
        q.meshFaces[k].index0 = faces[k][0];
        q.meshFaces[k].index1 = faces[k][1];
        q.meshFaces[k].index2 = faces[k][2];
    }
    q.meshMotion = motion;
    q.precomputeMesh();
}

// The floor probe: a square of half-size r at s, faces (0, 1, 3) and
// (1, 2, 3) facing down, moving by motion.
inline void setupProbe(CCollisionInfo& q, const CVector& s, float r, const CVector& motion) {
    q.kind = kCollisionMovingMesh;
    q.meshPointCount = 4;
    q.meshPoints[0] = CVector(s.x - r, s.y, s.z - r);
    q.meshPoints[1] = CVector(s.x + r, s.y, s.z - r);
    q.meshPoints[2] = CVector(s.x + r, s.y, s.z + r);
    q.meshPoints[3] = CVector(s.x - r, s.y, s.z + r);
    q.meshFaceCount = 2;
    q.meshFaces[0].index0 = 0;
    q.meshFaces[0].index1 = 1;
    q.meshFaces[0].index2 = 3;
    q.meshFaces[1].index0 = 1;
    q.meshFaces[1].index1 = 2;
    q.meshFaces[1].index2 = 3;
    q.meshMotion = motion;
    q.precomputeMesh();
}

}  // namespace colltest
