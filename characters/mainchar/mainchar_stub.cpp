// What the hero's later steps build: hurt and dying, the rag doll's hero
// states, boss and fall modes, the cigar, and the drawing with its flashes.
// Until they are built the hero is drawn as it is posed with the gun in its
// hand, takes no damage, and the modes only switch the mode word and the
// camera lock.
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

bool CMainCharacter::collideWithMe(CCollisionInfo& q) {
    // TODO: placeholder (no bounce shield)
    return CCharacter::collideWithMe(q);
}

void CMainCharacter::getHurt(SDamageInfo&) {
    // TODO: placeholder
}

void CMainCharacter::spawn(const CLocation& at, const CVector& orientation, int flags) {
    // TODO: placeholder
    CCharacter::spawn(at, orientation, flags);
}

bool CMainCharacter::shouldTurnoffCollision(int) {
    // TODO: placeholder
    return false;
}

const char* CMainCharacter::getSoftBodySimFileName() {
    // TODO: placeholder
    return "hero.sbs";
}

void CMainCharacter::setupSoftBodyHurt(ESoftBodyState, SDamageInfo&) {
    // TODO: placeholder
}

void CMainCharacter::setAnimationForSoftBodySimStart(ESoftBodyState) {
    // TODO: placeholder
}

void CMainCharacter::setAnimationForSoftBodySimEnd(ESoftBodyState) {
    // TODO: placeholder
}

void CMainCharacter::extinguishFire() {
    // TODO: placeholder
    burning = 0;
}

void CMainCharacter::say(int) {
    // TODO: placeholder
}

void CMainCharacter::setBossMode(bool on) {
    // TODO: placeholder (the mode word, the drones, the push priority and the camera lock)
    if (on) drones.killAllDrones();
    heroMode = on ? kHeroModeBoss : kHeroModeNormal;
    processPriority = on ? 150 : 75;
    controls.cameraLock = on ? 1 : 0;
}

void CMainCharacter::setFallMode(bool on) {
    // TODO: placeholder (the mode word and the camera lock)
    heroMode = on ? kHeroModeFall : kHeroModeNormal;
    controls.cameraLock = on ? 1 : 0;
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
