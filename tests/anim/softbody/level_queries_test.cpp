// The soft body's level queries: the moving sphere of a collision record
// against one level triangle, and the triangle search of the level through
// the collision seam (at its default it finds nothing while no level is
// loaded; a recording world shows what it is asked and what comes back).
#include <gtest/gtest.h>

#include "world/imports/worldimports.h"
#include "anim/softbody/sblevel.h"
#include "tests/support/imports_fixture.h"
#include "world/actor/actor.h"
#include "world/collision/collisioninfo.h"

namespace {

SSoftBodyTri floorAt(float y) {
    SSoftBodyTri tri;
    tri.corner[0] = CVector(-10, y, -10);
    tri.corner[1] = CVector(-10, y, 30);
    tri.corner[2] = CVector(30, y, -10);
    tri.computeNormal();
    return tri;
}

TEST(SoftBodyLevelQueries, ASphereFallingOnTheFloorTouchesItWhereItsRadiusMeetsIt) {
    const SSoftBodyTri floor = floorAt(0.0f);
    ASSERT_GT(floor.normal.y, 0.99f);

    // Radius 1 from height 3 down by 4: it touches at height 1, half way.
    float t = 1.0f;
    CVector normal(0, 0, 0);
    ASSERT_TRUE(movingSphereHitsLevelTriangle(CVector(0, 3, 0), 1.0f, CVector(0, -4, 0), floor, &t, &normal));
    EXPECT_NEAR(t, 0.5f, 1e-4f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-4f);

    // A contact no earlier than the one already held is no hit, and leaves both.
    float earlier = 0.25f;
    CVector kept(7, 7, 7);
    EXPECT_FALSE(movingSphereHitsLevelTriangle(CVector(0, 3, 0), 1.0f, CVector(0, -4, 0), floor, &earlier, &kept));
    EXPECT_FLOAT_EQ(earlier, 0.25f);
    EXPECT_FLOAT_EQ(kept.x, 7.0f);

    // Moving beside the triangle misses.
    t = 1.0f;
    EXPECT_FALSE(movingSphereHitsLevelTriangle(CVector(100, 3, 100), 1.0f, CVector(0, -4, 0), floor, &t, &normal));
}

TEST(SoftBodyLevelQueries, NoLevelLoadedMeansNoTriangles) {
    ASSERT_EQ(worldImports().levelCollision, &worldcalls::levelCollision);
    SSoftBodyTri tris[8];
    EXPECT_EQ(findLevelTrisInSphere(CVector(0, 0, 0), 50.0f, tris, 8, nullptr), 0);
}

// A world that records the triangle search it is asked and answers with
// three triangles of its own (fewer when the query's buffer is smaller).
struct SSearchSeen {
    CVorakActor* owner = nullptr;  // the test's, asked about
    CVorakActor* other = nullptr;
    int kind = -1, foundMax = -1;
    CVector center;
    float radius = 0.0f;
    bool ownerIgnored = false, otherIgnored = false;
};
SSearchSeen& seen() {
    static SSearchSeen s;
    return s;
}
bool recordSearch(CCollisionInfo& q) {
    SSearchSeen& s = seen();
    s.kind = q.kind;
    s.center = q.center;
    s.radius = q.radius;
    s.foundMax = q.foundMax;
    s.ownerIgnored = s.owner && q.isActorIgnored(s.owner);
    s.otherIgnored = s.other && q.isActorIgnored(s.other);
    for (int i = 0; i < 3 && q.foundCount < q.foundMax; ++i) {
        SCollisionTri& tri = q.foundTris[q.foundCount++];
        const float y = float(i);
        tri.v0 = CVector(0, y, 0);
        tri.v1 = CVector(0, y, 1);
        tri.v2 = CVector(1, y, 0);
    }
    return q.foundCount > 0;
}

TEST(SoftBodyLevelQueries, TheTriangleSearchAsksForTheSphereLeavesOutTheOwnerAndCopiesWhatComesBack) {
    ScopedImports<SWorldImports, worldImports, setWorldImports> scoped;
    SWorldImports fake = worldImports();
    fake.levelCollision = recordSearch;
    setWorldImports(fake);
    CVorakActor owner, other;

    SSoftBodyTri tris[8];
    seen() = SSearchSeen();
    seen().owner = &owner;
    seen().other = &other;
    ASSERT_EQ(findLevelTrisInSphere(CVector(1, 2, 3), 4.5f, tris, 8, &owner), 3);
    EXPECT_EQ(seen().kind, kCollisionFindTris);
    EXPECT_FLOAT_EQ(seen().center.y, 2.0f);
    EXPECT_FLOAT_EQ(seen().radius, 4.5f);
    EXPECT_EQ(seen().foundMax, 8);
    EXPECT_TRUE(seen().ownerIgnored);
    EXPECT_FALSE(seen().otherIgnored);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(tris[i].corner[0].y, float(i)) << i;
        EXPECT_FLOAT_EQ(tris[i].corner[1].z, 1.0f) << i;
        // Each with its normal, computed from the corners: facing up.
        EXPECT_NEAR(tris[i].normal.y, 1.0f, 1e-5f) << i;
    }

    // The buffer caps the search; no buffer asks nothing.
    seen() = SSearchSeen();
    EXPECT_EQ(findLevelTrisInSphere(CVector(0, 0, 0), 1.0f, tris, 2, nullptr), 2);
    EXPECT_EQ(seen().foundMax, 2);
    seen() = SSearchSeen();
    EXPECT_EQ(findLevelTrisInSphere(CVector(0, 0, 0), 1.0f, tris, 0, nullptr), 0);
    EXPECT_EQ(seen().kind, -1);
}

}  // namespace
