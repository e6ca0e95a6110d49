// What the hero's later steps build: the motions around the rag doll's
// states, the cigar and the absorb glow.
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "world/scene/vorakset.h"

void CMainCharacter::setAnimationForSoftBodySimStart(ESoftBodyState) {
    // TODO: placeholder
}

void CMainCharacter::setAnimationForSoftBodySimEnd(ESoftBodyState) {
    // TODO: placeholder
}

void CMainCharacter::processCigar(float) {
    // TODO: placeholder
}

void CMainCharacter::renderCigar() {
    // TODO: placeholder
}

void CMainCharacter::renderAbsorb() {
    // TODO: placeholder
}
