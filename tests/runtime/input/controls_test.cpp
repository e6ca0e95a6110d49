// Controller input: the per-port records refreshed from the pads.
#include "tests/support/input_test_util.h"

using input_test::ScriptedInput;

namespace {

// Expected values are normalised: sticks run from -1 to 1 and triggers from 0 to 1. Both y axes
// are flipped, so a raw value below zero gives a positive result.
struct AnalogCase {
    const char* pad;  // script keys for pad 0
    float stickX, stickY, cStickX, cStickY, triggerL, triggerR;
};

class ControlsAnalog : public ScriptedInput, public testing::WithParamInterface<AnalogCase> {};

TEST_P(ControlsAnalog, NormalisesSticksAndTriggers) {
    const AnalogCase& c = GetParam();
    // The script line takes effect at frame 0, and start returns with that frame already polled,
    // so the records can be read at once.
    start({std::string("0 pad0 ") + c.pad});
    const SController& r = gController[0];
    EXPECT_EQ(r.type, kControllerPad);
    EXPECT_FLOAT_EQ(r.stickX, c.stickX);
    EXPECT_FLOAT_EQ(r.stickY, c.stickY);
    EXPECT_FLOAT_EQ(r.cStickX, c.cStickX);
    EXPECT_FLOAT_EQ(r.cStickY, c.cStickY);
    EXPECT_FLOAT_EQ(r.triggerL, c.triggerL);
    EXPECT_FLOAT_EQ(r.triggerR, c.triggerR);
}

// The rows show the scales: a raw 40 is full stick (20 gives 0.5), 31 is full C stick and 140 is a
// full trigger (70 gives 0.5). Larger values are clamped to 1. The trigger's dead zone cuts
// without rescaling: 15 reads as 0, but 16 gives the plain 16 / 140.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlsAnalog,
    testing::Values(
        AnalogCase{"stick=56,0", 1.0f, 0, 0, 0, 0, 0},
        AnalogCase{"stick=0,-20", 0, 0.5f, 0, 0, 0, 0},
        AnalogCase{"stick=20,40", 0.5f, -1.0f, 0, 0, 0, 0},
        AnalogCase{"stick=-128,127", -1.0f, -1.0f, 0, 0, 0, 0},
        AnalogCase{"stick=3,4", 0, 0, 0, 0, 0, 0},  // inside the pad's dead zone
        AnalogCase{"cstick=-31,0", 0, 0, -1.0f, 0, 0, 0},
        AnalogCase{"cstick=0,31", 0, 0, 0, -1.0f, 0, 0},
        AnalogCase{"cstick=100,-100", 0, 0, 1.0f, 1.0f, 0, 0},
        AnalogCase{"triggers=70,140", 0, 0, 0, 0, 0.5f, 1.0f},
        AnalogCase{"triggers=255,0", 0, 0, 0, 0, 1.0f, 0},
        AnalogCase{"triggers=15,16", 0, 0, 0, 0, 0, 16.0f / 140.0f}));

struct ButtonCase {
    const char* buttons;
    std::vector<int> held;  // logical buttons expected held
    int dpadX, dpadY;
};

class ControlsButtons : public ScriptedInput, public testing::WithParamInterface<ButtonCase> {};

// Goes through all logical buttons and not just the expected ones, so a status bit that also sets
// a second button is caught.
TEST_P(ControlsButtons, MapsStatusBitsToLogicalButtons) {
    const ButtonCase& c = GetParam();
    start({std::string("0 pad0 buttons=") + c.buttons});
    const SController& r = gController[0];
    for (int b = 0; b < kControllerButtonCount; ++b) {
        const bool expected = std::find(c.held.begin(), c.held.end(), b) != c.held.end();
        EXPECT_EQ(r.buttons[b], expected ? 1 : 0) << "button " << b;
    }
    EXPECT_EQ(r.dpadX, c.dpadX);
    EXPECT_EQ(r.dpadY, c.dpadY);
}

// When opposite directions are held, both buttons show as held but the axis takes one side: left
// wins over right and up wins over down, each giving -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlsButtons,
    testing::Values(ButtonCase{"A", {kButtonA}, 0, 0}, ButtonCase{"B", {kButtonB}, 0, 0},
                    ButtonCase{"X", {kButtonX}, 0, 0}, ButtonCase{"Y", {kButtonY}, 0, 0},
                    ButtonCase{"Z", {kButtonZ}, 0, 0}, ButtonCase{"START", {kButtonStart}, 0, 0},
                    ButtonCase{"L", {kButtonL}, 0, 0}, ButtonCase{"R", {kButtonR}, 0, 0},
                    ButtonCase{"LEFT", {kButtonDpadLeft}, -1, 0},
                    ButtonCase{"RIGHT", {kButtonDpadRight}, 1, 0},
                    ButtonCase{"UP", {kButtonDpadUp}, 0, -1},
                    ButtonCase{"DOWN", {kButtonDpadDown}, 0, 1},
                    ButtonCase{"LEFT,RIGHT", {kButtonDpadLeft, kButtonDpadRight}, -1, 0},
                    ButtonCase{"UP,DOWN,RIGHT", {kButtonDpadUp, kButtonDpadDown, kButtonDpadRight}, 1, -1}));

TEST_F(ScriptedInput, ButtonEventsAreWrittenOnlyOnChanges) {
    start({"2 pad0 buttons=A,RIGHT", "5 pad0 buttons="});
    SController& r = gController[0];
    frames(1);  // frame 1: nothing held
    EXPECT_EQ(r.buttonEvents[kButtonA], 0);
    frame();  // frame 2: pressed
    EXPECT_EQ(r.buttons[kButtonA], 1);
    EXPECT_EQ(r.prevButtons[kButtonA], 0);
    // The event slot receives the button's new state when that state changes: 1 for a press, 0 for
    // a release.
    EXPECT_EQ(r.buttonEvents[kButtonA], 1);
    EXPECT_EQ(r.dpadXEvent, 1);
    EXPECT_EQ(r.prevDpadX, 0);

    // A consumer takes the events; while the buttons stay held nothing is
    // written again.
    r.buttonEvents[kButtonA] = 7;
    // 7 is neither a button state nor a D-pad direction, so it survives only if polling writes
    // nothing.
    r.dpadXEvent = 7;
    frames(2);  // frames 3, 4
    EXPECT_EQ(r.buttonEvents[kButtonA], 7);
    EXPECT_EQ(r.dpadXEvent, 7);
    // The previous state is updated on each poll, unlike the event, so it catches up one frame
    // after the press.
    EXPECT_EQ(r.prevButtons[kButtonA], 1);

    frame();  // frame 5: released
    EXPECT_EQ(r.buttons[kButtonA], 0);
    // The release writes its 0 over the consumer's 7. An event that nobody has taken is lost in
    // the same way at the next change.
    EXPECT_EQ(r.buttonEvents[kButtonA], 0);
    EXPECT_EQ(r.dpadX, 0);
    EXPECT_EQ(r.prevDpadX, 1);
    EXPECT_EQ(r.dpadXEvent, 0);
}

TEST_F(ScriptedInput, UnplugAndReplugGiveAFreshRecord) {
    start({"0 pad1 buttons=A stick=100,0", "3 pad1 disconnect", "6 pad1 connect buttons=A stick=0,0"});
    SController& r = gController[1];
    EXPECT_EQ(r.type, kControllerPad);
    r.buttonEvents[kButtonA] = 0;  // consumed
    // The counter is compared with its value here, since start may already have moved it.
    const int listState = gControllerListState;
    startVibration();
    gForceFeedback->toggle(1, 0.75f, 0.75f, 5.0f);
    EXPECT_EQ(PADHostMotorState(1), u32(PAD_MOTOR_RUMBLE));
    const u32 resetsBefore = PADHostResetCount(1);
    // Each call returns the commands sent since the last one. Dropping the result here leaves only
    // what the unplugging causes.
    newMotorCommands();

    frames(3);  // frame 3: unplugged
    EXPECT_EQ(gControllerListState, listState + 1);
    bool stopped = false;
    for (const auto& c : newMotorCommands()) stopped |= c.chan == 1 && c.command == u32(PAD_MOTOR_STOP_HARD);
    EXPECT_TRUE(stopped) << "the motor is stopped while the pad is still known";
    SController zero;
    memset(&zero, 0, sizeof zero);
    // The whole record is compared, so events still waiting and the idle time go along with the
    // type.
    EXPECT_EQ(memcmp(&r, &zero, sizeof r), 0) << "the record is cleared to zero";
    EXPECT_EQ(PADHostResetCount(1), resetsBefore + 1);

    frames(2);  // frames 4, 5: still missing; reset at every poll, no new change
    EXPECT_EQ(gControllerListState, listState + 1);
    // One reset for each of the polls at frames 3, 4 and 5, while the list state moves only when a
    // pad comes or goes.
    EXPECT_EQ(PADHostResetCount(1), resetsBefore + 3);

    frame();  // frame 6: back
    EXPECT_EQ(gControllerListState, listState + 2);
    EXPECT_EQ(r.type, kControllerPad);
    EXPECT_EQ(r.polled, 1);
    for (int w : r.config) EXPECT_EQ(w, 1);
    EXPECT_EQ(r.buttons[kButtonA], 1);
    EXPECT_EQ(r.prevButtons[kButtonA], 0) << "history starts afresh";
    // A button already held when the pad returns counts as a new press, because the cleared record
    // remembers it as released.
    EXPECT_EQ(r.buttonEvents[kButtonA], 1);
    EXPECT_FLOAT_EQ(r.stickX, 0.0f);
    // The vibration slot is tied to the port again on reconnection; for an absent pad its port is
    // -1 and it is disabled.
    EXPECT_EQ(gForceFeedback->slot[1].port, 1);
    EXPECT_EQ(gForceFeedback->slot[1].enabled, 1);
    EXPECT_EQ(gController[0].type, kControllerPad) << "other ports are untouched";
}

// A pad absent from the first frame is not a change, so the list state stays put.
TEST_F(ScriptedInput, PadsMissingFromTheStartStayEmpty) {
    start({"0 pad2 disconnect"});
    const int listState = gControllerListState;
    frames(3);
    EXPECT_EQ(gController[2].type, kControllerNone);
    EXPECT_EQ(gControllerListState, listState);
    EXPECT_EQ(gForceFeedback->slot[2].enabled, 0);
    EXPECT_EQ(gForceFeedback->slot[2].port, -1);
}

TEST_F(ScriptedInput, TransientErrorsKeepTheRecordsType) {
    start({"0 pad0 buttons=B", "0 pad3 disconnect", "1 pad3 connect"});
    const int listState = gControllerListState;
    // The same poll meets two kinds of error. A transfer error on a known pad keeps its type but
    // delivers an empty status, so the held B looks released for one frame. A pad that is not
    // ready does not become connected.
    PADHostSetError(0, PAD_ERR_TRANSFER);
    PADHostSetError(3, PAD_ERR_NOT_READY);
    frame();  // frame 1
    EXPECT_EQ(gController[0].type, kControllerPad);
    EXPECT_EQ(gController[0].buttons[kButtonB], 0) << "refreshed from the empty status";
    EXPECT_EQ(gController[0].buttonEvents[kButtonB], 0);
    EXPECT_EQ(gController[3].type, kControllerNone) << "a pad not ready yet is not connected";
    EXPECT_EQ(gControllerListState, listState);
    PADHostSetError(0, PAD_ERR_NONE);
    PADHostSetError(3, PAD_ERR_NONE);
    frame();  // frame 2
    EXPECT_EQ(gController[0].buttons[kButtonB], 1);
    EXPECT_EQ(gController[3].type, kControllerPad);
    // Only pad 3 arriving counts; pad 0 recovering from its error does not.
    EXPECT_EQ(gControllerListState, listState + 1);
}

TEST_F(ScriptedInput, UnsupportedControllerTypeIsFatal) {
    start({});
    // The fatal report's own frame polls the pads again, which finds the same
    // bad record: the second report gives the screen up and still resets.
    gController[1].type = 3;
    // The pattern asks for the message twice and then the reset. "(.|\n)*" is used because a plain
    // dot may not match the line breaks between them. The poll runs in a child process, so the bad
    // type does no harm here.
    EXPECT_EXIT(pollControls(), testing::ExitedWithCode(10),
                "pollControls\\(\\) - unsupported controller type(.|\n)*unsupported controller type(.|\n)*RESET kind=0");
    // The keyboard type has a name of its own, but polling refuses it just like the unknown value
    // 3.
    gController[1].type = kControllerKeyboard;
    EXPECT_EXIT(pollControls(), testing::ExitedWithCode(10), "unsupported controller type(.|\n)*RESET kind=0");
}

TEST_F(ScriptedInput, DiscProblemFreezesInput) {
    start({"0 pad0 buttons=X", "2 pad0 buttons=A stick=100,0", "4 pad0 buttons="});
    SController& r = gController[0];
    dvdErrorOccured = 5;  // cover open
    frames(3);            // frames 1..3: A pressed at 2 while the problem shows
    // The records stay as they were at frame 0, X still held, although the pad has reported A
    // since frame 2. Code that reads them during a disc problem sees old input, not neutral input.
    EXPECT_EQ(r.polled, 1);
    EXPECT_EQ(r.buttons[kButtonX], 1);
    EXPECT_EQ(r.buttons[kButtonA], 0);
    EXPECT_EQ(r.buttonEvents[kButtonA], 0);
    EXPECT_FLOAT_EQ(r.stickX, 0.0f);
    dvdErrorOccured = 0;
    frame();  // frame 4: everything released
    EXPECT_EQ(r.buttons[kButtonX], 0);
    // The first poll after the freeze compares with the frozen state, so it sees X going up. A was
    // pressed and released in between and leaves no trace.
    EXPECT_EQ(r.prevButtons[kButtonX], 1);
    EXPECT_EQ(r.buttonEvents[kButtonX], 0);
    EXPECT_EQ(r.buttonEvents[kButtonA], 0) << "the press during the freeze is never seen";
}

struct IdleCase {
    const char* what;
    PADStatus status;
    bool resets;
};

class ControlsIdle : public testing::TestWithParam<IdleCase> {
protected:
    input_test::SavedGameValues savedGame_;
};

// Starts from 5 seconds so that a reset to 0 stands out. The status goes straight to
// readController, so no pad dead zone applies: a raw stick value of 3 counts here, while a
// scripted 3,4 reads as 0.
TEST_P(ControlsIdle, OnlyRealInputResetsTheIdleTime) {
    input_test::resetInputState();
    gController[0].type = kControllerPad;
    gController[0].idleTime = 5.0f;
    PADStatus s = GetParam().status;
    readController(0, &s);
    EXPECT_FLOAT_EQ(gController[0].idleTime, GetParam().resets ? 0.0f : 5.0f) << GetParam().what;
}

// The helpers zero the rest of the status, so only the one field set can cause a reset.
PADStatus withStick(s8 x, s8 y) {
    PADStatus s{};
    s.stickX = x;
    s.stickY = y;
    return s;
}
PADStatus withCStick(s8 x) {
    PADStatus s{};
    s.substickX = x;
    return s;
}
PADStatus withTrigger(u8 r) {
    PADStatus s{};
    s.triggerRight = r;
    return s;
}
PADStatus withButtons(u16 b) {
    PADStatus s{};
    s.button = b;
    return s;
}

// An axis has to go beyond 0.05 in size; exactly 0.05 is still rest. With the scales above, stick
// 2 / 40 = 0.05 stays idle and 3 / 40 = 0.075 resets, and for the trigger 7 / 140 = 0.05 stays
// idle while 8 / 140 = 0.057 resets.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlsIdle,
    testing::Values(IdleCase{"at rest", PADStatus{}, false},
                    IdleCase{"stick 0.05", withStick(2, 0), false},
                    IdleCase{"stick -0.05 on y", withStick(0, -2), false},
                    IdleCase{"stick 0.075", withStick(3, 0), true},
                    IdleCase{"C stick 0.032", withCStick(1), false},
                    IdleCase{"C stick 0.065", withCStick(2), true},
                    IdleCase{"trigger 0.05", withTrigger(7), false},
                    IdleCase{"trigger 0.057", withTrigger(8), true},
                    IdleCase{"Z", withButtons(PAD_TRIGGER_Z), true},
                    IdleCase{"D-pad down", withButtons(PAD_BUTTON_DOWN), true}));

TEST_F(ScriptedInput, IdleTimeGrowsWithoutInput) {
    start({"0 pad0 stick=0,2", "5 pad0 buttons=START", "6 pad0 buttons="});
    frames(4);
    // A slight drift of the stick does not stop the time from growing by one field per frame.
    EXPECT_NEAR(gController[0].idleTime, 4 * input_test::kFieldSeconds, 1e-5);
    EXPECT_NEAR(gController[1].idleTime, 4 * input_test::kFieldSeconds, 1e-5);
    frame();
    // The frame with input sets the time to 0 and adds nothing of its own.
    EXPECT_FLOAT_EQ(gController[0].idleTime, 0.0f);
    frames(2);
    // Letting go of START is not input, so the frame of the release already counts: frames 6 and 7
    // make two fields.
    EXPECT_NEAR(gController[0].idleTime, 2 * input_test::kFieldSeconds, 1e-6);
}

TEST_F(ScriptedInput, KillControlsStopsMotorsAndEmptiesTheRecords) {
    start({"0 pad2 disconnect"});
    startVibration();
    gForceFeedback->toggle(0, 1.0f, 1.0f, 5.0f);
    // Throws away the commands sent so far, so that the count below covers killControls alone.
    newMotorCommands();
    killControls();
    const auto sent = newMotorCommands();
    // Every connected port gets a stop, even those whose motor was not started; port 2 has no pad
    // and gets none.
    ASSERT_EQ(sent.size(), 3u) << "ports 0, 1 and 3 are connected";
    for (const auto& c : sent) EXPECT_EQ(c.command, u32(PAD_MOTOR_STOP_HARD));
    EXPECT_EQ(gForceFeedback->slot[0].motorOn, 0);
    // The 5 seconds asked for are cut to 0.3 for a connected port, while the slot without a pad
    // stays at 0.
    EXPECT_FLOAT_EQ(gForceFeedback->slot[0].timeLeft, 0.3f);
    EXPECT_FLOAT_EQ(gForceFeedback->slot[2].timeLeft, 0.0f);
    // The records are emptied even though three pads are still plugged in, so the type alone does
    // not tell whether a pad is present after this call.
    for (const SController& r : gController) EXPECT_EQ(r.type, kControllerNone);
}

}  // namespace
