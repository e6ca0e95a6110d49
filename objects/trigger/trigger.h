// Triggers: placed volumes that raise their events when something enters
// them. Until the placed objects are built this holds what the script reads
// of one.
#pragma once
#include "world/actor/actor.h"

class CTrigger : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // The actor that last set the trigger off; null before the first time.
    CVorakActor* triggeredBy = nullptr;
};
