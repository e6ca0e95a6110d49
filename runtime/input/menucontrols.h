// Menu-key emulation, the key state table and the idle timers.
//
// Screens written against a keyboard read key states from keyset; while a
// menu control mode is set, the pads' D-pad, A, B and Start are turned into
// presses of the matching keys, the D-pad with auto-repeat.
#pragma once

// Key codes: keyboard scan codes, 0x100 added for the right-hand modifiers.
enum EKeyCode {
    kKeyEscape = 0x01,
    kKeyEnter = 0x1c,
    kKeyUp = 0x48,
    kKeyLeft = 0x4b,
    kKeyRight = 0x4d,
    kKeyDown = 0x50,
    kKeyStart = 0x20c,  // beyond the keyboard's range: the pads' Start
};
constexpr int kKeyCount = 600;

// 1 while a key counts as pressed.
extern signed char keyset[kKeyCount];

// Auto-repeat of a held D-pad direction: first after this long, then at the
// repeat interval (seconds).
constexpr float kMenuRepeatDelay = 0.35f;
constexpr float kMenuRepeatInterval = 0.1f;

// The port that produced a key press in the current poll, -1 when none.
extern int gLastControllerToPushMenuControls;

void setMenuControlMode(int mode);
int getMenuControlMode();
void processMenuControls();

// Pointer and key-buffer state (never fed by hardware on this console).
extern int mouseX, mouseY, mouseB, mouseWheel, mouseMickiesX, mouseMickiesY;
extern int keyBufferHead, keyBufferTail;
void clearInput();
void unbufferKeyboard();
void setMousePosition(int x, int y);

// Idle timers, in seconds.
extern float gKeyboardIdleTimer;
extern float gMouseIdleTimer;
extern float gControllerChangedTimer;
void updateIdleControlTimers();
float getMinIdleControlTimer();
void resetIdleControlTimers();
