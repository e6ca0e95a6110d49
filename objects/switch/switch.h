// Switches: placed actors that the hero throws with "Activate". Until the
// placed objects are built this holds what the hero asks of one.
#pragma once
#include "world/actor/actor.h"

class CSwitch : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Operates the switch; nothing during its cool-down. Cannot fail.
    virtual void activateSwitch();
};
