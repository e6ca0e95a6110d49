// Doors: placed actors that open and close. Until the placed objects are
// built this holds what the event commands ask of one.
#pragma once
#include "world/actor/actor.h"

// A door's state.
enum eDoorState : int {
    kDoorClosed = 0,
    kDoorOpening = 1,
    kDoorOpen = 2,
    kDoorClosing = 3,
};

class CDoor : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Puts the door in the state at once. Cannot fail.
    virtual void setState(int state);
};
