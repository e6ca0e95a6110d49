// Resetting a view: back to the hero camera with a cut, the orbit values
// kept, the character told its view, and a destroyed character's view
// reset to nobody; the view-mode switch of processView and its aura-vision
// toggle.
#include "game/controls/controlrecord.h"
#include "game/views/gameview.h"
#include "tests/game/views/view_fixture.h"

namespace viewtest {
namespace {

TEST_F(GameViewTest, ResetReturnsToTheHeroCameraWithACutAndKeepsTheOrbitValues) {
    ViewProp target;
    place(&target, CVector(0, 0, 10));
    view.setCinematCamOrbit(&target, 7, 0.5f, 1, 2, 0, 0, 30, 0, 1);
    view.shakeDueToScript(1, 1);
    view.shakeDueToExplosion(heroPos, 2, 40);
    view.focalLength = 80;
    run(view, 3, 0.1f);
    cameraHeight = 9.0f;
    world.cameraJumps = 0;
    view.reset(hero);
    EXPECT_EQ(view.cinematicMode, kCinematicNone);
    EXPECT_EQ(view.cinematicTarget, nullptr);
    EXPECT_EQ(view.transitionKind, kTransitionCut);
    EXPECT_FLOAT_EQ(view.focalLength, 24.0f);
    EXPECT_EQ(view.position, CVector(0, 0, 0));
    EXPECT_EQ(view.cameraOffset, CVector(0, 0, 0));
    EXPECT_FLOAT_EQ(view.scriptShakeTarget, 0.0f);
    EXPECT_FLOAT_EQ(view.explosionShakeTime, 0.0f);
    EXPECT_FLOAT_EQ(view.orbitRadius, 7.0f);  // kept
    EXPECT_FLOAT_EQ(view.orbitSpeed, 0.5f);
    EXPECT_EQ(hero->view, &view);
    EXPECT_EQ(world.cameraJumps, 1);
    EXPECT_FLOAT_EQ(cameraHeight, 6.0f);
    // The cut lasts one frame and tells the world again.
    view.computeView(0.1f);
    EXPECT_EQ(world.cameraJumps, 2);
    EXPECT_EQ(view.transitionKind, kTransitionNone);
    view.computeView(0.1f);
    EXPECT_EQ(world.cameraJumps, 2);
}

TEST_F(GameViewTest, ADestroyedCharacterLeavesItsViewFollowingNobody) {
    ViewHero* other = new ViewHero;
    CGameView inset;
    inset.reset(other);
    EXPECT_EQ(inset.character, other);
    delete other;
    EXPECT_EQ(inset.character, nullptr);
}

TEST_F(GameViewTest, TheViewModeSwitchesOutsideCinematicModesOnly) {
    view.transitionKind = kTransitionNone;
    view.requestedViewMode = 1;
    view.processView(0.1f);
    EXPECT_EQ(view.viewMode, 1);
    EXPECT_EQ(view.previousViewMode, 0);
    EXPECT_EQ(view.transitionKind, kTransitionCut);
    view.requestedViewMode = 0;  // leaving mode 1: the kind of mode 1
    view.transitionKind = kTransitionNone;
    view.processView(0.1f);
    EXPECT_EQ(view.viewMode, 0);
    EXPECT_EQ(view.previousViewMode, 1);
    EXPECT_EQ(view.transitionKind, kTransitionCut);
    // In a cinematic mode the view mode is held at 0, the request kept.
    ViewProp target;
    place(&target, CVector(0, 0, 10));
    view.setCinematCamFollow(&target, 0, 0, 0, 0);
    view.requestedViewMode = 2;
    view.processView(0.1f);
    EXPECT_EQ(view.viewMode, 0);
    EXPECT_EQ(view.requestedViewMode, 2);
}

// "Elevator up" pressed in a frame: the pad reading starts a hold of it on
// the hero's record.
void pressElevatorUp(ViewHero* hero) { hero->controls.buttons[kLogicalElevatorUp].process(true, false, 0.0f); }

TEST_F(GameViewTest, ElevatorUpThatNothingTookTogglesAuraVisionOncePerPress) {
    view.reset(hero);
    ASSERT_EQ(gameImports().controls(hero), &hero->controls);
    SGameButton& up = hero->controls.buttons[kLogicalElevatorUp];
    pressElevatorUp(hero);
    view.processView(0.1f);
    EXPECT_EQ(view.visionMode, kVisionAura);
    EXPECT_EQ(up.state, SGameButton::kUp) << "the press is used up";
    // Held on: no new press, the mode stays.
    up.process(true, true, 0.1f);
    view.processView(0.1f);
    EXPECT_EQ(view.visionMode, kVisionAura);
    // The next press turns it off again; one from another mode turns aura on.
    up.process(false, false, 0.1f);
    pressElevatorUp(hero);
    view.processView(0.1f);
    EXPECT_EQ(view.visionMode, kVisionNormal);
    view.visionMode = kVisionSlowMo;
    pressElevatorUp(hero);
    view.processView(0.1f);
    EXPECT_EQ(view.visionMode, kVisionAura);
    // A press a lift took (it leaves the button up), a released one, and one
    // during a cinematic mode change nothing; the cinematic one is kept.
    view.visionMode = kVisionNormal;
    up.state = SGameButton::kUp;
    view.processView(0.1f);
    up.state = SGameButton::kReleased;
    view.processView(0.1f);
    EXPECT_EQ(view.visionMode, kVisionNormal);
    ViewProp target;
    place(&target, CVector(0, 0, 10));
    view.setCinematCamFollow(&target, 0, 0, 0, 0);
    pressElevatorUp(hero);
    view.processView(0.1f);
    EXPECT_EQ(view.visionMode, kVisionNormal);
    EXPECT_EQ(up.state, SGameButton::kHeld);
    // A view that follows nobody has no controls to read.
    CGameView inset;
    inset.reset(nullptr);
    inset.processView(0.1f);
    EXPECT_EQ(inset.visionMode, kVisionNormal);
}

}  // namespace
}  // namespace viewtest
