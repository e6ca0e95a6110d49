// The weapons: the tuning table, a type without a row, the level and the
// ammunition cap, the machine gun's heat, the pellets of a burst, a custom
// gun's values, the pulse of a free weapon; the hero's guns by mission and
// saved game, selection, and the powerups.
#include <gtest/gtest.h>

#include <cstring>

#include "characters/weapon/gun.h"
#include "characters/weapon/weapinit.h"
#include "runtime/files/strlist.h"
#include "tests/characters/hero_fixture.h"
#include "world/actor/damage.h"

namespace {

// Exercises guns in two ways: bare CGun objects that a test sets up itself, and the hero's own
// gunList, fired, selected and refilled through the hero. Both read their tuning from the global
// gunInitList, and shots draw their ids from the global nextAttackId. The order of calls matters:
// values that set-up reads go in before it, values meant to replace its result go in after, and a
// gun's fire comes before its process in each frame. Tests that loop over cases mostly keep the
// same hero, so state carries over from one case to the next.
class Guns : public HeroWorld {
protected:
    // Not the fixture's SetUp, which differs only in its capital. A failed ASSERT leaves just this
    // helper, so the calling test goes on after it.
    static void setUp(CGun& g) {
        char error[64] = "";
        CStrList files;
        ASSERT_TRUE(g.setup(error, files));
    }
};

TEST_F(Guns, TheTableIsFilledOnceAndATypeWithoutARowReadsRowEight) {
    ASSERT_TRUE(gunsInitialized);
    const CWeapInit& row0 = gunInitList[0];
    EXPECT_STREQ(row0.name, "Machinegun");
    EXPECT_EQ(row0.damage, 2.5f);
    EXPECT_EQ(row0.maxAmmo, 5000);
    EXPECT_EQ(row0.startAmmo, -999999);
    EXPECT_EQ(row0.shotsPerSecond, 10.0f);
    const CWeapInit& row8 = gunInitList[8];
    EXPECT_EQ(row8.damage, 1.0f);
    EXPECT_EQ(row8.maxAmmo, 1);
    EXPECT_EQ(row8.startAmmo, 0);
    EXPECT_EQ(row8.hitFactor, 0.0f);
    EXPECT_EQ(gunInitList[9].spinRate, 12.0f);
    // A second gun's set-up does not fill the table again.
    gunInitList[0].damage = 99.0f;
    CGun again;
    // The 99 written above marks the table: a second filling would bring back 2.5.
    setUp(again);
    EXPECT_EQ(gunInitList[0].damage, 99.0f);
    // The table is global, so the real value is put back for whatever reads row 0 next.
    gunInitList[0].damage = 2.5f;
    // Type 8 and a type outside 0..10 take row 8 and its entry of the
    // gun-type table; they fire without any missing row.
    for (int type : {8, 42, -3}) {
        SCOPED_TRACE(type);
        CGun g;
        g.gunType = type;
        setUp(g);
        // The pointer itself is compared, so the gun must use the shared row and not a copy with
        // equal values.
        EXPECT_EQ(g.tuning, &gunInitList[8]);
        EXPECT_STREQ(g.getDescriptiveName(), "BaseClass Weapon");
        EXPECT_EQ(g.model.modelName, std::string("WEAP_CHAINSAW.SMF"));
        EXPECT_TRUE(g.fire());
        EXPECT_FLOAT_EQ(g.fireDelay, 1.0f);
    }
}

TEST_F(Guns, TheLevelRaisesTheCapAndTheStrength) {
    CGun g;
    g.maxAmmoCount = 20;
    g.damageStrength = 10;
    // Too high a level is refused and changes nothing, while a negative one is accepted and held
    // at 0.
    EXPECT_FALSE(g.setLevel(4.5f));
    EXPECT_EQ(g.level, 0.0f);
    EXPECT_TRUE(g.setLevel(-1.0f));
    EXPECT_EQ(g.level, 0.0f);
    ASSERT_TRUE(g.setLevel(2.0f));
    // Both values scale with the level: 20 * 2 = 40 rounds and 10 * 2 = 20 strength.
    EXPECT_EQ(g.ammoCap(), 40.0f);
    EXPECT_EQ(g.strength(), 20.0f);
    g.ammoCount = 30;
    // 30 + 25 would be 55, so only 10 rounds fit. The call still succeeds because some were taken;
    // with the gun full, the next one fails.
    EXPECT_TRUE(g.addAmmo(25));
    EXPECT_EQ(g.ammoCount, 40);
    EXPECT_FALSE(g.addAmmo(1));
    g.setAmmoCount(75);
    EXPECT_EQ(g.ammoCount, 40);
    g.setAmmoCount(-999999);
    EXPECT_EQ(g.ammoCount, 0);
    g.ammoCount = kUnlimitedAmmoCount;
    // An unlimited gun accepts ammunition, but its count must not move, since that value is what
    // marks it as unlimited.
    EXPECT_TRUE(g.addAmmo(5));
    EXPECT_EQ(g.ammoCount, kUnlimitedAmmoCount);
    // A free weapon pulses: brightest at 0x80000 ticks, dimmest at 0.
    EXPECT_FLOAT_EQ(pulsedAmbient(0.4f, 0x80000), 0.9f);
    EXPECT_FLOAT_EQ(pulsedAmbient(0.4f, 0), 0.1f);
    // The pulse adds 0.5 at its brightest and takes 0.3 at its dimmest, and the sum is held to 0
    // to 1: 0.8 + 0.5 gives 1, and 0.2 - 0.3 gives 0.
    EXPECT_FLOAT_EQ(pulsedAmbient(0.8f, 0x80000), 1.0f);
    EXPECT_FLOAT_EQ(pulsedAmbient(0.2f, 0x100000), 0.0f);
}

TEST_F(Guns, TheMachineGunOverheatsAfterFiveSecondsAndFiresAgainTwelveFramesLater) {
    CGun& mg = hero->gunList[0];
    ASSERT_EQ(hero->getCarriedObject(CMainCharacter::handRight), &mg);
    int overheatFrame = 0;
    // Stops at the first overheated frame. The bound of 200 ends the loop if the gun never
    // overheats, and overheatFrame then stays 0 and fails the check below.
    for (int f = 1; f <= 200 && !overheatFrame; ++f) {
        mg.fire();
        mg.process(kFrame);
        if (mg.thresholdReached) overheatFrame = f;
    }
    // Five seconds at 30 frames a second are 150 frames, and the threshold trips on the one after.
    EXPECT_EQ(overheatFrame, 151);
    // The heat reads 0 while the gun is locked, although it still has to cool down.
    EXPECT_EQ(mg.getHeatSoakPct(), 0.0f);
    EXPECT_FALSE(mg.readyToFire());
    EXPECT_EQ(mg.triggerDown, 0);  // the gun let its trigger go
    // Cooling at a quarter rate: down to 4.9 in 0.4 s, 12 frames (13 with
    // the float steps' rounding), and the next frame fires.
    int cooled = 0, again = 0;
    for (int f = 1; f <= 60 && !again; ++f) {
        // fire comes before process, so the frame whose process clears the threshold has already
        // been refused. That is why again is cooled + 1. Asking to fire on every frame does not
        // hold up the cooling.
        if (mg.fire()) again = f;
        mg.process(kFrame);
        if (!cooled && !mg.thresholdReached) cooled = f;
    }
    EXPECT_GE(cooled, 12);
    EXPECT_LE(cooled, 13);
    EXPECT_EQ(again, cooled + 1);
    EXPECT_EQ(mg.ammoCount, kUnlimitedAmmoCount);
}

TEST_F(Guns, ABurstTakesTenPelletsFromAShotgunFifteenForTheHeroAndFiveForOthers) {
    // Every pellet takes an attack id of its own after the shot's record.
    auto pellets = [](CGun& g) {
        // A shot advances the global counter by one for its own record and one for each pellet, so
        // ten pellets move it by 11 and the 1 is taken off. Clearing fireDelay lets the gun fire
        // at once, without frames in between.
        const int before = nextAttackId;
        g.fireDelay = 0;
        EXPECT_TRUE(g.fire());
        return nextAttackId - before - 1;
    };
    CGun& shotgun = hero->gunList[1];
    shotgun.ammoCount = 5;
    hero->pickupObjectNow(CMainCharacter::handRight, &shotgun);
    EXPECT_EQ(pellets(shotgun), 10);
    // The whole burst costs one round, not one per pellet.
    EXPECT_EQ(shotgun.ammoCount, 4);
    CGun& other = hero->gunList[3];
    // Ammunition type 14 makes a gun that is no shotgun fire a burst, whose size depends on who
    // holds it.
    other.ammoType = 14;
    other.ammoCount = 5;
    hero->pickupObjectNow(CMainCharacter::handRight, &other);
    EXPECT_EQ(pellets(other), 15);
    CGun loose;
    loose.gunType = kGunNailgun;
    setUp(loose);
    // Set after set-up, so that set-up cannot replace it. Nobody carries this gun, so it gets the
    // count for others, 5.
    loose.ammoType = 14;
    EXPECT_EQ(pellets(loose), 5);
    // The ammunition type is still 14, yet the burst is 10: the shotgun type decides before the
    // ammunition does.
    loose.gunType = kGunShotgun;
    EXPECT_EQ(pellets(loose), 10);
}

TEST_F(Guns, ACustomGunKeepsItsOwnValuesInWholeNumbers) {
    CGun g;
    // The flag and the values go in before set-up, which would otherwise fill them from the gun's
    // row.
    g.isCustomGun = 1;
    g.model.setModelName("WEAP_ZEUS.SMF");
    g.fireRate = 2.5f;
    g.damageStrength = 7.9f;
    g.ammoCount = 33;
    setUp(g);
    // The fraction is cut off, not rounded: 2.5 becomes 2, and 7.9 becomes 7.
    EXPECT_EQ(g.fireRate, 2.0f);
    EXPECT_EQ(g.damageStrength, 7.0f);
    EXPECT_EQ(g.ammoCount, 33);
    EXPECT_EQ(g.model.modelName, std::string("WEAP_ZEUS.SMF"));
}

TEST_F(Guns, TheMissionUnlocksGunsAndTheSavedCountGoesThroughTheCap) {
    const struct {
        const char* mission;
        bool owned[kHeroGunCount];
    } cases[] = {
        {"3_x", {true, true, true, true, false, false, false, false}},
        {"8_x", {true, true, true, true, true, true, true, true}},
        {"11_x", {true, false, false, false, false, false, false, false}},
    };
    // The saved state is global, so it is cleared first; slots not filled in below then count as
    // not owned, with no ammunition.
    memset(&gAutoSaveState, 0, sizeof gAutoSaveState);
    gAutoSaveState.weapons[0] = {50, 1};    // slot 0 keeps its unlimited count
    gAutoSaveState.weapons[1] = {500, 1};   // over the cap of 64: capped
    gAutoSaveState.weapons[3] = {2, 1};     // less than the gun has: kept as it is
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mission);
        snprintf(gSit->missionName, sizeof gSit->missionName, "%s", c.mission);
        char error[64] = "";
        CStrList files;
        // The same hero is set up again for each mission, so guns unlocked by 8_x must be gone
        // again in 11_x.
        ASSERT_TRUE(hero->setupGuns(error, files));
        // A gun is owned if the mission or the save gives it: in 11_x slots 1 and 3 come from the
        // save alone.
        for (int i = 0; i < kHeroGunCount; ++i)
            EXPECT_EQ(hero->gunOwned(i), c.owned[i] || gAutoSaveState.weapons[i].owned != 0) << i;
        EXPECT_EQ(hero->gunList[0].ammoCount, kUnlimitedAmmoCount);
        EXPECT_EQ(hero->gunList[1].ammoCount, 64);
        EXPECT_EQ(hero->gunList[3].ammoCount, 50);
        EXPECT_EQ(hero->currentWeapon, 0);
    }
}

TEST_F(Guns, SelectionSkipsWhatIsNotOwnedOrEmptyAndMachineGunAloneStaysSilent) {
    // Leaves only slot 0, so a step in either direction goes all the way round and ends on the
    // same gun.
    for (int i = 1; i < kHeroGunCount; ++i) hero->setGunOwned(i, false);
    hero->weaponSwitchFlashTimer = 0;
    hero->selectWeapon(1);
    EXPECT_EQ(hero->currentWeapon, 0);
    hero->selectWeapon(-1);
    EXPECT_EQ(hero->currentWeapon, 0);
    EXPECT_EQ(hero->weaponSwitchFlashTimer, 0.0f);  // no change, no swap
    EXPECT_EQ(hero->gunList[0].loadSndHnd, 0);
    hero->setGunOwned(2, true);
    hero->gunList[2].ammoCount = 0;
    hero->setGunOwned(5, true);
    hero->gunList[5].ammoCount = 7;
    // Going up from 0, slots 1, 3 and 4 are not owned and 2 is empty, so 5 is the first that will
    // do.
    hero->selectWeapon(1);
    EXPECT_EQ(hero->currentWeapon, 5);  // 2 is dry
    EXPECT_EQ(hero->weaponSwitchFlashTimer, 1.0f);
    EXPECT_EQ(hero->getCarriedObject(CMainCharacter::handRight), &hero->gunList[5]);
    // Going down from 5 passes the same slots and ends at 0.
    hero->selectWeapon(-1);
    EXPECT_EQ(hero->currentWeapon, 0);
    // A gun that runs dry while firing drops the hero back to slot 0 in the
    // frame, unless the unlimited-ammunition cheat keeps it firing.
    for (const bool cheat : {false, true}) {
        SCOPED_TRACE(cheat);
        gGame->infiniteAmmo = cheat;
        hero->selectWeapon(1);
        ASSERT_EQ(hero->currentWeapon, 5);
        // A single round and no delay, so the one frame below fires the gun and empties it.
        hero->gunList[5].ammoCount = 1;
        hero->gunList[5].fireDelay = 0;
        hero->holdPosActive = 0;
        hero->controls.buttons[kLogicalWeaponAttack].state = SGameButton::kHeld;
        frames(1);
        EXPECT_EQ(hero->currentWeapon, cheat ? 5 : 0);
        // With the cheat the shot is not charged, so the count stays at 1 and the gun never runs
        // dry.
        EXPECT_EQ(hero->gunList[5].ammoCount, cheat ? 1 : 0);
        // Puts back the trigger, the rounds and slot 0, so that the next pass can step up to gun 5
        // again.
        hero->controls.buttons[kLogicalWeaponAttack].state = SGameButton::kUp;
        hero->gunList[5].ammoCount = 7;
        hero->setCurrentWeapon(0);
    }
}

TEST_F(Guns, APowerupIsAcceptedOrRefusedByItsTable) {
    struct Case {
        int kind;
        // Both steps are lambdas without captures, which convert to plain function pointers, so
        // the hero is passed in as an argument.
        void (*before)(CMainCharacter*);
        bool accepted;
        bool (*after)(CMainCharacter*);
    };
    // The order of the rows matters, because they share one hero. The second row of kind 3 is
    // refused since the first has healed him to 100. Kind 0 first raises the guns to level 1; with
    // slot 0 then at 4 it is refused, and gun 1 must still be at 1. The second row of kind 25
    // finds the gun owned and in hand from the first.
    const Case cases[] = {
        {0, [](CMainCharacter*) {}, true, [](CMainCharacter* h) { return h->gunList[7].level == 1.0f; }},
        {0, [](CMainCharacter* h) { h->gunList[0].level = 4; }, false,
         [](CMainCharacter* h) { return h->gunList[0].level == 4.0f && h->gunList[1].level == 1.0f; }},
        {1, [](CMainCharacter*) {}, false, [](CMainCharacter*) { return true; }},
        {3, [](CMainCharacter* h) { h->hitPoints = 40; }, true, [](CMainCharacter* h) { return h->hitPoints == 100; }},
        {3, [](CMainCharacter*) {}, false, [](CMainCharacter* h) { return h->hitPoints == 100; }},
        {4, [](CMainCharacter*) {}, true, [](CMainCharacter* h) { return h->maxHitPoints == 200 && h->hitPoints == 200; }},
        {4, [](CMainCharacter* h) { h->maxHitPoints = 200, h->hitPoints = 60; }, true,
         [](CMainCharacter* h) { return h->hitPoints == 60; }},
        {5, [](CMainCharacter*) {}, true, [](CMainCharacter* h) { return h->absorbTimer == 30; }},
        {6, [](CMainCharacter*) {}, true, [](CMainCharacter* h) { return h->bounceTimer == 30; }},
        {7, [](CMainCharacter*) {}, false, [](CMainCharacter*) { return true; }},
        {8, [](CMainCharacter*) {}, true, [](CMainCharacter*) { return true; }},
        {9, [](CMainCharacter*) {}, true, [](CMainCharacter* h) { return h->speedTimer == 10; }},
        {12, [](CMainCharacter*) {}, false, [](CMainCharacter*) { return true; }},
        {15, [](CMainCharacter*) {}, true, [](CMainCharacter* h) { return h->gunList[5].ammoCount == 150; }},
        {16, [](CMainCharacter*) {}, false, [](CMainCharacter*) { return true; }},
        {19, [](CMainCharacter* h) { h->gunList[6].ammoCount = int(h->gunList[6].ammoCap()); }, false,
         [](CMainCharacter* h) { return h->gunList[6].ammoCount == int(h->gunList[6].ammoCap()); }},
        {21, [](CMainCharacter*) {}, true, [](CMainCharacter* h) { return h->gunList[3].ammoCount == 80; }},
        {25, [](CMainCharacter* h) { h->setGunOwned(1, false); }, true,
         [](CMainCharacter* h) { return h->currentWeapon == 1 && h->gunOwned(1); }},
        {25, [](CMainCharacter*) {}, false, [](CMainCharacter* h) { return h->currentWeapon == 1; }},
        {24, [](CMainCharacter*) {}, false, [](CMainCharacter*) { return true; }},
        {30, [](CMainCharacter*) {}, false, [](CMainCharacter*) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.before(hero);
        EXPECT_EQ(hero->performPowerupAdjustment(c.kind), c.accepted);
        // Checked after a refusal too, where it shows that the hero's values stayed as they were.
        EXPECT_TRUE(c.after(hero));
    }
    // Dead heroes take nothing; in fall mode everything is taken for nothing.
    hero->hitPoints = 0;
    EXPECT_FALSE(hero->performPowerupAdjustment(5));
    // Alive again, so that the next answer comes from fall mode and not from the rule for dead
    // heroes.
    hero->hitPoints = 100;
    hero->setFallMode(true);
    const float absorb = hero->absorbTimer;
    EXPECT_TRUE(hero->performPowerupAdjustment(5));
    EXPECT_EQ(hero->absorbTimer, absorb);
    EXPECT_EQ(hero->controls.cameraLock, 1);
    hero->setFallMode(false);
}

}  // namespace
