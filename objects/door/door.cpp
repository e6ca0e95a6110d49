// The door: its archive, set-up, state machine, poses, hero bump and
// drawing.
#include "objects/door/door.h"

#include <cmath>
#include <cstdio>

#include "characters/character/character.h"
#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "world/actor/attach.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Moves a door between closed and open and decides which collision queries it stops. The value
// param runs from 0 (closed) to maxParam (open): process() advances it according to the state,
// reposition() turns it into a pose, and render() derives the turn of the sphincter parts from it.
// A fresh opening goes through startOpening(), called by process() when openEvent is active or by
// collideWithMe() when the hero bumps the door. Poses are computed from origPos and origOrient,
// not from the previous pose, so repeated steps add no drift.
ACTOR_TYPE_DEFINE(CDoor, CVorakActor, 21);

namespace {

constexpr float kHalfPi = 1.5707963f;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr float kHoldOpenRadius = 4.0f;
constexpr int kHoldOpenMax = 30;
constexpr int kDeadAndGone = 2;
constexpr float kHandleHeight = 3.5f;
constexpr float kHandleInset = 0.3f;

// The query purposes a door answers (the collision query's purpose codes).
enum : int {
    kMovement = 0,
    kSight = 1,
    kBlast = 2,
    kCamera = 4,
    kShot = 5,
    kAnyPurpose = 7,
    kRagDoll = 9,
};

bool eventActive(const char* condition) { return worldImports().conditionActive(condition); }

}  // namespace

CDoor::CDoor() {
    model.setModelName("galdoor1.smf");
    // The rest pose starts as the actor's own; archive() passes origPos and origOrient as fields
    // of their own, apart from the current position.
    origPos = location.pos();
    origOrient = orient;
}

void CDoor::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveModelName(&model, "modelName");
    archiveInt(&doorType, "doorType");
    archiveInt(&doorSide, "doorSide");
    archiveInt(&doorState, "doorState");
    archiveInt(&doorSwing, "doorSwing");
    archiveString(openEvent, "openEvent");
    archiveString(closeEvent, "closeEvent");
    archiveString(openSound, "openSound");
    archiveString(closeSound, "closeSound");
    archiveInt(&keyMask, "keyMask");
    archiveVector(&origPos, "origPos");
    archiveVector(&origOrient, "origOrient");
    archiveFloat(&param, "param");
    archiveFloat(&maxParam, "maxParam");
    archiveFloat(&openSpeed, "openSpeed");
    archiveFloat(&closeSpeed, "closeSpeed");
    // A field that came with a later version is passed only from that version on, so an older file
    // leaves the member as it was. The order of the calls is part of the format.
    if (v >= 2) archiveInt(&groundType, "groundType");
    if (v >= 3) {
        archiveString(eventToTriggerWhenOpen, "eventToTriggerWhenOpen");
        archiveString(eventToTriggerWhenClosed, "eventToTriggerWhenClosed");
    }
    if (v >= 4) archiveInt(&oneShot, "oneShot");
    if (v >= 7) archiveRuleList(&openRules, "openRules");
    if (v == 5 || v == 6) {
        // The old single script rule: a text becomes the one rule "true".
        char scriptOpenEvent[kTextSize] = "";
        // Only a lone rule with the condition "true" fits the old single text; any other list
        // gives an empty one.
        if (openRules.count == 1 && !stricmp(openRules.rules[0].condition, "true"))
            snprintf(scriptOpenEvent, sizeof scriptOpenEvent, "%s", openRules.rules[0].command);
        archiveString(scriptOpenEvent, "scriptOpenEvent");
        // Mode 1 rebuilds the list from the text just archived; an empty text leaves no rules.
        if (archiveMode == 1) {
            openRules.empty();
            if (scriptOpenEvent[0]) {
                openRules.count = 1;
                snprintf(openRules.rules[0].condition, sizeof openRules.rules[0].condition, "true");
                snprintf(openRules.rules[0].command, sizeof openRules.rules[0].command, "%s", scriptOpenEvent);
            }
        }
    }
    // Versions 6 to 15 carry this field; it goes through a local and its value is dropped.
    if (v >= 6 && v <= 15) {
        int dropped = 0;
        archiveInt(&dropped, "blockVirtualDirectorFlag");
    }
    if (v >= 8) archiveInt(&plotAsBoxInShadow, "plotAsBoxInShadow");
    if (v >= 9) archiveInt(&allowedSides, "allowedSides");
    if (v >= 10) archiveInt(&allowBulletHoles, "allowBulletHoles");
    if (v >= 11 && v <= 17) archiveDroppedString("lockedSound");
    if (v >= 12 && v <= 17) {
        archiveDroppedString("shakeMeEvent");
        float strength = 0.0f;
        archiveFloat(&strength, "shakeMeStrength");
    }
    if (v >= 13 && v <= 17) {
        int vertex = 0;
        archiveInt(&vertex, "handleVertexIndex");
    }
    if (v >= 14) archiveInt(&plotInShadowFlag, "plotInShadowFlag");
    if (v >= 15) {
        archiveFloat(&autoClose, "autoClose");
        archiveFloat(&autoCloseTimer, "autoCloseTimer");
    }
    if (v >= 17) archiveInt(&autoOpen, "autoOpen");
    if (v >= 19) archiveInt(&unlockAfterOpening, "unlockAfterOpening");
    if (v >= 20) {
        archiveInt(&sphincterPartCount, "sphincterPartCount");
        archiveFloat(&sphincterRadius, "sphincterRadius");
    }
    if (v >= 21) archiveFloat(&sphincterOpenBank, "sphincterOpenBank");
}

bool CDoor::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // The default events are named after the door: Gate listens for GateOpen.
    if (!strcmp(openEvent, "defaultDoorOpen")) snprintf(openEvent, sizeof openEvent, "%sOpen", name);
    if (!strcmp(closeEvent, "defaultDoorClose")) snprintf(closeEvent, sizeof closeEvent, "%sClose", name);
    if (!model.cache(errorText, cacheList)) return false;
    CBoundingBox3D box = *model.getBoundingBox();
    if (doorType == kDoorSphincterTwist || doorType == kDoorSphincterTilt) {
        // The model is a single part that render() repeats around a ring, so the box takes its x
        // and y from the ring's radius and only z from the model.
        box.min.x = box.min.y = -sphincterRadius;
        box.max.x = box.max.y = sphincterRadius;
    }
    setBoundingBox(box);
    return true;
}

// The meaning of param depends on the type: quarter turns for hinged doors and hatches (0.5 is 45
// degrees), world units along the door's own axis for slides, degrees for the sphincter parts.
// Call it after any change of param, or the pose and handlePos stay behind.
void CDoor::reposition() {
    CVector pos = origPos, o = origOrient;
    switch (doorType) {
        case kDoorHinged:
            // The tilt and roll are cleared in origOrient itself, so a hinged door stands upright.
            // doorSwing sets the direction: param 1 gives +90 degrees for 0 and -90 otherwise.
            origOrient.x = origOrient.z = 0;
            o = CVector(0, origOrient.y + (doorSwing == 0 ? kHalfPi * param : -kHalfPi * param), 0);
            break;
        case kDoorVerticalSlide: pos = origPos + dirMat.xformB2I(CVector(0, param, 0)); break;
        case kDoorSidewaysSlide: pos = origPos + dirMat.xformB2I(CVector(doorSide == 1 ? param : -param, 0, 0)); break;
        case kDoorHatch: o.x = kHalfPi * param; break;
        case kDoorSphincterTwist:
        case kDoorSphincterTilt:
            // The whole ring banks in proportion to the opening: param 45 of maxParam 90 with a
            // bank of 30 adds 15 degrees. A maxParam of 0 would divide by zero, so it gives no
            // bank.
            o.z = origOrient.z + (maxParam != 0 ? param / maxParam * sphincterOpenBank * kDegreesToRadians : 0.0f);
            break;
        default: GTFO("CDoor::reposition - Unknown type");
    }
    setPos(&pos, &o);
    // The handle below is placed through dirMat, which must match the new orientation first.
    computeDirMat();
    CVector handle;
    if (doorType == kDoorHinged) {
        // The door turns about x = 0, so the handle belongs near the edge farther from it: a box
        // from -0.2 to 4 puts it at 3.7.
        const float x = std::fabs(boundingBox.min.x) > std::fabs(boundingBox.max.x) ? boundingBox.min.x + kHandleInset
                                                                                     : boundingBox.max.x - kHandleInset;
        handle = CVector(x, kHandleHeight, 0);
    } else if (doorType == kDoorVerticalSlide || doorType == kDoorSidewaysSlide) {
        handle = CVector(0, kHandleHeight, 0);
    } else {
        handle = (boundingBox.min + boundingBox.max) * 0.5f;
    }
    handlePos = location.pos() + dirMat.xformB2I(handle);
}

// Jumps to a state without sounds, events or rules. Closed and open force param to its end value;
// opening and closing keep it, and process() carries on from there. A state out of range is
// ignored.
void CDoor::setState(int state) {
    if (state < kDoorClosed || state > kDoorClosing) return;
    doorState = state;
    if (state == kDoorClosed) param = 0;
    else if (state == kDoorOpen) param = maxParam;
    reposition();
}

// Does not move the door itself: if the rules return false it raises openEvent, which process()
// acts on while the door is closed.
void CDoor::open() {
    if (!openRules.process()) raiseEvent(openEvent);
}

// The sign tells which side of the door a world point is on, in the door's current pose, so for a
// hinged door the sides turn with it.
float CDoor::localZ(const CVector& p) const { return dirMat.xformI2B(p - location.pos()).z; }

void CDoor::startOpening() {
    doorState = kDoorOpening;
    if (openSound[0]) startSfx(openSound);
    // A door locked from one side becomes usable from both once it has opened; 0 already means no
    // lock and stays.
    if ((allowedSides == 1 || allowedSides == 2) && unlockAfterOpening) allowedSides = 3;
    // Whatever rests on the door lets go of it.
    for (CVorakActor* a = restingHead; a;) {
        // The next link is read first, because the actor may leave the list while it handles the
        // notice.
        CVorakActor* next = a->restingNext;
        SRestingOnActorNotify notice = {};
        notice.kind = 0;
        a->restingOnActorNotify(notice);
        a = next;
    }
}

// Sets param exactly to the end, removing any overshoot of the last step. A one-shot door goes
// from 1 to 2 here, after its first completed movement in either direction.
void CDoor::finishMovement(eDoorState reached, float at) {
    param = at;
    doorState = reached;
    if (oneShot == 1) oneShot = 2;
}

void CDoor::process(float dt) {
    // A spent one-shot door stays where it stopped. The frame that finishes the movement still
    // raises its event and repositions, since this test comes before the change.
    if (oneShot >= 2) return;
    const float was = param;
    switch (doorState) {
        case kDoorOpen:
            if (autoClose > 0) {
                // A negative timer means not armed: the first open frame loads the full wait,
                // later ones count it down.
                if (autoCloseTimer < 0) {
                    autoCloseTimer = autoClose;
                } else {
                    autoCloseTimer -= dt;
                    if (autoCloseTimer < 0) {
                        CVorakActor* near[kHoldOpenMax];
                        const int n =
                            gSet->findActorsInVicinity(location.pos(), kHoldOpenRadius, near, kHoldOpenMax, "CCharacter");
                        bool held = false;
                        for (int i = 0; i < n && !held; ++i) {
                            auto* c = static_cast<CCharacter*>(actorCast(near[i], CCharacter::registryEntry.nameHash));
                            held = c && c->getDeadState() != kDeadAndGone;
                        }
                        // A character within the radius who is not in dead state 2 restarts the
                        // whole wait, so the door does not close on someone standing in it.
                        if (held) {
                            autoCloseTimer = autoClose;
                        } else {
                            autoCloseTimer = -1;
                            doorState = kDoorClosing;
                            if (closeSound[0]) startSfx(closeSound);
                        }
                    }
                }
            }
            // The state is tested again because the timer above may have begun the closing
            // already, and the sound would start twice.
            if (doorState == kDoorOpen && eventActive(closeEvent)) {
                doorState = kDoorClosing;
                if (closeSound[0]) startSfx(closeSound);
            }
            // Also applies when closing has just begun, so the movement starts from the full
            // opening on the next frame.
            param = maxParam;
            break;
        case kDoorClosed:
            param = 0;
            // Opening by event checks neither allowedSides nor openRules; those apply to the
            // hero's bump.
            if (eventActive(openEvent)) startOpening();
            break;
        case kDoorOpening:
            // A speed of 0 or less completes the movement in the frame.
            param = openSpeed > 0 ? was + dt * maxParam / openSpeed : maxParam;
            // openSpeed is the seconds a full movement takes: maxParam 2, speed 0.5 and dt 0.1 add
            // 0.4. A negative maxParam makes param fall, so the end test is reversed.
            if (openSpeed <= 0 || (maxParam > 0 ? param > maxParam : param < maxParam))
                finishMovement(kDoorOpen, maxParam);
            break;
        case kDoorClosing:
            param = closeSpeed > 0 ? was - dt * maxParam / closeSpeed : 0.0f;
            if (closeSpeed <= 0 || (maxParam > 0 ? param < 0 : param > 0)) finishMovement(kDoorClosed, 0);
            break;
        default: break;
    }
    // Raised on every processed frame the door rests open, not just on arrival; the closed event
    // below works the same way.
    if (doorState == kDoorOpen && eventToTriggerWhenOpen[0]) raiseEvent(eventToTriggerWhenOpen);
    if (doorState == kDoorClosed && eventToTriggerWhenClosed[0]) raiseEvent(eventToTriggerWhenClosed);
    reposition();
}

// Sight, blasts, shots and general queries meet the box in any state, the camera only a closed
// door. Movement and rag dolls depend on state and type, and a movement query by the hero can also
// open the door.
bool CDoor::collideWithMe(CCollisionInfo& q) {
    switch (q.purpose) {
        case kSight:
        case kBlast:
        case kShot:
        case kAnyPurpose:
            if (!collideWithMyBoundingBox(q)) return false;
            q.hitGroundType = groundType;
            return true;
        case kCamera:
            if (doorState != kDoorClosed || !collideWithMyBoundingBox(q)) return false;
            q.hitGroundType = groundType;
            return true;
        case kMovement:
        case kRagDoll: break;
        default: return false;
    }
    if (doorState == kDoorOpen) return false;
    // The test runs on a copy, so q stays untouched if the door lets the mover through.
    CCollisionInfo copy = q;
    if (!collideWithMyBoundingBox(copy)) return false;
    copy.hitGroundType = groundType;
    CVorakActor* hero = gHeroList[0];
    if (autoOpen && (doorState == kDoorClosed || doorState == kDoorClosing) && hero && gSimActor == hero) {
        const float z = localZ(hero->location.pos());
        // Bit 1 allows the side with z above 0, bit 2 the other: with allowedSides 1, a hero at z
        // -2 is blocked. This return precedes the type check, so even a hatch blocks here.
        if (allowedSides != 0 && ((z > 0 && !(allowedSides & 1)) || (z <= 0 && !(allowedSides & 2)))) {
            q = copy;  // locked from this side
            return true;
        }
        if (doorState == kDoorClosing) {
            // A closing door just reverses from its present param, with no rules, sound or notices
            // to resting actors.
            doorState = kDoorOpening;
        } else if (!openRules.process()) {
            if (doorType == kDoorHinged) {
                // Picks the swing from the hero's side; from behind, a doorSwing that is already
                // nonzero is kept.
                if (z > 0) doorSwing = 0;
                else if (z < 0 && doorSwing == 0) doorSwing = 1;
            }
            startOpening();
        }
    }
    bool blocks;
    switch (doorType) {
        case kDoorVerticalSlide:
        case kDoorSidewaysSlide:
        case kDoorSphincterTwist:
        case kDoorSphincterTilt: blocks = true; break;
        // startOpening() may have changed the state just above, so the bump that opens a hinged
        // door no longer blocks. Slides and sphincters block until fully open.
        case kDoorHinged: blocks = doorState != kDoorOpening && doorState != kDoorClosing; break;
        default: blocks = false; break;
    }
    if (!blocks) return false;
    q = copy;
    return true;
}

void CDoor::getHurt(SDamageInfo& hit) { hit.stopped = true; }

bool CDoor::shouldWeGoTransparent() {
    return !(doorType == kDoorVerticalSlide || doorType == kDoorSidewaysSlide || doorType == kDoorSphincterTwist ||
             doorType == kDoorSphincterTilt);
}

bool CDoor::render() {
    // finishMovement() stops at 2, so a spent one-shot door is still drawn; only a higher value
    // hides it.
    if (oneShot > 2 || gSet->shadowRenderMode) return false;
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible && model.getModelPtr()) {
        if (doorType == kDoorSphincterTwist || doorType == kDoorSphincterTilt) {
            CMini3D::enableClipping();
            const int count = sphincterPartCount;
            for (int n = 0; n < count; ++n) {
                // Spreads the parts evenly around the ring: with 8 parts, part 2 sits at 90
                // degrees, at x = radius and y = 0.
                const float a = 2 * 3.14159265f * float(n) / float(count);
                const float turn = param * kDegreesToRadians;
                const CVector at(std::sin(a) * sphincterRadius, std::cos(a) * sphincterRadius,
                                 doorType == kDoorSphincterTwist ? 0.05f * float(n) : 0.0f);
                if (doorType == kDoorSphincterTwist) {
                    CMini3D::instance(CVector(0, 0, -(a + turn)), at);
                    model.render(nullptr);
                    CMini3D::instanceRestore();
                } else {
                    CMini3D::instance(CVector(0, 0, -a), at);
                    // The tilt is nested inside the part's placement so that it turns about the
                    // part's own x axis; two instances need two restores.
                    CMini3D::instance(CVector(-turn, 0, 0), CVector(0, 0, 0));
                    model.render(nullptr);
                    CMini3D::instanceRestore();
                    CMini3D::instanceRestore();
                }
            }
        } else {
            model.render(nullptr);
        }
    }
    instanceRestore();
    return visible;
}

// Gives a place to stand at the handle on the character's own side, at the height of the door's
// origin. It relies on handlePos from the last reposition(); sphincter doors have no such place
// and end in GTFO.
CVector CDoor::getOpenStandPos(const CVector& standOffset, const CVector& characterPos) {
    CVector offset = standOffset;
    // The whole vector is negated, not just z: (0.5, 0, -2) becomes (-0.5, 0, 2). Subtracting it
    // for the far side then mirrors x as well as z.
    if (offset.z < 0) offset = offset * -1.0f;
    CVector at;
    switch (doorType) {
        case kDoorHinged:
        case kDoorVerticalSlide:
        case kDoorSidewaysSlide: {
            const CVector d = dirMat.xformB2I(offset);
            at = localZ(characterPos) > 0 ? handlePos + d : handlePos - d;
            break;
        }
        case kDoorHatch: at = handlePos; break;
        default: GTFO("CDoor::getOpenStandPos - invalid doorType");
    }
    at.y = location.y;
    return at;
}
