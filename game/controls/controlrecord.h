// A character's control record: one frame's inputs, whatever produces them
// (the pad for the hero, a recording, a creature's own control code). The
// character's control step reads it; the game fills the hero's each frame,
// so the record is the game's type, which the characters include.
#pragma once
#include "game/controls/gamebutton.h"

struct SControls {
    float move;    // forward (positive) or backward, -1 to 1
    float strafe;  // sideways, -1 to 1
    float turn;    // with the sign of the heading change it asks for
    float look;    // up or down: the hero's aim pitch input
    float spareAxes[5];  // the pad reading clears the first each frame; nothing reads them
    SGameButton buttons[kLogicalButtonCount];  // by ELogicalButton
    int spareWords[2];
    // 1 while the hero's camera is held in a fixed relation (boss and fall
    // modes); 3 makes the pad's look axis linear. Kept across a debounce.
    int cameraLock;

    // Zeroes the whole record: axes 0, every button up with time 0,
    // cameraLock 0. Cannot fail.
    void reset();
};
