// The elevator: a platform that carries actors between floors. Until the
// placed objects are built this holds what the game layer asks of it: its
// registry entry, by which the hero camera knows that the hero rides one.
#pragma once
#include "world/actor/actor.h"

class CElevator : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Calls the car to a floor (a keypad's press). Cannot fail.
    virtual void callElevator(int floor);
};
