// A character's soft-body states: the tuning values of each state, entering
// a state (the rag doll started from the animation over two frames), the
// push of a hit by damage type, being grabbed and released, and the step of
// each state until the body comes to rest or gets up again.
#include <cmath>
#include <cstdio>

#include "anim/skeletal/skeleton.h"
#include "anim/softbody/sbvalues.h"
#include "anim/softbody/softbody.h"
#include "characters/character/character.h"
#include "characters/damage/damage.h"
#include "platform/os/clib.h"
#include "platform/os/types.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"

namespace {

// Simulates a character's body as a rag doll and feeds the body's movement back into the
// character's position. A requested and a current state are kept side by side: setupSoftBodyState
// loads a state's values and pins, setupSoftBodyPose starts the body from two successive animation
// poses, and processSoftBody steps it according to the request. Hits, grabs and releases all enter
// through setupSoftBodyState, and processNewSoftBody brings the current state up to a changed
// request. A state must be entered before its pose is set up, because the pose code returns at
// once without a positive request.
constexpr int kPinnedBone = BONECODE_SPINE1;  // bone code 3
constexpr float kImpulseLimit = 0.45f;

const char* const kStateListNames[] = {nullptr, "harpoon", "hurt", "dead", "grabbed", "getup"};

// Shortens v to the given length and keeps its direction; a shorter vector comes back unchanged.
// With a limit of 0.45, a vector of length 0.9 is halved. A zero vector never reaches the
// division.
CVector limited(const CVector& v, float length) {
    const float l = v.length();
    return l > length ? v * (length / l) : v;
}

// Slots marked -1 are free, so a second call does nothing. The slots are cleared even without a
// soft body.
void releaseHands(CCharacter& c) {
    for (SSoftBodyConstraint& k : c.softBodyConstraints)
        if (k.boneCode != -1) {
            if (c.softBody) c.softBody->delSlamCon(EboneCode(k.boneCode));
            k.boneCode = -1;
        }
}

// The footstep signals of a motion step.
void footstepFor(CCharacter& c, int signal) {
    if (!c.isOnGround()) return;
    const char* bone = nullptr;
    float volume = 0.7f;
    // Signals 1 and 7 are steps at volume 0.7, 31 and 37 the same feet at full volume. Any other
    // signal makes no sound.
    switch (signal) {
        case 1: bone = "Bip01 L Foot"; break;
        case 7: bone = "Bip01 R Foot"; break;
        case 31: bone = "Bip01 L Foot", volume = 1.0f; break;
        case 37: bone = "Bip01 R Foot", volume = 1.0f; break;
        default: return;
    }
    char name[64] = {};
    c.getFootstepWavName(name);
    c.playFootstep(c.model.getSkeletonPtr()->findBoneByName(bone, 0), volume, name);
}

void advanceWithFootsteps(CCharacter& c, float step) {
    float t = step;
    // A signal can interrupt the advance, so the loop runs again on whatever time is left in t.
    // The guard ends it after eight passes even if signals keep coming.
    for (int guard = 0; guard < 8 && t > 0.0f; ++guard) {
        const int signal = c.model.advance(&t);
        if (!signal) break;
        footstepFor(c, signal);
    }
}

void moveBy(CCharacter& c, const CVector& displacement) {
    const CVector p = c.location.pos() + displacement;
    c.setPos(&p, nullptr);
}

// The simulated root's anchor raised or lowered to the root's height above
// the body's lowest point (the bottom of its lowest sphere), so that the
// step's drift brings the position down to that point while the body stays
// where it lies: a body on the floor has its position on the floor.
void anchorAboveLowestPoint(CSoftBsimList& b) {
    if (b.rootBone < 0 || b.boneCount <= 0 || b.spheres.count() <= 0) return;
    // Starts from a real sphere so that the minimum needs no made-up initial height. A centre at
    // 1.2 with radius 0.3 has its bottom at 0.9.
    float lowest = b.spheres.spheres[0].point->pos.y - b.spheres.spheres[0].bone->contactRadius;
    for (int i = 1; i < b.spheres.count(); ++i) {
        const CSBSCollision& s = b.spheres.spheres[i];
        lowest = std::fmin(lowest, s.point->pos.y - s.bone->contactRadius);
    }
    // With the root joint at 1.5 and the lowest point at 0.2, the anchor's height becomes 1.3.
    b.rootAnchor.y = b.bones[0].joint.pos.y - lowest;
}

// One step of the body; its drift moves the character.
void stepBody(CCharacter& c, float dt, const CMatrix* orientation) {
    // The anchor has to be set before the step, because the drift that process returns depends on
    // it.
    if (c.positionFollowsSoftBodyBottom()) anchorAboveLowestPoint(*c.softBody);
    const CVector pos = c.location.pos();
    moveBy(c, c.softBody->process(dt, &c.model, &pos, orientation, nullptr, &c));
}

}  // namespace

SSoftBsimValuesList* CCharacter::getSoftBodyValuesList(ESoftBodyState state) {
    if (!model.model) GTFO("Invalid character model");
    const char* file = getSoftBodySimFileName();
    if (!file || stricmp(file, "NULL") == 0) return nullptr;
    // State 6, a dead body at rest, has no values of its own and is turned away here with the
    // other numbers outside 0 to 5.
    if (state < 0 || state > 5) {
        std::fprintf(stderr, "getSoftBodyValuesList() - unknown state requested\n");
        return nullptr;
    }
    return getSoftBsimValuesList(file, kStateListNames[state]);
}

// Returns true when the character is in the state afterwards. With setup true the body is reset
// and entered afresh; with false a running body is carried over into the new state. Missing
// values, or no soft body, leave both states at kSoftBodyNone.
bool CCharacter::setupSoftBodyState(ESoftBodyState state, bool setup) {
    if (setup) {
        if (requestedSoftBodyState != kSoftBodyNone) releaseHands(*this);
        if (softBody) softBody->reset();
        requestedSoftBodyState = softBodyState = kSoftBodyInitial;
    }
    // Already in this state: the request is brought into line, and the values and pins stay as
    // they are.
    if (state == softBodyState && !setup) {
        requestedSoftBodyState = state;
        return true;
    }
    // From rest, just 1, 2 and 3 need the body set up again. Any other state is recorded without
    // loading values.
    if (softBodyState == 6 && state != 1 && state != 2 && state != 3) {
        requestedSoftBodyState = softBodyState = state;
        return true;
    }
    SSoftBsimValuesList* values = softBody ? getSoftBodyValuesList(state) : nullptr;
    bool ok = false;
    if (!values) {
        requestedSoftBodyState = softBodyState = kSoftBodyNone;
    } else {
        // processNewSoftBody passes the standing request as the state, so a change to hurt or dead
        // made that way swaps the values and leaves the body's motion alone. Other entries set the
        // body up from the model.
        if ((requestedSoftBodyState == 2 || requestedSoftBodyState == 3) && requestedSoftBodyState == state)
            softBody->setValuesList(values);
        else
            softBody->setupFromValuesList(&model, values, rotConConfigBugs, &dirMat, nullptr, this);
        requestedSoftBodyState = softBodyState = state;
        if (state == 4 && grabbedBy && grabbedBy->isOfType("CCharacter")) {
            softBodyPinPos = static_cast<CCharacter*>(grabbedBy)->getWorldSpaceForSoftBodyHand(1);
            softBody->addSlamCon(EboneCode(kPinnedBone), &softBodyPinPos);
            // The bone code is noted in slot 0 so that releaseHands can find and remove this
            // constraint later.
            softBodyConstraints[0].boneCode = kPinnedBone;
        } else if (state == 1 && gHeroList[0]) {
            softBodyPinPos = gHeroList[0]->getWorldSpaceForHarpoonEndPos();
            softBody->addSlamCon(EboneCode(kPinnedBone), &softBodyPinPos);
            softBodyConstraints[0].boneCode = kPinnedBone;
        }
        ok = true;
    }
    // A request left standing after a failed entry lets go of the hands.
    if (!ok && requestedSoftBodyState != kSoftBodyNone) releaseHands(*this);
    return ok;
}

// Gives the simulation an old and a new pose one step apart, so that the body takes over the
// motion of the animation plus the given velocity. The animation of the new state is chosen after
// both poses are taken, so it does not disturb them.
void CCharacter::setupSoftBodyPose(float dt, ESoftBodyState state, CVector& velocity) {
    if (requestedSoftBodyState <= 0 || !softBody || !model.model) return;
    model.setToMotion();
    softBody->initPoseOld(&model, dirMat, location.pos());
    advanceWithFootsteps(*this, dt * speed);
    model.setToMotion();
    // The velocity is added as a shift of the new pose: 3 units a second over a step of 0.02 moves
    // it 0.06.
    softBody->initPoseNew(&model, dirMat, location.pos() + velocity * dt, dt);
    setAnimationForSoftBodySimStart(state);
    model.setToMotion();
    advanceWithFootsteps(*this, dt * speed);
    // Grabbed and harpooned bodies get their spring positions in processSoftBody instead, and
    // there just while they have hit points.
    if (state != 4 && state != 1) softBody->setSpringPos(&model);
    const CVector pos = location.pos();
    // The drift returned by this first step is not used, so entering a state leaves the
    // character's position where it was.
    softBody->process(dt, &model, &pos, &dirMat, nullptr, this);
}

void CCharacter::startSoftBodyHurtPose(ESoftBodyState before, bool setup, ESoftBodyState state, CVector& velocity) {
    if (!softBody) return;
    // The two-pose start is for a body that was not yet simulated. One already in motion, or dead
    // at rest, takes the velocity directly, and a zero velocity leaves it untouched.
    if (setup && before != kSoftBodyDeadAtRest)
        setupSoftBodyPose(frameSeconds, state, velocity);
    else if (velocity.length() != 0.0f)
        moveBy(*this, softBody->initPose(&model, dirMat, velocity));  // a dead body's root is held above its lowest point
}

void CCharacter::setupSoftBodyHurt(ESoftBodyState state, SDamageInfo& damage) {
    // Both values must be read before setupSoftBodyState overwrites the states they come from.
    const ESoftBodyState before = softBodyState;
    const bool setup = requestedSoftBodyState <= 0;
    if (!setupSoftBodyState(state, setup)) return;
    // Turned into world axes but not moved by the position, so the point is relative to the
    // character.
    const CVector point = dirMat.xformB2I(damage.hitPoint);
    // A hit without its own vector borrows the push, and the caller's damage record is changed by
    // it.
    if (damage.attackVectorA.length() == 0.0f) damage.attackVectorA = damage.push;
    startSoftBodyHurtPose(before, setup, state, damage.attackVectorB);
    const bool deadNow = softBodyState == 3;
    switch (damage.damageType) {
        case kDamageBullet:
            // Ammo type 14 is the one CGun::fire sends out as a spread of pellets. Its strength is
            // not capped here, unlike that of other bullets.
            if (damage.weaponType == 14) {
                if (deadNow) softBody->projectile(point, damage.attackVectorA);
                else softBody->explosion(point, damage.attackVectorA.length());
            } else {
                damage.attackVectorA = limited(damage.attackVectorA, kImpulseLimit);
                // A body that was dead before the bullet came gets a burst at the point; one that
                // this hit has just killed is still pushed along the shot.
                if (deadNow && before == 3) softBody->explosion(point, damage.attackVectorA.length());
                else softBody->projectile(point, damage.attackVectorA);
            }
            break;
        case kDamageBlade:
        case kDamageMelee:
        case 116:
        case 117:
        case 118:
        case 119:
        case 120: {
            const float m = limited(damage.attackVectorB, kImpulseLimit).length();
            if (deadNow) softBody->explosion(point, m);
            else softBody->projectile(point, damage.attackVectorB);
            break;
        }
        case kDamageExplosion: {
            CVector p = point;
            // Mirrors the centre of the blast to the level of the character's position or below: a
            // height of 1.5 becomes -1.5.
            if (p.y > 0.0f) p.y = -p.y;
            softBody->explosion(p, damage.attackVectorB.length());
            break;
        }
        default: softBody->explosion(point, damage.attackVectorB.length()); break;
    }
}

// Refuses a character who is already held or already in a soft-body state. The grab stands even if
// the body cannot enter state 4.
bool CCharacter::setPersonGrabbingMe(CVorakActor* grabber) {
    if (!grabber || !grabber->isOfType("CCharacter") || grabbedBy || requestedSoftBodyState > 0) return false;
    auto* holder = static_cast<CCharacter*>(grabber);
    // Must be set before the state is entered, because setupSoftBodyState pins the body to the
    // hand of grabbedBy.
    grabbedBy = grabber;
    holder->heldCharacter = this;
    holder->setHandOfGodWorldPos(getWorldSpaceForSoftBodyHand(1));
    if (setupSoftBodyState(ESoftBodyState(4), true)) {
        CVector still(0, 0, 0);
        setupSoftBodyPose(frameSeconds, ESoftBodyState(4), still);
    }
    if (scriptVictim != kScriptNoVictim) {
        victimInfo.victim = holder;
        victimInfo.victimStatus = 2;
    }
    say(kVoiceHurt);
    alertAllies(30.0f);
    return true;
}

void CCharacter::setPersonReleasingMe(CVorakActor* releaser, ESoftBodyState state) {
    if (!releaser || !releaser->isOfType("CCharacter")) return;
    // Read before grabbedBy is cleared below, since the script's victim record needs the holder.
    if (scriptVictim != kScriptNoVictim && grabbedBy && grabbedBy->isOfType("CCharacter")) {
        victimInfo.victim = static_cast<CCharacter*>(grabbedBy);
        victimInfo.victimStatus = 2;
    }
    grabbedBy = nullptr;
    static_cast<CCharacter*>(releaser)->heldCharacter = nullptr;
    // Let go more than 20 units above the floor, the character enters the dead state whatever was
    // asked for. At height 35 over a floor at 10 the drop is 25, so this applies; exactly 20 does
    // not.
    if (location.y - getFloorHeight() > 20.0f) state = ESoftBodyState(3);
    const bool setup = requestedSoftBodyState <= 0;
    if (setupSoftBodyState(state, setup) && setup) {
        CVector still(0, 0, 0);
        setupSoftBodyPose(frameSeconds, state, still);
    }
}

CVector CCharacter::getWorldSpaceForSoftBodyHand(int bone) {
    // A missing model or a bone number out of range falls back to the character's position, so
    // callers get a usable point.
    if (!model.model || bone < 0 || bone >= model.getSkeletonPtr()->boneCount) return location.pos();
    return location.pos() + dirMat.xformB2I(model.getBoneOrgInBodySpace(bone));
}

void CCharacter::processNewSoftBody(float) {
    if (softBodyState == requestedSoftBodyState) return;
    const int r = requestedSoftBodyState;
    // Grabbed is just recorded here, because setPersonGrabbingMe has done the real entry. When a
    // setup fails, both states end up at kSoftBodyNone and the next call returns at once.
    if (r <= 0 || r == 4 || r > 5) softBodyState = requestedSoftBodyState;
    else if (setupSoftBodyState(requestedSoftBodyState, false)) softBodyState = requestedSoftBodyState;
}

void CCharacter::processSoftBody(float dt) {
    if (!softBody) return;
    switch (requestedSoftBodyState) {
        case 3: {
            dirMat.identity();
            aiThinking = 1;
            softBody->floorHeight = getFloorHeight();
            stepBody(*this, dt, &dirMat);
            if (softBody->atRest) {
                hitPoints = 0.0f;
                // poolMe lets the pool of blood be laid once. A character marked as dying skips
                // the effect but is still flagged.
                if (!poolMe) {
                    if (!dying) {
                        CVector under = getWorldSpaceForSoftBodyHand(0);
                        characterEffectCalls().bloodPool(&under, bloodType);
                    }
                    poolMe = aiThinking = 1;
                }
                // State 6 has no case in this switch, so a body at rest is no longer stepped until
                // another state is entered.
                requestedSoftBodyState = softBodyState = ESoftBodyState(6);
            }
            break;
        }
        case 2:
            softBody->floorHeight = getFloorHeight();
            softBody->setSpringPos(&model);
            stepBody(*this, dt, &dirMat);
            // Just the request changes here; processNewSoftBody brings the current state after it.
            if (softBody->atRest) requestedSoftBodyState = kSoftBodyInitial;
            break;
        case 1:
            // The harpoon moves, so the pin position is refreshed before the body is stepped.
            if (gHeroList[0]) softBodyPinPos = gHeroList[0]->getWorldSpaceForHarpoonEndPos();
            [[fallthrough]];
        case 4:
            dirMat.identity();
            // A living victim keeps animating and the springs follow that pose; at zero hit points
            // the body hangs limp from its pin.
            if (hitPoints > 0.0f) {
                advanceWithFootsteps(*this, dt * speed);
                softBody->setSpringPos(&model);
            }
            stepBody(*this, dt, &dirMat);
            say(30);
            alertAllies(30.0f);
            break;
        case 5:
            dirMat.identity();
            stepBody(*this, dt, &dirMat);
            if (softBody->atRest) {
                setAnimationForSoftBodySimEnd(ESoftBodyState(5));
                requestedSoftBodyState = softBodyState = kSoftBodyInitial;
            }
            break;
        default: break;
    }
}
