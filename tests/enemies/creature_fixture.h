// The creatures' tests' world: the demo mission's hero on the terrace's
// walkway (the play plane, z = 4, facing +x) and creatures of the demo
// disc's models placed beside him, set up as the mission sets them up. The
// ignore-hero switch, the game's import record and the random source are
// put back afterwards, however a test ends.
#pragma once
#include <memory>
#include <vector>

#include "enemies/beast/beast.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "tests/characters/hero_fixture.h"
#include "tests/enemies/standin_hero.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/random_draws.h"

class CreatureWorld : public HeroWorld {
protected:
    std::vector<std::unique_ptr<CVorakActor>> owned;
    ScopedImports<SGameImports, gameImports, setGameImports> gameRecord;
    ScopedRuntimeImports runtimeRecord;
    int savedFrozen = 0;

    void SetUp() override {
        HeroWorld::SetUp();
        if (HasFatalFailure()) return;
        savedFrozen = gGame->enemiesFrozen;
        gGame->enemiesFrozen = 0;
        place(53, 0);
    }
    void TearDown() override {
        owned.clear();
        gGame->enemiesFrozen = savedFrozen;
        HeroWorld::TearDown();
    }
    // A set-up creature of class T at a world point, facing along heading
    // (radians; -pi/2 faces -x, toward a hero on its -x side), seen this frame.
    template <class T = CBeast>
    T* creature(const CVector& at, float heading = -1.5707963f) {
        auto* c = new T;
        snprintf(c->name, sizeof c->name, "creature%d", int(owned.size()));
        owned.emplace_back(c);
        c->warpTo(at, CVector(0, heading, 0));
        c->setupUngracefully();
        c->warpTo(at, CVector(0, heading, 0));
        c->removeFromBsp();
        c->insertIntoBsp();
        c->updateLastFrameNumberVisible();
        return c;
    }
    // Where the hero stands on the walkway, moved by an offset.
    CVector at(float dx, float dy = 0.0f, float dz = 0.0f) const {
        return hero->location.pos() + CVector(dx, dy, dz);
    }
    // The victim as the AI step's copy holds it: the hero, found, at a distance.
    static void seeHero(CCharacter* c, CCharacter* heroChar, float distance) {
        c->victimInfo.victim = heroChar;
        c->victimInfo.victimStatus = 1;
        c->victimInfo.victimDistance = distance;
        c->victimInfo.victimLastSeen = heroChar->location.pos();
        c->aiVictimInfo = c->victimInfo;
    }
};

// The creature world for a boss's tests, whose hero slot (gHeroList[0]) a
// test may hand to a stand-in: the slot is put back however the test ends.
class BossWorld : public CreatureWorld {
protected:
    CCharacter* savedHero = nullptr;
    void SetUp() override {
        CreatureWorld::SetUp();
        savedHero = gHeroList[0];
    }
    void TearDown() override {
        gHeroList[0] = savedHero;
        CreatureWorld::TearDown();
    }
    // A stand-in (tests/enemies/standin_hero.h) that takes the hero's place
    // for the boss's queries.
    CStandInHero* standInAsHero(const CVector& where) {
        CStandInHero* s = standInHero(owned, where);
        gHeroList[0] = s;
        return s;
    }
};
