// Actors answering collision queries with their own shapes (bounding box,
// collision mesh) in their own frame, and the floor probes of actors and of
// the scene.
#include <gtest/gtest.h>

#include <cmath>

#include "render/model/collmesh.h"
#include "tests/world/actor/test_actors.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

using ActorCollision = actortest::ActorTest;

void expectNear(const CVector& a, const CVector& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A door at (10, 0, 5) turned a quarter about the vertical: its box
// (-4, 0, -4)..(4, 8, 4) is narrowed to (-1, 0, -4)..(1, 8, 4), so that in
// the world it spans x 6 .. 14 and z 4 .. 6.
void placeDoor(TestDoor& door) {
    CBoundingBox3D box;
    box.min = CVector(-1, 0, -4);
    box.max = CVector(1, 8, 4);
    door.setBoundingBox(box);
    const CVector pos(10, 0, 5), turn(0, 1.5707964f, 0);
    door.setPos(&pos, &turn);
}

TEST_F(ActorCollision, OnlyABoundingBoxQueryIsAnsweredByTheBase) {
    TestDoor door;
    placeDoor(door);
    CCollisionInfo q;
    q.setupRay(CVector(9, 2, -5), CVector(9, 2, 15));
    EXPECT_FALSE(door.collideWithMe(q));  // purpose 0
    q.purpose = 7;
    ASSERT_TRUE(door.collideWithMe(q));
    EXPECT_NEAR(q.intersectT, 0.45f, 1e-5);  // z from -5 reaches 4 after 9 of 20
    expectNear(q.hitPoint, CVector(9, 2, 4));
    expectNear(q.hitNormal, CVector(0, 0, -1));
    EXPECT_EQ(q.hitActor, nullptr);  // the world walk names the actor
    EXPECT_EQ(q.purpose, 7);
}

TEST_F(ActorCollision, TheBoxIsTestedInTheActorsFrame) {
    TestDoor door;
    placeDoor(door);
    struct Case {
        const char* what;
        CVector from, to;
        bool hit;
        float t;
        CVector normal;
    };
    const Case cases[] = {
        {"along x into the long side", CVector(0, 1, 5), CVector(20, 1, 5), true, 0.3f, CVector(-1, 0, 0)},
        {"down onto the top", CVector(12, 18, 5.5f), CVector(12, -2, 5.5f), true, 0.5f, CVector(0, 1, 0)},
        {"short of the box", CVector(10, 1, -5), CVector(10, 1, 1), false, 0, {}},
    };
    for (const Case& c : cases) {
        CCollisionInfo q;
        q.setupRay(c.from, c.to);
        EXPECT_EQ(door.collideWithMyBoundingBox(q), c.hit) << c.what;
        if (!c.hit) {
            EXPECT_EQ(q.intersectT, 1.00001f) << c.what;
            continue;
        }
        EXPECT_NEAR(q.intersectT, c.t, 1e-5) << c.what;
        expectNear(q.hitNormal, c.normal);
    }
    // A query that already holds an earlier contact keeps it.
    CCollisionInfo q;
    q.setupRay(CVector(0, 1, 5), CVector(20, 1, 5));
    q.updateIntersectT(0.1f);
    EXPECT_FALSE(door.collideWithMyBoundingBox(q));
    EXPECT_EQ(q.intersectT, 0.1f);
    // A sphere moving onto the door's side is stopped by its radius.
    CCollisionInfo s;
    s.setupMovingSphere(CVector(2, 1, 5), 1, CVector(8, 0, 0));
    ASSERT_TRUE(door.collideWithMyBoundingBox(s));
    EXPECT_NEAR(s.intersectT, 3.0f / 8, 1e-5);
    expectNear(s.hitPoint, CVector(6, 1, 5));
}

TEST_F(ActorCollision, ACollisionMeshIsTestedInTheActorsFrame) {
    TestDoor door;
    placeDoor(door);
    CCollisionMesh mesh;
    CCollisionInfo none;
    EXPECT_FALSE(door.collideWithMyCollisionMesh(none, nullptr));
    none.setupRay(CVector(0, 1, 5), CVector(20, 1, 5));
    EXPECT_FALSE(door.collideWithMyCollisionMesh(none, &mesh));  // no arrays yet
    // Two triangles of the plane local z = -3 facing -z (world x = 7, facing -x).
    mesh.vertexCount = 4;
    mesh.vertices = new CVector[4]{{-4, 0, -3}, {4, 0, -3}, {4, 8, -3}, {-4, 8, -3}};
    mesh.triangleCount = 2;
    mesh.triangleIndices = new u16[6]{0, 3, 2, 0, 2, 1};
    CCollisionInfo q;
    q.setupRay(CVector(0, 1, 6), CVector(20, 1, 6));
    ASSERT_TRUE(door.collideWithMyCollisionMesh(q, &mesh));
    EXPECT_NEAR(q.intersectT, 0.35f, 1e-5);
    expectNear(q.hitPoint, CVector(7, 1, 6));
    expectNear(q.hitNormal, CVector(-1, 0, 0));
    EXPECT_GE(q.hitFaceIndex, 0);
    // From the other side the faces look away.
    CCollisionInfo back;
    back.setupRay(CVector(20, 1, 6), CVector(0, 1, 6));
    EXPECT_FALSE(door.collideWithMyCollisionMesh(back, &mesh));
}

TEST_F(ActorCollision, FloorProbes) {
    // With no level loaded nothing is under any point: 98 units below it.
    TestDoor door;
    const CVector pos(3, 5, -2);
    door.setPos(&pos, nullptr);
    EXPECT_FLOAT_EQ(door.getFloorHeight(), 5.0f - 98.0f);

    // The scene's probe carries the caller's ignores and flags and hands the
    // probe back: a ray for no radius, a falling square for a radius.
    CCollisionInfo info;
    info.ignoreActor(&door);
    info.stopAtFirstHit = true;
    info.purpose = 4;
    EXPECT_FLOAT_EQ(gSet->getFloorHeight(pos, 0.0f, &info), -93.0f);
    EXPECT_EQ(info.kind, kCollisionRay);
    EXPECT_EQ(info.rayStart, CVector(3, 7, -2));
    EXPECT_EQ(info.rayEnd, CVector(3, -93, -2));
    EXPECT_EQ(info.purpose, 4);
    EXPECT_TRUE(info.stopAtFirstHit);
    EXPECT_EQ(info.ignoreCount, 1);
    EXPECT_EQ(info.hitGroundType, 0);  // no hit, no ground type

    EXPECT_FLOAT_EQ(gSet->getFloorHeight(pos, 0.5f, &info), -93.0f);
    EXPECT_EQ(info.kind, kCollisionMovingMesh);
    EXPECT_EQ(info.purpose, 8);
    EXPECT_EQ(info.meshPointCount, 4);
    EXPECT_EQ(info.meshFaceCount, 2);
    EXPECT_EQ(info.meshPoints[2], CVector(3.5f, 7, -1.5f));
    EXPECT_EQ(info.meshMotion, CVector(0, -100, 0));
    expectNear(info.meshFaces[0].normal, CVector(0, -1, 0));
    EXPECT_FALSE(info.meshFaces[1].skip);
    EXPECT_EQ(info.ignoreCount, 1);
    EXPECT_FLOAT_EQ(gSet->getFloorHeight(pos, 1.0f, nullptr), -93.0f);
    EXPECT_EQ(gSet->defaultGroundType, 2);
}

}  // namespace
