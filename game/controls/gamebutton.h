// Logical buttons: the 28 actions a control record carries (attack, jet pack,
// weapon switching, the digital moves, the menu button...), each with the
// press, hold and release state of one button, and the indices by which the
// game's pad map names pad buttons and sticks for them.
//
// The pad reading (CGame::gamepadControls), the recorded-input player and the
// creatures' own control code all drive a button through SGameButton::process,
// so that a button held across a change of source (a closed page, the start of
// a recording) gives no press until it is let go and pressed again.
#pragma once

// The logical buttons, indices into a control record's buttons. Those without
// a name (10, 11, 12, 15 to 19, 22, 23) answer "bogus" to
// CGame::getLogicalButtonName; 10 and 11 are the digital moves, 15 the menu.
enum ELogicalButton {
    kLogicalWeaponAttack = 0,
    kLogicalJetPack = 1,
    kLogicalNextWeapon = 2,
    kLogicalPrevWeapon = 3,
    kLogicalElevatorUp = 4,
    kLogicalElevatorDown = 5,
    kLogicalActivate = 6,
    kLogicalCrouch = 7,
    kLogicalMap = 8,
    kLogicalLockDirection = 9,
    kLogicalMoveMinus = 10,  // digital move: move = -1 while held
    kLogicalMovePlus = 11,   // digital move: move = +1 while held (wins over 10)
    kLogicalScreenShot = 13,
    kLogicalDebug = 14,
    kLogicalMenu = 15,
    kLogicalMoveForward = 20,
    kLogicalMoveBackward = 21,
    kLogicalLookUp = 24,
    kLogicalLookDown = 25,
    kLogicalTurnLeft = 26,
    kLogicalTurnRight = 27,
    kLogicalButtonCount = 28,
};

// The logical axes: indices of the game's seven axis words, in order.
enum ELogicalAxis {
    kLogicalAxisMove = 0,
    kLogicalAxisStrafe = 1,
    kLogicalAxisTurn = 2,
    kLogicalAxisLook = 3,
    kLogicalAxisMapMoveX = 4,
    kLogicalAxisMapMoveY = 5,
    kLogicalAxisMapZoom = 6,
    kLogicalAxisCount = 7,
};

// Pad buttons as the pad map names them (the controller record's button
// order) and pad axes (0 C stick x, 1 C stick y, 2 main stick x, 3 main stick
// y, both y axes negative upward; 4 and 5 the analog triggers L and R).
enum {
    kPadA = 0,
    kPadB = 1,
    kPadX = 2,
    kPadY = 3,
    kPadZ = 4,
    kPadStart = 5,
    kPadL = 6,
    kPadR = 7,
    kPadLeft = 8,
    kPadRight = 9,
    kPadUp = 10,
    kPadDown = 11,
    kPadButtonIconCount = 12,  // buttons 0..11 have an icon
};
enum {
    kPadAxisCStickX = 0,
    kPadAxisCStickY = 1,
    kPadAxisStickX = 2,
    kPadAxisStickY = 3,
    kPadAxisTriggerL = 4,
    kPadAxisTriggerR = 5,
    kPadAxisCount = 6,
    kPadAxisIconCount = 4,  // axes 0..3 have an icon
};

// The control modes the options offer; the hero's own control code tells
// the two dual-stick modes apart.
enum EPlayerControlMode {
    kControlTraditional = 0,
    kControlDualStickSimple = 1,
    kControlDualStickAdvanced = 2,
    kControlModeCount = 3,
};

// The camera modes of the game views.
enum EGameCameraMode {
    kCameraModeNormal = 0,
    kCameraModeAlternate = 1,
};

// One logical button.
struct SGameButton {
    enum { kUp = 0, kHeld = 1, kReleased = 2 };
    int state;        // kUp, kHeld, or kReleased since the press that last ended
    float heldTime;   // seconds the current press has been held

    // One frame of input: down adds dt to a held press, or starts one (time 0)
    // unless blocked (the button was already down before); up turns a held
    // press into a release. A release stays until the record is reset or a
    // new press starts. Cannot fail.
    void process(bool down, bool blocked, float dt);
};
