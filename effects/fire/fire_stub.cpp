// Stand-in body of the fire, until combat effects are built: its pools are
// always empty.
#include "effects/fire/fire.h"

CFire ourFire;
CFire* gFire = &ourFire;

void CFire::reset() {
    // TODO: placeholder
}

void CFire::createExplosion(const CVector&, float, float, float, int, const CVector&) {
    // TODO: placeholder
}

void CFire::roomPartsChanged() {
    // TODO: placeholder
}
