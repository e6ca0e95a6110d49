// What the hero's later steps build: the rag doll's hero states, the cigar,
// and the drawing with its flashes. Until they are built the hero is drawn
// as it is posed with the gun in its hand and enters its soft-body states
// without a rag doll.
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "world/scene/vorakset.h"

bool CMainCharacter::render() {
    // TODO: placeholder (the model and the gun in hand; no flashes, cigar or debug drawing)
    const bool visible = CCharacter::render();
    if (getDeadState() == 0)
        if (CGun* gun = getCurrentWeaponPtr()) gun->render();
    return visible;
}

bool CMainCharacter::renderTransparent() {
    // TODO: placeholder
    return false;
}

bool CMainCharacter::renderPostHDR() {
    // TODO: placeholder
    return true;
}

const char* CMainCharacter::getSoftBodySimFileName() {
    // TODO: placeholder
    return "hero.sbs";
}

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
