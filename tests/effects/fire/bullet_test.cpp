// Bullets and rockets: speeds, the wall found at launch, the actors along
// each frame's step, the impact by ground type and the shot's sounds.
#include <gtest/gtest.h>

#include <memory>

#include "characters/character/character.h"
#include "effects/fire/bullet.h"
#include "effects/fire/fire.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/effects/fire/fire_fixture.h"
#include "tests/effects/particles/effects_fixture.h"

namespace {

using firetest::CTarget;
using firetest::FireTest;
using fxtest::debugTextOf;

// Gives the tests a hero of their own in gHeroList[0], so that a shot can be the hero's or
// another's just by the attacker passed to fire(). fire() puts one shot into the pool and frames()
// then moves it along.
class BulletTest : public FireTest {
protected:
    CCharacter* savedHero = nullptr;
    std::unique_ptr<CTestCharacter> hero;
    void SetUp() override {
        FireTest::SetUp();
        savedHero = gHeroList[0];
        hero = std::make_unique<CTestCharacter>();
        gHeroList[0] = hero.get();
    }
    // The list gets its former hero back before the fixture's own character is destroyed, or
    // gHeroList[0] would be left pointing at a dead object.
    void TearDown() override {
        gHeroList[0] = savedHero;
        FireTest::TearDown();
    }
    // A shot from the origin along +x of an ammunition type by an attacker.
    CBullet& fire(int ammo, CVorakActor* attacker, bool stops = false, CVector dir = CVector(1, 0, 0)) {
        SDamageInfo d;
        d.damageType = kDamageBullet;
        d.weaponType = ammo;
        d.attacker = attacker;
        d.origin = CVector(0, 0, 0);
        d.stopped = stops;
        CVector muzzle(0, 0, 0);
        SFirePools& p = firePools();
        // Read before the launch, because createBullet moves nextBullet on. The reference returned
        // is to the pool's slot, not to a copy, so a later shot that takes the same slot shows
        // through it.
        const int slot = p.nextBullet;
        gFire->createBullet(&muzzle, &dir, &d, 0xFFFFFFFF, 0x00FFFFFF, 0.05f);
        return p.bulletList[slot];
    }
    // Each pass moves the shots on by frameSeconds, 0.1 s unless a test changes it.
    void frames(int n) {
        for (int i = 0; i < n; ++i) gFire->process();
    }
};

TEST_F(BulletTest, EachKindOfShotFliesAtItsSpeed) {
    CTarget other;
    // The hero's shots start half as fast again as another's: 100 becomes 150, 300 becomes 450 and
    // 20 becomes 30. The rocket's gain is the same for both.
    struct Case {
        int ammo;
        bool byHero;
        float speed, gain;
    } const cases[] = {
        {0, false, 100, 0}, {0, true, 150, 0},   {16, false, 300, 0},
        {16, true, 450, 0}, {10, false, 20, 1.5f}, {10, true, 30, 1.5f},
    };
    for (const Case& c : cases) {
        CBullet& b = fire(c.ammo, c.byHero ? static_cast<CVorakActor*>(hero.get()) : &other);
        EXPECT_FLOAT_EQ(b.speed, c.speed) << c.ammo << " " << c.byHero;
        EXPECT_FLOAT_EQ(b.speedGain, c.gain);
        EXPECT_EQ(b.active, 1);
    }
    // A rocket gains 1.5 a second up to 125.
    CBullet& rocket = fire(10, &other);
    // Ten frames of 0.1 s make one second, so 20 + 1.5 = 21.5.
    frames(10);
    EXPECT_NEAR(rocket.speed, 21.5f, 1e-4f);
    CBullet& late = fire(10, &other);
    frameSeconds = 80.0f;  // one long frame: 20 + 120 would pass the top
    frames(1);
    EXPECT_FLOAT_EQ(late.speed, 125.0f);
}

TEST_F(BulletTest, TheHundredAndFirstShotTakesSlotZero) {
    CTarget other;
    // No frame runs here, so slot 0 still holds a live shot when the index wraps. The next shot
    // overwrites it, and its speed of 300 instead of 100 shows that the slot was filled anew.
    for (int i = 0; i < kMaxBullets; ++i) fire(0, &other);
    EXPECT_EQ(firePools().nextBullet, 0);
    CBullet& again = fire(16, &other);
    EXPECT_EQ(&again, &firePools().bulletList[0]);
    EXPECT_FLOAT_EQ(again.speed, 300.0f);
    EXPECT_EQ(firePools().nextBullet, 1);
}

TEST_F(BulletTest, AShotPassesThroughThreeActorsInOneFrameHurtingEachOnceWithOneAttack) {
    CTarget other;
    // The three lie 0, 0.2 and 0.1 off the line of fire, each within its radius of 0.3, and all
    // inside the first frame's step.
    CTarget* a = target(CVector(1.0f, 0.0f, 0), 0.3f);
    CTarget* b = target(CVector(1.8f, 0.2f, 0), 0.3f);
    CTarget* c = target(CVector(2.6f, -0.1f, 0), 0.3f);
    CBullet& shot = fire(0, &other);
    const int id = shot.damage.attackId;
    frames(1);  // 10 units in 0.1 s
    for (CTarget* t : {a, b, c}) {
        ASSERT_EQ(t->hits.size(), 1u);
        EXPECT_EQ(t->hits[0].attackId, id);
        EXPECT_EQ(t->hits[0].hitPart, 7);
        // Its own hit point, in its body frame: where the line enters it.
        const float dy = 0.0f - t->location.y;
        EXPECT_NEAR(t->hits[0].hitPoint.y, dy, 1e-4f);
        // For b, 0.2 off the line, this is -sqrt(0.09 - 0.04), about -0.224: the near side of the
        // sphere, hence the minus sign.
        EXPECT_NEAR(t->hits[0].hitPoint.x, -std::sqrt(0.09f - dy * dy), 1e-3f);
    }
    EXPECT_EQ(shot.active, 1);  // none of them stopped it
    // The shot is already beyond them, so the total must stay at three.
    frames(3);
    EXPECT_EQ(a->hits.size() + b->hits.size() + c->hits.size(), 3u);
}

TEST_F(BulletTest, ARocketStopsAndExplodesAtTheFirstActor) {
    CTarget other;
    // a spans 0.2 to 0.8 along the line and b 0.68 to 1.08, so both lie within the rocket's step
    // of 2 units and the nearer entry point has to win.
    CTarget* a = target(CVector(0.5f, 0, 0), 0.3f);
    CTarget* b = target(CVector(0.58f + 0.3f, 0, 0), 0.2f);
    a->stops = true;
    CBullet& rocket = fire(10, &other, true);
    frames(1);  // 2 units
    ASSERT_EQ(a->hits.size(), 1u);
    EXPECT_TRUE(b->hits.empty());
    EXPECT_EQ(rocket.active, 0);
    const CExplosion& e = firePools().explosionList[0];
    EXPECT_EQ(e.kind, 2);
    EXPECT_FLOAT_EQ(e.radius, 10.0f);
    EXPECT_FLOAT_EQ(e.strength, 100.0f);
    // The hit is at a's near side, 0.5 - 0.3 = 0.2, which puts the blast at -1.8.
    EXPECT_NEAR(e.position.x, 0.2f - 2.0f, 1e-4f);  // 2 units back from the hit
    EXPECT_EQ(level.count("effect", "explosion.fx"), 1);
    EXPECT_EQ(level.count("sfx", "explode?.wav @ 6.0"), 1);
    EXPECT_EQ(level.count("shake"), 1);
}

TEST_F(BulletTest, TheAttackerInThePathIsSpared) {
    // The shot crosses the shooter's own sphere first and must go on through it to reach the
    // target behind.
    CTarget* shooter = target(CVector(1.0f, 0, 0), 0.5f);
    CTarget* behind = target(CVector(3.0f, 0, 0), 0.5f);
    fire(0, shooter);
    frames(1);
    EXPECT_TRUE(shooter->hits.empty());
    EXPECT_EQ(behind->hits.size(), 1u);
}

TEST_F(BulletTest, TheWallFoundAtLaunchEndsTheShotWithDebrisByItsGroundType) {
    CTarget other;
    level.wall = true;
    level.wallX = 25.0f;
    // ground type -> the debris thrown (type and count), 0 none.
    struct Case {
        int ground;
        int debrisType, count;
    } const cases[] = {
        {0, 0, 0}, {2, 13, 2}, {5, 13, 2}, {3, 11, 1}, {17, 11, 1}, {6, 17, 1},
        {11, 7, 1}, {16, 7, 1}, {13, 17, 1}, {7, 5, 1}, {12, 5, 1}, {18, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the counts below are of this shot alone.
        level.calls.clear();
        level.wallGround = c.ground;
        CBullet& b = fire(0, &other);
        // Checked before any frame has run: the end point is already settled by the launch.
        EXPECT_FLOAT_EQ(b.end.x, 25.0f);
        EXPECT_EQ(b.marksSurface, 1);
        // At 10 units a frame the third step would reach 30, so the position checked below also
        // shows that the shot is held at the wall's 25.
        const std::string text = debugTextOf([&] { frames(3); });
        EXPECT_EQ(b.active, 0) << c.ground;
        EXPECT_FLOAT_EQ(b.position.x, 25.0f);
        EXPECT_EQ(level.count("debris"), c.count) << c.ground;
        for (const auto& call : level.calls)
            if (call.what == "debris") {
                EXPECT_EQ(call.type, c.debrisType) << c.ground;
            }
        // Types 0 and 18 both throw nothing, but only 18 is reported as unknown.
        EXPECT_EQ(text.find("groundType: 18 Unknown") != std::string::npos, c.ground == 18) << text;
    }
    // A part flagged 0x800 takes no bullet holes.
    level.wallFlags = 0x800;
    EXPECT_EQ(fire(0, &other).marksSurface, 0);
}

TEST_F(BulletTest, AShotEndingInAnActorOfFleshThrowsNothing) {
    CTarget other;
    CTarget* t = target(CVector(2.0f, 0, 0), 0.5f);
    t->stops = true;
    CBullet& b = fire(0, &other);
    frames(1);
    EXPECT_EQ(t->hits.size(), 1u);
    EXPECT_EQ(b.active, 0);
    // A wall of the same type 16 throws one piece of debris 7 in the table above, so it is the
    // actor that makes the difference.
    EXPECT_EQ(level.count("debris"), 0);  // the target is ground type 16
}

TEST_F(BulletTest, ConcreteRicochetsThreeTimesInTenAndAtMostThreePlayAtOnce) {
    CVector p(0, 0, 0), n(-1, 0, 0);
    int ricochets = 0;
    for (int i = 0; i < 1000; ++i) {
        // The calls are not cleared between throws, since the debris is totalled at the end; this
        // marks where the current throw's calls begin.
        const size_t before = level.calls.size();
        throwDebris(p, n, 2, 0);
        for (size_t k = before; k < level.calls.size(); ++k)
            ricochets += level.calls[k].what == "sfx" && level.calls[k].name == "ric-mt0?.wav @4.000000";
        int playing = 0;
        for (int h : level.liveSounds) playing += h > 0;
        ASSERT_LE(playing, 3) << i;
    }
    // About 300 are expected of 1000; the margin of 45 is some three standard deviations.
    EXPECT_GE(ricochets, 255);
    EXPECT_LE(ricochets, 345);
    // Two pieces for each of the 1000 throws, whether or not it ricochets.
    EXPECT_EQ(level.count("debris"), 2000);
}

TEST_F(BulletTest, ARocketAtTheWallExplodesFiveUnitsBeforeItSparingTheHero) {
    level.wall = true;
    level.wallX = 3.0f;
    CBullet& rocket = fire(10, hero.get(), true);
    EXPECT_EQ(level.count("effect", "rocketTrail.fx"), 1);
    frames(2);  // 30 units a second: past the wall
    EXPECT_EQ(rocket.active, 0);
    const CExplosion& e = firePools().explosionList[0];
    // Five units back from a wall at 3 is -2, behind the muzzle; from an actor the rocket backs
    // off only 2.
    EXPECT_NEAR(e.position.x, 3.0f - 5.0f, 1e-4f);
    EXPECT_EQ(e.kind, 2);  // spares the hero
    EXPECT_EQ(level.count("debris"), 0);
    EXPECT_GE(level.count("glow"), 1);
}

TEST_F(BulletTest, AShotThatMeetsNothingEndsAtAThousandUnits) {
    CTarget other;
    CBullet& b = fire(16, &other);
    EXPECT_FLOAT_EQ(b.end.x, 1000.0f);
    // With no wall met, the normal simply faces back along the shot.
    EXPECT_FLOAT_EQ(b.endNormal.x, -1.0f);
    EXPECT_EQ(b.marksSurface, 0);
    // At 30 units a frame, 33 frames reach 990; the next would reach 1020 and is cut to 1000.
    frames(33);
    EXPECT_EQ(b.active, 1);
    frames(1);
    EXPECT_EQ(b.active, 0);
    EXPECT_FLOAT_EQ(b.position.x, 1000.0f);
}

TEST_F(BulletTest, AtMostThreeFlyBysPlay) {
    CTarget other;
    level.listenerNear = true;
    for (int i = 0; i < 5; ++i) fire(0, &other, false, CVector(0, 0, 1));
    frames(1);
    EXPECT_EQ(level.count("sfx", "bullet-by?.wav"), 3);
    frames(1);  // the same three still play
    // The count runs on from the first frame, so an unchanged 3 means that no further sound was
    // started.
    EXPECT_EQ(level.count("sfx", "bullet-by?.wav"), 3);
}

}  // namespace
