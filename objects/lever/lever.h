// Levers: placed actors thrown between off (0) and on (1). Until the placed
// objects are built this holds what the event commands ask of one.
#pragma once
#include "world/actor/actor.h"

class CLever : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Moves the lever to pct (0..1) at rate. Cannot fail.
    virtual void setOnPct(float pct, float rate);
};
