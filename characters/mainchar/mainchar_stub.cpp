// What the hero's later steps build: the cigar and the absorb glow.
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "world/scene/vorakset.h"

void CMainCharacter::processCigar(float) {
    // TODO: placeholder
}

void CMainCharacter::renderCigar() {
    // TODO: placeholder
}

void CMainCharacter::renderAbsorb() {
    // TODO: placeholder
}
