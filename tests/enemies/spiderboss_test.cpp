// The spider boss: its fixed damages and the floor with the hero dead, the
// two web streams tested in turn inside the spit's window and never before
// the spit's first tick, the choice of spit or projectile, the projectile's
// flight cut short by a wall, the projectile's sound stopped whenever the
// flight ends or the boss goes, its and its death.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "enemies/spiderboss/spiderboss.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"

namespace {

constexpr float kFacingPlusZ = 0.0f;
constexpr float kFacingPlusX = 1.5707963f;
// The two ends of the random range, handed to useRandomDraws so that a test settles which way a
// chance falls and which end of a range a value takes.
int lowDraw() { return 0; }       // fRand(a, b) gives a
int highDraw() { return 32767; }  // fRand(a, b) gives b

// Handles in the order they were killed. The list outlives a single test, so SetUp empties it;
// otherwise one test's kills would silence another's sounds through playsUnlessKilled.
std::vector<int> killedSounds;
void recordKill(int handle) { killedSounds.push_back(handle); }
// Any handle but 0 counts as playing until recordKill has seen it, so a test can plant an
// arbitrary number as a live sound and then watch for its kill.
bool playsUnlessKilled(int handle) {
    for (int k : killedSounds)
        if (k == handle) return false;
    return handle != 0;
}

class SpiderBossTest : public BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this check keeps
        // the rest from running on a world that was not built.
        if (HasFatalFailure()) return;
        killedSounds.clear();
        SGameImports record = gameImports();
        record.isSfxActive = playsUnlessKilled;
        record.killSfx = recordKill;
        setGameImports(record);
    }
    static SDamageInfo shot(int type, float amount, int weapon = 0) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.weaponType = weapon;
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
};

}  // namespace

TEST_F(SpiderBossTest, HeavyWeaponsTakeFixedAmountsAndEveryHitFlashesEvenUnseen) {
    struct SCase {
        int type, weapon;
        // What the blow carries and what the boss must lose. An explosion carrying 300 takes 50,
        // leaving 550 of 600; weapon 10 raises a bullet from its own 12 to 75 but leaves the sonic
        // blast at 100.
        float carried, taken;
    } const cases[] = {{kDamageSonic, 0, 3.0f, 100.0f},     {kDamageExplosion, 0, 300.0f, 50.0f},
                       {kDamageStake, 0, 1.0f, 40.0f},      {kDamageBullet, 10, 12.0f, 75.0f},
                       {kDamageSonic, 10, 12.0f, 100.0f},   {kDamageBullet, 0, 12.0f, 12.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.weapon);
        CSpiderBoss* b = creature<CSpiderBoss>(at(20));
        // Not seen this frame or the last: the boss still takes it.
        b->lastFrameVisible = 0;
        SDamageInfo d = shot(c.type, c.carried, c.weapon);
        b->getHurt(d);
        EXPECT_FLOAT_EQ(b->hitPoints, 600.0f - c.taken);
        EXPECT_FLOAT_EQ(d.appliedAmount, c.taken);
        EXPECT_FLOAT_EQ(b->hurtFlash, 0.4f);
    }
}

TEST_F(SpiderBossTest, AKillingBlowLeavesFiveWithTheHeroDeadAndKillsOtherwise) {
    CSpiderBoss* spared = creature<CSpiderBoss>(at(20));
    // The sonic blast takes 100, far more than the 30 left, so only the dead hero stands between
    // this blow and the boss's death.
    spared->hitPoints = 30.0f;
    hero->hitPoints = 0.0f;
    SDamageInfo d = shot(kDamageSonic, 1.0f);
    spared->getHurt(d);
    EXPECT_FLOAT_EQ(spared->hitPoints, 5.0f);
    EXPECT_EQ(spared->getDeadState(), 0);

    hero->hitPoints = hero->maxHitPoints;
    CSpiderBoss* b = creature<CSpiderBoss>(at(20));
    b->hitPoints = 30.0f;
    SDamageInfo e = shot(kDamageSonic, 1.0f);
    b->getHurt(e);
    EXPECT_EQ(b->hitPoints, 0.0f);
    EXPECT_EQ(b->getDeadState(), 1);
    // Caps the wait at 90 frames, so that a death which never reached state 2 would end the loop
    // instead of hanging the test.
    int frames = 0;
    while (b->getDeadState() != 2 && frames++ < 90) b->process(kFrame);
    EXPECT_EQ(b->motionState(), kSpiderBossDead);
    EXPECT_EQ(b->poolMe, 1);
    SDamageInfo again = shot(kDamageBullet, 10.0f);
    b->getHurt(again);
    EXPECT_EQ(b->hitPoints, 0.0f) << "the dead take nothing";
}

TEST_F(SpiderBossTest, TheStreamsAreTestedInTurnEveryTickAfterTheFirstAndOnlyInsideTheWindow) {
    CSpiderBoss* b = creature<CSpiderBoss>(at(20));
    // Held between zone marks 1 and 2: only the tick decides.
    b->model.skipToMotion("spit", 30.0f);
    b->model.setDesiredState(-1);
    ASSERT_GE(b->model.getCurZone(), 1.0f);
    ASSERT_LT(b->model.getCurZone(), 2.0f);
    // The same 0.85 s the boss gives itself when its AI chooses the spit, as the sweep test below
    // checks.
    b->spitTick = 0.85f;
    b->spitEffectDelay = 0.65f;
    std::vector<float> tests;
    std::vector<int> streams;
    float t = 0.0f;
    // Only the two timers and the spit handler are stepped, never the model, so the zone holds for
    // all 45 frames, 1.5 s. After the first tick about 0.65 s remain, room for some ten tests at
    // two frames each.
    for (int f = 0; f < 45; ++f) {
        t += kFrame;
        b->decrementTimer(b->spitTick, kFrame);
        b->decrementTimer(b->spitEffectDelay, kFrame);
        // The toggle flips whenever a stream is tested, so a change across the call marks one test
        // and the new value tells which stream had its turn.
        const u8 before = b->streamToggle;
        b->handleSpitAttack(kSpiderBossSpit);
        if (b->streamToggle != before) {
            tests.push_back(t);
            streams.push_back(b->streamToggle);
        }
    }
    ASSERT_GE(tests.size(), 8u);
    EXPECT_GE(tests.front(), 0.85f - 1e-4f) << "nothing before the first tick";
    EXPECT_LT(tests.front(), 0.85f + kFrame + 1e-4f);
    for (size_t i = 1; i < tests.size(); ++i) {
        EXPECT_GE(tests[i] - tests[i - 1], 0.066f - 1e-4f);
        // The tick is looked at once a frame, so a gap may run past 0.066 s by less than one
        // frame.
        EXPECT_LT(tests[i] - tests[i - 1], 0.066f + kFrame);
        EXPECT_NE(streams[i], streams[i - 1]) << "the streams take turns";
    }

    // Before zone mark 1 the spit tests nothing, whatever the tick.
    b->model.skipToMotion("spit", 10.0f);
    b->model.setDesiredState(-1);
    ASSERT_LT(b->model.getCurZone(), 1.0f);
    // The tick is due at once, which leaves the zone as the only thing that can hold the test
    // back.
    b->spitTick = 0.0f;
    const u8 before = b->streamToggle;
    b->handleSpitAttack(kSpiderBossSpit);
    EXPECT_EQ(b->streamToggle, before);
}

TEST_F(SpiderBossTest, AChosenSpitSweepsTheHeroWithBothWebsAndAProjectileFliesAtHim) {
    CStandInHero* target = standInAsHero(at(0));
    CSpiderBoss* b = creature<CSpiderBoss>(at(14));
    seeHero(b, target, 14.0f);
    b->aiTimers[kAttackTimer] = 0.0f;
    useRandomDraws(lowDraw);  // 0 < 0.4: the spit
    b->processAI(kSpiderBossIdle, kFrame);
    b->handleRegularSim(kFrame, kSpiderBossIdle);
    // The AI picked its victim from what it sees; the stand-in is it.
    b->victimInfo.victim = target;
    EXPECT_FLOAT_EQ(b->spitTick, 0.85f);
    EXPECT_FLOAT_EQ(b->aiTimers[kAttackTimer], 2.0f);
    std::set<int> states;
    float sinceChoice = 0.0f, firstHit = -1.0f;
    for (int f = 0; f < 70; ++f) {
        const size_t hits = target->amounts.size();
        b->process(kFrame);
        sinceChoice += kFrame;
        states.insert(b->motionState());
        if (target->amounts.size() > hits && firstHit < 0.0f) firstHit = sinceChoice;
    }
    EXPECT_TRUE(states.count(kSpiderBossSpit));
    ASSERT_FALSE(target->amounts.empty()) << "the webs reach 30 units";
    EXPECT_GE(firstHit, 0.85f);
    for (size_t i = 0; i < target->amounts.size(); ++i) {
        EXPECT_EQ(target->types[i], kDamageGeneric);
        EXPECT_GE(target->amounts[i], 3.0f);
        EXPECT_LE(target->amounts[i], 7.0f);
    }

    CSpiderBoss* s = creature<CSpiderBoss>(at(-14), kFacingPlusX);
    seeHero(s, target, 14.0f);
    s->aiTimers[kAttackTimer] = 0.0f;
    useRandomDraws(highDraw);  // 1 >= 0.4: the projectile
    s->processAI(kSpiderBossIdle, kFrame);
    s->victimInfo.victim = target;
    // Drops the hits the spit left, so that what follows is the projectile's alone; the first boss
    // is no longer processed.
    target->amounts.clear();
    bool fired = false;
    // Stops at the first recorded hit, so the count of one below shows that a single frame of
    // contact hurts once.
    for (int f = 0; f < 90 && target->amounts.empty(); ++f) {
        s->process(kFrame);
        fired = fired || s->projectileActive;
    }
    EXPECT_TRUE(fired);
    ASSERT_EQ(target->amounts.size(), 1u);
    EXPECT_GE(target->amounts[0], 6.0f);
    EXPECT_LE(target->amounts[0], 12.0f);
    EXPECT_FALSE(s->projectileActive) << "it ends on the hero";
}

TEST_F(SpiderBossTest, AProjectileMeetingAWallEndsWithItsShortenedFlightAndItsSoundStops) {
    // Fired north across the terrace's open ground at a victim behind the
    // north wall (z = 9): the flight ends at the wall, before 1 s.
    useRandomDraws(lowDraw);
    CSpiderBoss* b = creature<CSpiderBoss>(CVector(75.0f, 0.0f, -20.0f), kFacingPlusZ);
    CStandInHero* beyond = standInHero(owned, CVector(75.0f, 0.0f, 20.0f));
    b->victimInfo.victim = beyond;
    b->fireProjectile();
    ASSERT_TRUE(b->projectileActive);
    ASSERT_GT(b->projectileVelocity.z, 0.0f);
    // The distance left to the wall over the speed along z. At 40 units a second, for instance, 28
    // units would take 0.7 s, under the 1 s that the flight must stay below.
    const float toWall = (9.0f - b->projectilePos.z) / b->projectileVelocity.z;
    EXPECT_NEAR(b->projectileTime, toWall, 0.02f);
    EXPECT_LT(b->projectileTime, 1.0f);
    b->projectileSound = 4242;  // a sound that follows projectilePos
    float flown = 0.0f;
    while (b->projectileActive && flown < 2.0f) {
        b->process(kFrame);
        flown += kFrame;
        // A position is checked only after a whole frame's step, so it may lie past the wall by up
        // to one frame's travel.
        EXPECT_LT(b->projectilePos.z, 9.0f + 40.0f * kFrame);
    }
    EXPECT_NEAR(flown, toWall, kFrame + 1e-3f);
    EXPECT_TRUE(beyond->amounts.empty());
    EXPECT_EQ(killedSounds, std::vector<int>{4242});
}

TEST_F(SpiderBossTest, TheProjectilesSoundDiesWithTheBossAndWhenItIsNoLongerProcessed) {
    CStandInHero* beyond = standInHero(owned, CVector(75.0f, 0.0f, 20.0f));
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        killedSounds.clear();
        auto* b = new CSpiderBoss;
        b->warpTo(CVector(75.0f, 0.0f, -20.0f), CVector(0, kFacingPlusZ, 0));
        b->setupUngracefully();
        b->victimInfo.victim = beyond;
        b->fireProjectile();
        ASSERT_TRUE(b->projectileActive);
        b->projectileSound = 5151;
        if (way == 0) {
            delete b;
        } else {
            // Out of its simulation range it is no longer processed.
            b->stopProcessing(kStopProcessingOutOfRange);
            EXPECT_FALSE(b->projectileActive);
            delete b;
        }
        // front() on an empty vector is undefined, so an empty list must stop the test here; later
        // kills do not matter.
        ASSERT_FALSE(killedSounds.empty());
        EXPECT_EQ(killedSounds.front(), 5151);
    }
}
