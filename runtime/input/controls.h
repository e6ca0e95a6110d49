// Controller input: one state record per controller port, refreshed once per
// presented frame by pollControls.
#pragma once
#include "platform/pad/pad.h"

enum EControllerType {
    kControllerNone = 0,      // nothing in the port
    kControllerPad = 2,       // standard pad
    kControllerKeyboard = 4,  // keyboard-driven record (idle timers only)
};

// Logical buttons: indices into buttons, prevButtons and buttonEvents.
enum EControllerButton {
    kButtonA = 0,
    kButtonB = 1,
    kButtonX = 2,
    kButtonY = 3,
    kButtonZ = 4,
    kButtonStart = 5,
    kButtonL = 6,
    kButtonR = 7,
    kButtonDpadLeft = 8,
    kButtonDpadRight = 9,
    kButtonDpadUp = 10,
    kButtonDpadDown = 11,
    kControllerButtonCount = 32,  // 12..31 stay 0
};

struct SController {
    int type;       // EControllerType
    int polled;     // 1 on connection and on every read
    int config[6];  // 1 on connection; not read by the input code
    int unused0[2];
    float cStickX, cStickY;  // -1..1, y negated (up gives -1)
    float stickX, stickY;    // -1..1, y negated
    float triggerL, triggerR;  // 0..1
    int unused1;
    int dpadXEvent, dpadYEvent;  // axis value, written when the axis changes
    int buttonEvents[kControllerButtonCount];  // new state, written on a change
    int dpadX, prevDpadX;  // -1 left, +1 right, 0 neither
    int dpadY, prevDpadY;  // -1 up, +1 down, 0 neither
    int buttons[kControllerButtonCount];      // 1 held
    int prevButtons[kControllerButtonCount];  // at the previous read
    float idleTime;  // seconds since the last input
    int unused2[2];
};
static_assert(sizeof(SController) == 122 * 4, "controller record layout");

// Raw ranges that read as full deflection.
constexpr int kStickRange = 40;
constexpr int kCStickRange = 31;
constexpr float kTriggerRange = 140.0f;
// Analog inputs at or below this magnitude do not count as activity.
constexpr float kIdleAnalogThreshold = 0.05f;

extern SController gController[PAD_MAX_CONTROLLERS];
// Raised whenever a pad connects or disconnects; starts at 1.
extern int gControllerListState;

void initControls();
void pollControls();
void readController(int port, PADStatus* status);
void killControls();
