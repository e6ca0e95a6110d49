// The quick save: what the checkpoint keeps of the hero, the powerups, the
// breakable pieces and the progress events, and what a load gives back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "characters/weapon/gun.h"
#include "effects/fire/fire.h"
#include "frontend/levelmap/levelmap.h"
#include "frontend/overlay/overlay.h"
#include "frontend/save/savegame.h"
#include "frontend/score/score.h"
#include "game/events/eventlist.h"
#include "objects/powerup/powerup.h"
#include "tests/characters/hero_fixture.h"
#include "world/level/breaker.h"
#include "world/level/portalset.h"

namespace {

// The demo mission's hero with powerups of our own on the mission's list
// and a portal set of our own breakable pieces; the checkpoint, the score,
// the events and the portal set's pieces put back afterwards.
class QuickSave : public HeroWorld {
protected:
    // Filled in SetUp and copied back in TearDown, so the tests may overwrite and reset the one
    // global checkpoint.
    std::unique_ptr<SQuickSave> savedQuick;
    // Copied when the fixture is constructed, which is before SetUp runs.
    CScore savedScore = theScoreManager;
    int savedBreakerCount = 0;
    // Only the pointer is kept; the portal set's pieces are neither copied nor owned here.
    CBreaker* savedBreakers = nullptr;
    std::vector<std::unique_ptr<CPowerup>> powerups;
    std::unique_ptr<CBreaker[]> breakers;
    void SetUp() override {
        HeroWorld::SetUp();
        savedQuick = std::make_unique<SQuickSave>(gQuickSave);
        savedBreakerCount = gPortalSet->breakerCount;
        savedBreakers = gPortalSet->breakers;
        // Each test starts without a valid checkpoint; the test of failing loads relies on this
        // for its first load.
        gQuickSave.reset();
        gEventList->reset();
    }
    void TearDown() override {
        // Taken off the mission's list before clear() destroys them, or the list would keep
        // pointers to freed powerups.
        for (auto& p : powerups) unlink(p.get());
        powerups.clear();
        // The portal set gets its own pieces back while the test's array still exists; that array
        // is freed later, with the fixture.
        gPortalSet->breakerCount = savedBreakerCount;
        gPortalSet->breakers = savedBreakers;
        gQuickSave = *savedQuick;
        theScoreManager = savedScore;
        gEventList->reset();
        gResettingBreakers = 0;
        HeroWorld::TearDown();
    }
    // Puts the powerup at the head of the list, so the last one added comes first. missionPrevLink
    // holds the address of whichever pointer leads to the actor, here the list head itself, so
    // unlink needs no special case for the first entry.
    CPowerup* addPowerup(const std::string& name) {
        powerups.push_back(std::make_unique<CPowerup>());
        CPowerup* p = powerups.back().get();
        snprintf(p->name, sizeof p->name, "%s", name.c_str());
        p->missionNext = gSit->actorList;
        p->missionPrevLink = &gSit->actorList;
        if (gSit->actorList) gSit->actorList->missionPrevLink = &p->missionNext;
        gSit->actorList = p;
        return p;
    }
    static void unlink(CVorakActor* a) {
        // A null link means the actor is not on the list, so a second unlink does nothing.
        if (!a->missionPrevLink) return;
        *a->missionPrevLink = a->missionNext;
        if (a->missionNext) a->missionNext->missionPrevLink = a->missionPrevLink;
        a->missionPrevLink = nullptr;
        a->missionNext = nullptr;
    }
    // Replaces the pieces of an earlier call, whose array is freed here, so the portal set must be
    // given the new pointer before anything reads its pieces. The names run from piece0, and the
    // strength lies above the highest damage set in these tests, 900. With n = 0 the portal set
    // has no pieces.
    void useBreakers(int n) {
        breakers.reset(new CBreaker[size_t(n)]);
        for (int i = 0; i < n; ++i) {
            snprintf(breakers[size_t(i)].name, sizeof breakers[size_t(i)].name, "piece%d", i);
            breakers[size_t(i)].strength = 1000.0f;
        }
        gPortalSet->breakers = breakers.get();
        gPortalSet->breakerCount = n;
    }
};

TEST_F(QuickSave, AmmunitionGatheredSinceTheSaveStaysAndSpentAmmunitionComesBack) {
    CGun* more = hero->heroGun(1);
    CGun* less = hero->heroGun(2);
    ASSERT_TRUE(more && less);
    hero->setGunOwned(1, true);
    more->ammoCount = 20;
    less->ammoCount = 30;
    const int unlimitedSlot = 0;
    hero->heroGun(unlimitedSlot)->ammoCount = kUnlimitedAmmoMarker;
    // Only the maximum is set before the save, yet the load ends with hitPoints at 150 too: the
    // hero comes back with full health, not with the points he had.
    hero->maxHitPoints = 150.0f;
    const CVector at = hero->getPos();
    gQuickSave.doQuickSave();
    EXPECT_EQ(gQuickSave.valid, 1);
    EXPECT_EQ(gQuickSave.weapons[1].owned, 1);

    // The load keeps the larger of the present and the saved count: 45 against 20 stays 45, and 3
    // against 30 becomes 30. Gun 1 keeps its 45 although it was taken away in between.
    more->ammoCount = 45;
    less->ammoCount = 3;
    hero->setGunOwned(1, false);
    hero->hitPoints = 10.0f;
    hero->maxHitPoints = 100.0f;
    place(at.x + 6.0f, at.y);
    ASSERT_EQ(gQuickSave.doQuickLoad(), 1);
    EXPECT_EQ(more->ammoCount, 45);
    EXPECT_EQ(less->ammoCount, 30);
    EXPECT_EQ(hero->heroGun(unlimitedSlot)->ammoCount, kUnlimitedAmmoMarker);
    EXPECT_TRUE(hero->gunOwned(1));
    EXPECT_FLOAT_EQ(hero->getPos().x, at.x);
    EXPECT_EQ(hero->hitPoints, 150.0f);
    EXPECT_EQ(hero->maxHitPoints, 150.0f);
    EXPECT_EQ(gQuickSave.doQuickLoad(), 1);  // stays valid over loads
}

TEST_F(QuickSave, PowerupsTakenAfterTheSaveLieAgainAndThoseTakenBeforeStayGone) {
    CPowerup* before = addPowerup("health_before");
    CPowerup* after = addPowerup("health_after");
    CPowerup* upper = addPowerup("HEALTH_AFTER");  // taken before, its name differing in case only
    before->available = false;
    upper->available = false;
    gQuickSave.doQuickSave();
    // Only powerups still available are recorded, so of the three just health_after counts.
    EXPECT_EQ(gQuickSave.powerupCount, 1);
    after->available = false;
    ASSERT_EQ(gQuickSave.doQuickLoad(), 1);
    EXPECT_FALSE(before->available);
    EXPECT_TRUE(after->available);
    // A comparison that ignored case would take this one for the saved health_after and lay it out
    // again.
    EXPECT_FALSE(upper->available);  // names match exactly
}

TEST_F(QuickSave, BreakersGetTheirSavedDamageByExactName) {
    useBreakers(3);
    breakers[0].setCurrentDamage(200.0f);
    gQuickSave.doQuickSave();
    EXPECT_EQ(gQuickSave.breakerCount, 3);
    // Piece 0 goes from 900 back to its saved 200, and piece 1 from 50 to 0, since undamaged
    // pieces are saved as well. Piece 2 finds no entry under its new name and keeps its 70.
    breakers[0].setCurrentDamage(900.0f);
    breakers[1].setCurrentDamage(50.0f);
    snprintf(breakers[2].name, sizeof breakers[2].name, "PIECE2");  // no longer the saved name
    breakers[2].setCurrentDamage(70.0f);
    ASSERT_EQ(gQuickSave.doQuickLoad(), 1);
    EXPECT_EQ(breakers[0].currentDamage, 200.0f);
    EXPECT_EQ(breakers[1].currentDamage, 0.0f);
    EXPECT_EQ(breakers[2].currentDamage, 70.0f);
    EXPECT_EQ(gResettingBreakers, 0);
}

TEST_F(QuickSave, ProgressFlagsAreOnlyEverGainedAndTheSwitchCountComesBack) {
    gEventList->setPersistentEvent("HasRedKey", 1);
    gEventList->setCounter("SwitchCount", 2);
    gQuickSave.doQuickSave();
    // One flag is lost and another gained after the save; the load brings back the first and
    // leaves the second. The counter is simply overwritten, so it can also go down, here from 5 to
    // 2.
    gEventList->setPersistentEvent("HasRedKey", 0);
    gEventList->setPersistentEvent("BlastDoor2Open", 1);
    gEventList->setCounter("SwitchCount", 5);
    ASSERT_EQ(gQuickSave.doQuickLoad(), 1);
    EXPECT_TRUE(gEventList->isActive("HasRedKey"));
    EXPECT_TRUE(gEventList->isActive("BlastDoor2Open"));
    EXPECT_EQ(gEventList->getCounter("SwitchCount"), 2);
    gEventList->setPersistentEvent("HasRedKey", 0);
    // No reset comes between the two saves, so the second one adds to the flags of the first.
    gQuickSave.doQuickSave();  // a flag once set stays set in the checkpoint
    EXPECT_EQ(gQuickSave.eventFlags[0], 1);
}

TEST_F(QuickSave, TheLevelTimeAndTheFogAreKept) {
    gScore->setLevelTime(42.0f);
    gLevelMap->initMap();
    gLevelMap->processMapFog(hero->getPos());
    gQuickSave.doQuickSave();
    gScore->setLevelTime(90.0f);
    // Scored after the save, so the load must leave no trace of it.
    gScore->addEventBonus(2);
    gLevelMap->clearDarkFog();
    ASSERT_EQ(gQuickSave.doQuickLoad(), 1);
    EXPECT_EQ(gScore->levelTime, 42.0f);
    EXPECT_EQ(gScore->enemyCount, 0);
    EXPECT_EQ(gScore->getScore(), 0);
    // One unexplored cell is enough to show that the saved fog replaced the cleared one.
    int unexplored = 0;
    for (int i = 0; i < kMapFogColumns; ++i)
        for (int j = 0; j < kMapFogRows; ++j) unexplored += gLevelMap->fogAt(i, j) == kMapFogUnexplored;
    EXPECT_GT(unexplored, 0);
}

TEST_F(QuickSave, WithoutAValidCheckpointOrAHeroNothingIsRestored) {
    EXPECT_EQ(gQuickSave.doQuickLoad(), 0);
    gQuickSave.doQuickSave();
    gQuickSave.reset();
    // A refused load must leave the hero alone, so this count has to survive it.
    hero->heroGun(2)->ammoCount = 1;
    EXPECT_EQ(gQuickSave.doQuickLoad(), 0);
    EXPECT_EQ(hero->heroGun(2)->ammoCount, 1);

    gQuickSave.doQuickSave();
    CCharacter* saved = gHeroList[0];
    // The checkpoint is valid at this point, so the missing hero alone makes the load fail. That
    // failure also drops the checkpoint: it could not be loaded even once the hero is back.
    gHeroList[0] = nullptr;
    EXPECT_EQ(gQuickSave.doQuickLoad(), 0);
    EXPECT_EQ(gQuickSave.valid, 0);  // marked invalid
    gQuickSave.doQuickSave();        // nothing without a hero
    EXPECT_EQ(gQuickSave.valid, 0);
    // Put back before TearDown, which expects the world as SetUp left it.
    gHeroList[0] = saved;
}

TEST_F(QuickSave, A129thPowerupOrBreakerIsFatal) {
    // Both tables are filled exactly to their limit of 128, which must still save.
    for (int i = 0; i < kQuickSaveEntries; ++i) addPowerup("p" + std::to_string(i));
    useBreakers(kQuickSaveEntries);
    gQuickSave.doQuickSave();
    EXPECT_EQ(gQuickSave.powerupCount, kQuickSaveEntries);
    EXPECT_EQ(gQuickSave.breakerCount, kQuickSaveEntries);
    useBreakers(kQuickSaveEntries + 1);
    // The statement runs in a child process, so the exit with code 10 does not end the test
    // itself. The powerups still fit, which leaves the breakers as the only cause.
    EXPECT_EXIT(gQuickSave.doQuickSave(), testing::ExitedWithCode(10), "Too many breakers for quicksave.");
    // Without pieces, only the powerups can overflow in the next save.
    useBreakers(0);
    addPowerup("one too many");
    EXPECT_EXIT(gQuickSave.doQuickSave(), testing::ExitedWithCode(10), "Too many powerups for quicksave.");
}

}  // namespace
