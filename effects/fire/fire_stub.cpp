// Stand-in body of the fire, until combat effects are built: its pools are
// always empty.
#include "effects/fire/fire.h"

CFire ourFire;
CFire* gFire = &ourFire;

void CFire::reset() {
    // TODO: placeholder
}

void CFire::process() {
    // TODO: placeholder
}

void CFire::createExplosion(CVector* position, float strength, float radius, float, int kind, CVector) {
    // TODO: placeholder
    (void)position;
    (void)strength;
    (void)radius;
    (void)kind;
}

void CFire::createDebris(CVector* position, const CVector& velocity, EDebrisType type, float size, int emitTrail,
                         float life, unsigned colour, float, int variant) {
    // TODO: placeholder
    (void)position;
    (void)velocity;
    (void)type;
    (void)size;
    (void)emitTrail;
    (void)life;
    (void)colour;
    (void)variant;
}

void CFire::roomPartsChanged() {
    // TODO: placeholder
}
