// What the character base's later steps build: soft-body states, damage and
// gore and the drawing of the model. Until they are built these keep the
// contracts the callers rely on: the model is drawn as it is posed, and
// nothing hurts or falls limp.
#include "characters/character/character.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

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

// --- damage, gore and drawing ----------------------------------------------------------

void CCharacter::setOnFireByBone(float) {
    // TODO: placeholder
}

void CCharacter::setOnFire(float) {
    // TODO: placeholder
}

void CCharacter::hurtMe(int, float) {
    // TODO: placeholder
}

void CCharacter::killMe(int, const CVector*, float) {
    // TODO: placeholder (no death throes: the hit points run out)
    hitPoints = 0.0f;
}

void CCharacter::getHurt(SDamageInfo&) {
    // TODO: placeholder
}

int CCharacter::processGoreParts(float) {
    // TODO: placeholder
    return 0;
}

void CCharacter::initializePartInfo() {
    // TODO: placeholder
    for (SPartInfo& p : partInfo) p = {-1, 0, 0, 0, 0, 0, 0};
}

int CCharacter::boneForPart(int part) {
    // TODO: placeholder
    if (!model.model || part < 0 || part >= model.model->getPartCount()) return -1;
    return model.model->part(part).bone;
}

void CCharacter::dismemberIntoPart(CBodyPart*, int, int, bool) {
    // TODO: placeholder
}

void CCharacter::renderModelInstance(CMaterial* material) {
    // TODO: placeholder (the model as it is posed, no flashes)
    if (model.model) model.render(-1, material);
}

bool CCharacter::render() {
    // TODO: placeholder (the model as it is posed)
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible) {
        if (!gSet->getShadowRenderMode()) updateLastFrameNumberVisible();
        renderModelInstance(nullptr);
    }
    instanceRestore();
    return visible;
}

bool CCharacter::collideWithMe(CCollisionInfo& q) {
    // TODO: placeholder (the posed model's parts, or the box without a model)
    if (model.model) return collideWithMySkeletalModel(q, model);
    return collideWithMyBoundingBox(q);
}
