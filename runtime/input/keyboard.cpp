// The keyboard object.
#include "runtime/input/keyboard.h"

#include "runtime/input/menucontrols.h"

// Key queries, presses and consumption share the keyset table behind one range check, so a code
// outside 0..599 reads as 0 and writes nothing.
CKey ourKeyboard;
CKey* gKey = &ourKeyboard;
int keyScanMask = 0x7f;

namespace {

bool inTable(int k) { return k >= 0 && k < kKeyCount; }

}  // namespace

int CKey::pressed(int k) { return inTable(k) ? keyset[k] : 0; }

int CKey::debounce(int k) {
    if (!inTable(k)) return 0;
    const int state = keyset[k];
    // Zeroing the entry makes a key that is still held read as released until something sets it
    // again.
    keyset[k] = 0;
    return state;
}

void CKey::clear() { unbufferKeyboard(); }

void CKey::press(int k) {
    if (inTable(k)) keyset[k] = 1;
}

int CKey::pressedAlt() { return pressed(0x38) || pressed(0x138); }

int CKey::pressedShift() { return pressed(0x2a) || pressed(0x36); }

int CKey::pressedCtrl() { return pressed(0x1d) || pressed(0x11d); }

void CKey::allowExtendedKeys(int on) { keyScanMask = on ? 0x1ff : 0x7f; }
