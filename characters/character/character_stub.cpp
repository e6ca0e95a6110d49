// What the character base's later steps build: the soft-body states and the
// creatures' infest record. Until they are built nothing falls limp.
#include "characters/character/character.h"

// --- soft-body states ------------------------------------------------------------------

void CCharacter::setupSoftBodyHurt(ESoftBodyState, SDamageInfo&) {
    // TODO: placeholder
}

SSoftBsimValuesList* CCharacter::getSoftBodyValuesList(ESoftBodyState) {
    // TODO: placeholder
    return nullptr;
}

CVector CCharacter::getWorldSpaceForSoftBodyHand(int) {
    // TODO: placeholder
    return location.pos();
}

void CCharacter::processNewSoftBody(float) {
    // TODO: placeholder
}

void CCharacter::processSoftBody(float) {
    // TODO: placeholder
}

void CCharacter::setupSoftBodyState(ESoftBodyState state, bool) {
    // TODO: placeholder (the body stays in its motions)
    softBodyState = requestedSoftBodyState = state;
}

// --- the creatures' infest record --------------------------------------------------

void CCharacter::infestMe(SInfestInfo&) {
    // TODO: placeholder (the infest record comes with the creatures)
}
