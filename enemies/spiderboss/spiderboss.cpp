// The spider boss: construction, set-up, archive and spawn; the frame with
// the web streams and the tail's projectile; the choice between the spit
// and the projectile; the damage tests; hurt with the bosses' fixed
// amounts, death; voice and the hurt flash.
#include "enemies/spiderboss/spiderboss.h"

#include <cmath>
#include <cstdio>

#include "effects/particles/particles.h"
#include "enemies/frame/bossrule.h"
#include "enemies/frame/creature.h"
#include "enemies/frame/huntframe.h"
#include "game/imports/gameimports.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs a boss that turns towards the hero but plans no walking, and fights with two web streams or
// one flying shot. In process the effects and the shot are moved first, then the AI presses a
// button, selectState turns it into a motion state, and that state's zone positions or animation
// signals start the effects and the damage. followWebs stores the direction of each drawn stream,
// and checkForDamage sweeps along it, so what hurts matches what is seen. Effects and sound are
// held by handle and must be ended through endProjectile and killIfActive. The timers set when an
// attack is chosen control its later steps.
ACTOR_TYPE_DEFINE(CSpiderBoss, CCharacter, 1);

const char* const CSpiderBoss::kSpitFxFilename = "fx_web.fx";
const char* const CSpiderBoss::kBulletFxFilename = "SpiderBossProjectile.fx";
CMaterial CSpiderBoss::hurtMaterial;
// Shared by all bosses of this class and filled in by setup; -1 means not yet looked up.
int CSpiderBoss::R_Arm_Mid_Hand_Finger2_UpperBone = -1;
int CSpiderBoss::L_Arm_Mid_Hand_Finger2_UpperBone = -1;
int CSpiderBoss::R_Arm_Hind_LowerBone = -1;
int CSpiderBoss::R_Leg_Fore_LowerBone = -1;
int CSpiderBoss::R_Leg_Mid_LowerBone = -1;
int CSpiderBoss::L_Arm_Hind_LowerBone = -1;
int CSpiderBoss::L_Leg_Fore_LowerBone = -1;
int CSpiderBoss::L_Leg_Mid_LowerBone = -1;
int CSpiderBoss::Head_1Bone = -1;
int CSpiderBoss::Head_5Bone = -1;
int CSpiderBoss::Tail_2Bone = -1;
int CSpiderBoss::Head_Upper_Bone = -1;
int CSpiderBoss::Head_Lower_Bone = -1;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBossHitPoints = 600.0f;
// The pause between damage tests of the spit, about 15 a second. At most one test runs in a frame,
// so slow frames give fewer.
constexpr float kSpitTickSeconds = 0.066f;
// The length of the damage sweep along a web.
constexpr float kWebReach = 30.0f;
// Passed as which to checkForDamage, it selects the test of the flying shot whatever the motion
// state is.
constexpr int kProjectileTest = 99;
// The chance that an attack is the web spit rather than the projectile.
constexpr float kSpitChance = 0.4f;

// A zero vector comes back as zero, which avoids a division by zero.
CVector unit(const CVector& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : CVector(0, 0, 0);
}

// The handle keeps its old value, so later code must ask effectLive and not just compare it with
// 0.
void killIfActive(uint32_t& handle) {
    if (handle && isEffectActive(handle)) killEffect(handle);
}

bool effectLive(uint32_t handle) { return handle && isEffectActive(handle); }

}  // namespace

CSpiderBoss::CSpiderBoss() {
    creatureConstruct(*this, kBossHitPoints, "BOSS_SPIDER.dfm", kBloodGreen);
    radius = 2.5f;
    height = 2.51f;
    victimHeight = 200.0f;
    renderTransparentFlag = 1;
}

// The effects are known only by the handles in this object, so they are ended before it goes.
CSpiderBoss::~CSpiderBoss() {
    endProjectile();
    for (uint32_t& web : webEffects) killIfActive(web);
    killIfActive(tailEffect);
}

int CSpiderBoss::motionState() const { return model.model ? model.getCurState() : 0; }

// Asks for a state; motionState goes on reading the current one.
void CSpiderBoss::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CSpiderBoss::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    R_Arm_Mid_Hand_Finger2_UpperBone = creatureFindBone(*this, "R_Arm_Mid_Hand_Finger2_Upper");
    L_Arm_Mid_Hand_Finger2_UpperBone = creatureFindBone(*this, "L_Arm_Mid_Hand_Finger2_Upper");
    R_Arm_Hind_LowerBone = creatureFindBone(*this, "R_Arm_Hind_Lower");
    R_Leg_Fore_LowerBone = creatureFindBone(*this, "R_Leg_Fore_Lower");
    R_Leg_Mid_LowerBone = creatureFindBone(*this, "R_Leg_Mid_Lower");
    L_Arm_Hind_LowerBone = creatureFindBone(*this, "L_Arm_Hind_Lower");
    L_Leg_Fore_LowerBone = creatureFindBone(*this, "L_Leg_Fore_Lower");
    L_Leg_Mid_LowerBone = creatureFindBone(*this, "L_Leg_Mid_Lower");
    Head_1Bone = creatureFindBone(*this, "Head_1");
    Head_5Bone = creatureFindBone(*this, "Head_5");
    Tail_2Bone = creatureFindBone(*this, "Tail_2");
    // These two fields do not carry their bones' names: they hold "Head_3" and "Shoulder_Fore".
    // They give the direction of the two webs, not their starting points.
    Head_Upper_Bone = creatureFindBone(*this, "Head_3");
    Head_Lower_Bone = creatureFindBone(*this, "Shoulder_Fore");
    initializePartInfo();
    model.setToMotion();

    bodyState = 0;
    creatureSetupValues(*this, 40.0f);
    cacheEffect(kSpitFxFilename);
    cacheEffect(kBulletFxFilename);
    bossFlashMaterial(hurtMaterial);
    // Until followWebs writes a direction, a zero vector gives a damage sweep of no length.
    for (CVector& d : webDirections) d = CVector(0, 0, 0);
    if (!CCharacter::setup(errorText, cacheList)) return false;
    // Set after the base set-up, so the boss starts with 600 whatever that left behind.
    maxHitPoints = kBossHitPoints;
    hitPoints = maxHitPoints;
    // Holds the first attack back for 1.5 to 3 seconds.
    aiTimers[kAttackTimer] = fRand(1.5f, 3.0f);
    return true;
}

void CSpiderBoss::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CSpiderBoss::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    initializePartInfo();
}

// --- the frame -----------------------------------------------------------------------------

CVector CSpiderBoss::webDirection(int headBone, float length) {
    if (!model.model || headBone < 0) return dirMat.xformB2I(CVector(0, 0, length));
    const CVector body = quat2xform(model.calcBoneOrientInBodySpace(headBone)).rotate(CVector(0, 0, length));
    return dirMat.xformB2I(body);
}

// Each stream starts at one bone and points along another: stream 0 leaves Head_5 along Head_3,
// stream 1 leaves Head_1 along Shoulder_Fore. This runs each active frame, so the webs stay on the
// moving head.
void CSpiderBoss::followWebs() {
    const int origins[2] = {Head_5Bone, Head_1Bone};
    const int heads[2] = {Head_Upper_Bone, Head_Lower_Bone};
    for (int i = 0; i < 2; ++i) {
        if (!effectLive(webEffects[i])) continue;
        const CVector direction = unit(webDirection(heads[i], 10.0f));
        setEffectPosition(webEffects[i], creatureBoneWorld(*this, origins[i]));
        setEffectDirection(webEffects[i], direction);
        // Kept at length 1 for checkForDamage, which multiplies it by the reach.
        webDirections[i] = direction;
    }
    if (effectLive(tailEffect)) setEffectPosition(tailEffect, creatureBoneWorld(*this, Tail_2Bone));
}

// May be called with no shot in flight: each handle is tested before it is used.
void CSpiderBoss::endProjectile() {
    projectileActive = 0;
    killIfActive(projectileEffect);
    // The sound follows projectilePos: it must not outlive the flight.
    if (creatureSfxPlays(projectileSound)) gameImports().killSfx(projectileSound);
    projectileSound = 0;
}

void CSpiderBoss::stopProcessing(EStopProcessingReason reason) {
    // A boss that is no longer processed could not move or time out its shot, so the shot ends
    // first.
    endProjectile();
    CCharacter::stopProcessing(reason);
}

void CSpiderBoss::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    const int goreUnderWay = processGoreParts(dt);
    // Webs and shot are handled ahead of the death test, so a shot already fired flies on while
    // the boss is dying.
    followWebs();
    if (projectileActive) {
        projectileTime -= dt;
        if (projectileTime < 0.0f) {
            endProjectile();
        } else {
            // The shot moves before it is tested, so the test uses its new place. At speed 36 and
            // a frame of 0.05 seconds it moves 1.8 units, less than the 2.5 width of its test
            // sphere, so successive spheres overlap.
            projectilePos += projectileVelocity * dt;
            if (checkForDamage(motionState(), kProjectileTest)) endProjectile();
            else if (effectLive(projectileEffect)) setEffectPosition(projectileEffect, projectilePos);
        }
    }
    // The frame stops here only when the body lies dead, no gore is under way and the pool has
    // been made. Leaving sooner would cut those steps short.
    if (getDeadState() == 2 && !goreUnderWay && poolMe) {
        if (projectileActive) endProjectile();
        return;
    }
    // Half a turn a second. It is set afresh each frame because the spit state sets it to zero.
    turnRate = kPi * dt;
    bodyState = 0;
    decrementTimer(hurtFlash, dt);
    decrementTimer(spitTick, dt);
    decrementTimer(spitEffectDelay, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    // Both are cleared at the end, so this frame's movement is not used again in the next.
    moveDelta = CVector(0, 0, 0);
    model.displacement = CVector(0, 0, 0);
}

void CSpiderBoss::handleRegularSim(float dt, int state) {
    // The helper gets both ways of running the boss: selectState for buttons already in controls,
    // and processAI for its own decisions.
    creatureControlOwner(*this, dt, kSpiderBossIdle, [this] { selectState(); }, [&] { processAI(state, dt); });
    if (aiThinking) findSomethingToLookAt(dt, kLookAtNothing, nullptr);
    else findSomethingToLookAt(dt, nullptr, victimInfo.victim);
    addGravity(dt, 4.0f);
    handleCollisionDetection(state, dt);
    // The heading is held during the spit, so the streams sweep only as the animation moves the
    // head. The state is the one read at the start of the frame.
    if (state != kSpiderBossSpit) applyDeltaHeading();
    advanceAnimation(dt, state);
}

// The motion data decides when things happen. Its signals time the footsteps of the two hind arms,
// the moment the shot leaves the tail and the start of the glow, so a changed animation also
// changes the attack's timing.
void CSpiderBoss::advanceAnimation(float dt, int) {
    char step[32];
    getFootstepWavName(step);
    creatureAnimate(*this, dt, [&](int signal) {
        switch (signal) {
            case 1:
            case 11:
            case 111: playFootstep(L_Arm_Hind_LowerBone, 3.0f, step); break;
            case 7:
            case 77:
            case 777: playFootstep(R_Arm_Hind_LowerBone, 3.0f, step); break;
            case 700: fireProjectile(); break;
            // createSpecialEffects picks the effect by motion state, so this signal starts the
            // tail glow in kSpiderBossShootGlow.
            case 1400: createSpecialEffects(); break;
            default: break;
        }
    });
}

bool CSpiderBoss::shouldProcessAI(int state, float dt) {
    static constexpr SThinkState kStates[] = {
        {kSpiderBossSpit, EThink::Own},
        {kSpiderBossShoot, EThink::Busy},
        {kSpiderBossShootGlow, EThink::Busy},
        {kSpiderBossDying, EThink::Busy},
        {kSpiderBossDead, EThink::Busy},
    };
    return creatureMayThink(*this, state, dt, kStates, [this](int s) {
        // No turning while spitting; process restores the rate at the next frame.
        turnRate = 0.0f;
        handleSpitAttack(s);
    });
}

void CSpiderBoss::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        // Without thinking, the buttons are still read and a state is still chosen, except while
        // the boss is holding its position.
        if (!holdPosActive) selectState();
        return;
    }
    getDesiredGoal(dt);
    // The destination is the boss's own position, so it stays where it is and only turns.
    desiredDestination = location.pos();
    huntControlsStart(*this, false);
    if (goal != kGoalRelaxed) {
        CCharacter* victim = aiVictimInfo.victim;
        if ((goal == kGoalChase || goal == kGoalAttack) && victim && aiVictimInfo.victimStatus == 1) {
            // While the attack timer runs, the boss only speaks, at most once every 3 to 5
            // seconds. Facing and range are not looked at until it is out.
            if (aiTimers[kAttackTimer] > 0.0f) {
                if (aiTimers[kSpeakTimer] <= 0.0f) {
                    say(kVoiceAmbient);
                    aiTimers[kSpeakTimer] = fRand(3.0f, 5.0f);
                }
            } else if (isFacingVictim(victim->location.pos(), 5.0f) &&
                       aiVictimInfo.victimDistance <= getAttackRange()) {
                // A draw of 0.25 spits and one of 0.7 shoots. Either way the next attack waits 2
                // to 3.5 seconds.
                if (fRand(0.0f, 1.0f) < kSpitChance) {
                    pressButton(controls, kSpiderBossSpitButton);
                    say(22);
                    currentAttackId = SDamageInfo::getNextAttackId();
                    aiTimers[kAttackTimer] = fRand(2.0f, 3.5f);
                    // The webs may appear after 0.65 seconds and hurt after 0.85, so they are seen
                    // before they do damage. handleSpitAttack also asks for the right zone, which
                    // can delay either step further.
                    spitEffectDelay = 0.65f;
                    spitTick = 0.85f;
                } else {
                    pressButton(controls, kSpiderBossShootButton);
                    say(5);
                    currentAttackId = SDamageInfo::getNextAttackId();
                    aiTimers[kAttackTimer] = fRand(2.0f, 3.5f);
                }
            }
        }
        // When the path asks for no real movement, the boss turns straight to its victim, during
        // the pause between attacks too.
        if (!isDisplacementSignificant(pathTarget) && aiVictimInfo.victim)
            rotateToFace(aiVictimInfo.victim->location.pos());
    }
    selectState();
}

void CSpiderBoss::selectState() {
    const bool turning = controls.turn > 0.1f || controls.turn < -0.1f;
    // Both buttons are read, and so released, every time.
    const bool spit = takeButton(controls, kSpiderBossSpitButton);
    const bool shoot = takeButton(controls, kSpiderBossShootButton);
    if (spit) setState(kSpiderBossSpit);
    else if (shoot) setState(kSpiderBossShoot);
    else setState(turning ? kSpiderBossTurn : kSpiderBossIdle);
}

void CSpiderBoss::getDesiredGoal(float dt) {
    const CCharacter* hero = gHeroList[0];
    const CVector d = hero ? hero->location.pos() - location.pos() : CVector(0, 0, 0);
    // Compares squares and so needs no root: with a guard distance of 40, a hero 30 units away
    // gives 900 against 1600 and is noticed.
    if (hero && d * d <= guardDistance * guardDistance) {
        chooseVictim(dt);
    } else {
        // A hero out of range, or none at all, makes the boss forget its victim at once.
        resetVictimInfo();
        goal = kGoalRelaxed;
    }
    const SVictimInfo& v = victimInfo;
    // A victim overrides the old goal, so the switch then goes to the attack case, where
    // creatureChaseOrAttackGoal settles it.
    if (v.victim) goal = kGoalAttack;
    switch (goal) {
        case kGoalRelaxed:
            if (!creaturesIgnoreHero() || scriptVictim) {
                say(kVoiceAmbient);
                if (v.victim) goal = kGoalAttack;
            }
            break;
        case kGoalPatrol:
        // The boss walks no patrol and has no post to return to, so both goals become rest.
        case kGoalReturnToPost: goal = kGoalRelaxed; break;
        case kGoalSearch:
        case kGoalSearchArea:
            if (v.victim && v.victimStatus == 1) goal = kGoalChase;
            break;
        case kGoalChase:
        case kGoalAttack: creatureChaseOrAttackGoal(*this); break;
        case kGoalFallBack:
        case kGoalEvading:
            if (aiTimers[kEvadeTimer] <= 0.0f) goal = kGoalRelaxed;
            break;
        default: break;
    }
}

// --- the spit, the projectile, the damage tests ------------------------------------------

void CSpiderBoss::handleSpitAttack(int state) {
    // The zone position splits the spit into two parts. Below 1 the webs are started; from 1 up to
    // 2 they do damage each time spitTick runs out. At 2 and beyond neither happens.
    const float z = creatureZone(*this);
    if (spitEffectDelay <= 0.0f && z < 1.0f) createSpecialEffects();
    if (z >= 1.0f && z < 2.0f && spitTick <= 0.0f) {
        checkForDamage(state, 0);
        spitTick = kSpitTickSeconds;
    }
}

void CSpiderBoss::createSpecialEffects() {
    if (!victimInfo.victim) return;
    const int state = motionState();
    // A new pair waits until both old webs have ended, so no live handle is overwritten. That also
    // lets handleSpitAttack call this on each frame.
    if (state == kSpiderBossSpit && !effectLive(webEffects[0]) && !effectLive(webEffects[1])) {
        const int origins[2] = {Head_5Bone, Head_1Bone};
        const int heads[2] = {Head_Upper_Bone, Head_Lower_Bone};
        for (int i = 0; i < 2; ++i)
            webEffects[i] = startEffect(kSpitFxFilename, creatureBoneWorld(*this, origins[i]),
                                        webDirection(heads[i], 30.0f), CVector(0, 0, 0), CVector(0, 0, 0), 1.1f);
    } else if (state == kSpiderBossShootGlow && !effectLive(tailEffect)) {
        tailEffect = startEffect(kBulletFxFilename, creatureBoneWorld(*this, Tail_2Bone), CVector(0, 0, 0),
                                 CVector(0, 0, 0), CVector(0, 0, 0), 1.0f);
    }
}

// Aims at the middle of the victim's bounds at the moment of firing and does not steer afterwards,
// so a moving victim can step aside. At 35 to 40 units a second for 1 to 1.5 seconds, the shot
// covers 35 to 60 units if nothing stops it.
void CSpiderBoss::fireProjectile() {
    CCharacter* victim = victimInfo.victim;
    if (!victim) return;
    const CVector start = creatureBoneWorld(*this, Tail_2Bone);
    attackVector = victim->boundsCentre;
    projectilePos = start;
    projectileVelocity = unit(attackVector - start) * fRand(35.0f, 40.0f);
    projectileTime = fRand(1.0f, 1.5f);
    CCollisionInfo q;
    q.setupParticle(start, projectileVelocity, CVector(0, 0, 0), 999.0f);
    q.ignoreAllActors();
    // The world is traced once, here, and the flight is cut short at the first obstacle. A wall 18
    // units ahead of a shot at speed 36 is reached after 0.5 seconds, which replaces a longer
    // flight time. Actors are left out of the trace because process tests the hero on each frame.
    if (gSet->collisionDetection(q) && q.intersectT < projectileTime) projectileTime = q.intersectT;
    projectileActive = 1;
    // There is one handle for the flight sound, so an older sound must end before the new one
    // takes its place.
    if (creatureSfxPlays(projectileSound)) gameImports().killSfx(projectileSound);
    char sound[32];
    snprintf(sound, sizeof sound, "projectile-0%d.wav@3", iRand(1, 8));
    projectileSound = gSound->startSfx(this, sound, &projectilePos);
    // The glow on the tail gives way to the shot itself.
    killIfActive(tailEffect);
    if (!effectLive(projectileEffect))
        projectileEffect =
            startEffect(kBulletFxFilename, projectilePos, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
}

// Only the hero can be hurt here. The result tells process to end the shot; the spit does not use
// it.
bool CSpiderBoss::checkForDamage(int state, int which) {
    CCharacter* hero = gHeroList[0];
    if (!hero) return false;
    CCollisionInfo q;
    SDamageInfo blow;
    if (which == kProjectileTest) {
        q.setupSphere(projectilePos, 1.25f);
        blow = creatureBlow(*this, kDamageGeneric, fRand(6.0f, 12.0f));
    } else if (state == kSpiderBossSpit) {
        // The two webs take turns, one for each test, so each is tested about every 0.13 seconds.
        streamToggle = !streamToggle;
        const int stream = streamToggle ? 0 : 1;
        const CVector from = creatureBoneWorld(*this, stream == 0 ? Head_5Bone : Head_1Bone);
        // The stored direction has length 1, so the sphere travels 30 units from the head bone.
        const CVector sweep = webDirections[stream] * kWebReach;
        q.setupMovingSphere(from, 1.0f, sweep);
        blow = creatureBlow(*this, kDamageGeneric, fRand(3.0f, 7.0f));
        blow.attackVectorA = blow.attackVectorB = sweep;
    } else {
        return false;
    }
    q.ignoreActor(this);
    q.ignoreActorType("!CMainCharacter");
    if (!hero->collideWithMe(q)) return false;
    hero->getHurt(blow);
    return true;
}

// --- hurt, death, voice --------------------------------------------------------------------

void CSpiderBoss::getHurt(SDamageInfo& damage) {
    CCharacter::getHurt(damage);
    // Read after the base class has seen the hit, so that a refusal written into the record there
    // is noticed.
    const int type = damage.damageType;
    // Unlike the spider, the boss takes hits also while unseen.
    if (type == kDamageRefused || damage.attacker == this || getDeadState() != 0) return;
    // The helper applies the bosses' damage rule and is given hurtFlash for the white flash; true
    // means that this hit was the last.
    if (creatureBossTakesHit(*this, damage, 2.0f, hurtFlash)) setState(kSpiderBossDying);
}

int CSpiderBoss::getDeadState() { return creatureDeadState(*this, motionState() == kSpiderBossDead, false); }

int CSpiderBoss::getAlliance(CCharacter* other) { return creatureAlliance(other); }

void CSpiderBoss::say(int voice) {
    if (voice == 5 || voice == 22) {
        char sound[64];
        // The two attacks have separate cries: voice 5, the shot, uses files 1 to 4, and voice 22,
        // the spit, uses 5 and 6.
        snprintf(sound, sizeof sound, "boss_spider-attacksuccess-a-0%d.wav", voice == 5 ? iRand(1, 4) : iRand(5, 6));
        creatureBossCry(attackSounds, attackSoundSlot, sound);
        return;
    }
    // Lines the bosses' helper does not take go on to the character's general voice.
    if (!creatureBossLine(*this, voice, "boss_spider")) saySomething(voice, "boss_spider");
}

// --- drawing -------------------------------------------------------------------------------

void CSpiderBoss::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-MED"); }

bool CSpiderBoss::render() { return creatureRender(*this); }

bool CSpiderBoss::renderTransparent() {
    // The flash is laid over the body, so it is left out on frames in which the body was not
    // drawn.
    if (creatureDrawnThisFrame(*this)) bossRenderFlash(*this, hurtMaterial, hurtFlash);
    return false;
}
