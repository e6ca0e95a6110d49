// The beast: construction, set-up, archive and spawn; the frame with its
// AI (goals, destinations, attacks, evading); hurt, dying and the dead
// state; voice and drawing.
#include "enemies/beast/beast.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "enemies/frame/creature.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "sound/manager/sound.h"

// Runs one walking enemy. Each frame process() checks for a due death, lets a script or the AI
// choose the controls, turns those into movement and a wanted animation state, then applies
// gravity, knock-back and collision. The AI picks a goal, a destination for it and perhaps an
// attack, which it presses as a button that processControls() reads back. The animation state in
// turn governs later frames: whether the beast may think, when its blows land and how it collides.
// Bone indices and the burnt material are static, shared by all beasts.
ACTOR_TYPE_DEFINE(CBeast, CCharacter, 1);

int CBeast::TailBone = -1;
int CBeast::Spine_HindBone = -1;
int CBeast::Head_1Bone = -1;
int CBeast::R_Arm_Hind_Hand_Finger2_LowerBone = -1;
int CBeast::L_Arm_Hind_Hand_Finger2_LowerBone = -1;
int CBeast::R_Leg_Mid_LowerBone = -1;
int CBeast::R_Leg_Mid_FootBone = -1;
int CBeast::L_Leg_Mid_LowerBone = -1;
int CBeast::L_Leg_Mid_FootBone = -1;
SVertexBone CBeast::mouthVertex = {};
CMaterial CBeast::burntMaterial;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBeastHitPoints = 150.0f;
constexpr float kSonicSeconds = 3.0f;
constexpr float kBurningDeath = 3.5f;
constexpr float kSlowSpeed = 1.8f, kFastSpeed = 12.0f;

// The hit windows: per attack state and window, a bone, a damage range and a type.
struct SBlowWindow {
    int state, window;
    // A pointer to the index, not the index itself: the bones are still -1 when the table is built
    // and get their values in setup().
    int* bone;
    float minAmount, maxAmount;
    int type;
};
const SBlowWindow kBlowWindows[] = {
    {kBeastLeap, 0, &CBeast::L_Leg_Mid_FootBone, 5.0f, 10.0f, kDamageGeneric},
    {kBeastLeap, 1, &CBeast::L_Arm_Hind_Hand_Finger2_LowerBone, 5.0f, 10.0f, kDamageGeneric},
    {kBeastClaw, 0, &CBeast::R_Arm_Hind_Hand_Finger2_LowerBone, 4.0f, 8.0f, kDamageMelee},
    {kBeastClaw, 1, &CBeast::L_Arm_Hind_Hand_Finger2_LowerBone, 4.0f, 8.0f, kDamageMelee},
};
constexpr float kBlowRadius = 3.0f;

}  // namespace

CBeast::CBeast() {
    radius = 1.5f;
    height = 5.5f;
    creatureConstruct(*this, kBeastHitPoints, "enemy_beast.dfm", kBloodGreen);
    creatureMaterial(burntMaterial, "inferno.tif");
}

CBeast::~CBeast() = default;

// Reports the state the model is in now, which may differ from the one last asked for through
// setState(); without a model it is 0.
int CBeast::motionState() const { return model.model ? model.getCurState() : 0; }

void CBeast::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CBeast::setup(char* errorText, CStrList& cacheList) {
    // The model has to be loaded before its bones can be looked up by name.
    model.preCache();
    TailBone = creatureFindBone(*this, "Tail");
    Spine_HindBone = creatureFindBone(*this, "Spine_Hind");
    Head_1Bone = creatureFindBone(*this, "Head_1");
    R_Arm_Hind_Hand_Finger2_LowerBone = creatureFindBone(*this, "R_Arm_Hind_Hand_Finger2_Lower");
    L_Arm_Hind_Hand_Finger2_LowerBone = creatureFindBone(*this, "L_Arm_Hind_Hand_Finger2_Lower");
    R_Leg_Mid_LowerBone = creatureFindBone(*this, "R_Leg_Mid_Lower");
    R_Leg_Mid_FootBone = creatureFindBone(*this, "R_Leg_Mid_Foot");
    L_Leg_Mid_LowerBone = creatureFindBone(*this, "L_Leg_Mid_Lower");
    L_Leg_Mid_FootBone = creatureFindBone(*this, "L_Leg_Mid_Foot");
    mouthVertex = {};
    mouthVertex.boneCount = 1;
    // Needs Head_1Bone, so it must stay after the lookups above.
    mouthVertex.bones[0] = {Head_1Bone, 1.0f, 0.0f, 0.0163298f, 0.631021f};
    model.setToMotion();

    bodyState = 0;
    hitPoints = maxHitPoints = kBeastHitPoints;
    creatureSetupValues(*this, 64.0f);
    knockSpeed = 0.0f;
    knockDirection = deathSpot = CVector(0, 0, 0);
    burnTime = sonicTimer = 0.0f;
    creatureMaterial(burntMaterial, "inferno.tif");
    burntMaterial.cache();
    // When the base set-up fails, the beast gets no fire bones and the failure is passed on.
    if (!CCharacter::setup(errorText, cacheList)) return false;
    addBoneToBoneFireList(L_Leg_Mid_LowerBone);
    addBoneToBoneFireList(R_Leg_Mid_LowerBone);
    addBoneToBoneFireList(Spine_HindBone);
    addBoneToBoneFireList(TailBone);
    return true;
}

void CBeast::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CBeast::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    burnTime = 0.0f;
}

// --- the frame -----------------------------------------------------------------------------

void CBeast::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    const int goreUnderWay = processGoreParts(dt);
    // A corpse at rest stops here: no AI, movement or animation runs any more, and only burnTime
    // goes on, held at 10 because renderTransparent() divides it by 10.
    if (getDeadState() == 2 && !goreUnderWay && poolMe && isOnGround()) {
        burnTime = burnTime + dt < 10.0f ? burnTime + dt : 10.0f;
        return;
    }
    // The turn limit is per frame, half a turn a second: at a dt of 0.02 it is about 0.063
    // radians.
    turnRate = kPi * dt;
    // Runs before the simulation, so a death that is due is set up before the script or the AI
    // gets its turn.
    bodyState = getBodyState(dt);
    decrementTimer(sonicTimer, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    // processControls() adds to moveDelta, so it has to be emptied once the frame has used it, or
    // the movement would pile up.
    moveDelta = CVector(0, 0, 0);
}

// The result of processScript() decides who steers: 1 and 2 go straight to the controls, 0 hands
// over to the AI, and any other value leaves the beast without new input. Gravity, knock-back and
// collision follow in every case.
void CBeast::handleRegularSim(float dt, int state) {
    switch (processScript(dt)) {
        case 1:
            holdPosActive = 0;
            processControls(state, dt);
            break;
        case 2:
            creatureScriptWalk(*this);
            processControls(state, dt);
            break;
        case 0:
            // Marks that the AI is steering; processControls() changes the stick only while this
            // is set, so a script's own speed in case 1 is left alone.
            holdPosActive = 1;
            if (creatureIdlesUnderSwitch(*this)) setState(kBeastStand);
            else processAI(state, dt);
            break;
        default: break;
    }
    addGravity(dt, 4.0f);
    creatureKnockBack(*this, knockSpeed, knockDirection, dt);
    // 3 is the leap, which is moved by collisionDetection() directly; standing and walking take
    // the other path.
    if (getHowImPositioned() == 3) {
        collisionDetection(moveDelta);
    } else {
        collisionOff = 1;
        handleCollisionDetection(state, dt);
    }
    applyDeltaHeading();
    // Signal 2001 opens a new blow.
    creatureAnimate(*this, dt, [this](int event) {
        if (event == 2001) currentAttackId = SDamageInfo::getNextAttackId();
    });
}

// Works on aiVictimInfo, which can be blanked while victimInfo still holds a victim, so callers
// check aiVictimInfo.victim first. Turns below 0.05 are dropped, so a beast that is nearly facing
// its victim holds still.
void CBeast::faceVictimOfCopy() {
    rotateToFace(aiVictimInfo.victim->location.pos());
    if (std::fabs(controls.turn) < 0.05f) controls.turn = 0.0f;
}

void CBeast::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        if (!holdPosActive) processControls(state, dt);
        return;
    }
    // The goal comes first because the destination is chosen from it, and the destination step may
    // change the goal again, for instance to relaxed when nothing is left to chase.
    getDesiredGoal(dt);
    getDesiredDestination(dt);

    // Must come before tryToAttack() and the path finding, whose button and turn would otherwise
    // be wiped.
    controls.reset();
    // A copy, so that ignoring the hero below blanks only this frame's decision and leaves what
    // the senses know in victimInfo.
    aiVictimInfo = victimInfo;
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        desiredDestination = location.pos();
        goal = kGoalRelaxed;
    }
    if (goal == kGoalRelaxed) {
        if (aiVictimInfo.victim) faceVictimOfCopy();
    } else {
        if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victimStatus == 1) tryToAttack();
        pathQuery.dest = desiredDestination;
        bool moving = true;
        // No destination means no movement. Otherwise a path is followed until the beast has
        // arrived and no path target is left; a path result of -1 also counts as not moving.
        if (creatureIsUnset(desiredDestination)) {
            moving = false;
        } else if (!atDest(desiredDestination, calculateAtDestDist(), 3.0f) || isDisplacementSignificant(pathTarget)) {
            if (pathFind(goal == kGoalFallBack || goal == kGoalEvading, 0.1f) == -1) moving = false;
        } else {
            pathTarget = CVector(0, 0, 0);
        }
        if (aiVictimInfo.victim) {
            // An area search keeps its goal even when this frame's path failed, so it can try
            // another point. Other goals look at the victim only if nothing has asked for a turn
            // yet.
            if (goal == kGoalSearchArea) moving = true;
            else if (controls.turn == 0.0f) faceVictimOfCopy();
        }
        if (!moving) goal = kGoalRelaxed;
        if (!isDisplacementSignificant(pathTarget) && aiVictimInfo.victim)
            rotateToFace(aiVictimInfo.victim->location.pos());
    }
    // The state is read afresh, since the one passed in dates from before the decisions above.
    processControls(motionState(), dt);
}

// The table sorts states into those where the AI may think, those with their own handling in the
// lambda and those that are merely busy. A new Own state needs its own case: without one it falls
// into the default, which turns the beast toward deathSpot.
bool CBeast::shouldProcessAI(int state, float dt) {
    static constexpr SThinkState kStates[] = {
        {kBeastStand, EThink::Think, kPi},
        {kBeastWalk, EThink::Think, kPi},
        {kBeastFree, EThink::Think, kPi},
        {kBeastLeap, EThink::Own},
        {kBeastClaw, EThink::Own},
        {kBeastRecover, EThink::Own},
        {kBeastHurtWalking, EThink::Busy},
        {kBeastHurt, EThink::Busy},
        {kBeastSonic, EThink::Own},
        {kBeastDyingA, EThink::Own},
        {kBeastDyingB, EThink::Own},
        {kBeastDyingC, EThink::Own},
    };
    return creatureMayThink(*this, state, dt, kStates, [this](int s) {
        switch (s) {
            case kBeastLeap:
            case kBeastClaw: {
                const float z = creatureZone(*this);
                // The animation zone selects the hit window: 1 up to 2 is window 0 and 2 to 3 is
                // window 1, so a claw strikes with the right hand, then the left.
                if (z >= 1.0f && z < 2.0f) checkForDamage(s, 0);
                else if (z >= 2.0f && z <= 3.0f) checkForDamage(s, 1);
                break;
            }
            case kBeastRecover:
                // Standing is requested only once the recovery has reached zone 1, and only while
                // the AI steers.
                if (model.model && model.getCurZone() >= 1.0f && holdPosActive) setState(kBeastStand);
                break;
            case kBeastSonic: handleSonicDamage(); break;
            default:  // dying: the beast turns toward where it dies
                deltaHeading = delta2Orient(dirMat.xformI2B(deathSpot - location.pos())).y;
                break;
        }
    });
}

// Finds the row for this state and window, rolls its damage and tests a sphere around the striking
// bone. Returns true only on a hit, which also restarts the evade timer at 2 to 3 seconds.
bool CBeast::checkForDamage(int state, int which) {
    for (const SBlowWindow& w : kBlowWindows) {
        if (w.state != state || w.window != which) continue;
        SDamageInfo blow = creatureBlow(*this, w.type, fRand(w.minAmount, w.maxAmount));
        if (!creatureHitSphere(*this, creatureBoneWorld(*this, *w.bone), kBlowRadius, blow)) return false;
        aiTimers[kEvadeTimer] = fRand(2.0f, 3.0f);
        return true;
    }
    return false;
}

// --- goals and destinations ------------------------------------------------------------

void CBeast::getDesiredGoal(float dt) {
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    // Status 2 overrides any goal, even an evasion in progress, and the chase case below then
    // handles it in the same frame.
    if (v.victim && v.victimStatus == 2) goal = kGoalChase;

    switch (goal) {
        case kGoalRelaxed:
            if (creaturesIgnoreHero() && !scriptVictim) break;
            say(kVoiceAmbient);
            if (v.victim && v.victimStatus == 1) goal = kGoalAttack;
            break;
        case kGoalPatrol:
        case kGoalReturnToPost: goal = kGoalRelaxed; break;
        case kGoalSearch:
        case kGoalSearchArea:
            if (v.victim && v.victimStatus == 1) goal = kGoalChase;
            break;
        case kGoalChase:
        case kGoalAttack:
            // A true result has to mean there is a victim, because it is dereferenced right after.
            if (creatureChaseOrAttackGoal(*this)) {
                // A hero straight above on a ledge (or below in a pit) cannot be clawed: back off.
                const CVector d = v.victim->location.pos() - location.pos();
                // A hero at an offset of (1, 6, 1) qualifies, one at (1, 4, 1) does not.
                if (std::fabs(d.x) <= 2.0f && std::fabs(d.z) <= 2.0f && (d.y > 5.0f || d.y < -3.0f)) {
                    // Unset on purpose: the fall-back case of getDesiredDestination() looks for an
                    // evade point only when there is no previous destination.
                    desiredDestination = CVector(kUnsetPosition, 0, 0);
                    goal = kGoalFallBack;
                }
            }
            break;
        case kGoalFallBack:
        case kGoalEvading:
            // The evade timer alone ends an evasion here, whether or not the point was reached.
            if (aiTimers[kEvadeTimer] <= 0.0f) goal = kGoalRelaxed;
            break;
        default: break;
    }
}

void CBeast::startAreaSearch() {
    const float t = fRand(30.0f, 60.0f);
    // The timers run down while searchAreaTime keeps the full length, so the search can tell when
    // half of it is over.
    searchAreaTime = aiTimers[kSearchAreaTimer] = aiTimers[kAlertTimer] = t;
    resetSearchPoints();
    goal = kGoalSearchArea;
}

// Turns the goal into a position, and may replace the goal when that position cannot be had.
void CBeast::getDesiredDestination(float) {
    // Saved before the switch overwrites it, because several cases ask whether the destination of
    // the last frame was reached or had been unset.
    const CVector previous = desiredDestination;
    const CVector own = location.pos();
    const SVictimInfo& v = victimInfo;
    switch (goal) {
        case kGoalRelaxed: desiredDestination = own; break;
        case kGoalReturnToPost: desiredDestination = ourPost ? ourPost->location.pos() : own; break;
        case kGoalPatrol:
            if (creatureIsUnset(previous) || atDest(previous, calculateAtDestDist(), 3.0f)) {
                CVector next;
                getNextPatrolPointPosition(next);
                desiredDestination = creatureIsUnset(next) ? own : next;
            }
            break;
        case kGoalSearch:
            desiredDestination = creatureIsUnset(v.victimLastSeen) ? own : v.victimLastSeen;
            if (creatureIsUnset(previous)) {
                desiredDestination = own;
                goal = kGoalRelaxed;
            } else {
                pathQuery.start = getPathFindStart();
                pathQuery.dest = previous;
                // Once the last known place is reached or cannot be reached, the beast starts
                // searching the area around it.
                if (pathQuery.pathFind() == kPathFindFailed || atDest(previous, calculateAtDestDist(), 3.0f))
                    startAreaSearch();
                else
                    goal = kGoalSearch;
            }
            break;
        case kGoalSearchArea:
            if (aiTimers[kSearchAreaTimer] > 0.0f) {
                // Keeps walking to the current point; a new one is picked only on arrival.
                if (!creatureIsUnset(previous) && !atDest(previous, calculateAtDestDist(), 3.0f)) break;
                const CVector toVictim = v.victim ? v.victim->location.pos() - own : CVector(0, 0, 0);
                // In the second half of the search a victim within 30 units (900 is the square)
                // becomes the destination even if unseen: in a 40 second search, from 20 seconds
                // on.
                if (v.victim && aiTimers[kSearchAreaTimer] <= searchAreaTime * 0.5f && toVictim * toVictim < 900.0f) {
                    desiredDestination = v.victim->location.pos();
                    break;
                }
                CVector point;
                getPathPoint(point, 0, 5.0f, 20.0f, pathQuery.getPathKey());
                if (!creatureIsUnset(point)) {
                    // Holds where the latest leg began, not where the whole search did, as it is
                    // rewritten for each new point.
                    searchOrigin = own;
                    desiredDestination = point;
                } else {
                    searchOrigin = CVector(kUnsetPosition, 0, 0);
                    resetVictimInfo();
                    desiredDestination = own;
                    goal = kGoalRelaxed;
                }
            } else {
                resetVictimInfo();
                goal = kGoalRelaxed;
                desiredDestination = creatureIsUnset(previous) || creatureIsUnset(searchOrigin) ? own : searchOrigin;
            }
            break;
        case kGoalChase:
        case kGoalAttack:
            if (!v.victim) {
                desiredDestination = own;
                goal = kGoalRelaxed;
            } else if (v.victimDistance > getAttackRange()) {
                CVector p = v.victim->location.pos();
                // The floor under the victim is used, so that a jumping victim does not put the
                // destination in mid-air.
                p.y = v.victim->getFloorHeight();
                desiredDestination = p;
            } else {
                // Within attack range the beast stays where it is and leaves the rest to
                // tryToAttack().
                desiredDestination = own;
            }
            break;
        case kGoalEvading:
            if (creatureIsUnset(previous) ||
                (aiTimers[kEvadeTimer] <= 0.0f && atDest(previous, calculateAtDestDist(), height))) {
                desiredDestination = own;
                goal = kGoalRelaxed;
            }
            break;
        case kGoalFallBack:
            say(kVoiceAmbient);
            // If no evade point is found, tryToEvade() has set the destination to the beast's own
            // position, and half the timer makes it give up sooner: 1.6 seconds become 0.8.
            if (creatureIsUnset(previous) && !tryToEvade()) aiTimers[kEvadeTimer] *= 0.5f;
            goal = kGoalEvading;
            break;
        default: break;
    }
}

// --- attacks, controls, evading -------------------------------------------------------------

bool CBeast::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    if (!victim || aiVictimInfo.victimStatus != 1) return false;
    const CVector at = victim->location.pos();
    if (!isFacingVictim(at, 5.0f)) return false;
    // The sweep runs a unit above the feet: on one floor it would meet the floor.
    if (!creatureAttackLineClear(*this, at, 1.0f)) return false;
    int button, cry;
    // Height is tested before distance, so a victim more than 4 units up is always leapt at.
    // Otherwise, with a range of 10, distance 4 gives a claw, 8 a leap and 12 nothing.
    if (at.y - location.y > 4.0f) {
        button = 14, cry = 22;
    } else if (aiVictimInfo.victimDistance < getAttackRange() * 0.5f) {
        button = 8, cry = 5;
    } else if (aiVictimInfo.victimDistance <= getAttackRange()) {
        button = 14, cry = 22;
    } else {
        return false;
    }
    pressButton(controls, button);
    say(cry);
    currentAttackId = SDamageInfo::getNextAttackId();
    aiTimers[kEvadeTimer] = fRand(1.5f, 2.0f);
    return true;
}

void CBeast::processControls(int, float dt) {
    if (holdPosActive) {
        if (controls.buttons[3].state == 1 || goal == kGoalPatrol) controls.move = 0.25f;
        // Comes after the slow walk so that a burning beast runs at half stick even if that was
        // asked for.
        if (burning) controls.move = 0.5f;
    }
    const bool turning = controls.turn > 0.1f || controls.turn < -0.1f;
    float s = std::fabs(controls.move) > std::fabs(controls.strafe) ? std::fabs(controls.move) : std::fabs(controls.strafe);
    if (s > 1.0f) s = 1.0f;
    // Blends from 1.8 to 12 units a second by stick deflection: 0.25 gives 4.35 and 0.5 gives 6.9.
    const float groundSpeed = kSlowSpeed * (1.0f - s) + kFastSpeed * s;
    CVector direction(controls.strafe, 0.0f, controls.move);
    const float length = direction.length();
    // Dividing by the length keeps a diagonal from being faster, and the test above it avoids
    // dividing by zero for an idle stick.
    if (length > 0.0f) moveDelta += direction * (groundSpeed * dt / length);

    int state;
    // The first pressed button wins in the order claw, recover, leap, and the later ones are then
    // not taken. With none pressed the beast walks while it turns or is away from its destination.
    if (takeButton(controls, 8)) state = kBeastClaw;
    else if (takeButton(controls, 6)) state = kBeastRecover;
    else if (takeButton(controls, 14)) state = kBeastLeap;
    else if (turning) state = kBeastWalk;
    else state = atDest(desiredDestination, calculateAtDestDist(), height) ? kBeastStand : kBeastWalk;
    setState(state);
}

// The destination is set either way, to the point found or to the present position, so it is not
// left unset after a call.
bool CBeast::tryToEvade() {
    CVector point;
    if (creatureEvadePoint(*this, fRand(7.0f, 10.0f), 0.0f, &point)) {
        desiredDestination = point;
        return true;
    }
    desiredDestination = location.pos();
    return false;
}

// --- hurt and death ------------------------------------------------------------------------

void CBeast::getHurt(SDamageInfo& damage) {
    // Read first because the helpers receive the damage by reference and could change it.
    const int type = damage.damageType;
    if (!creatureHurtReaches(*this, damage)) return;
    if (type == kDamageSonic) {
        // Sonic damage takes no hit points at once; it starts a 3 second state that ends in death.
        // Further sonic hits during that state do not restart the timer.
        if (motionState() != kBeastSonic && hitPoints > 0.0f) {
            setState(kBeastSonic);
            sonicTimer = kSonicSeconds;
        }
        return;
    }
    creatureTakeHit(*this, damage);
    creatureCatchFire(*this, damage);
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        setupDying(damage);
        return;
    }
    say(kVoiceHurt);
    // The flinch timer limits knock-back and hurt animation to one every 0.25 to 1 second. Fire
    // never causes a flinch, though the beast still cries out.
    if (aiTimers[kFlinchTimer] <= 0.0f && type != kDamageFire) {
        aiTimers[kFlinchTimer] = fRand(0.25f, 1.0f);
        knockSpeed = fRand(10.0f, 20.0f);
        knockDirection = creatureKnockDirection(*this, damage.attackVectorA, knockSpeed);
        setState(getHowImPositioned() == 0 ? kBeastHurtWalking : kBeastHurt);
    }
}

void CBeast::dieNow(SDamageInfo& damage) {
    if (damage.damageType == kDamageFire) dying = 1;
    // A cry still playing is cut off before the death cry.
    if (lastVoiceHandle && gSound->isSfxActive(lastVoiceHandle)) shutUp();
    say(kVoiceDie);
    const int r = iRand(1, 3);
    setState(r == 1 ? kBeastDyingA : r == 2 ? kBeastDyingB : kBeastDyingC);
    deathSpot = location.pos();
    // Deaths A and B shift the spot 5 units along world x, to the side the beast faces: at x 20
    // and facing toward larger x it becomes 25. shouldProcessAI() goes on turning the beast toward
    // it.
    if (r < 3) {
        const CVector ahead = creatureBodyToWorld(*this, CVector(0, 0, 10.0f));
        deathSpot.x += ahead.x > location.x ? 5.0f : -5.0f;
        deltaHeading = delta2Orient(dirMat.xformI2B(deathSpot - location.pos())).y;
    }
}

void CBeast::handleSonicDamage() {
    // Called during the sonic state; nothing happens until the timer has run out.
    if (sonicTimer > 0.0f) return;
    hitPoints = 0.0f;
    SDamageInfo d = creaturePlainDeath(*this, kDamageSonic);
    setupDying(d);
}

int CBeast::getBodyState(float) {
    // Burned long enough, the creature dies of the fire: a fire death leaves no blood pool.
    const int type = creatureDeathDue(*this, motionState(), kBeastDyingA, kBeastDeadC, kBurningDeath);
    // A negative type means no death is due. The return value is 0 either way, so the death takes
    // effect through setupDying() alone.
    if (type >= 0) {
        SDamageInfo d = creaturePlainDeath(*this, type);
        setupDying(d);
    }
    return 0;
}

int CBeast::getDeadState() {
    const int state = motionState();
    return creatureDeadState(*this, state == kBeastDeadA || state == kBeastDeadB || state == kBeastDeadC, true);
}

// --- small operations, voice, drawing ----------------------------------------------------

int CBeast::getAlliance(CCharacter* other) { return creatureAlliance(other); }

// The values steer other code: 3 selects the leap's collision in handleRegularSim(), and 0 makes
// getHurt() pick the walking flinch.
int CBeast::getHowImPositioned() {
    switch (motionState()) {
        case kBeastLeap: return 3;
        case kBeastWalk:
        case kBeastHurtWalking: return 0;
        default: return 2;
    }
}

void CBeast::say(int voice) { creatureSay(*this, voice, "ene_beast", 4, 6); }

// The buffer passed in must hold 32 bytes, the bound given to snprintf; the name itself takes 18
// with its NUL.
void CBeast::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-MED"); }

bool CBeast::collideWithMe(CCollisionInfo& q) { return CCharacter::collideWithMe(q); }

bool CBeast::render() { return creatureRender(*this); }

bool CBeast::renderTransparent() {
    // The burnt overlay goes only over a beast already drawn this frame and on fire. Since
    // process() stops burnTime at 10, the ratio ends at 1.
    if (creatureDrawnThisFrame(*this) && onFire) creatureRenderOverlay(*this, burntMaterial, burnTime / 10.0f, 0, false);
    return false;
}
