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
    // Where a character stands to open the door, for an offset in the door's
    // frame and the opener's position. Cannot fail.
    virtual CVector getOpenStandPos(const CVector& offset, const CVector& from);
    // Starts the door opening. Cannot fail.
    virtual void open();
    // The world point a scripted opener turns toward.
    virtual CVector getReferencePoint() { return location.pos(); }
};
