// A free prop on the demo level, compiled from data/levels/demo.txt and
// loaded into the portal set: set on the terrace's ledge (x 56 to 62, its top
// 3 up) it stays standing on the ledge's top while its box simulates,
// whatever its height; a shot that pushes it toward the ledge's east edge
// slides it off, and it falls to the ground below and comes to rest there.
#include <gtest/gtest.h>

#include <string>

#include "tests/objects/breakable/breakable_fixture.h"
#include "tests/support/demo_level.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"

namespace {

using breaktest::BreakableTest;

constexpr float kFrame = 1.0f / 30.0f;
constexpr float kLedgeTop = 3.0f;

class BreakableOnTheDemoLevel : public BreakableTest {
protected:
    void SetUp() override {
        BreakableTest::SetUp();
        std::string error;
        ASSERT_TRUE(demolevel::loadDemoLevel(&error)) << error;
        SWorldImports w = worldImports();
        w.levelCollision = &worldcalls::levelCollision;
        setWorldImports(w);
    }
    // A free crate 2 wide and height high, standing at x on the ledge.
    static void placeCrate(CBreakable& b, float x, float height, float heading, float hitPoints) {
        // A model of its own for each height: the manager keeps the first of a name.
        const std::string model = "crate" + std::to_string(int(height)) + ".smf";
        provideParts(model.c_str(), {{"crate_intact", -1, 0, -1, 1, height, 1}, {"crate_broken", -1, 0, -1, 1, 0.5f, 1}});
        makeCrate(b, model.c_str());
        b.anchored = 0;
        b.weightInPounds = 40;
        b.hitPoints = hitPoints;
        b.location.setPos(CVector(x, kLedgeTop, 4));
        b.orient = CVector(0, heading, 0);
        b.computeDirMat();
        setUpActor(b);
    }
    void TearDown() override {
        gPortalSet->unload();
        BreakableTest::TearDown();
    }
};

TEST_F(BreakableOnTheDemoLevel, AFreeCrateOnTheLedgeStaysOnItsTop) {
    struct Case {
        float height;
        float heading;
        float hitPoints;
    } cases[] = {{2, 0, 100}, {6, 0, 1000}, {8, 0.5f, 1000}, {4, 1.2f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " high, heading " << c.heading);
        CBreakable b;
        placeCrate(b, 59, c.height, c.heading, c.hitPoints);
        for (int frame = 0; frame < 90; ++frame) {
            b.process(kFrame);
            ASSERT_GT(b.location.pos().y, kLedgeTop - 0.1f) << frame;
        }
        EXPECT_NEAR(b.location.pos().y, kLedgeTop, 0.1f);
        EXPECT_NEAR(b.location.pos().x, 59.0f, 0.05f);
    }
}

TEST_F(BreakableOnTheDemoLevel, ACrateShotTowardTheLedgesEdgeSlidesOffAndFallsToTheGround) {
    CBreakable b;
    placeCrate(b, 60, 2, 0, 1000);
    SDamageInfo shot = hitOf(1);
    shot.push = CVector(12, 6, 0);
    b.getHurt(shot);
    ASSERT_EQ(b.simBox.mode, 2);
    // Its landings hurt it but throw it nowhere: once down on the ground it
    // stays there.
    int landed = -1;
    for (int frame = 0; frame < 120; ++frame) {
        b.process(kFrame);
        const CVector at = b.location.pos();
        ASSERT_GT(at.y, -0.1f) << frame;
        if (landed < 0 && at.x > 62.0f && at.y < 0.5f) landed = frame;
        if (landed >= 0) {
            ASSERT_LT(at.y, 0.5f) << "thrown up again at frame " << frame << ", down at " << landed;
        }
    }
    EXPECT_GE(landed, 0);
    // At rest on the ground east of the ledge, short of the wall at 68.
    EXPECT_EQ(b.simBox.mode, 0);
    EXPECT_GT(b.location.pos().x, 63.0f);
    EXPECT_LT(b.location.pos().x, 68.0f);
    EXPECT_NEAR(b.location.pos().y, 0.0f, 0.1f);
    EXPECT_NEAR(b.simBox.floorHeight, 0.0f, 1e-4f);
    EXPECT_GT(b.hitPoints, 0.0f);
}

}  // namespace
