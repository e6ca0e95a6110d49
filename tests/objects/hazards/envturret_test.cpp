// The built-in turret: the burst the first hero's distance starts, a fire
// rate of 0, one-frame bursts, the flash only with a shot, the laser's four
// damage rays and its spin, the guns' bullets, the hits it ignores, its
// destruction, and its laser loop falling silent.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "objects/envturret/beam.h"
#include "objects/envturret/envturret.h"
#include "runtime/math/mathutil.h"
#include "tests/objects/hazards/hazards_fixture.h"

namespace {

using hazardtest::Figure;
using hazardtest::HazardsTest;
using hazardtest::log;
using machinestest::recorder;

constexpr float kPi = 3.14159265f;

// Registers the turret's models by name before a test builds a turret, so setup finds them. The
// part names differ between models: the broken part is "turret_broken" in the first and
// "broken_turret" in the next two, and the third calls its whole part "intact".
class EnvTurretTest : public HazardsTest {
protected:
    void SetUp() override {
        HazardsTest::SetUp();
        provideParts("gun_turret.smf", {"turret", "turret_broken"});
        provideParts("gun_turret1.smf", {"turret", "broken_turret"});
        provideParts("gun_turret2.smf", {"intact", "broken_turret"});
        provideParts("newflash.smf", {"flash"});
        provideParts("muzzleflashblue.smf", {"flash"});
    }
    // A set-up turret of the type at the origin facing +z, its burst and
    // pause as given, the hero 10 units ahead.
    std::unique_ptr<CEnvTurret> turret(int type, float rate, float on = 1.0f, float off = 0.0f) {
        // The order matters: the type and timings are written and the turret is placed before
        // setUpActor runs. The hero moves in last, so during setup he still stands 1000 units off,
        // where the fixture put him.
        auto t = std::make_unique<CEnvTurret>();
        snprintf(t->name, sizeof t->name, "gun");
        t->type = type;
        t->fireRate = rate;
        t->fireOnTime = on;
        t->fireOffTime = off;
        place(*t, CVector(0, 0, 0));
        setUpActor(*t);
        hero.put(CVector(0, 0, 10));
        return t;
    }
};

// Distances run along x although the turret faces +z, so heading plays no part. 30 units starts a
// burst and 30.01 does not. In the last case a second hero stands 1 unit away, yet the first at
// 100 keeps the turret idle. The off time of 0 lets a single frame decide.
TEST_F(EnvTurretTest, OnlyTheFirstHeroWithinTheAlertDistanceStartsABurst) {
    const struct Case {
        float first, second;
        bool bursts;
    } cases[] = {{30.0f, 100.0f, true}, {30.01f, 100.0f, false}, {100.0f, 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        auto t = turret(0, 0.0f);
        Figure other;
        other.put(CVector(c.second, 0, 0));
        hero.put(CVector(c.first, 0, 0));
        gHeroList[1] = &other;
        gHeroCount = 2;
        t->process(kFrame);
        EXPECT_EQ(t->state == CEnvTurret::kFiring, c.bursts);
        // The second figure lives on this loop's stack, so its list entry must go before the
        // figure does, or the global list would keep a dangling pointer.
        gHeroList[1] = nullptr;
        gHeroCount = 1;
    }
}

// 90 frames of 1/30 s make three seconds. Half a second on and half off is a one-second cycle, so
// about three bursts fit, and asking for two leaves room for frame rounding. Comparing with the
// previous state counts entries into firing, not frames spent there.
TEST_F(EnvTurretTest, AFireRateOfZeroNeverShootsYetTheLaserStillAlternatesSpinsAndPlaysItsStart) {
    auto t = turret(CEnvTurret::kLaser, 0.0f, 0.5f, 0.5f);
    int bursts = 0;
    int last = t->state;
    for (int i = 0; i < 90; ++i) {
        t->process(kFrame);
        if (t->state == CEnvTurret::kFiring && last != CEnvTurret::kFiring) ++bursts;
        last = t->state;
        EXPECT_FALSE(t->flashOn);
    }
    EXPECT_GE(bursts, 2);
    EXPECT_TRUE(log().damage.empty());
    EXPECT_NE(t->orient.y, 0.0f);
    EXPECT_GE(startedCount("weapSfxLaser-start.wav"), 1);
    // The start sound belongs to the burst but the loop needs a shot, so a rate of 0 gives the
    // first without the second.
    EXPECT_EQ(startedCount("weapSfxLaser-loop.wav"), 0);
}

TEST_F(EnvTurretTest, ABurstOfZeroSecondsLastsOneFrameAndFiresAtMostOnce) {
    auto t = turret(0, 100.0f, 0.0f, 1.0f);
    // Both timers are preset to a full second: the pause of 1 s is already used up, and a shot is
    // long overdue at 100 a second.
    t->offTimer = 1.0f;
    t->fireTimer = 1.0f;
    t->process(kFrame);  // the pause ends
    ASSERT_EQ(t->state, CEnvTurret::kFiring);
    t->process(kFrame);  // the burst's one frame
    EXPECT_EQ(t->state, CEnvTurret::kIdle);
    // One frame of 1/30 s spans more than three intervals of 1/100 s, yet a single bullet is
    // logged: overdue shots are not made up within a frame.
    EXPECT_EQ(log().bullets.size(), 1u);
}

// At 10 shots a second the interval is 0.1 s, about three frames. Float rounding may push a shot
// to the fourth frame, so 60 frames give between 60/4 = 15 and 60/3 = 20 flashes.
TEST_F(EnvTurretTest, TheFlashIsOnExactlyInTheFramesWithAShot) {
    auto t = turret(0, 10.0f, 100.0f);
    int flashes = 0;
    for (int i = 0; i < 60; ++i) {
        // Growth of the bullet log over one process call is the independent sign of a shot against
        // which flashOn is checked.
        const size_t before = log().bullets.size();
        t->process(kFrame);
        const bool shot = log().bullets.size() != before;
        EXPECT_EQ(t->flashOn, shot) << "frame " << i;
        flashes += shot;
    }
    EXPECT_GE(flashes, 15);
    EXPECT_LE(flashes, 20);
}

TEST_F(EnvTurretTest, TheGunsShootOneToTwoDamageTracersFromTheirMuzzles) {
    const struct Case {
        int type;
        size_t bullets;
        unsigned head, glow;
        float muzzleY;
    } cases[] = {{CEnvTurret::kSingleGun, 1, 0x3FF9DF00u, 0xFFFF8040u, 0.0f},
                 {CEnvTurret::kTwinGun, 2, 0x3F1A33CDu, 0xFF1A33CDu, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The log outlives the loop pass, so it is emptied here; otherwise the twin gun's two
        // bullets would be counted on top of the single gun's one.
        log() = hazardtest::Log();
        auto t = turret(c.type, 1.0f);
        // Calling fire directly bypasses the burst state and timers, so exactly one shot is
        // examined.
        t->fire();
        ASSERT_EQ(log().bullets.size(), c.bullets);
        for (const hazardtest::Bullet& b : log().bullets) {
            EXPECT_EQ(b.hit.damageType, kDamageBullet);
            EXPECT_EQ(b.hit.weaponType, 11);
            EXPECT_GE(b.hit.amount, 1.0f);
            EXPECT_LE(b.hit.amount, 2.0f);
            EXPECT_EQ(b.hit.attacker, t.get());
            EXPECT_EQ(b.head, c.head);
            EXPECT_NEAR(b.direction.z, 1.0f, 1e-5f);
        }
        EXPECT_NEAR(log().bullets[0].start.y, c.muzzleY, 1e-5f);
        // One glow is expected per shot, not per barrel: the twin gun logs two bullets but still
        // one glow.
        ASSERT_EQ(log().glows.size(), 1u);
        EXPECT_EQ(log().glows[0].colour, c.glow);
        EXPECT_TRUE(t->flashOn);
    }
}

TEST_F(EnvTurretTest, EachLaserBeamDealsItsDamageOnceAShotAlongItsSlantedRay) {
    auto t = turret(CEnvTurret::kLaser, 60.0f);
    t->damageStrength = 40.0f;
    // Forcing the firing state and an overdue timer makes the very first frame shoot. At rate 60
    // that frame covers two intervals, but four records, one a beam, show that one shot was dealt.
    t->state = CEnvTurret::kFiring;
    t->fireTimer = 1.0f;
    t->process(kFrame);
    ASSERT_EQ(log().damage.size(), 4u);
    for (int b = 0; b < 4; ++b) {
        const hazardtest::Damage& d = log().damage[size_t(b)];
        EXPECT_EQ(d.hit.damageType, kDamageFire);
        EXPECT_EQ(d.hit.weaponType, 8);
        EXPECT_FLOAT_EQ(d.hit.amount, 40.0f);
        EXPECT_TRUE(d.query.stopAtFirstHit);
        EXPECT_TRUE(d.query.isActorIgnored(t.get()));
        // The ray falls 20 units while running 20 sideways, a slope of 45 degrees and a length of
        // about 28.3. The sideways part is measured as a length because the spin changes its x and
        // z shares.
        const CVector run = d.query.rayEnd - d.query.rayStart;
        EXPECT_NEAR(run.y, -20.0f, 1e-4f);
        EXPECT_NEAR(std::sqrt(run.x * run.x + run.z * run.z), 20.0f, 1e-4f);
    }
    EXPECT_EQ(startedCount("weapSfxLaser-loop.wav"), 1);
}

// 300 degrees a second is 5 degrees a frame. The steps are wrapped and summed one by one because
// the total, about 5.24 radians, exceeds half a turn: wrapping just the end minus the start would
// read as -60 degrees.
TEST_F(EnvTurretTest, ALaserTurretSpinsThreeHundredDegreesASecondAtSixtyFrames) {
    auto t = turret(CEnvTurret::kLaser, 0.0f, 100.0f);
    t->process(1.0f / 60.0f);  // the burst starts
    const float start = t->orient.y;
    float turned = 0.0f, last = start;
    for (int i = 0; i < 60; ++i) {
        t->process(1.0f / 60.0f);
        turned += wrapPi(t->orient.y - last);
        last = t->orient.y;
    }
    EXPECT_NEAR(turned, 300.0f * kPi / 180.0f, 1e-3f);
}

// The last two cases differ solely in weapon type, 12 against 11, so the weapon alone decides that
// the first is ignored. All cases share one turret, hence the hit points are read afresh before a
// hit.
TEST_F(EnvTurretTest, OwnShotsRefusedHitsTheIgnoredWeaponAndHitsWhenDeadLeaveItsHitPoints) {
    auto t = turret(0, 0.0f);
    Figure shooter;
    const struct Case {
        SDamageInfo hit;
        bool counts;
    } cases[] = {
        {hitOf(kDamageBullet, 10, t.get()), false},
        {hitOf(kDamageRefused, 10, &shooter), false},
        {hitOf(kDamageBullet, 10, &shooter, 12), false},
        {hitOf(kDamageBullet, 10, &shooter, 11), true},
    };
    for (const Case& c : cases) {
        SDamageInfo hit = c.hit;
        const float before = t->hitPoints;
        t->getHurt(hit);
        EXPECT_EQ(t->hitPoints != before, c.counts);
    }
    // 1000 points destroy the turret; a further 10 must then leave the remaining hit points
    // exactly as they were.
    SDamageInfo kill = hitOf(kDamageBullet, 1000, &shooter);
    t->getHurt(kill);
    const float dead = t->hitPoints;
    SDamageInfo more = hitOf(kDamageBullet, 10, &shooter);
    t->getHurt(more);
    EXPECT_EQ(t->hitPoints, dead);
}

TEST_F(EnvTurretTest, DestroyedItShowsItsBrokenPartPlaysItsDeathEffectAndNeverFiresAgain) {
    auto t = turret(0, 30.0f);
    ASSERT_GE(t->intactPart, 0);
    ASSERT_GE(t->brokenPart, 0);
    EXPECT_TRUE(t->model.getPartStatus(t->intactPart));
    EXPECT_FALSE(t->model.getPartStatus(t->brokenPart));
    Figure shooter;
    SDamageInfo kill = hitOf(kDamageBullet, 100, &shooter);
    t->getHurt(kill);
    EXPECT_FALSE(t->model.getPartStatus(t->intactPart));
    EXPECT_TRUE(t->model.getPartStatus(t->brokenPart));
    ASSERT_EQ(log().effectCount("turretexplosion.fx"), 1);
    // The turret stands at the origin facing +z, so z = -1 puts the explosion one unit behind its
    // centre.
    EXPECT_NEAR(log().effects.back().at.z, -1.0f, 1e-6f);
    // The hero is still 10 units ahead, inside the alert distance, and a second at 30 shots a
    // second would log bullets from a working turret, so the silence comes from its destruction.
    frames(*t, 30);
    EXPECT_TRUE(log().bullets.empty());
}

TEST_F(EnvTurretTest, TheLaserLoopStopsWhenTheTurretIsDestroyedLeavesProcessingOrGoes) {
    Figure shooter;
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto t = turret(CEnvTurret::kLaser, 60.0f, 100.0f);
        frames(*t, 3);
        // The handle is copied out because the third way destroys the turret, after which its
        // field can no longer be read.
        const int loop = t->laserLoopSfx;
        ASSERT_NE(loop, 0);
        ASSERT_TRUE(recorder().playing.count(loop));
        if (way == 0) {
            // The three ways are a fatal hit, leaving processing while intact, and destruction of
            // the object itself. Whoever adds another way for a turret to go must silence the loop
            // there too.
            SDamageInfo kill = hitOf(kDamageBullet, 1000, &shooter);
            t->getHurt(kill);
        } else if (way == 1) {
            t->stopProcessing(kStopProcessingOutOfRange);
        } else {
            t.reset();
        }
        EXPECT_FALSE(recorder().playing.count(loop));
    }
}

TEST_F(EnvTurretTest, ATypeOutsideTheThreeNeverShoots) {
    auto t = turret(5, 60.0f, 100.0f);
    frames(*t, 30);
    // Guns log bullets and the laser logs damage, so both logs must stay empty to show that type 5
    // took neither path.
    EXPECT_TRUE(log().bullets.empty());
    EXPECT_TRUE(log().damage.empty());
}

TEST(BeamRibbon, FacesTheEyeWithItsHalfWidthOnEachSide) {
    SD3DLVertex v[4];
    // The beam rises 10 units along y and the eye looks from +z. Corners 0 and 3 lie across the
    // beam, 2 x 0.5 = 1 apart; corner 0 is at the beam's end and corner 1 at its start.
    buildBeamRibbon(CVector(0, 0, 0), CVector(0, 10, 0), CVector(0, 5, 20), 0.5f, 0xFF999999u, v);
    // Seen from +z the side runs along x.
    EXPECT_NEAR(std::fabs(v[0].x - v[3].x), 1.0f, 1e-6f);
    EXPECT_NEAR(v[0].y, 10.0f, 1e-6f);
    EXPECT_NEAR(v[1].y, 0.0f, 1e-6f);
    EXPECT_EQ(v[0].z, 0.0f);
    EXPECT_EQ(v[2].color, 0xFF999999u);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[2].v, 1.0f);
    // Looking straight along the beam leaves it without width, not broken.
    buildBeamRibbon(CVector(0, 0, 0), CVector(0, 0, 10), CVector(0, 0, 30), 0.5f, 0, v);
    // Beam and eye share one line, so no sideways direction exists. Dividing by a zero length
    // would give NaN or infinity, which isfinite catches.
    for (const SD3DLVertex& x : v) EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y));
}

}  // namespace
