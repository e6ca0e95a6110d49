// The roach boss: the buddies' speed factor, the shield's states and the
// hurt shot's bonus, the fixed amounts and the floor while the hero is dead,
// the projectile's life, its one hit on the hero and its replacement, the
// boss without a victim, its pacing points, its fall and its record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/gore/gore.h"
#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "enemies/roachboss/roachboss.h"
#include "runtime/files/stream.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"

namespace {

constexpr float kFacingMinusZ = 3.14159265f;

class RoachBossTest : public BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        if (HasFatalFailure()) return;
        gGore->init();
        gGore->reset();
    }
    void TearDown() override {
        gGore->reset();
        BossWorld::TearDown();
    }
    // A boss on the terrace's ground in front of the play plane, facing away
    // from it (-z) as it paces.
    CRoachBoss* boss(float x = 64.0f, float z = -10.0f) {
        CRoachBoss* b = creature<CRoachBoss>(CVector(x, 0, z), kFacingMinusZ);
        b->guardDistance = 0.0f;
        return b;
    }
    static void playMotion(CCharacter* c, const char* motion) {
        c->model.skipToMotion(motion, 0.0f);
        c->model.setDesiredState(-1);
    }
    static SDamageInfo hit(int type, float amount, int weapon = 0) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.weaponType = weapon;
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
};

TEST_F(RoachBossTest, BuddiesSpeedItsShotsOnlyWhenBothSlotsAreFilled) {
    CRoachBoss* b = boss();
    b->process(kFrame);
    EXPECT_EQ(b->buddies[0], nullptr);
    EXPECT_FLOAT_EQ(b->projectileSpeedFactor, 1.0f);
    // Alone it searches every frame: a buddy placed now is found on the next.
    CRoachBoss* first = boss(60.0f, -14.0f);
    b->process(kFrame);
    EXPECT_EQ(b->buddies[0], first);
    EXPECT_EQ(b->buddies[1], nullptr);
    first->hitPoints = 0.0f;
    b->process(kFrame);
    EXPECT_FLOAT_EQ(b->projectileSpeedFactor, 1.0f) << "with one buddy the slots stay short, even when it is dead";
    first->hitPoints = 600.0f;
    CRoachBoss* second = boss(70.0f, -14.0f);
    b->process(kFrame);
    ASSERT_NE(b->buddies[1], nullptr);
    struct SCase {
        float firstHp, secondHp, factor;
    };
    for (const SCase& k : {SCase{600, 600, 1.0f}, SCase{0, 600, 1.25f}, SCase{600, -3, 1.25f}, SCase{0, 0, 1.5f}}) {
        first->hitPoints = k.firstHp;
        second->hitPoints = k.secondHp;
        b->process(kFrame);
        EXPECT_FLOAT_EQ(b->projectileSpeedFactor, k.factor) << k.firstHp << " " << k.secondHp;
    }
    // The factor multiplies the shot's speed.
    b->victimInfo.victim = hero;
    b->fireProjectile();
    const float speed = b->projectileVelocity.length();
    EXPECT_GE(speed, 18.0f * 1.5f - 1e-3f);
    EXPECT_LE(speed, 23.0f * 1.5f + 1e-3f);
}

TEST_F(RoachBossTest, TheShieldStatesTakeNoHitPointsAndTheShieldedSoaksHitsIntoTheHurtShot) {
    struct SCase {
        const char* motion;
        float flinch;      // the flinch cool-down at the hit
        float hpAfter;     // from 600
        float bonusAfter;  // from 1
    };
    const SCase cases[] = {
        {"standdefault", 0.0f, 590.0f, 1.0f},
        {"raise", 5.0f, 600.0f, 1.0f},
        {"shielded", 2.0f, 600.0f, 11.0f},
        {"shielded", 0.0f, 600.0f, 1.0f},  // its time out: nothing soaked, nothing taken
        {"hurtshot", 0.0f, 600.0f, 1.0f},
        {"bellycharge", 0.0f, 590.0f, 1.0f},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.motion);
        CRoachBoss* b = boss();
        playMotion(b, k.motion);
        b->aiTimers[4] = k.flinch;
        SDamageInfo d = hit(kDamageBullet, 10.0f);
        b->getHurt(d);
        EXPECT_FLOAT_EQ(b->hitPoints, k.hpAfter);
        EXPECT_FLOAT_EQ(b->projectileBonus, k.bonusAfter);
        EXPECT_FLOAT_EQ(b->hurtFlashTimer, 0.3f) << "every hit flashes";
        if (k.hpAfter < 600.0f) {
            EXPECT_FLOAT_EQ(b->aiTimers[4], 5.0f);
        }
        b->removeFromBsp();
    }
    // The bonus stops at 50.
    CRoachBoss* b = boss();
    playMotion(b, "shielded");
    b->aiTimers[4] = 2.0f;
    for (int i = 0; i < 3; ++i) {
        SDamageInfo d = hit(kDamageExplosion, 1.0f);
        b->getHurt(d);
    }
    EXPECT_FLOAT_EQ(b->projectileBonus, 50.0f);
    EXPECT_FLOAT_EQ(b->hitPoints, 600.0f);
}

TEST_F(RoachBossTest, ItTakesTheFixedAmountsAndWhileTheHeroIsDeadAKillingBlowLeavesFive) {
    struct SCase {
        const char* what;
        int type, weapon;
        float amount, bossHp;
        bool heroDead;
        float hpAfter;
    };
    const SCase cases[] = {
        {"explosion", kDamageExplosion, 0, 500.0f, 600.0f, false, 550.0f},
        {"Zeus gun", kDamageBullet, 10, 1.0f, 600.0f, false, 525.0f},
        {"sonic", kDamageSonic, 0, 1.0f, 600.0f, false, 500.0f},
        {"stake", kDamageStake, 0, 300.0f, 600.0f, false, 560.0f},
        {"a bullet's own amount", kDamageBullet, 0, 12.0f, 600.0f, false, 588.0f},
        {"fatal, hero alive", kDamageExplosion, 0, 1.0f, 30.0f, false, 0.0f},
        {"fatal, hero dead: five left", kDamageExplosion, 0, 1.0f, 30.0f, true, 5.0f},
        {"below five, hero dead: not healed", kDamageExplosion, 0, 1.0f, 3.0f, true, 3.0f},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.what);
        CRoachBoss* b = boss();
        b->hitPoints = k.bossHp;
        const float heroHp = hero->hitPoints;
        if (k.heroDead) hero->hitPoints = 0.0f;
        SDamageInfo d = hit(k.type, k.amount, k.weapon);
        b->getHurt(d);
        hero->hitPoints = heroHp;
        EXPECT_FLOAT_EQ(b->hitPoints, k.hpAfter);
        EXPECT_EQ(b->motionState() == kRoachBossDying, k.hpAfter <= 0.0f);
        b->removeFromBsp();
    }
}

TEST_F(RoachBossTest, AShotFliesToTheWorldOrTwoToThreeSecondsAndHurtsOnlyTheHeroOnce) {
    // Aimed up into the open sky it meets nothing: 2 to 3 s.
    CRoachBoss* b = boss();
    CStandInHero* high = standInHero(owned, CVector(64, 60, -10));
    b->victimInfo.victim = high;
    b->fireProjectile();
    ASSERT_TRUE(b->projectileLive);
    EXPECT_GE(b->projectileLife, 2.0f);
    EXPECT_LE(b->projectileLife, 3.0f);
    EXPECT_FLOAT_EQ(b->projectileBonus, 1.0f);
    // A second shot replaces the first: one in flight, the old effect stopped.
    const uint32_t old = b->projectileEffect;
    b->victimInfo.victim = hero;
    b->fireProjectile();
    ASSERT_NE(old, 0u);
    EXPECT_NE(getEffectState(old), 0);
    // Toward the hero against the terrace's wall: it lives until the wall's time.
    EXPECT_LT(b->projectileLife, 2.0f);
    const CVector toHero = hero->boundsCentre - b->projectilePos;
    EXPECT_NEAR(b->projectileVelocity.x * toHero.z - b->projectileVelocity.z * toHero.x, 0.0f, 1e-2f);
    // It flies to the hero and hurts him once, then it is gone.
    const float before = hero->hitPoints;
    int hurts = 0;
    float last = before;
    for (int f = 0; f < 90 && b->projectileLive; ++f) {
        b->process(kFrame);
        if (hero->hitPoints < last) ++hurts;
        last = hero->hitPoints;
    }
    EXPECT_FALSE(b->projectileLive);
    EXPECT_EQ(hurts, 1);
    EXPECT_GE(before - hero->hitPoints, 7.0f);
    EXPECT_LE(before - hero->hitPoints, 13.0f);
    // A victim whose centre is the shot's own start leaves it no direction: zero, never NaN.
    CStandInHero* onTop = standInHero(owned, b->location.pos());
    onTop->boundsCentre = creatureVertexWorld(*b, CRoachBoss::stomachVertex);
    b->victimInfo.victim = onTop;
    b->fireProjectile();
    EXPECT_EQ(b->projectileVelocity.length(), 0.0f);
    EXPECT_TRUE(std::isfinite(b->projectileOrient.x) && std::isfinite(b->projectileOrient.y));
    onTop->removeFromBsp();
    // Another character in its way is never hurt: only the hero is tested.
    CStandInHero* bystander = standInHero(owned, CVector(60, 0, -3));
    b->victimInfo.victim = bystander;
    b->fireProjectile();
    for (int f = 0; f < 90 && b->projectileLive; ++f) b->process(kFrame);
    EXPECT_TRUE(bystander->ids.empty());
}

TEST_F(RoachBossTest, WithoutAVictimItNeitherFiresNorWalksAndStandsInStateTwo) {
    CRoachBoss* b = boss();
    b->fireProjectile();
    EXPECT_FALSE(b->projectileLive);
    for (int f = 0; f < 5; ++f) b->process(kFrame);
    EXPECT_EQ(b->goal, kGoalRelaxed);
    EXPECT_GE(b->desiredDestination.x, kUnsetPosition);
    EXPECT_EQ(b->motionState(), kRoachBossBack);
    EXPECT_FLOAT_EQ(b->location.z, -10.0f) << "it holds its place";
    // Its four points pace along the world's z from where it was set up.
    EXPECT_FLOAT_EQ(b->waypoints[1].z - b->waypoints[0].z, 7.0f);
    EXPECT_FLOAT_EQ(b->waypoints[2].z - b->waypoints[0].z, 14.0f);
    EXPECT_FLOAT_EQ(b->waypoints[3].z, b->waypoints[1].z);
}

TEST_F(RoachBossTest, ItNoticesTheHeroPacesChargesAndFiresFromTheBelly) {
    CRoachBoss* b = boss(58.0f, -20.0f);
    b->guardDistance = 40.0f;
    bool walked = false, charged = false;
    for (int f = 0; f < 240 && !b->projectileLive; ++f) {
        b->process(kFrame);
        walked = walked || b->motionState() == kRoachBossWalk || b->motionState() == kRoachBossBack;
        charged = charged || b->motionState() == kRoachBossBellyCharge;
    }
    EXPECT_TRUE(walked);
    EXPECT_TRUE(charged);
    EXPECT_TRUE(b->projectileLive);
    EXPECT_NE(b->projectileEffect, 0u);
    EXPECT_FLOAT_EQ(b->location.x, 58.0f) << "it never leaves its own axis";
}

TEST_F(RoachBossTest, ItsDeathFallsToTheFloorWithAPoolOnce) {
    CRoachBoss* b = boss();
    SDamageInfo d = hit(kDamageExplosion, 1.0f);
    b->hitPoints = 10.0f;
    b->getHurt(d);
    ASSERT_EQ(b->motionState(), kRoachBossDying);
    EXPECT_EQ(b->getDeadState(), 1);
    for (int f = 0; f < 120 && !b->poolMe; ++f) b->process(kFrame);
    EXPECT_EQ(b->motionState(), kRoachBossDead);
    EXPECT_EQ(b->getDeadState(), 2);
    EXPECT_EQ(b->getHowImPositioned(), 2);
    EXPECT_NEAR(b->location.y, 0.0f, 0.1f);
    for (int f = 0; f < 5; ++f) gGore->process();
    CVector under = b->location.pos();
    EBloodType blood = kBloodNone;
    EXPECT_TRUE(gGore->steppedInBlood(under, &blood));
}

TEST_F(RoachBossTest, ItsRecordIsTheCharactersWithTheModelName) {
    CRoachBoss written;
    snprintf(written.name, sizeof written.name, "queen");
    COutStreamMemory out;
    written.save(out);
    const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
    EXPECT_NE(text.find("\"BOSS_ROACH.dfm\""), std::string::npos);
    CRoachBoss read;
    CInStreamMemory in(out.getBuffer(), int(out.getHighWater()));
    read.load(in);
    EXPECT_STREQ(read.name, "queen");
    EXPECT_FLOAT_EQ(read.maxHitPoints, 600.0f);
}

}  // namespace
