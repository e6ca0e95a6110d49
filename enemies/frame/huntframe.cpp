// The hunting creatures' frame (see huntframe.h).
#include "enemies/frame/huntframe.h"

#include <cmath>

#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"

// Gives ground-based hunting creatures a common set of steps for one frame, which each creature
// calls in turn. huntFrameOpen decides whether the frame runs at all. The AI part then goes from
// huntDesiredGoal to huntDestinationStep, huntControlsStart and huntSteer, and these pass their
// results on through the character's goal, desiredDestination, controls and aiVictimInfo rather
// than through return values. The order matters: the destination is derived from the goal, and
// steering faces the victim copy that huntControlsStart made. The unset point doubles as a signal,
// since FallBack looks for an evade point when it finds one.
bool huntIsUnset(const CVector& point) { return creatureIsUnset(point); }

CVector huntUnset() { return creatureUnset(); }

bool huntFrameOpen(CCharacter& c, float dt, float turnPerSecond, bool corpseRests) {
    if (!c.shouldWeBeActive(dt)) return false;
    const bool goreUnderWay = c.processGoreParts(dt) != 0;
    // The flying parts are processed before this test, so they go on moving even when the frame
    // ends here. Without corpseRests a pooled corpse counts as resting at once, whether or not
    // parts still fly or it has landed.
    if (c.getDeadState() == 2 && c.poolMe && (!corpseRests || (!goreUnderWay && c.isOnGround()))) {
        c.burnTime = c.burnTime + dt < 10.0f ? c.burnTime + dt : 10.0f;
        return false;
    }
    c.turnRate = turnPerSecond * dt;
    return true;
}

void huntRelaxedGoal(CCharacter& c) {
    if (!(!c.getPatrolStatus() && creaturesIgnoreHero() && !c.scriptVictim)) c.say(kVoiceAmbient);
    if (c.victimInfo.victimStatus == 2) {
        c.resetPatrolPoints();
        c.goal = kGoalChase;
    } else if (c.victimInfo.victim && c.victimInfo.victimStatus == 1) {
        c.goal = kGoalAttack;
    }
}

void huntDesiredGoal(CCharacter& c, float dt) {
    creatureSenseHero(c, dt);
    // A reference, not a copy, taken after sensing, so the tests below read the victim state of
    // this frame.
    const SVictimInfo& v = c.victimInfo;
    if (v.victim) {
        if (v.victimStatus == 2) c.goal = kGoalChase;
        else if (c.goal == kGoalSearch) c.goal = kGoalAttack;
    }
    switch (c.goal) {
        case kGoalRelaxed: huntRelaxedGoal(c); break;
        case kGoalPatrol:
        case kGoalReturnToPost: c.goal = kGoalRelaxed; break;
        case kGoalSearch:
        case kGoalSearchArea:
            // In practice this changes only Search Area: a Search that has a victim was already
            // turned into Chase or Attack above the switch.
            if (v.victim && v.victimStatus == 1) c.goal = kGoalChase;
            break;
        case kGoalChase:
        case kGoalAttack: creatureChaseOrAttackGoal(c); break;
        case kGoalFallBack:
        case kGoalEvading:
            if (c.aiTimers[kEvadeTimer] <= 0.0f) c.goal = kGoalRelaxed;
            break;
        default: break;
    }
}

void huntDestinationStep(CCharacter& c, bool fallBackSays, bool (*tryEvade)(void*), void* self) {
    const CVector own = c.location.pos();
    const CVector previous = c.desiredDestination;
    switch (c.goal) {
        case kGoalRelaxed:
        case kGoalSearch:
        case kGoalSearchArea: c.desiredDestination = own; break;
        case kGoalReturnToPost: c.desiredDestination = c.ourPost ? c.ourPost->location.pos() : own; break;
        case kGoalPatrol:
            // The old point is kept until it is reached, so the patrol list moves on by one point
            // per arrival and not one per frame.
            if (huntIsUnset(previous) || c.atDest(previous, c.calculateAtDestDist(), 3.0f)) {
                CVector next;
                c.getNextPatrolPointPosition(next);
                c.desiredDestination = huntIsUnset(next) ? own : next;
            }
            break;
        case kGoalChase:
        case kGoalAttack: huntChaseDestination(c); break;
        case kGoalEvading:
            if (huntIsUnset(previous) ||
                (c.aiTimers[kEvadeTimer] <= 0.0f && c.atDest(previous, c.calculateAtDestDist(), c.height)))
                c.goal = kGoalRelaxed;
            break;
        case kGoalFallBack:
            if (fallBackSays) c.say(kVoiceAmbient);
            // An unset destination is the request for an evade point. tryEvade has to write
            // desiredDestination even when it fails, as huntEvade does with the own position,
            // because Evading relaxes on a point that is still unset. After a failure a timer of
            // 2.0 becomes 1.0, which shortens the wait.
            if (huntIsUnset(previous)) {
                if (!tryEvade(self)) c.aiTimers[kEvadeTimer] *= 0.5f;
                c.goal = kGoalEvading;
            }
            break;
        default: break;
    }
}

void huntControlsStart(CCharacter& c, bool keepPatrol) {
    c.controls.reset();
    // Only the copy loses its victim below; victimInfo keeps what was sensed, so the next goal
    // choice still sees it.
    c.aiVictimInfo = c.victimInfo;
    if (!creaturesIgnoreHero() || c.scriptVictim) return;
    c.aiVictimInfo.victim = nullptr;
    c.aiVictimInfo.victimStatus = 0;
    if (!keepPatrol) {
        c.desiredDestination = c.location.pos();
        c.goal = kGoalRelaxed;
        return;
    }
    const EGoal g = c.goal;
    if (g == kGoalSearch || g == kGoalSearchArea || g == kGoalChase || g == kGoalAttack || g == kGoalReturnToPost) {
        if (c.getPatrolStatus()) {
            c.goal = kGoalPatrol;
        } else {
            c.desiredDestination = c.location.pos();
            c.goal = kGoalRelaxed;
        }
    }
}

void huntFaceVictim(CCharacter& c) {
    if (!c.aiVictimInfo.victim) return;
    c.rotateToFace(c.aiVictimInfo.victim->location.pos());
    if (std::fabs(c.controls.turn) < 0.05f) c.controls.turn = 0.0f;
}

void huntSteer(CCharacter& c, bool sideways) {
    c.pathQuery.dest = c.desiredDestination;
    bool failed = false;
    if (huntIsUnset(c.desiredDestination)) {
        failed = true;
    } else if (!c.atDest(c.desiredDestination, c.calculateAtDestDist(), 3.0f) ||
               CCharacter::isDisplacementSignificant(c.pathTarget)) {
        // Also runs at the destination while a significant path step is left over. It may set
        // controls.turn, which is why the facing below first checks that no turn is under way.
        if (c.pathFind(sideways, 0.1f) == -1) failed = true;
    } else {
        c.pathTarget = CVector(0, 0, 0);
    }
    if (!failed && c.aiVictimInfo.victim && c.goal != kGoalSearchArea && c.controls.turn == 0.0f) huntFaceVictim(c);
    if (failed) c.goal = kGoalRelaxed;
    if (!CCharacter::isDisplacementSignificant(c.pathTarget) && c.aiVictimInfo.victim)
        c.rotateToFace(c.aiVictimInfo.victim->location.pos());
}

int huntMoveState(CCharacter& c, bool turning, float vertical) {
    // Turning comes first, so a creature that turns on the spot at its destination still gets
    // state 1 and not 0.
    if (turning) return 1;
    if (c.atDest(c.desiredDestination, c.calculateAtDestDist(), vertical)) return 0;
    return c.controls.move > 0.0f ? 1 : 2;
}

bool huntEvade(CCharacter& c, bool keepHeight, float lift) {
    CVector point;
    const float height = keepHeight ? c.location.y : c.getFloorHeight() + 0.1f;
    if (creatureEvadePointAt(c, 10.0f, height, lift, &point)) {
        c.desiredDestination = point;
        return true;
    }
    c.desiredDestination = c.location.pos();
    return false;
}

void huntAttackTaken(CCharacter& c, float low, float high) {
    c.currentAttackId = SDamageInfo::getNextAttackId();
    // With low 2, high 3 and an evasiveness of 0.5 the timer is drawn between 1.0 and 1.5 seconds.
    c.aiTimers[kEvadeTimer] = fRand(low * c.evasiveness, high * c.evasiveness);
}

bool huntHurtOpens(CCharacter& c, SDamageInfo& damage) {
    const int type = damage.damageType;
    if (!c.wasVisible() && type != kDamageStake && type != kDamageExplosion && type != kDamageSonic) return false;
    c.CCharacter::getHurt(damage);
    return damage.damageType != kDamageRefused && damage.attacker != &c && c.getDeadState() == 0;
}

void huntSonicStun(CCharacter& c, int stunState, float& timer, float seconds) {
    // Returning before the timer is set means that repeated sonic hits do not prolong a stun
    // already running.
    if (!c.model.model || c.model.getCurState() == stunState || c.hitPoints <= 0.0f) return;
    c.model.setDesiredState(stunState);
    timer = seconds;
}

void huntChaseDestination(CCharacter& c) {
    const SVictimInfo& v = c.victimInfo;
    if (!v.victim) {
        c.desiredDestination = c.location.pos();
        c.goal = kGoalRelaxed;
    } else if (v.victimDistance > c.getAttackRange()) {
        CVector p = v.victim->location.pos();
        // The floor height replaces the victim's own, so a victim in the air is chased to the
        // ground beneath it.
        p.y = v.victim->getFloorHeight();
        c.desiredDestination = p;
    } else {
        c.desiredDestination = c.location.pos();
    }
}
