// The swarm boss: blows between attacks changing nothing, its fixed amounts
// and the floor during one; the rage-scaled attack timer running at twice
// real time and its two debug lines; the arm attack by the hero's heading;
// no attack once the hero is down, only a script victim's roars; each arm
// sweep, tail strike and projectile hurting at most once; the volley's
// aim; the trails fed only by their sweep and wiped when it ends.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "enemies/frame/creature.h"
#include "enemies/swarmboss/swarmboss.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"
#include "tests/support/debug_text.h"

namespace {

int lowDraw() { return 0; }       // fRand(a, b) gives a
int highDraw() { return 32767; }  // fRand(a, b) gives b

// A swarm boss that counts its voices.
class CTestSwarmBoss : public CSwarmBoss {
public:
    std::vector<int> voices;
    void say(int voice) override {
        voices.push_back(voice);
        CSwarmBoss::say(voice);
    }
};

class SwarmBossTest : public BossWorld {
protected:
    // Puts the boss at a frame of a motion at once, without a process() call, so that a test can
    // ask for its bone vertices in that pose.
    static void playMotion(CSwarmBoss* b, const char* motion, float frame = 0.0f) {
        b->model.skipToMotion(motion, frame);
        b->model.setDesiredState(-1);
        b->model.setToMotion();
    }
    // The attacker must be the hero, or the boss ignores the blow whatever its mode.
    SDamageInfo heroShot(int type, float amount, int weapon = 0) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.weaponType = weapon;
        d.attacker = hero;
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
};

}  // namespace

TEST_F(SwarmBossTest, BetweenAttacksABlowChangesNothingAndDuringOneTheFixedAmountsCount) {
    struct SCase {
        int mode, type, weapon;
        float taken;
    } const cases[] = {{kSwarmModeWaiting, kDamageSonic, 0, 0.0f},  {kSwarmModeWaiting, kDamageBullet, 0, 0.0f},
                       {kSwarmModeSweep, kDamageSonic, 0, 100.0f},  {kSwarmModeTail, kDamageExplosion, 0, 50.0f},
                       {kSwarmModeVolley, kDamageStake, 0, 40.0f},  {kSwarmModeSweepLeft, kDamageBullet, 10, 75.0f},
                       {kSwarmModeSweepRight, kDamageBullet, 0, 9.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.type);
        CSwarmBoss* b = creature<CSwarmBoss>(at(16));
        // The mode is set without playing the matching motion, so it alone decides whether the
        // blow counts: a sonic blast takes 0 while waiting and 100 of 1000 during a sweep.
        b->attackMode = c.mode;
        SDamageInfo d = heroShot(c.type, 9.0f, c.weapon);
        b->getHurt(d);
        EXPECT_FLOAT_EQ(b->hitPoints, 1000.0f - c.taken);
        EXPECT_FLOAT_EQ(b->hurtFlash, c.taken > 0.0f ? 0.4f : 0.0f);
        EXPECT_EQ(d.stopped, c.taken > 0.0f) << "a blow between attacks is not even stopped";
    }
    // Only the hero's blows count.
    CSwarmBoss* b = creature<CSwarmBoss>(at(16));
    // An attack mode again, so that the attacker is the only reason for the blow to be ignored;
    // from the hero it would take 100.
    b->attackMode = kSwarmModeSweep;
    SDamageInfo other = heroShot(kDamageSonic, 9.0f);
    other.attacker = b;
    b->getHurt(other);
    CBeast* beast = creature<CBeast>(at(-6));
    other.attacker = beast;
    b->getHurt(other);
    EXPECT_FLOAT_EQ(b->hitPoints, 1000.0f);
}

TEST_F(SwarmBossTest, WithTheHeroDeadAKillingBlowLeavesFiveOtherwiseItDiesForGood) {
    CSwarmBoss* b = creature<CSwarmBoss>(at(16));
    b->attackMode = kSwarmModeTail;
    b->hitPoints = 60.0f;
    hero->hitPoints = 0.0f;
    SDamageInfo d = heroShot(kDamageSonic, 1.0f);
    b->getHurt(d);
    EXPECT_FLOAT_EQ(b->hitPoints, 5.0f);

    // Still in its tail attack with 5 left, the boss meets the same blast with the hero alive and
    // dies.
    hero->hitPoints = hero->maxHitPoints;
    SDamageInfo e = heroShot(kDamageSonic, 1.0f);
    b->getHurt(e);
    EXPECT_EQ(b->hitPoints, 0.0f);
    EXPECT_EQ(b->attackMode, kSwarmModeDead);
    int frames = 0;
    while (b->getDeadState() != 2 && frames++ < 120) b->process(kFrame);
    EXPECT_EQ(b->motionState(), kSwarmBossDead);
    EXPECT_EQ(b->poolMe, 1);
}

TEST_F(SwarmBossTest, TheAttackTimerScalesWithHealthRunsAtTwiceRealTimeAndIsReported) {
    struct SCase {
        float hitPoints;
        int (*draw)();
        // The scale is the hit points over 1000, but not under 0.25, and it multiplies a draw from
        // 2.5 to 3 s. So 500 gives 0.5 x 2.5 = 1.25 s, and 40, whose 0.04 is raised to 0.25, gives
        // 0.25 x 3 = 0.75 s.
        float timer;
        const char* lines;
    } const cases[] = {
        {1000.0f, lowDraw, 2.5f, "Pissed Off Scale: 1.000000\nAttack Timer: 2.500000\n"},
        {1000.0f, highDraw, 3.0f, "Pissed Off Scale: 1.000000\nAttack Timer: 3.000000\n"},
        {250.0f, lowDraw, 0.625f, "Pissed Off Scale: 0.250000\nAttack Timer: 0.625000\n"},
        {40.0f, highDraw, 0.75f, "Pissed Off Scale: 0.250000\nAttack Timer: 0.750000\n"},
        {500.0f, lowDraw, 1.25f, "Pissed Off Scale: 0.500000\nAttack Timer: 1.250000\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.hitPoints);
        CSwarmBoss* b = creature<CSwarmBoss>(at(16));
        b->hitPoints = c.hitPoints;
        // An expired timer makes this one processAI call choose an attack, refill the timer and
        // print the two lines.
        b->aiTimers[kAttackTimer] = 0.0f;
        useRandomDraws(c.draw);
        const std::string seen = debugTextOf([&] { b->processAI(kSwarmBossIdle, kFrame); });
        EXPECT_NE(b->attackMode, kSwarmModeWaiting);
        EXPECT_NEAR(b->aiTimers[kAttackTimer], c.timer, 1e-3f);
        EXPECT_NE(seen.find(c.lines), std::string::npos) << seen;
    }
    // Waiting, a frame takes two frames' worth off the timer.
    CSwarmBoss* b = creature<CSwarmBoss>(at(16));
    b->aiTimers[kAttackTimer] = 1.0f;
    b->process(kFrame);
    EXPECT_NEAR(b->aiTimers[kAttackTimer], 1.0f - 2.0f * kFrame, 1e-5f);
}

TEST_F(SwarmBossTest, TheArmAttackFollowsTheHerosHeadingWithFifteenDegreesStraightAhead) {
    const struct {
        float heading;
        int mode;
    } cases[] = {{0.0f, kSwarmModeSweep},       {15.0f, kSwarmModeSweep},      {-15.0f, kSwarmModeSweep},
                 {15.01f, kSwarmModeSweepRight}, {90.0f, kSwarmModeSweepRight}, {-15.01f, kSwarmModeSweepLeft},
                 {-170.0f, kSwarmModeSweepLeft}};
    // Fifteen degrees to either side still count as straight ahead; beyond that the sign decides,
    // plus for the right and minus for the left.
    for (const auto& c : cases) EXPECT_EQ(CSwarmBoss::armAttackFor(c.heading), c.mode) << c.heading;

    // A boss facing -x with the hero ahead and to its +x side (the hero's -z
    // side of it) sweeps with its right arms.
    useRandomDraws(highDraw);  // no tail attack
    // Sixteen ahead and ten to the side put the hero at about 32 degrees, outside the straight
    // range of 15.
    CTestSwarmBoss* b = creature<CTestSwarmBoss>(at(16, 0.0f, -10.0f));
    b->aiTimers[kAttackTimer] = 0.0f;
    b->processAI(kSwarmBossIdle, kFrame);
    EXPECT_EQ(b->attackMode, kSwarmModeSweepRight);
    ASSERT_FALSE(b->voices.empty());
    EXPECT_EQ(b->voices.back(), 5);
}

TEST_F(SwarmBossTest, OnceTheHeroIsDownTheBossAttacksNoMoreAndOnlyRoarsAtAScriptVictim) {
    CTestSwarmBoss* b = creature<CTestSwarmBoss>(at(16));
    hero->hitPoints = 0.0f;
    ASSERT_NE(hero->getDeadState(), 0);
    // The timer has run out, so the boss would strike in the very first frame if it still could.
    b->aiTimers[kAttackTimer] = 0.0f;
    for (int f = 0; f < 60; ++f) b->processAI(kSwarmBossIdle, kFrame);
    EXPECT_EQ(b->victimInfo.victim, nullptr);
    EXPECT_EQ(b->attackMode, kSwarmModeWaiting);
    EXPECT_TRUE(b->voices.empty());

    CBeast* decoy = creature<CBeast>(at(8));
    b->scriptVictim = decoy;
    b->aiTimers[kSpeakTimer] = 0.0f;
    useRandomDraws(lowDraw);  // each roar waits 1 s
    for (int f = 0; f < 90; ++f) {
        // processAI is called on its own here, so the timers are counted down by hand. The first
        // roar comes at once and each next one 30 frames later; 90 frames hold three.
        b->updateTimers(kFrame);
        b->processAI(kSwarmBossIdle, kFrame);
    }
    EXPECT_EQ(b->victimInfo.victim, decoy);
    EXPECT_EQ(b->attackMode, kSwarmModeWaiting);
    ASSERT_EQ(b->voices.size(), 3u) << "at 0, 1 and 2 s";
    for (int v : b->voices) EXPECT_EQ(v, kVoiceAmbient);
}

TEST_F(SwarmBossTest, EachSweepAndStrikeHurtsOnceAndEachProjectileOnceEndingTheFrameAfter) {
    struct SCase {
        int state;
        const char* motion;
        const SVertexBone* point;
    } const cases[] = {{kSwarmBossSweep, "sweep", &CSwarmBoss::ticklerLeft2},
                       {kSwarmBossSweepRight, "sweep_r", &CSwarmBoss::ticklerLeft1},  // the idle arm's point too
                       {kSwarmBossSweepLeft, "sweep_l", &CSwarmBoss::ticklerRight1},
                       {kSwarmBossArms, "arms", &CSwarmBoss::ticklerRight2},
                       {kSwarmBossTail, "tail", &CSwarmBoss::tailVertex}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.motion);
        CSwarmBoss* b = creature<CSwarmBoss>(at(16));
        CStandInHero* target = standInAsHero(CVector(0, 0, 0));
        playMotion(b, c.motion, 0.0f);
        // hitThisAttack is what limits a swing to one blow: the first check that lands sets it,
        // and later ones are refused until it is cleared.
        b->hitThisAttack = 0;
        target->warpTo(creatureVertexWorld(*b, *c.point) - CVector(0, 1.0f, 0), target->orient);
        // Refiled in the level after the move; a lookup through the tree would otherwise still
        // find it at its old place.
        target->removeFromBsp();
        target->insertIntoBsp();
        EXPECT_TRUE(b->checkForDamage(c.state, 0));
        EXPECT_FALSE(b->checkForDamage(c.state, 0));
        ASSERT_EQ(target->amounts.size(), 1u);
        EXPECT_GE(target->amounts[0], 18.0f);
        EXPECT_LE(target->amounts[0], 20.0f);
        // Cleared first, so the volley's refusal cannot come from the blow just landed.
        b->hitThisAttack = 0;
        EXPECT_FALSE(b->checkForDamage(kSwarmBossVolley, 0)) << "the volley has no blow of its own";
    }

    CSwarmBoss* b = creature<CSwarmBoss>(at(16));
    CStandInHero* target = standInAsHero(at(40, 0.0f, 0.0f));
    b->startTailWeapon();
    b->projectiles[0].position = target->location.pos() + CVector(0, 1.0f, 0);
    b->projectiles[0].velocity = CVector(0, 0, 0);
    b->processTailWeapon(kFrame);
    ASSERT_EQ(target->amounts.size(), 1u);
    EXPECT_GE(target->amounts[0], 10.0f);
    EXPECT_LE(target->amounts[0], 15.0f);
    // A hit only puts the time left to -1; the next call sees it run out, switches the projectile
    // off and does no second harm.
    EXPECT_FLOAT_EQ(b->projectiles[0].timeLeft, -1.0f);
    EXPECT_TRUE(b->projectiles[0].active) << "it ends in the next frame";
    b->processTailWeapon(kFrame);
    EXPECT_FALSE(b->projectiles[0].active);
    EXPECT_EQ(target->amounts.size(), 1u);
}

TEST_F(SwarmBossTest, TheVolleysOuterShotsAimSixteenEitherSideThreeAboveTheHeroAtDepthTwo) {
    CSwarmBoss* b = creature<CSwarmBoss>(CVector(75.0f, 0.0f, 30.0f), 3.14159265f);
    playMotion(b, "volley", 18.0f);
    // Taken in the same pose the shots start from, before they are fired, because each aim is
    // measured from the tail.
    const CVector tail = creatureVertexWorld(*b, CSwarmBoss::tailVertex);
    b->startTailWeapon();
    // Sideways aim of each shot by index: the middle first, then 16 and 8 to +x, then 8 and 16 to
    // -x.
    const float dx[] = {0.0f, 16.0f, 8.0f, -8.0f, -16.0f};
    for (int i = 0; i < CSwarmBoss::kProjectiles; ++i) {
        SCOPED_TRACE(i);
        const auto& p = b->projectiles[i];
        ASSERT_TRUE(p.active);
        EXPECT_GE(p.velocity.length(), 40.0f - 1e-3f);
        EXPECT_LE(p.velocity.length(), 45.0f + 1e-3f);
        const CVector target(tail.x + dx[i], hero->location.y + 3.0f, 2.0f);
        const CVector aim = target - tail;
        // Lengths are divided out, so only the direction is compared; the speed may lie anywhere
        // between 40 and 45.
        const CVector along = p.velocity * (1.0f / p.velocity.length());
        const CVector want = aim * (1.0f / aim.length());
        EXPECT_NEAR(along.x, want.x, 1e-4f);
        EXPECT_NEAR(along.y, want.y, 1e-4f);
        EXPECT_NEAR(along.z, want.z, 1e-4f);
        EXPECT_LE(p.timeLeft, 1.5f);
    }
}

TEST_F(SwarmBossTest, ASweepFeedsOnlyItsTrailsAndTheyAreWipedWhenItEnds) {
    CSwarmBoss* b = creature<CSwarmBoss>(at(16));
    b->attackMode = kSwarmModeSweepLeft;
    playMotion(b, "sweep_l", 0.0f);
    // Each frame adds one edge, two points, to trails 2 and 3, which makes 6 in each after three
    // frames; trails 0 and 1 stay empty.
    for (int f = 0; f < 3; ++f) b->processAI(kSwarmBossSweepLeft, kFrame);
    EXPECT_EQ(b->trails[0].count, 0);
    EXPECT_EQ(b->trails[1].count, 0);
    EXPECT_EQ(b->trails[2].count, 6);
    EXPECT_EQ(b->trails[3].count, 6);
    EXPECT_EQ(b->trails[2].colour, 0xC864C8u);

    playMotion(b, "standdefault", 0.0f);
    // The first AI call in the idle motion ends the attack: the mode goes back to waiting and the
    // trails are emptied.
    b->processAI(kSwarmBossIdle, kFrame);
    EXPECT_EQ(b->attackMode, kSwarmModeWaiting);
    for (const CMotionBlurStrip& t : b->trails) EXPECT_EQ(t.triangleCount(), 0);

    // A strip of one edge draws nothing.
    b->attackMode = kSwarmModeSweep;
    playMotion(b, "sweep", 0.0f);
    b->processAI(kSwarmBossSweep, kFrame);
    for (const CMotionBlurStrip& t : b->trails) {
        // The plain sweep feeds every trail; one edge is 2 points, and a triangle needs a third.
        EXPECT_EQ(t.count, 2);
        EXPECT_EQ(t.triangleCount(), 0);
    }
}
