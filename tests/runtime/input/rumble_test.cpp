// Rumble: force-feedback slots, the running limit and the vibration events.
#include "runtime/imports/runtimeimports.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/input_test_util.h"

using input_test::ScriptedInput;

namespace {

// Checks controller rumble from the strength pattern of an event down to the motor commands sent
// to each port. An event picks a pattern, passes the gates for preference, activity and
// controlling port, and reaches the force-feedback slot of that port, which sends start and stop
// commands and counts down its remaining time on every poll. Tests read the commands sent since
// they last asked, so they drain the list before the step they want to observe. The slots, the
// enable flags and the time factor are shared globals.
struct PatternCase {
    int event;
    float amount, length;
    float left, right, duration;
};

class RumblePatterns : public testing::TestWithParam<PatternCase> {};

TEST_P(RumblePatterns, EventGivesItsPattern) {
    const PatternCase& c = GetParam();
    const SVibrationPattern p = vibrationPattern(c.event, c.amount, c.length);
    EXPECT_FLOAT_EQ(p.left, c.left) << "event " << c.event;
    EXPECT_FLOAT_EQ(p.right, c.right) << "event " << c.event;
    EXPECT_FLOAT_EQ(p.duration, c.duration) << "event " << c.event;
}

// Rows are event, amount, length, then left, right and duration. Event 2 uses amount / 100 with a
// floor of 0.4, so 30 gives 0.4 and 80 gives 0.8; the left motor joins at 0.5 above 75, since 75
// itself leaves it at 0. Event 6 alone takes its duration from the length. Numbers outside the
// known events, 20 and -1, get 0.5, 0.5 and 0.75 s whatever the amount.
INSTANTIATE_TEST_SUITE_P(
    Table, RumblePatterns,
    testing::Values(PatternCase{0, 0, 0, 0.5f, 0.5f, 0.75f}, PatternCase{1, 0, 0, 0.75f, 0.75f, 0.5f},
                    PatternCase{2, 30, 0, 0, 0.4f, 0.5f}, PatternCase{2, 80, 0, 0.5f, 0.8f, 0.5f},
                    PatternCase{2, 75, 0, 0, 0.75f, 0.5f}, PatternCase{3, 50, 0, 0, 0.5f, 0.5f},
                    PatternCase{4, 2, 0, 0, 0.4f, 0.5f}, PatternCase{4, 5, 0, 0.5f, 1.0f, 0.5f},
                    PatternCase{5, 0, 0, 0.98f, 0.98f, 1.5f}, PatternCase{6, 100, 1, 0, 0.25f, 1},
                    PatternCase{6, 700, 2, 0.5f, 0.85f, 2}, PatternCase{7, 0, 0, 0.75f, 0.75f, 1},
                    PatternCase{8, 10, 0, 0, 0.4f, 0.5f}, PatternCase{8, 75, 0, 0.5f, 1.0f, 0.5f},
                    PatternCase{9, 0, 0, 0, 0.75f, 0.5f}, PatternCase{10, 0, 0, 0, 0.4f, 0.5f},
                    PatternCase{11, 0, 0, 0, 0.4f, 0.5f}, PatternCase{12, 0, 0, 0, 0.4f, 0.5f},
                    PatternCase{13, 0, 0, 0, 0.4f, 0.5f}, PatternCase{14, 0, 0, 0, 0.75f, 0.5f},
                    PatternCase{15, 0, 0, 0, 0.4f, 0.5f}, PatternCase{16, 0, 0, 0, 0.75f, 0.5f},
                    PatternCase{17, 90, 0, 0.5f, 0.9f, 0.5f}, PatternCase{18, 0, 0, 0.75f, 0.75f, 1},
                    PatternCase{19, 0, 0, 0.75f, 0.75f, 0.75f}, PatternCase{20, 9, 9, 0.5f, 0.5f, 0.75f},
                    PatternCase{-1, 9, 9, 0.5f, 0.5f, 0.75f}));

// Starts with all inputs scripted as idle, vibration active and the command list drained, so each
// test sees only the commands it causes itself.
class Rumble : public ScriptedInput {
protected:
    void SetUp() override {
        ScriptedInput::SetUp();
        start({});
        startVibration();
        // Discards what the start-up sent; otherwise the size checks in the tests would count it.
        newMotorCommands();
    }
    // Frame time of the rumble slots per poll.
    static float slotDt() { return static_cast<float>(input_test::kFieldUnits / 65535.0); }
};

TEST_F(Rumble, HurtEventRumblesThenStopsAfterHalfASecondOfSlotTime) {
    vibrationEvent(kVibrationHurt, kVibrationMotorBoth, 30, 0);
    auto sent = newMotorCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].chan, 0);
    EXPECT_EQ(sent[0].command, u32(PAD_MOTOR_RUMBLE));
    EXPECT_FLOAT_EQ(gForceFeedback->slot[0].timeLeft, 0.5f);

    int stopAt = -1;
    for (int i = 1; i <= 40 && stopAt < 0; ++i) {
        frame();
        for (const auto& c : newMotorCommands())
            if (c.chan == 0) {
                EXPECT_EQ(c.command, u32(PAD_MOTOR_STOP_HARD));
                stopAt = i;
            }
    }
    EXPECT_EQ(stopAt, 30) << "the first poll whose slot time passes 0.5 s";
    // Together these two pin the comparison: after 29 polls the slot time is still at most 0.5 s,
    // and the 30th takes it past.
    EXPECT_GT(stopAt * slotDt(), 0.5f);
    EXPECT_LE((stopAt - 1) * slotDt(), 0.5f);
    EXPECT_EQ(gForceFeedback->slot[0].motorOn, 0);
}

TEST_F(Rumble, DuringPlayTheSecondTimerAdvanceHalvesTheDuration) {
    vibrationEvent(kVibrationHurt, kVibrationMotorBoth, 30, 0);
    newMotorCommands();
    int stopAt = -1;
    for (int i = 1; i <= 40 && stopAt < 0; ++i) {
        // Both this call and frame advance the slot timers, so each pass uses up two poll times
        // and the 0.5 s end after 15 passes instead of 30.
        pollVibration();  // the game's simulation step
        frame();
        for (const auto& c : newMotorCommands())
            if (c.chan == 0) stopAt = i;
    }
    EXPECT_EQ(stopAt, 15);
}

// One combination of the gates. The port is the one that the game assigns to its first player
// slot, and -1 means none.
struct GateCase {
    const char* what;
    unsigned char preference, active;
    int port;
    int event;
    float amount;
    bool rumbles;
};

class RumbleGates : public Rumble, public testing::WithParamInterface<GateCase> {};

TEST_P(RumbleGates, EventRumblesOnlyWhenAllowedAndStrongEnough) {
    const GateCase& c = GetParam();
    gVibrationEnabled = c.preference;
    vibrationActive = c.active;
    gGame->controllerPort[0] = c.port;
    // The length of 1 matters only to event 6, which would otherwise get a duration of 0.
    vibrationEvent(static_cast<EVibrationEvent>(c.event), kVibrationMotorBoth, c.amount, 1.0f);
    const auto sent = newMotorCommands();
    if (c.rumbles) {
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0].command, u32(PAD_MOTOR_RUMBLE)) << c.what;
        EXPECT_EQ(sent[0].chan, c.port) << c.what;
    } else {
        EXPECT_TRUE(sent.empty()) << c.what;
    }
}

// The three explosion rows bracket the weakest strength that starts a motor, 0.3. Amount 100 gives
// 0.25, and the pattern table fits 0.15 + amount / 1000, so 149 stays just under 0.3 and 150
// reaches it. The strong event with the preference off shows that strength does not override the
// preference.
INSTANTIATE_TEST_SUITE_P(
    Table, RumbleGates,
    testing::Values(GateCase{"plain", 1, 1, 0, 2, 30, true},
                    GateCase{"on another port", 1, 1, 2, 7, 0, true},
                    GateCase{"preference off", 0, 1, 0, 2, 30, false},
                    GateCase{"preference off, strong", 0, 1, 0, 5, 0, false},
                    GateCase{"not active", 1, 0, 0, 2, 30, false},
                    GateCase{"no controlling port", 1, 1, -1, 2, 30, false},
                    GateCase{"explosion 100 is weak", 1, 1, 0, 6, 100, false},
                    GateCase{"explosion 149 is weak", 1, 1, 0, 6, 149, false},
                    GateCase{"explosion 150", 1, 1, 0, 6, 150, true}));

struct MotorCase {
    int event;
    EVibrationMotor motor;
    u32 command;
};

class RumbleMotors : public Rumble, public testing::WithParamInterface<MotorCase> {};

// Choosing one motor zeroes the strength of the other before the slot is toggled, so the command
// depends on what is left.
TEST_P(RumbleMotors, MotorChoiceDropsOneStrength) {
    vibrationEvent(static_cast<EVibrationEvent>(GetParam().event), GetParam().motor, 0, 0);
    const auto sent = newMotorCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, GetParam().command);
}

// Event 9 has strengths 0 and 0.75. Keeping only the left leaves two zeros, which is sent as a
// hard stop rather than as nothing. Event 1 has 0.75 on both sides, so either choice still
// rumbles.
INSTANTIATE_TEST_SUITE_P(Table, RumbleMotors,
                         testing::Values(MotorCase{9, kVibrationMotorBoth, PAD_MOTOR_RUMBLE},
                                         MotorCase{9, kVibrationMotorLeft, PAD_MOTOR_STOP_HARD},
                                         MotorCase{9, kVibrationMotorRight, PAD_MOTOR_RUMBLE},
                                         MotorCase{1, kVibrationMotorLeft, PAD_MOTOR_RUMBLE},
                                         MotorCase{1, kVibrationMotorRight, PAD_MOTOR_RUMBLE}));

TEST_F(Rumble, DurationFollowsTheTimeFactorExceptForExplosions) {
    // Half speed halves the pattern's 0.5 s to 0.25 s. The explosion keeps its given 1.0 s, and
    // also shows that a second event replaces the time left by the first.
    frameTimeFactor = 0.5f;
    vibrationEvent(kVibrationHurt, kVibrationMotorBoth, 30, 0);
    EXPECT_FLOAT_EQ(gForceFeedback->slot[0].timeLeft, 0.25f);
    vibrationEvent(kVibrationExplosionShake, kVibrationMotorBoth, 500, 1.0f);
    EXPECT_FLOAT_EQ(gForceFeedback->slot[0].timeLeft, 1.0f);
}

// Without the game no port plays it: nothing rumbles.
TEST_F(Rumble, WithoutTheGameNothingRumbles) {
    ScopedImports<SRuntimeImports, runtimeImports, setRuntimeImports> imports;
    SRuntimeImports noGame = runtimeImports();
    // Only the port lookup goes back to its default; the other imports stay as they were, so the
    // silence can come from nothing else.
    noGame.gameControllerPort = SRuntimeImports().gameControllerPort;
    setRuntimeImports(noGame);
    vibrationEvent(kVibrationHurt, kVibrationMotorBoth, 30, 0);
    EXPECT_TRUE(newMotorCommands().empty());
}

TEST_F(Rumble, ToggleRules) {
    CForceFeedbackManager& ff = *gForceFeedback;
    // Out of range and unbound slots do nothing.
    ff.toggle(-1, 1, 1, 1);
    // There are four slots, so 4 is the first index past the end.
    ff.toggle(4, 1, 1, 1);
    EXPECT_TRUE(newMotorCommands().empty());
    ff.slot[1].enabled = 0;
    ff.toggle(1, 1, 1, 1);
    EXPECT_TRUE(newMotorCommands().empty()) << "a disabled slot takes only zero strengths";
    ff.toggle(1, 0, 0, 2);
    ASSERT_EQ(newMotorCommands().size(), 1u) << "but it does take those";

    // A weak call on a running motor leaves it running with the new time.
    ff.toggle(0, 1, 0, 2);
    ASSERT_EQ(newMotorCommands().size(), 1u);
    // 0.2 is below the 0.3 needed to start a motor, but this one already runs, so no command is
    // sent and only the time is replaced.
    ff.toggle(0, 0.2f, 0, 1);
    EXPECT_TRUE(newMotorCommands().empty());
    EXPECT_EQ(ff.slot[0].motorOn, 1);
    EXPECT_FLOAT_EQ(ff.slot[0].timeLeft, 1.0f);
    // Zero strengths stop it hard.
    ff.toggle(0, 0, 0, 1);
    auto sent = newMotorCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, u32(PAD_MOTOR_STOP_HARD));
    EXPECT_EQ(ff.slot[0].motorOn, 0);
    // Strength 0.3 is strong enough.
    ff.toggle(0, 0, 0.3f, 1);
    sent = newMotorCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, u32(PAD_MOTOR_RUMBLE));
}

TEST_F(ScriptedInput, RumbleSlotOfAnEmptyPortSendsNothing) {
    // The pad has to be present when vibration starts and leave afterwards, so that the slot is
    // set up before its port becomes empty.
    start({"0 pad2 buttons=", "1 pad2 disconnect"});
    startVibration();
    frame();  // pad 2 leaves
    newMotorCommands();
    gForceFeedback->toggle(2, 0, 0, 1);
    gForceFeedback->toggle(2, 1, 1, 1);
    // 60 polls are about a second, long enough for an idle slot to repeat its half-second stop at
    // least once if it were still sending.
    frames(60);
    for (const auto& c : newMotorCommands()) EXPECT_NE(c.chan, 2);
    EXPECT_EQ(gForceFeedback->slot[2].motorOn, 0);
}

// A slot at rest restarts its half-second timer each time it runs out and sends the stop again.
// The spacing is 30 polls, the same count that ends a 0.5 s rumble.
TEST_F(Rumble, IdleSlotRepeatsItsStopEveryHalfSecond) {
    frames(100);
    std::vector<int> stops;
    for (const auto& c : newMotorCommands()) {
        ASSERT_EQ(c.command, u32(PAD_MOTOR_STOP_HARD));
        if (c.chan == 0) stops.push_back(static_cast<int>(c.frame - base_));
    }
    ASSERT_GE(stops.size(), 3u);
    for (size_t i = 1; i < stops.size(); ++i) EXPECT_EQ(stops[i] - stops[i - 1], 30);
}

TEST_F(Rumble, RunningLimitStopsAtTenSecondsAndRestsUntilThirteen) {
    // The game asks for rumble every frame, for 20 s.
    float elapsed = 0.0f;
    float cutAt = -1.0f, resumedAt = -1.0f;
    int rumblesDuringRest = 0;
    for (int i = 0; i < 1200; ++i) {
        // Asking again on every frame keeps renewing the 1 s duration, so the slot never runs out
        // by itself and only the running limit can cut it.
        gForceFeedback->toggle(0, 0.75f, 0.75f, 1.0f);
        frame();
        elapsed += slotDt();
        for (const auto& c : newMotorCommands()) {
            if (c.chan != 0) continue;
            if (c.command == u32(PAD_MOTOR_STOP_HARD) && cutAt < 0) cutAt = elapsed;
            if (c.command == u32(PAD_MOTOR_RUMBLE) && cutAt >= 0) {
                // A rumble command comes from the toggle, which ran before elapsed was advanced,
                // so its time is one step earlier. The first one at or after 13 s is the
                // resumption; any between the cut and that point counts as a breach of the rest.
                if (resumedAt < 0 && elapsed - slotDt() >= 13.0f) resumedAt = elapsed - slotDt();
                if (resumedAt < 0) ++rumblesDuringRest;
            }
        }
    }
    EXPECT_NEAR(cutAt, 10.0f, slotDt());
    EXPECT_EQ(rumblesDuringRest, 0);
    EXPECT_NEAR(resumedAt, 13.0f, 2 * slotDt());
}

TEST_F(Rumble, StopVibrationStopsEverySlotOnce) {
    gForceFeedback->toggle(0, 1, 1, 5);
    newMotorCommands();
    stopVibration();
    EXPECT_EQ(vibrationActive, 0);
    // One stop per slot, sent to the idle ones as well as to the one running.
    EXPECT_EQ(newMotorCommands().size(), 4u);
    stopVibration();
    EXPECT_TRUE(newMotorCommands().empty()) << "already inactive";

    gVibrationEnabled = 0;
    startVibration();
    EXPECT_EQ(vibrationActive, 0) << "the preference gates the start";
    // Set by hand, because startVibration refuses while the preference is off.
    vibrationActive = 1;
    stopVibration();
    EXPECT_EQ(vibrationActive, 1) << "and the stop";
    EXPECT_TRUE(newMotorCommands().empty());
}

TEST_F(Rumble, PollVibrationRunsTheTimersOnlyWhileActive) {
    gForceFeedback->toggle(0, 1, 1, 1);
    pollVibration();
    EXPECT_FLOAT_EQ(gForceFeedback->slot[0].timeLeft, 1.0f - slotDt());
    stopVibration();
    // Written directly after the stop, so that an unchanged 1.0 shows that the poll did not touch
    // the timer.
    gForceFeedback->slot[0].timeLeft = 1.0f;
    pollVibration();
    EXPECT_FLOAT_EQ(gForceFeedback->slot[0].timeLeft, 1.0f);
}

}  // namespace
