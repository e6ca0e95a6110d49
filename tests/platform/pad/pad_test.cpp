// The PAD stand-in: scripted ports, clamping, resets and the motor record.
#include "tests/support/input_test_util.h"

namespace {

// One table row: stick, substick and trigger values as put into a record, then the same six in the
// same order, prefixed with e, as they must read after PADClamp.
struct ClampCase {
    s8 x, y, cx, cy;
    u8 l, r;
    s8 ex, ey, ecx, ecy;
    u8 el, er;
};

class PadClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(PadClamp, DeadZonesAndLimits) {
    const ClampCase& c = GetParam();
    PADStatus s[PAD_MAX_CONTROLLERS] = {};
    s[1] = PADStatus{PAD_BUTTON_A, c.x, c.y, c.cx, c.cy, c.l, c.r, 0, 0, PAD_ERR_NONE};
    // Same input as port 1 apart from err, so any difference after clamping comes from the error.
    s[2] = s[1];
    s[2].err = PAD_ERR_NO_CONTROLLER;
    PADClamp(s);
    EXPECT_EQ(s[1].stickX, c.ex);
    EXPECT_EQ(s[1].stickY, c.ey);
    EXPECT_EQ(s[1].substickX, c.ecx);
    EXPECT_EQ(s[1].substickY, c.ecy);
    EXPECT_EQ(s[1].triggerLeft, c.el);
    EXPECT_EQ(s[1].triggerRight, c.er);
    EXPECT_EQ(s[1].button, PAD_BUTTON_A);
    EXPECT_EQ(s[2].stickX, c.x) << "records with an error are left alone";
}

// The dead zone goes by the stick's length, not by each axis: (5,-4) has length 6.4 and passes
// whole, (-4,4) has 5.7 and becomes zero. The upper limit is per axis, as 127,-128 becomes
// 100,-100. A trigger at 15 reads 0 while 16 stays 16, so no offset is subtracted.
INSTANTIATE_TEST_SUITE_P(
    Table, PadClamp,
    testing::Values(ClampCase{3, 4, 0, 5, 15, 16, 0, 0, 0, 0, 0, 16},      // inside the dead zones
                    ClampCase{0, 6, 6, 0, 0, 255, 0, 6, 6, 0, 0, 255},     // on their edges
                    ClampCase{5, -4, -4, 4, 0, 0, 5, -4, 0, 0, 0, 0},      // length 6.4 / 5.7
                    ClampCase{56, -20, -31, 31, 70, 140, 56, -20, -31, 31, 70, 140},
                    ClampCase{127, -128, -128, 127, 0, 0, 100, -100, -100, 100, 0, 0}));

class PadStandIn : public input_test::ScriptedInput {};

TEST_F(PadStandIn, ReadFollowsTheScriptFrameByFrame) {
    start({"0 pad0 buttons=A,START stick=10,-10 cstick=1,2 triggers=3,4", "0 pad3 disconnect",
           "2-3 pad0 buttons=B", "2 pad1 disconnect"});
    PADStatus s[PAD_MAX_CONTROLLERS];
    u32 mask = PADRead(s);
    // Port 0 is the top bit, so ports 0, 1 and 2 give 0x80000000 + 0x40000000 + 0x20000000. Ports
    // 1 and 2 count as connected though the script has not named them at this frame.
    EXPECT_EQ(mask, 0xE0000000u);
    EXPECT_EQ(s[0].button, PAD_BUTTON_A | PAD_BUTTON_START);
    EXPECT_EQ(s[0].stickX, 10);
    EXPECT_EQ(s[0].stickY, -10);
    EXPECT_EQ(s[0].substickX, 1);
    EXPECT_EQ(s[0].substickY, 2);
    EXPECT_EQ(s[0].triggerLeft, 3);
    EXPECT_EQ(s[0].triggerRight, 4);
    EXPECT_EQ(s[0].err, PAD_ERR_NONE);
    EXPECT_EQ(s[3].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(s[3].button, 0);

    frames(2);  // frame 2
    mask = PADRead(s);
    EXPECT_EQ(mask, 0xA0000000u);
    EXPECT_EQ(s[0].button, PAD_BUTTON_B);
    EXPECT_EQ(s[1].err, PAD_ERR_NO_CONTROLLER);
    frames(2);  // frame 4: the range is over
    PADRead(s);
    // The frame 0 entry has no end, so it shows again once the 2-3 range stops covering it.
    EXPECT_EQ(s[0].button, PAD_BUTTON_A | PAD_BUTTON_START);
}

TEST_F(PadStandIn, MotorCommandsAreRecordedWithTheirFrame) {
    start({});
    PADHostClearMotorLog();
    EXPECT_EQ(PADHostMotorLogCount(), 0u);
    PADControlMotor(2, PAD_MOTOR_RUMBLE);
    frame();
    PADControlMotor(2, PAD_MOTOR_STOP_HARD);
    PADControlMotor(7, PAD_MOTOR_RUMBLE);  // no such port: ignored
    PADControlMotor(-1, PAD_MOTOR_RUMBLE);
    ASSERT_EQ(PADHostMotorLogCount(), 2u);
    EXPECT_EQ(PADHostMotorLogEntry(0).chan, 2);
    EXPECT_EQ(PADHostMotorLogEntry(0).command, u32(PAD_MOTOR_RUMBLE));
    EXPECT_EQ(PADHostMotorLogEntry(1).frame, PADHostMotorLogEntry(0).frame + 1);
    EXPECT_EQ(PADHostMotorState(2), u32(PAD_MOTOR_STOP_HARD));
    EXPECT_EQ(PADHostMotorLogEntry(2).chan, -1) << "past the end";

    PADControlMotor(1, PAD_MOTOR_RUMBLE);
    // The mask uses the same bit order as PADRead: 0x80000000 >> 1 is port 1. A reset also stops
    // that port's motor.
    PADReset(0x40000000u);  // port 1
    EXPECT_EQ(PADHostMotorState(1), u32(PAD_MOTOR_STOP));
    EXPECT_EQ(PADHostResetCount(1), 1u);
    EXPECT_EQ(PADHostResetCount(0), 0u);
}

TEST_F(PadStandIn, MotorLogKeepsTheLatestCommands) {
    start({});
    PADHostClearMotorLog();
    // 476 more than the log holds, so commands 0 to 475 are pushed out and entry 0 is command 476,
    // while the total still counts the lost ones.
    const u32 sent = kPADHostMotorLogSize + 476;
    for (u32 i = 0; i < sent; ++i) PADControlMotor(static_cast<s32>(i % 4), i % 2);
    EXPECT_EQ(PADHostMotorCommandTotal(), u64(sent));
    ASSERT_EQ(PADHostMotorLogCount(), kPADHostMotorLogSize);
    EXPECT_EQ(PADHostMotorLogEntry(0).chan, 476 % 4);
    EXPECT_EQ(PADHostMotorLogEntry(kPADHostMotorLogSize - 1).chan, static_cast<s32>((sent - 1) % 4));
}

}  // namespace
