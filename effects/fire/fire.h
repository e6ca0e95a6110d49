// Fire: bullets, grenades, shells, explosions, debris and muzzle flashes,
// each kind in a fixed pool, emptied when a mission starts or ends.
#pragma once

class CVector;

class CFire {
public:
    // Removes every fire effect from every pool. Cannot fail.
    void reset();
    // An explosion of radius size at pos, doing damage within reach; kind 1
    // a generic blast, 0 any other. Cannot fail.
    void createExplosion(const CVector& pos, float size, float damage, float reach, int kind, const CVector& velocity);
    // The level's room parts were shown or hidden. Cannot fail.
    void roomPartsChanged();
};

extern CFire ourFire;
extern CFire* gFire;  // &ourFire
