// The crab boss: its armour and weak spot, the stun at every stage mark and
// at every sonic hit, the spit's share of the blows below three quarters of
// its health, the acid pool, the dead hero's mercy, death and its cries,
// and its motion state archived from version 2 on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/crabboss/crabboss.h"
#include "enemies/frame/creature.h"
#include "runtime/files/stream.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"

namespace {

std::vector<int> killed;
int nextHandle = 100;
bool anyHandlePlays(int handle) { return handle != 0; }
void recordKill(int handle) { killed.push_back(handle); }
int highDraw() { return 32767; }  // iRand(a, b) gives b

class CrabBossTest : public CreatureWorld {
protected:
    CCrabBoss* boss(const CVector& where) {
        CCrabBoss* b = creature<CCrabBoss>(where, 1.5707963f);  // facing +x, toward the hero
        b->damageStage = 0;
        return b;
    }
    // A damage of a kind at a point of the boss's body frame.
    static SDamageInfo hitAt(int type, const CVector& body, float amount = 10.0f) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.hitPoint = body;
        d.attackId = SDamageInfo::getNextAttackId();
        return d;
    }
    static void playMotion(CCharacter* c, const char* motion, float frame = 0.0f) {
        c->model.skipToMotion(motion, frame);
        c->model.setDesiredState(-1);
    }
};

}  // namespace

TEST_F(CrabBossTest, OnlyAHitWithinThreeOfTheWeakSpotInEveryAxisCounts) {
    struct SCase {
        CVector offset;
        int type;
        bool counts;
    };
    const SCase cases[] = {
        {CVector(3, 3, 3), kDamageBullet, true},       {CVector(-3, -3, -3), kDamageBullet, true},
        {CVector(3.01f, 0, 0), kDamageBullet, false},  {CVector(0, 3.01f, 0), kDamageBullet, false},
        {CVector(0, 0, -3.01f), kDamageSonic, false},  {CVector(0, 0, 3.01f), kDamageExplosion, false},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.offset.x + 10 * k.offset.y + 100 * k.offset.z);
        CCrabBoss* b = boss(at(-20));
        SDamageInfo d = hitAt(k.type, b->weakSpotPoint + k.offset);
        b->getHurt(d);
        EXPECT_EQ(b->hitPoints < 600.0f, k.counts);
        EXPECT_EQ(d.stopped, k.counts);
        // The first accepted hit always stuns: 600 is not above 600.
        EXPECT_EQ(b->motionState() == kQueenStun, k.counts);
        if (k.counts) {
            EXPECT_FLOAT_EQ(b->stunTimer, 2.5f);
            EXPECT_EQ(b->damageStage, 2);
            EXPECT_FLOAT_EQ(b->hurtFlashTime, 0.4f);
        }
    }
}

TEST_F(CrabBossTest, AHitWhileStunnedIsIgnoredAndRenewsTheStun) {
    for (const char* motion : {"stun", "stun_hold", "stun_end", "held", "state12"}) {
        SCOPED_TRACE(motion);
        CCrabBoss* b = boss(at(-20));
        playMotion(b, motion);
        b->stunTimer = 0.5f;
        SDamageInfo d = hitAt(kDamageBullet, b->weakSpotPoint);
        b->getHurt(d);
        EXPECT_FLOAT_EQ(b->hitPoints, 600.0f);
        EXPECT_FLOAT_EQ(b->stunTimer, 2.5f);
        EXPECT_FALSE(d.stopped);
    }
    // Out of the stun, a hit that crosses no stage mark does not stun again.
    CCrabBoss* b = boss(at(-20));
    b->hitPoints = 590.0f;
    b->damageStage = 2;
    SDamageInfo d = hitAt(kDamageBullet, b->weakSpotPoint, 10.0f);
    b->getHurt(d);
    EXPECT_FLOAT_EQ(b->hitPoints, 580.0f);
    EXPECT_EQ(b->motionState(), kQueenStand);
    d = hitAt(kDamageBullet, b->weakSpotPoint, 10.0f);
    b->getHurt(d);  // 570 crosses no mark either; 520 would
    b->hitPoints = 530.0f;
    d = hitAt(kDamageBullet, b->weakSpotPoint, 10.0f);
    b->getHurt(d);
    EXPECT_EQ(b->damageStage, 3);
    EXPECT_EQ(b->motionState(), kQueenStun);
}

TEST_F(CrabBossTest, SonicAtTheWeakSpotTakesAHundredAndStunsWithoutANewStage) {
    CCrabBoss* b = boss(at(-20));
    b->hitPoints = 800.0f;  // above the first mark: the stage stays 0
    SDamageInfo d = hitAt(kDamageSonic, b->weakSpotPoint, 3.0f);
    b->getHurt(d);
    EXPECT_FLOAT_EQ(b->hitPoints, 700.0f);
    EXPECT_EQ(b->damageStage, 0);
    EXPECT_EQ(b->motionState(), kQueenStun);
    // The fixed amounts, a later rule winning: a stake with weapon 10 takes 40.
    struct SCase {
        int type, weapon;
        float amount;
    };
    for (const SCase& k : {SCase{kDamageExplosion, 0, 50}, SCase{kDamageBullet, 10, 75}, SCase{kDamageStake, 10, 40}}) {
        CCrabBoss* c = boss(at(-20));
        SDamageInfo e = hitAt(k.type, c->weakSpotPoint, 3.0f);
        e.weaponType = k.weapon;
        c->getHurt(e);
        EXPECT_FLOAT_EQ(c->hitPoints, 600.0f - k.amount) << k.type;
    }
}

TEST_F(CrabBossTest, BelowThreeQuartersOfItsHealthTwoChoicesInSevenSpit) {
    useRandomDraws(highDraw);
    struct SCase {
        float hitPoints;
        int state;
    };
    // The highest draw: 5 (both fore claws) at 75 % or more, 7 (the spit) below.
    for (const SCase& k : {SCase{450.0f, kQueenForeBoth}, SCase{449.9f, kQueenSpit}}) {
        SCOPED_TRACE(k.hitPoints);
        CCrabBoss* b = boss(at(-20));
        b->hitPoints = k.hitPoints;
        b->aiTimers[kAttackTimer] = 0.0f;
        seeHero(b, hero, 20.0f);
        b->processAI(kQueenStand, 0.0f);
        EXPECT_EQ(b->goal, kGoalAttack);
        EXPECT_EQ(b->motionState(), k.state);
        if (k.state == kQueenSpit) {
            EXPECT_FLOAT_EQ(b->spitHitDelay, 2.0f);
        }
    }
    // While the attack timer runs the boss only turns to the hero.
    CCrabBoss* b = boss(at(-20));
    b->aiTimers[kAttackTimer] = 0.5f;
    seeHero(b, hero, 20.0f);
    b->processAI(kQueenStand, 0.0f);
    EXPECT_EQ(b->goal, kGoalRelaxed);
    EXPECT_EQ(b->motionState(), kQueenStand);
}

TEST_F(CrabBossTest, TheAcidPoolSparesAHeroInTheAirAndHurtsOneOnTheGround) {
    CCrabBoss* b = boss(at(-20));
    b->spitLandingPoint = hero->location.pos();
    const float before = hero->hitPoints;
    b->currentAttackId = SDamageInfo::getNextAttackId();
    ASSERT_TRUE(hero->isOnGround());
    EXPECT_TRUE(b->checkForDamage(kQueenStand, 99));
    const float once = hero->hitPoints;
    EXPECT_LT(once, before);
    EXPECT_GE(before - once, 5.0f);
    EXPECT_LE(before - once, 10.0f);
    // The same attack id hurts the hero once.
    b->checkForDamage(kQueenStand, 99);
    EXPECT_FLOAT_EQ(hero->hitPoints, once);

    hero->warpTo(hero->location.pos() + CVector(0, 1.0f, 0), hero->orient);
    ASSERT_FALSE(hero->isOnGround());
    b->currentAttackId = SDamageInfo::getNextAttackId();
    EXPECT_FALSE(b->checkForDamage(kQueenStand, 99));
    EXPECT_FLOAT_EQ(hero->hitPoints, once);
}

TEST_F(CrabBossTest, ADeadHeroLeavesTheBossFiveAndDeathTakesTheCries) {
    SGameImports record = gameImports();
    record.isSfxActive = anyHandlePlays;
    record.killSfx = recordKill;
    setGameImports(record);
    killed.clear();
    CCrabBoss* b = boss(at(-20));
    b->hitPoints = 50.0f;
    hero->hitPoints = 0.0f;
    SDamageInfo d = hitAt(kDamageBullet, b->weakSpotPoint, 80.0f);
    b->getHurt(d);
    EXPECT_FLOAT_EQ(b->hitPoints, 5.0f);
    hero->hitPoints = 100.0f;

    playMotion(b, "standdefault");
    d = hitAt(kDamageBullet, b->weakSpotPoint, 80.0f);
    b->getHurt(d);
    EXPECT_EQ(b->hitPoints, 0.0f);
    EXPECT_EQ(b->motionState(), kQueenDying);
    EXPECT_EQ(b->deathCryPending, 1);
    // The second cry 1.5 s later cuts the first one still playing.
    b->lastVoiceHandle = ++nextHandle;
    const int first = b->lastVoiceHandle;
    b->deathCryDelay = 0.0f;
    b->handleRegularSim(kFrame, b->motionState());
    EXPECT_EQ(b->deathCryPending, 0);
    ASSERT_FALSE(killed.empty());
    EXPECT_EQ(killed.back(), first);

    // Dead, a bullet at the weak spot still stops there (it sprays blood); nothing else changes.
    playMotion(b, "dead");
    EXPECT_EQ(b->getDeadState(), 2);
    SDamageInfo late = hitAt(kDamageBullet, b->weakSpotPoint, 30.0f);
    b->getHurt(late);
    EXPECT_TRUE(late.stopped);
    EXPECT_EQ(b->hitPoints, 0.0f);
    EXPECT_EQ(b->motionState(), kQueenDead);
}

TEST_F(CrabBossTest, TheBlowsCriesTakeTheTwoHandlesInTurn) {
    SGameImports record = gameImports();
    record.isSfxActive = anyHandlePlays;
    record.killSfx = recordKill;
    setGameImports(record);
    killed.clear();
    CCrabBoss* b = boss(at(-20));
    CCrabBoss::hAttackSfx[0] = 11;
    CCrabBoss::hAttackSfx[1] = 22;
    CCrabBoss::ptr = 0;
    pressButton(b->controls, 8);
    b->processControls(kQueenStand, kFrame);
    EXPECT_EQ(CCrabBoss::ptr, 1);
    EXPECT_EQ(b->motionState(), kQueenHindLeft);
    playMotion(b, "standdefault");
    pressButton(b->controls, 1);
    b->processControls(kQueenStand, kFrame);
    EXPECT_EQ(CCrabBoss::ptr, 0);
    EXPECT_EQ(b->motionState(), kQueenForeBoth);
    ASSERT_EQ(killed.size(), 2u);
    EXPECT_EQ(killed[0], 22);
    EXPECT_EQ(killed[1], 11);
}

TEST_F(CrabBossTest, ItsMotionStateIsArchivedFromVersionTwoOn) {
    struct SVersionGuard {
        int saved = CCrabBoss::fileVersion;
        ~SVersionGuard() { CCrabBoss::fileVersion = saved; }
    } guard;
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        CCrabBoss::fileVersion = version;
        CCrabBoss written;
        snprintf(written.name, sizeof written.name, "queen");
        COutStreamMemory out;
        written.save(out);
        const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
        EXPECT_EQ(text.find("motion state") != std::string::npos, version >= 2);
        EXPECT_NE(text.find("modelName"), std::string::npos);
        CCrabBoss read;
        CInStreamMemory in(out.getBuffer(), int(out.getHighWater()));
        read.load(in);
        EXPECT_STREQ(read.name, "queen");
        EXPECT_STREQ(read.model.getModelName(), "boss_queen.dfm");
    }
}
