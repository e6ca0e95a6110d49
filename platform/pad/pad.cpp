// PAD library stand-in: four controller ports.
//
// Headless runs, and every run with an --input script, read the ports from
// the script at the current presented frame; without a script a headless run
// sees four pads connected and at rest. In a window, SDL2 game controllers
// and the keyboard fill the records (platform/pad/pad_sdl.cpp). Motor commands
// are recorded for tests and, in a window, passed on to the controller.
#include "platform/pad/pad.h"

#include <cstring>

#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/pad/pad_sdl.h"

namespace {

struct MotorRecord {
    u32 state[PAD_MAX_CONTROLLERS] = {};
    PADHostMotorCommand log[kPADHostMotorLogSize] = {};
    u64 total = 0;  // commands sent; the log holds the last min(total, size)
};

MotorRecord sMotor;
u32 sResetCount[PAD_MAX_CONTROLLERS] = {};
s8 sError[PAD_MAX_CONTROLLERS] = {};

bool validChan(s32 chan) { return chan >= 0 && chan < PAD_MAX_CONTROLLERS; }

bool scriptDrivesPads() { return inputScriptActive() || hostOptions().headless; }

void fillFromScript(PADStatus* status) {
    static const InputScriptFrame kAtRest;  // four pads connected, nothing held
    const InputScriptFrame& frame =
        inputScriptActive() ? inputScriptAt(hostPresentedFrameCount()) : kAtRest;
    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
        const InputScriptPad& pad = frame.pad[i];
        PADStatus& s = status[i];
        if (!pad.connected) {
            s.err = PAD_ERR_NO_CONTROLLER;
            continue;
        }
        s.button = pad.buttons;
        s.stickX = pad.stickX;
        s.stickY = pad.stickY;
        s.substickX = pad.substickX;
        s.substickY = pad.substickY;
        s.triggerLeft = pad.triggerLeft;
        s.triggerRight = pad.triggerRight;
        s.err = PAD_ERR_NONE;
    }
}

// Radial dead zone, then a limit on each axis.
void clampStick(s8* x, s8* y, int deadZone, int limit) {
    const int ix = *x, iy = *y;
    if (ix * ix + iy * iy < deadZone * deadZone) {
        *x = 0;
        *y = 0;
        return;
    }
    *x = static_cast<s8>(ix < -limit ? -limit : ix > limit ? limit : ix);
    *y = static_cast<s8>(iy < -limit ? -limit : iy > limit ? limit : iy);
}

void clampTrigger(u8* t, int deadZone) {
    if (*t < deadZone) *t = 0;
}

}  // namespace

BOOL PADInit() {
    sMotor = MotorRecord();
    memset(sResetCount, 0, sizeof sResetCount);
    memset(sError, 0, sizeof sError);
    if (!hostOptions().headless) padSdlInit();
    return TRUE;
}

u32 PADRead(PADStatus* status) {
    memset(status, 0, sizeof(PADStatus) * PAD_MAX_CONTROLLERS);
    if (scriptDrivesPads())
        fillFromScript(status);
    else
        padSdlRead(status);
    u32 mask = 0;
    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
        if (status[i].err == PAD_ERR_NONE && sError[i] != PAD_ERR_NONE) {
            memset(&status[i], 0, sizeof status[i]);
            status[i].err = sError[i];
        }
        if (status[i].err == PAD_ERR_NONE) mask |= 0x80000000u >> i;
    }
    return mask;
}

// Dead zones and limits (raw units):
//   control stick and C stick: a deflection shorter than 6 (x² + y² < 36)
//     reads (0, 0); beyond it each axis is limited to -100..100;
//   analog triggers: values below 16 read 0.
// Records whose error code is not PAD_ERR_NONE are left alone.
void PADClamp(PADStatus* status) {
    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
        PADStatus& s = status[i];
        if (s.err != PAD_ERR_NONE) continue;
        clampStick(&s.stickX, &s.stickY, kPADStickDeadZone, kPADStickLimit);
        clampStick(&s.substickX, &s.substickY, kPADStickDeadZone, kPADStickLimit);
        clampTrigger(&s.triggerLeft, kPADTriggerDeadZone);
        clampTrigger(&s.triggerRight, kPADTriggerDeadZone);
    }
}

BOOL PADReset(u32 mask) {
    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
        if (!(mask & (0x80000000u >> i))) continue;
        ++sResetCount[i];
        sMotor.state[i] = PAD_MOTOR_STOP;  // a reset pad's motor is off
    }
    return TRUE;
}

void PADControlMotor(s32 chan, u32 command) {
    if (!validChan(chan)) return;
    if (command > PAD_MOTOR_STOP_HARD) command = PAD_MOTOR_STOP;
    sMotor.state[chan] = command;
    PADHostMotorCommand& entry = sMotor.log[sMotor.total % kPADHostMotorLogSize];
    entry.chan = chan;
    entry.command = command;
    entry.frame = hostPresentedFrameCount();
    ++sMotor.total;
    if (!scriptDrivesPads()) padSdlMotor(chan, command);
}

u32 PADHostMotorState(s32 chan) { return validChan(chan) ? sMotor.state[chan] : u32(PAD_MOTOR_STOP); }

u32 PADHostMotorLogCount() {
    return sMotor.total < kPADHostMotorLogSize ? static_cast<u32>(sMotor.total)
                                               : kPADHostMotorLogSize;
}

u64 PADHostMotorCommandTotal() { return sMotor.total; }

PADHostMotorCommand PADHostMotorLogEntry(u32 index) {
    const u32 count = PADHostMotorLogCount();
    if (index >= count) return PADHostMotorCommand{-1, u32(PAD_MOTOR_STOP), 0};
    const u64 first = sMotor.total - count;
    return sMotor.log[(first + index) % kPADHostMotorLogSize];
}

void PADHostClearMotorLog() { sMotor.total = 0; }

u32 PADHostResetCount(s32 chan) { return validChan(chan) ? sResetCount[chan] : 0; }

void PADHostSetError(s32 chan, s8 err) {
    if (validChan(chan)) sError[chan] = err;
}
