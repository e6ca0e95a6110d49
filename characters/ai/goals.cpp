// The shared AI vocabulary of characters: the goal labels, the count-down
// timers, the victim and how it is chosen, respawning, arrival distances,
// facing, following another actor, the allies (how many, and whether one is
// in the way of an attack), patrol and search points.
//
// The allies are walked in the scene's near-character list (entry 0 the
// hero, then the living characters nearest him) up to its first empty entry;
// an ally is a listed character whose alliance with this one is 100 or more.
#include <cmath>
#include <cstring>

#include "characters/character/character.h"
#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "world/level/pathgraph.h"
#include "world/scene/vorakset.h"

namespace {

// Indexed directly by goal number, so the order of the rows must match the goal constants. The
// three null rows are numbers without a label; goalLabel returns null for them just as it does for
// a number outside the table, so a caller must check before printing.
constexpr const char* kGoalLabels[kGoalCount] = {
    "Goal: None",
    "Goal: Search",
    "Goal: Retreat",
    "Goal: Relaxed",
    "Goal: Patrol",
    "Goal: Search Area",
    "Goal: Chase",
    "Goal: FallBack",
    "Goal: Attack",
    "Goal: Evading",
    "Goal: Flee",
    "Goal: Panic",
    "Goal: Attack Explosive",
    "Goal: Attack Flamable",
    "Goal: UnEvading",
    "Goal: Pickup Weapon",
    "Goal: Find Weapon",
    "Goal: Come to Assistance",
    "Goal: Return to Post",
    "Goal: Take Cover!",
    "Goal: Ambushing",
    "Goal: Drawing Knife",
    "Goal: Sheathing Knife",
    nullptr,
    "Goal: Going to activate alarm",
    nullptr,
    nullptr,
    "Goal: Reloading!",
    "Goal: Finding better vantage point!",
};

constexpr float kMaxBurnTime = 10.0f;

constexpr float kPi = 3.14159265f;

// Multiplying two vectors gives their dot product, so v * v is the squared length and comparisons
// need no square root.
float lengthSq(const CVector& v) { return v * v; }

// Only x carries the mark. A point list ends at its first unset entry, whatever y and z hold
// there.
bool isUnset(const CVector& p) { return p.x >= kUnsetPosition; }

float horizontalDistance(const CVector& a, const CVector& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Calls f(ally, list distance squared) for each ally other than self in the
// near-character list, in order; f returns false to stop.
template <typename F>
void forEachAlly(CCharacter* self, F f) {
    // Stops at the first empty entry, so the list must have no gaps. The distance handed to f is
    // the one stored in the list, not one measured from self here.
    for (int i = 0; i < kMaxNearCharacters; ++i) {
        const SNearCharacter& entry = gSet->nearCharacterList[i];
        if (!entry.character) break;
        if (entry.character == self || self->getAlliance(entry.character) < 100) continue;
        if (!f(entry.character, entry.distanceSq)) return;
    }
}

// Handle 0 means no sound was started, so the sound engine is not asked about it.
bool playing(int handle) { return handle && isSfxActive(handle); }

}  // namespace

const char* goalLabel(int g) { return g >= 0 && g < kGoalCount ? kGoalLabels[g] : nullptr; }

// Stops at exactly zero, so "timer > 0" is a reliable test for still running: 0.01 less a step of
// 0.033 becomes 0, not -0.023.
void CCharacter::decrementTimer(float& timer, float dt) { timer = timer - dt > 0.0f ? timer - dt : 0.0f; }

void CCharacter::updateTimers(float dt) {
    for (float& t : aiTimers) decrementTimer(t, dt);
    // Burn time counts up, unlike the timers above, and stays at its cap while the fire lasts.
    // Putting the fire out does not reset it here.
    if (onFire) burnTime = burnTime + dt < kMaxBurnTime ? burnTime + dt : kMaxBurnTime;
}

// The distance at which the two bodies touch: radii of 1.5 and 2 give 3.5. Without a victim only
// this character's own radius is left.
float CCharacter::getAttackRange() { return victimInfo.victim ? radius + victimInfo.victim->radius : radius; }

// Only records the order; chooseVictim turns it into victimInfo when it next runs. kScriptNoVictim
// forbids having a victim, and null hands the choice back to the normal rules.
void CCharacter::scriptSetVictim(CCharacter* victim) {
    scriptVictim = victim;
    aiTimers[kVictimTimer] = 0.0f;
}

// The rules are tried in order of priority: the script's ban, the script's living victim, the
// freeze, and last the hero.
void CCharacter::chooseVictim(float) {
    // This marker must be ruled out first, because the next test calls a method through the same
    // pointer.
    if (scriptVictim == kScriptNoVictim) {
        victimInfo.clear();
        return;
    }
    // A scripted victim counts as found (status 1) without any sight test. Once it is dead the
    // choice falls through to the hero, though scriptVictim itself stays set.
    if (scriptVictim && scriptVictim->getDeadState() == 0) {
        victimInfo.victim = scriptVictim;
        victimInfo.victimDistance = (scriptVictim->location.pos() - location.pos()).length();
        victimInfo.victimLastSeen = scriptVictim->location.pos();
        victimInfo.victimStatus = 1;
        return;
    }
    // Comes after the scripted victim, so a freeze or an active "Capture" event does not stop a
    // fight the script has ordered.
    if (gGame->enemiesFrozen || gEventList->isActive("Capture")) {
        aiTimers[kVictimTimer] = 0.0f;
        victimInfo.clear();
        return;
    }
    CCharacter* hero = gHeroList[0];
    if (!hero) return;
    // A dead hero is no one's victim; nor is it looked for.
    if (hero->getDeadState() != 0) {
        victimInfo.clear();
        return;
    }
    const float d = (hero->location.pos() - location.pos()).length();
    // The cheap distance test comes first; the sight tests run only when the hero is beyond
    // touching distance. Seeing him or being seen by him is enough.
    const bool found = d <= getAttackRange() || canSeeActor(hero, 360.0f, 180.0f, -180.0f) ||
                       canActorSeeMe(hero, 360.0f, 180.0f, -180.0f);
    // The hero becomes the victim even when he is not found: status 1 means found, 2 means still
    // to be looked for. His position and distance are refreshed in both cases.
    victimInfo.victim = hero;
    victimInfo.victimDistance = d;
    victimInfo.victimLastSeen = hero->location.pos();
    victimInfo.victimStatus = found ? 1 : 2;
}

// Clears what an earlier life may have left behind (fire, death, post, scripted victim) before the
// character is used again, since the same object can be spawned repeatedly. The last parameter is
// ignored.
void CCharacter::spawn(const CLocation& at, const CVector& orientation, int) {
    onFire = 0;
    debugPrintf("Spawning a new enemy named %s\n", name);
    hitPoints = maxHitPoints;
    poolMe = 0;
    randomizeMe = 1;
    spawnFlag = 0;
    postModeFlag = holdPosFlag = 0;
    holdPosActive = 1;
    canFeedOnMe = true;
    dying = 0;
    ourPost = nullptr;
    // Traits are rolled anew at every spawn, between a half and one, so the same character can
    // behave differently in its next life. The courage meter below starts at the rolled courage
    // and must be set after it.
    courage = fRand(0.5f, 1.0f);
    marksmanship = fRand(0.5f, 1.0f);
    evasiveness = fRand(0.5f, 1.0f);
    intelligence = fRand(0.5f, 1.0f);
    aggression = fRand(0.5f, 1.0f);
    awareness = perception = 0.5f;
    courageMeter = courage;
    refillTempIgnoreList();
    // The new place reaches the character through this call, so the distance to the hero further
    // down has to be measured after it.
    CVorakActor::spawn(at, orientation, 0);
    spawnType = 1;
    softBodyConstraints[0].boneCode = softBodyConstraints[1].boneCode = -1;
    if (softBody) setupSoftBodyState(kSoftBodyInitial, true);
    scriptVictim = nullptr;
    // The hero is known from the start but with status 2, not yet found, and the search timer is
    // started along with it.
    if (CCharacter* hero = gHeroList[0]) {
        victimInfo.victim = hero;
        victimInfo.victimStatus = 2;
        victimInfo.victimDistance = (hero->location.pos() - location.pos()).length();
        victimInfo.victimLastSeen = hero->location.pos();
        aiTimers[kSearchAreaTimer] = 5.0f;
    }
}

// Type 0 can never spawn. Otherwise a dead enabled character may, and so may one far enough from
// the hero, alive or not. Close to the hero only a disabled character of type 2 qualifies.
bool CCharacter::canSpawn() {
    if (spawnType == 0) return false;
    const bool enabled = enableWord == kActorEnabled;
    if (enabled && getDeadState() != 0) return true;
    if (CCharacter* hero = gHeroList[0]) {
        const CVector d = hero->location.pos() - location.pos();
        // The square of 100 units, exclusive: a hero offset by (60, 0, 80) gives exactly 10000 and
        // does not count as far away.
        if (d * d > 10000.0f) return true;
    }
    return !enabled && spawnType == 2;
}

// How close counts as having arrived, by current goal. Chase uses the same sum of radii as
// getAttackRange, but falls back to 2 without a victim, where attack falls back to the character's
// own radius.
float CCharacter::calculateAtDestDist() {
    switch (goal) {
        case kGoalSearch: return arrivalMode == 2 ? 2.0f : 5.0f;
        case kGoalChase: return victimInfo.victim ? radius + victimInfo.victim->radius : 2.0f;
        case kGoalFallBack: return 5.0f;
        case kGoalAttack: return getAttackRange();
        case kGoalFindWeapon: return 3.0f;
        case kGoalComeToAssistance: return 6.0f;
        default: return 2.0f;
    }
}

bool CCharacter::atDest(const CVector& point, float horizontal, float vertical) {
    if (isUnset(point)) return false;
    const CVector d = point - location.pos();
    return std::fabs(d.x) <= horizontal && std::fabs(d.z) <= horizontal && std::fabs(d.y) <= vertical;
}

// Turning the offset into the body frame first makes the result relative to the present heading,
// in radians: zero is straight ahead.
float CCharacter::yawTo(const CVector& worldPoint) const {
    return delta2Orient(dirMat.xformI2B(worldPoint - location.pos())).y;
}

// The angle is allowed to either side, so 30 degrees accepts a cone of 60. The point tested is the
// argument, not the position stored in victimInfo.
bool CCharacter::isFacingVictim(CVector target, float degrees) {
    return std::fabs(yawTo(target)) <= degrees * kPi / 180.0f;
}

int CCharacter::howShouldIBeTaunted() {
    switch (goal) {
        case kGoalRetreat:
        case kGoalFlee: return 1;
        case kGoalRelaxed:
        case kGoalPatrol: return 7;
        case kGoalPanic: return 5;
        default: return 0;
    }
}

void CCharacter::alertAllies(float alertRadius) {
    // Leaving without a victim does not start the timer, so the first call that has one can alert
    // at once.
    if (aiTimers[kAllyAlertTimer] > 0.0f || !victimInfo.victim) return;
    aiTimers[kAllyAlertTimer] = fRand(0.75f, 1.5f);
    const CVector victimPos = victimInfo.victim->location.pos();
    const float distance = (victimPos - location.pos()).length();
    forEachAlly(this, [&](CCharacter* ally, float) {
        // Allies already after the same victim are skipped, so a repeated alert does not throw
        // them back from attacking to searching.
        if (ally->getDeadState() != 0 || ally->victimInfo.victim == victimInfo.victim) return true;
        if ((ally->location.pos() - location.pos()).length() > alertRadius) return true;
        // An ally whom the script forbids a victim keeps its victimInfo untouched, yet is still
        // sent searching below. The distance passed on is measured from this character, not from
        // the ally.
        if (ally->scriptVictim != kScriptNoVictim) {
            ally->victimInfo.victim = victimInfo.victim;
            ally->victimInfo.victimStatus = 2;
            ally->victimInfo.victimLastSeen = victimPos;
            ally->victimInfo.victimDistance = distance;
        }
        ally->setDesiredGoal(kGoalSearch);
        return true;
    });
}

// Each purpose is a different question asked of every ally in the list; an unknown purpose counts
// nobody. Without a victim, purposes 2 and 3 match allies that have none either, since null equals
// null; purpose 7 returns 0 instead.
int CCharacter::getAllyCountForPurpose(int purpose) {
    CCharacter* victim = victimInfo.victim;
    if (purpose == 7 && !victim) return 0;
    // Purpose 3 compares with the distance stored when the victim was chosen, purpose 7 with the
    // one measured now. Both are squared to match the list: a stored distance of 20 becomes 400,
    // so an entry of 225 is nearer.
    const float victimDistSq = victimInfo.victimDistance * victimInfo.victimDistance;
    const float toVictimSq = victim ? lengthSq(victim->location.pos() - location.pos()) : 0.0f;
    int count = 0;
    forEachAlly(this, [&](CCharacter* ally, float listDistSq) {
        const bool alive = ally->getDeadState() == 0;
        const bool sameVictim = ally->victimInfo.victim == victim;
        bool counted = false;
        switch (purpose) {
            case 0: counted = alive; break;
            case 1: counted = !alive; break;
            case 2: counted = alive && sameVictim; break;
            case 3:
                counted = alive && sameVictim && ally->victimInfo.victimStatus == 1 && listDistSq < victimDistSq;
                break;
            case 4: counted = alive && ally->beingFedOn(); break;
            case 5:
                // Looser than alive: only dead state 2 is excluded. The ally must be within 60
                // units (3600 squared) and have at least one of its three voices playing.
                counted = ally->getDeadState() != 2 &&
                          lengthSq(ally->location.pos() - location.pos()) <= 3600.0f &&
                          (playing(ally->talkHandle) || playing(ally->lastVoiceHandle) ||
                           playing(ally->ambientVoiceHandle));
                break;
            case 6: counted = alive && ally->goal == kGoalActivateAlarm; break;
            case 7: counted = alive && sameVictim && !ally->hasARangedWeapon() && listDistSq < toVictimSq; break;
            default: break;
        }
        count += counted ? 1 : 0;
        return true;
    });
    return count;
}

bool CCharacter::anyAllyMessupMyAttack(int check) {
    CCharacter* victim = victimInfo.victim;
    // Without a victim the answer is yes, so a caller treats the attack as obstructed.
    if (!victim) return true;
    bool answer = false;
    forEachAlly(this, [&](CCharacter* ally, float listDistSq) {
        if (ally->getDeadState() != 0) return true;
        const CVector offset = ally->location.pos() - location.pos();
        // In the body frame z runs ahead and x to the side, so the sign of z tells allies in front
        // from those behind.
        const CVector body = dirMat.xformI2B(offset);
        const float distSq = offset * offset;
        const bool free = ally->grabbedBy == nullptr;
        const bool level = std::fabs(offset.y) <= 6.0f;
        switch (check) {
            case 0:
                // An ally behind, less than 5 units to either side and less than 15 away (225
                // squared), who is after the same victim.
                answer = free && level && body.z < 0.0f && body.x > -5.0f && body.x < 5.0f &&
                         ally->victimInfo.victim == victim && distSq < 225.0f;
                break;
            case 1:
                // An ally ahead in a lane 2.5 units to either side and no farther off than the
                // victim, so it stands between the two.
                answer = free && std::sqrt(distSq) <= victimInfo.victimDistance && level && body.z > 0.0f &&
                         std::fabs(body.x) <= 2.5f && ally->getHowImPositioned() != 1 && !ally->beingFedOn();
                break;
            case 2:
                // The first living ally in this lane decides alone. The walk stops even when the
                // answer is no, so one standing beyond the victim hides any later in the list.
                if (level && body.z > 0.0f && std::fabs(body.x) <= 2.0f) {
                    answer = std::sqrt(distSq) <= victimInfo.victimDistance && !ally->beingFedOn();
                    return false;
                }
                break;
            case 3:
                answer = !ally->beingFedOn() && free &&
                         std::fabs(ally->location.y - victim->location.y) <= 20.0f && listDistSq < 400.0f;
                break;
            default: break;
        }
        // Each ally overwrites the answer, so the walk must stop at the first yes or a later ally
        // could turn it back to no.
        return !answer;
    });
    return answer;
}

void CCharacter::resetSearchPoints() {
    for (CVector& p : searchPoints) p = CVector(0, 0, 0);
}

void CCharacter::buildPatrolList(int flag) {
    // Every slot is marked unset beforehand, so the list ends properly however few points the
    // scene writes. The current index is left alone; getNextPatrolPointPosition goes back to 0
    // when that index no longer fits.
    for (CVector& p : patrolPoints) p = CVector(kUnsetPosition, 0, 0);
    gSet->buildPatrolList(patrolPoints, patrolNamePattern, kMaxPatrolPoints, flag);
}

void CCharacter::getNextPatrolPointPosition(CVector& out) {
    out = CVector(kUnsetPosition, 0, 0);
    // With no point chosen yet, the patrol begins at the nearest one; later calls simply follow
    // list order from there.
    if (currentPatrolPointIndex == -1) {
        float best = 0.0f;
        for (int i = 0; i < kMaxPatrolPoints && !isUnset(patrolPoints[i]); ++i) {
            const float d = lengthSq(patrolPoints[i] - location.pos());
            // An index of -1 also means nothing has been compared yet, which lets the first point
            // win over the initial 0 in best. Squared distances 9, 4, 16 select index 1.
            if (currentPatrolPointIndex == -1 || d < best) {
                best = d;
                currentPatrolPointIndex = i;
            }
        }
        if (currentPatrolPointIndex >= 0) out = patrolPoints[currentPatrolPointIndex];
        return;
    }
    int next = currentPatrolPointIndex + 1;
    // Wraps at the end of the array or of the filled part: with three points, index 2 leads to 3,
    // which is unset, and so to 0. If the list is empty, entry 0 is itself unset and the caller
    // receives an unset point.
    if (next >= kMaxPatrolPoints || next < 0 || isUnset(patrolPoints[next])) next = 0;
    currentPatrolPointIndex = next;
    out = patrolPoints[next];
}

// Tries up to five path points, each farther out than the last, and filters them by goal. The
// result stays unset when none will do, so callers must check it.
void CCharacter::getPathPoint(CVector& out, int type, float minDistance, float maxDistance, int flag) {
    out = CVector(kUnsetPosition, 0, 0);
    CCharacter* victim = victimInfo.victim;
    const bool searching = goal == kGoalSearchArea;
    float best = 1.0f;
    float from = minDistance;
    for (int attempt = 0; attempt < 5; ++attempt) {
        SPathCell* cell = gSet->findClosestPathPointOfThisType(location.pos(), EPathPointType(type), flag, from,
                                                               maxDistance, height, radius);
        if (!cell) break;
        const CVector p = cell->pos;
        const float dist = (p - location.pos()).length();
        // Moves the search just past this candidate, so a distance of 12 makes the next query
        // start at 12.1. It must come before every continue below, or the same cell would be
        // returned again.
        from = dist + 0.1f;
        bool taken = false;
        forEachAlly(this, [&](CCharacter* ally, float) {
            // Claimed only when a living ally's destination is exactly this point; the walk ends
            // at the first such ally.
            taken = ally->getDeadState() == 0 && ally->desiredDestination == p;
            return !taken;
        });
        if (taken) continue;
        if (searching) {
            // The first unclaimed point is kept as a fallback, even if it fails the tests that
            // follow.
            if (isUnset(out)) out = p;
            // Drops points farther from the victim than this character is, so the search does not
            // lead away from it.
            if (victim && (p - victim->location.pos()).length() > victimInfo.victimDistance) continue;
            bool known = false;
            for (const CVector& s : searchPoints) known = known || s == p;
            if (known) continue;
        } else if (goal == kGoalTakeCover) {
            // Keeps a cover point only if it is at least as near to this character as to
            // pathPointTarget.
            if (lengthSq(p - pathPointTarget) < lengthSq(p - location.pos())) continue;
        } else if (type == 5 && victim) {
            // Stands the character at the candidate for the length of one sight test, to learn
            // whether the victim would see it there. The whole location must be put back before
            // anything else uses it.
            const CLocation home = location;
            location.x = p.x, location.y = p.y, location.z = p.z;
            const bool seen = canActorSeeMe(victim, 90.0f, 180.0f, -180.0f);
            location = home;
            if (seen) continue;
        }
        pathQuery.dest = p;
        if (!determinePathFindValidity(p)) continue;
        if (searching) {
            // A search keeps the farthest valid point, and only one more than 1 unit away; other
            // goals take the first valid point and stop.
            if (dist > best) {
                best = dist;
                out = p;
            }
        } else {
            out = p;
            break;
        }
    }
    if (searching && !isUnset(out)) {
        // Shifts from the end downward, since going upward would copy the newest entry over all
        // the others. The oldest point drops out and may be searched again.
        for (int i = kMaxSearchPoints - 1; i > 0; --i) searchPoints[i] = searchPoints[i - 1];
        searchPoints[0] = out;
    }
}

// The state is both input and output: the caller must keep it between frames, because the previous
// value decides which thresholds apply.
void CCharacter::followActor(CVorakActor* target, float walkDistance, float runDistance, int* state) {
    if (!target) {
        debugPrintf("%s tried to follow NULL actor!\n", name);
        *state = kFollowFailed;
        return;
    }
    CVector offset = target->location.pos() - location.pos();
    offset.y = 0.0f;
    // A negative walk distance means turn in place, as setScriptTurnToFace requests. Turning
    // starts beyond 10 degrees (0.174533) and ends below 2 (0.0349066), so the character does not
    // flicker between the two states.
    if (walkDistance < 0.0f) {
        const float yaw = delta2Orient(dirMat.xformI2B(offset)).y;
        if (*state == kFollowArrived && std::fabs(yaw) > 0.174533f) *state = kFollowWalking;
        else if (*state == kFollowWalking && std::fabs(yaw) < 0.0349066f) *state = kFollowArrived;
        deltaHeading = *state == kFollowWalking ? limit(-turnRate, yaw, turnRate) : 0.0f;
        model.displacement = CVector(0, 0, 0);
        return;
    }
    if (runDistance < 0.0f) runDistance = 1e30f;
    // Ten percent of the walk distance, taken before that distance is changed, keeps the state
    // from flipping at a boundary. With 10 and 30, an arrived character sets off at 11, a walking
    // one arrives below 9 and runs beyond 31, and a running one walks again at 29.
    const float slack = walkDistance * 0.1f;
    switch (*state) {
        case kFollowArrived: walkDistance += slack; break;
        case kFollowWalking:
            walkDistance -= slack;
            runDistance += slack;
            break;
        case kFollowRunning: runDistance -= slack; break;
        default: break;
    }
    // The arrival test is a strict "less than", so a walk distance of zero could never be met
    // without this floor.
    if (walkDistance < 0.01f) walkDistance = 0.01f;
    const float distance = horizontalDistance(target->location.pos(), location.pos());
    if (distance < walkDistance) {
        *state = kFollowArrived;
        return;
    }
    pathQuery.dest = target->location.pos();
    if (pathFind(false, 0.1f) == -1) {
        debugPrintf("%s confused after pathmap call while following %s\n", name, target->name);
        *state = kFollowFailed;
        return;
    }
    *state = distance > runDistance ? kFollowRunning : kFollowWalking;
}
