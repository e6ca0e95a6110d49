// PAD library stand-in: four controller ports.
#pragma once
#include "platform/os/types.h"

enum {
    PAD_MAX_CONTROLLERS = 4,
    PAD_CHAN0 = 0,
};

// Button bits of PADStatus::button.
enum : u16 {
    PAD_BUTTON_LEFT = 0x0001,
    PAD_BUTTON_RIGHT = 0x0002,
    PAD_BUTTON_DOWN = 0x0004,
    PAD_BUTTON_UP = 0x0008,
    PAD_TRIGGER_Z = 0x0010,
    PAD_TRIGGER_R = 0x0020,
    PAD_TRIGGER_L = 0x0040,
    PAD_BUTTON_A = 0x0100,
    PAD_BUTTON_B = 0x0200,
    PAD_BUTTON_X = 0x0400,
    PAD_BUTTON_Y = 0x0800,
    PAD_BUTTON_START = 0x1000,
};

// PADStatus::err values.
enum : s8 {
    PAD_ERR_NONE = 0,
    PAD_ERR_NO_CONTROLLER = -1,
    PAD_ERR_NOT_READY = -2,
    PAD_ERR_TRANSFER = -3,
};

struct PADStatus {
    u16 button;
    s8 stickX;
    s8 stickY;
    s8 substickX;
    s8 substickY;
    u8 triggerLeft;
    u8 triggerRight;
    u8 analogA;
    u8 analogB;
    s8 err;
};

enum { PAD_MOTOR_STOP = 0, PAD_MOTOR_RUMBLE = 1, PAD_MOTOR_STOP_HARD = 2 };

// PADClamp's dead zones and limits, in raw units (platform/README.md).
constexpr int kPADStickDeadZone = 6;     // both sticks: x² + y² below 6² reads (0, 0)
constexpr int kPADStickLimit = 100;      // both sticks: each axis kept within ±100
constexpr int kPADTriggerDeadZone = 16;  // analog triggers: below 16 reads 0

BOOL PADInit();
u32 PADRead(PADStatus* status);  // fills four records; returns a motor mask
void PADClamp(PADStatus* status);
BOOL PADReset(u32 mask);         // bit 0x80000000 >> chan per port
void PADControlMotor(s32 chan, u32 command);

// Stand-in extras (not SDK).
//
// Every PADControlMotor call is recorded: the last command per port and a log
// of the most recent kPADHostMotorLogSize commands, oldest first, each with the
// presented frame it was sent in. PADInit empties the record.
constexpr u32 kPADHostMotorLogSize = 1024;
struct PADHostMotorCommand {
    s32 chan;
    u32 command;  // PAD_MOTOR_*
    u64 frame;    // hostPresentedFrameCount() when it was sent
};
u32 PADHostMotorState(s32 chan);       // last command; PAD_MOTOR_STOP before any
u32 PADHostMotorLogCount();            // commands held in the log (at most kPADHostMotorLogSize)
u64 PADHostMotorCommandTotal();        // commands sent since PADInit
PADHostMotorCommand PADHostMotorLogEntry(u32 index);  // 0 = oldest held
void PADHostClearMotorLog();
u32 PADHostResetCount(s32 chan);       // PADReset calls that named the port since PADInit
// Makes the port report a transfer-level error code (PAD_ERR_NOT_READY,
// PAD_ERR_TRANSFER) at every PADRead until set back to PAD_ERR_NONE; the
// port's status fields then read 0, as the console leaves them.
void PADHostSetError(s32 chan, s8 err);
