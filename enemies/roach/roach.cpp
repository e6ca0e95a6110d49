// The roach: construction, set-up, archive and spawn; its frame with its AI
// (feeding on items, chasing, the bite and the fire breath, backing off
// after each attack); hurt, knock-back, the sonic convulsion, burning and
// death; voice and drawing.
#include "enemies/roach/roach.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "enemies/frame/huntframe.h"
#include "game/imports/gameimports.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs one enemy as a motion-state machine fed by a control record. Each frame process ages the
// timers, getBodyState starts death when hit points are gone, and handleRegularSim has the
// controls filled and carried out before physics and animation. On the AI path getDesiredGoal
// picks a goal, processAI turns it into a destination, buildAIControls presses buttons and
// processControls turns those into motions. The bite and fire motions then deal damage from inside
// shouldProcessAI, while they play. evadeAfterAttack links the two halves: an attack sets it, the
// goal logic answers with a retreat, and arrival clears it.
ACTOR_TYPE_DEFINE(CRoach, CCharacter, 1);

const char* const CRoach::kFireBreathFxFilename = "fireBreath.fx";
// The breath vertex, the burn material and the bone indices are static, so all roaches share them
// and each setup writes them again. This holds only while every roach uses the same skeleton.
SVertexBone CRoach::fireBreathVertex = {};
CMaterial CRoach::burntMaterial;
int CRoach::Head_1Bone = -1;
int CRoach::Head_2Bone = -1;
int CRoach::Head_4Bone = -1;
int CRoach::R_Leg_Hind_Foot_Toe1_UpperBone = -1;
int CRoach::L_Leg_Hind_Foot_Toe1_UpperBone = -1;
int CRoach::R_Leg_Mid_Foot_Toe1_UpperBone = -1;
int CRoach::L_Leg_Mid_Foot_Toe1_UpperBone = -1;
int CRoach::Head_5Bone = -1;
int CRoach::HeadBone = -1;
int CRoach::Thorax_ForeBone = -1;
int CRoach::Spine_MidBone = -1;
int CRoach::Tail_2Bone = -1;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRoachHitPoints = 75.0f;
constexpr float kBurningDeath = 3.5f;
// processControls blends these by the strength of the movement input: full input gives 4.0, an
// input of 0.25 gives 4.0 * 0.25 + 1.8 * 0.75 = 2.35.
constexpr float kSlowSpeed = 1.8f, kFastSpeed = 4.0f;
constexpr float kSonicSeconds = 3.0f;
constexpr float kBiteReach = 4.0f;
constexpr float kBreathReach = 13.0f;
// The first delay runs from the start of the flame effect, so the flame has time to reach out
// before it can hurt; the second spaces the tests after that.
constexpr float kBreathFirstTest = 0.7f, kBreathNextTest = 0.1f;
constexpr float kFeedRadius = 25.0f, kFeedHeight = 3.0f;
// The search buffer lives on the stack. The candidate limit keeps the first ten suitable items in
// search order, which bounds the number of path checks.
constexpr int kFeedSearchMax = 512, kFeedCandidates = 10;
// The AI timer that holds back a second flinch.
constexpr int kFlinchTimer = 4;
// The score's event of a medium enemy.
constexpr int kRoachScoreEvent = 1;
// The weapon code of the roach's own flame.
constexpr int kBreathWeaponCode = 8;

// A unit vector, or zero for a vector of no length.
CVector unitOrZero(const CVector& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : CVector(0, 0, 0);
}

}  // namespace

CRoach::CRoach() {
    radius = 1.6f;
    height = 3.3f;
    creatureConstruct(*this, kRoachHitPoints, "ENEMY_ROACH.dfm", kBloodGreen);
    victimHeight = 200.0f;
    renderTransparentFlag = 1;
    creatureMaterial(burntMaterial, "inferno.tif");
}

// The effect is held only by handle, so it has to be ended here or it could go on burning without
// its roach.
CRoach::~CRoach() { killFireBreath(); }

int CRoach::motionState() const { return model.model ? model.getCurState() : 0; }

void CRoach::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// A non-zero handle is not enough: the effect may have run out by itself, so its activity is asked
// for as well.
bool CRoach::fireBreathLive() const { return fireBreathEffect && isEffectActive(fireBreathEffect); }

// Clearing the handle even when the effect has already ended makes repeated calls harmless and
// lets the next breath start afresh.
void CRoach::killFireBreath() {
    if (fireBreathLive()) killEffect(fireBreathEffect);
    fireBreathEffect = 0;
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CRoach::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    Head_1Bone = creatureFindBone(*this, "Head_1");
    Head_2Bone = creatureFindBone(*this, "Head_2");
    Head_4Bone = creatureFindBone(*this, "Head_4");
    R_Leg_Hind_Foot_Toe1_UpperBone = creatureFindBone(*this, "R_Leg_Hind_Foot_Toe1_Upper");
    L_Leg_Hind_Foot_Toe1_UpperBone = creatureFindBone(*this, "L_Leg_Hind_Foot_Toe1_Upper");
    R_Leg_Mid_Foot_Toe1_UpperBone = creatureFindBone(*this, "R_Leg_Mid_Foot_Toe1_Upper");
    L_Leg_Mid_Foot_Toe1_UpperBone = creatureFindBone(*this, "L_Leg_Mid_Foot_Toe1_Upper");
    Head_5Bone = creatureFindBone(*this, "Head_5");
    HeadBone = creatureFindBone(*this, "Head");
    Thorax_ForeBone = creatureFindBone(*this, "Thorax_Fore");
    Spine_MidBone = creatureFindBone(*this, "Spine_Mid");
    Tail_2Bone = creatureFindBone(*this, "Tail_2");
    // The mouth point hangs on two head bones, so it follows the head through a motion. The
    // flame's position and the start of its damage sweep both come from it.
    fireBreathVertex = {};
    fireBreathVertex.boneCount = 2;
    fireBreathVertex.bones[0] = {Head_1Bone, 0.5f, 0.0f, -1.0378f, 1.23851f};
    fireBreathVertex.bones[1] = {Head_2Bone, 0.5f, 0.0f, -0.10183f, 1.13052f};
    model.setToMotion();

    bodyState = 0;
    fireDamageTimer = 0.0f;
    fireBreathArmed = evadeAfterAttack = false;
    attackVector = CVector(0, 0, 0);
    hitPoints = maxHitPoints = kRoachHitPoints;
    creatureSetupValues(*this, 64.0f);
    knockBackSpeed = 0.0f;
    knockBackVelocity = CVector(0, 0, 0);
    burnTime = sonicDeathTimer = 0.0f;
    fireBreathEffect = 0;
    cacheEffect(kFireBreathFxFilename);
    creatureMaterial(burntMaterial, "inferno.tif");
    burntMaterial.cache();
    // A failed base set-up returns before any burnable bone is registered; the bone lookups above
    // must come first, since the list below uses their results.
    if (!CCharacter::setup(errorText, cacheList)) return false;
    for (int bone : {Head_5Bone, HeadBone, Thorax_ForeBone, Spine_MidBone, Tail_2Bone})
        creatureAddBurnableBone(*this, bone);
    return true;
}

void CRoach::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CRoach::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    // A burn time left from before could reach the 3.5 limit in getBodyState and kill the roach on
    // its first frame.
    burnTime = 0.0f;
}

// --- the frame -----------------------------------------------------------------------------

void CRoach::process(float dt) {
    // When the frame does not open, nothing below runs: timers, AI, movement and animation all
    // stand still.
    if (!huntFrameOpen(*this, dt, kPi, true)) return;
    if (fireBreathLive()) setEffectPosition(fireBreathEffect, creatureVertexWorld(*this, fireBreathVertex));
    // Death is checked before the controls run, and the motion state is read again for
    // handleRegularSim, after this call may have requested a death motion.
    bodyState = getBodyState(dt);
    decrementTimer(fireDamageTimer, dt);
    decrementTimer(sonicDeathTimer, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    if (model.model) model.displacement = CVector(0, 0, 0);
    // processControls adds to moveDelta rather than setting it, so it is emptied once the frame
    // has used it; otherwise this frame's step would be carried into the next.
    moveDelta = CVector(0, 0, 0);
}

// Burning for 3.5 kills whatever hit points are left. The range test relies on the dying and dead
// states being contiguous in the enum, and keeps a roach already in one of them from starting its
// death again.
int CRoach::getBodyState(float) {
    if (burnTime >= kBurningDeath) hitPoints = 0.0f;
    const int state = motionState();
    if ((state < kRoachDyingA || state > kRoachDeadC) && hitPoints <= 0.0f) startDying();
    return 0;
}

void CRoach::handleRegularSim(float dt, int state) {
    creatureControlOwner(
        *this, dt, kRoachStand, [&] { processControls(state, dt); }, [&] { processAI(state, dt); });
    addGravity(dt, 4.0f);
    creatureKnockBack(*this, knockBackSpeed, knockBackVelocity, dt);
    collisionOff = 1;
    handleCollisionDetection(state, dt);
    applyDeltaHeading();
    // The roach reacts to no motion signal.
    creatureAnimate(*this, dt, [](int) {});
}

// Decides whether the AI may choose anew in this motion, and does the work of motions that run
// themselves. The three Own states are the ones served by the switch below, so damage from bite
// and fire depends on this being called every AI frame.
bool CRoach::shouldProcessAI(int state, float dt) {
    // Moving, feeding, turning, lying dead and any later state think.
    static constexpr SThinkState kStates[] = {
        {kRoachStand, EThink::Think, kPi * 0.5f},
        {kRoachBite, EThink::Own},
        {kRoachFire, EThink::Own},
        {kRoachSonic, EThink::Own},
        {kRoachFlinch, EThink::Busy},
        {kRoachDyingA, EThink::Busy},
        {kRoachDyingB, EThink::Busy},
        {kRoachDyingC, EThink::Busy},
    };
    return creatureMayThink(*this, state, dt, kStates, [this](int s) {
        switch (s) {
            case kRoachBite: {
                const float z = creatureZone(*this);
                // The bite can hurt only in this part of its motion. The test repeats on each
                // frame within it, all under the one attack id taken when the bite began.
                if (z >= 1.0f && z <= 2.0f) checkForDamage(s, 0);
                break;
            }
            case kRoachFire: handleFireAttack(s); break;
            default:  // the convulsion
                // The convulsion is fatal however many hit points remain: getHurt starts the timer
                // at 3 seconds, process runs it down, and its end empties the hit points here.
                if (sonicDeathTimer <= 0.0f) {
                    hitPoints = 0.0f;
                    startDying();
                }
                break;
        }
    });
}

void CRoach::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        // Even when no new decision is allowed, the controls already set are carried out, except
        // while holdPosActive is set.
        if (!holdPosActive) processControls(state, dt);
        return;
    }
    getDesiredGoal(dt);
    const CVector own = location.pos();
    switch (goal) {
        case kGoalRelaxed: desiredDestination = feedTarget ? feedTarget->location.pos() : own; break;
        case kGoalChase:
        case kGoalAttack: huntChaseDestination(*this); break;
        case kGoalEvading:
            // The unset mark means that a retreat has just begun, so the point is chosen once and
            // not on every frame. If none is found, the roach's own position stands in, which
            // counts as reached on the next pass and sends it back to attacking.
            if (huntIsUnset(desiredDestination) && !tryToEvade()) desiredDestination = own;
            break;
        default: break;
    }
    buildAIControls(dt);
    processControls(motionState(), dt);
}

// Moves the goal on from what the senses report. Victim status 1 leads to attack, 2 to chase and 0
// back to relaxed; a relaxed roach without a victim looks for food instead.
void CRoach::getDesiredGoal(float dt) {
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    switch (goal) {
        case kGoalRelaxed:
            // With the hero ignored, no patrol and no scripted victim, the roach neither hunts nor
            // searches for food.
            if (!getPatrolStatus() && creaturesIgnoreHero() && !scriptVictim) break;
            if (v.victim) {
                goal = v.victimStatus == 1 ? kGoalAttack : kGoalChase;
            } else {
                findThingToFeedOn();
                goal = kGoalRelaxed;
            }
            break;
        case kGoalChase:
        case kGoalAttack:
            if (!v.victim) {
                debugPrintf("%s is attacking, but he's got no victim!", name);
                goal = kGoalRelaxed;
            } else if (v.victimStatus == 2) {
                goal = kGoalChase;
            } else if (v.victimStatus == 0) {
                goal = kGoalRelaxed;
            } else if (v.victimStatus == 1) {
                // Set when a bite or breath starts, so each attack is followed by a retreat before
                // the next one is considered.
                if (evadeAfterAttack) {
                    goal = kGoalEvading;
                    desiredDestination = huntUnset();
                } else {
                    goal = kGoalAttack;
                }
            }
            break;
        case kGoalEvading:
            say(kVoiceAmbient);
            // Evading does not look at the victim. If it was lost meanwhile, the attack case drops
            // the goal to relaxed on the next pass.
            if (atDest(desiredDestination, calculateAtDestDist(), 3.0f)) {
                goal = kGoalAttack;
                evadeAfterAttack = false;
            }
            break;
        default:
            // A goal set from outside (an ally's alert sets Search) stays:
            // the roach then only walks to its destination.
            break;
    }
}

// Picks the nearest reachable item and then keeps it: while feedTarget is set, no new search is
// made.
void CRoach::findThingToFeedOn() {
    if (feedTarget) return;
    CVorakActor* found[kFeedSearchMax];
    const int count = gSet->findActorsInVicinity(location.pos(), kFeedRadius, found, kFeedSearchMax, "CItem");
    static const int itemHash = actorNameHash("CItem");
    CVorakActor* candidates[kFeedCandidates];
    int kept = 0;
    for (int i = 0; i < count && kept < kFeedCandidates; ++i) {
        CVorakActor* a = found[i];
        if (!actorCast(a, itemHash)) continue;
        // Items on another level are passed over: with the roach at height 1, an item at 4.5 is
        // 3.5 away and is dropped, however near it is sideways.
        if (std::fabs(a->location.y - location.y) > kFeedHeight) continue;
        candidates[kept++] = a;
    }
    float best = 1e36f;
    for (int i = 0; i < kept; ++i) {
        const CVector d = candidates[i]->location.pos() - location.pos();
        const float dd = d * d;
        // Squared distances are enough for comparing. The distance test comes first, so the path
        // check runs only for items that would beat the best so far.
        if (dd < best && determinePathFindValidity(candidates[i]->location.pos())) {
            best = dd;
            feedTarget = candidates[i];
        }
    }
}

void CRoach::buildAIControls(float) {
    huntControlsStart(*this, false);
    if (goal == kGoalRelaxed) {
        if (!feedTarget) return;
        // Within reach of the food the roach feeds without steering; otherwise it steers on toward
        // the destination processAI gave it.
        if (atDest(feedTarget->location.pos(), 2.0f, 3.0f)) {
            pressButton(controls, kRoachFeedButton);
            return;
        }
        huntSteer(*this, false);
        return;
    }
    if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victim && aiVictimInfo.victimStatus == 1 &&
        bodyState != 1 && bodyState != 2)
        tryToAttack();
    huntSteer(*this, false);
}

// Presses at most one attack button, and only when the victim is in front with a clear line to it.
// Within 4 units it bites, with no waiting time; farther out, up to the attack range, it breathes
// fire if the attack timer has run out. At 6 units with 1.2 left on the timer it does nothing and
// returns false.
bool CRoach::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    if (!victim || aiVictimInfo.victimStatus != 1) return false;
    const CVector at = victim->location.pos();
    if (!isFacingVictim(at, 5.0f)) return false;
    if (!creatureAttackLineClear(*this, at)) return false;
    const float d = aiVictimInfo.victimDistance;
    if (d <= kBiteReach) {
        pressButton(controls, kRoachBiteButton);
        say(5);
        return true;
    }
    if (d <= getAttackRange() && aiTimers[kAttackTimer] <= 0.0f) {
        pressButton(controls, kRoachFireButton);
        // Arms this breath for a single hit; handleFireAttack disarms it after that hit or when
        // the damage part of the motion is over.
        fireBreathArmed = true;
        return true;
    }
    return false;
}

// Looks for a point up to 10 units away from the hero along x. Only the x part of the direction is
// used, so a height difference shortens the retreat: with the hero 3 to the right and 4 above, the
// direction's x is -0.6 and the point lies 6 to the left.
bool CRoach::tryToEvade() {
    const CVector own = location.pos();
    const CCharacter* hero = gHeroList[0];
    desiredDestination = own;
    if (!hero) return false;
    const CVector away = unitOrZero(own - hero->location.pos());
    // The candidate keeps the hero's depth: the play plane.
    const CVector point(own.x + 10.0f * away.x, own.y, hero->location.z);
    CCollisionInfo q;
    q.setupRay(CVector(own.x, own.y + 0.25f, own.z), CVector(point.x, own.y + 0.25f, point.z));
    q.ignoreAllActors();
    // Something solid between here and the point rules it out. Actors are ignored, so other
    // creatures do not block a retreat.
    if (gSet->collisionDetection(q)) return false;
    CCollisionInfo floor;
    const CVector above(point.x, own.y + 0.25f, point.z);
    // The second ray checks for ground under the point, down to 4.75 below the roach's own height,
    // so that it does not back off a high ledge.
    floor.setupRay(above, above - CVector(0, 5.0f, 0));
    floor.ignoreAllActors();
    if (!gSet->collisionDetection(floor)) return false;
    desiredDestination = point;
    return true;
}

void CRoach::processControls(int state, float dt) {
    SControls& k = controls;
    if (holdPosActive) {
        // The order matters, as later lines override earlier ones: burning beats the slow walk,
        // and the fire motion stops forward movement altogether.
        if (k.buttons[kRoachSlowWalkButton].state == 1) k.move = 0.25f;
        if (burning) k.move = 0.5f;
        if (state == kRoachFire) k.move = 0.0f;
    }
    const bool turning = k.turn > 0.1f || k.turn < -0.1f;
    float m = std::fabs(k.move) > std::fabs(k.strafe) ? std::fabs(k.move) : std::fabs(k.strafe);
    if (m > 1.0f) m = 1.0f;
    const float speedNow = kFastSpeed * m + kSlowSpeed * (1.0f - m);
    // The direction is brought to unit length, so moving diagonally is no faster than straight;
    // with no input it is zero and the slow speed adds nothing.
    moveDelta += unitOrZero(CVector(k.strafe, 0.0f, k.move)) * (speedNow * dt);
    if (model.model) model.displacement = CVector(0, 0, 0);

    // One branch wins per frame, in the order feed, bite, fire, turn, then move or stand.
    if (takeButton(k, kRoachFeedButton)) {
        setState(kRoachFeed);
        say(kVoiceAmbient);
    } else if (takeButton(k, kRoachBiteButton)) {
        setState(kRoachBite);
        currentAttackId = SDamageInfo::getNextAttackId();
        evadeAfterAttack = true;
    } else if (takeButton(k, kRoachFireButton)) {
        setState(kRoachFire);
        currentAttackId = SDamageInfo::getNextAttackId();
        attackVoiceHandle = startSfx("ene_roach-fireattack.wav");
        // This is the pause before tryToAttack may choose fire again; bites do not wait for it.
        aiTimers[kAttackTimer] = fRand(1.5f, 2.0f);
        evadeAfterAttack = true;
    } else if (turning) {
        setState(kRoachTurn);
    } else {
        setState(atDest(desiredDestination, calculateAtDestDist(), 3.3f) ? kRoachStand : kRoachMove);
        say(kVoiceAmbient);
    }
}

void CRoach::handleFireAttack(int state) {
    const float z = creatureZone(*this);
    // The effect must start before the damage test below, because starting it sets the timer to
    // 0.7. In the other order an idle timer would let the breath hurt on its very first frame.
    if (z >= 1.0f && z <= 2.0f) createSpecialEffects();
    if (z >= 1.0f && z <= 3.0f) {
        if (fireBreathArmed && fireDamageTimer <= 0.0f) {
            // A miss leaves the breath armed, to be tried again after 0.1; the first hit ends its
            // damage, though the flame burns on.
            if (checkForDamage(state, 0)) fireBreathArmed = false;
            fireDamageTimer = kBreathNextTest;
        }
    } else if (z > 3.0f) {
        fireBreathArmed = false;
    }
}

void CRoach::createSpecialEffects() {
    if (fireBreathLive()) return;
    fireBreathEffect = startEffect(kFireBreathFxFilename, creatureVertexWorld(*this, fireBreathVertex),
                                   dirMat.xformB2I(CVector(0, 0, 1)), CVector(0, 0, 0), CVector(0, 0, 0), 1.0f);
    fireDamageTimer = kBreathFirstTest;
}

bool CRoach::checkForDamage(int state, int) {
    if (state == kRoachBite) {
        SDamageInfo blow = creatureBlow(*this, kDamageGeneric, fRand(3.0f, 7.0f));
        return creatureHitSphere(*this, creatureBoneWorld(*this, Head_4Bone), 1.5f, blow);
    }
    if (state != kRoachFire) return false;
    const CVector mouth = creatureVertexWorld(*this, fireBreathVertex);
    // The sweep ends 13 units ahead of the roach's position, not of its mouth. With the mouth 2
    // ahead and 2 up, it runs 11 forward and 2 down, so the flame slopes toward the ground.
    const CVector sweep = location.pos() + dirMat.xformB2I(CVector(0, 0, kBreathReach)) - mouth;
    SDamageInfo blow = creatureBlow(*this, kDamageFire, fRand(8.0f, 12.0f));
    blow.weaponType = kBreathWeaponCode;
    blow.attackVectorA = blow.attackVectorB = sweep;
    CCollisionInfo q;
    q.setupMovingSphere(mouth, 1.5f, sweep);
    q.ignoreActor(this);
    q.ignoreActorType("!CMainCharacter");
    return gSet->damageActors(q, blow) > 0;
}

// --- hurt and death ------------------------------------------------------------------------

void CRoach::startDying() {
    killFireBreath();
    // A voice still playing is cut off first, to make room for the death cry.
    if (creatureSfxPlays(lastVoiceHandle)) shutUp();
    say(kVoiceDie);
    const int r = iRand(1, 3);
    setState(r == 1 ? kRoachDyingA : r == 2 ? kRoachDyingB : kRoachDyingC);
}

// Order of a hit: sonic damage is split off first, then come blood, knock-back, the loss of hit
// points and fire, and last either death or a flinch. A sonic hit takes no hit points; it only
// starts the fatal convulsion.
void CRoach::getHurt(SDamageInfo& damage) {
    const int type = damage.damageType;
    if (!creatureHurtReaches(*this, damage)) return;
    if (type == kDamageSonic) {
        huntSonicStun(*this, kRoachSonic, sonicDeathTimer, kSonicSeconds);
        return;
    }
    const int state = motionState();
    damage.appliedAmount = damage.amount;
    damage.stopped = true;
    damage.notifyAttacker(this);
    creatureSprayBlood(*this, damage);
    // Knock-back is decided before death, so a killing blow still throws the body. Fire damage
    // never pushes, and a roach breathing fire is not moved or interrupted.
    if (state != kRoachFire && aiTimers[kFlinchTimer] <= 0.0f && type != kDamageFire) {
        knockBackSpeed = fRand(10.0f, 20.0f);
        knockBackVelocity = creatureKnockDirection(*this, damage.attackVectorA, knockBackSpeed);
    }
    hitPoints -= damage.amount;
    creatureCatchFire(*this, damage);
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        // Burned to death, it leaves no blood pool.
        if (type == kDamageFire) dying = 1;
        startDying();
        return;
    }
    say(kVoiceHurt);
    if (type != kDamageFire && aiTimers[kFlinchTimer] <= 0.0f && state != kRoachFire) {
        setState(kRoachFlinch);
        // Set only after both tests of this timer, so one hit can push and flinch together, while
        // hits in the next 0.25 to 1 second do neither.
        aiTimers[kFlinchTimer] = fRand(0.25f, 1.0f);
    }
}

int CRoach::getDeadState() {
    const int state = motionState();
    return creatureDeadStateWithBonus(*this, state >= kRoachDeadA && state <= kRoachDeadC, kRoachScoreEvent);
}

// --- small operations, voice, drawing ----------------------------------------------------

int CRoach::getAlliance(CCharacter* other) { return creatureAlliance(other); }

void CRoach::say(int voice) { saySomething(voice, "ene_roach"); }

// The caller's buffer must hold 32 bytes.
void CRoach::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-MED"); }

bool CRoach::render() { return creatureRender(*this); }

bool CRoach::renderTransparent() {
    // The overlay strengthens with burning time: at 3.5, where getBodyState ends the roach's life,
    // the value passed is 0.35.
    if (onFire) creatureRenderOverlay(*this, burntMaterial, burnTime / 10.0f, 0, false);
    return false;
}
