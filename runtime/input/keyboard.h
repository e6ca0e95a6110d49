// The keyboard object: asks for, consumes and injects key presses in the key
// state table (runtime/input/menucontrols.h).
#pragma once

class CKey {
public:
    virtual ~CKey() = default;
    // The key's state, non-zero while pressed; 0 for a code outside the table.
    virtual int pressed(int k);
    // The key's state, and the key is cleared: one press is consumed once.
    virtual int debounce(int k);
    // Empties the key buffer.
    virtual void clear();

    void press(int k);
    int pressedAlt();
    int pressedShift();
    int pressedCtrl();
    void allowExtendedKeys(int on);
};

extern CKey ourKeyboard;
extern CKey* gKey;

// 0x1ff with extended keys allowed, else 0x7f.
extern int keyScanMask;
