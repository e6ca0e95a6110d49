// Fire: bullets, grenades, shells, explosions, debris and muzzle flashes,
// each kind in a fixed pool, emptied when a mission starts or ends.
#pragma once

#include "runtime/math/vector.h"

// The kinds of debris particle, 0 to 28.
enum EDebrisType : int;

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
    // One debris particle of the type at the position with its launch
    // velocity, size, trail switch, life in seconds and colour (alpha in the
    // top byte); the float is not used, variant is the type's own switch.
    // Types 1, 2, 4, 5 and 6 create nothing. Cannot fail.
    void createDebris(CVector* position, const CVector& velocity, EDebrisType type, float size, int emitTrail,
                      float life, unsigned colour, float, int variant);
    // The level's room parts were shown or hidden. Cannot fail.
    void roomPartsChanged();

    // Polygons and vertices drawn by the fire's passes, added from the
    // renderer's running counters; the game clears them each drawn frame.
    int drawnPolyCount = 0;
    int drawnVertexCount = 0;
};

extern CFire ourFire;
extern CFire* gFire;  // &ourFire
