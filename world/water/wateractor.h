// The water actor: a placed rectangular pool with its own small wave
// simulation. Until the water actor is built this holds its registration,
// by which the scene and the render list recognise water.
#pragma once
#include "world/actor/actor.h"

class CWaterActor : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};
