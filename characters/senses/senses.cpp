// What a character perceives and where it turns its head and its gun arm:
// the eye, the focus and aim points, the sight tests (one ray through the
// scene that stops at its first hit), the surprise test, the choice of what
// the head looks at (a script's target, a point, the victim, the caller's
// actor, or the best-rated of a scan of what is near), the head turn after
// posing, the aim rotation of the bone that holds a gun, the motion test,
// the face state that scripts set and the developer tunables.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "characters/character/character.h"
#include "anim/motion/motionctrl.h"
#include "game/vars/vartable.h"
#include "objects/trigger/trigger.h"
#include "platform/os/clib.h"
#include "render/font/font.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

// Works out what a character can see and turns its head and gun bone towards a target. Eye points
// come from the head bone and feed sightRayClear, which the sight tests and the look-at scan
// share. findSomethingToLookAt picks a target and eases lookAtYaw, lookAtPitch and lookAtWeight
// towards it; applyLookAt then blends those onto the posed head bone, so it has to run after the
// pose is set. The remaining code keeps the face state, draws the developer text and registers the
// tunables.
constexpr int kSightPurpose = 1;
// These limit the turn of the head, not the choice of target. A target 80 degrees to the side is
// still accepted, and the head stops at 65.
constexpr float kLookYawClamp = 1.13446f;     // 65 degrees
constexpr float kLookPitchClamp = 0.523599f;  // 30 degrees
constexpr float kDeg = 3.14159265f / 180.0f;
constexpr float kScanRadius = 70.0f;
constexpr int kScanMax = 512;

// The tunables, in registration order.
constexpr const char* kPlainFloats[] = {"evasiveness", "courage", "marksmanship", "intelligence",
                                        "aggression",  "awareness", "perception", "speed"};

// An all-bits-set pointer: the look-at point that means nothing at all.
const CVector* lookAtNothing() { return reinterpret_cast<const CVector*>(~uintptr_t(0)); }

CVector boxCentre(const CBoundingBox3D& b) { return (b.min + b.max) * 0.5f; }

// Rebuilt from the actor's present position and dirMat at each call, so a result kept across a
// move or turn is stale.
CXForm bodyToWorld(const CVorakActor& a) {
    CXForm x;
    x.setupLocalToParent(a.location.pos(), a.dirMat);
    return x;
}

// Where the head looks on a target actor: a character's eye (a model
// without a name: its box's centre; dead: its root bone), else its position.
CVector lookPointOf(CVorakActor* target) {
    // The actor cast decides the path: an actor that is not a character yields its bare position.
    // For a dead character bone 0 is used, so the gaze follows the body and not the place where
    // the eye was.
    auto* c = static_cast<CCharacter*>(actorCast(target, CCharacter::registryEntry.nameHash));
    if (!c) return target->location.pos();
    if (!c->model.getModelName()[0]) return c->location.pos() + c->dirMat.xformB2I(boxCentre(c->boundingBox));
    if (c->getDeadState() == 0) return c->getLookAtPoint();
    return c->location.pos() + c->dirMat.xformB2I(c->model.getBoneOrgInBodySpace(0));
}

// Pitch and yaw of a world point in a bone frame (W: world to that frame).
CVector anglesIn(const CXForm& w, const CVector& p) { return delta2Orient(p * w); }

}  // namespace

// Compared by address and must not be dereferenced. It differs from a null point, which only means
// that the caller names no point and leaves the choice open.
const CVector* const kLookAtNothing = lookAtNothing();

// --- points ----------------------------------------------------------------------------

CVector CCharacter::getEyePos() {
    // Body space. Without a head bone or a model, the eye is taken to be 5.5 above the character's
    // origin, so callers get a usable point in either case.
    if (lookAtHeadBone < 0 || !model.model) return CVector(0.0f, 5.5f, 0.0f);
    return model.getBoneOrgInBodySpace(lookAtHeadBone);
}

CVector CCharacter::getLookAtPoint() { return location.pos() + dirMat.xformB2I(getEyePos()); }

CVector CCharacter::getFocusPoint() {
    if (getDeadState() != 0) return CVorakActor::getFocusPoint();
    return location.pos() + CVector(0.0f, height - 1.0f, 0.0f);
}

// Writes one point in body space, 1 above the centre of the box, and returns the number of points.
// For a dead or dying character it returns 0 and leaves out untouched.
int CCharacter::getAimPoint(CVector* out) {
    if (getDeadState() != 0) return 0;
    out[0] = boxCentre(boundingBox) + CVector(0.0f, 1.0f, 0.0f);
    return 1;
}

// Counts as moving unless the STAND state holds more than 95 percent of the pose. A character
// without a model name, a motion list or a STAND state therefore counts as moving, and one that is
// dying (state 1) is still tested.
bool CCharacter::isMoving() {
    if (getDeadState() > 1) return false;
    const CMotionList* motions = model.getMotionListPtr();
    if (!model.getModelName()[0] || !motions) return true;
    const int stand = motions->findStateByName("STAND", false);
    return !(stand >= 0 && model.getStatePct(stand) > 0.95f);
}

// --- sight -------------------------------------------------------------------------------

bool CCharacter::sightRayClear(const CVector& a, const CVector& b, CVorakActor* ignoreA, CVorakActor* ignoreB) {
    // Any hit means blocked, so the first one settles it. The actors at the two ends are ignored
    // because their own bodies would otherwise stop the ray.
    CCollisionInfo q;
    q.setDefaults();
    q.stopAtFirstHit = true;
    q.purpose = kSightPurpose;
    q.setupRay(a, b);
    if (ignoreA) q.ignoreActor(ignoreA);
    if (ignoreB) q.ignoreActor(ignoreB);
    return !gSet->collisionDetection(q);
}

bool CCharacter::canSeeActor(CVorakActor* actor, float fovDegrees, float, float) {
    if (!actor) return false;
    // The height is dropped so that only the yaw counts: a target far above or below can still be
    // in view. The limit applies to each side, so 60 degrees covers an arc of 120.
    CVector flat = dirMat.xformI2B(actor->location.pos() - location.pos());
    flat.y = 0.0f;
    if (std::fabs(delta2Orient(flat).y) > fovDegrees * kDeg) return false;
    const CVector eye = getLookAtPoint();
    // The eye is brought into the other actor's body frame, where its box is axis-aligned, to find
    // the nearest point of the box. The ray goes there, so a large actor can be seen although its
    // origin is hidden.
    const CVector local = actor->dirMat.xformI2B(eye - actor->location.pos());
    const CVector target = actor->location.pos() + actor->dirMat.xformB2I(actor->boundingBox.closestPointTo(local));
    return sightRayClear(eye, target, this, actor);
}

bool CCharacter::canActorSeeMe(CVorakActor* actor, float fovDegrees, float, float) {
    if (!actor) return false;
    if (std::fabs(yawTo(actor->location.pos())) > fovDegrees * kDeg) return false;
    auto* c = static_cast<CCharacter*>(actorCast(actor, CCharacter::registryEntry.nameHash));
    // A character is tested at its eye, any other actor at the centre of its bounds.
    const CVector far = c ? c->getLookAtPoint() : actor->boundsCentre;
    return sightRayClear(getLookAtPoint(), far, this, actor);
}

bool CCharacter::canSeePoint(const CVector& point) {
    const CVector eye = getLookAtPoint();
    const CVector d = point - eye;
    const float l = d.length();
    // The ray stops 0.6 short so that the surface the point lies on does not block it: at a
    // distance of 10 it covers 9.4. Nearer than 0.6 it shrinks to the eye itself, which also
    // avoids a division by zero.
    const CVector end = l > 0.6f ? eye + d * ((l - 0.6f) / l) : eye;
    return sightRayClear(eye, end, this, nullptr);
}

// A character that is retreating, falling back or fleeing is not surprised, and one without a
// victim always is. With another victim, who must be behind (negative dot product with the forward
// direction). With who as the victim, it must be just lost and more than 10 units from where it
// was last seen (100 is the square).
bool CCharacter::amISurprised(CCharacter* who) {
    if (!who) return false;
    if (goal == kGoalRetreat || goal == kGoalFallBack || goal == kGoalFlee) return false;
    if (!victimInfo.victim) return true;
    if (victimInfo.victim != who) {
        const CVector forward = dirMat.xformB2I(CVector(0, 0, 1));
        return (who->location.pos() - location.pos()) * forward < 0.0f;
    }
    const CVector d = who->location.pos() - victimInfo.victimLastSeen;
    return victimInfo.victimStatus == 2 && d * d > 100.0f;
}

// --- look-at -------------------------------------------------------------------------------

void CCharacter::findSomethingToLookAt(float dt, const CVector* point, CVorakActor* actor) {
    // Takes the given number of seconds to go from full weight to none. The angles are kept until
    // the weight drops below zero, so the head eases back from where it was and does not snap.
    auto fade = [&](float seconds) {
        lookAtWeight -= dt / seconds;
        if (lookAtWeight < 0.0f) lookAtYaw = lookAtPitch = lookAtWeight = 0.0f;
    };
    // Comes first because the marker pointer must not reach the code that reads the point. It also
    // outranks a script's target, and clearing the time makes the next free choice scan at once.
    if (point == kLookAtNothing || getDeadState() != 0 || lookAtHeadBone < 0 || !model.model) {
        lookAtTime = 0.0f;
        lookAtTarget = nullptr;
        fade(0.2f);
        return;
    }
    // The angles are measured in the frame of the head's parent, because applyLookAt writes the
    // head's orientation in that space. A head bone without a parent serves as its own frame.
    int frameBone = model.getBoneParent(lookAtHeadBone);
    if (frameBone < 0) frameBone = lookAtHeadBone;
    const CXForm w = inverse(model.getOneMatrix(frameBone) * bodyToWorld(*this));

    CVorakActor* target = nullptr;
    // The order is the priority: script, point, victim, the caller's actor, the last pick while
    // its time runs, then a new scan. gHeroList[0] skips the victim step. A script or a point
    // clears the time, so no old pick resumes afterwards.
    if (scriptLookAt) {
        target = scriptLookAt;
        lookAtTime = 0.0f;
    } else if (point) {
        lookAtTime = 0.0f;
    } else if (this != gHeroList[0] && victimInfo.victim) {
        target = victimInfo.victim;
    } else if (actor) {
        target = actor;
    } else if (lookAtTime > 0.0f) {
        // The kept target may be null, when the last scan found nothing or the pick left the view.
        // The head then eases back and no new scan runs until the time is up.
        target = lookAtTarget;
        lookAtTime -= dt;
    } else {
        CVorakActor* found[kScanMax];
        const int n = gSet->findActorsInVicinity(location.pos(), kScanRadius, found, kScanMax, nullptr);
        float best = -1.0f;
        const CVector bone = model.getOneMatrix(frameBone).extractPos_L2P() * bodyToWorld(*this);
        const CVector eye = getLookAtPoint();
        for (int i = 0; i < n; ++i) {
            CVorakActor* cand = found[i];
            if (cand == this) continue;
            // Base ratings: 10 for a character, 6 for a trigger whose name starts with POI. Only
            // gHeroList[0] gets here with a victim, as the others took the branch above. poolMe
            // belongs to the looker: at 1, characters drop to 5, below the triggers.
            float rating = 10.0f;
            CVector p;
            if (actorCast(cand, CTrigger::registryEntry.nameHash)) {
                if (strnicmp(cand->name, "POI", 3) != 0) continue;
                p = cand->location.pos();
                rating = 6.0f;
            } else {
                auto* c = static_cast<CCharacter*>(actorCast(cand, CCharacter::registryEntry.nameHash));
                if (!c || c->amIHidden() || c->getDeadState() != 0) continue;
                p = c->getLookAtPoint();
                if (c == victimInfo.victim) rating = 60000.0f;
                if (poolMe == 1) rating = 5.0f;
            }
            const CVector local = p * w;
            // Drops what is behind the frame bone or beyond the radius, then what lies outside 90
            // degrees of yaw and 55 of pitch. These match the limits applied to the chosen target
            // below. The ray test comes last, so only candidates that pass these cost a ray.
            if (local.z < 0.0f || local * local > kScanRadius * kScanRadius) continue;
            const CVector a = delta2Orient(local);
            if (std::fabs(a.y) > 1.5708f || std::fabs(a.x) > 0.959931f) continue;
            if (!sightRayClear(eye, p, this, cand)) continue;
            const float d = (p - bone).length();
            // Distance halves the rating at 20: a character there scores 10 x 20 / 40 = 5, a
            // trigger at 10 scores 6 x 20 / 30 = 4. The tenth added for the current target keeps
            // the head from flicking between two near-equal candidates.
            rating *= 20.0f / (20.0f + d);
            if (cand == lookAtTarget) rating *= 1.1f;
            if (rating >= best) {
                best = rating;
                target = cand;
            }
        }
        // Set even when nothing was found, so the scan with its rays runs once every one to two
        // seconds and not each frame.
        lookAtTime = fRand(1.0f, 2.0f);
    }
    lookAtTarget = target;

    bool aim = false;
    CVector angles(0, 0, 0);
    if (target) {
        angles = anglesIn(w, lookPointOf(target));
        // A script's target gets a little more room, 95 and 70 degrees instead of 90 and 55.
        // Outside the limits the target is forgotten and, unless a point is given, the head eases
        // back.
        const float yawLimit = (scriptLookAt ? 95.0f : 90.0f) * kDeg;
        const float pitchLimit = (scriptLookAt ? 70.0f : 55.0f) * kDeg;
        if (std::fabs(angles.y) > yawLimit || std::fabs(angles.x) > pitchLimit) lookAtTarget = nullptr;
        else aim = true;
    }
    // A point has the last word: it replaces the angles of a script's target too, and no view
    // limit applies to it beyond the clamp below.
    if (point) {
        angles = anglesIn(w, *point);
        aim = true;
    }
    if (!aim) {
        fade(0.5f);
        return;
    }
    const float yaw = limit(angles.y, kLookYawClamp), pitch = limit(angles.x, kLookPitchClamp);
    // The weight reaches 1 after half a second. The angles close 40 percent of the gap at each
    // call whatever dt is, so a gap of 1 becomes 0.6, then 0.36; wrapPi makes them go the short
    // way round.
    lookAtWeight = lookAtWeight + dt / 0.5f < 1.0f ? lookAtWeight + dt / 0.5f : 1.0f;
    lookAtYaw += 0.4f * wrapPi(yaw - lookAtYaw);
    lookAtPitch += 0.4f * wrapPi(pitch - lookAtPitch);
}

void CCharacter::applyLookAt() {
    if (lookAtWeight <= 0.0f || lookAtAxes == 0) return;
    if (lookAtHeadBone < 0) GTFO("CCharacter::applyLookAt - never set lookAtHeadBone for actor %s", name);
    // Starts from the orientation the animation gave the bone, so a weight of 0.5 lands halfway
    // between the pose and the look. lookAtAxes picks the angles: 1 yaw, 2 pitch, 4 roll.
    CVector e = quat2euler_L2P(model.getBoneOrientInParentBoneSpace(lookAtHeadBone));
    if (lookAtAxes & 1) e.y += lookAtWeight * wrapPi(lookAtYaw - e.y);
    if (lookAtAxes & 2) e.x += lookAtWeight * wrapPi(lookAtPitch - e.x);
    if (lookAtAxes & 4) {
        float r = 0.0f;
        if (lookAtAxes & 1) {
            // The head leans by a tenth of the yaw beyond 30 degrees: at 65 the roll is 3.5.
            // Without the yaw bit r stays 0 and the roll is drawn to level.
            if (lookAtYaw > kLookPitchClamp) r = (lookAtYaw - kLookPitchClamp) / 10.0f;
            else if (lookAtYaw < -kLookPitchClamp) r = (lookAtYaw + kLookPitchClamp) / 10.0f;
        }
        e.z += lookAtWeight * wrapPi(r - e.z);
    }
    model.setBoneOrientInParentBoneSpace(lookAtHeadBone, euler2quat_L2P(e));
}

// Returns the orientation, in parent space, that brings direction at the muzzle towards the
// target; the bone itself is not changed. Muzzle, direction and target are in world space.
CQuat CCharacter::calculateBoneAimRotation(int bone, const CVector& muzzle, const CVector& direction,
                                           const CVector& target) {
    const CXForm toWorld = bodyToWorld(*this);
    int parent = model.getBoneParent(bone);
    const CXForm parentWorld = parent >= 0 ? model.getOneMatrix(parent) * toWorld : toWorld;
    const CXForm p = inverse(parentWorld);
    const CVector origin = (model.getOneMatrix(bone) * toWorld).extractPos_L2P();
    const float dl = direction.length();
    const CVector d = dl > 0.0f ? direction * (1.0f / dl) : CVector(0, 0, 0);
    CVector t = target - muzzle;
    const float l1 = t.length();
    if (l1 > 0.0f) t = t * (1.0f / l1);
    const float l2 = (target - origin).length();
    // The turn is found in the world, and its vector part is then rotated into the parent's frame,
    // where the bone's orientation lives.
    const CQuat q = quatRotVectorIntoVector(d, t);
    CVector v = p.rotate(CVector(q.x, q.y, q.z));
    // The muzzle swings with the bone, so the turn is reduced by the ratio of the two distances to
    // the target. With 8 from the muzzle and 10 from the bone, a 60 degree turn has its vector
    // part cut from 0.5 to 0.4, about 47 degrees. The scalar part is rebuilt to match.
    if (l2 > 0.0f) v = v * (l1 / l2);
    const float vv = v * v;
    CQuat turn(std::sqrt(vv < 1.0f ? 1.0f - vv : 0.0f), v.x, v.y, v.z);
    turn.normalize();
    return model.getBoneOrientInParentBoneSpace(bone) * turn;
}

void CCharacter::setOrient(const CVector& orientation) {
    // The frame's travel and move keep their direction in the world.
    const CVector travel = dirMat.xformB2I(model.displacement), move = dirMat.xformB2I(moveDelta);
    // Both vectors are stored in body space, so they have to be read with the old dirMat before
    // this call and written back with the new one.
    setPos(nullptr, &orientation);
    model.displacement = dirMat.xformI2B(travel);
    moveDelta = dirMat.xformI2B(move);
}

// Stays in force until another call replaces it; null gives the choice back to the other sources
// in findSomethingToLookAt.
void CCharacter::scriptLookAtSomething(CVorakActor* target) { scriptLookAt = target; }

// --- face state ------------------------------------------------------------------------------

void CCharacter::setEye(int eye, int shape, float value) {
    // Any eye other than 0 means the second slot. Both eyes share faceWeight, so the later call
    // sets the weight for both; the mouth has its own.
    eyeShape[eye == 0 ? 0 : 1] = shape;
    faceWeight = value;
    faceWord = 0;
}

void CCharacter::setMouth(int shape, float value) {
    mouthShape = shape;
    mouthWeight = value;
}

// --- developer overlay -----------------------------------------------------------------------

void CCharacter::debug2d() {
    if (!gDebugFont) return;
    constexpr unsigned kPlain = 0xFFFFFFFFu, kVictim = 0xFFFFC040u, kGoal = 0xFF40FF40u, kShadow = 0xFF000000u;
    const int step = int(float(gDebugFont->lineHeight) * gDebugFont->scale);
    int y = step + 5;
    char text[128] = "";
    // Each line overwrites text and moves y down. The text stays in the buffer afterwards, which
    // the goal line below relies on.
    auto line = [&](unsigned colour, const char* format, auto... values) {
        snprintf(text, sizeof text, format, values...);
        gDebugFont->drawText(text, 5, y, colour, kShadow);
        y += step;
    };
    CCharacter* victim = victimInfo.victim;
    line(kPlain, "Name: %s", name);
    line(kPlain, "Health: %.0f", double(hitPoints));
    if (victim) {
        line(kVictim, "Victim: %s", victim->name);
        line(kVictim, "Victim Health: %.0f", double(victim->hitPoints));
    } else {
        line(kVictim, "%s", "Victim: ----");
        line(kVictim, "%s", "Victim Health: ----");
    }
    static const char* const kStatus[] = {"Victim Status: None", "Victim Status: Found", "Victim Status: Just lost"};
    const int status = victimInfo.victimStatus;
    // The range check keeps an unexpected status from indexing past the three labels.
    line(kVictim, "%s", status >= 0 && status < 3 ? kStatus[status] : "Victim Status: ----");
    if (CCharacter* hero = gHeroList[0])
        line(kPlain, "Distance to Hero: %.0f", double((hero->location.pos() - location.pos()).length()));
    if (victim) line(kVictim, "Distance to current Victim: %.0f", double(victimInfo.victimDistance));
    model.debug(5, y);
    y += 5 * step;
    const CVector p = location.pos();
    line(kPlain, "Location: %.0f, %.0f, %.0f  ", double(p.x), double(p.y), double(p.z));
    const CVector& d = desiredDestination;
    line(kPlain, "Dest: %.0f, %.0f, %.0f", double(d.x), double(d.y), double(d.z));
    const CVector& n = pathQuery.next;
    line(kPlain, "Inter Dest: %.0f, %.0f, %.0f", double(n.x), double(n.y), double(n.z));
    if (pathQuery.nextFlags & 0x200) {
        const CVector& j = pathQuery.linkPoint;
        line(kPlain, "Jump Dest: %.0f, %.0f, %.0f", double(j.x), double(j.y), double(j.z));
    }
    if (CCharacter* hero = gHeroList[0]) {
        const CVector h = hero->location.pos();
        // Shows the position of gHeroList[0], highlighted when the destination differs from it in
        // x or y; z is not compared.
        line(d.x != h.x || d.y != h.y ? kVictim : kPlain, "Victim: %.0f, %.0f, %.0f", double(h.x), double(h.y),
             double(h.z));
    }
    y += step;
    // A goal without a label repeats the text of the line before.
    if (const char* label = goalLabel(goal)) snprintf(text, sizeof text, "%s", label);
    gDebugFont->drawText(text, 5, y, kGoal, kShadow);
    y += step;
    y += 2 * step;
    struct STimerLine {
        int timer;
        const char* format;
    };
    static const STimerLine kTimers[] = {
        {kAttackTimer, "Attack timer: %.2f "},      {kSearchAreaTimer, "Search Area timer: %.2f "},
        {kEvadeTimer, "Want to evade timer: %.2f "}, {kStandRegularTimer, "Stand regualr timer: %.2f "},
        {kStandAmbientTimer, "Stand Ambient timer: %.2f "}, {kAlertTimer, "Alert timer: %.2f "},
        {kSpeakTimer, "Speak timer: %.2f "},
    };
    for (const STimerLine& t : kTimers)
        if (aiTimers[t.timer] > 0.0f) line(kPlain, t.format, double(aiTimers[t.timer]));
}

// --- tunables --------------------------------------------------------------------------------

void CCharacter::insertDebugInfo() {
    // The first two heroes register nothing.
    if (this == gHeroList[0] || this == gHeroList[1]) return;
    // Paired with kPlainFloats by index: a new tunable has to go into both lists at the same
    // place, and the loop's count of 8 has to follow.
    float* plain[] = {&evasiveness, &courage,    &marksmanship, &intelligence,
                      &aggression,  &awareness, &perception,   &speed};
    for (int i = 0; i < 8; ++i) gGVars->insert(name, kPlainFloats[i], plain[i]);
    gGVars->insert(name, "guardDistance", &guardDistance, kGVarFloat, 0.0f, 600.0f, 1.0f);
    gGVars->insert(name, "victimHeight", &victimHeight, kGVarFloat, 0.0f, 300.0f, 1.0f);
    gGVars->insert(name, "courageMeter", &courageMeter);
    gGVars->insert(name, "postModeFlag", &postModeFlag, kGVarInt, 0.0f, 1.0f, 1.0f);
    gGVars->insert(name, "holdPosFlag", &holdPosFlag, kGVarInt, 0.0f, 1.0f, 1.0f);
    gGVars->insert(name, "canFeedOnMe", &canFeedOnMe);
}

// Entries are found by the character's name and key, so the name must be the one used at
// insertion, and a key added in insertDebugInfo has to be added here too.
void CCharacter::removeDebugInfo() {
    for (const char* key : kPlainFloats) gGVars->remove(name, key);
    for (const char* key : {"guardDistance", "victimHeight", "courageMeter", "postModeFlag", "holdPosFlag", "canFeedOnMe"})
        gGVars->remove(name, key);
}
