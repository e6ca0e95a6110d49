// PAD library stand-in: four controller ports.
#pragma once
#include "platform/types.h"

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

BOOL PADInit();
u32 PADRead(PADStatus* status);  // fills four records; returns a motor mask
void PADClamp(PADStatus* status);
BOOL PADReset(u32 mask);         // bit 0x80000000 >> chan per port
void PADControlMotor(s32 chan, u32 command);
