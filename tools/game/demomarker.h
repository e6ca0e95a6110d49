// CDemoMarker: the demo disc's placed marker, an actor with nothing beyond
// the base properties (place, turn, enable state, group, self-illumination).
// The demo mission is made of markers, so that its file holds real actor
// blocks without any of the game's own classes.
#pragma once
#include "world/actor/actor.h"

class CDemoMarker : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};
