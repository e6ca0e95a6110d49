// The hero camera: the lagged lead, height and depth behind the hero, the
// ceiling that brings it closer, idling, elevators, the side view of boss
// and fall modes, the alternate camera mode, and what it does without a hero
// or with a follow target that is not the hero's class.
#include <cmath>

#include "game/views/gameview.h"
#include "tests/game/views/view_fixture.h"

namespace viewtest {
namespace {

// A ceiling facing down at height y over everything.
void addCeiling(SViewWorld& w, float y) {
    const float h = 100000.0f;
    w.triangles.addQuad(CVector(-h, y, -h), CVector(h, y, -h), CVector(h, y, h), CVector(-h, y, h));
}

struct SCeilingCase {
    float ceiling;  // height over the floor; 0 for none
    float facing;
    float depth;    // where the camera settles behind the hero
};

class HeroCameraCeiling : public GameViewTest, public testing::WithParamInterface<SCeilingCase> {};

TEST_P(HeroCameraCeiling, SettlesAtTheDepthTheCeilingAllowsWithALeadInTheFacingDirection) {
    const SCeilingCase& c = GetParam();
    if (c.ceiling > 0.0f) addCeiling(world, c.ceiling);
    faceHero(c.facing);
    run(view, 400, 0.1f);
    const float lead = c.facing * -c.depth / 2.5f;
    expectVec(view.cameraOffset, lead, 0.0f, c.depth, 1e-3f);
    expectVec(view.position, heroPos.x + lead, 6.0f, c.depth, 1e-3f);
    expectVec(view.orient, 0, 0, 0);
    EXPECT_EQ(view.visPosition, view.position);
    EXPECT_FLOAT_EQ(view.focalLength, 24.0f);
}

INSTANTIATE_TEST_SUITE_P(Ceilings, HeroCameraCeiling,
                         testing::Values(SCeilingCase{0.0f, 1.0f, -25.0f}, SCeilingCase{9.0f, 1.0f, -15.0f},
                                         SCeilingCase{9.99f, 1.0f, -15.0f}, SCeilingCase{10.0f, 1.0f, -20.0f},
                                         SCeilingCase{18.9f, 1.0f, -20.0f}, SCeilingCase{19.0f, 1.0f, -25.0f},
                                         SCeilingCase{40.0f, -1.0f, -25.0f}, SCeilingCase{0.0f, -1.0f, -25.0f}));

TEST_F(GameViewTest, HeroCameraLagsItsOffsetsAndTheLeadUsesTheDepthOfThePreviousFrame) {
    faceHero(1.0f);
    view.computeView(0.1f);
    expectVec(view.cameraOffset, 0.0f, 0.0f, -2.5f);  // no depth yet: no lead
    view.computeView(0.1f);
    expectVec(view.cameraOffset, 0.2f * 1.0f, 0.0f, -4.75f);  // lead 2.5 / 2.5 at rate 2
    // The height follows the hero's height over its floor, at most 8.
    hero->floor = -20.0f;
    const float y0 = view.cameraOffset.y;
    view.computeView(0.1f);
    EXPECT_NEAR(view.cameraOffset.y, y0 + 0.2f * (-8.0f - y0), 1e-5f);
    // A large step is one whole lag.
    view.computeView(1.0f);
    EXPECT_FLOAT_EQ(view.cameraOffset.y, -8.0f);
}

TEST_F(GameViewTest, FollowingTheHeroRunsTheHeroCamera) {
    view.setCinematCamFollow(hero, 100.0f, 0.0f, 30.0f, 2.0f);
    EXPECT_EQ(view.cinematicMode, kCinematicFollow);
    EXPECT_NEAR(view.followAngleOffset.y, 30.0f * 3.14159265f / 180.0f, 1e-6f);
    EXPECT_FLOAT_EQ(view.followDistanceOffset, 2.0f);
    faceHero(-1.0f);
    view.setCinematCamFollow(hero, 100.0f, 0.0f, 30.0f, 2.0f);
    run(view, 400, 0.1f);
    expectVec(view.position, heroPos.x - 10.0f, 6.0f, -25.0f, 1e-3f);
    // A hero that turns without moving keeps the lead it had.
    hero->facing = 1.0f;
    run(view, 50, 0.1f);
    EXPECT_NEAR(view.cameraOffset.x, -10.0f, 1e-3f);
}

TEST_F(GameViewTest, AFollowTargetOfAnotherClassLeavesTheCameraAtTheRaisedHeroWithThePreviousAngles) {
    ViewProp prop;
    place(&prop, CVector(5, 5, 5));
    view.orient = CVector(0.3f, 0.2f, 0.1f);
    view.setCinematCamFollow(&prop, 0.0f, 0.0f, 0.0f, 0.0f);
    view.computeView(0.1f);
    expectVec(view.position, heroPos.x, 6.0f, 0.0f);
    expectVec(view.orient, 0.3f, 0.2f, 0.0f);
}

TEST_F(GameViewTest, WithoutAHeroTheCameraStaysWhereItWas) {
    view.position = CVector(1, 2, 3);
    view.orient = CVector(0.1f, 0.2f, 0.3f);
    gHeroList[0] = nullptr;
    run(view, 3, 0.1f);
    expectVec(view.position, 1, 2, 3);
    expectVec(view.orient, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(view.character, nullptr);
}

TEST_F(GameViewTest, AnIdleHeroDrawsTheCameraToTheIdleOffsetAtOneUnitASecond) {
    faceHero(1.0f);
    run(view, 400, 0.1f);
    EXPECT_FALSE(view.isIdle());
    hero->idleTime = 6.0f;
    // From (10, 0, -25) to (0, -4, -10): the depth takes longest, 15 s.
    run(view, 29, 0.5f);
    EXPECT_FALSE(view.isIdle());
    EXPECT_NEAR(view.cameraOffset.z, -10.5f, 1e-3f);
    view.computeView(0.5f);
    EXPECT_TRUE(view.isIdle());
    expectVec(view.position, heroPos.x, 2.0f, -10.0f, 1e-4f);
    // Any movement away ends it.
    hero->idleTime = 0.0f;
    view.computeView(0.1f);
    EXPECT_FALSE(view.isIdle());
}

TEST_F(GameViewTest, OnAnElevatorTheLeadDiesAwayAtRateOne) {
    faceHero(1.0f);
    run(view, 400, 0.1f);
    ViewElevator lift;
    place(&lift, CVector(heroPos.x, -1, 0));
    hero->restOnActor(&lift);
    view.computeView(0.1f);
    EXPECT_NEAR(view.cameraOffset.x, 9.0f, 1e-3f);
    hero->stopRestingOnActor();
}

TEST_F(GameViewTest, BossAndFallModesLookFromTheSideAtAFixedHeightTurnedTowardTheFocus) {
    // The focus lies 1 unit to the hero's +x side.
    CBoundingBox3D box;
    box.min = CVector(0, -1, -1);
    box.max = CVector(2, 1, 1);
    hero->setBoundingBox(box);
    const CVector p(heroPos.x, 3.0f, 2.0f);
    hero->setPos(&p, nullptr);
    hero->controls.cameraLock = 1;
    for (int mode : {kHeroModeBoss, kHeroModeFall}) {
        hero->heroMode = mode;
        view.reset(hero);
        run(view, 200, 0.1f);
        const float rise = mode == kHeroModeFall ? 22.0f : 10.0f;
        expectVec(view.position, p.x, rise + 3.0f, p.z - 25.0f, 1e-3f);
        const CVector focus = hero->getFocusPoint();
        EXPECT_NEAR(view.orient.y, std::atan2(focus.x - view.position.x, focus.z - view.position.z), 1e-5f);
        EXPECT_FLOAT_EQ(view.orient.x, 0.0f);
        EXPECT_FLOAT_EQ(view.orient.z, 0.0f);
    }
    // The height offset is limited to 4.
    hero->heroMode = kHeroModeBoss;
    const CVector high(heroPos.x, 9.0f, 2.0f);
    hero->setPos(&high, nullptr);
    run(view, 200, 0.1f);
    EXPECT_NEAR(view.position.y, 10.0f + 4.0f, 1e-3f);
}

TEST_F(GameViewTest, TheAlternateCameraModeStandsCloserAndTurnsTowardTheFacing) {
    ourGame.cameraMode = kCameraModeAlternate;
    for (float f : {1.0f, -1.0f}) {
        hero->facing = f;
        run(view, 300, 0.1f);
        expectVec(view.cameraOffset, -8.0f * f, 0.0f, 0.0f, 1e-3f);
        expectVec(view.position, heroPos.x - 8.0f * f, 6.0f, -15.0f, 1e-3f);
        EXPECT_NEAR(view.orient.y, 0.2f * 3.14159265f * f, 1e-4f);
        EXPECT_NEAR(view.orient.x, 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(view.orient.z, 0.0f);
    }
}

}  // namespace
}  // namespace viewtest
