// Menu-key emulation and idle timers.
#include "tests/support/input_test_util.h"

using input_test::ScriptedInput;

namespace {

// Polls n frames; returns the frames (relative to the first) at which the key
// was found pressed, consuming it each time as a menu does.
std::vector<int> pressesOver(ScriptedInput& t, int key, int n, void (ScriptedInput::*frame)()) {
    // A press that is not consumed would be found again on the next poll, so debounce here is what
    // makes each entry a separate press or repeat.
    std::vector<int> at;
    for (int i = 0; i < n; ++i) {
        (t.*frame)();
        if (gKey->debounce(key)) at.push_back(i);
    }
    return at;
}

class MenuKeys : public ScriptedInput {
protected:
    // frame is inherited, so &MenuKeys::frame still has the type of a ScriptedInput member pointer
    // and fits the parameter of pressesOver.
    std::vector<int> presses(int key, int n) { return pressesOver(*this, key, n, &MenuKeys::frame); }
};

TEST_F(MenuKeys, HeldDirectionRepeatsAfterTheDelayThenAtTheInterval) {
    start({"5 pad0 buttons=RIGHT"});
    setMenuControlMode(1);
    // These polls see the mode on and no direction, which is what starts the delay. The next poll
    // is frame 5, index 0 in the list below, where the button goes down.
    frames(4);  // frames 1..4 without a direction
    // One NTSC field per poll: the first repeat comes 21 fields (0.35 s) after
    // the last poll without a direction, then every 6 fields (0.1 s).
    EXPECT_EQ(presses(kKeyRight, 40), (std::vector<int>{0, 20, 26, 32, 38}));
    EXPECT_EQ(keyset[kKeyLeft], 0);
}

TEST_F(MenuKeys, ModeSwitchedOnWhileHeldRepeatsWithoutTheDelay) {
    start({"0 pad0 buttons=DOWN"});
    // The direction is already held while the mode is off, so no poll with the mode on ever sees
    // it released and the long delay is never started. Only the 6-field interval applies.
    frames(3);
    setMenuControlMode(1);
    EXPECT_EQ(presses(kKeyDown, 20), (std::vector<int>{0, 6, 12, 18}));
}

TEST_F(MenuKeys, UnconsumedKeyStaysUntilTheReleaseWritesZero) {
    start({"1 pad0 buttons=LEFT,A", "4 pad0 buttons="});
    setMenuControlMode(1);
    // Three polls without a debounce: the keys keep the 1 written on frame 1 until the release on
    // frame 4.
    frames(3);
    EXPECT_EQ(keyset[kKeyLeft], 1);
    EXPECT_EQ(keyset[kKeyEnter], 1);
    frame();  // frame 4: released
    EXPECT_EQ(keyset[kKeyLeft], 0);
    EXPECT_EQ(keyset[kKeyEnter], 0);
    EXPECT_EQ(gLastControllerToPushMenuControls, -1) << "a release names no port";
}

// A button name as written in the input script, and the key it must press.
struct SourceCase {
    const char* buttons;
    int key;
};

class MenuKeySources : public ScriptedInput, public testing::WithParamInterface<SourceCase> {};

TEST_P(MenuKeySources, PadInputPressesItsKey) {
    start({std::string("1 pad3 buttons=") + GetParam().buttons});
    setMenuControlMode(1);
    frame();
    EXPECT_EQ(keyset[GetParam().key], 1);
    EXPECT_EQ(gLastControllerToPushMenuControls, 3);
    // Summing the rest of the table catches a button that also writes some other key.
    int others = 0;
    for (int k = 0; k < kKeyCount; ++k)
        if (k != GetParam().key) others += keyset[k];
    EXPECT_EQ(others, 0);
    // The button is still held here, but a poll that presses no key resets the noted port to -1.
    frame();
    EXPECT_EQ(gLastControllerToPushMenuControls, -1) << "the note is per poll";
}

INSTANTIATE_TEST_SUITE_P(Table, MenuKeySources,
                         testing::Values(SourceCase{"UP", kKeyUp}, SourceCase{"DOWN", kKeyDown},
                                         SourceCase{"LEFT", kKeyLeft}, SourceCase{"RIGHT", kKeyRight},
                                         SourceCase{"A", kKeyEnter}, SourceCase{"B", kKeyEscape},
                                         SourceCase{"START", kKeyStart}));

// Ports do not shadow each other: both keys are written in the same poll, and the noted port is
// the higher one, 2, because a single value holds it.
TEST_F(MenuKeys, TwoPadsInOnePollBothPressAndTheLaterPortIsNoted) {
    start({"1 pad0 buttons=A", "1 pad2 buttons=B"});
    setMenuControlMode(1);
    frame();
    EXPECT_EQ(keyset[kKeyEnter], 1);
    EXPECT_EQ(keyset[kKeyEscape], 1);
    EXPECT_EQ(gLastControllerToPushMenuControls, 2);
}

// The mode is never set here, so this also pins that it starts at 0.
TEST_F(MenuKeys, NothingIsWrittenWithTheModeOff) {
    start({"1 pad0 buttons=A,RIGHT"});
    frame();
    EXPECT_EQ(keyset[kKeyEnter], 0);
    EXPECT_EQ(keyset[kKeyRight], 0);
    EXPECT_EQ(gLastControllerToPushMenuControls, -1);
    EXPECT_EQ(getMenuControlMode(), 0);
}

TEST_F(MenuKeys, ClearInputEmptiesKeysPointerButtonsAndBuffer) {
    start({});
    keyset[kKeyStart] = 1;
    keyset[599] = 1;
    setMousePosition(100, 200);
    mouseB = 1;
    mouseWheel = 3;
    mouseMickiesX = 4;
    mouseMickiesY = 5;
    keyBufferHead = 7;
    keyBufferTail = 2;
    clearInput();
    for (int k = 0; k < kKeyCount; ++k) ASSERT_EQ(keyset[k], 0);
    // The OR is 0 only if each of the four values is 0.
    EXPECT_EQ(mouseB | mouseWheel | mouseMickiesX | mouseMickiesY, 0);
    EXPECT_EQ(keyBufferHead, 0);
    EXPECT_EQ(keyBufferTail, 0);
    EXPECT_EQ(mouseX, 100) << "the pointer position stays";
    EXPECT_EQ(mouseY, 200);
}

TEST_F(ScriptedInput, IdleTimersFollowTheFrameTimeByControllerType) {
    start({"0 pad1 disconnect"});
    resetIdleControlTimers();
    // With this type, port 3 takes over the keyboard timer, 2.0 + 0.25 = 2.25, instead of counting
    // up its own idle time from 0 to 0.25.
    gController[3].type = kControllerKeyboard;  // read by the idle timers only
    gKeyboardIdleTimer = 2.0f;
    gController[0].idleTime = 1.0f;
    gController[1].idleTime = 0.5f;  // no pad there: left alone
    videoDeltaT = 0.25f;
    updateIdleControlTimers();
    EXPECT_FLOAT_EQ(gKeyboardIdleTimer, 2.25f);
    EXPECT_FLOAT_EQ(gMouseIdleTimer, 0.25f);
    EXPECT_FLOAT_EQ(gControllerChangedTimer, 0.25f);
    EXPECT_FLOAT_EQ(gController[0].idleTime, 1.25f);
    EXPECT_FLOAT_EQ(gController[1].idleTime, 0.5f);
    EXPECT_FLOAT_EQ(gController[2].idleTime, 0.25f);
    EXPECT_FLOAT_EQ(gController[3].idleTime, 2.25f);

    // The smallest of the three timers and of the connected ports' idle times.
    EXPECT_FLOAT_EQ(getMinIdleControlTimer(), 0.25f);
    // With these raised, the keyboard timer at 2.25 and port 3 at 2.25, the smallest connected
    // value is port 0 at 1.25. Port 1 holds 0.5, which would win if empty ports counted.
    gMouseIdleTimer = gControllerChangedTimer = 9.0f;
    gController[2].idleTime = 3.0f;
    EXPECT_FLOAT_EQ(getMinIdleControlTimer(), 1.25f) << "port 1 is empty and does not count";

    resetIdleControlTimers();
    EXPECT_FLOAT_EQ(getMinIdleControlTimer(), 0.0f);
    // The reset covers all ports, including the empty one that the update skips.
    for (const SController& c : gController) EXPECT_FLOAT_EQ(c.idleTime, 0.0f);
    EXPECT_FLOAT_EQ(gKeyboardIdleTimer + gMouseIdleTimer + gControllerChangedTimer, 0.0f);
}

}  // namespace
