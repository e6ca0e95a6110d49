// Typed debris: what each type is created with, the packed pool, the strip's
// frame, the splash, and the billboards the blended pass queues.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/debris/debris_fixture.h"

namespace {

using debristest::DebrisTest;
using debristest::drawn;
const CVector kZero(0, 0, 0);

// The first slot, which holds the first debris launched after a reset. It is a slot and not a
// particular debris: once that one is removed, another may be moved in.
CDebris& only() { return debrisPools().debrisList[0]; }

// Life and trail come in a different order here than in launchDebris. The default place is 10
// ahead of the camera, where it can be drawn.
void launch(int type, float size = 1.0f, float life = 3.0f, const CVector& v = kZero, int variant = 0,
            int trail = 0, const CVector& at = CVector(0, 0, 10)) {
    CVector p = at;
    launchDebris(&p, v, type, size, trail, life, 0xFFFFFFFFu, variant);
}

using DebrisCreation = DebrisTest;

TEST_F(DebrisCreation, TheStripTypesOfWoodRockMetalGlassAndBrickCreateNothing) {
    // The indices -1 and 29 are refused in the same way as the strip types. The guts launched
    // afterwards show that the empty pool is due to the types.
    for (int type : {1, 2, 4, 5, 6, -1, 29}) launch(type);
    EXPECT_EQ(debrisPools().debrisCount, 0);
    launch(kDebrisGuts);
    EXPECT_EQ(debrisPools().debrisCount, 1);
}

TEST_F(DebrisCreation, FixedLivesSizesAndFadesWhateverIsPassed) {
    for (float life : {0.1f, 3.0f, 40.0f}) {
        gFire->reset();
        // Size 7 and all three lives are ignored: the life is drawn from 1.75 to 2.5 and the size
        // is 0.05 give or take a quarter.
        launch(kDebrisDroplet, 7.0f, life);
        EXPECT_GE(only().life, 1.75f) << life;
        EXPECT_LE(only().life, 2.5f) << life;
        EXPECT_GE(only().size, 0.05f * 0.75f);
        EXPECT_LE(only().size, 0.05f * 1.25f);
    }
    gFire->reset();
    launch(kDebrisFlameStrip, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(only().fadeTime, 0.5f);
    EXPECT_GE(only().size, 0.75f);  // 2 halved, then 0.75 .. 1.25 of it
    EXPECT_LE(only().size, 1.25f);
    gFire->reset();
    launch(kDebrisSpark, 9.0f);
    EXPECT_LE(only().size, 0.0625f * 1.25f);
    gFire->reset();
    // The life of 3 is replaced by 15, and a launch speed of 4 comes out as 1.
    launch(kDebrisFeather, 1.0f, 3.0f, CVector(4, 0, 0));
    EXPECT_FLOAT_EQ(only().life, 15.0f);
    EXPECT_FLOAT_EQ(only().velocity.x, 1.0f);
}

// A zero launch speed or life would divide the frame rate by zero.
TEST_F(DebrisCreation, RatesOverAZeroSpeedOrLifeAreZero) {
    // The flames take their rate from the launch speed, which launch leaves at zero here; the
    // other three take it from the life. An infinite or undefined rate would fail the comparison
    // with 0.
    const struct {
        int type;
        float life;
    } cases[] = {{kDebrisFlameBall, 3}, {kDebrisFlameJet, 3}, {kDebrisFlameStill, 3},
                 {kDebrisExplosion, 0}, {kDebrisStomp, 0},    {kDebrisFireball, 0}};
    for (const auto& c : cases) {
        gFire->reset();
        launch(c.type, 1.0f, c.life);
        EXPECT_EQ(only().frameRate, 0.0f) << c.type;
    }
    gFire->reset();
    // The speed of 3 only sets the frame rate, and the velocity is then cleared.
    launch(kDebrisFlameBall, 1.0f, 3.0f, CVector(0, 3, 0));
    EXPECT_GE(only().frameRate, 9.0f);
    EXPECT_LE(only().frameRate, 10.0f);
    EXPECT_EQ(only().velocity.y, 0.0f);  // it does not move
}

TEST_F(DebrisCreation, SortGroupsJoinTheSmokesAndTheStomp) {
    const int cases[][2] = {{kDebrisStomp, 9}, {kDebrisSmokePuff, 9}, {kDebrisSmoke, 8}, {kDebrisDust, 11}};
    for (const auto& c : cases) {
        gFire->reset();
        launch(c[0]);
        EXPECT_EQ(only().sortGroup, c[1]) << c[0];
    }
}

using DebrisPool = DebrisTest;

TEST_F(DebrisPool, AFullPoolReplacesARandomSlotAndKeepsItsCount) {
    for (int i = 0; i < kDebrisSlots; ++i) launch(kDebrisDustStill);
    ASSERT_EQ(debrisPools().debrisCount, kDebrisSlots);
    launch(kDebrisGuts);
    EXPECT_EQ(debrisPools().debrisCount, kDebrisSlots);
    EXPECT_EQ(DebrisTest::countOf(kDebrisGuts), 1);
    // One fewer than before, so exactly one old debris made way.
    EXPECT_EQ(DebrisTest::countOf(kDebrisDustStill), kDebrisSlots - 1);
}

TEST_F(DebrisPool, ADeadDebrisIsReplacedByTheLastWhichIsSteppedTheSameFrame) {
    // The x positions 0, 1 and 2 identify the three debris after they change slots.
    for (int i = 0; i < 3; ++i) launch(kDebrisDustStill, 1.0f, 3.0f, kZero, 0, 0, CVector(float(i), 0, 10));
    SDebrisPools& p = debrisPools();
    p.debrisList[1].life = 0.0f;
    // Read before the frame, because slot 2 drops out of the list when its debris moves to slot 1.
    const float lastFrame = p.debrisList[2].frame, rate = p.debrisList[2].frameRate;
    frame();
    ASSERT_EQ(p.debrisCount, 2);
    EXPECT_FLOAT_EQ(p.debrisList[1].position.x, 2.0f);
    // The moved debris has advanced by a full 0.1 s. If the loop went on to the next slot after
    // filling the gap, it would miss this frame.
    EXPECT_NEAR(p.debrisList[1].frame, lastFrame + rate * 0.1f, 1e-5f);
}

using DebrisFrame = DebrisTest;

TEST_F(DebrisFrame, ALoopingStripWrapsAndAPlayOnceStripDiesAtSixteen) {
    launch(kDebrisGuts);
    CDebris& d = only();
    d.playForward = 1;
    d.frame = 15.9f;
    d.frameRate = 2.0f;
    // Long enough that fading cannot end the debris, so only the strip's end can.
    d.fadeTime = 9.0f;
    frame();
    // 15.9 + 2 x 0.1 = 16.1, which wraps to 0.1 in a looping strip. The same step without the loop
    // ends the debris.
    EXPECT_NEAR(d.frame, 0.1f, 1e-4f);
    EXPECT_GT(d.life, 0.0f);
    d.loop = 0;
    d.frame = 15.9f;
    frame();
    EXPECT_EQ(d.life, 0.0f);
}

TEST_F(DebrisFrame, SlowDebrisFadesUpToFourTimesFaster) {
    launch(kDebrisFlameStrip, 1.0f, 3.0f);  // fades from 0.5, still
    frame();
    // A still debris fades at the full four times: 0.5 - 4 x 0.1 = 0.1. The next frame takes it
    // below zero.
    EXPECT_NEAR(only().fadeTime, 0.1f, 1e-5f);
    frame();
    // The fade sets life to 0 but leaves the debris in the count; the gap is closed when a later
    // frame finds it dead.
    EXPECT_EQ(debrisPools().debrisCount, 1);
    EXPECT_EQ(only().life, 0.0f);
}

TEST_F(DebrisFrame, TrailsThrowTheirOwnKinds) {
    launch(kDebrisFlak, 2.0f, 3.0f, kZero, 0, 1);
    frame();  // the trail timer starts at 0: the first frame throws
    // The first piece and the one it threw. Guts throw a flame instead, and a spark throws nothing
    // even with its trail on.
    EXPECT_EQ(DebrisTest::countOf(kDebrisFlak), 2);
    gFire->reset();
    launch(kDebrisGuts, 1.0f, 3.0f, CVector(0, 0, 0), 0, 1);
    frame();
    EXPECT_EQ(DebrisTest::countOf(kDebrisFlame), 1);
    gFire->reset();
    launch(kDebrisSpark, 1.0f, 3.0f, CVector(0, 0, 0), 0, 1);
    frame();
    EXPECT_EQ(debrisPools().debrisCount, 1);
}

TEST_F(DebrisFrame, ASplashOfThreeThrowsTwentyDropletsAndOfAHalfNone) {
    const struct {
        float size;
        int droplets;
    } cases[] = {{3.0f, 20}, {1.0f, 10}, {0.5f, 0}};
    for (const auto& c : cases) {
        gFire->reset();
        CVector at(0, 0, 10);
        launchSplash(&at, c.size);
        EXPECT_EQ(DebrisTest::countOf(kDebrisSplash), 1) << c.size;
        // The splash itself is made at each size; only the number of droplets depends on it.
        EXPECT_EQ(DebrisTest::countOf(kDebrisDroplet), c.droplets) << c.size;
    }
}

using DebrisDrawing = DebrisTest;

TEST_F(DebrisDrawing, OneDebrisIsDrawnWithTheSteamJetsQueuedBeforeIt) {
    recordDrawing();
    launch(kDebrisGuts, 1.0f, 3.0f, kZero, 0, 0, CVector(0, 0, 10));
    // The jet is written straight into slot 5, with no launch. The slots before it are empty, so
    // the drawing must look past them.
    CSteamJet& jet = debrisPools().steamJetList[5];
    jet.position = CVector(1, 0, 10);
    jet.life = 3.0f;
    jet.size = 1.0f;
    gFire->renderTransparent();
    ASSERT_EQ(drawn().size(), 2u);  // the jet's additive run, then the debris
    EXPECT_EQ(drawn()[0].vertices.size(), 4u);
    EXPECT_EQ(drawn()[0].destBlend, 1);
    EXPECT_EQ(drawn()[1].vertices.size(), 4u);
    // The corners may lie up to 1.5 from the centre's depth, as the exact turn of the billboard is
    // not tested.
    EXPECT_NEAR(drawn()[1].vertices[0].z, 10.0f, 1.5f);
}

TEST_F(DebrisDrawing, TheCrossFadeSamplesTheNextCellWithCellSixteenWrapping) {
    recordDrawing();
    launch(kDebrisSplash);
    CDebris& d = only();
    // A quarter of the way from cell 15 to cell 16, so the current cell is drawn at 0.75 of the
    // opacity and the next at 0.25, as two quads of four vertices.
    d.frame = 15.25f;
    d.rotation = 0.0f;
    gFire->renderTransparent();
    ASSERT_EQ(drawn().size(), 1u);
    const std::vector<SD3DLVertex>& v = drawn()[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].color >> 24, 150u * 255u / 256u);  // 200 x 0.75, the batch's fog-free scale
    EXPECT_EQ(v[4].color >> 24, 50u * 255u / 256u);
    // The smaller v of two corners is the cell's upper edge, whichever corner comes first. With
    // four cells to a row, cell 15 is in row 3, at 3/4, and cell 16 starts at 4/4.
    EXPECT_FLOAT_EQ(std::fmin(v[0].v, v[2].v), 0.75f);  // cell 15: the last row
    EXPECT_FLOAT_EQ(std::fmin(v[4].v, v[6].v), 1.0f);   // cell 16: one row on, repeating
}

TEST_F(DebrisDrawing, TheBlendedSortKeepsTheListOrderWithinAGroup) {
    recordDrawing();
    const int types[] = {kDebrisSmokePuff, kDebrisSmoke, kDebrisStomp, kDebrisFlame, kDebrisSmokePuff};
    for (int t : types) launch(t);
    gFire->renderTransparent();
    const SDebrisPools& p = debrisPools();
    // Group 8 comes first with indices 1 and 3, then group 9 with 0, 2 and 4. An unstable sort
    // could swap equals and make overlapping smoke flicker.
    const int order[] = {1, 3, 0, 2, 4};  // groups 9, 8, 9, 8, 9 sorted
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.activeDebrisList[i], &p.debrisList[order[i]]) << i;
}

TEST_F(DebrisDrawing, ObjectiveMarkersShowOnlyInAuraVision) {
    recordDrawing();
    // The marker is live in the pool, but the mode is not on here, so the blended pass leaves it
    // out.
    launch(kDebrisObjective);
    gFire->renderTransparent();
    EXPECT_TRUE(drawn().empty());
}

}  // namespace
