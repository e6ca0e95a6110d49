// The slew camera: a free-flying debug camera driven by keys.
#pragma once
#include "runtime/math/vector.h"

class CSlew {
public:
    CSlew();
    void init();
    // Moves and turns the camera for one frame of the game's frame time.
    void process();

    CVector pos;
    CVector orient;  // pitch, heading, bank (radians)
    float scale;     // lowered and raised by two keys, kept at 0.01 or more
    unsigned char mouseLook;  // the pointer turns the camera
    float mouseSensitivity;
};

extern CSlew ourSlew;

// What the slew camera reads of the game in progress. The composition root
// installs the hook; null reads 0 (the camera stands still).
struct SSlewHooks {
    // The game's frame time in seconds, after the time factor.
    float (*gameFrameTime)();
};
// Replaces the hooks; null until the composition root sets them.
void setSlewHooks(const SSlewHooks& hooks);
// The hooks in place (tests save and restore them).
const SSlewHooks& slewHooks();
