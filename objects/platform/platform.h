// Platforms: placed actors that move along a track or a camera path and carry
// what is attached to them. Until the placed objects are built this holds
// what the script asks of one.
#pragma once
#include "world/actor/actor.h"

class CPlatform : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Moves toward position (0 the start, 1 the end) at rate, playing the
    // start sound when it has one. Cannot fail.
    virtual void startMoving(float position, float rate);
};
