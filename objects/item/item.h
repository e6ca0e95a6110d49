// Items: placed actors that characters pick up and carry. Until the placed
// objects are built this holds what a carrier asks of one.
#pragma once
#include "world/actor/actor.h"

class CItem : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Whether a carrier may let go of the item.
    virtual bool canDropItem();
};
