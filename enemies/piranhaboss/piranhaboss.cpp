// The piranha boss: construction, set-up, archive and spawn; the frame with
// the spiked ball, the mouth's fire worm, the buddies' tempo and the leg
// trails; the choice between spit and claw; the ball's hit; hurt only
// inside the motions' windows (sparks outside), with the bosses' fixed
// amounts, death; voice and drawing.
#include "enemies/piranhaboss/piranhaboss.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "effects/debris/debris.h"
#include "effects/fire/fire.h"
#include "effects/particles/particles.h"
#include "enemies/frame/bossrule.h"
#include "enemies/frame/creature.h"
#include "enemies/frame/huntframe.h"
#include "game/imports/gameimports.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

ACTOR_TYPE_DEFINE(CPiranhaBoss, CCharacter, 1);

const char* const CPiranhaBoss::kChargeFxFilename = "fireWorm.fx";
CMaterial CPiranhaBoss::hurtMaterial;
CPiranhaBoss* CPiranhaBoss::firstLive = nullptr;
SVertexBone CPiranhaBoss::mouthVertex = {};
SVertexBone CPiranhaBoss::toothVertex = {};
SVertexBone CPiranhaBoss::blurLegVertexMiddle1 = {};
SVertexBone CPiranhaBoss::blurLegVertexMiddle2 = {};
SVertexBone CPiranhaBoss::blurLegVertexRight1 = {};
SVertexBone CPiranhaBoss::blurLegVertexRight2 = {};
SVertexBone CPiranhaBoss::blurLegVertexLeft1 = {};
SVertexBone CPiranhaBoss::blurLegVertexLeft2 = {};

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBossHitPoints = 200.0f;
constexpr unsigned kConstructStripColour = 0xFFFFFFFFu, kStripColour = 0xDF6B21u;
constexpr float kConstructStripFade = 2400.0f, kStripFade = 500.0f;
// Below this depth the ball has left the arena.
constexpr float kLowestDepth = -25.0f;
constexpr unsigned kBallGlow = (249u << 16) | (216u << 8) | 30u;
constexpr int kBallTest = 99;

CVector unit(const CVector& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : CVector(0, 0, 0);
}

bool effectLive(uint32_t handle) { return handle && isEffectActive(handle); }

void killIfActive(uint32_t& handle) {
    if (effectLive(handle)) killEffect(handle);
}

// A point bound to two bones at half weight each.
SVertexBone twoBoneVertex(CCharacter& c, const char* a, CVector offsetA, const char* b, CVector offsetB) {
    SVertexBone v = creatureOneBoneVertex(creatureFindBone(c, a), offsetA.x, offsetA.y, offsetA.z);
    v.bones[0].weight = 0.5f;
    v.boneCount = 2;
    v.bones[1] = {creatureFindBone(c, b), 0.5f, offsetB.x, offsetB.y, offsetB.z};
    return v;
}

}  // namespace

CPiranhaBoss::CPiranhaBoss() {
    for (CMotionBlurStrip& s : blurStrips) s.reset(kConstructStripColour, kConstructStripFade);
    creatureConstruct(*this, kBossHitPoints, "BOSS_PIRANHA.dfm", kBloodGreen);
    radius = 2.0f;
    height = 4.5f;
    victimHeight = 200.0f;
    renderTransparentFlag = 1;
    projectileModel.setModelName("SPIKED_BALL.SMF");
    nextLive = firstLive;
    if (firstLive) firstLive->prevLive = this;
    firstLive = this;
}

CPiranhaBoss::~CPiranhaBoss() {
    endProjectile();
    killIfActive(mouthEffect);
    // A buddy's pointer to a boss that is gone would be read every frame.
    for (CPiranhaBoss* b = firstLive; b; b = b->nextLive)
        for (CCharacter*& buddy : b->buddies)
            if (buddy == this) buddy = nullptr;
    if (prevLive) prevLive->nextLive = nextLive;
    else firstLive = nextLive;
    if (nextLive) nextLive->prevLive = prevLive;
}

int CPiranhaBoss::motionState() const { return model.model ? model.getCurState() : 0; }

void CPiranhaBoss::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CPiranhaBoss::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    projectileModel.cache();
    for (const char* bone : {"L_Arm_Mid_Hand", "L_Leg_Fore_Foot_Toe1_Upper", "Spine_Mid", "L_Leg_Fore_Lower",
                             "L_Leg_Fore_Foot", "L_Leg_Fore_Foot_Toe2_Upper", "R_Leg_Hind_Lower", "R_Leg_Hind_Foot",
                             "R_Leg_Hind_Foot_Toe1_Upper", "R_Leg_Hind_Foot_Toe1_Lower", "L_Leg_Hind_Lower",
                             "L_Leg_Hind_Foot", "L_Leg_Hind_Foot_Toe1_Upper", "L_Leg_Hind_Foot_Toe1_Lower"})
        creatureFindBone(*this, bone);
    mouthVertex = creatureOneBoneVertex(creatureFindBone(*this, "Spine_Mid"), 0.00451496f, -0.430985f, 1.63729f);
    toothVertex = creatureOneBoneVertex(0, 0.231798f, -0.67508f, 1.43562f);
    initializePartInfo();
    model.setToMotion();

    bodyState = 0;
    searchPoints[0] = CVector(0, 0, 0);
    attackVector = CVector(0, 0, 0);
    hurtFlashTimer = 0.0f;
    creatureSetupValues(*this, 50.0f);
    cacheEffect(kChargeFxFilename);
    bossFlashMaterial(hurtMaterial);
    if (!CCharacter::setup(errorText, cacheList)) return false;
    maxHitPoints = hitPoints = kBossHitPoints;
    aiTimers[kAttackTimer] = fRand(3.0f, 8.0f);
    blurLegVertexMiddle1 = twoBoneVertex(*this, "L_Leg_Fore_Lower", CVector(0.00451678f, -0.194137f, -1.79518f),
                                         "L_Leg_Fore_Foot", CVector(0.00451725f, -0.179204f, -0.19025f));
    blurLegVertexMiddle2 =
        creatureOneBoneVertex(creatureFindBone(*this, "L_Leg_Fore_Foot_Toe2_Upper"), 0.00451811f, -0.046044f, 0.56021f);
    blurLegVertexRight1 = twoBoneVertex(*this, "R_Leg_Hind_Lower", CVector(0.313274f, -0.266077f, -1.81564f),
                                        "R_Leg_Hind_Foot", CVector(0.242977f, -0.134832f, -0.01106f));
    blurLegVertexRight2 =
        twoBoneVertex(*this, "R_Leg_Hind_Foot_Toe1_Upper", CVector(0.11895f, -0.136361f, -1.67835f),
                      "R_Leg_Hind_Foot_Toe1_Lower", CVector(0.238309f, -0.076932f, -0.0759001f));
    blurLegVertexLeft1 = twoBoneVertex(*this, "L_Leg_Hind_Lower", CVector(-0.263845f, -0.266076f, -1.81564f),
                                       "L_Leg_Hind_Foot", CVector(-0.19355f, -0.134832f, -0.01106f));
    blurLegVertexLeft2 = twoBoneVertex(*this, "L_Leg_Hind_Foot_Toe1_Upper", CVector(-0.0823f, -0.136503f, -1.6832f),
                                       "L_Leg_Hind_Foot_Toe1_Lower", CVector(-0.15878f, -0.088606f, -0.0615401f));
    for (CMotionBlurStrip& s : blurStrips) s.reset(kStripColour, kStripFade);
    return true;
}

void CPiranhaBoss::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CPiranhaBoss::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    initializePartInfo();
}

// --- the frame -----------------------------------------------------------------------------

void CPiranhaBoss::endProjectile() {
    projectileLive = false;
    killIfActive(projectileEffect);
    if (creatureSfxPlays(projectileSfx)) gameImports().killSfx(projectileSfx);
    projectileSfx = 0;
}

void CPiranhaBoss::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    const int goreUnderWay = processGoreParts(dt);
    if (effectLive(mouthEffect)) setEffectPosition(mouthEffect, creatureVertexWorld(*this, mouthVertex));
    if (!projectileLive && (effectLive(projectileEffect) || creatureSfxPlays(projectileSfx))) endProjectile();
    if (getDeadState() == 2 && !goreUnderWay && poolMe) return;
    turnRate = kPi * 0.5f * dt;
    bodyState = 0;
    decrementTimer(hurtFlashTimer, dt);
    decrementTimer(spitTimer, dt);
    decrementTimer(chargeEffectDelay, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    moveDelta = CVector(0, 0, 0);
    model.displacement = CVector(0, 0, 0);
    processBlurStrips(dt);
}

void CPiranhaBoss::handleRegularSim(float dt, int state) {
    creatureControlOwner(*this, dt, kPiranhaBossStand, [this] { chooseState(); }, [&] { processAI(state, dt); });
    if (aiThinking) findSomethingToLookAt(dt, kLookAtNothing, nullptr);
    else findSomethingToLookAt(dt, nullptr, victimInfo.victim);
    if (projectileLive) {
        projectileLife -= dt;
        if (projectileLife < 0.0f || projectilePos.z < kLowestDepth) {
            endProjectile();
        } else {
            projectilePos += projectileVelocity * dt;
            projectileOrient += CVector(2.0f * kPi * dt, 4.0f * kPi * dt, 0.0f);
            checkForDamage(state, kBallTest);
            if (effectLive(projectileEffect)) {
                setEffectPosition(projectileEffect, projectilePos);
                gSet->addGlowNextFrame(&projectilePos, 10.0f, kBallGlow, 0, 0, 0);
            }
        }
    }
    if (!buddies[0] || !buddies[1]) {
        setupBuddyList();
        projectileSpeedFactor = 1.0f;
    } else {
        const int dead = (buddies[0]->hitPoints <= 0.0f) + (buddies[1]->hitPoints <= 0.0f);
        projectileSpeedFactor = dead == 0 ? 0.5f : dead == 1 ? 0.75f : 1.0f;
    }
    addGravity(dt, 4.0f);
    handleCollisionDetection(state, dt);
    applyDeltaHeading();
    creatureAnimate(*this, dt, [this](int signal) {
        switch (signal) {
            case 700: fireProjectile(motionState()); break;
            case 900: vulnerable = true; break;
            case 950: vulnerable = false; break;
            default: break;
        }
    });
}

void CPiranhaBoss::setupBuddyList() {
    buddies[0] = buddies[1] = nullptr;
    CVorakActor* near[256];
    const int found = gSet->findActorsInVicinity(location.pos(), 100.0f, near, 256, "CPiranhaBoss");
    int taken = 0;
    for (int i = 0; i < found && taken < 2; ++i) {
        if (near[i] == this) continue;
        auto* c = static_cast<CCharacter*>(actorCast(near[i], CCharacter::registryEntry.nameHash));
        if (c) buddies[taken++] = c;
    }
}

bool CPiranhaBoss::shouldProcessAI(int state, float dt) {
    static constexpr SThinkState kStates[] = {
        {kPiranhaBossClaw, EThink::Own},
        {kPiranhaBossWindUp, EThink::Own},
        {kPiranhaBossHold, EThink::Own},
        {kPiranhaBossFinish, EThink::Busy},
        {kPiranhaBossDying, EThink::Busy},
        {kPiranhaBossDead, EThink::Busy},
    };
    return creatureMayThink(*this, state, dt, kStates, [this](int s) { handleSpitAttack(s); });
}

void CPiranhaBoss::handleSpitAttack(int state) {
    if (chargeEffectDelay <= 0.0f && !mouthEffectStarted) createSpecialEffects(state);
    if (state == kPiranhaBossHold && spitTimer <= 0.0f) setState(kPiranhaBossFinish);
}

void CPiranhaBoss::createSpecialEffects(int) {
    if (effectLive(mouthEffect)) return;
    mouthEffect = startEffect(kChargeFxFilename, creatureVertexWorld(*this, mouthVertex),
                              dirMat.xformB2I(CVector(0, 0, 1)), CVector(0, 0, 0), CVector(0, 0, 0), 1.3f);
    mouthEffectStarted = true;
}

void CPiranhaBoss::chooseState() {
    controls.move = 0.0f;
    if (takeButton(controls, kPiranhaBossSpitButton)) setState(kPiranhaBossWindUp);
    else if (takeButton(controls, kPiranhaBossClawButton)) setState(kPiranhaBossClaw);
    else setState(kPiranhaBossReady);
}

void CPiranhaBoss::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        if (!holdPosActive) chooseState();
        return;
    }
    if (const CCharacter* hero = gHeroList[0]) {
        const CVector d = hero->location.pos() - location.pos();
        if (d * d <= guardDistance * guardDistance) chooseVictim(dt);
    }
    const SVictimInfo& v = victimInfo;
    if (v.victim) goal = kGoalAttack;
    switch (goal) {
        case kGoalSearch:
        case kGoalSearchArea: goal = kGoalChase; break;
        case kGoalRelaxed:
            if (!creaturesIgnoreHero() || scriptVictim) {
                say(kVoiceAmbient);
                if (v.victim) goal = kGoalAttack;
            }
            break;
        case kGoalPatrol:
        case kGoalFallBack:
        case kGoalEvading:
        case kGoalReturnToPost: goal = kGoalRelaxed; break;
        case kGoalChase:
        case kGoalAttack:
            if (!v.victim) {
                debugPrintf("%s is attacking, but he's got no victim!", name);
                goal = kGoalRelaxed;
            } else {
                goal = v.victimStatus == 0 ? kGoalRelaxed : kGoalAttack;
            }
            break;
        default: break;
    }
    desiredDestination = location.pos();
    huntControlsStart(*this, false);
    if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victim && aiVictimInfo.victimStatus == 1 &&
        aiTimers[kAttackTimer] <= 0.0f) {
        // Two living buddies double the wait.
        const int n = projectileSpeedFactor == 0.0f ? 1 : int(1.0f / projectileSpeedFactor);
        if (randBool(0.5f)) {
            pressButton(controls, kPiranhaBossSpitButton);
            aiTimers[kAttackTimer] = fRand(2.0f, 4.0f) * float(n);
        } else {
            pressButton(controls, kPiranhaBossClawButton);
            aiTimers[kAttackTimer] = fRand(2.0f, 3.5f) * float(n);
        }
        currentAttackId = SDamageInfo::getNextAttackId();
        say(5);
        chargeEffectDelay = 0.2f;
        spitTimer = 1.5f;
        mouthEffectStarted = false;
        // A ball still in flight is dropped; the frame stops its effect and sound.
        projectileLive = false;
    }
    if (goal != kGoalRelaxed && !isDisplacementSignificant(pathTarget) && aiVictimInfo.victim)
        rotateToFace(aiVictimInfo.victim->location.pos());
    chooseState();
}

// --- the ball ------------------------------------------------------------------------------

void CPiranhaBoss::fireProjectile(int state) {
    CCharacter* victim = victimInfo.victim;
    if (!victim) return;
    float speed = fRand(35.0f, 50.0f) * projectileSpeedFactor;
    if (state == kPiranhaBossClaw) speed += fRand(5.0f, 10.0f);
    searchPoints[0] = victim->boundsCentre;
    const CVector start = creatureVertexWorld(*this, toothVertex) + dirMat.xformB2I(CVector(0, -0.75f, 1.0f));
    const CVector direction = unit(searchPoints[0] - start);
    projectilePos = start;
    projectileOrient = delta2Orient(direction);
    projectileLife = fRand(2.0f, 2.5f);
    projectileVelocity = direction * speed;
    projectileLive = true;
    if (creatureSfxPlays(projectileSfx)) gameImports().killSfx(projectileSfx);
    projectileSfx = gSound->startSfx(this, "boss_piranha-fire-a-0?.wav", start);
    killIfActive(mouthEffect);
    if (!effectLive(projectileEffect))
        projectileEffect =
            startEffect(kChargeFxFilename, start, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
}

bool CPiranhaBoss::checkForDamage(int, int which) {
    if (which != kBallTest || !projectileLive) return false;
    SDamageInfo blow = creatureBlow(*this, kDamageGeneric, fRand(8.0f, 15.0f));
    blow.bloodSpray = 1.0f;
    if (!creatureHitSphere(*this, projectilePos, 1.0f, blow)) return false;
    endProjectile();
    return true;
}

void CPiranhaBoss::processBlurStrips(float dt) {
    if (motionState() == kPiranhaBossClaw) {
        const SVertexBone* ends[kStrips][2] = {{&blurLegVertexMiddle1, &blurLegVertexMiddle2},
                                                {&blurLegVertexRight1, &blurLegVertexRight2},
                                                {&blurLegVertexLeft1, &blurLegVertexLeft2}};
        for (int i = 0; i < kStrips; ++i)
            blurStrips[i].addVertices(creatureVertexWorld(*this, *ends[i][0]), 1.0f,
                                      creatureVertexWorld(*this, *ends[i][1]), 0.0f);
    } else {
        for (CMotionBlurStrip& s : blurStrips)
            if (s.count > 0) s.reset(kStripColour, kStripFade);
    }
    for (CMotionBlurStrip& s : blurStrips) s.process(dt);
}

// --- hurt, death, voice --------------------------------------------------------------------

void CPiranhaBoss::ricochetBullet(SDamageInfo& damage) {
    CVector at = creatureBodyToWorld(*this, damage.hitPoint);
    const CVector away = unit(damage.origin - at);
    CVector velocity = delta2Orient(away);
    const float length = velocity.length();
    velocity = length > 0.0f ? velocity * (10.0f / length) : CVector(0, 10.0f, 0);
    velocity = perterbVector(velocity, 2.0944f);
    gFire->createDebris(&at, velocity, EDebrisType(13), 10.0f, 0, 5.0f, 0xFFFFE6BEu, 1.0f, 0);
}

void CPiranhaBoss::getHurt(SDamageInfo& damage) {
    CCharacter::getHurt(damage);
    const int type = damage.damageType;
    if (type == kDamageRefused || damage.attacker == this || getDeadState() != 0) return;
    if (!vulnerable) {
        // Every kind of hit bounces off the hide: one spark, no flash.
        damage.stopped = true;
        ricochetBullet(damage);
        return;
    }
    if (creatureBossTakesHit(*this, damage, 7.0f, hurtFlashTimer)) setState(kPiranhaBossDying);
}

int CPiranhaBoss::getDeadState() { return creatureDeadState(*this, motionState() == kPiranhaBossDead, false); }

int CPiranhaBoss::getAlliance(CCharacter* other) { return creatureAlliance(other); }

void CPiranhaBoss::say(int voice) {
    char sound[64];
    switch (voice) {
        case 5:
            snprintf(sound, sizeof sound, "boss_piranha-attacksuccess-a-0%d.wav", iRand(1, 3));
            creatureBossCry(attackVoiceSfx, attackVoiceIndex, sound);
            return;
        case kVoiceDie:
            if (creatureSfxPlays(lastVoiceHandle)) gameImports().killSfx(lastVoiceHandle);
            snprintf(sound, sizeof sound, "boss_piranha-die-a-0%d.wav", iRand(1, 2));
            lastVoiceHandle = startSfxNonSpatialized(sound);
            return;
        default:
            if (!creatureBossLine(*this, voice, "boss_piranha")) saySomething(voice, "boss_piranha");
            return;
    }
}

// --- drawing -------------------------------------------------------------------------------

void CPiranhaBoss::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-BOSS-PIRANHA"); }

bool CPiranhaBoss::render() {
    const bool visible = creatureRender(*this);
    CMini3D::setOrigin(CVector(0, 0, 0));
    for (CMotionBlurStrip& s : blurStrips) s.render();
    return visible;
}

bool CPiranhaBoss::renderTransparent() {
    bossRenderFlash(*this, hurtMaterial, hurtFlashTimer);
    return false;
}

bool CPiranhaBoss::renderPostHDR() {
    if (!projectileLive) return false;
    creatureRenderProjectile(projectileModel, projectilePos, projectileOrient);
    return true;
}
