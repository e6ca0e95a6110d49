// Fixture of the game-view tests: a hero whose floor the test sets, a plain
// prop and an elevator to stand on, a small world of triangles answered
// through the test seams of the game's import record (with a water height,
// a count of camera jumps and drawing counters that grow by one a read),
// every random draw in the middle of its range (through the runtime
// record), and the game's camera values saved and restored around each test.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "characters/mainchar/mainchar.h"
#include "game/loop/game.h"
#include "game/imports/gameimports.h"
#include "game/views/gameview.h"
#include "objects/elevator/elevator.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/random_draws.h"
#include "tests/support/rigid_world.h"
#include "world/actor/actor.h"

class ViewHero : public CMainCharacter {
    ACTOR_TYPE_DECLARE()
public:
    float floor = 0.0f;  // what getFloorHeight answers
    float getFloorHeight() override { return floor; }
};

class ViewProp : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

class ViewElevator : public CElevator {
    ACTOR_TYPE_DECLARE()
};

namespace viewtest {

struct SViewWorld {
    rigidtest::SFakeWorld triangles;
    float water = -999.9f;
    int cameraJumps = 0;
    std::vector<int> rooms;
    int counterReads = 0;
};
SViewWorld& viewWorld();

// Places an actor at p with orientation o (pitch, heading, bank) and a box
// of half-size 1 (top at +1 in its own frame), so its focus point is p.
void place(CVorakActor* a, const CVector& p, const CVector& o = CVector(0, 0, 0));

class GameViewTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Turns the hero to facing f and lets the hero camera take it (it takes
    // the facing only from a hero that has moved), then resets the view.
    void faceHero(float f) {
        hero->facing = f;
        const CVector off = heroPos + CVector(1, 0, 0);
        hero->setPos(&off, nullptr);
        view.computeView(0.0f);
        hero->setPos(&heroPos, nullptr);
        view.computeView(0.0f);
        view.reset(hero);
    }
    // Runs computeView frames times with dt each.
    void run(CGameView& v, int frames, float dt) {
        for (int i = 0; i < frames; ++i) v.computeView(dt);
    }

    // gHeroList[0], standing on its floor at heroPos: a place no earlier
    // test used, so the hero camera takes the hero's facing on the first
    // frame.
    ViewHero* hero = nullptr;
    CVector heroPos;
    CGameView view;
    SViewWorld& world = viewWorld();

private:
    ScopedImports<SGameImports, gameImports, setGameImports> imports;
    ScopedRuntimeImports randomDraws;
    CGame savedGame;
    ScopedFrameClock savedClock;
    CCharacter* savedHeroes[kMaxHeroes];
    int savedHeroCount;
    float savedCameraHeight;
    CGameView* savedRenderView;
};

void expectVec(const CVector& v, float x, float y, float z, float eps = 1e-4f);

}  // namespace viewtest
