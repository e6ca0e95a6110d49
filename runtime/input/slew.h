// The slew camera: a free-flying debug camera driven by keys.
#pragma once
#include "runtime/math/vector.h"

class CSlew {
public:
    CSlew();
    void init();
    // Moves and turns the camera for one frame of the game's frame time
    // (frameSeconds of the frame clock).
    void process();

    CVector pos;
    CVector orient;  // pitch, heading, bank (radians)
    float scale;     // lowered and raised by two keys, kept at 0.01 or more
    unsigned char mouseLook;  // the pointer turns the camera
    float mouseSensitivity;
};

extern CSlew ourSlew;
