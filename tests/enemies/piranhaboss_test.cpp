// The piranha boss: hits outside its window bouncing off as one spark
// without a flash, the fixed amounts inside it and the floor; the buddies'
// tempo (the wait doubled and the ball halved by two living buddies), the
// search for buddies every frame until it has two; a new attack dropping
// the ball in flight; the ball's three ends; the leg trails of the claw.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/debris/debris.h"
#include "enemies/frame/creature.h"
#include "enemies/piranhaboss/piranhaboss.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"

namespace {

int lowDraw() { return 0; }  // fRand(a, b) gives a; randBool(0.5) is true

class PiranhaBossTest : public BossWorld {
protected:
    static void playMotion(CPiranhaBoss* b, const char* motion, float frame = 0.0f) {
        b->model.skipToMotion(motion, frame);
        b->model.setDesiredState(-1);
        b->model.setToMotion();
    }
    SDamageInfo shot(int type, float amount, int weapon = 0) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.weaponType = weapon;
        d.attacker = hero;
        d.origin = hero->location.pos();
        d.hitPoint = CVector(0, 2.0f, 1.0f);
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
    // A boss about to attack the hero 14 away, its wait run out.
    CPiranhaBoss* readyBoss(const CVector& where) {
        CPiranhaBoss* b = creature<CPiranhaBoss>(where);
        seeHero(b, hero, 14.0f);
        b->goal = kGoalAttack;
        b->aiTimers[kAttackTimer] = 0.0f;
        return b;
    }
};

}  // namespace

TEST_F(PiranhaBossTest, OutsideItsWindowEveryHitThrowsOneSparkInsideTheFixedAmountsCount) {
    struct SCase {
        int type, weapon;
        float taken;
    } const cases[] = {{kDamageBullet, 0, 12.0f}, {kDamageSonic, 0, 100.0f},    {kDamageExplosion, 0, 50.0f},
                       {kDamageStake, 0, 40.0f},  {kDamageBullet, 10, 75.0f},   {kDamageFire, 0, 12.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.weapon);
        CPiranhaBoss* b = creature<CPiranhaBoss>(at(14));
        b->hitPoints = 150.0f;
        const int sparks = debrisPools().debrisCount;
        SDamageInfo d = shot(c.type, 12.0f, c.weapon);
        b->getHurt(d);
        EXPECT_FLOAT_EQ(b->hitPoints, 150.0f);
        EXPECT_FLOAT_EQ(b->hurtFlashTimer, 0.0f) << "no flash for a hit it shrugs off";
        EXPECT_EQ(debrisPools().debrisCount, sparks + 1);

        b->vulnerable = true;
        SDamageInfo e = shot(c.type, 12.0f, c.weapon);
        b->getHurt(e);
        EXPECT_FLOAT_EQ(b->hitPoints, 150.0f - c.taken);
        EXPECT_FLOAT_EQ(b->hurtFlashTimer, 0.4f);
    }

    CPiranhaBoss* b = creature<CPiranhaBoss>(at(14));
    b->vulnerable = true;
    b->hitPoints = 30.0f;
    hero->hitPoints = 0.0f;
    SDamageInfo d = shot(kDamageSonic, 1.0f);
    b->getHurt(d);
    EXPECT_FLOAT_EQ(b->hitPoints, 5.0f) << "the hero dead, it survives with five";
}

TEST_F(PiranhaBossTest, LivingBuddiesSlowItsWaitAndItsBallAndDeadOnesGiveItsSpeedBack) {
    struct SCase {
        int buddies, dead;
        float factor, wait;
    } const cases[] = {{0, 0, 1.0f, 2.0f}, {1, 0, 1.0f, 2.0f},  {2, 0, 0.5f, 4.0f},
                       {2, 1, 0.75f, 2.0f}, {2, 2, 1.0f, 2.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.buddies * 10 + c.dead);
        useRandomDraws(lowDraw);
        // Each fight far from the last, out of their 100 units.
        const CVector where = at(14, 0.0f, -300.0f * float(&c - cases));
        CPiranhaBoss* b = readyBoss(where);
        CPiranhaBoss* buddy[2] = {nullptr, nullptr};
        for (int i = 0; i < c.buddies; ++i) {
            buddy[i] = creature<CPiranhaBoss>(where + CVector(0, 0, 20.0f + 10.0f * float(i)));
            if (i < c.dead) buddy[i]->hitPoints = 0.0f;
        }
        b->handleRegularSim(kFrame, kPiranhaBossReady);  // the search
        b->handleRegularSim(kFrame, kPiranhaBossReady);  // the tempo of what it found
        EXPECT_FLOAT_EQ(b->projectileSpeedFactor, c.factor);
        b->aiTimers[kAttackTimer] = 0.0f;
        seeHero(b, hero, 14.0f);
        b->goal = kGoalAttack;
        b->processAI(kPiranhaBossReady, kFrame);
        EXPECT_FLOAT_EQ(b->aiTimers[kAttackTimer], c.wait);
        b->fireProjectile(kPiranhaBossFinish);
        EXPECT_NEAR(b->projectileVelocity.length(), 35.0f * c.factor, 1e-3f);
        for (CPiranhaBoss* p : buddy)
            if (p) gSit->enableActor(p, false), p->removeFromBsp();
    }
}

TEST_F(PiranhaBossTest, WithFewerThanTwoBuddiesItSearchesEveryFrame) {
    CPiranhaBoss* b = creature<CPiranhaBoss>(at(14));
    b->handleRegularSim(kFrame, kPiranhaBossReady);
    EXPECT_EQ(b->buddies[0], nullptr);
    CPiranhaBoss* first = creature<CPiranhaBoss>(at(14, 0.0f, 20.0f));
    b->handleRegularSim(kFrame, kPiranhaBossReady);
    EXPECT_EQ(b->buddies[0], first);
    EXPECT_FLOAT_EQ(b->projectileSpeedFactor, 1.0f);
    CPiranhaBoss* second = creature<CPiranhaBoss>(at(14, 0.0f, 30.0f));
    b->handleRegularSim(kFrame, kPiranhaBossReady);
    EXPECT_TRUE((b->buddies[0] == first && b->buddies[1] == second) ||
                (b->buddies[0] == second && b->buddies[1] == first));
    // A buddy that goes is forgotten, never read again.
    for (auto it = owned.begin(); it != owned.end(); ++it)
        if (it->get() == second) {
            owned.erase(it);
            break;
        }
    EXPECT_TRUE(b->buddies[0] != second && b->buddies[1] != second);
    b->handleRegularSim(kFrame, kPiranhaBossReady);
    EXPECT_FLOAT_EQ(b->projectileSpeedFactor, 1.0f);
}

TEST_F(PiranhaBossTest, TheBallEndsOnItsTimeOnTheHeroOrBelowTheArenaAndANewAttackDropsIt) {
    useRandomDraws(lowDraw);
    CPiranhaBoss* b = readyBoss(at(-14));
    b->fireProjectile(kPiranhaBossFinish);
    ASSERT_TRUE(b->projectileLive);
    EXPECT_FLOAT_EQ(b->projectileLife, 2.0f);
    // A new attack drops it.
    seeHero(b, hero, 14.0f);
    b->processAI(kPiranhaBossReady, kFrame);
    EXPECT_FALSE(b->projectileLive);

    // Flying away from everything it ends when its time runs out.
    b->fireProjectile(kPiranhaBossFinish);
    b->projectileVelocity = CVector(0, 0, 0);
    b->projectilePos = at(-14, 30.0f, 0.0f);
    float flown = 0.0f;
    while (b->projectileLive && flown < 3.0f) {
        b->handleRegularSim(kFrame, kPiranhaBossReady);
        flown += kFrame;
    }
    EXPECT_NEAR(flown, 2.0f, kFrame + 1e-4f);

    // Below z -25 it ends at once.
    b->fireProjectile(kPiranhaBossFinish);
    b->projectilePos = at(-14, 30.0f, 0.0f);
    b->projectilePos.z = -25.5f;
    b->handleRegularSim(kFrame, kPiranhaBossReady);
    EXPECT_FALSE(b->projectileLive);

    // On the hero it hurts once and ends (the stand-in on the ground west of the walkway).
    CStandInHero* target = standInHero(owned, at(-20));
    gHeroList[0] = target;
    playMotion(b, "ready");  // no throw of its own this frame
    b->fireProjectile(kPiranhaBossFinish);
    b->projectilePos = target->location.pos() + CVector(0, 1.0f, 0);
    b->projectileVelocity = CVector(0, 0, 0);
    b->handleRegularSim(kFrame, kPiranhaBossReady);
    EXPECT_FALSE(b->projectileLive);
    ASSERT_EQ(target->amounts.size(), 1u);
    EXPECT_GE(target->amounts[0], 8.0f);
    EXPECT_LE(target->amounts[0], 15.0f);
}

TEST_F(PiranhaBossTest, TheLegTrailsGrowOnlyInTheClawAndAreWipedWhenItEnds) {
    CPiranhaBoss* b = creature<CPiranhaBoss>(at(14));
    playMotion(b, "claw", 8.0f);
    for (int f = 0; f < 3; ++f) b->processBlurStrips(kFrame);
    for (const CMotionBlurStrip& s : b->blurStrips) {
        EXPECT_EQ(s.count, 6);
        EXPECT_EQ(s.colour, 0xDF6B21u);
        EXPECT_GT(s.triangleCount(), 0);
    }
    playMotion(b, "ready", 0.0f);
    b->processBlurStrips(kFrame);
    for (const CMotionBlurStrip& s : b->blurStrips) EXPECT_EQ(s.count, 0);
    EXPECT_EQ(b->motionState(), kPiranhaBossReady);
}
