// The gore's opaque pass through a recording back end: every splat in one
// polygon list, the pools in another, nothing of either while blood decals
// are off.
#include <gtest/gtest.h>

#include "effects/gore/gore.h"
#include "game/loop/game.h"
#include "runtime/memory/aram.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/mini3d_fixture.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

namespace {

// Stands in for the level with an endless floor at y = 0 that answers only rays going down through
// it. With a start at y = 3 and an end at y = -1, t is 3 / 4. Equal heights are refused before the
// division, as a - b would be 0.
bool flatFloor(CCollisionInfo& q) {
    if (q.kind != kCollisionRay) return false;
    const float a = q.rayStart.y, b = q.rayEnd.y;
    if (a < 0.0f || b > 0.0f || a == b) return false;
    const float t = a / (a - b);
    q.updateIntersectT(t);
    q.hitPoint = q.rayStart + (q.rayEnd - q.rayStart) * t;
    q.hitNormal = CVector(0, 1, 0);
    q.hitRoom = 0;
    q.hitRoomPart = 0;
    return true;
}

class GoreDrawTest : public Mini3DTest {
protected:
    ScopedImports<SWorldImports, worldImports, setWorldImports> world;
    // Read when the fixture is built, before a test turns the decals off, so that TearDown can put
    // the game's own setting back.
    int savedDecals = gGame->showBloodDecals;

    void SetUp() override {
        Mini3DTest::SetUp();
        if (!gScratchMemory) initScratchMemory();
        SWorldImports w = worldImports();
        w.levelCollision = flatFloor;
        w.sceneCollision = flatFloor;
        setWorldImports(w);
        ourGore.init();
        ourGore.reset();
        bindFake();
    }
    void TearDown() override {
        ourGore.reset();
        gGame->showBloodDecals = savedDecals;
        Mini3DTest::TearDown();
    }
};

TEST_F(GoreDrawTest, SplatsGoInOneListAndPoolsInAnother) {
    // The holes stand 4 apart, so none is refused for crowding the one before.
    for (int i = 0; i < 5; ++i) {
        CVector p(float(i) * 4.0f, 0, 0), n(0, 1, 0);
        ourGore.createBulletHole(&p, &n);
    }
    // Both pools start from one point 3 above the floor, and the 8 vertices below show that the
    // second is not crowded out by the first.
    CVector above(0, 3, 10);
    ourGore.createBloodPool(&above, kBloodRed);
    ourGore.createBloodPool(&above, kBloodRed);
    ASSERT_EQ(ourGore.splatCount, 5);
    ourGore.render();
    ASSERT_EQ(fake().polyListCounts.size(), 2u);
    EXPECT_EQ(fake().polyListCounts[0], 20);  // 4 vertices a splat
    EXPECT_EQ(fake().polyListCounts[1], 8);   // 4 a pool

    fake().polyListCounts.clear();
    gGame->showBloodDecals = 0;
    ourGore.render();
    EXPECT_TRUE(fake().polyListCounts.empty());
}

}  // namespace
