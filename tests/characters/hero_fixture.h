// The characters' tests' world: the demo mission loaded from the demo disc
// and reset, so that its hero stands set up on the terrace's walkway (the
// play plane, z = 4, facing +x) with its skinned model and its eight guns;
// the frame clock at 1/30 s. Everything is put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "game/loop/game.h"
#include "game/loop/savestate.h"
#include "game/mission/mission.h"
#include "runtime/memory/aram.h"
#include "tests/game/mission/mission_fixture.h"
#include "tests/support/frameclock_fixture.h"

class HeroWorld : public missiontest::MissionTest {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;
    ScopedFrameClock clock;
    CMainCharacter* hero = nullptr;
    SSaveGameState savedAuto;
    int savedInfiniteAmmo = 0;

    void SetUp() override {
        MissionTest::SetUp();
        if (!gScratchMemory) initScratchMemory();
        savedAuto = gAutoSaveState;
        savedInfiniteAmmo = gGame->infiniteAmmo;
        frameSeconds = videoDeltaT = kFrame;
        gSit->load("01_airlock_port.msn", 0);
        gSit->reset();
        hero = static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
        ASSERT_NE(hero, nullptr);
    }
    void TearDown() override {
        gAutoSaveState = savedAuto;
        gGame->infiniteAmmo = savedInfiniteAmmo;
        MissionTest::TearDown();
    }
    // Puts the hero at a place on the play plane facing +x (heading pi/2) or -x.
    void place(float x, float y, float facing = 1.0f) {
        const CVector at(x, y, kPlayPlaneZ), o(0.0f, facing > 0.0f ? 1.5707963f : -1.5707963f, 0.0f);
        hero->warpTo(at, o);
        hero->facing = facing;
        hero->bumping = 0;
        hero->invalidateFloorHeight();
    }
    // Runs the hero's frames with the controls as given (buttons stay as set).
    void frames(int n) {
        for (int i = 0; i < n; ++i) hero->process(kFrame);
    }
};
