// Controller input: reads the four ports once per presented frame.
#include "runtime/input/controls.h"

#include <cstring>

#include "runtime/base/gtfo.h"
#include "runtime/base/console.h"
#include "runtime/base/frametime.h"
#include "runtime/input/menucontrols.h"
#include "runtime/input/rumble.h"

// Turns the raw status of the pad ports into one gController record per port, holding scaled axes,
// held buttons and change events. Each pollControls pass samples the hardware, settles connections
// and disconnections, decodes the connected pads through readController, then runs the menu keys
// and the rumble. initControls does a first pass itself, so gForceFeedback must already point to a
// valid object. killControls stops the motors and empties the records.
SController gController[PAD_MAX_CONTROLLERS];
int gControllerListState = 1;

namespace {

// Status bit of each logical button 0..11.
const u16 kButtonBits[] = {
    PAD_BUTTON_A,     PAD_BUTTON_B,     PAD_BUTTON_X,     PAD_BUTTON_Y,
    PAD_TRIGGER_Z,    PAD_BUTTON_START, PAD_TRIGGER_L,    PAD_TRIGGER_R,
    PAD_BUTTON_LEFT,  PAD_BUTTON_RIGHT, PAD_BUTTON_UP,    PAD_BUTTON_DOWN,
};

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Widened to int and clamped before dividing: with range 40, a raw 20 gives 0.5 and a raw 50 gives
// 1.0.
float stickAxis(s8 raw, int range) {
    int v = raw;
    if (v < -range) v = -range;
    if (v > range) v = range;
    return static_cast<float>(v) / static_cast<float>(range);
}

bool active(float v) { return v > kIdleAnalogThreshold || v < -kIdleAnalogThreshold; }

void clearRecord(int port) { memset(&gController[port], 0, sizeof gController[port]); }

// Port 0 is the top bit, so port 3 gives 0x10000000.
u32 portMask(int port) { return 0x80000000u >> port; }

}  // namespace

void initControls() {
    memset(gController, 0, sizeof gController);
    PADInit();
    pollControls();
}

void pollControls() {
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
    PADClamp(status);
    // Runs before the reads, so that activity found below can still put idleTime back to zero in
    // this pass.
    updateIdleControlTimers();

    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
        SController& c = gController[i];
        if (status[i].err == PAD_ERR_NO_CONTROLLER) {
            // An empty port comes through here on every pass; testing the old type counts the
            // disconnection only once.
            if (c.type != kControllerNone) ++gControllerListState;
            gForceFeedback->toggle(i, 0.0f, 0.0f, 0.0f);
            clearRecord(i);
            PADReset(portMask(i));
        } else if (status[i].err == PAD_ERR_NONE) {
            if (c.type == kControllerNone) {
                // With the previous buttons zeroed, a button already held at connection gives an
                // event in the read below.
                clearRecord(i);
                c.type = kControllerPad;
                c.polled = 1;
                for (int& word : c.config) word = 1;
                gForceFeedback->toggle(i, 0.0f, 0.0f, 0.0f);
                gForceFeedback->slot[i].port = i;
                gForceFeedback->slot[i].enabled = 1;
                ++gControllerListState;
            }
        }
        switch (c.type) {
            case kControllerNone:
                break;
            case kControllerPad:
                readController(i, &status[i]);
                break;
            default:
                GTFO("pollControls() - unsupported controller type");
        }
    }

    processMenuControls();
    gForceFeedback->poll();
}

void readController(int port, PADStatus* status) {
    if (port < 0 || port >= PAD_MAX_CONTROLLERS)
        GTFO("readController() - bad port %d", port);
    SController& c = gController[port];
    c.polled = 1;
    // Returning before the previous state is copied keeps buttons and events as they were, so a
    // change made meanwhile shows up at the first read that gets through.
    if (dvdErrorOccured) return;  // input is frozen while the disc layer is busy or in trouble

    c.prevDpadX = c.dpadX;
    c.prevDpadY = c.dpadY;
    memcpy(c.prevButtons, c.buttons, sizeof c.buttons);

    c.stickX = clampf(stickAxis(status->stickX, kStickRange), -1.0f, 1.0f);
    c.stickY = clampf(-stickAxis(status->stickY, kStickRange), -1.0f, 1.0f);
    c.cStickX = clampf(stickAxis(status->substickX, kCStickRange), -1.0f, 1.0f);
    c.cStickY = clampf(-stickAxis(status->substickY, kCStickRange), -1.0f, 1.0f);
    c.triggerL = clampf(status->triggerLeft / kTriggerRange, 0.0f, 1.0f);
    c.triggerR = clampf(status->triggerRight / kTriggerRange, 0.0f, 1.0f);

    for (int b = 0; b < static_cast<int>(sizeof kButtonBits / sizeof kButtonBits[0]); ++b)
        c.buttons[b] = (status->button & kButtonBits[b]) ? 1 : 0;

    // Left wins over right, and up over down, if both bits are set.
    c.dpadX = c.buttons[kButtonDpadLeft] ? -1 : c.buttons[kButtonDpadRight] ? 1 : 0;
    c.dpadY = c.buttons[kButtonDpadUp] ? -1 : c.buttons[kButtonDpadDown] ? 1 : 0;

    if (c.dpadX != c.prevDpadX) c.dpadXEvent = c.dpadX;
    if (c.dpadY != c.prevDpadY) c.dpadYEvent = c.dpadY;
    bool anyHeld = false;
    for (int b = 0; b < kControllerButtonCount; ++b) {
        // A press writes 1 and a release 0; without a change the last event stays in place.
        if (c.buttons[b] != c.prevButtons[b]) c.buttonEvents[b] = c.buttons[b];
        if (c.buttons[b]) anyHeld = true;
    }

    if (c.dpadX || c.dpadY || anyHeld || active(c.cStickX) || active(c.cStickY) ||
        active(c.stickX) || active(c.stickY) || active(c.triggerL) || active(c.triggerR))
        c.idleTime = 0.0f;
}

void killControls() {
    for (CForceFeedback& slot : gForceFeedback->slot) {
        if (slot.port < 0 || slot.port >= PAD_MAX_CONTROLLERS) continue;
        // Needs the record's type, so the motors are stopped before the records are wiped.
        if (gController[slot.port].type == kControllerNone) continue;
        PADControlMotor(slot.port, PAD_MOTOR_STOP_HARD);
        slot.motorOn = 0;
        slot.timeLeft = 0.3f;
    }
    // Every type becomes kControllerNone, so the next poll treats an attached pad as newly
    // connected and raises gControllerListState again.
    memset(gController, 0, sizeof gController);
}
