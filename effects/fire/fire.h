// Fire: bullets, grenades, shells, explosions, debris and muzzle flashes,
// each kind in a fixed pool, emptied when a mission starts or ends.
#pragma once

class CFire {
public:
    // Removes every fire effect from every pool. Cannot fail.
    void reset();
};

extern CFire ourFire;
extern CFire* gFire;  // &ourFire
