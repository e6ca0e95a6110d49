// The soft body's level queries as the program wires them: the moving
// sphere of a collision record against one level triangle, and the
// triangle search of the level (which finds nothing while no level is
// loaded).
#include <gtest/gtest.h>

#include "anim/softbody/sblevel.h"

namespace {

SSoftBodyTri floorAt(float y) {
    SSoftBodyTri tri;
    tri.corner[0] = CVector(-10, y, -10);
    tri.corner[1] = CVector(-10, y, 30);
    tri.corner[2] = CVector(30, y, -10);
    tri.computeNormal();
    return tri;
}

TEST(SoftBodyLevelHooks, ASphereFallingOnTheFloorTouchesItWhereItsRadiusMeetsIt) {
    const SSoftBodyLevelHooks& level = softBodyLevelHooks();
    ASSERT_NE(level.movingSphereHitsTriangle, nullptr);
    const SSoftBodyTri floor = floorAt(0.0f);
    ASSERT_GT(floor.normal.y, 0.99f);

    // Radius 1 from height 3 down by 4: it touches at height 1, half way.
    float t = 1.0f;
    CVector normal(0, 0, 0);
    ASSERT_TRUE(level.movingSphereHitsTriangle(CVector(0, 3, 0), 1.0f, CVector(0, -4, 0), floor, &t, &normal));
    EXPECT_NEAR(t, 0.5f, 1e-4f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-4f);

    // A contact no earlier than the one already held is no hit, and leaves both.
    float earlier = 0.25f;
    CVector kept(7, 7, 7);
    EXPECT_FALSE(level.movingSphereHitsTriangle(CVector(0, 3, 0), 1.0f, CVector(0, -4, 0), floor, &earlier, &kept));
    EXPECT_FLOAT_EQ(earlier, 0.25f);
    EXPECT_FLOAT_EQ(kept.x, 7.0f);

    // Moving beside the triangle misses.
    t = 1.0f;
    EXPECT_FALSE(level.movingSphereHitsTriangle(CVector(100, 3, 100), 1.0f, CVector(0, -4, 0), floor, &t, &normal));
}

TEST(SoftBodyLevelHooks, NoLevelLoadedMeansNoTriangles) {
    const SSoftBodyLevelHooks& level = softBodyLevelHooks();
    ASSERT_NE(level.findTrisInSphere, nullptr);
    SSoftBodyTri tris[8];
    EXPECT_EQ(level.findTrisInSphere(CVector(0, 0, 0), 50.0f, tris, 8, nullptr), 0);
}

}  // namespace
