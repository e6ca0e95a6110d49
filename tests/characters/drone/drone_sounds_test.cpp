// A drone's weapon sounds follow the drone: in a cinematic none starts (the
// attack goes on), and whatever the cinematic word the loop stops when the
// attack ends, when the drone dies and when it is destroyed, and no voice is
// left reading where the drone was; a drone that a fourth pickup replaces
// leaves silent.
#include <gtest/gtest.h>

#include "characters/character/character.h"
#include "characters/drone/drone.h"
#include "characters/mainchar/mainchar.h"
#include "world/collision/collisioninfo.h"
#include "game/loop/game.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/sound_fixture.h"
#include "world/imports/worldimports.h"

namespace {

// Each test starts with the letterbox flag at 1 and a looping sample already cached, so a test can
// give a drone real voices without the drone's own start path. The flag lives in the global game
// object, so it is saved here and put back in TearDown.
class DroneSounds : public SoundEngineTest {
protected:
    int savedLetterbox = 0;
    void SetUp() override {
        SoundEngineTest::SetUp();
        putTone(disc, "loop", 300, 1.0, 32000, true);
        ASSERT_TRUE(touchSample("loop", kTouchCache));
        savedLetterbox = gGame->letterboxMode;
        gGame->letterboxMode = 1;  // mid-cinematic
    }
    void TearDown() override {
        gGame->letterboxMode = savedLetterbox;
        SoundEngineTest::TearDown();
    }
    // Starts the loop with its position tied to an address rather than a copied point. The push
    // and pop keep that option to this one sound.
    static int follow(const CLocation* at) {
        pushSfxOptions();
        setNextSfxPosPtrFloat(at);
        const int h = startSfx("loop");
        popSfxOptions();
        return h;
    }
    // The low six bits of a handle pick the slot, so handle 130 would give slot 2. This reads the
    // slot directly, so its position pointer can be checked even after the sound has stopped.
    static SfxSlot& slotOf(int handle) { return sfxSlotList[handle & 63]; }
};

TEST_F(DroneSounds, TheWeaponLoopStopsWithTheAttackTheDeathAndTheDroneItself) {
    enum { kAttackEnds, kDies, kDestroyed };
    for (int how : {kAttackEnds, kDies, kDestroyed}) {
        SCOPED_TRACE(how);
        CDrone* d = new CDrone;
        const int loop = d->fireLoopSfx = follow(&d->location);
        // Only the destroyed case also gets a start sound; 0 means there is none, and the check at
        // the end is then skipped.
        const int start = d->fireStartSfx = how == kDestroyed ? follow(&d->location) : 0;
        ASSERT_TRUE(isSfxActive(loop));
        ASSERT_EQ(slotOf(loop).posPtr, &d->location);
        if (how == kAttackEnds) {
            d->droneState = kDroneAttacking;
            d->droneType = kDroneLightning;
            // 0.01 s is less than the 1/30 s step (about 0.033), so a single process call runs the
            // attack out.
            d->attackTimer = 0.01f;
            d->process(1.0f / 30.0f);
            EXPECT_EQ(d->droneState, kDroneReturning);
        } else if (how == kDies) {
            d->die();
        }
        delete d;
        EXPECT_FALSE(isSfxActive(loop));
        // The drone is freed by now, so a slot still holding the address of its location would
        // read dead memory.
        EXPECT_EQ(slotOf(loop).posPtr, nullptr);
        if (start) {
            EXPECT_EQ(slotOf(start).posPtr, nullptr);
        }
    }
}

TEST_F(DroneSounds, InACinematicNoWeaponSoundStartsButTheAttackGoesOn) {
    ScopedImports<SWorldImports, worldImports, setWorldImports> keep;
    SWorldImports w = worldImports();
    // Sends the drone's sounds to the real engine, where isSfxActive can see them. It does not
    // look at the letterbox flag, and the engine plays while that flag is 1, so the silence in a
    // cinematic must come from the drone's side.
    w.startSfxFollowing = [](void*, const char* sfx, const CVector* at) {
        pushSfxOptions();
        setNextSfxPosPtrFloat(at);
        const int h = startSfx(sfx);
        popSfxOptions();
        return h;
    };
    setWorldImports(w);
    putTone(disc, "weapSfxLaser-start", 900, 0.2, 32000, false);
    putTone(disc, "weapSfxLaser-loop", 900, 1.0, 32000, true);
    ASSERT_TRUE(touchSample("weapSfxLaser-start.wav", kTouchCache));
    ASSERT_TRUE(touchSample("weapSfxLaser-loop.wav", kTouchCache));
    CCharacter* const keptHero = gHeroList[0];
    gHeroList[0] = nullptr;  // no hero: no side to keep to
    for (int cinematic : {1, 0}) {
        SCOPED_TRACE(cinematic);
        gGame->letterboxMode = cinematic;
        CDrone* d = new CDrone;
        CCharacter* t = new CCharacter;
        d->droneState = kDroneOrbiting;
        d->shots = 10;
        d->reloadTime = 3.0f;
        d->target = t;
        d->tryToFire();
        EXPECT_TRUE(d->firing);
        // The shot is spent and the one-second attack runs in both passes; only the sounds differ.
        EXPECT_EQ(d->shots, 9);
        EXPECT_EQ(d->attackTimer, 1.0f);
        EXPECT_EQ(isSfxActive(d->fireStartSfx), cinematic == 0);
        EXPECT_EQ(isSfxActive(d->fireLoopSfx), cinematic == 0);
        // The handle is copied out because the drone is deleted before the last check.
        const int loop = d->fireLoopSfx;
        // The drone goes before its target, so its target pointer stays valid while it is
        // destroyed.
        delete d;
        delete t;
        if (loop) {
            EXPECT_FALSE(isSfxActive(loop));
        }
    }
    gHeroList[0] = keptHero;
}

TEST_F(DroneSounds, ADroneThatAFourthPickupReplacesLeavesSilent) {
    CCharacter* const keptHero = gHeroList[0];
    const int keptCount = gHeroCount;
    CMainCharacter* hero = new CMainCharacter;
    const CVector origin(0, 0, 0);
    hero->setPos(&origin, nullptr);
    gHeroList[0] = hero;
    gHeroCount = 1;
    gGame->letterboxMode = 0;
    CDrone* held[3];
    const int types[3] = {kDroneLaser, kDroneLaser, kDroneLightning};
    for (int i = 0; i < 3; ++i) {
        held[i] = new CDrone;
        held[i]->droneType = types[i];
        // Against the plasma's 80, the two lasers at 70 are the lowest; the first of the equal
        // pair, entry 0, is expected to go and entry 1 to keep humming.
        held[i]->droneValue = types[i] == kDroneLaser ? 70.0f : 90.0f;  // the types' worth
        held[i]->droneState = kDroneOrbiting;
        held[i]->ambientSfx = follow(&held[i]->location);
        hero->drones.droneList[i] = held[i];
    }
    hero->drones.numDrones = 3;
    CDrone* plasma = new CDrone;
    plasma->droneType = kDronePlasma;
    plasma->droneValue = 80.0f;
    // One unit from the hero, well inside the six-unit pickup range.
    const CVector near(1, 0, 0);
    plasma->setPos(&near, nullptr);
    CCollisionInfo q;
    q.setupSphere(origin, 1.0f);
    plasma->collideWithMe(q);
    ASSERT_EQ(hero->drones.droneList[0], plasma);
    // The replaced drone is marked gone but not freed, so its state and sound handle can still be
    // read here and the test deletes it below.
    EXPECT_EQ(held[0]->droneState, kDroneGone);
    EXPECT_FALSE(isSfxActive(held[0]->ambientSfx));
    EXPECT_TRUE(isSfxActive(held[1]->ambientSfx));
    // Empties the hero's list first, so it holds no pointers to the drones deleted next.
    hero->drones.reset();
    for (CDrone* d : held) delete d;
    delete plasma;
    delete hero;
    gHeroList[0] = keptHero;
    gHeroCount = keptCount;
}

}  // namespace
