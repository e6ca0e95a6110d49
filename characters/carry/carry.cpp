// What a character carries, the gestures that scripts play over its upper
// body, the after-pose step that applies gesture, look-at and lip sync and
// then places what is carried, the footsteps of motion signals, and the
// scripted walk, turn and door orders with the choice of who drives the
// character each frame.
#include <cmath>
#include <cstring>

#include "anim/skeletal/skeleton.h"
#include "characters/character/character.h"
#include "characters/weapon/weapon.h"
#include "game/loop/game.h"
#include "game/vcr/vcr.h"
#include "objects/door/door.h"
#include "objects/item/item.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"

namespace {

constexpr float kDoorFacingYaw = 0.628319f;  // 36 degrees
constexpr float kGestureFade = 0.3f;         // seconds in and out
constexpr float kGestureMaxWeight = 0.85f;

// Transforms are multiplied child first: item to bone, times bone to body, times this one, gives
// item to world. All the carry code below relies on that order.
CXForm bodyToWorld(const CVorakActor& a) {
    CXForm x;
    x.setupLocalToParent(a.location.pos(), a.dirMat);
    return x;
}

struct SFootSignal {
    int signal;
    const char* bone;
    float volume;
};
// Signals without a row here make no footstep. Each number appears once, so the lookup can stop at
// its first match.
constexpr SFootSignal kFootSignals[] = {
    {1, "Bip01 L Foot", 0.7f},
    {7, "Bip01 R Foot", 0.7f},
    {31, "Bip01 L Foot", 1.0f},
    {37, "Bip01 R Foot", 1.0f},
};

}  // namespace

// --- carry hands -------------------------------------------------------------------------

void CCharacter::allocCarryHandList(int count) {
    // Pointer and count are cleared before the new allocation, so a count of zero or less leaves a
    // valid empty list. The count is set last and never promises hands that do not exist.
    delete[] carryHands;
    carryHands = nullptr;
    numCarryHands = 0;
    if (count <= 0) return;
    carryHands = new (std::nothrow) SCarryHand[count];
    if (!carryHands) GTFO("Out of memory");
    numCarryHands = count;
}

void CCharacter::initializeCarryHandInformation(int count) {
    // An unchanged count keeps the present list, including whatever the hands hold.
    if (count != numCarryHands) allocCarryHandList(count);
}

// Letter case is ignored. The index may be null when only existence matters, and it is left
// untouched when no hand matches.
bool CCharacter::findHandByName(const char* handName, int* index) {
    if (!handName) return false;
    for (int h = 0; h < numCarryHands; ++h)
        if (stricmp(carryHands[h].name, handName) == 0) {
            if (index) *index = h;
            return true;
        }
    return false;
}

CVorakActor* CCharacter::getCarriedObject(int hand) {
    return hand >= 0 && hand < numCarryHands ? carryHands[hand].actor : nullptr;
}

bool CCharacter::handHasBone(int hand) { return hand >= 0 && hand < numCarryHands && carryHands[hand].bone >= 0; }

void CCharacter::pickupObjectNow(int hand, CVorakActor* item, float blendTime, const CXForm* fixedXForm) {
    if (hand < 0 || hand >= numCarryHands) GTFO("CCharacter::pickupObjectNow - invalid hand index");
    if (!item) return;
    // Whatever the hand holds is dropped first, even if the check of the model part below then
    // refuses the new item.
    dropObjectNow(hand, nullptr);
    SCarryHand& h = carryHands[hand];
    if (h.part >= 0 && model.model && !model.getPartStatus(h.part)) return;
    if (h.bone < 0 || !model.model) GTFO("CCharacter::pickupObjectNow - invalid bone!");
    item->startBeingCarried(this);
    h.actor = item;
    CXForm itemToWorld;
    itemToWorld.setupLocalToParent(item->location.pos(), item->orient);
    // The item's pose relative to the bone at this moment. Multiplying it by bone and body again
    // gives back the same world pose, so the item does not jump when taken.
    h.xform = itemToWorld * inverse(model.getOneMatrix(h.bone) * bodyToWorld(*this));
    // The weight grows by this rate per unit of time: a blend time of 0.25 gives 4. Zero or less
    // skips the division and starts fully blended.
    if (blendTime > 0.0f) {
        h.blendRate = 1.0f / blendTime;
        h.blendWeight = 0.0f;
    } else {
        h.blendRate = 0.0f;
        h.blendWeight = 1.0f;
    }
    // With a fixed transform, h.xform is where the blend starts and fixedXForm where it ends;
    // without one the item stays as it was grabbed.
    h.useFixedXForm = fixedXForm ? 1 : 0;
    h.fixedXForm = fixedXForm ? *fixedXForm : xformIdentity;
}

void CCharacter::pickupObjectNow(int hand, CVorakActor* item, int, const CXForm& xform) {
    pickupObjectNow(hand, item, 0.0f, &xform);
}

void CCharacter::pickupObjectNow(int hand, CVorakActor* item) { pickupObjectNow(hand, item, 0.0f, nullptr); }

void CCharacter::dropObjectNow(int hand, CVector* velocity) {
    if (hand < 0 || hand >= numCarryHands || !carryHands[hand].actor) return;
    CVorakActor* item = carryHands[hand].actor;
    // A weapon's trigger is released while it is still held, so it does not go on firing after
    // leaving the hand.
    if (auto* w = static_cast<CWeapon*>(actorCast(item, CWeapon::registryEntry.nameHash))) {
        w->releaseTrigger();
        w->weaponState = kWeaponFree;
    }
    // The velocity comes in body directions and is turned to world directions in a local copy,
    // leaving the caller's vector unchanged. Null is passed on as null.
    CVector world;
    if (velocity) world = dirMat.xformB2I(*velocity);
    item->stopBeingCarried(velocity ? &world : nullptr);
    carryHands[hand].actor = nullptr;
}

void CCharacter::dropEverything() {
    for (int h = 0; h < numCarryHands; ++h) {
        auto* item = static_cast<CItem*>(actorCast(carryHands[h].actor, CItem::registryEntry.nameHash));
        // Items that refuse to be dropped stay in the hand; carried actors that are not items are
        // dropped without being asked.
        if (item && !item->canDropItem()) continue;
        dropObjectNow(h, nullptr);
    }
}

// Unlike dropObjectNow, this passes the velocity on as given, without turning it from body to
// world, and does not touch a weapon's trigger.
void CCharacter::stopCarryingItem(CVorakActor* item, CVector* velocity) {
    if (!item) return;
    for (int h = 0; h < numCarryHands; ++h) {
        if (carryHands[h].actor != item) continue;
        item->stopBeingCarried(velocity);
        carryHands[h].actor = nullptr;
    }
}

bool CCharacter::doIHaveAnyWeapons() {
    for (int h = 0; h < numCarryHands; ++h)
        if (actorCast(carryHands[h].actor, CWeapon::registryEntry.nameHash)) return true;
    return false;
}

// Checks neither hand nor bone, so the caller must already know that both are valid.
CXForm CCharacter::getCarryObjToBodyXForm(int hand) {
    const SCarryHand& h = carryHands[hand];
    return h.xform * model.getOneMatrix(h.bone);
}

// Uses the hand's own offset data, where getCarryObjToBodyXForm uses the pose captured at pickup.
CXForm CCharacter::getCarryObjToBodyXFormFromData(int hand) {
    const SCarryHand& h = carryHands[hand];
    CXForm local;
    local.setupLocalToParent(h.offsetPos, h.offsetOrient);
    return local * model.getOneMatrix(h.bone);
}

void CCharacter::positionOneObjectIAmCarrying(int hand, float dt) {
    SCarryHand& h = carryHands[hand];
    if (!h.actor || h.bone < 0 || !model.model) return;
    const CXForm& boneMatrix = model.getOneMatrix(h.bone);
    CXForm pose = h.useFixedXForm ? h.fixedXForm * boneMatrix : getCarryObjToBodyXForm(hand);
    if (h.blendWeight < 1.0f) {
        h.blendWeight += h.blendRate * dt;
        if (h.blendWeight > 1.0f) {
            h.blendWeight = 1.0f;
        } else {
            // Brings the target pose back into the bone's space so that both ends of the blend
            // move with the hand. At a rate of 4 and steps of 0.05 the weight rises by 0.2 a
            // frame.
            const CXForm inBone = pose * inverse(boneMatrix);
            pose = xformTween(h.xform, inBone, h.blendWeight) * boneMatrix;
        }
    }
    const CXForm world = pose * bodyToWorld(*this);
    const CVector pos = world.extractPos_L2P(), orientation = world.extractPBH_L2P();
    h.actor->setPos(&pos, &orientation);
    // setPos is given only position and orientation, so the carrier's location index has to be
    // copied separately.
    h.actor->location.index = location.index;
}

void CCharacter::positionObjectsIAmCarrying(float dt) {
    for (int h = 0; h < numCarryHands; ++h) positionOneObjectIAmCarrying(h, dt);
}

// --- gestures and posing -------------------------------------------------------------------

bool CCharacter::startGesture(const char* gestureName) {
    gestureTime = 0.0f;
    // A missing model, a null name or an unknown motion gives -1, which also ends any gesture
    // already playing.
    gesture = model.model && gestureName ? model.getSkeletonPtr()->findMotionByName(gestureName, false) : -1;
    return gesture >= 0;
}

float CCharacter::gestureWeight() {
    if (gesture < 0 || !model.model) return 0.0f;
    if (gestureLoop == 1) return 1.0f;
    const SMotion* m = model.getSkeletonPtr()->motion(gesture);
    // The fade measured in frames, the unit of gestureTime: 0.3 seconds at 30 frames a second is
    // 9. Frame 3 then weighs 0.33, and the cap of 0.85 is reached just before frame 8.
    const float span = kGestureFade * m->fps;
    if (span <= 0.0f) return kGestureMaxWeight;
    float weight = std::fmin(kGestureMaxWeight, gestureTime / span);
    // The smaller of fade-in and fade-out wins. In a 60-frame motion, frame 57 is back at 0.33,
    // and past the end the value turns negative and is returned as 0.
    weight = std::fmin(weight, (float(m->frameCount) - gestureTime) / span);
    return weight > 0.0f ? weight : 0.0f;
}

// The order matters: gesture, look-at and lip sync alter the pose, so carried objects are placed
// after them, or they would trail behind the hands.
void CCharacter::posingFinished(float dt) {
    if (gesture >= 0 && model.model) {
        // Blending from this spine bone down its branch leaves the legs to the underlying motion.
        gestureBranchRoot = model.getSkeletonPtr()->findBoneByName("Bip01 spine1", 0);
        const float weight = gestureWeight();
        if (gestureBranchRoot >= 0 && weight > 0.0f) model.tweenToFrame(gesture, gestureTime, weight, gestureBranchRoot);
    }
    applyLookAt();
    applyLipSync();
    positionObjectsIAmCarrying(dt);
    CBoundingBox3D box;
    // Without a model name the box is built from radius and height, with 6 standing in for a
    // height that is not set.
    if (!model.getModelName()[0]) {
        box.min = CVector(-radius, 0.0f, -radius);
        box.max = CVector(radius, height > 0.0f ? height : 6.0f, radius);
    } else {
        box = model.getGoodBoundingBox();
    }
    setBoundingBox(box);
    // The voice is moved along with the speaker for as long as it plays.
    if (talkPositional && talkHandle && isSfxActive(talkHandle)) {
        const CVector at = talkPosition();
        setSfxPos(talkHandle, at.x, at.y, at.z);
    }
}

void CCharacter::handleStandardSignal(int signal) {
    // No footstep sounds unless the character is within 0.01 of the floor, so a motion played in
    // mid-air stays silent.
    if (location.y - getFloorHeight() >= 0.01f || !model.model) return;
    for (const SFootSignal& s : kFootSignals) {
        if (s.signal != signal) continue;
        const int bone = model.getSkeletonPtr()->findBoneByName(s.bone, 0);
        if (bone >= 0) playFootstep(bone, s.volume, nullptr);
        return;
    }
}

// --- scripted orders ------------------------------------------------------------------------

void CCharacter::setScriptWalkDest(CVorakActor* destination, float walkDist, float runDist) {
    // A null destination cancels the order. STAND is requested only if a walk was still under way
    // and the motion list has that state; the old scriptWalkDest is needed for that test and so is
    // overwritten only at the end.
    if (!destination) {
        const CMotionList* motions = model.getMotionListPtr();
        if (scriptWalkState != kFollowArrived && scriptWalkDest && model.getModelName()[0] && motions &&
            motions->findStateByName("STAND", false) >= 0)
            model.setDesiredState("STAND");
        scriptWalkState = kFollowArrived;
        setScriptWalkTimer(-1.0f);
    } else {
        scriptWalkState = kFollowWalking;
        // Another character may keep moving, so following one gets no time limit.
        if (actorCast(destination, CCharacter::registryEntry.nameHash)) {
            setScriptWalkTimer(-1.0f);
        } else {
            // The limit is half the distance, held between 5 and 60: a distance of 40 gives 20, 6
            // gives 5, and 200 gives 60.
            const float half = 0.5f * (destination->location.pos() - location.pos()).length();
            setScriptWalkTimer(limit(5.0f, half, 60.0f));
        }
    }
    scriptWalkDest = destination;
    scriptWalkDist = walkDist;
    scriptRunDist = runDist;
}

// The negative walk distance selects the turning mode of followActor. Starting as walking makes it
// turn to within 2 degrees, even when it is already inside the 10 that would start a turn.
void CCharacter::setScriptTurnToFace(CVorakActor* target) {
    scriptWalkState = kFollowWalking;
    scriptWalkDest = target;
    scriptWalkDist = -1.0f;
    scriptRunDist = 1e30f;
    setScriptWalkTimer(-1.0f);
}

// A failed walk does not count as reached, nor does one with a door still to open.
bool CCharacter::reachedScriptWalkDest() {
    if (!scriptWalkDest) return true;
    return scriptWalkState == kFollowArrived && !scriptDoorToOpen;
}

void CCharacter::scriptOpenDoorNow() {
    if (!scriptDoorToOpen) return;
    if (auto* door = static_cast<CDoor*>(actorCast(scriptDoorToOpen, CDoor::registryEntry.nameHash))) door->open();
    // Cleared even if the actor is not a door, so scriptDoorOpened then reports the order as
    // finished, not that a door is open.
    scriptDoorToOpen = nullptr;
}

bool CCharacter::scriptDoorOpened() { return !scriptDoorToOpen; }

// The result names the driver: 0 nobody, 1 the controls (from playback or gamepad), 2 the script.
// Playback comes before any script order.
int CCharacter::processScript(float dt) {
    if (gVcr->character == this && gVcr->state == 1) {
        // When playback has nothing to give, the controls are reset so that the last input does
        // not stay held.
        if (!gVcr->playback(controls, dt)) controls.reset();
        return 1;
    }
    if (!scriptWalkDest && !scriptDoorToOpen) {
        if (controllerPort < 0) return 0;
        // The first hero on port 0 is reported as driven by controls, but his gamepad is not read
        // here.
        if (this == gHeroList[0] && controllerPort == 0) return 1;
        gGame->gamepadControls(&controls, controllerPort);
        return 1;
    }
    if (scriptDoorToOpen) {
        auto* door = static_cast<CDoor*>(actorCast(scriptDoorToOpen, CDoor::registryEntry.nameHash));
        if (!door) {
            scriptDoorToOpen = nullptr;
            return 2;
        }
        // Asked again each frame with the current position, since the character moves while
        // walking to the door.
        pathQuery.dest = door->getOpenStandPos(scriptDoorOffset, location.pos());
        if (pathFind(false, 0.1f) == -1) {
            scriptWalkState = kFollowFailed;
        } else {
            // Once a path is found, the heading aims at the door's reference point. The facing
            // test uses this full angle; only afterward is it cut to what one turn allows.
            deltaHeading = yawTo(door->getReferencePoint());
            // Faced only within 36 degrees either way: a door far to the
            // left is turned toward first, not opened at once.
            if (std::fabs(deltaHeading) < kDoorFacingYaw) {
                scriptWalkState = kFollowArrived;
                scriptOpenDoorNow();
            } else {
                scriptWalkState = kFollowWalking;
            }
        }
        deltaHeading = clampAngularDisplacement(deltaHeading, turnRate);
        return 2;
    }
    followActor(scriptWalkDest, scriptWalkDist, scriptRunDist, &scriptWalkState);
    return 2;
}
