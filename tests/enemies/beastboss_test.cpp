// The beast boss: its leap toward the ceiling, what hurts it and how much,
// the volley, its attack cries and the hurt flash.
#include <gtest/gtest.h>

#include <vector>

#include "enemies/beastboss/beastboss.h"
#include "runtime/files/stream.h"
#include "tests/enemies/creature_fixture.h"

namespace {

// The sound imports are plain functions without any state of their own, so the stopped handles are
// gathered here in order. The test clears the list before its first cry.
std::vector<int> killed;
// Treats each handle but 0 as still playing, so a cry always finds something to cut off.
bool anyHandlePlays(int handle) { return handle != 0; }
void recordKill(int handle) { killed.push_back(handle); }

// Sets up bosses by hand instead of through a shared helper, because the ceiling has to be known
// before setup runs.
class BeastBossTest : public CreatureWorld {
protected:
    // A boss with a ceiling, set up where it stands.
    CBeastBoss* boss(const CVector& where, float ceiling, float heading = -1.5707963f) {
        auto* b = new CBeastBoss;
        snprintf(b->name, sizeof b->name, "boss%d", int(owned.size()));
        owned.emplace_back(b);
        // The ceiling and the place both come before setup, which raises a ceiling that lies below
        // the boss to the height it stands at.
        b->ceilingYPos = ceiling;
        b->warpTo(where, CVector(0, heading, 0));
        b->setupUngracefully();
        b->removeFromBsp();
        b->insertIntoBsp();
        // Marks the boss as seen in this frame, so that being out of view does not decide how it
        // takes a hit.
        b->updateLastFrameNumberVisible();
        return b;
    }
    // The boss in the air (its tail volley), its leap under way.
    static void leap(CBeastBoss* b) {
        b->model.skipToMotion("air_volley", 25.0f);
        b->model.setDesiredState(-1);
        // A target 80 high lies far above the ceilings used here, so the ceiling is what ends the
        // climb. With no launch delay the leap moves from the first frame.
        b->evadeTarget = CVector(0, 80.0f, 0);
        b->launchDelay = 0.0f;
    }
};

}  // namespace

TEST_F(BeastBossTest, ALeapStopsAtTheCeilingAndOneBelowTheBossStaysWhereItStands) {
    CBeastBoss* high = boss(at(-20), 10.0f);
    const float ground = high->location.y;
    leap(high);
    high->handleRegularSim(kFrame, high->motionState());
    EXPECT_GT(high->location.y, ground);
    // One frame must already lift the boss; ten more are enough to reach the ceiling of 10. It
    // stops there exactly, and the leap's target is cleared to end it.
    for (int i = 0; i < 10; ++i) high->handleRegularSim(kFrame, high->motionState());
    EXPECT_FLOAT_EQ(high->location.y, 10.0f);
    EXPECT_EQ(high->evadeTarget, CVector(0, 0, 0));

    // On the walkway's ledge (3 high) with no ceiling: the ceiling becomes
    // the ledge, and the leap stays there instead of dropping to 0.
    CBeastBoss* onLedge = boss(at(5, 3.0f), 0.0f);
    const float ledge = onLedge->location.y;
    ASSERT_GT(ledge, 2.5f);
    // Given a ceiling of 0 while standing about 3 high, the boss takes its own height as the
    // ceiling. Otherwise the leap would clamp it down to 0.
    EXPECT_FLOAT_EQ(onLedge->ceilingYPos, ledge);
    leap(onLedge);
    for (int i = 0; i < 5; ++i) onLedge->handleRegularSim(kFrame, onLedge->motionState());
    EXPECT_FLOAT_EQ(onLedge->location.y, ledge);
}

TEST_F(BeastBossTest, FixedAmountsForSonicStakesAndBlastsAndFiveLeftWhileTheHeroIsDead) {
    struct SCase {
        int type, weapon;
        float amount, taken;
    };
    // A bullet costs its own amount; sonic costs 100, a stake 40 and a blast 50 whatever the
    // amount. Weapon 10 costs 75, but a stake from it still costs 40.
    const SCase cases[] = {
        {kDamageBullet, 0, 12.0f, 12.0f},   {kDamageSonic, 0, 1.0f, 100.0f},
        {kDamageStake, 0, 500.0f, 40.0f},   {kDamageExplosion, 0, 3.0f, 50.0f},
        {kDamageFire, 10, 2.0f, 75.0f},     {kDamageStake, 10, 2.0f, 40.0f},  // the later rule wins
    };
    CBeastBoss* b = boss(at(-20), 20.0f);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        b->hitPoints = 1200.0f;
        SDamageInfo d;
        d.damageType = c.type;
        d.weaponType = c.weapon;
        d.amount = c.amount;
        b->getHurt(d);
        EXPECT_FLOAT_EQ(1200.0f - b->hitPoints, c.taken);
        EXPECT_TRUE(d.stopped);
        EXPECT_FLOAT_EQ(b->hurtFlashTime, 0.4f);
    }
    // With the hero dead, 30 less 80 would kill the boss, but its hit points are held at 5 and it
    // does not count as dead.
    hero->hitPoints = 0.0f;
    b->hitPoints = 30.0f;
    SDamageInfo killing;
    killing.damageType = kDamageBullet;
    killing.amount = 80.0f;
    b->getHurt(killing);
    EXPECT_FLOAT_EQ(b->hitPoints, 5.0f);
    EXPECT_EQ(b->getDeadState(), 0);
}

TEST_F(BeastBossTest, TheVolleyFansOutTwentyFiveToOneSideAndFiftyToTheOther) {
    CBeastBoss* b = boss(at(20), 20.0f);
    b->victimInfo.victim = hero;
    b->fireProjectile();
    ASSERT_TRUE(b->volleyActive);
    CVector v[3];
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(b->projectiles[i].active);
        EXPECT_FLOAT_EQ(b->projectiles[i].life, 1.0f);
        // Turns the velocity into the boss's own frame, where x is to the side and z ahead, so the
        // checks do not depend on its heading.
        v[i] = b->dirMat.xformI2B(b->projectiles[i].velocity);
        const float speed = v[i].length();
        EXPECT_GE(speed, 15.0f - 1e-3f);
        EXPECT_LE(speed, 25.0f + 1e-3f);
    }
    // From the fore hip on the boss's middle line: the aim points lie 25 to
    // the left, straight ahead and 50 to the right, 35 ahead of the boss.
    EXPECT_LT(v[0].x, 0.0f);
    EXPECT_NEAR(v[1].x, 0.0f, 1e-3f);
    // Dividing x by z takes out each shot's own speed and leaves its slope: 50/35 against -25/35
    // is -2.
    EXPECT_NEAR((v[2].x / v[2].z) / (v[0].x / v[0].z), -2.0f, 1e-3f);
    EXPECT_GT(v[0].z, 0.0f);

    // Without a victim there is no volley.
    CBeastBoss* idle = boss(at(-20), 20.0f);
    idle->fireProjectile();
    EXPECT_FALSE(idle->volleyActive);
}

TEST_F(BeastBossTest, AShotThatHitsGoesAtOnceAndTheVolleyEndsWhenTheLastExpires) {
    CBeastBoss* b = boss(at(20), 20.0f);
    b->victimInfo.victim = hero;
    b->fireProjectile();
    // Puts the first shot at rest inside the hero, 3 above his feet, so the next step must find
    // the hit without any flight.
    b->projectiles[0].position = hero->location.pos() + CVector(0, 3.0f, 0);
    b->projectiles[0].velocity = CVector(0, 0, 0);
    for (int i = 1; i < 3; ++i) b->projectiles[i].velocity = CVector(0, 0, 0);  // they stay clear of the hero
    b->handleProjectile(kFrame);
    EXPECT_FALSE(b->projectiles[0].active);
    EXPECT_EQ(b->projectiles[0].effect, 0u);
    EXPECT_TRUE(b->projectiles[1].active);
    EXPECT_TRUE(b->projectiles[2].active);
    EXPECT_TRUE(b->volleyActive);
    // With the step above this makes 29 frames, about 0.97 seconds, just short of the shots' life
    // of 1. Three more pass it, and the volley ends with its last shot.
    for (int f = 0; f < 28; ++f) b->handleProjectile(kFrame);
    EXPECT_TRUE(b->volleyActive) << "a second of life";
    for (int f = 0; f < 3; ++f) b->handleProjectile(kFrame);
    EXPECT_FALSE(b->projectiles[1].active);
    EXPECT_FALSE(b->projectiles[2].active);
    EXPECT_FALSE(b->volleyActive);
}

TEST_F(BeastBossTest, AttackCriesTakeTheTwoHandlesInTurn) {
    SGameImports record = gameImports();
    record.isSfxActive = anyHandlePlays;
    record.killSfx = recordKill;
    setGameImports(record);
    killed.clear();
    CBeastBoss* b = boss(at(-20), 20.0f);
    CBeastBoss::hAttackSfx[0] = 101;
    CBeastBoss::hAttackSfx[1] = 202;
    CBeastBoss::ptr = 0;
    // A cry first switches ptr to the other handle and then stops what plays there. From ptr 0 the
    // three cries use 1, 0 and 1, so they stop 202, 101 and then 303.
    b->say(5);
    EXPECT_EQ(CBeastBoss::ptr, 1) << "the first cry takes the second handle";
    CBeastBoss::hAttackSfx[1] = 303;  // the first cry, still playing
    b->say(22);
    EXPECT_EQ(CBeastBoss::ptr, 0);
    b->say(6);
    EXPECT_EQ(CBeastBoss::ptr, 1);
    ASSERT_EQ(killed.size(), 3u);
    EXPECT_EQ(killed[0], 202);
    EXPECT_EQ(killed[1], 101);
    EXPECT_EQ(killed[2], 303) << "the third cry cuts the first";
}

TEST_F(BeastBossTest, TheHurtFlashFadesOverFourTenthsOfASecond) {
    CBeastBoss* b = boss(at(-20), 20.0f);
    SDamageInfo d;
    d.damageType = kDamageBullet;
    d.amount = 1.0f;
    b->getHurt(d);
    EXPECT_FLOAT_EQ(0.5f * b->hurtFlashTime, 0.2f);
    for (int f = 0; f < 6; ++f) b->process(kFrame);
    // Six frames are 0.2 seconds, so 0.4 falls to 0.2 and its half to 0.1. Six more bring it to
    // zero.
    EXPECT_NEAR(0.5f * b->hurtFlashTime, 0.1f, 1e-4f);
    for (int f = 0; f < 6; ++f) b->process(kFrame);
    EXPECT_NEAR(b->hurtFlashTime, 0.0f, 1e-5f);
}

TEST_F(BeastBossTest, ItsCeilingAndMotionStateAreArchivedFromVersionTwoOn) {
    struct SVersionGuard {
        // The version is shared by the whole class, so the guard puts the old value back when the
        // test ends, even if a check fails.
        int saved = CBeastBoss::fileVersion;
        ~SVersionGuard() { CBeastBoss::fileVersion = saved; }
    } guard;
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        CBeastBoss::fileVersion = version;
        CBeastBoss written;
        snprintf(written.name, sizeof written.name, "mutant");
        written.ceilingYPos = 18.5f;
        COutStreamMemory out;
        written.save(out);
        // The archive is searched as text, cut to the bytes written, since the buffer need not end
        // in a zero.
        const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
        EXPECT_EQ(text.find("ceilingYPos") != std::string::npos, version >= 2);
        EXPECT_EQ(text.find("motion state") != std::string::npos, version >= 2);
        CBeastBoss read;
        CInStreamMemory in(out.getBuffer(), int(out.getHighWater()));
        read.load(in);
        EXPECT_STREQ(read.name, "mutant");
        // A version 1 archive has no ceiling, so the newly made boss keeps its 0; from version 2
        // on, 18.5 comes back.
        EXPECT_FLOAT_EQ(read.ceilingYPos, version >= 2 ? 18.5f : 0.0f);
    }
}
