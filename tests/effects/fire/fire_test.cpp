// The fire manager's pools and create operations: explosions as the callers
// start them, lightning bolts, muzzle flashes, the legacy operations and
// reset.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/weapon/gun.h"
#include "characters/weapon/weapinit.h"
#include "effects/fire/fire.h"
#include "runtime/base/frametime.h"
#include "tests/effects/fire/fire_fixture.h"

namespace {

using firetest::FireTest;

class FirePoolTest : public FireTest {};

TEST_F(FirePoolTest, AnExplosionTakesTheNextSlotWithItsEffectSoundAndShake) {
    CVector at(1, 2, 3);
    struct Case {
        float radius, strength;
        int kind;
        float radiusKept, strengthKept;
        int active, effects;
    } const cases[] = {
        {10, 100, 0, 10, 100, 1, 1},
        {0, 100, 2, 1, 100, 1, 1},  // radius 0 acts as 1
        {10, 500, 1, 0, 0, 0, 2},   // harmless: no damage pass, the debris effect too
    };
    for (const Case& c : cases) {
        level.calls.clear();
        // createExplosion moves nextExplosion on, so the slot it will fill has to be read first.
        const int slot = firePools().nextExplosion;
        gFire->createExplosion(&at, c.radius, c.strength, 0.0f, c.kind, CVector(0, 0, 0));
        const CExplosion& e = firePools().explosionList[slot];
        EXPECT_FLOAT_EQ(e.radius, c.radiusKept) << c.kind;
        EXPECT_FLOAT_EQ(e.strength, c.strengthKept);
        EXPECT_EQ(e.active, c.active);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_FLOAT_EQ(e.glowTime, 2.0f);
        EXPECT_EQ(level.count("effect"), c.effects);
        EXPECT_EQ(level.count("effect", "explosion.fx"), 1);
        EXPECT_EQ(level.count("sfx", "explode?.wav @ 6.0"), 1);
        ASSERT_EQ(level.count("shake"), 1);
        // The shake takes the caller's figures, not the slot's: the harmless case keeps 0 and 0 in
        // its slot but still shakes with 10 and 500.
        for (const auto& call : level.calls)
            if (call.what == "shake") {
                EXPECT_FLOAT_EQ(call.a, c.radius == 0 ? 1.0f : c.radius);
                EXPECT_FLOAT_EQ(call.b, c.strength);
            }
    }
    // The ten slots are a ring.
    for (int i = 0; i < 7; ++i) gFire->createExplosion(&at, 5, 5, 0, 0, CVector(0, 0, 0));
    // Three from the cases and seven here make ten, which brings the index back to 0.
    EXPECT_EQ(firePools().nextExplosion, 0);
}

TEST_F(FirePoolTest, AHarmlessExplosionWhileTheBreakersAreRestoredMakesNothing) {
    CVector at(0, 0, 0);
    gResettingBreakers = 1;
    gFire->createExplosion(&at, 10, 500, 0, 1, CVector(0, 0, 0));
    EXPECT_TRUE(level.calls.empty());
    EXPECT_EQ(firePools().nextExplosion, 0);
    gFire->createExplosion(&at, 10, 500, 0, 0, CVector(0, 0, 0));  // a damaging one still goes off
    gResettingBreakers = 0;
    EXPECT_EQ(firePools().nextExplosion, 1);
}

TEST_F(FirePoolTest, AHarmlessExplosionGlowsWithRadiusZeroAndADamagingOneFades) {
    CVector at(0, 0, 0);
    gFire->createExplosion(&at, 10, 500, 0, 1, CVector(0, 0, 0));
    gFire->createExplosion(&at, 10, 100, 0, 0, CVector(0, 0, 0));
    frameSeconds = 0.5f;
    gFire->process();
    std::vector<float> sizes;
    for (const auto& call : level.calls)
        if (call.what == "glow") sizes.push_back(call.a);
    // process() adds a glow for each slot, used or not, in slot order, so sizes[0] and sizes[1]
    // belong to the two explosions made above.
    ASSERT_EQ(sizes.size(), size_t(kMaxExplosions));
    EXPECT_FLOAT_EQ(sizes[0], 0.0f);    // harmless
    EXPECT_FLOAT_EQ(sizes[1], 200.0f);  // 20 x radius at the start
    // The glow starts with 2.0 s and the frame took 0.5 s, yet the size recorded in this frame was
    // still the full 20 x 10.
    EXPECT_FLOAT_EQ(firePools().explosionList[1].glowTime, 1.5f);
    EXPECT_EQ(firePools().explosionList[1].active, 0);  // its damage pass ran once
}

TEST_F(FirePoolTest, ALightningBoltLivesHalfASecondToASecondAndEqualEndsDrawNoSide) {
    CVector a(1, 1, 1), b(1, 1, 1);
    gFire->createLightningBolt2(&a, &b, 0, 0.5f, 0.25f);
    const CLightning& l = firePools().lightningList[0];
    EXPECT_EQ(l.active, 1);
    EXPECT_GE(l.life, 0.5f);
    EXPECT_LE(l.life, 1.0f);
    gFire->process();
    // Equal ends give no direction to build a side from; a zero vector must come out, not the NaN
    // of a division by a zero length.
    EXPECT_FLOAT_EQ(l.side.length(), 0.0f);
    EXPECT_FLOAT_EQ(l.midpoint.x, 1.0f);
    // With the 0.1 s frame already run this makes 1.1 s, past the longest life of 1.0 s, so the
    // bolt is over whatever life was drawn.
    frameSeconds = 1.0f;
    gFire->process();
    EXPECT_EQ(l.active, 0);
}

TEST_F(FirePoolTest, AMuzzleFlashFollowsTheGunTipForItsGunTypesTime) {
    struct Case {
        int gunType;
        float life;
    } const cases[] = {{0, 0.02f}, {1, 0.02f}, {5, 0.02f}, {3, 0.01f}, {2, 0.0f}, {4, 0.0f}, {7, 0.0f}};
    // Short enough to cut the lives into whole frames: 0.02 s is four and 0.01 s is two.
    frameSeconds = 0.005f;
    for (const Case& c : cases) {
        gFire->reset();
        CGun gun;
        gun.gunType = c.gunType;
        gun.location.setPos(CVector(10, 0, 0));
        gun.dirMat.genMatrix(CVector(0, 0, 0));
        CVector at(10, 0, 0);
        CMatrix m = gun.dirMat;
        gFire->createMuzzleFlash(&at, &m, &gun);
        const CMuzzleFlash& f = firePools().muzzleFlashList[0];
        EXPECT_FLOAT_EQ(f.life, c.life) << c.gunType;
        gun.location.setPos(CVector(20, 5, 0));  // the gun moves
        gFire->process();
        if (c.life > 0) {
            // The expected tip is built from the gun's new place and its type's muzzle offset, so
            // a flash that stayed at the position passed to createMuzzleFlash would fail.
            const CVector tip = CVector(20, 5, 0) + gun.dirMat.xformB2I(gunTypeInfo(c.gunType).muzzle);
            EXPECT_NEAR(f.position.x, tip.x, 1e-4f) << c.gunType;
            EXPECT_NEAR(f.position.y, tip.y, 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(f.position.x, 10.0f) << c.gunType;  // never stepped
        }
        int steps = 0;
        while (f.life > 0 && steps < 10) {
            gFire->process();
            ++steps;
        }
        // One frame has already run above, hence the minus one: 0.02 / 0.005 = 4 leaves 3. lround
        // keeps a quotient a hair below 4 from being cut to 3.
        EXPECT_EQ(steps, c.life > 0 ? int(std::lround(c.life / 0.005f)) - 1 : 0) << c.gunType;
        // The flash follows this gun, which ends with this pass of the loop, so the slot is
        // emptied first.
        gFire->reset();
    }
}

TEST_F(FirePoolTest, TheLegacyFlameOperationIsFatal) {
    CVector a(0, 0, 0);
    // The statement runs in a child process whose error output is matched, so its death does not
    // end the test program.
    EXPECT_DEATH(gFire->createFlamesFromGun(&a, &a, 0, 0),
                 "CFire::createFlamesFromGun called.  This is a legacy function");
}

TEST_F(FirePoolTest, ResetEmptiesEveryPool) {
    CVector a(0, 0, 0), d(1, 0, 0);
    SDamageInfo info;
    firePools().bulletList[0].create(&a, &d, &info, 0, 0, 0.1f);
    // create() on the slot itself goes round the manager, so the ring index is moved by hand to
    // give reset something to clear.
    firePools().nextBullet = 1;
    gFire->createLightningBolt2(&a, &d, 0, 1, 1);
    gFire->createExplosion(&a, 10, 10, 0, 0, CVector(0, 0, 0));
    gFire->reset();
    const SFirePools& p = firePools();
    EXPECT_EQ(p.nextBullet + p.nextBolt + p.nextExplosion + p.nextMuzzleFlash, 0);
    EXPECT_EQ(p.bulletList[0].active, 0);
    EXPECT_FLOAT_EQ(p.bulletList[0].width, 0.0f);
    EXPECT_EQ(p.lightningList[0].active, 0);
    // An empty slot differs from a used one: kind -1 rather than 0 to 2, and a glowTime of 4
    // rather than the 2 that an explosion starts with.
    EXPECT_EQ(p.explosionList[0].kind, -1);
    EXPECT_FLOAT_EQ(p.explosionList[0].glowTime, 4.0f);
    EXPECT_FLOAT_EQ(p.explosionList[0].radius, 0.0f);
}

}  // namespace
