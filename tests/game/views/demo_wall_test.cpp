// The orbit camera's wall test against the demo level's own walls, through
// the scene's collision queries: a camera that would stand in the garden's
// north wall is pulled back in front of it.
#include <gtest/gtest.h>

#include "characters/character/character.h"
#include "game/imports/gameimports.h"
#include "game/views/gameview.h"
#include "tests/game/mission/mission_fixture.h"
#include "tests/support/imports_fixture.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace {

using missiontest::MissionTest;

class DemoWall : public MissionTest {
protected:
    ScopedImports<SGameImports, gameImports, setGameImports> imports;
    void SetUp() override {
        MissionTest::SetUp();
        // The views' world is the scene's own.
        SGameImports real = gameImports();
        const SGameImports defaults;
        real.collisionDetection = defaults.collisionDetection;
        real.getWaterHeight = defaults.getWaterHeight;
        real.setCameraJump = defaults.setCameraJump;
        real.readDrawingCounters = defaults.readDrawingCounters;
        setGameImports(real);
    }
    void TearDown() override {
        gMainView->reset(nullptr);
        gSet->unload();
        MissionTest::TearDown();
    }
};

TEST_F(DemoWall, TheOrbitCameraStaysInFrontOfTheGardensNorthWall) {
    gSit->load("01_airlock_port.msn", 0);
    gSit->reset();
    CCharacter* hero = gHeroList[0];
    ASSERT_NE(hero, nullptr);
    // The hero 4 units in front of the garden's north wall (z = 40), at
    // head height, so that the camera's ray runs level.
    const CVector at(30.0f, 3.0f, 36.0f), facing(0.0f, 0.0f, 0.0f);
    hero->setPos(&at, &facing);
    const CVector focus = hero->getFocusPoint();
    ASSERT_FLOAT_EQ(focus.z, 36.0f);
    ASSERT_GE(gPortalSet->findRoomForPoint(focus), 0);

    struct Case {
        float radius;
        float z;    // where the camera ends
        float vis;  // and its visibility point
    } const cases[] = {
        {3.0f, 39.0f, 39.0f},    // clear of the wall: where the orbit puts it
        {4.0f, 38.55f, 38.55f},  // at the wall: 1.45 in front of it
        {4.05f, 38.55f, 38.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        gMainView->reset(hero);
        // Facing +z from the focus (angle 0), level with it.
        gMainView->setCinematCamOrbit(hero, c.radius, 0, 0, 0, 0, 0, 0, 0, 1);
        gMainView->computeView(1.0f / 30.0f);
        EXPECT_NEAR(gMainView->position.x, focus.x, 0.05f);
        EXPECT_NEAR(gMainView->position.z, c.z, 0.05f);
        EXPECT_NEAR(gMainView->visPosition.z, c.vis, 0.05f);
        // The camera sees from inside the garden.
        EXPECT_EQ(gPortalSet->findRoomForPoint(gMainView->visPosition), gPortalSet->findRoomForPoint(focus));
    }
}

}  // namespace
