// The weapons a character carries: the hero's guns with their level and
// ammunition.
#pragma once
#include "game/imports/gametypes.h"
#include "world/actor/actor.h"

// kUnlimitedAmmo: game/imports/gametypes.h.

class CWeapon : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    float level = 0;
    float ammoCount = 0;  // kUnlimitedAmmo: never runs dry
    // Fires one shot. Cannot fail.
    virtual void fire();
    // Sets the gun's level, its ammunition. Cannot fail.
    virtual void setLevel(float level);
    virtual float getAmmoCount();
    virtual void setAmmoCount(int count);
};
