// The piranha: construction, set-up, archive and spawn; the frame; the AI
// with its destination and steering written out, the bite and the run off
// after it, the door bump; hurt with knock-back on every hit, the sonic
// stagger, burning and death; voice and drawing.
#include "enemies/piranha/piranha.h"

#include <cmath>
#include <cstdio>

#include "enemies/frame/creature.h"
#include "game/imports/gameimports.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"

ACTOR_TYPE_DEFINE(CPiranha, CCharacter, 1);

int CPiranha::Hip_MidBone = -1;
int CPiranha::Head_3Bone = -1;
int CPiranha::Head_2Bone = -1;
int CPiranha::R_Leg_Fore_LowerBone = -1;
int CPiranha::L_Leg_Fore_LowerBone = -1;
int CPiranha::R_Leg_Mid_LowerBone = -1;
int CPiranha::L_Leg_Mid_LowerBone = -1;
SVertexBone CPiranha::mouthVertex = {};
CMaterial CPiranha::burntMaterial;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kPiranhaHitPoints = 10.0f;
constexpr float kSonicSeconds = 3.0f;
constexpr float kBurningDeath = 3.5f;
constexpr float kBiteRadius = 3.0f;

}  // namespace

CPiranha::CPiranha() {
    creatureConstruct(*this, kPiranhaHitPoints, "enemy_piranha.dfm", kBloodGreen);
    radius = 1.25f;
    height = 2.6f;
    victimHeight = 200.0f;
    creatureMaterial(burntMaterial, "inferno.tif");
}

CPiranha::~CPiranha() = default;

int CPiranha::motionState() const { return model.model ? model.getCurState() : 0; }

void CPiranha::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CPiranha::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    Hip_MidBone = creatureFindBone(*this, "Hip_Mid");
    Head_3Bone = creatureFindBone(*this, "Head_3");
    Head_2Bone = creatureFindBone(*this, "Head_2");
    R_Leg_Fore_LowerBone = creatureFindBone(*this, "R_Leg_Fore_Lower");
    L_Leg_Fore_LowerBone = creatureFindBone(*this, "L_Leg_Fore_Lower");
    R_Leg_Mid_LowerBone = creatureFindBone(*this, "R_Leg_Mid_Lower");
    L_Leg_Mid_LowerBone = creatureFindBone(*this, "L_Leg_Mid_Lower");
    mouthVertex = creatureOneBoneVertex(Head_2Bone, -0.0243508f, -0.911055f, 1.38404f);
    model.setToMotion();
    bodyState = 0;
    evadePending = 0;
    attackVector = CVector(0, 0, 0);
    hitPoints = kPiranhaHitPoints;
    creatureSetupValues(*this, 64.0f);
    knockSpeed = 0.0f;
    knockDirection = CVector(0, 0, 0);
    burnTime = sonicTimer = 0.0f;
    if (!CCharacter::setup(errorText, cacheList)) return false;
    addBoneToBoneFireList(Hip_MidBone);
    addBoneToBoneFireList(Head_3Bone);
    creatureMaterial(burntMaterial, "inferno.tif");
    burntMaterial.cache();
    return true;
}

void CPiranha::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CPiranha::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    lastDestination = at.pos();
}

// --- the frame -----------------------------------------------------------------------------

void CPiranha::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    const int goreUnderWay = processGoreParts(dt);
    if (getDeadState() == 2 && !goreUnderWay && poolMe && isOnGround()) {
        burnTime = burnTime + dt < 10.0f ? burnTime + dt : 10.0f;
        return;
    }
    turnRate = 2.0f * kPi * dt;
    bodyState = getBodyState(dt);
    decrementTimer(sonicTimer, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    moveDelta = CVector(0, 0, 0);
}

void CPiranha::handleRegularSim(float dt, int state) {
    softBodyState = requestedSoftBodyState;
    creatureControlOwner(
        *this, dt, kPiranhaStand, [&] { processControls(); }, [&] { processAI(state, dt); });
    if (aiThinking) findSomethingToLookAt(dt, nullptr, nullptr);
    else findSomethingToLookAt(dt, nullptr, victimInfo.victim);
    addGravity(dt, 4.0f);
    creatureKnockBack(*this, knockSpeed, knockDirection, dt);
    collisionOff = 1;
    handleCollisionDetection(state, dt);
    applyDeltaHeading();
    creatureAnimate(*this, dt, [](int) {});
}

void CPiranha::faceVictimOfCopy() {
    rotateToFace(aiVictimInfo.victim->location.pos());
    if (std::fabs(controls.turn) < 0.05f) controls.turn = 0.0f;
}

void CPiranha::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        if (!holdPosActive) processControls();
        return;
    }
    getDesiredGoal(dt);
    const CVector previous = desiredDestination;
    const CVector own = location.pos();
    const SVictimInfo& v = victimInfo;
    switch (goal) {
        case kGoalRelaxed: desiredDestination = own; break;
        case kGoalChase:
        case kGoalAttack:
            if (!v.victim) {
                desiredDestination = own;
                goal = kGoalRelaxed;
            } else if (v.victimDistance > getAttackRange()) {
                CVector p = v.victim->location.pos();
                p.y = v.victim->getFloorHeight();
                desiredDestination = p;
            } else {
                desiredDestination = own;
            }
            break;
        case kGoalEvading:
            if (bumpedFlag) desiredDestination = lastDestination;
            else if (creatureIsUnset(previous) && !tryToEvade()) desiredDestination = own;
            break;
        default: break;
    }

    controls.reset();
    aiVictimInfo = victimInfo;
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        if (goal == kGoalChase || goal == kGoalAttack) {
            desiredDestination = own;
            goal = kGoalRelaxed;
        }
    }
    if (goal == kGoalRelaxed) {
        if (aiVictimInfo.victim) faceVictimOfCopy();
    } else {
        if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victimStatus == 1) tryToAttack();
        pathQuery.dest = desiredDestination;
        bool moving = true;
        if (creatureIsUnset(desiredDestination)) {
            moving = false;
        } else if (!atDest(desiredDestination, calculateAtDestDist(), 3.0f) || isDisplacementSignificant(pathTarget)) {
            if (pathFind(goal == kGoalEvading, 0.1f) == -1) moving = false;
        } else {
            pathTarget = CVector(0, 0, 0);
        }
        if (aiVictimInfo.victim && goal != kGoalEvading && controls.turn == 0.0f) faceVictimOfCopy();
        if (!moving) goal = kGoalRelaxed;
    }
    processControls();
}

void CPiranha::processControls() {
    if (holdPosActive) {
        if (controls.buttons[3].state == 1 || goal == kGoalPatrol) controls.move = 0.25f;
        if (burning) controls.move = 0.5f;
    }
    int state;
    if (takeButton(controls, 2)) {
        say(5);
        state = kPiranhaBiteB;
    } else if (takeButton(controls, 7)) {
        evadePending = 1;
        state = kPiranhaBite;
    } else {
        state = atDest(desiredDestination, calculateAtDestDist(), 3.0f) ? kPiranhaStand : kPiranhaWalk;
    }
    setState(state);
}

bool CPiranha::shouldProcessAI(int state, float dt) {
    if (burning) {
        setOnFireByBone(10.0f * dt);
        alertAllies(30.0f);
    }
    // Swimming and any later state think.
    static constexpr SThinkState kStates[] = {
        {kPiranhaStand, EThink::Think, kPi},
        {kPiranhaBite, EThink::Own},
        {kPiranhaBiteB, EThink::Own},
        {kPiranhaHurt, EThink::Busy},
        {kPiranhaSonic, EThink::Own},
        {kPiranhaDyingA, EThink::Busy},
        {kPiranhaDyingB, EThink::Busy},
        {kPiranhaDyingC, EThink::Busy},
    };
    return creatureMayThink(*this, state, dt, kStates, [this](int s) {
        switch (s) {
            case kPiranhaBite: {
                const float z = creatureZone(*this);
                if (z > 1.0f && z <= 2.0f) checkForDamage(s, 0);
                break;
            }
            case kPiranhaBiteB: checkForDamage(s, 0); break;
            default:  // the convulsion
                if (sonicTimer <= 0.0f) {
                    hitPoints = 0.0f;
                    startDying(creaturePlainDeath(*this, kDamageSonic));
                }
                break;
        }
    });
}

// --- goals, the bite, evading ------------------------------------------------------------

void CPiranha::getDesiredGoal(float dt) {
    creatureSenseHero(*this, dt);
    const CVector d = desiredDestination - lastDestination;
    if (bumpedFlag && (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)) {
        goal = kGoalEvading;
        resetVictimInfo();
        return;
    }
    const SVictimInfo& v = victimInfo;
    switch (goal) {
        case kGoalRelaxed:
            if (!getPatrolStatus() && creaturesIgnoreHero() && !scriptVictim) break;
            say(kVoiceAmbient);
            if (v.victim) {
                resetPatrolPoints();
                goal = v.victimStatus == 1 ? kGoalAttack : kGoalChase;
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
            } else if (evadePending) {
                goal = kGoalEvading;
                desiredDestination = CVector(kUnsetPosition, kUnsetPosition, kUnsetPosition);
            } else {
                goal = kGoalAttack;
            }
            break;
        case kGoalEvading:
            say(kVoiceAmbient);
            if (atDest(desiredDestination, calculateAtDestDist(), 3.0f) || aiTimers[kEvadeTimer] <= 0.0f) {
                goal = kGoalAttack;
                bumpedFlag = 0;
            }
            break;
        default: break;
    }
}

bool CPiranha::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    if (!victim || aiVictimInfo.victimStatus != 1) return false;
    const CVector at = victim->location.pos();
    if (location.y - at.y > 1.0f) return false;
    if (!isFacingVictim(at, 5.0f)) return false;
    if (aiVictimInfo.victimDistance > getAttackRange()) return false;
    if (!creatureAttackLineClear(*this, at)) return false;
    pressButton(controls, 7);
    currentAttackId = SDamageInfo::getNextAttackId();
    attackVoiceHandle = startSfx("ene_piranha-bite-attack.wav");
    aiTimers[kEvadeTimer] = fRand(2.0f, 3.0f);
    return true;
}

bool CPiranha::tryToEvade() {
    evadePending = 0;
    CVector point;
    if (creatureEvadePoint(*this, fRand(7.0f, 12.0f), 0.1f, &point)) {
        desiredDestination = point;
        return true;
    }
    desiredDestination = location.pos();
    return false;
}

bool CPiranha::checkForDamage(int state, int) {
    if (state != kPiranhaBite && state != kPiranhaBiteB) return false;
    SDamageInfo blow = creatureBlow(*this, kDamageGeneric, fRand(1.0f, 3.0f));
    if (!creatureHitSphere(*this, creatureVertexWorld(*this, mouthVertex), kBiteRadius, blow)) return false;
    aiTimers[kEvadeTimer] = fRand(2.0f, 2.5f);
    setState(kPiranhaStand);
    return true;
}

// --- hurt and death ------------------------------------------------------------------------

void CPiranha::startDying(const SDamageInfo& damage) {
    if (damage.damageType == kDamageFire) dying = 1;
    if (bodyState != 0 || creatureSfxPlays(lastVoiceHandle)) shutUp();
    say(kVoiceDie);
    const int r = iRand(1, 3);
    setState(r == 1 ? kPiranhaDyingA : r == 2 ? kPiranhaDyingB : kPiranhaDyingC);
}

int CPiranha::getBodyState(float) {
    if (burnTime >= kBurningDeath) hitPoints = 0.0f;
    const int state = motionState();
    if ((state < kPiranhaDyingA || state > kPiranhaDeadC) && hitPoints <= 0.0f)
        startDying(creaturePlainDeath(*this, kDamageGeneric));
    return 0;
}

void CPiranha::getHurt(SDamageInfo& damage) {
    const int type = damage.damageType;
    if (!creatureHurtReaches(*this, damage)) return;
    if (type == kDamageSonic) {
        if (motionState() != kPiranhaSonic) {
            setState(kPiranhaSonic);
            sonicTimer = kSonicSeconds;
        }
        return;
    }
    creatureTakeHit(*this, damage);
    knockSpeed = fRand(20.0f, 25.0f);
    knockDirection = creatureKnockDirection(*this, damage.attackVectorA, knockSpeed);
    if ((type == kDamageFire || type == kDamageExplosion || damage.weaponType == 10) && !burning) {
        setOnFireByBone(damage.amount);
        aiTimers[kEvadeTimer] = 10.0f;
    }
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        startDying(damage);
        return;
    }
    say(kVoiceHurt);
    setState(kPiranhaHurt);
}

int CPiranha::getDeadState() {
    const int state = motionState();
    return creatureDeadStateWithBonus(*this, state == kPiranhaDeadA || state == kPiranhaDeadB || state == kPiranhaDeadC,
                                      0);
}

// --- small operations, voice, drawing ----------------------------------------------------

int CPiranha::getAlliance(CCharacter* other) { return creatureAlliance(other); }

void CPiranha::say(int voice) { saySomething(voice, "ene_piranha"); }

void CPiranha::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-SMALL"); }

bool CPiranha::collideWithMe(CCollisionInfo& q) { return CCharacter::collideWithMe(q); }

bool CPiranha::render() { return creatureRender(*this); }

bool CPiranha::renderTransparent() {
    if (creatureDrawnThisFrame(*this) && onFire) creatureRenderOverlay(*this, burntMaterial, burnTime / 10.0f, 0, false);
    return false;
}
