// The crawler: construction, set-up, archive and spawn; the frame with its
// AI (chasing, swiping, the fire breath a landed swipe earns, backing off);
// hurt, the sonic stagger, burning and death; voice and drawing.
#include "enemies/crawler/crawler.h"

#include <cmath>
#include <cstdio>

#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "render/facade/vertex.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs one creature from set-up to burnt corpse. In each active frame, process updates the timers
// and checks for a due death, then handleRegularSim lets either the AI or the plain controls act
// before gravity, knock-back, collision and animation. The AI settles a goal, then a destination,
// and expresses its choice as button presses and a turn; processControls turns those into a model
// state. Damage is dealt later, while that state plays, by the callback in shouldProcessAI. The
// swipes and the breath are linked through breathReady, and evasion is paced by the evade entry of
// aiTimers.
ACTOR_TYPE_DEFINE(CCrawler, CCharacter, 1);

const char* const CCrawler::kFireBreathFxFilename = "fireBreath.fx";
CMaterial CCrawler::burntMaterial;
// The mouth vertex and the bone numbers below are static, so crawlers share one set. The bones
// stay at -1 until setup looks them up, and each later setup overwrites them.
SVertexBone CCrawler::mouthVertex = {};
int CCrawler::R_Arm_Fore_Hand_Finger2_LowerBone = -1;
int CCrawler::L_Arm_Fore_Hand_Finger2_LowerBone = -1;
int CCrawler::R_Leg_Fore_Foot_Toe1_UpperBone = -1;
int CCrawler::L_Leg_Fore_Foot_Toe1_UpperBone = -1;
int CCrawler::Hip_HindBone = -1;
int CCrawler::Shoulder_ForeBone = -1;
int CCrawler::R_Arm_Fore_LowerBone = -1;
int CCrawler::L_Arm_Fore_LowerBone = -1;
int CCrawler::Head_2Bone = -1;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kCrawlerHitPoints = 200.0f;
constexpr float kBurningDeath = 3.5f;
constexpr float kSlowSpeed = 1.8f, kFastSpeed = 8.0f;
constexpr float kRootScale = 0.75f;
// Measured along the body's forward axis from the body's origin, not from the mouth.
constexpr float kBreathReach = 11.0f;
// Seconds between the start of the breath effect and the first damage test, so the flame is seen
// before it hurts.
constexpr float kBreathDelay = 0.4f;
// The AI timer that holds back a second flinch.
constexpr int kCrawlerFlinchTimer = 4;

}  // namespace

CCrawler::CCrawler() {
    radius = 2.5f;
    height = 5.1f;
    creatureConstruct(*this, kCrawlerHitPoints, "ENEMY_CRAWLER.dfm", kBloodGreen);
    // Must be zero before set-up too, because the destructor treats a nonzero value as a running
    // effect to kill.
    breathEffect = 0;
    creatureMaterial(burntMaterial, "inferno.tif");
}

CCrawler::~CCrawler() {
    // The effect is held only by its handle here, so it is stopped with its owner.
    if (breathEffect) killEffect(breathEffect);
}

// Answers 0 while there is no model, so callers need no test of their own.
int CCrawler::motionState() const { return model.model ? model.getCurState() : 0; }

void CCrawler::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CCrawler::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    R_Arm_Fore_Hand_Finger2_LowerBone = creatureFindBone(*this, "R_Arm_Fore_Hand_Finger2_Lower");
    L_Arm_Fore_Hand_Finger2_LowerBone = creatureFindBone(*this, "L_Arm_Fore_Hand_Finger2_Lower");
    R_Leg_Fore_Foot_Toe1_UpperBone = creatureFindBone(*this, "R_Leg_Fore_Foot_Toe1_Upper");
    L_Leg_Fore_Foot_Toe1_UpperBone = creatureFindBone(*this, "L_Leg_Fore_Foot_Toe1_Upper");
    Hip_HindBone = creatureFindBone(*this, "Hip_Hind");
    Shoulder_ForeBone = creatureFindBone(*this, "Shoulder_Fore");
    R_Arm_Fore_LowerBone = creatureFindBone(*this, "R_Arm_Fore_Lower");
    L_Arm_Fore_LowerBone = creatureFindBone(*this, "L_Arm_Fore_Lower");
    Head_2Bone = creatureFindBone(*this, "Head_2");
    // Depends on Head_2Bone, so it has to follow that lookup. The point is used both to place the
    // breath effect and to start its damage sweep.
    mouthVertex = creatureOneBoneVertex(Head_2Bone, 0.0f, -0.31572f, 0.29516f);
    model.setToMotion();

    bodyState = 0;
    attackVector = CVector(0, 0, 0);
    hitPoints = maxHitPoints = kCrawlerHitPoints;
    breathReady = 0;
    creatureSetupValues(*this, 64.0f);
    knockSpeed = 0.0f;
    knockDirection = deathSpot = CVector(0, 0, 0);
    burnTime = sonicTimer = 0.0f;
    breathEffect = 0;
    cacheEffect(kFireBreathFxFilename);
    // On failure the burnable bones are not registered and the caller gets false.
    if (!CCharacter::setup(errorText, cacheList)) return false;
    creatureAddBurnableBone(*this, Hip_HindBone);
    creatureAddBurnableBone(*this, Shoulder_ForeBone);
    creatureAddBurnableBone(*this, R_Arm_Fore_LowerBone);
    creatureAddBurnableBone(*this, L_Arm_Fore_LowerBone);
    creatureMaterial(burntMaterial, "inferno.tif");
    burntMaterial.cache();
    return true;
}

void CCrawler::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CCrawler::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    // A crawler that is spawned again must not keep the burn of its earlier life, since burnTime
    // sets the strength of the burnt overlay.
    burnTime = 0.0f;
}

// --- the frame -----------------------------------------------------------------------------

void CCrawler::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    // Called before the corpse test so that gore parts keep moving after death; the short path
    // below waits until they are done.
    const int goreUnderWay = processGoreParts(dt);
    // A settled corpse needs no simulation: from here on the frame only darkens it. burnTime stops
    // at 10, so 9.99 plus a step of 0.02 gives 10 and not 10.01.
    if (getDeadState() == 2 && !goreUnderWay && poolMe && isOnGround()) {
        burnTime = burnTime + dt < 10.0f ? burnTime + dt : 10.0f;
        return;
    }
    // The head moves while the flame burns, so the effect is carried along with the mouth every
    // frame.
    if (breathEffect && isEffectActive(breathEffect)) setEffectPosition(breathEffect, creatureVertexWorld(*this, mouthVertex));
    // A quarter turn per second, scaled to the frame: a step of 0.02 allows about 0.031 radians.
    turnRate = kPi * 0.5f * dt;
    // Can start a death, so it runs before the simulation reads the motion state.
    bodyState = getBodyState(dt);
    decrementTimer(breathDamageDelay, dt);
    decrementTimer(sonicTimer, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    // The frame's movement has been used up by now; clearing both keeps it from being applied
    // again in the next frame.
    if (model.model) model.displacement = CVector(0, 0, 0);
    moveDelta = CVector(0, 0, 0);
}

void CCrawler::handleRegularSim(float dt, int state) {
    creatureControlOwner(
        *this, dt, kCrawlerStand, [&] { processControls(state, dt); }, [&] { processAI(state, dt); });
    // Gravity and knock-back are added before collision detection so that the tested move includes
    // them.
    addGravity(dt, 4.0f);
    creatureKnockBack(*this, knockSpeed, knockDirection, dt);
    collisionOff = 1;
    handleCollisionDetection(state, dt);
    applyDeltaHeading();
    // The crawler reacts to no motion event; its model is drawn at 0.75.
    creatureAnimate(*this, dt, [](int) {}, kRootScale);
}

void CCrawler::processAI(int state, float dt) {
    aiThinking = 0;
    // While an attack, a flinch or a death holds the body, no new decision is made. The controls
    // are still handled unless a position is being held.
    if (!shouldProcessAI(state, dt)) {
        if (!holdPosActive) processControls(state, dt);
        return;
    }
    // The goal comes first because getDesiredDestination switches on it, and may itself change it,
    // for example to relaxed when the victim is gone.
    getDesiredGoal(dt);
    getDesiredDestination(dt);

    // Clears old presses and turns before faceVictim, tryToAttack and the path finder write new
    // ones.
    controls.reset();
    // Works on a copy, so that an ignored hero can be blanked out for this frame's decisions
    // without altering victimInfo. A scripted victim overrides the ignoring.
    aiVictimInfo = victimInfo;
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        desiredDestination = location.pos();
        goal = kGoalRelaxed;
    }
    auto faceVictim = [this] {
        // Turns below 0.05 are dropped, which stops the body from twitching around its target. A
        // zero turn also counts as "not turning" in the test further down.
        rotateToFace(aiVictimInfo.victim->location.pos());
        if (std::fabs(controls.turn) < 0.05f) controls.turn = 0.0f;
    };
    if (goal == kGoalRelaxed) {
        // A relaxed crawler turns to its victim only while it holds a position.
        if (aiVictimInfo.victim && aiTimers[kUnresetTimer] > 0.0f) faceVictim();
    } else {
        if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victimStatus == 1) tryToAttack();
        pathQuery.dest = desiredDestination;
        bool moving = true;
        // An unset destination, or a path search that answers -1, ends in the relaxed goal below.
        // A leftover pathTarget keeps the search running even when the destination is already
        // close.
        if (creatureIsUnset(desiredDestination)) {
            moving = false;
        } else if (!atDest(desiredDestination, calculateAtDestDist(), 3.0f) || isDisplacementSignificant(pathTarget)) {
            if (pathFind(goal == kGoalFallBack || goal == kGoalEvading, 0.1f) == -1) moving = false;
        } else {
            pathTarget = CVector(0, 0, 0);
        }
        // Steering along the path has priority; the victim is faced only if the path finder asked
        // for no turn.
        if (aiVictimInfo.victim && controls.turn == 0.0f) faceVictim();
        if (!moving) goal = kGoalRelaxed;
        // With no path step to follow, the crawler turns fully to its victim, this time without
        // the small-turn cut-off.
        if (!isDisplacementSignificant(pathTarget) && aiVictimInfo.victim)
            rotateToFace(aiVictimInfo.victim->location.pos());
    }
    processControls(motionState(), dt);
}

bool CCrawler::shouldProcessAI(int state, float dt) {
    // The Own rows are the states served by the callback below. A new Own row without a case of
    // its own lands in the default branch, where checkForDamage answers false for a state it does
    // not know.
    static constexpr SThinkState kStates[] = {
        {kCrawlerStand, EThink::Think, kPi * 0.5f},
        {kCrawlerSwipeA, EThink::Own},
        {kCrawlerSwipeB, EThink::Own},
        {kCrawlerHeadStrike, EThink::Own},
        {kCrawlerBreath, EThink::Own},
        {kCrawlerHurtWalking, EThink::Busy},
        {kCrawlerHurt, EThink::Busy},
        {kCrawlerDyingA, EThink::Busy},
        {kCrawlerDyingB, EThink::Busy},
        {kCrawlerDyingC, EThink::Busy},
        {kCrawlerSonic, EThink::Own},
    };
    return creatureMayThink(*this, state, dt, kStates, [this](int s) {
        switch (s) {
            case kCrawlerBreath: handleFireAttack(s); break;
            case kCrawlerSonic: handleSonicDamage(); break;
            default: {  // the swipes and the head strike
                const float z = creatureZone(*this);
                // The blow can land only in this part of the animation, and it is tested on each
                // frame that falls inside it.
                if (z >= 1.0f && z <= 2.0f) checkForDamage(s, 0);
                break;
            }
        }
    });
}

void CCrawler::handleFireAttack(int state) {
    const float z = creatureZone(*this);
    // Must come before the damage test: starting the effect sets breathDamageDelay to 0.4, so the
    // sweep cannot hit in the same frame. At steps of 0.02 it waits about 20 frames. The damage
    // window runs on to position 3, past the last chance to start the flame.
    if (z >= 1.0f && z <= 2.0f) createSpecialEffects();
    if (z >= 1.0f && z <= 3.0f && breathDamageDelay <= 0.0f) checkForDamage(state, 0);
}

void CCrawler::createSpecialEffects() {
    // This is called on every frame of the window, so a running flame must block a second one.
    if (breathEffect && isEffectActive(breathEffect)) return;
    // The earned breath is spent here and not at the button press, so a breath broken off before
    // its flame starts can be tried again.
    breathReady = 0;
    const CVector mouth = creatureVertexWorld(*this, mouthVertex);
    breathEffect = startEffect(kFireBreathFxFilename, mouth, dirMat.xformB2I(CVector(0, 0, 1)), CVector(0, 0, 0),
                               CVector(0, 0, 0), 1.0f);
    breathDamageDelay = kBreathDelay;
}

// Builds a blow and a test volume for the current state and hands both to the scene. Answers true
// only if somebody was damaged.
bool CCrawler::checkForDamage(int state, int) {
    CCollisionInfo q;
    SDamageInfo blow;
    switch (state) {
        case kCrawlerSwipeA:
        case kCrawlerSwipeB:
            blow = creatureBlow(*this, kDamageMelee, fRand(5.0f, 10.0f));
            q.setupSphere(creatureBoneWorld(*this, L_Arm_Fore_Hand_Finger2_LowerBone), 2.5f);
            break;
        case kCrawlerHeadStrike:
            blow = creatureBlow(*this, kDamageGeneric, fRand(5.0f, 10.0f));
            q.setupSphere(creatureBoneWorld(*this, Head_2Bone), 3.0f);
            break;
        case kCrawlerBreath: {
            const CVector mouth = creatureVertexWorld(*this, mouthVertex);
            // Runs from the mouth to a point 11 ahead of the body's origin, so it slopes to the
            // origin's height. With the mouth 3 ahead and 2 up, the sweep in the body frame is 8
            // forward and 2 down.
            const CVector sweep = creatureBodyToWorld(*this, CVector(0, 0, kBreathReach)) - mouth;
            blow = creatureBlow(*this, kDamageGeneric, fRand(10.0f, 15.0f));
            // Replaces the blow's own attack vectors, so the hit is pushed along the flame.
            blow.attackVectorA = blow.attackVectorB = sweep;
            q.setupMovingSphere(mouth, 2.5f, sweep);
            break;
        }
        default: return false;
    }
    q.ignoreActor(this);
    q.ignoreActorType("!CMainCharacter");
    // A miss changes nothing: it neither earns a breath nor touches the evade timer.
    if (gSet->damageActors(q, blow) <= 0) return false;
    aiTimers[kEvadeTimer] = fRand(2.0f * evasiveness, 3.0f * evasiveness);
    // Only a landed swipe earns the breath; a head strike or the breath itself does not.
    if (state == kCrawlerSwipeA || state == kCrawlerSwipeB) breathReady = 1;
    return true;
}

// --- goals and destinations ------------------------------------------------------------

void CCrawler::getDesiredGoal(float dt) {
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    // A sensed victim overrides the earlier goal, including falling back: chase at status 2,
    // attack at any other status. The switch then works on this new goal.
    if (v.victim) goal = v.victimStatus == 2 ? kGoalChase : kGoalAttack;
    switch (goal) {
        case kGoalRelaxed:
            if (creaturesIgnoreHero() && !getPatrolStatus() && !scriptVictim) break;
            if (v.victim && v.victimStatus == 2) {
                resetPatrolPoints();
                goal = kGoalChase;
            } else if (v.victim && v.victimStatus == 1) {
                goal = kGoalAttack;
            }
            break;
        // The crawler walks no patrol and returns to no post; both goals simply become relaxed.
        case kGoalPatrol:
        case kGoalReturnToPost: goal = kGoalRelaxed; break;
        case kGoalSearch:
        case kGoalSearchArea: goal = v.victim && v.victimStatus == 1 ? kGoalChase : kGoalRelaxed; break;
        case kGoalChase:
        case kGoalAttack:
            creatureChaseOrAttackGoal(*this);
            break;
        case kGoalFallBack:
        case kGoalEvading:
            if (aiTimers[kEvadeTimer] <= 0.0f) goal = kGoalRelaxed;
            break;
        default: break;
    }
}

void CCrawler::getDesiredDestination(float) {
    // Kept from the last frame, so the evading cases can tell whether a destination was already
    // chosen.
    const CVector previous = desiredDestination;
    const CVector own = location.pos();
    const SVictimInfo& v = victimInfo;
    if (holdPosFlag) {
        // Keeping this timer running is what lets a relaxed crawler go on facing its victim in
        // processAI.
        aiTimers[kUnresetTimer] = fRand(30.0f, 60.0f);
        desiredDestination = own;
        return;
    }
    switch (goal) {
        case kGoalRelaxed: desiredDestination = own; break;
        case kGoalChase:
        case kGoalAttack:
            if (!v.victim) {
                desiredDestination = own;
                goal = kGoalRelaxed;
            } else if (v.victimDistance > getAttackRange()) {
                CVector p = v.victim->location.pos();
                // Uses the floor under the victim, so a jumping victim still gives a point that
                // can be walked to.
                p.y = v.victim->getFloorHeight();
                desiredDestination = p;
            } else {
                // Within range it stops where it is and leaves the rest to tryToAttack.
                desiredDestination = own;
            }
            break;
        case kGoalFallBack:
            say(kVoiceAmbient);
            // A point is sought only if no destination was set. If none is found the wait is
            // halved, for example from 3 seconds to 1.5, so the crawler is soon free again.
            if (creatureIsUnset(previous) && !tryToEvade()) aiTimers[kEvadeTimer] *= 0.5f;
            // Falling back lasts for this one step; evading then carries on with the chosen point.
            goal = kGoalEvading;
            break;
        case kGoalEvading:
            if (creatureIsUnset(previous) ||
                (aiTimers[kEvadeTimer] <= 0.0f && atDest(previous, calculateAtDestDist(), height)))
                goal = kGoalRelaxed;
            break;
        default: break;
    }
}

// --- attacks, controls, evading -------------------------------------------------------------

bool CCrawler::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    if (!victim || aiVictimInfo.victimStatus != 1) return false;
    const bool heads = randBool(0.5f);
    const CVector at = victim->location.pos();
    if (!isFacingVictim(at, 5.0f)) return false;
    const float d = aiVictimInfo.victimDistance;
    const float r = getAttackRange();
    if (d <= r) {
        // The sweep runs a unit above the feet: on one floor it would meet the floor.
        if (!creatureAttackLineClear(*this, at, 1.0f)) return false;
        pressButton(controls, heads ? 8 : 10);
        say(5);
    } else if (breathReady && d >= 1.5f * r && d <= 2.0f * r) {
        pressButton(controls, 9);
        say(22);
    } else {
        return false;
    }
    // One id is drawn for the whole attack, although its damage may be tested on many frames.
    currentAttackId = SDamageInfo::getNextAttackId();
    // A blow that lands replaces this with a longer wait, 2 to 3 times evasiveness.
    aiTimers[kEvadeTimer] = fRand(1.5f * evasiveness, 2.0f * evasiveness);
    return true;
}

void CCrawler::processControls(int, float dt) {
    const bool turning = creatureWalk(*this, kSlowSpeed, kFastSpeed, dt);
    int state;
    // Attack buttons are looked at before movement, so an attack wins over walking or turning in
    // the same frame.
    if (takeButton(controls, 8)) {
        state = kCrawlerSwipeA;
    } else if (takeButton(controls, 10)) {
        state = kCrawlerSwipeB;
    } else if (takeButton(controls, 9)) {
        state = kCrawlerBreath;
    } else if (turning) {
        state = kCrawlerWalk;
    } else {
        // Without a turn, the crawler walks until it is close enough to its destination, then
        // stands.
        state = atDest(desiredDestination, calculateAtDestDist(), height) ? kCrawlerStand : kCrawlerWalk;
        say(kVoiceAmbient);
    }
    setState(state);
}

bool CCrawler::tryToEvade() {
    CVector point;
    if (creatureEvadePoint(*this, 10.0f, 0.0f, &point)) {
        desiredDestination = point;
        return true;
    }
    // On failure the crawler stays where it is, and the false answer makes the caller shorten the
    // evade timer.
    desiredDestination = location.pos();
    return false;
}

// --- hurt and death ------------------------------------------------------------------------

void CCrawler::getHurt(SDamageInfo& damage) {
    // Saved before the base class runs, because the type in the damage record can come back as
    // refused.
    const int type = damage.damageType;
    // A crawler out of view ignores hits other than stakes, explosions and sonic ones.
    if (!wasVisible() && type != kDamageStake && type != kDamageExplosion && type != kDamageSonic) return;
    CCharacter::getHurt(damage);
    if (damage.damageType == kDamageRefused || damage.attacker == this || getDeadState() != 0) return;
    // A sonic hit takes no health here. It starts a stagger of 2 to 3 seconds that
    // handleSonicDamage ends with death; a second hit during it does not restart the timer.
    if (type == kDamageSonic) {
        if (motionState() != kCrawlerSonic && hitPoints > 0.0f) {
            setState(kCrawlerSonic);
            sonicTimer = fRand(2.0f, 3.0f);
        }
        return;
    }
    // The crawler takes the amount without stopping the hit: bullets pass on.
    damage.appliedAmount = damage.amount;
    damage.notifyAttacker(this);
    creatureSprayBlood(*this, damage);
    hitPoints -= damage.amount;
    // Done before the death test, so that a killing blow can also set the body alight.
    creatureCatchFire(*this, damage);
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        setupDying(damage);
        return;
    }
    say(kVoiceHurt);
    // The timer keeps rapid hits from holding the crawler in one flinch after another. Fire hurts
    // without any flinch or knock-back.
    if (aiTimers[kCrawlerFlinchTimer] <= 0.0f && type != kDamageFire) {
        aiTimers[kCrawlerFlinchTimer] = fRand(0.25f, 1.0f);
        knockSpeed = fRand(8.0f, 10.0f);
        knockDirection = creatureKnockDirection(*this, damage.attackVectorA, knockSpeed);
        setState(getHowImPositioned() == 2 ? kCrawlerHurt : kCrawlerHurtWalking);
    }
}

void CCrawler::dieNow(SDamageInfo& damage) {
    if (damage.damageType == kDamageFire) dying = 1;
    if (breathEffect) killEffect(breathEffect);
    // Silences a cry still playing so that the death cry is not mixed with it.
    if (lastVoiceHandle && gSound->isSfxActive(lastVoiceHandle)) shutUp();
    say(kVoiceDie);
    const int r = iRand(1, 3);
    setState(r == 1 ? kCrawlerDyingA : r == 2 ? kCrawlerDyingB : kCrawlerDyingC);
    deathSpot = location.pos();
    const CVector ahead = creatureBodyToWorld(*this, CVector(0, 0, 10.0f));
    // The body is turned to lie along the world's x axis, on the side it already leans to. At x 20
    // with the point ahead at x 26, deathSpot.x becomes 25; with that point at x 14 it becomes 15.
    deathSpot.x += ahead.x > location.x ? 5.0f : -5.0f;
    deltaHeading = delta2Orient(dirMat.xformI2B(deathSpot - location.pos())).y;
}

void CCrawler::handleSonicDamage() {
    // Called while the stagger state plays; the timer itself is counted down in process.
    if (sonicTimer > 0.0f) return;
    hitPoints = 0.0f;
    SDamageInfo d = creaturePlainDeath(*this, kDamageSonic);
    setupDying(d);
}

int CCrawler::getBodyState(float) {
    // Burned long enough, the creature dies of the fire: a fire death leaves no blood pool.
    const int type = creatureDeathDue(*this, motionState(), kCrawlerDyingA, kCrawlerDeadC, kBurningDeath);
    // A negative answer means that no death is due; otherwise it is the damage type to die of.
    if (type >= 0) {
        SDamageInfo d = creaturePlainDeath(*this, type);
        setupDying(d);
    }
    return 0;
}

int CCrawler::getDeadState() {
    const int state = motionState();
    return creatureDeadState(*this, state == kCrawlerDeadA || state == kCrawlerDeadB || state == kCrawlerDeadC, true);
}

// --- small operations, voice, drawing ----------------------------------------------------

int CCrawler::getAlliance(CCharacter* other) { return creatureAlliance(other); }

int CCrawler::getHowImPositioned() {
    const int state = motionState();
    // Both walking states count as 0, so a hit during a walking flinch picks the walking flinch
    // again; any other state counts as 2.
    return state == kCrawlerWalk || state == kCrawlerHurtWalking ? 0 : 2;
}

void CCrawler::say(int voice) { creatureSay(*this, voice, "ene_crawler", 2, 4); }

// The caller's buffer must hold at least 32 characters.
void CCrawler::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-BIG"); }

bool CCrawler::collideWithMe(CCollisionInfo& q) { return CCharacter::collideWithMe(q); }

bool CCrawler::render() { return creatureRender(*this); }

bool CCrawler::renderTransparent() {
    // The overlay grows with the burn: a burnTime of 5 gives 0.5, and the limit of 10 in process
    // keeps a corpse at 1 or less.
    if (creatureDrawnThisFrame(*this) && onFire) creatureRenderOverlay(*this, burntMaterial, burnTime / 10.0f, 0, false);
    return false;
}
