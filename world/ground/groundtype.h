// Ground types: the small integer every walkable or hittable surface carries
// (room collision parts, ground-typed actors, collision hits), and the
// two-letter surface code that names the surface's sounds (footsteps,
// ricochets, debris, falling parts). Footsteps of every actor share one ring
// of four sound handles, so at most four footsteps sound at once in the game.
#pragma once

enum {
    kGroundDefault = 0,  // an unset type: footsteps warn and use kGroundMetal
    kGroundSilent = 1,   // makes no footstep sound
    kGroundMetal = 5,
};

constexpr int kFootstepRingSize = 4;
// Footsteps this far (or farther) from the listener are not played.
constexpr float kFootstepHearingDistance = 20.0f;

// The surface code of a ground type ("df" for any type outside the table);
// a static string.
const char* getGroundTypeCode(int groundType);

// The footstep ring: the handles of the last four footsteps and the slot the
// next one takes.
extern int gFootstepHandles[kFootstepRingSize];
extern int gFootstepIndex;
