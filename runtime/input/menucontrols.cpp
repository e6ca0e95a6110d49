// Menu-key emulation, the key state table and the idle timers.
#include "runtime/input/menucontrols.h"

#include <cstring>

#include "runtime/input/controls.h"
#include "runtime/base/console.h"
#include "runtime/base/frametime.h"

// Changes in the pads' D-pad and buttons become writes to keyset, where keyboard-style readers
// find them. A reader may clear an entry it has consumed, and a held direction then returns
// through the repeat timer. Idle time is kept apart from this, as counters advanced by videoDeltaT
// and compared for the smallest.
signed char keyset[kKeyCount];
int gLastControllerToPushMenuControls = -1;

int mouseX, mouseY, mouseB, mouseWheel, mouseMickiesX, mouseMickiesY;
int keyBufferHead, keyBufferTail;

float gKeyboardIdleTimer;
float gMouseIdleTimer;
float gControllerChangedTimer;

namespace {

int sMenuControlMode = 0;

// Per port: the D-pad values last turned into keys and the repeat timer.
struct MenuPort {
    int lastX;
    int lastY;
    float repeatTimer;
};
MenuPort sMenuPort[PAD_MAX_CONTROLLERS];

// Buttons that press a key on a change of state, in the order they are taken.
struct ButtonKey {
    int button;
    int key;
};
const ButtonKey kButtonKeys[] = {
    {kButtonStart, kKeyStart},
    {kButtonA, kKeyEnter},
    {kButtonB, kKeyEscape},
};

}  // namespace

void setMenuControlMode(int mode) {
    // Setting the current mode again must not wipe the repeat state, or a held direction would be
    // sent anew on each such call.
    if (mode == sMenuControlMode) return;
    sMenuControlMode = mode;
    memset(sMenuPort, 0, sizeof sMenuPort);
}

int getMenuControlMode() { return sMenuControlMode; }

void processMenuControls() {
    gLastControllerToPushMenuControls = -1;
    if (sMenuControlMode == 0) return;

    for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
        const SController& c = gController[i];
        if (c.type == kControllerNone || c.type == kControllerKeyboard) continue;
        MenuPort& m = sMenuPort[i];
        const int x = c.dpadXEvent;
        const int y = c.dpadYEvent;

        // A centred D-pad reloads the 0.35 s delay. At 1001/60000 s a frame, a held direction goes
        // out at once, again on the 21st held frame, and then about every 6 frames.
        if (x || y) {
            m.repeatTimer -= videoDeltaT;
            if (m.repeatTimer <= 0.0f) {
                m.lastX = 0;  // the held direction goes out again below
                m.lastY = 0;
                m.repeatTimer = kMenuRepeatInterval;
            }
        } else {
            m.repeatTimer = kMenuRepeatDelay;
        }

        // Writing both keys of the axis releases the opposite one on a direct reversal, and
        // releases both when x returns to 0.
        if (x != m.lastX) {
            m.lastX = x;
            keyset[kKeyLeft] = x < 0;
            keyset[kKeyRight] = x > 0;
            if (x) gLastControllerToPushMenuControls = i;
        }
        if (y != m.lastY) {
            m.lastY = y;
            keyset[kKeyUp] = y < 0;
            keyset[kKeyDown] = y > 0;
            if (y) gLastControllerToPushMenuControls = i;
        }
        for (const ButtonKey& bk : kButtonKeys) {
            const int held = c.buttons[bk.button];
            // Buttons have no repeat: a held button does not set its key again after a reader has
            // cleared it.
            if (held == c.prevButtons[bk.button]) continue;
            keyset[bk.key] = static_cast<signed char>(held);
            if (held) gLastControllerToPushMenuControls = i;
        }
    }
}

void clearInput() {
    mouseB = 0;
    mouseWheel = 0;
    mouseMickiesX = 0;
    mouseMickiesY = 0;
    memset(keyset, 0, sizeof keyset);
    unbufferKeyboard();
}

void unbufferKeyboard() {
    keyBufferHead = 0;
    keyBufferTail = 0;
}

void setMousePosition(int x, int y) {
    mouseX = x;
    mouseY = y;
}

void updateIdleControlTimers() {
    gKeyboardIdleTimer += videoDeltaT;
    gMouseIdleTimer += videoDeltaT;
    gControllerChangedTimer += videoDeltaT;
    for (SController& c : gController) {
        if (c.type == kControllerNone) continue;
        // A keyboard in a controller slot mirrors the shared keyboard timer instead of keeping its
        // own count.
        if (c.type == kControllerKeyboard)
            c.idleTime = gKeyboardIdleTimer;
        else
            c.idleTime += videoDeltaT;
    }
}

// Empty ports are skipped because their idleTime does not advance; left at 0 by a reset, it would
// hold the minimum at 0.
float getMinIdleControlTimer() {
    float t = gKeyboardIdleTimer;
    if (gMouseIdleTimer < t) t = gMouseIdleTimer;
    for (const SController& c : gController)
        if (c.type != kControllerNone && c.idleTime < t) t = c.idleTime;
    if (gControllerChangedTimer < t) t = gControllerChangedTimer;
    return t;
}

void resetIdleControlTimers() {
    gKeyboardIdleTimer = 0.0f;
    gMouseIdleTimer = 0.0f;
    gControllerChangedTimer = 0.0f;
    for (SController& c : gController) c.idleTime = 0.0f;
}
