// The player's controls: stick values through the dead zones and power
// curves into the hero's record, the digital moves, the three control modes
// and the refused ones, the names, and held buttons across a debounce, read
// from pad states through the controller layer as each frame reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "characters/character/character.h"
#include "frontend/menu/menu.h"
#include "game/loop/game.h"
#include "game/script/script.h"
#include "runtime/input/controls.h"
#include "tests/support/frameclock_fixture.h"

namespace {

// A hero of a concrete actor type whose control record the tests read. It adds no behaviour of its
// own, so the results come from CCharacter and the game's control step.
class CtlHero : public CCharacter {
    ACTOR_TYPE_DECLARE()
};

}  // namespace

ACTOR_TYPE_DEFINE(CtlHero, CCharacter, 1);

namespace {

// One eighth of a second is exact in binary floating point, so held times that add up frame by
// frame, 0.125 and then 0.25, gather no rounding error.
constexpr float kDt = 0.125f;

// Each test starts with one hero at gHeroList[0], played by player 0 on pad 0 in "Dual Stick
// Simple", with no page open. The game, pads, hero list and menu states are process-wide, so SetUp
// saves them and TearDown puts them back. A test that changes another global must restore it
// itself.
class PlayerControls : public testing::Test {
protected:
    void SetUp() override {
        savedGame = ourGame;
        memcpy(savedPads, gController, sizeof savedPads);
        savedHeroes[0] = gHeroList[0];
        savedHeroes[1] = gHeroList[1];
        savedMenu = gCurrentMenu;
        savedScriptMenu = gScript->menuActive;
        // The defaults go first because setting a mode leaves the map entries it does not list as
        // they were. In the other order, a button mapped by an earlier user of ourGame could
        // survive into the test.
        ourGame.defaultControls();
        ourGame.setPlayerControlMode(kControlDualStickSimple);
        frameSeconds = kDt;
        ourGame.controllerPort[0] = 0;
        // Player 1 has no port, and OnlyAHeroWithAPlayerAndAPortIsRead relies on this for its
        // player without one.
        ourGame.controllerPort[1] = -1;
        ourGame.heroControlsOff = 0;
        ourGame.debugDisplayMode = 0;
        memset(gController, 0, sizeof gController);
        gController[0].type = kControllerPad;
        // This is a player number, not a pad number. ourGame.controllerPort turns the player into
        // a pad, here player 0 into pad 0.
        hero.controllerPort = 0;
        hero.controls.reset();
        gHeroList[0] = &hero;
        gHeroList[1] = nullptr;
        // Both menu gates must be open, since a nonzero value in either one makes the control step
        // clear the record instead of filling it.
        gCurrentMenu = 0;
        gScript->menuActive = 0;
    }
    void TearDown() override {
        ourGame = savedGame;
        memcpy(gController, savedPads, sizeof savedPads);
        // The list points at the fixture's own hero, which is destroyed after TearDown, so leaving
        // the pointer there would dangle.
        gHeroList[0] = savedHeroes[0];
        gHeroList[1] = savedHeroes[1];
        gCurrentMenu = savedMenu;
        gScript->menuActive = savedScriptMenu;
    }

    // One poll of pad 0 with these buttons held (PAD_BUTTON_... bits), the
    // main stick's raw x (40 is full right) and the rest centred, then one
    // frame of the game's control step.
    void frame(u16 buttons, s8 stickX = 0) {
        PADStatus status = {};
        status.button = buttons;
        status.stickX = stickX;
        // The poll has to come before the control step, which reads the pad record the poll fills.
        // A raw x of 40 arrives as 1.0, so frame(0, 40) moves the hero at full speed.
        readController(0, &status);
        ourGame.playerControls();
    }
    const SGameButton& button(int logical) const { return hero.controls.buttons[logical]; }

    CtlHero hero;

private:
    // The whole game record is copied, so a test may change maps, scales, inversions or ports
    // without undoing each one.
    CGame savedGame;
    ScopedFrameClock savedClock;
    SController savedPads[PAD_MAX_CONTROLLERS];
    CCharacter* savedHeroes[2] = {};
    int savedMenu = 0;
    unsigned char savedScriptMenu = 0;
};

// ---------------------------------------------------------------------------
// Analog values.

struct StickCase {
    const char* what;
    float stickX, stickY, cStickX, cStickY;
    int cameraLock;
    float move, turn, look;
};

// GoogleTest prints a failing parameter through this operator. Without it the report would show
// the struct's raw bytes instead of the case's name.
std::ostream& operator<<(std::ostream& os, const StickCase& c) { return os << c.what; }

class StickTable : public PlayerControls, public testing::WithParamInterface<StickCase> {};

// The stick values go straight into the pad record, past readController, so a case can use exact
// fractions that a raw integer stick could not give. The camera lock is set before the step
// because it decides whether look is shaped or linear.
TEST_P(StickTable, DeadZonesAndPowerCurvesShapeTheSticks) {
    const StickCase& c = GetParam();
    SController& pad = gController[0];
    pad.stickX = c.stickX;
    pad.stickY = c.stickY;
    pad.cStickX = c.cStickX;
    pad.cStickY = c.cStickY;
    hero.controls.cameraLock = c.cameraLock;
    ourGame.playerControls();
    // The expected values fit a travel rescaled past a dead zone of 0.3 and raised to the fourth
    // power, with the sign kept. For 0.65 that is (0.65 - 0.3) / 0.7 = 0.5, and 0.5 to the fourth
    // is 0.0625.
    EXPECT_NEAR(hero.controls.move, c.move, 1e-5f);
    // Turn has neither dead zone nor curve, so 0.2 comes through as 0.2.
    EXPECT_NEAR(hero.controls.turn, c.turn, 1e-6f);
    // Look uses the same curve with a dead zone of 0.05: (0.525 - 0.05) / 0.95 = 0.5 gives 0.0625.
    // With lock 3 both steps are skipped, so even 0.03, inside the dead zone, passes unchanged,
    // while lock 1 keeps the shaping.
    EXPECT_NEAR(hero.controls.look, c.look, 1e-5f);
    EXPECT_EQ(hero.controls.strafe, 0.0f);  // no mode maps a strafe axis
}

// "Dual Stick Simple": move from the main stick's x, turn from the C stick's
// x (raw), look from the C stick's y.
const StickCase kStickCases[] = {
    {"centred", 0, 0, 0, 0, 0, 0, 0, 0},
    {"move at the dead zone", 0.3f, 0, 0, 0, 0, 0, 0, 0},
    {"move inside the dead zone backward", -0.3f, 0, 0, 0, 0, 0, 0, 0},
    {"move half way past the dead zone", 0.65f, 0, 0, 0, 0, 0.0625f, 0, 0},
    {"move half way backward", -0.65f, 0, 0, 0, 0, -0.0625f, 0, 0},
    {"move full", 1.0f, 0, 0, 0, 0, 1.0f, 0, 0},
    {"move full backward", -1.0f, 0, 0, 0, 0, -1.0f, 0, 0},
    {"main stick y moves nothing here", 0, 1.0f, 0, 0, 0, 0, 0, 0},
    {"turn is raw", 0, 0, 0.2f, 0, 0, 0, 0.2f, 0},
    {"turn is raw backward", 0, 0, -0.9f, 0, 0, 0, -0.9f, 0},
    {"look inside its small dead zone", 0, 0, 0, 0.05f, 0, 0, 0, 0},
    {"look half way past its dead zone", 0, 0, 0, 0.525f, 0, 0, 0, 0.0625f},
    {"look full up", 0, 0, 0, -1.0f, 0, 0, 0, -1.0f},
    {"look linear while aiming (lock 3)", 0, 0, 0, 0.03f, 3, 0, 0, 0.03f},
    {"look linear while aiming, large", 0, 0, 0, -0.6f, 3, 0, 0, -0.6f},
    {"look shaped with another lock", 0, 0, 0, 0.525f, 1, 0, 0, 0.0625f},
};
// The rows assume the mode chosen in SetUp. Another mode reads other axes and needs a table of its
// own.
INSTANTIATE_TEST_SUITE_P(DualStick, StickTable, testing::ValuesIn(kStickCases));

// Scale and inversion apply after the shaping. Move 0.65 becomes 0.0625 and then -0.0625, turn is
// 0.5 * 2 negated to -1, and look is -1 * 0.5 negated to 0.5.
TEST_F(PlayerControls, InversionsNegateAndScalesMultiply) {
    SController& pad = gController[0];
    pad.stickX = 0.65f;
    pad.cStickX = 0.5f;
    pad.cStickY = -1.0f;
    ourGame.invertMove = ourGame.invertTurn = ourGame.invertLook = 1;
    ourGame.turnScale = 2.0f;
    ourGame.lookScale = 0.5f;
    // A value that no axis feeds is planted here to show that the control step zeroes the spare
    // axes rather than leaving old contents.
    hero.controls.spareAxes[0] = 7.0f;
    ourGame.playerControls();
    EXPECT_NEAR(hero.controls.move, -0.0625f, 1e-5f);
    EXPECT_FLOAT_EQ(hero.controls.turn, -1.0f);
    EXPECT_FLOAT_EQ(hero.controls.look, 0.5f);
    EXPECT_EQ(hero.controls.spareAxes[0], 0.0f);
}

// The modes leave the strafe axis at -1, so the test maps one by hand. The second reading, 0.25,
// lies inside the dead zone of 0.3 and must also replace the earlier -0.0625 with zero.
TEST_F(PlayerControls, AStrafeAxisHasTheMoveDeadZoneAndCurve) {
    ourGame.strafeAxis = kPadAxisStickY;
    gController[0].stickY = -0.65f;
    ourGame.playerControls();
    EXPECT_NEAR(hero.controls.strafe, -0.0625f, 1e-5f);
    gController[0].stickY = 0.25f;
    ourGame.playerControls();
    EXPECT_EQ(hero.controls.strafe, 0.0f);
}

// The C stick is pushed fully both ways to prove it is ignored. The turn axis is unmapped in this
// mode, and look takes the main stick's 0.525, which the look curve turns into 0.0625.
TEST_F(PlayerControls, TraditionalModeTurnsNothingAndLooksWithTheMainStick) {
    ASSERT_TRUE(ourGame.setPlayerControlMode(kControlTraditional));
    SController& pad = gController[0];
    pad.stickX = 1.0f;
    pad.stickY = 0.525f;
    pad.cStickX = 1.0f;
    pad.cStickY = 1.0f;
    ourGame.playerControls();
    EXPECT_EQ(hero.controls.turn, 0.0f);
    EXPECT_NEAR(hero.controls.look, 0.0625f, 1e-5f);
    EXPECT_FLOAT_EQ(hero.controls.move, 1.0f);
}

// ---------------------------------------------------------------------------
// Buttons.

TEST_F(PlayerControls, BothDigitalMovesPressedTogetherMoveForward) {
    frame(PAD_BUTTON_LEFT);
    EXPECT_FLOAT_EQ(hero.controls.move, -1.0f);
    // A raw -40 is full left, so a result of 1.0 can only come from the right button replacing the
    // stick's value, not adding to it.
    frame(PAD_BUTTON_RIGHT, -40);  // the button wins over the stick
    EXPECT_FLOAT_EQ(hero.controls.move, 1.0f);
    frame(PAD_BUTTON_LEFT | PAD_BUTTON_RIGHT);
    EXPECT_FLOAT_EQ(hero.controls.move, 1.0f);
    frame(0);
    EXPECT_FLOAT_EQ(hero.controls.move, 0.0f);
}

// The held time is 0 on the frame of the press and grows by the frame time after that. Release
// freezes it at its last value, 0.25, so the length of the press can still be read, and only a new
// press starts it again from 0.
TEST_F(PlayerControls, APressIsHeldTimedReleasedAndPressedAnew) {
    struct Step {
        u16 buttons;
        int state;
        float heldTime;
    };
    const Step steps[] = {
        {PAD_BUTTON_A, SGameButton::kHeld, 0.0f},
        {PAD_BUTTON_A, SGameButton::kHeld, kDt},
        {PAD_BUTTON_A, SGameButton::kHeld, 2 * kDt},
        {0, SGameButton::kReleased, 2 * kDt},
        {0, SGameButton::kReleased, 2 * kDt},
        {PAD_BUTTON_A, SGameButton::kHeld, 0.0f},
    };
    // The steps run on one record, so each row depends on those before it and the order cannot be
    // changed.
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        SCOPED_TRACE(i);
        frame(steps[i].buttons);
        EXPECT_EQ(button(kLogicalActivate).state, steps[i].state);
        EXPECT_FLOAT_EQ(button(kLogicalActivate).heldTime, steps[i].heldTime);
    }
    // kUp and kReleased are distinct: a button let go stays kReleased in later frames, while one
    // that was never pressed stays kUp.
    EXPECT_EQ(button(kLogicalMap).state, SGameButton::kUp);  // B was never pressed
}

// After a debounce the trigger is still down on the pad, yet the hero must not see it as a press.
// Only a release followed by a new press counts, whichever way the latches are treated.
TEST_F(PlayerControls, AButtonHeldAcrossADebounceWaitsForItsRelease) {
    for (bool keepLatches : {true, false}) {
        SCOPED_TRACE(keepLatches);
        // The previous pass ends with the trigger down. The pad must first see it released or the
        // next poll brings no new press, and the reset then turns the leftover kReleased back into
        // kUp.
        frame(0);
        hero.controls.reset();
        frame(PAD_TRIGGER_R);
        ASSERT_EQ(button(kLogicalWeaponAttack).state, SGameButton::kHeld);
        ourGame.debounceControls(keepLatches);
        EXPECT_EQ(button(kLogicalWeaponAttack).state, SGameButton::kUp);
        for (int i = 0; i < 3; ++i) {
            frame(PAD_TRIGGER_R);
            EXPECT_EQ(button(kLogicalWeaponAttack).state, SGameButton::kUp);
        }
        // The release is swallowed too: the state stays kUp, not kReleased, because the record
        // never saw the matching press.
        frame(0);
        EXPECT_EQ(button(kLogicalWeaponAttack).state, SGameButton::kUp);
        frame(PAD_TRIGGER_R);
        EXPECT_EQ(button(kLogicalWeaponAttack).state, SGameButton::kHeld);
        EXPECT_EQ(button(kLogicalWeaponAttack).heldTime, 0.0f);
    }
}

// Each gate clears buttons and movement while it is closed but leaves the camera lock alone. When
// it opens, the stick counts at once because it is a level, while the held button has to be
// released and pressed again.
TEST_F(PlayerControls, APageTheScriptOrTheLockForgetHeldInput) {
    struct Gate {
        const char* what;
        // The lambdas capture nothing and so convert to plain function pointers. They can only
        // reach globals, which is where all three gates live.
        void (*set)(bool on);
    };
    const Gate gates[] = {
        {"a page", [](bool on) { gCurrentMenu = on ? 22 : 0; }},
        {"the script's menu", [](bool on) { gScript->menuActive = on; }},
        {"the controls off", [](bool on) { ourGame.heroControlsOff = on; }},
    };
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.what);
        frame(0);
        hero.controls.reset();
        hero.controls.cameraLock = 1;
        frame(PAD_BUTTON_A, 40);
        ASSERT_EQ(button(kLogicalActivate).state, SGameButton::kHeld);
        ASSERT_FLOAT_EQ(hero.controls.move, 1.0f);
        g.set(true);
        frame(PAD_BUTTON_A, 40);
        EXPECT_EQ(button(kLogicalActivate).state, SGameButton::kUp);
        EXPECT_EQ(hero.controls.move, 0.0f);
        EXPECT_EQ(hero.controls.cameraLock, 1);
        g.set(false);
        frame(PAD_BUTTON_A, 40);  // still the press from before
        EXPECT_EQ(button(kLogicalActivate).state, SGameButton::kUp);
        EXPECT_FLOAT_EQ(hero.controls.move, 1.0f);
        frame(0);
        frame(PAD_BUTTON_A);
        EXPECT_EQ(button(kLogicalActivate).state, SGameButton::kHeld);
    }
}

// The lock survives only for the hero in slot 0, so the second hero's lock of 1 falls to 0 while
// the first keeps 3. Everything else checked in both records is cleared.
TEST_F(PlayerControls, DebounceResetsEveryHeroAndKeepsTheFirstOnesLock) {
    CtlHero second;
    gHeroList[1] = &second;
    second.controls.move = 0.5f;
    second.controls.cameraLock = 1;
    second.controls.buttons[kLogicalJetPack].state = SGameButton::kHeld;
    hero.controls.cameraLock = 3;
    hero.controls.look = 0.25f;
    // This latch sits on a pad no player uses, which shows that debounceControls(false) clears
    // pads beyond the players' own, while true leaves their events in place.
    gController[1].buttonEvents[kButtonA] = 1;
    ourGame.debounceControls(true);
    EXPECT_EQ(gController[1].buttonEvents[kButtonA], 1);
    EXPECT_EQ(hero.controls.cameraLock, 3);
    EXPECT_EQ(hero.controls.look, 0.0f);
    EXPECT_EQ(second.controls.move, 0.0f);
    EXPECT_EQ(second.controls.cameraLock, 0);
    EXPECT_EQ(second.controls.buttons[kLogicalJetPack].state, SGameButton::kUp);
    ourGame.debounceControls(false);
    EXPECT_EQ(gController[1].buttonEvents[kButtonA], 0);
    // The second hero is a local that dies before TearDown runs, so the list must drop it here.
    gHeroList[1] = nullptr;
}

TEST_F(PlayerControls, OnlyAHeroWithAPlayerAndAPortIsRead) {
    gController[0].stickX = 1.0f;
    hero.controllerPort = -1;  // the AI drives it
    hero.controls.look = 0.5f;
    ourGame.playerControls();
    EXPECT_EQ(hero.controls.move, 0.0f);
    // For a hero without a player the record is left untouched, so the planted 0.5 survives. That
    // differs from gamepadControls below, which clears the record when it finds no pad.
    EXPECT_EQ(hero.controls.look, 0.5f);

    // A player without a port, or no player at all: a cleared record.
    for (int player : {1, 2, -1}) {
        SCOPED_TRACE(player);
        // Each call clears the record, so the values are planted again on every pass. Otherwise
        // the later passes would succeed without testing anything.
        hero.controls.look = 0.5f;
        hero.controls.buttons[0].state = SGameButton::kHeld;
        ourGame.gamepadControls(&hero.controls, player);
        EXPECT_EQ(hero.controls.look, 0.0f);
        EXPECT_EQ(hero.controls.buttons[0].state, SGameButton::kUp);
    }
    // A port beyond the four pads is no port.
    ourGame.controllerPort[1] = 7;
    hero.controls.look = 0.5f;
    ourGame.gamepadControls(&hero.controls, 1);
    EXPECT_EQ(hero.controls.look, 0.0f);

    // There is no expectation after this. The test passes if the control step gets through an
    // empty hero slot without crashing.
    gHeroList[0] = nullptr;
    ourGame.playerControls();  // nothing to read into
}

// No mode maps the debug button, so the test does. Page 8 is the last: a press goes from 7 to 8
// and the next new press wraps to 0, while holding the button steps only once.
TEST_F(PlayerControls, AMappedDebugButtonStepsTheDiagnosticPages) {
    ourGame.padButtonMap[kLogicalDebug] = kButtonY;
    ourGame.debugDisplayMode = 7;
    frame(PAD_BUTTON_Y);
    EXPECT_EQ(ourGame.debugDisplayMode, 8);
    EXPECT_EQ(gController[0].buttonEvents[kButtonY], 0);  // the press is consumed
    frame(PAD_BUTTON_Y);
    EXPECT_EQ(ourGame.debugDisplayMode, 8);  // still the same press
    frame(0);
    frame(PAD_BUTTON_Y);
    EXPECT_EQ(ourGame.debugDisplayMode, 0);
}

// ---------------------------------------------------------------------------
// Modes and names.

TEST_F(PlayerControls, EachModeInstallsItsMapAndKeepsWhatItDoesNotList) {
    struct ModeCase {
        EPlayerControlMode mode;
        int moveAxis, strafeAxis, turnAxis, lookAxis;
    };
    // Simple and Advanced install the same axes, so among the values checked here only controlMode
    // tells them apart.
    const ModeCase cases[] = {
        {kControlTraditional, kPadAxisStickX, -1, -1, kPadAxisStickY},
        {kControlDualStickSimple, kPadAxisStickX, -1, kPadAxisCStickX, kPadAxisCStickY},
        {kControlDualStickAdvanced, kPadAxisStickX, -1, kPadAxisCStickX, kPadAxisCStickY},
    };
    // The buttons every mode maps, in logical order; the rest are none.
    const int buttons[kLogicalButtonCount] = {
        kButtonR, kButtonL, kButtonX, kButtonY, kButtonDpadUp, kButtonDpadDown, kButtonA, -1, kButtonB, kButtonZ,
        kButtonDpadLeft, kButtonDpadRight, -1, -1, -1, kButtonStart, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // The entry is set before the mode call, so a mode that wrote none over it would be
        // caught. The table holds -1 in this slot, which is why the loop below makes an exception
        // for it.
        ourGame.padButtonMap[kLogicalScreenShot] = kButtonB;  // not a mode's: kept
        ASSERT_TRUE(ourGame.setPlayerControlMode(c.mode));
        EXPECT_EQ(ourGame.controlMode, c.mode);
        for (int b = 0; b < kLogicalButtonCount; ++b)
            EXPECT_EQ(ourGame.padButtonMap[b], b == kLogicalScreenShot ? kButtonB : buttons[b]) << "button " << b;
        EXPECT_EQ(ourGame.moveAxis, c.moveAxis);
        EXPECT_EQ(ourGame.strafeAxis, c.strafeAxis);
        EXPECT_EQ(ourGame.turnAxis, c.turnAxis);
        EXPECT_EQ(ourGame.lookAxis, c.lookAxis);
        EXPECT_EQ(ourGame.getLogicalAxis(kLogicalAxisMapMoveX), kPadAxisStickX);
        EXPECT_EQ(ourGame.getLogicalAxis(kLogicalAxisMapMoveY), kPadAxisStickY);
        EXPECT_EQ(ourGame.getLogicalAxis(kLogicalAxisMapZoom), kPadAxisCStickY);
    }
    // An index that names no logical axis gives -1, the same value as an axis left unmapped.
    EXPECT_EQ(ourGame.getLogicalAxis(7), -1);
    EXPECT_EQ(ourGame.getLogicalAxis(-1), -1);
}

// Traditional is chosen first because its turn axis is -1, unlike the fixture's mode. A refused
// mode that still installed a dual stick map would then show in turnAxis as well as in the button
// map.
TEST_F(PlayerControls, AnUnknownControlModeIsRefused) {
    ASSERT_TRUE(ourGame.setPlayerControlMode(kControlTraditional));
    int map[kLogicalButtonCount];
    memcpy(map, ourGame.padButtonMap, sizeof map);
    for (int mode : {3, -1, 100}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(ourGame.setPlayerControlMode(EPlayerControlMode(mode)));
        EXPECT_EQ(ourGame.controlMode, kControlTraditional);
        EXPECT_EQ(memcmp(map, ourGame.padButtonMap, sizeof map), 0);
        EXPECT_EQ(ourGame.turnAxis, -1);
    }
    EXPECT_STREQ(ourGame.getPlayerControlModeText(kControlTraditional), "Traditional");
    EXPECT_STREQ(ourGame.getPlayerControlModeText(kControlDualStickAdvanced), "Dual Stick Advanced");
    // The name lookup ends the process on a bad mode instead of returning, so GoogleTest runs it
    // in a child process and checks the exit code and the error text.
    EXPECT_EXIT(ourGame.getPlayerControlModeText(EPlayerControlMode(3)), testing::ExitedWithCode(10),
                "Invalid control mode");
}

// A newly built CGame is checked, not ourGame, which SetUp has already changed.
TEST_F(PlayerControls, TheDefaultsAreDualStickSimpleWithoutInversions) {
    CGame fresh;
    EXPECT_EQ(fresh.controlMode, kControlDualStickSimple);
    EXPECT_EQ(fresh.padButtonMap[kLogicalWeaponAttack], kButtonR);
    EXPECT_EQ(fresh.padButtonMap[kLogicalCrouch], -1);
    EXPECT_EQ(fresh.turnAxis, kPadAxisCStickX);
    EXPECT_EQ(fresh.invertLook, 0);
    EXPECT_EQ(fresh.turnScale, 1.0f);
    // No player has a pad until a port is assigned, so a new game reads no input by itself.
    EXPECT_EQ(fresh.controllerPort[0], -1);
    EXPECT_EQ(fresh.controlType, 1);
    EXPECT_EQ(fresh.optionsMenuWord[0], 2);
    EXPECT_EQ(fresh.optionsMenuWord[1], 1);
}

// The logical button numbers have gaps: 10, 15 and 23 lie between named buttons and still give
// "bogus", as do values past either end such as -1 and 28.
TEST_F(PlayerControls, ButtonNamesAndCameraModes) {
    const std::pair<int, const char*> names[] = {
        {0, "Weapon Attack"}, {3, "Previous Weapon"}, {9, "Lock Direction"}, {13, "Screen Shot"},
        {14, "Debug"},        {27, "Turn Right"},     {10, "bogus"},         {15, "bogus"},
        {23, "bogus"},        {28, "bogus"},          {-1, "bogus"},
    };
    for (const auto& [index, name] : names)
        EXPECT_STREQ(ourGame.getLogicalButtonName(ELogicalButton(index)), name) << index;

    EXPECT_TRUE(ourGame.setCameraMode(kCameraModeAlternate));
    EXPECT_EQ(ourGame.cameraMode, 1);
    // A refused camera mode must leave the alternate one, 1, in place, which the next line checks.
    EXPECT_FALSE(ourGame.setCameraMode(EGameCameraMode(2)));
    EXPECT_EQ(ourGame.cameraMode, 1);
    EXPECT_TRUE(ourGame.setCameraMode(kCameraModeNormal));
    EXPECT_EQ(ourGame.cameraMode, 0);
}

}  // namespace
