// The keyboard object and the slew camera.
#include <cmath>

#include "runtime/base/frametime.h"
#include "runtime/base/screen.h"
#include "runtime/input/slew.h"
#include "tests/support/input_test_util.h"

namespace {

// Drives the global keyboard object and a free-flying camera through simulated key presses, with
// one-off cases as plain tests and tables of cases as parameterised ones. The keyboard object
// holds one state per key code, and a press lasts until it is consumed by debounce or reset. The
// camera reads those states, the pointer and the global frame time each time it is processed, so a
// test presses keys first, then processes, then checks position and angles. The fixtures build on
// each other: the keyboard one resets the shared input state before each test, and the camera one
// adds a fixed frame time.
constexpr float kPi = 3.14159265358979f;

class Keyboard : public testing::Test {
protected:
    void SetUp() override { input_test::resetInputState(); }
    input_test::SavedGameValues savedGame_;
};

TEST_F(Keyboard, DebounceConsumesOncePressedDoesNot) {
    gKey->press(kKeyEnter);
    EXPECT_NE(gKey->pressed(kKeyEnter), 0);
    EXPECT_NE(gKey->pressed(kKeyEnter), 0);
    // The first debounce still sees the press because pressed only reads the state. It then clears
    // the state, so the second debounce and the later pressed both return 0.
    EXPECT_NE(gKey->debounce(kKeyEnter), 0);
    EXPECT_EQ(gKey->debounce(kKeyEnter), 0);
    EXPECT_EQ(gKey->pressed(kKeyEnter), 0);
}

// One key code and which of the three modifier queries must report it; the flags are compared as
// zero or non-zero.
struct ModifierCase {
    int key;
    int alt, shift, ctrl;
};

class KeyboardModifiers : public Keyboard, public testing::WithParamInterface<ModifierCase> {};

TEST_P(KeyboardModifiers, EitherSideCounts) {
    gKey->press(GetParam().key);
    EXPECT_EQ(gKey->pressedAlt() != 0, GetParam().alt != 0);
    EXPECT_EQ(gKey->pressedShift() != 0, GetParam().shift != 0);
    EXPECT_EQ(gKey->pressedCtrl() != 0, GetParam().ctrl != 0);
}

// Each modifier has two codes, one per side, and either must count. The last row is an ordinary
// key that must set none of them.
INSTANTIATE_TEST_SUITE_P(Table, KeyboardModifiers,
                         testing::Values(ModifierCase{0x38, 1, 0, 0}, ModifierCase{0x138, 1, 0, 0},
                                         ModifierCase{0x2a, 0, 1, 0}, ModifierCase{0x36, 0, 1, 0},
                                         ModifierCase{0x1d, 0, 0, 1}, ModifierCase{0x11d, 0, 0, 1},
                                         ModifierCase{0x1e, 0, 0, 0}));

// Valid codes run from 0 to kKeyCount - 1. A press outside that range must be dropped without
// touching the table, and the last valid code is pressed afterwards to pin the upper edge.
TEST_F(Keyboard, CodesOutsideTheTableReadAsReleased) {
    for (int k : {-1, kKeyCount, 100000}) {
        gKey->press(k);
        EXPECT_EQ(gKey->pressed(k), 0) << k;
        EXPECT_EQ(gKey->debounce(k), 0) << k;
    }
    gKey->press(kKeyCount - 1);
    EXPECT_EQ(gKey->debounce(kKeyCount - 1), 1);
}

TEST_F(Keyboard, ClearEmptiesTheBufferAndExtendedKeysSetTheMask) {
    gKey->press(kKeyStart);
    // Head and tail start at different non-zero values, so finding both at 0 proves that clear
    // wrote them.
    keyBufferHead = 3;
    keyBufferTail = 1;
    gKey->clear();
    EXPECT_EQ(keyBufferHead, 0);
    EXPECT_EQ(keyBufferTail, 0);
    EXPECT_EQ(gKey->pressed(kKeyStart), 1) << "key states stay";
    // Any non-zero argument would do as "on": 5 gives the nine-bit mask 0x1ff, not a mask built
    // from 5. Zero goes back to seven bits.
    gKey->allowExtendedKeys(5);
    EXPECT_EQ(keyScanMask, 0x1ff);
    gKey->allowExtendedKeys(0);
    EXPECT_EQ(keyScanMask, 0x7f);
}

class Slew : public Keyboard {
protected:
    void SetUp() override {
        Keyboard::SetUp();
        // Movement and turning scale with frameSeconds, so the expected distances in the tables
        // hold only at this 1/30 s step.
        frameSeconds = 1.0f / 30.0f;
    }
    CSlew slew;
};

struct SlewMoveCase {
    std::vector<int> modifiers;
    float distance;
};

class SlewMove : public Slew, public testing::WithParamInterface<SlewMoveCase> {};

TEST_P(SlewMove, UpMovesAlongTheHeadingScaledByModifiers) {
    slew.orient.y = kPi / 2;  // facing +x
    gKey->press(kKeyUp);
    for (int k : GetParam().modifiers) gKey->press(k);
    slew.process();
    // The tolerances grow with the distance, since the cases span four orders of magnitude.
    EXPECT_NEAR(slew.pos.x, GetParam().distance, GetParam().distance * 1e-4);
    EXPECT_NEAR(slew.pos.z, 0.0f, GetParam().distance * 1e-5);
    EXPECT_FLOAT_EQ(slew.pos.y, 0.0f);
}

// The plain step is 8 units/s × 1/30 s = 0.266667. Shift multiplies it by 10 and Shift with Ctrl
// by 100; Alt divides it by 20 and Alt with Ctrl by 100. Alt with Shift gives the same as Alt
// alone.
INSTANTIATE_TEST_SUITE_P(Table, SlewMove,
                         testing::Values(SlewMoveCase{{}, 0.266667f}, SlewMoveCase{{0x2a}, 2.66667f},
                                         SlewMoveCase{{0x36, 0x1d}, 26.6667f},
                                         SlewMoveCase{{0x38}, 0.0133333f},
                                         SlewMoveCase{{0x138, 0x11d}, 0.00266667f},
                                         SlewMoveCase{{0x38, 0x2a}, 0.0133333f}));  // Alt wins

struct SlewKeyCase {
    int key;
    float dx, dy, dz;        // position change, heading 0, plain rate
    float dPitch, dHeading, dBank;
};

class SlewKeys : public Slew, public testing::WithParamInterface<SlewKeyCase> {};

TEST_P(SlewKeys, EachKeyMovesOrTurns) {
    const SlewKeyCase& c = GetParam();
    gKey->press(c.key);
    slew.process();
    // One plain step: 8 units per second, and a quarter turn per second. The table holds only
    // signs, which these two scale.
    const float move = 8.0f / 30.0f, angle = kPi / 2 / 30.0f;
    EXPECT_NEAR(slew.pos.x, c.dx * move, 1e-6);
    EXPECT_NEAR(slew.pos.y, c.dy * move, 1e-6);
    EXPECT_NEAR(slew.pos.z, c.dz * move, 1e-6);
    EXPECT_NEAR(slew.orient.x, c.dPitch * angle, 1e-6);
    EXPECT_NEAR(slew.orient.y, c.dHeading * angle, 1e-6);
    EXPECT_NEAR(slew.orient.z, c.dBank * angle, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlewKeys,
    testing::Values(SlewKeyCase{0x4f, 0, 0, 0, 0, -1, 0}, SlewKeyCase{0x51, 0, 0, 0, 0, 1, 0},
                    SlewKeyCase{0x48, 0, 0, 1, 0, 0, 0}, SlewKeyCase{0x50, 0, 0, -1, 0, 0, 0},
                    SlewKeyCase{0x4b, -1, 0, 0, 0, 0, 0}, SlewKeyCase{0x4d, 1, 0, 0, 0, 0, 0},
                    SlewKeyCase{0x10, 0, 1, 0, 0, 0, 0}, SlewKeyCase{0x1e, 0, -1, 0, 0, 0, 0},
                    SlewKeyCase{0x3f, 0, 0, 0, -1, 0, 0}, SlewKeyCase{0x42, 0, 0, 0, 1, 0, 0},
                    SlewKeyCase{0x47, 0, 0, 0, 0, 0, -1}, SlewKeyCase{0x49, 0, 0, 0, 0, 0, 1}));

TEST_F(Slew, TurningForOneSecondAtThePlainRateIsAQuarterTurn) {
    gKey->press(0x51);
    // The key is pressed once and still acts in all 30 steps, so process reads it without
    // consuming it.
    for (int i = 0; i < 30; ++i) slew.process();
    EXPECT_NEAR(slew.orient.y, kPi / 2, 1e-5);
}

TEST_F(Slew, AnglesWrapByOneTurn) {
    // Dividing by the turn rate of pi/2 per second makes one step exactly 0.1 rad. Then -3.1 - 0.1
    // = -3.2 wraps to -3.2 + 2 pi = 3.0832, and 3.1 + 0.1 wraps to -3.0832.
    frameSeconds = 0.1f / (kPi / 2);  // angle step 0.1
    slew.orient = CVector(-3.1f, 3.1f, 3.1f);
    gKey->press(0x3f);  // pitch down past -pi
    gKey->press(0x51);
    gKey->press(0x49);
    slew.process();
    EXPECT_NEAR(slew.orient.x, 3.0832f, 1e-4);
    EXPECT_NEAR(slew.orient.y, -3.0832f, 1e-4);
    EXPECT_NEAR(slew.orient.z, -3.0832f, 1e-4);
}

TEST_F(Slew, AFrozenFrameMovesNothing) {
    frameSeconds = 0.0f;
    slew.pos = CVector(1, 2, 3);
    gKey->press(0x51);  // turn
    gKey->press(0x48);  // forward
    slew.process();
    EXPECT_FLOAT_EQ(slew.orient.y, 0.0f);
    EXPECT_FLOAT_EQ(slew.pos.x, 1);
    EXPECT_FLOAT_EQ(slew.pos.y, 2);
    EXPECT_FLOAT_EQ(slew.pos.z, 3);
}

TEST_F(Slew, LevelKeyZeroesTheOrientationButKeepsThePosition) {
    slew.pos = CVector(1, 2, 3);
    slew.orient = CVector(0.1f, 0.2f, 0.3f);
    gKey->press(0x4c);
    slew.process();
    EXPECT_FLOAT_EQ(slew.orient.x + slew.orient.y + slew.orient.z, 0.0f);
    EXPECT_FLOAT_EQ(slew.pos.x, 1);
    EXPECT_FLOAT_EQ(slew.pos.y, 2);
    EXPECT_FLOAT_EQ(slew.pos.z, 3);
}

TEST_F(Slew, ScaleKeysAndTheFloor) {
    EXPECT_FLOAT_EQ(slew.scale, 28.0f);
    gKey->press(0x0d);
    slew.process();
    EXPECT_NEAR(slew.scale, 28.0f * (1 + 1.0f / 30), 1e-4);
    // Releases the first scale key, so that only the second one acts in the next step.
    gKey->debounce(0x0d);
    gKey->press(0x0c);
    frameSeconds = 2.0f;  // one step takes it below zero
    slew.process();
    EXPECT_FLOAT_EQ(slew.scale, 0.01f);
}

TEST_F(Slew, PointerTurnsRecentresAndFliesForward) {
    slew.mouseLook = 1;
    slew.mouseSensitivity = 2.0f;
    // 20 pixels right and 40 up of the centre. At sensitivity 2 each pixel turns 0.005 rad, giving
    // heading 20 × 0.005 = 0.1 and pitch -40 × 0.005 = -0.2.
    setMousePosition(PIXX / 2 + 20, PIXY / 2 - 40);
    mouseB = 1;
    slew.process();
    EXPECT_NEAR(slew.orient.y, 0.1f, 1e-6);
    EXPECT_NEAR(slew.orient.x, -0.2f, 1e-6);
    // The pointer must return to the centre, because its offset from there is the turn; left where
    // it was, it would turn the view again on every step.
    EXPECT_EQ(mouseX, PIXX / 2);
    EXPECT_EQ(mouseY, PIXY / 2);
    // Forward along the turned view, 4 × the move step.
    const float d = 4.0f * 8.0f / 30.0f;
    // The angles used are the new ones, so the turn must be applied before the move. Negative
    // pitch looks up, hence the minus sign in y.
    EXPECT_NEAR(slew.pos.x, d * std::sin(0.1f) * std::cos(-0.2f), 1e-5);
    EXPECT_NEAR(slew.pos.y, -d * std::sin(-0.2f), 1e-5);
    EXPECT_NEAR(slew.pos.z, d * std::cos(0.1f) * std::cos(-0.2f), 1e-5);

    mouseB = 0;
    const CVector before = slew.pos;
    slew.process();
    EXPECT_FLOAT_EQ(slew.pos.x, before.x) << "no button, no flight";
}

}  // namespace
