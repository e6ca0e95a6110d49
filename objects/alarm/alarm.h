// Alarms: placed actors that sound and raise their events when activated.
// Until the placed objects are built this holds what the event commands ask
// of one.
#pragma once
#include "world/actor/actor.h"

class CAlarm : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Sets the alarm off, or silences it. Cannot fail.
    virtual void activateAlarm();
    virtual void deActivateAlarm();
};
