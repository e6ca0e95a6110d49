// Fire: bullets, grenades, shells, explosions, debris and muzzle flashes,
// each kind in a fixed pool, emptied when a mission starts or ends.
#pragma once

#include "runtime/math/vector.h"

class CFire {
public:
    // Removes every fire effect from every pool. Cannot fail.
    void reset();
    // One frame of every fire effect. Cannot fail.
    void process();
    // Sets off an explosion at a point. Cannot fail.
    void createExplosion(CVector* position, float strength, float radius, float unused, int kind, CVector direction);
};

extern CFire ourFire;
extern CFire* gFire;  // &ourFire
