// What the hero's later steps build: the cigar.
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "world/scene/vorakset.h"

void CMainCharacter::processCigar(float) {
    // TODO: placeholder
}

void CMainCharacter::renderCigar() {
    // TODO: placeholder
}
