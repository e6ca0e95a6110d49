// The trigger: its archive, set-up, containment test, per-frame state rule,
// damage and debug drawing.
#include "objects/trigger/trigger.h"

#include <cmath>
#include <new>

#include "characters/character/character.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/debug/edtools.h"
#include "runtime/math/mathutil.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Watches a box, or hits on it, and raises a named event when its condition is met. setup() builds
// the box and finds the actors to watch; each process() asks somethingInside() for this frame's
// answer, compares it with wasContained to set triggerState by trigger type, and raises onName or
// offName. Most presence checks go through containsActor(), while getHurt() leaves its result in
// wasHit and hitPoints for the next process(). triggeringActor carries the actor from one frame to
// the next, which the flow type needs once the actor has left.
ACTOR_TYPE_DEFINE(CTrigger, CVorakActor, 17);

bool CTrigger::lightTriggersReported = false;

namespace {

constexpr int kNoSurfaceGroundType = 1;  // surface code "no"
constexpr int kKickDamage = 117;
constexpr int kOnlyKicksHurt = 2;

bool debugViewOn() { return gGame->debugDisplayMode != 0 || gGame->showTriggers != 0; }

CCharacter* asCharacter(CVorakActor* a) {
    return static_cast<CCharacter*>(actorCast(a, CCharacter::registryEntry.nameHash));
}

}  // namespace

CTrigger::CTrigger() { processPriority = 150; }

CTrigger::~CTrigger() { freeMatchList(); }

// Frees only the array; the actors in it belong to others. The count goes back to 0 because
// setup() fills the list by counting up from it.
void CTrigger::freeMatchList() {
    delete[] matchActorList;
    matchActorList = nullptr;
    matchActorCount = 0;
}

void CTrigger::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveInt(&triggerState, "triggerState");
    archiveVector(&triggerSize, "triggerSize");
    archiveInt(&triggerType, "triggerType");
    archiveString(onName, "onName");
    archiveString(offName, "offName");
    if (v >= 7) {
        archiveInt(&whoTriggers, "whoTriggers");
        archiveString(actorTriggerName, "actorTriggerName");
        archiveString(actorTriggerTypes, "actorTriggerTypes");
        archiveFloat(&lightMin, "lightMin");
        archiveFloat(&lightMax, "lightMax");
        archiveInt(&laserType, "laserType");
        archiveFloat(&hitPoints, "hitPoints");
        archiveInt(&pressurePlate, "pressurePlate");
    } else {
        // In these older records some fields are present only for certain kinds, so whoTriggers
        // must be read before the tests that use it. The return leaves out everything later
        // versions added.
        if (v >= 2) {
            archiveInt(&whoTriggers, "whoTriggers");
            archiveString(actorTriggerName, "actorTriggerName");
        }
        if (v >= 3) {
            archiveFloat(&lightMin, "lightMin");
            archiveFloat(&lightMax, "lightMax");
        }
        if (v >= 4 && whoTriggers == 5) archiveInt(&laserType, "laserType");
        if (v >= 5 && whoTriggers == kTriggerNamedActor) archiveString(actorTriggerTypes, "actorTriggerTypes");
        if (v >= 5 && whoTriggers == kTriggerDamage) archiveFloat(&hitPoints, "hitPoints");
        if (v >= 6) archiveInt(&pressurePlate, "pressurePlate");
        return;
    }
    if (v >= 8) {
        archiveFloat(&testRadius, "testRadius");
    } else if (archiveMode == 1 && whoTriggers == kTriggerHero) {
        // Version 7 kept no radius: the box's diagonal and 10 to spare.
        testRadius = std::ceil((boundingBox.max - boundingBox.min).length() + 10.0f);
    }
    if (v >= 9) archiveInt(&autoAimAtMe, "autoAimAtMe");
    if (v >= 10) archiveInt(&shape, "shape");
    if (v >= 11) archiveString(damageActorWildcard, "damageActorWildcard");
    if (v <= 15) {
        // Older records still hold this reference; it is read into a local to keep the following
        // fields in step, then forgotten.
        CVorakActor* dropped = nullptr;
        archiveActorPtr(&dropped, "hiliteActor");
    }
    if (v >= 14) archiveInt(&kickMe, "kickMe");
    if (v >= 15) archiveFloat(&ignoreDamageThreshold, "ignoreDamageThreshold");
    if (v >= 17) archiveInt(&flowDirection, "flowDirection");
}

bool CTrigger::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    renderOpaque = 0;
    renderTransparentFlag = gGame->debugDisplayMode != 0;
    collisionOff = !(whoTriggers == 4 || whoTriggers == 5 || whoTriggers == kTriggerDamage || whoTriggers == 10);
    wasHit = 0;
    targetActor = nullptr;
    if (!stricmp(onName, "none")) onName[0] = 0;
    if (!stricmp(offName, "none")) offName[0] = 0;
    // With both names empty, process() would have no event to raise.
    if (!onName[0] && !offName[0]) neverProcess = 1;
    // Remembered so that process() can refill a continuous trigger after hits have worn hitPoints
    // down.
    initialHitPoints = hitPoints;
    CBoundingBox3D box;
    // Centred in x and z but standing on the trigger's position in y: a size of (4, 9, 6) gives
    // (-2, 0, -3) to (2, 9, 3).
    box.min = CVector(-triggerSize.x / 2, 0, -triggerSize.z / 2);
    box.max = CVector(triggerSize.x / 2, triggerSize.y, triggerSize.z / 2);
    setBoundingBox(box);
    freeMatchList();
    if (whoTriggers == kTriggerNamedActor) {
        // A name that is not found is no failure: targetActor stays null and the trigger finds
        // nobody inside.
        targetActor = gSit->findActorByName(actorTriggerName);
        if (!targetActor)
            debugPrintf("**WARNING** Trigger '%s' is looking for actor '%s', but he is nowhere to be found.\n", name,
                        actorTriggerName);
    } else if (whoTriggers == kTriggerMotion) {
        debugPrintf("\n**WARNING** Trigger '%s' is a motion sensor.\nYOU ARE FLUSHING THE FRAME RATE DOWN THE "
                    "TOILET.\n\n",
                    name);
    } else if (whoTriggers == kTriggerMatchList) {
        auto matches = [this](CVorakActor* a) {
            return a != this && a->isOfType(actorTriggerTypes) && simplePatternMatch(actorTriggerName, a->name, false);
        };
        int count = 0;
        // One pass counts and a second fills, both with the same test, so the array has exactly
        // the needed size. The pointers are borrowed, so the actors must outlive the list.
        for (CVorakActor* a = gSit->actorList; a; a = a->missionNext)
            if (matches(a)) ++count;
        if (count > 0) {
            matchActorList = new (std::nothrow) CVorakActor*[count];
            if (!matchActorList) GTFO("CTrigger out of memory for matchActorList");
            for (CVorakActor* a = gSit->actorList; a && matchActorCount < count; a = a->missionNext)
                if (matches(a)) matchActorList[matchActorCount++] = a;
        }
    }
    return true;
}

bool CTrigger::containsActor(CVorakActor* actor) {
    if (!actor || actor->enableWord != kActorEnabled) return false;
    if (actor->location.index != location.index) return false;
    const CVector middle = (actor->boundingBox.min + actor->boundingBox.max) * 0.5f;
    // The middle of the actor's box is turned by the actor's own orientation, so the test follows
    // the body and not the actor's origin.
    CVector point = actor->location.pos() + actor->dirMat.xformB2I(middle);
    if (pressurePlate) {
        // A pressure plate uses the height of the actor's origin in place of its middle, and a
        // character in the air does not press it.
        point.y = actor->location.y;
        CCharacter* c = asCharacter(actor);
        if (c && !c->isOnGround()) return false;
    }
    const CVector offset = point - location.pos();
    // Squares are compared to spare a root. The radius is a limit of its own: a point inside the
    // box but beyond it does not count.
    if (offset * offset > testRadius * testRadius) return false;
    const CVector local = dirMat.xformI2B(offset);
    const CBoundingBox3D& b = boundingBox;
    if (local.x < b.min.x || local.x > b.max.x || local.z < b.min.z || local.z > b.max.z) return false;
    // The 0.01 of slack lets an actor level with the floor of the box count despite rounding, for
    // instance at a local height of -0.005.
    if (local.y < b.min.y - 0.01f || local.y > b.max.y + 0.01f) return false;
    if (shape == 1) {
        const float depth = triggerSize.z, width = triggerSize.x;
        // Scales the offset so that the edge of the ellipse is at 1. With width 4 and depth 6, x 1
        // and z 2 give 0.25 + 0.44, inside; x 1.8 and z 2.5 give 0.81 + 0.69, outside although
        // within the box. A zero size skips the division.
        const float ez = depth != 0 ? 2 * local.z / depth : 0.0f, ex = width != 0 ? 2 * local.x / width : 0.0f;
        if (ez * ez + ex * ex > 1.0f) return false;
    }
    return true;
}

bool CTrigger::somethingInside() {
    switch (whoTriggers) {
        case kTriggerHero:
            // The first hero found inside wins and becomes the triggering actor.
            for (CCharacter* hero : gHeroList)
                if (hero && containsActor(hero)) {
                    triggeringActor = hero;
                    return true;
                }
            return false;
        case kTriggerNamedActor:
            // The named actor counts only while a hero is also within testRadius of the trigger.
            if (targetActor && enableWord == kActorEnabled && heroIsWithinDistance(location.pos(), testRadius) &&
                containsActor(targetActor)) {
                triggeringActor = targetActor;
                return true;
            }
            return false;
        case kTriggerLight:
            if (!lightTriggersReported) {
                lightTriggersReported = true;
                gEd->error("Light triggers broken!");
            }
            return false;
        case 3:
        case 4:
        case 5:
        case kTriggerExplosion: {
            const bool hit = wasHit != 0;
            // Reading the hit uses it up, so it is reported for a single frame; a second call in
            // the same frame would miss it.
            wasHit = 0;
            return hit;
        }
        case kTriggerDamage: return hitPoints <= 0.0f;
        case kTriggerMotion:
            // Goes through every actor of the set each frame, which is the cost setup() warns
            // about.
            for (int i = 0; i < gSet->actorCount; ++i) {
                CVorakActor* a = gSet->actorList[i];
                if (a && a->isMoving() && containsActor(a)) {
                    triggeringActor = a;
                    return true;
                }
            }
            return false;
        case kTriggerMatchList:
            for (int i = 0; i < matchActorCount; ++i) {
                CVorakActor* a = matchActorList[i];
                if (a->enableWord != kActorEnabled) continue;
                // The quick tests come before containsActor(): disabled actors, those whose
                // position is beyond the radius and dead characters are skipped.
                const CVector d = a->location.pos() - location.pos();
                if (d * d > testRadius * testRadius) continue;
                CCharacter* c = asCharacter(a);
                if (c && c->getDeadState() >= 1) continue;
                if (containsActor(a)) {
                    triggeringActor = a;
                    return true;
                }
            }
            return false;
        default: return false;
    }
}

void CTrigger::process(float) {
    renderTransparentFlag = debugViewOn();
    // Saved before it is cleared, because on the frame of leaving somethingInside() finds nobody
    // and the flow test needs to know who left.
    CVorakActor* previous = triggeringActor;
    triggeringActor = nullptr;
    const bool inside = somethingInside();
    switch (triggerType) {
        case kTriggerContinuous:
        case kTriggerOnce:
            // A once trigger is only ever set here, never reset; until it fires, its state stays
            // as it was loaded.
            if (inside) triggerState = 1;
            else if (triggerType == kTriggerContinuous) triggerState = 0;
            break;
        // For frames outside, inside, inside, outside, the entry type gives 0, 1, 0, 0 and the
        // exit type 0, 0, 0, 1.
        case kTriggerEntry: triggerState = inside && !wasContained; break;
        case kTriggerExit:
        case kTriggerFlow: triggerState = wasContained && !inside; break;
        default: break;
    }
    // Updated only after the state has been worked out; earlier, entry and exit would compare the
    // frame with itself.
    wasContained = inside;
    if (triggerState == 1) {
        if (triggerType == kTriggerFlow) {
            bool matched = false;
            if (previous) {
                const CVector local = dirMat.xformI2B(previous->location.pos() - location.pos());
                // Even directions mean the negative side and odd ones the positive, over x, y and
                // z in turn. An actor that left at local (0.2, 0, -1.5) matches direction 4 and
                // raises onName; with direction 5 it raises offName, as it does when nobody was
                // recorded.
                switch (flowDirection) {
                    case 0: matched = local.x < 0; break;
                    case 1: matched = local.x > 0; break;
                    case 2: matched = local.y < 0; break;
                    case 3: matched = local.y > 0; break;
                    case 4: matched = local.z < 0; break;
                    case 5: matched = local.z > 0; break;
                    default: break;
                }
            }
            raiseEvent(matched ? onName : offName);
        } else {
            raiseEvent(onName);
            if (triggerType == kTriggerOnce) {
                // Switched off after its event has been raised, and put back to state 0 so that it
                // is not left looking triggered.
                gSit->enableActor(this, false);
                triggeringActor = nullptr;
                triggerState = 0;
            }
        }
    } else if (triggerState == 0 && triggerType != kTriggerFlow) {
        raiseEvent(offName);
        triggeringActor = nullptr;
    }
    // A damage trigger is refilled only once it is empty, so smaller hits add up: with 50 points,
    // two hits of 30 leave 20 and then 0, the event is raised, and it is back at 50 for the next
    // round.
    if (triggerType == kTriggerContinuous && (whoTriggers != kTriggerDamage || hitPoints <= 0.0f))
        hitPoints = initialHitPoints;
    simDistance = testRadius;
}

bool CTrigger::collideWithMe(CCollisionInfo& q) {
    const bool solid = ((q.purpose == 2 || q.purpose == 5) && (whoTriggers == 4 || whoTriggers == kTriggerDamage)) ||
                       (q.purpose == 0 && whoTriggers == kTriggerDamage && kickMe != 0) ||
                       (q.purpose == 2 && whoTriggers == kTriggerExplosion) || q.purpose == 7;
    if (!solid || !collideWithMyBoundingBox(q)) return false;
    q.hitGroundType = kNoSurfaceGroundType;
    return true;
}

int CTrigger::getAimPoint(CVector* points) {
    if (whoTriggers != 4) return 0;
    // The point is in the trigger's own frame: a size of (4, 9, 6) gives (0, 4.5, 0). The caller
    // must provide room for one point.
    points[0] = (boundingBox.min + boundingBox.max) * 0.5f;
    return 1;
}

void CTrigger::getHurt(SDamageInfo& hit) {
    hit.stopped = false;
    if (whoTriggers != kTriggerExplosion && whoTriggers != kTriggerDamage) return;
    // Hits below the threshold are dropped without noting the attack; one equal to it counts. An
    // attack that gets past this line is counted once, however often it is reported.
    if (hit.amount < ignoreDamageThreshold || hit.attackId == lastAttackId) return;
    lastAttackId = hit.attackId;
    if (hit.damageType == kDamageExplosion) {
        // An explosion skips the attacker and name tests below, so it also wears down a damage
        // trigger when no attacker is given.
        if (whoTriggers == kTriggerExplosion) wasHit = 1;
    } else if (!hit.attacker || whoTriggers != kTriggerDamage ||
               (damageActorWildcard[0] && !simplePatternMatch(damageActorWildcard, hit.attacker->name, false))) {
        return;
    }
    // With this setting only kicks and explosions take points off.
    if (kickMe == kOnlyKicksHurt && hit.damageType != kKickDamage && hit.damageType != kDamageExplosion) return;
    hitPoints -= hit.amount;
    if (hitPoints < 0) hitPoints = 0;
}

bool CTrigger::renderTransparent() {
    if (gSet->shadowRenderMode || !debugViewOn()) return false;
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    instanceRestore();
    if (!visible) return false;
    static const int kColours[9][3] = {{0, 255, 0},   {255, 0, 255}, {255, 255, 255}, {0, 0, 255},  {255, 255, 0},
                                       {0, 255, 255}, {255, 128, 0}, {255, 0, 0},     {128, 0, 255}};
    // Kinds beyond the table use its first colour, so the index stays in range.
    const int* c = whoTriggers >= 0 && whoTriggers < 9 ? kColours[whoTriggers] : kColours[0];
    const int alpha = triggerState == 1 ? 128 : 64;
    if (shape == 1) {
        instance();
        // Packs alpha, red, green and blue from the top byte down: kind 4 while not triggered
        // gives 0x40FFFF00.
        CMini3D::setARGB((unsigned(alpha) << 24) | (unsigned(c[0]) << 16) | (unsigned(c[1]) << 8) | unsigned(c[2]));
        CMini3D::enableBlend();
        gEd->drawCylinder(CVector(0, boundingBox.min.y, 0), CVector(0, boundingBox.max.y, 0), triggerSize.x / 2,
                          true, true, 15);
        instanceRestore();
    } else {
        drawBoxSolid(c[0], c[1], c[2], alpha);
    }
    if (triggerType == kTriggerFlow && flowDirection >= 0 && flowDirection <= 5) {
        const CVector centre = (boundingBox.min + boundingBox.max) * 0.5f;
        // Half the diagonal sets the scale of the arrow. A box of 3 by 4 by 12 gives 6.5: a shaft
        // of that length with radius 0.325, and a cone from there to 9.75.
        const float l = (boundingBox.max - boundingBox.min).length() * 0.5f;
        CVector axis(0, 0, 0);
        // Follows the numbering process() uses: direction 3, for example, points along positive y.
        const float sign = (flowDirection & 1) ? 1.0f : -1.0f;
        if (flowDirection < 2) axis.x = sign;
        else if (flowDirection < 4) axis.y = sign;
        else axis.z = sign;
        const float shaft = 0.05f * l;
        instance();
        gEd->drawCylinder(centre, centre + axis * l, shaft, false, false, 12);
        gEd->drawCone(centre + axis * l, centre + axis * (1.5f * l), 2.15f * shaft, 0.0f, true, false, 12);
        instanceRestore();
    }
    return true;
}
