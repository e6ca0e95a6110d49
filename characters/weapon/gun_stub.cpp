// The gun's special modes, until they are built: the flamethrower's fuel and
// flame and the sonic cannon's charge, blast and beam. A flamethrower fires
// as any gun (its ammunition does not run down), the sonic cannon takes its
// trigger and nothing flies.
#include "characters/weapon/gun.h"

void CGun::processFlameThrower(float) {
    // TODO: placeholder
}

void CGun::processSonicCannon(float) {
    // TODO: placeholder
}

void CGun::startFlame() {
    // TODO: placeholder
}

void CGun::stopFlame() {
    // TODO: placeholder
}

bool CGun::sonicReleaseTrigger() {
    // TODO: placeholder
    return false;
}

void CGun::renderSonicBeam() {
    // TODO: placeholder
}

void CGun::killSonicChargeSounds() {
    // TODO: placeholder
}

void CGun::resetSonicCannon() {
    // TODO: placeholder
    thresholdReached = 0;
}

bool CGun::sonicBlastUnderWay() const {
    // TODO: placeholder
    return false;
}
