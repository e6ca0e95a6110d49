// The gun emplacement: the magazine and its reload, turning to the aim at
// 90 degrees a second before it fires, the targeting rules, a character
// behind a wall, frozen enemies, the hits it ignores, destruction and a
// destroyed flame thrower's flame, a fire rate of 0, and the sound ring.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "anim/skeletal/skeletal.h"
#include "objects/turret/turret.h"
#include "runtime/math/mathutil.h"
#include "runtime/memory/aram.h"
#include "tests/objects/hazards/hazards_fixture.h"
#include "tests/support/anim_fixture.h"

namespace {

using hazardtest::Figure;
using hazardtest::HazardsTest;
using hazardtest::log;
using machinestest::recorder;

// Runs gun turrets step by step against figures placed around the origin and checks whom they aim
// at, when they fire and how they are destroyed. SetUp builds a small skeleton and model in memory
// and clears the sound ring that turrets share. The helpers list characters in log().nearby, where
// the turret finds its candidates, and process then picks a target, turns and fires. Bullets,
// effects, explosions and sounds end up in the shared log and recorder, which the tests compare. A
// test may replace log().collide to decide which queries hit something.
constexpr float kPi = 3.14159265f;
constexpr float kStep = 0.0625f;  // steps that add up to whole seconds exactly

// The turret's skeleton (root, swivel, barrel01, tip) and its six parts.
void provideTurretModel() {
    skb::Skeleton s;
    // Each bone names its parent by index, with -1 for the root, so the four form one chain and
    // turning the swivel carries the barrel and the tip with it.
    s.bones = {{"root", -1}, {"swivel", 0}, {"barrel01", 1}, {"tip", 2}};
    s.states = {"idle", "fire"};
    for (int state = 0; state < 2; ++state) {
        skb::Motion m;
        m.name = state ? "fire" : "idle";
        m.state = state;
        // Frames count from 0, so the exit frame 10 is the last of the 11. The four tracks below
        // match the four bones.
        m.frameCount = 11;
        m.exitFrame = 10;
        m.end = {0, 1, 0, 0, 0, 0};
        m.tracks.resize(4);
        s.motions.push_back(m);
    }
    // The skeleton is loaded first because the model refers to it by name. A failed ASSERT leaves
    // only this function; SetUp runs on, and googletest then skips the test body.
    ASSERT_NE(animtest::loadSkeleton(s, "turret.skl"), nullptr);
    bfm::Model m;
    m.skeleton = "turret.skl";
    m.materials.resize(1);
    m.boneOrigins = {{0, 0, 0}, {0, 1, 0}, {0, 0.5f, 0}, {0, 0, 1}};
    // The number is an index into the bones above. Only the base hangs on the root, so it stays
    // still while the other parts turn with the swivel.
    const struct {
        const char* name;
        int bone;
    } parts[] = {{"part_base", 0}, {"part_barrel", 2}, {"part_body", 1},
                 {"part_canister", 1}, {"part_pitch", 2}, {"part_box", 1}};
    bfm::Lod lod;
    for (const auto& p : parts) {
        bfm::Part part;
        part.name = p.name;
        part.bone = p.bone;
        part.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        m.parts.push_back(part);
        bfm::Packet packet;
        // The part has just been added, so its index is the size less one: the first part gets 0.
        packet.part = int32_t(m.parts.size() - 1);
        bfm::addRigidBox(packet, p.bone, part.box);
        lod.packets.push_back(packet);
    }
    m.lods = {lod};
    ASSERT_NE(animtest::loadModel(m, "turret.dfm"), nullptr);
}

class TurretTest : public HazardsTest {
protected:
    // Owns the figures for the length of a test, since log().nearby and a turret's target hold
    // only plain pointers to them.
    std::vector<std::unique_ptr<Figure>> people;
    static void SetUpTestSuite() {
        // This function hides the base's function of the same name, so the base has to be called
        // by hand. The scratch memory is made only if no earlier suite in the process has done so.
        HazardsTest::SetUpTestSuite();
        initSkeletalSystem();
        if (!gScratchMemory) initScratchMemory();
    }
    void SetUp() override {
        HazardsTest::SetUp();
        provideTurretModel();
        provideBox("bullet.smf", -0.05f, -0.05f, -0.05f, 0.05f, 0.05f, 0.05f);
        // The ring is static and outlives each turret, so handles left by one test would otherwise
        // be stopped in the next.
        for (int& h : CTurret::soundRing) h = 0;
        CTurret::soundRingSlot = 0;
    }
    void TearDown() override {
        // The order is the reverse of SetUp: the figures go first, then the skeletons, and the
        // base fixture last.
        people.clear();
        resetSkeletonManager();
        HazardsTest::TearDown();
    }
    // Rule 4 accepts the hero as well as other characters, so tests that are not about the rule
    // can use either as a target.
    std::unique_ptr<CTurret> turret(int turretClass = CTurret::kSentry, int rule = 4) {
        auto t = std::make_unique<CTurret>();
        snprintf(t->name, sizeof t->name, "turret");
        // The class and the rule are set before setUpActor, so the turret is set up as the kind
        // the test asked for.
        t->turretClass = turretClass;
        t->turretTargettingParam = rule;
        place(*t, CVector(0, 0, 0));
        setUpActor(*t);
        return t;
    }
    // A character standing at a point of the scene's neighbourhood.
    Figure* person(const CVector& at) {
        people.push_back(std::make_unique<Figure>());
        // The plain pointer stays valid when the vector grows, because growing moves the owning
        // pointers and not the figures.
        Figure* f = people.back().get();
        snprintf(f->name, sizeof f->name, "person%d", int(people.size()));
        f->put(at + CVector(0, 0.5f, 0));
        log().nearby.push_back(f);
        return f;
    }
    void seeHero(const CVector& at) {
        hero.put(at + CVector(0, 0.5f, 0));
        log().nearby.push_back(&hero);
    }
};

TEST_F(TurretTest, AFullMagazineFiresFiveShotsASecondApartThenReloadsForThreeSeconds) {
    auto t = turret();
    seeHero(CVector(0, 0, 8));
    std::vector<float> shots;
    float reloadAt = -1.0f;
    // Sixteen steps make a second, so this runs 12 s: one full magazine, the reload and the start
    // of the next burst.
    for (int i = 0; i < 16 * 12; ++i) {
        const size_t before = log().bullets.size();
        const int loads = startedCount("weapSfxSentry-load.wav");
        t->process(kStep);
        // The time at the start of the step. Only differences from the first shot are compared, so
        // the offset cancels out.
        const float now = float(i) * kStep;
        if (log().bullets.size() != before) shots.push_back(now);
        // The guard keeps the first reload only.
        if (startedCount("weapSfxSentry-load.wav") != loads && reloadAt < 0.0f) reloadAt = now;
    }
    ASSERT_GE(shots.size(), 7u);
    const float t0 = shots[0];
    // Five shots at 0 to 4 s, the reload at 5 s, one interval after the last shot, and three
    // seconds later the sixth shot at 8 s.
    const float expected[] = {0, 1, 2, 3, 4, 8, 9};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(shots[size_t(i)] - t0, expected[i]) << "shot " << i + 1;
    EXPECT_FLOAT_EQ(reloadAt - t0, 5.0f);
    EXPECT_EQ(startedCount("weapSfxSentry-activate.wav"), 1);
    // The bursts begin at 0 and 8 s after the first shot; a third, at 16 s, would lie beyond the
    // run.
    EXPECT_EQ(startedCount("weapSfxSentry-start.wav"), 2);  // each burst's first shot
    EXPECT_EQ(log().shells, int(log().bullets.size()));
    const hazardtest::Bullet& b = log().bullets[0];
    EXPECT_EQ(b.hit.damageType, kDamageBullet);
    EXPECT_EQ(b.hit.weaponType, 11);
    EXPECT_FLOAT_EQ(b.hit.weaponValue, 0.5f);
    EXPECT_EQ(b.head, 0x3FF9DF00u);
    EXPECT_FLOAT_EQ(b.width, 0.2f);
    EXPECT_GT(b.direction.z, 0.99f);
}

TEST_F(TurretTest, ItTurnsAtNinetyDegreesASecondAndFiresOnlyOnceWithinFiveDegrees) {
    auto t = turret();
    seeHero(CVector(8, 0, 0));  // a quarter turn to the side
    float last = t->currentHeading;
    bool fired = false;
    // Two seconds at most, where a quarter turn at full speed takes one.
    for (int i = 0; i < 16 * 2 && !fired; ++i) {
        t->process(kStep);
        fired = !log().bullets.empty();
        if (!fired) {
            // One step may turn by pi/2 * 0.0625, about 0.098 radians; the small addend allows for
            // rounding.
            EXPECT_LE(std::fabs(t->currentHeading - last), kPi / 2 * kStep + 1e-5f);
        }
        last = t->currentHeading;
    }
    ASSERT_TRUE(fired);
    // Five degrees in radians.
    EXPECT_LT(std::fabs(t->desiredHeading - t->currentHeading), 0.0872665f);
    EXPECT_NEAR(t->desiredHeading, kPi / 2, 0.02f);
    // From 0 to within 5 degrees of a quarter turn at 90 degrees a second.
    EXPECT_GE(startedCount("weapSfxSentry-rotate.wav"), 1);
}

TEST_F(TurretTest, TheTargetingRuleChoosesWhomItMayAim) {
    // The values are not flags that add up: 1 takes the other character and 2 the hero, yet 3
    // takes nobody. The hero is the nearer of the two, so under rule 1 he is refused and has not
    // merely lost on distance.
    const struct Case {
        int rule;
        int want;  // 0 nobody, 1 the other character, 2 the hero
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 2}, {7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The helpers append to this list, so without clearing it each case would still see the
        // characters of the one before.
        log().nearby.clear();
        auto t = turret(CTurret::kSentry, c.rule);
        seeHero(CVector(0, 0, 4));
        Figure* other = person(CVector(0, 0, 6));
        t->process(kStep);
        CCharacter* want = c.want == 0 ? nullptr : c.want == 1 ? static_cast<CCharacter*>(other) : &hero;
        EXPECT_EQ(t->target, want);
        EXPECT_EQ(t->active, want ? 1 : 0);
    }
}

TEST_F(TurretTest, ACharacterBehindAWallIsPassedOverForTheNearestVisibleOne) {
    auto t = turret();
    // The dead figure at 1 and the hidden one at 3 are nearer than the right answer at 7. The one
    // at 9 shows that the nearest of the rest is taken, not the last listed.
    Figure* hidden = person(CVector(0, 0, 3));
    Figure* farther = person(CVector(0, 0, 7));
    Figure* farthest = person(CVector(0, 0, 9));
    Figure* dead = person(CVector(0, 0, 1));
    dead->dead = 1;
    // Static, so the lambda can read it without a capture.
    static CVector wallFor;
    wallFor = hidden->boundsCentre;
    log().collide = [](CCollisionInfo& q) {
        // The wall exists only for a ray of purpose 1 that ends at the hidden figure's centre;
        // rays to the others pass.
        return q.purpose == 1 && (q.rayEnd - wallFor).length() < 1e-4f;
    };
    t->process(kStep);
    EXPECT_EQ(t->target, farther);
    (void)farthest;
}

TEST_F(TurretTest, FrozenEnemiesDropTheTargetWithTheDeactivationSound) {
    auto t = turret();
    seeHero(CVector(0, 0, 5));
    t->process(kStep);
    ASSERT_EQ(t->target, &hero);
    gGame->enemiesFrozen = 1;
    t->process(kStep);
    EXPECT_EQ(t->target, nullptr);
    EXPECT_EQ(t->active, 0);
    // The sound of going inactive is the same sample that marks a reload, so the count is 1
    // although no magazine was emptied.
    EXPECT_EQ(startedCount("weapSfxSentry-load.wav"), 1);
    t->process(kStep);
    EXPECT_EQ(startedCount("weapSfxSentry-load.wav"), 1);  // once, when it goes inactive
}

TEST_F(TurretTest, BreakableContactSoftBodyHitsAndItsOwnLeaveItsHitPoints) {
    auto t = turret();
    Figure shooter;
    // The first two hits are refused for their type, and the third, a plain bullet, because the
    // turret itself is the attacker.
    const struct Case {
        SDamageInfo hit;
        bool counts;
    } cases[] = {{hitOf(kDamageBreakable, 3, &shooter), false},
                 {hitOf(kDamageSoftBody, 3, &shooter), false},
                 {hitOf(kDamageBullet, 3, t.get()), false},
                 {hitOf(kDamageBullet, 3, &shooter), true}};
    for (const Case& c : cases) {
        // A copy, because getHurt writes the stopped mark into the hit and the cases are constant.
        SDamageInfo hit = c.hit;
        const float before = t->hitPoints;
        t->getHurt(hit);
        EXPECT_EQ(t->hitPoints != before, c.counts);
        EXPECT_EQ(hit.stopped, c.counts);
    }
}

TEST_F(TurretTest, DestroyedItExplodesThrowsFivePiecesKeepsItsBaseAndNoLongerCollides) {
    auto t = turret();
    // One step with the hero in view, so the turret is active when it is destroyed.
    seeHero(CVector(0, 0, 5));
    t->process(kStep);
    Figure shooter;
    SDamageInfo kill = hitOf(kDamageBullet, 10, &shooter);
    t->getHurt(kill);
    ASSERT_TRUE(t->destroyed());
    EXPECT_EQ(log().explosions, 1);
    // The order of the throws is compared too, and the base is not among them.
    const std::vector<int> thrown = {t->part[CTurret::kPartBarrel], t->part[CTurret::kPartCanister],
                                     t->part[CTurret::kPartBody], t->part[CTurret::kPartBox],
                                     t->part[CTurret::kPartPitch]};
    EXPECT_EQ(log().thrownParts, thrown);
    for (int s : t->sfx) EXPECT_EQ(s, 0);
    CCollisionInfo q;
    q.purpose = 5;
    q.setupRay(CVector(0, 0.5f, -5), CVector(0, 0.5f, 5));
    EXPECT_FALSE(t->collideWithMe(q));
    const size_t shots = log().bullets.size();
    // 40 steps are 2.5 s, longer than the second between two shots, so a working turret would have
    // fired.
    frames(*t, 40, kStep);
    EXPECT_EQ(log().bullets.size(), shots);
    SDamageInfo more = hitOf(kDamageBullet, 10, &shooter);
    t->getHurt(more);
    EXPECT_EQ(log().explosions, 1);
}

TEST_F(TurretTest, ADestroyedFlameThrowersFlameFollowsTheTipUntilItEnds) {
    auto t = turret(CTurret::kFlameThrower);
    seeHero(CVector(0, 0, 5));
    log().collide = [](CCollisionInfo& q) { return q.kind == kCollisionMovingSphere; };  // the flame reaches
    // The first effect may take up to 2 s of turning and aiming; the loop stops as soon as it is
    // recorded.
    for (int i = 0; i < 32 && log().effects.empty(); ++i) t->process(kStep);
    t->process(kStep);
    ASSERT_EQ(log().effectCount("flameThrower.fx"), 1);
    EXPECT_FALSE(log().damage.empty());  // the flame's sweep
    EXPECT_EQ(log().damage[0].hit.damageType, kDamageFire);
    EXPECT_FLOAT_EQ(log().damage[0].query.radius, 1.5f);
    Figure shooter;
    SDamageInfo kill = hitOf(kDamageBullet, 10, &shooter);
    t->getHurt(kill);
    hazardtest::Effect& flame = log().effects[0];
    // Moves the flame far off, so it can be back at the tip only if the destroyed turret put it
    // there in the next step.
    flame.at = CVector(100, 100, 100);
    t->process(kStep);
    const CVector tip = t->boneWorldPos(CTurret::turretTipBone);
    EXPECT_NEAR((log().effects[0].at - tip).length(), 0.0f, 1e-5f);
    log().running.clear();  // the flame has burnt out
    log().effects[0].at = CVector(100, 100, 100);
    t->process(kStep);
    // Once the effect no longer runs, the turret stops moving it, and the false position stays.
    EXPECT_EQ(log().effects[0].at.x, 100.0f);
}

TEST_F(TurretTest, AFireRateOfZeroOrLessNeverFires) {
    for (float rate : {0.0f, -1.0f}) {
        auto t = turret();
        t->fireRate = rate;
        seeHero(CVector(0, 0, 5));
        frames(*t, 16 * 3, kStep);
        EXPECT_TRUE(log().bullets.empty());
        // The magazine is still full: a rate of zero or less uses up no ammunition either.
        EXPECT_EQ(t->ammoCount, 5);
    }
}

TEST_F(TurretTest, TheSoundRingStopsTheOldestOfFiveWeaponSounds) {
    auto a = turret();
    auto b = turret();
    std::vector<int> handles;
    for (int i = 0; i < 6; ++i) {
        (i % 2 ? b : a)->startRingSfx("weapSfxSentry-start.wav", CTurret::kSfxStart);
        // Read at once, since the same turret's next start overwrites this entry.
        handles.push_back((i % 2 ? b : a)->sfx[CTurret::kSfxStart]);
    }
    EXPECT_EQ(recorder().killed, std::vector<int>{handles[0]});
    EXPECT_EQ(recorder().playing.size(), 5u);
}

}  // namespace
