// What the character base's later steps build: goals and timers, voice and
// talking, soft-body states, senses and aiming, carrying and scripted
// orders, damage and gore and the drawing of the model. Until they are
// built these keep the contracts the callers rely on: the timers count
// down, a carried actor is held at its hand's bone, the model is drawn as
// it is posed, and nothing hurts, speaks or falls limp.
#include <cstring>

#include "characters/character/character.h"
#include "characters/weapon/weapon.h"
#include "game/script/script.h"
#include "platform/os/clib.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// --- goals, patrol and allies ----------------------------------------------------------

void CCharacter::updateTimers(float dt) {
    // TODO: placeholder (the AI timers count down; the rest of the step comes later)
    for (float& t : aiTimers) t = t - dt > 0.0f ? t - dt : 0.0f;
}

void CCharacter::followActor(CVorakActor* target, float dt) {
    // TODO: placeholder
    (void)target;
    (void)dt;
}

int CCharacter::howShouldIBeTaunted() {
    // TODO: placeholder
    return 0;
}

void CCharacter::chooseVictim(float) {
    // TODO: placeholder
}

float CCharacter::getAttackRange() {
    // TODO: placeholder
    return radius;
}

void CCharacter::scriptSetVictim(CCharacter* victim) {
    // TODO: placeholder
    scriptVictim = victim;
}

// --- voice and talking -----------------------------------------------------------------

void CCharacter::say(int) {
    // TODO: placeholder
}

void CCharacter::playFootstep(int bone, float volume, char* name) {
    // TODO: placeholder
    (void)bone;
    (void)volume;
    (void)name;
}

bool CCharacter::isTalking() const {
    // TODO: placeholder
    return talkTimeout > 0.0f;
}

void CCharacter::startTalking(const char* sound, float seconds, CLipSyncData* lipSync, bool positional) {
    // TODO: placeholder (no voice plays until the voice is built)
    (void)sound;
    (void)lipSync;
    (void)positional;
    if (talkTimeout > 0.0f) gScript->finishedMyDialog(this);
    talkTimeout = seconds;
}

void CCharacter::shutUp() {
    // TODO: placeholder
    talkTimeout = 0.0f;
    gScript->finishedMyDialog(this);
}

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

// --- senses and aiming -----------------------------------------------------------------

CVector CCharacter::getEyePos() {
    // TODO: placeholder
    return location.pos() + CVector(0.0f, height * 0.9f, 0.0f);
}

bool CCharacter::canSeeActor(CVorakActor*, float, float, float) {
    // TODO: placeholder
    return false;
}

bool CCharacter::canSeePoint(const CVector&) {
    // TODO: placeholder
    return false;
}

bool CCharacter::amISurprised(CCharacter*) {
    // TODO: placeholder
    return false;
}

void CCharacter::findSomethingToLookAt(float, int, CVorakActor*) {
    // TODO: placeholder
}

CQuat CCharacter::calculateBoneAimRotation(int bone, const CVector&, const CVector&, const CVector&) {
    // TODO: placeholder (the bone keeps its posed orientation)
    return model.getBoneOrientInParentBoneSpace(bone);
}

void CCharacter::scriptLookAtSomething(CVorakActor* target) {
    // TODO: placeholder
    scriptLookAt = target;
}

void CCharacter::setMouth(int shape, float weight) {
    // TODO: placeholder
    mouthShape = shape;
    mouthWeight = weight;
}

void CCharacter::setEye(int eye, int state, float weight) {
    // TODO: placeholder
    if (eye >= 0 && eye < 2) eyeShape[eye] = state;
    faceWeight = weight;
}

// --- carrying, gestures and scripted orders ---------------------------------------------

int CCharacter::processScript(float) {
    // TODO: placeholder (the pad drives a character with a port; the AI all others)
    return controllerPort >= 0 ? 1 : 0;
}

void CCharacter::posingFinished(float) {
    // TODO: placeholder
}

void CCharacter::allocCarryHandList(int count) {
    // TODO: placeholder
    delete[] carryHands;
    carryHands = count > 0 ? new SCarryHand[count] : nullptr;
    numCarryHands = carryHands ? count : 0;
    for (int h = 0; h < numCarryHands; ++h) {
        SCarryHand& hand = carryHands[h];
        memset(hand.name, 0, sizeof hand.name);
        hand.bone = hand.part = -1;
        hand.offsetPos = hand.offsetOrient = CVector(0, 0, 0);
        hand.xform.identity();
        hand.blendWeight = 1.0f;
        hand.actor = nullptr;
    }
}

void CCharacter::initializeCarryHandInformation(int count) {
    // TODO: placeholder
    if (count != numCarryHands) allocCarryHandList(count);
}

int CCharacter::findHandByName(const char* handName) {
    // TODO: placeholder
    if (!handName) return -1;
    for (int h = 0; h < numCarryHands; ++h)
        if (stricmp(carryHands[h].name, handName) == 0) return h;
    return -1;
}

CVorakActor* CCharacter::getCarriedObject(int hand) {
    // TODO: placeholder
    return hand >= 0 && hand < numCarryHands ? carryHands[hand].actor : nullptr;
}

bool CCharacter::handHasBone(int hand) {
    // TODO: placeholder
    return hand >= 0 && hand < numCarryHands && carryHands[hand].bone >= 0;
}

void CCharacter::pickupObjectNow(int hand, CVorakActor* item) {
    // TODO: placeholder (the hand lets go of what it held and takes the item)
    if (hand < 0 || hand >= numCarryHands) return;
    SCarryHand& h = carryHands[hand];
    if (h.actor == item) return;
    if (h.actor) h.actor->stopBeingCarried(nullptr);
    h.actor = item;
    if (item) item->startBeingCarried(this);
}

void CCharacter::pickupObjectNow(int hand, CVorakActor* item, int, const CXForm& xform) {
    // TODO: placeholder
    pickupObjectNow(hand, item);
    if (hand >= 0 && hand < numCarryHands) carryHands[hand].xform = xform;
}

void CCharacter::dropObjectNow(int hand, CVector* velocity) {
    // TODO: placeholder
    if (hand < 0 || hand >= numCarryHands || !carryHands[hand].actor) return;
    CVorakActor* item = carryHands[hand].actor;
    carryHands[hand].actor = nullptr;
    if (CWeapon* w = static_cast<CWeapon*>(actorCast(item, CWeapon::registryEntry.nameHash))) w->releaseTrigger();
    item->stopBeingCarried(velocity);
}

void CCharacter::dropEverything() {
    // TODO: placeholder
    for (int h = 0; h < numCarryHands; ++h) dropObjectNow(h, nullptr);
}

bool CCharacter::doIHaveAnyWeapons() {
    // TODO: placeholder
    for (int h = 0; h < numCarryHands; ++h)
        if (actorCast(carryHands[h].actor, CWeapon::registryEntry.nameHash)) return true;
    return false;
}

CXForm CCharacter::getCarryObjToBodyXFormFromData(int hand) {
    // TODO: placeholder (held at the hand's bone)
    if (hand < 0 || hand >= numCarryHands) return xformIdentity;
    const SCarryHand& h = carryHands[hand];
    if (h.bone < 0 || !model.model) return h.xform;
    return h.xform * model.getOneMatrix(h.bone);
}

CXForm CCharacter::getCarryObjToBodyXForm(int hand) { return getCarryObjToBodyXFormFromData(hand); }

void CCharacter::positionObjectsIAmCarrying(float) {
    // TODO: placeholder (each carried actor sits at its hand)
    CXForm toWorld;
    toWorld.setupLocalToParent(location.pos(), orient);
    for (int h = 0; h < numCarryHands; ++h) {
        CVorakActor* item = carryHands[h].actor;
        if (!item) continue;
        const CXForm world = getCarryObjToBodyXForm(h) * toWorld;
        const CVector pos = world.extractPos_L2P(), orientation = world.extractPBH_L2P();
        item->location.index = location.index;
        item->setPos(&pos, &orientation);
    }
}

void CCharacter::setScriptWalkDest(CVorakActor* destination, float walkDist, float runDist) {
    // TODO: placeholder
    scriptWalkDest = destination;
    scriptWalkDist = walkDist;
    scriptRunDist = runDist;
}

void CCharacter::setScriptTurnToFace(CVorakActor*) {
    // TODO: placeholder
}

bool CCharacter::reachedScriptWalkDest() {
    // TODO: placeholder
    return true;
}

void CCharacter::scriptOpenDoorNow() {
    // TODO: placeholder
}

bool CCharacter::scriptDoorOpened() {
    // TODO: placeholder
    return true;
}

bool CCharacter::startGesture(const char*) {
    // TODO: placeholder
    return false;
}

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

int CCharacter::getAimPoint(CVector* out) {
    // TODO: placeholder
    out[0] = CVector(0.0f, height * 0.5f, 0.0f);
    return 1;
}

bool CCharacter::isMoving() {
    // TODO: placeholder
    return bodyVelocity * bodyVelocity > 0.0f;
}

void CCharacter::spawn(const CLocation& at, const CVector& orientation, int flags) {
    // TODO: placeholder
    spawnFlag = 0;
    CVorakActor::spawn(at, orientation, flags);
}

CVector CCharacter::getFocusPoint() {
    // TODO: placeholder (over the feet, at the middle of the bounds' height)
    return location.pos() + CVector(0.0f, 0.5f * (boundingBox.min.y + boundingBox.max.y), 0.0f);
}

CVector CCharacter::getLookAtPoint() {
    // TODO: placeholder
    return getEyePos();
}
