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
    // An explosion at the position with its strength and radius; kind 1 (a
    // breaking level piece) is harmless: its effects, sound and a shake of
    // the views, silent while a quick load restores the pieces' damage. The
    // fourth argument and the vector are not used by kind 1. Cannot fail.
    void createExplosion(CVector* position, float strength, float radius, float, int kind, CVector);
    // The level's room parts were shown or hidden. Cannot fail.
    void roomPartsChanged();
};

extern CFire ourFire;
extern CFire* gFire;  // &ourFire
