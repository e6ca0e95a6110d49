// Moving and still mesh queries against triangles, the clip in a face's
// space and the distance of two segments.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/world/collision/collision_support.h"
#include "world/collision/collisioninfo.h"

namespace {

using colltest::expectNear;

using colltest::floorTri;
using colltest::setupBoxMesh;
using colltest::setupProbe;
using colltest::tri;

TEST(CollisionClip, BarycentricClipKeepsThePositiveSide) {
    const CBaryClipVert in[3] = {{CVector(-1, 0, 0), 1}, {CVector(1, 0, 0), 2}, {CVector(1, 1, 0), 4}};
    CBaryClipVert out[kBaryClipBufferSize];
    const int n = barycentricClip(CVector(1, 0, 0), 0, in, 3, out);
    ASSERT_EQ(n, 4);
    // Walking from the last vertex: (1,1) in, (-1,0) out, (1,0) in, (1,1) in.
    expectNear(out[0].coords, CVector(0, 0.5f, 0));
    EXPECT_EQ(out[0].flags, 4 | 1);
    expectNear(out[1].coords, CVector(0, 0, 0));
    EXPECT_EQ(out[1].flags, 1 | 2);
    EXPECT_EQ(out[2].flags, 2);
    EXPECT_EQ(out[3].flags, 4);
    // On the plane counts as outside: a triangle lying in it leaves nothing.
    const CBaryClipVert flat[3] = {{CVector(0, 0, 0), 1}, {CVector(0, 1, 0), 2}, {CVector(0, 0, 1), 4}};
    EXPECT_EQ(barycentricClip(CVector(1, 0, 0), 0, flat, 3, out), 0);
    EXPECT_EQ(barycentricClip(CVector(1, 0, 0), 0, in, 2, out), 0);
}

TEST(CollisionClip, EdgeDistanceOfSegments) {
    struct Case {
        const char* what;
        CVector p0, p1, q0, q1;
        float expected;
    };
    const Case cases[] = {
        {"crossing", CVector(-1, 0, 0), CVector(1, 0, 0), CVector(0, -1, 0), CVector(0, 1, 0), 0},
        {"skew, 2 apart", CVector(-1, 0, 0), CVector(1, 0, 0), CVector(0, -1, 2), CVector(0, 1, 2), 4},
        {"beyond an end", CVector(0, 0, 0), CVector(1, 0, 0), CVector(3, -1, 0), CVector(3, 1, 0), 4},
        {"parallel", CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), 1e30f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(edgeDistSq(c.p0, c.p1, c.q0, c.q1), c.expected) << c.what;
}

TEST(CollisionMovingMesh, AProbeDroppedOnAFlatFloor) {
    const SCollisionTri floor = floorTri(0, 10);
    CCollisionInfo q;
    setupProbe(q, CVector(1, 2, 1), 0.5f, CVector(0, -100, 0));
    const CVector before = q.hitPoint;
    ASSERT_TRUE(q.intersectTriangle(floor));
    EXPECT_NEAR(q.intersectT, 0.02f, 1e-6);
    expectNear(q.hitNormal, CVector(0, 1, 0));  // the face's normal turned over
    EXPECT_GE(q.hitMeshFace, 0);
    EXPECT_EQ(q.hitTriangle[2], floor.v2);
    EXPECT_EQ(q.hitPoint, before);  // not written
    // The same floor again: not earlier.
    EXPECT_FALSE(q.intersectTriangle(floor));
    // A lower floor is later, a higher one earlier.
    EXPECT_FALSE(q.intersectTriangle(floorTri(-1, 10)));
    ASSERT_TRUE(q.intersectTriangle(floorTri(0.5f, 10)));
    EXPECT_NEAR(q.intersectT, 0.015f, 1e-6);
}

TEST(CollisionMovingMesh, MotionAlongOrAwayNeverHits) {
    const SCollisionTri floor = floorTri(0, 10);
    CCollisionInfo along, away;
    setupProbe(along, CVector(1, 0.5f, 1), 0.5f, CVector(3, 0, 0));
    EXPECT_FALSE(along.intersectTriangle(floor));
    setupProbe(away, CVector(1, -2, 1), 0.5f, CVector(0, 100, 0));
    EXPECT_FALSE(away.intersectTriangle(floor));
}

TEST(CollisionMovingMesh, ContactNormalsOfCornerSpikeAndEdge) {
    // A probe onto a slope: a corner of the face meets the slope's inside, so
    // the normal is the slope's.
    const SCollisionTri slope = tri(CVector(-10, -5, -10), CVector(-10, -5, 10), CVector(10, 5, -10));
    CCollisionInfo q;
    setupProbe(q, CVector(0, 4, 0), 0.5f, CVector(0, -10, 0));
    ASSERT_TRUE(q.intersectTriangle(slope));
    expectNear(q.hitNormal, slope.normal(), 1e-5f);
    // The slope's plane is y = x / 2: the corners at x = 0.5 meet it at 0.25.
    EXPECT_NEAR(q.intersectT, (4 - 0.25f) / 10, 1e-5);

    // A spike whose top vertex pokes up into the face: the face's own
    // normal, turned over.
    const SCollisionTri spike = tri(CVector(0.9f, 0, 0.9f), CVector(1, 1, 1.1f), CVector(1.1f, 0, 0.9f));
    ASSERT_LT(spike.normal() * CVector(0, -4, 0), 0.0f);
    CCollisionInfo s;
    setupProbe(s, CVector(1, 3, 1), 0.5f, CVector(0, -4, 0));
    ASSERT_TRUE(s.intersectTriangle(spike));
    EXPECT_NEAR(s.intersectT, 0.5f, 1e-5);
    expectNear(s.hitNormal, CVector(0, 1, 0));
    EXPECT_EQ(s.hitMeshFace, 1);  // the apex lies beyond face 0's diagonal

    // A face that reaches below a ledge's plane beyond the ledge's edge
    // (x = 0), moving toward it: its edge from (1, 1, -1) to (1.5, -1, 0)
    // meets the ledge's edge, and the normal is the cross product of the two
    // edges, turned against the face's normal.
    const SCollisionTri ledge = tri(CVector(0, 0, -5), CVector(-10, 0, -5), CVector(0, 0, 5));
    ASSERT_EQ(ledge.normal(), CVector(0, 1, 0));
    CCollisionInfo e;
    e.kind = kCollisionMovingMesh;
    e.meshPointCount = 3;
    e.meshPoints[0] = CVector(1, 1, -1);
    e.meshPoints[1] = CVector(1.5f, -1, 0);
    e.meshPoints[2] = CVector(2, 1, 1);
    e.meshFaceCount = 1;
    e.meshFaces[0].index0 = 0;
    e.meshFaces[0].index1 = 1;
    e.meshFaces[0].index2 = 2;
    e.meshMotion = CVector(-4, -0.01f, 0);
    e.precomputeMesh();
    ASSERT_FALSE(e.meshFaces[0].skip);
    ASSERT_TRUE(e.intersectTriangle(ledge));
    // 1.5 - 0.5 s - 4 t = 0 with s = (1 + 0.01 t) / 2.
    EXPECT_NEAR(e.intersectT, 1.25f / 4.0025f, 1e-5);
    CVector expected = CVector(0, 0, -10).crossProduct(CVector(0.5f, -2, 1));
    expected.normalize();
    expectNear(e.hitNormal, -expected, 1e-5f);
    EXPECT_GT(e.hitNormal.x, 0.9f);
    EXPECT_EQ(e.hitMeshFace, 0);
}

TEST(CollisionStillMesh, OverlapCornersAndTies) {
    // A unit cube sunk halfway into a floor whose corner sits under it.
    const SCollisionTri floor = tri(CVector(0.2f, 0, 0.2f), CVector(0.2f, 0, 8), CVector(8, 0, 0.2f));
    CCollisionInfo q;
    setupBoxMesh(q, CVector(0, -0.5f, 0), CVector(1, 0.5f, 1), CVector(0, 0, 0), true);
    ASSERT_TRUE(q.intersectTriangle(floor));
    // Only the sides x = 1 and z = 1 overlap it; their nearest corner pair is
    // (1, +-0.5, 0) or (0, +-0.5, 1) with (0.2, 0, 0.2).
    EXPECT_NEAR(q.intersectT, std::sqrt(0.64f + 0.25f + 0.04f), 1e-5);
    EXPECT_EQ(q.hitNormal, floor.normal());
    expectNear(q.hitPoint, (floor.v0 + floor.v1 + floor.v2) * (1.0f / 3.0f));
    EXPECT_GE(q.hitMeshFace, 0);
    // Every face that overlaps has that same distance: the last one is recorded.
    int last = -1;
    for (int k = 0; k < q.meshFaceCount; ++k) {
        CCollisionInfo one;
        setupBoxMesh(one, CVector(0, -0.5f, 0), CVector(1, 0.5f, 1), CVector(0, 0, 0), true);
        one.meshFaceCount = k + 1;
        one.meshFaces[k] = q.meshFaces[k];
        for (int j = 0; j < k; ++j) one.meshFaces[j].skip = true;
        if (one.intersectTriangle(floor) && std::fabs(one.intersectT - q.intersectT) < 1e-6f) last = k;
    }
    EXPECT_EQ(q.hitMeshFace, last);

    // The same overlap with corners more than a unit apart is not accepted.
    const SCollisionTri big = tri(CVector(-8, 0, -8), CVector(-8, 0, 16), CVector(16, 0, -8));
    CCollisionInfo far;
    setupBoxMesh(far, CVector(0, -0.5f, 0), CVector(1, 0.5f, 1), CVector(0, 0, 0), true);
    EXPECT_FALSE(far.intersectTriangle(big));
    far.intersectT = 20;
    EXPECT_TRUE(far.intersectTriangle(big));
}

TEST(CollisionStillMesh, TouchingAlongAnEdgeIsNoOverlap) {
    // The cube's bottom face lies exactly on the floor's plane.
    const SCollisionTri floor = tri(CVector(0.2f, 0, 0.2f), CVector(0.2f, 0, 8), CVector(8, 0, 0.2f));
    CCollisionInfo q;
    setupBoxMesh(q, CVector(0, 0, 0), CVector(1, 1, 1), CVector(0, 0, 0), true);
    EXPECT_FALSE(q.intersectTriangle(floor));
    // A triangle standing on the cube's top edge.
    const SCollisionTri wall = tri(CVector(-1, 1, 1), CVector(0, 3, 1), CVector(2, 1, 1));
    CCollisionInfo w;
    setupBoxMesh(w, CVector(0, 0, 0), CVector(1, 1, 1), CVector(0, 0, 0), true);
    w.intersectT = 20;
    EXPECT_FALSE(w.intersectTriangle(wall));
}

}  // namespace
