// The dog boss: construction, set-up, archive and spawn; the frame with the
// projectiles, the tail bolt and the claw trails; the phase machine of
// waiting, charging, striking, walking back, throwing and bolting; the
// blows; hurt with its fixed amounts, death and the guardians; voice and
// drawing with the bolt's beam and the hurt flash.
#include "enemies/dogboss/dogboss.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "characters/weapon/gun.h"
#include "effects/fire/fire.h"
#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Drives a boss whose fight is a phase machine laid over its motion states. Each active frame,
// process() moves the projectiles and the tail bolt, then handleRegularSim() runs the phase logic,
// gravity, collision, the hit test and the animation, in that order. The phases request motion
// states and take a blow as finished once the model has left its state; signals in the motions in
// turn launch the projectiles and the bolt. The phases, the hit test and the bolt share blowLanded
// and currentAttackId, which decide whether a touch counts as a new hit. setup() has to run first,
// because it finds the bones and records the home position.
ACTOR_TYPE_DEFINE(CDogBoss, CCharacter, 3);

const char* const CDogBoss::kProjectileFxFilename = "dogBossProjectile.fx";
CMaterial CDogBoss::hurtMaterial;
textureStruct CDogBoss::boltTex = {0, 0, "lightningScroll.tif", 0};
int CDogBoss::R_Arm_Fore_HandBone = -1;
int CDogBoss::L_Arm_Fore_HandBone = -1;
int CDogBoss::L_Leg_Fore_FootBone = -1;
int CDogBoss::R_Leg_Fore_FootBone = -1;
int CDogBoss::Tail_5Bone = -1;
int CDogBoss::Head_2Bone = -1;
int CDogBoss::R_Arm_Fore_Forearm = -1;
int CDogBoss::L_Arm_Fore_Forearm = -1;

namespace {

constexpr float kBossHitPoints = 500.0f;
constexpr float kBlowRadius = 2.0f;
constexpr float kBoltLifetime = 0.6f;
const char* const kBoltFxFilename = "dogBossStar.fx";
const char* const kBoltHitFxFilename = "dogBossHit.fx";
// Two triangles, 0-1-2 and 0-2-3, share the diagonal 0-2 and make one quad from four vertices.
unsigned short kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr unsigned kConstructTrailColour = 0xFFFFFFFFu, kTrailColour = 0xFF6E8652u;
constexpr float kConstructTrailFade = 2400.0f, kTrailFade = 1000.0f;

// A zero vector comes back as zero instead of being divided by its length. startProjectile()
// depends on this when there is no hero to aim at.
CVector unit(const CVector& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : CVector(0, 0, 0);
}

// Handle 0 stands for no effect. This function does not clear the handle itself, so users of a
// stored handle also ask isEffectActive() instead of trusting that it is nonzero.
void killIfActive(uint32_t& handle) {
    if (handle && isEffectActive(handle)) killEffect(handle);
}

}  // namespace

// The trail colour and fade given here hold only until setup() resets both strips with the other
// pair.
CDogBoss::CDogBoss() {
    rightTrail.reset(kConstructTrailColour, kConstructTrailFade);
    leftTrail.reset(kConstructTrailColour, kConstructTrailFade);
    creatureConstruct(*this, kBossHitPoints, "BOSS_DOG.dfm", kBloodGreen);
    radius = 3.0f;
    height = 3.1f;
    victimHeight = 200.0f;
    renderTransparentFlag = 1;
}

// The effects are known only by their handles, so any still running are ended here; afterwards
// nobody would be left to move or stop them.
CDogBoss::~CDogBoss() {
    for (SDogBossProjectile& p : projectiles) killIfActive(p.effect);
    killBolt();
}

// Without a model the result equals kDogBossStand, so the callers need no check of their own.
int CDogBoss::motionState() const { return model.model ? model.getCurState() : 0; }

void CDogBoss::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CDogBoss::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    R_Arm_Fore_HandBone = creatureFindBone(*this, "R_Arm_Fore_Hand");
    L_Arm_Fore_HandBone = creatureFindBone(*this, "L_Arm_Fore_Hand");
    L_Leg_Fore_FootBone = creatureFindBone(*this, "L_Leg_Fore_Foot");
    R_Leg_Fore_FootBone = creatureFindBone(*this, "R_Leg_Fore_Foot");
    // Tail_5Bone holds the index of the bone "Tail_6". The tail swipe's hit test and the start of
    // the bolt both use it.
    Tail_5Bone = creatureFindBone(*this, "Tail_6");
    Head_2Bone = creatureFindBone(*this, "Head_2");
    R_Arm_Fore_Forearm = creatureFindBone(*this, "R_Arm_Fore_Forearm");
    L_Arm_Fore_Forearm = creatureFindBone(*this, "L_Arm_Fore_Forearm");
    initializePartInfo();
    model.setToMotion();

    bodyState = 0;
    attackVector = CVector(0, 0, 0);
    hurtFlashTime = 0.0f;
    creatureSetupValues(*this, 30.0f);
    creatureMaterial(hurtMaterial, "white.tif");
    hurtMaterial.flags |= CMaterial::kUnlit;
    hurtMaterial.cache();
    phase = kDogPhaseHome;
    // Every walk back aims at this point. It is not updated after a bout, so small errors in where
    // the boss stops do not add up.
    homePosition = location.pos();
    setState(kDogBossStand);
    if (!CCharacter::setup(errorText, cacheList)) return false;
    // The first wait at home lasts 3 to 5 seconds; decide() sets the shorter waits that follow.
    aiTimers[kAttackTimer] = fRand(3.0f, 5.0f);
    blowLanded = 0;
    cacheEffect(kProjectileFxFilename);
    cacheEffect(kBoltFxFilename);
    cacheEffect(kBoltHitFxFilename);
    CMini3D::texture(&boltTex, 0);
    clawTrails = 0;
    rightTrail.reset(kTrailColour, kTrailFade);
    leftTrail.reset(kTrailColour, kTrailFade);
    // An all-zero point tells feedTrails() that there is no previous sample to join up with.
    for (CVector& p : lastTrailPoints) p = CVector(0, 0, 0);
    return true;
}

// The version checks keep older files readable: a version 2 file sets only guardian1, and
// guardian2 keeps its null, which getHurt() skips. A further key needs a higher version and a
// check of its own.
void CDogBoss::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
    if (fileVersion >= 2) archiveActorPtr(&guardian1, "guardian #1");
    if (fileVersion >= 3) archiveActorPtr(&guardian2, "guardian #2");
}

void CDogBoss::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    initializePartInfo();
}

// --- the frame -----------------------------------------------------------------------------

void CDogBoss::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    const int goreUnderWay = processGoreParts(dt);
    decrementTimer(hurtFlashTime, dt);
    updateTimers(dt);
    // Projectiles and bolt are stepped before the test for a finished corpse, so shots already in
    // the air complete their flight after the boss is dead.
    processProjectiles(dt);
    processTailBolt(dt);
    // Once the boss is dead at rest, no gore parts are moving and poolMe is set, the body needs no
    // more simulation and the trails are no longer stepped.
    if (getDeadState() == 2 && !goreUnderWay && poolMe) return;
    handleRegularSim(dt, motionState());
    // This comes after the simulation because processAI() sets clawTrails and advanceAnimation()
    // poses the bones that the trails are read from.
    if (clawTrails) {
        feedTrails();
    } else {
        // Forgetting the old points keeps the next strike from drawing a strip from the place
        // where the last one ended.
        for (CVector& p : lastTrailPoints) p = CVector(0, 0, 0);
    }
    rightTrail.process(dt);
    leftTrail.process(dt);
}

void CDogBoss::feedTrails() {
    struct SSide {
        int hand, forearm;
        CMotionBlurStrip& trail;
        // These are references into lastTrailPoints, so the values stored at the end of the loop
        // carry over to the next frame.
        CVector& lastHand;
        CVector& lastForearm;
        float firstForearmAlpha;
    };
    SSide sides[2] = {{R_Arm_Fore_HandBone, R_Arm_Fore_Forearm, rightTrail, lastTrailPoints[0], lastTrailPoints[1], 0.0f},
                      {L_Arm_Fore_HandBone, L_Arm_Fore_Forearm, leftTrail, lastTrailPoints[2], lastTrailPoints[3], 0.25f}};
    for (SSide& s : sides) {
        const CVector h = creatureBoneWorld(*this, s.hand), f = creatureBoneWorld(*this, s.forearm);
        if (s.lastHand.x == 0.0f && s.lastHand.y == 0.0f && s.lastHand.z == 0.0f) {
            s.trail.addVertices(h, 1.0f, f, s.firstForearmAlpha);
        } else {
            // Ten samples fill the gap from the last frame's points towards the present ones. A
            // hand moving from x = 2 to x = 3 adds 2.0, 2.1 and so on to 2.9; 3.0 itself follows
            // as the first sample of the next frame.
            for (int i = 0; i < 10; ++i) {
                const float t = 0.1f * float(i);
                s.trail.addVertices(h * t + s.lastHand * (1.0f - t), 1.0f, f * t + s.lastForearm * (1.0f - t), 0.0f);
            }
        }
        s.lastHand = h;
        s.lastForearm = f;
    }
}

// The state passed in was read before this frame's phase logic ran, and the later steps keep using
// it. A strike chosen by processAI() therefore gets its first hit test in the next frame.
void CDogBoss::handleRegularSim(float dt, int state) {
    processScript(dt);
    // The boss idles only when no script gives it a victim, creatures ignore the hero and no
    // victim is held. The phase is left as it is, so the bout resumes from there.
    if (!scriptVictim && creaturesIgnoreHero() && !victimInfo.victim) setState(kDogBossStand);
    else processAI(state, dt);
    addGravity(dt, 4.0f);
    handleCollisionDetection(state, dt);
    checkForDamage(state, 0);
    advanceAnimation(dt * speed, state);
}

void CDogBoss::advanceAnimation(float time, int) {
    if (!model.model) return;
    // The size must match the 32 bytes that getFootstepWavName() may write.
    char step[32];
    getFootstepWavName(step);
    // One frame can cross several motion signals, so the model is advanced from signal to signal
    // until the time is used up or no signal comes. The limit of 16 passes stops a motion from
    // holding the frame in this loop.
    for (int pass = 0; time > 0.0f && pass < 16; ++pass) {
        const int event = model.advance(&time);
        if (!event) break;
        switch (event) {
            case 1: playFootstep(L_Arm_Fore_HandBone, 3.0f, step); break;
            case 7: playFootstep(R_Arm_Fore_HandBone, 3.0f, step); break;
            case 11: playFootstep(L_Leg_Fore_FootBone, 3.0f, step); break;
            case 77: playFootstep(R_Leg_Fore_FootBone, 3.0f, step); break;
            case 23: startProjectile(0); break;
            case 69: startProjectile(1); break;
            case 100: startTailBolt(); break;
            default: break;
        }
    }
    model.setToMotion();
    posingFinished(frameSeconds);
}

// --- the phase machine ---------------------------------------------------------------------

bool CDogBoss::arrived() {
    if (atDest(desiredDestination, 2.0f, 3.0f)) return true;
    const CVector off = desiredDestination - location.pos();
    // A boss whose travel does not run along z never meets a destination that
    // only sets z: it stops where it passes the destination along its travel.
    const CVector flat(chargeVelocity.x, 0.0f, chargeVelocity.z);
    // The dot product is positive while the destination lies ahead. With a velocity of 12 along z
    // and the destination at z = 30, a boss at z = 20 gives 120 and goes on; at z = 36 it gives
    // -72 and has arrived. A zero velocity also counts as arrived.
    return flat * CVector(off.x, 0.0f, off.z) <= 0.0f;
}

void CDogBoss::decide() {
    aiTimers[kAttackTimer] = fRand(0.5f, 1.0f);
    CCharacter* hero = gHeroList[0];
    // One new id covers the whole bout, so the hero can tell its blow from that of the bout
    // before.
    currentAttackId = SDamageInfo::getNextAttackId();
    // With the hero positioned at 2, the odds are 37.5% for a charge (0.5 x 0.75), 12.5% for the
    // bolt and 50% for a throw. Without a hero, or with him positioned otherwise, the boss always
    // throws.
    if (fRand(0.0f, 1.0f) < 0.5f && hero && hero->getHowImPositioned() == 2) {
        if (fRand(0.0f, 1.0f) < 0.75f) {
            phase = kDogPhaseCharge;
            chargeVelocity = dirMat.xformB2I(CVector(0, 0, 1)) * fRand(10.0f, 15.0f);
            setState(kDogBossCharge);
            desiredDestination = location.pos();
            // Only z is taken from the hero, 7 units to his +z side: a hero at z = 40 gives a
            // destination at z = 47. The x and y stay the boss's own, as it runs straight along
            // its facing.
            desiredDestination.z = hero->location.z + 7.0f;
        } else {
            phase = kDogPhaseBolt;
            setState(kDogBossBolt);
            say(22);
        }
        return;
    }
    phase = kDogPhaseStanding;
    setState(fRand(0.0f, 1.0f) < 0.5f ? kDogBossThrowA : kDogBossThrowB);
    say(5);
}

void CDogBoss::startWalkBack() {
    phase = kDogPhaseWalkBack;
    setState(kDogBossWalkBack);
    // The negative speed moves the boss against its own forward axis, so it backs away without
    // turning.
    chargeVelocity = dirMat.xformB2I(CVector(0, 0, 1)) * -fRand(10.0f, 15.0f);
    desiredDestination = homePosition;
    say(kVoiceAmbient);
}

void CDogBoss::processAI(int, float dt) {
    chooseVictim(dt);
    // With no victim the phase machine pauses: phase, destination and clawTrails keep their values
    // until a victim is chosen again.
    if (!victimInfo.victim) return;
    const int state = motionState();
    switch (phase) {
        case kDogPhaseHome:
            clawTrails = 0;
            if (state != kDogBossStand) setState(kDogBossStand);
            aiTimers[kAttackTimer] -= frameSeconds;
            if (aiTimers[kAttackTimer] >= 0.0f) say(kVoiceAmbient);
            else decide();
            break;
        case kDogPhaseCharge:
        case kDogPhaseWalkBack: {
            clawTrails = 0;
            // The position is moved directly; gravity and collision detection correct it later in
            // the same frame.
            CVector p = location.pos() + chargeVelocity * dt;
            location.setPos(p);
            if (!arrived()) break;
            // The boss stays where arrived() stopped it and is not snapped onto homePosition, so
            // the next charge may start slightly off it.
            if (phase == kDogPhaseWalkBack) {
                phase = kDogPhaseHome;
                setState(kDogBossStand);
                say(kVoiceAmbient);
                break;
            }
            // The roll is used directly as the phase, so claw, bite and tail must keep the
            // consecutive values 3, 4 and 5.
            const int r = iRand(3, 5);
            phase = r;
            if (r == kDogPhaseClaw) {
                setState(fRand(0.0f, 1.0f) < 0.5f ? kDogBossClawRight : kDogBossClawLeft);
                say(5);
            } else if (r == kDogPhaseBite) {
                setState(kDogBossHeadBite);
                say(6);
            } else {
                setState(kDogBossTailSwipe);
                say(22);
            }
            // Without this a strike that hit in an earlier bout would keep checkForDamage() from
            // testing the new one.
            blowLanded = 0;
            break;
        }
        case kDogPhaseClaw:
            clawTrails = 1;
            // The strike has no timer: the phase ends when the model leaves both claw states. This
            // relies on the state requested at the end of the charge being current by the next
            // frame; otherwise the walk back would start at once.
            if (state != kDogBossClawRight && state != kDogBossClawLeft) startWalkBack();
            break;
        case kDogPhaseBite:
            clawTrails = 0;
            if (state != kDogBossHeadBite) startWalkBack();
            break;
        case kDogPhaseTail:
            clawTrails = 0;
            if (state != kDogBossTailSwipe) startWalkBack();
            break;
        case kDogPhaseStanding:
            clawTrails = 1;
            if (state != kDogBossThrowA && state != kDogBossThrowB) {
                phase = kDogPhaseHome;
                say(kVoiceAmbient);
            }
            break;
        case kDogPhaseBolt:
            if (state != kDogBossBolt) {
                phase = kDogPhaseHome;
                // Ends whatever is left of the bolt if the motion finishes before the effects do.
                killBolt();
                say(kVoiceAmbient);
            }
            break;
        // kDogPhaseDead ends up here, so no phase logic disturbs the dying motion.
        default: break;
    }
}

// --- blows, projectiles, the bolt ----------------------------------------------------------

bool CDogBoss::checkForDamage(int state, int) {
    // A bone can stay inside the hero for many frames; this flag makes each strike hurt him once.
    // It stays set until the next strike or bolt starts.
    if (blowLanded) return false;
    int bone;
    float amount;
    switch (state) {
        case kDogBossClawRight:
            if (!model.model || model.getCurZone() < 1.0f) return false;
            bone = R_Arm_Fore_HandBone;
            amount = fRand(15.0f, 20.0f);
            break;
        case kDogBossClawLeft:
            bone = L_Arm_Fore_HandBone;
            amount = fRand(15.0f, 20.0f);
            break;
        case kDogBossTailSwipe:
            bone = Tail_5Bone;
            amount = fRand(8.0f, 15.0f);
            break;
        case kDogBossHeadBite:
            bone = Head_2Bone;
            amount = fRand(15.0f, 20.0f);
            break;
        default: return false;
    }
    CCharacter* hero = gHeroList[0];
    if (!hero) return false;
    CCollisionInfo q;
    q.setupSphere(creatureBoneWorld(*this, bone), kBlowRadius);
    q.ignoreActor(this);
    q.ignoreActorType("CDogBoss");
    if (!hero->collideWithMe(q)) return false;
    SDamageInfo blow = creatureBlow(*this, kDamageGeneric, amount);
    hero->getHurt(blow);
    blowLanded = 1;
    return true;
}

void CDogBoss::stopProjectile(SDogBossProjectile& p) {
    p.active = 0;
    killIfActive(p.effect);
    if (creatureSfxPlays(p.sfx)) gameImports().killSfx(p.sfx);
}

void CDogBoss::startProjectile(int hand) {
    if (hand != 0 && hand != 1) return;
    SDogBossProjectile* p = nullptr;
    for (SDogBossProjectile& candidate : projectiles)
        if (!candidate.active) {
            p = &candidate;
            break;
        }
    if (!p) return;
    const CVector start = creatureBoneWorld(*this, hand == 0 ? R_Arm_Fore_HandBone : L_Arm_Fore_HandBone);
    const CVector aim = gHeroList[0] ? gHeroList[0]->location.pos() + CVector(0, 3.0f, 0) : start;
    // The aim is taken once, at a point 3 units above the hero's position, and the flight is
    // straight, so he can step aside. In its usual 1.5 seconds a shot covers 45 to 60 units.
    p->velocity = unit(aim - start) * fRand(30.0f, 40.0f);
    p->active = 1;
    p->position = start;
    p->life = 1.5f;
    CCollisionInfo q;
    q.setupParticle(start, p->velocity, CVector(0, 0, 0), 999.0f);
    q.ignoreAllActors();
    // The level is tested once, at launch: the time until the path meets it becomes the
    // projectile's life. At 40 units per second a wall 20 units away gives 0.5 seconds. The value
    // replaces the 1.5 seconds whether it is shorter or longer, and processProjectiles() makes no
    // further test against the level.
    if (gSet->collisionDetection(q)) p->life = q.intersectT;
    p->effect = startEffect(kProjectileFxFilename, p->position, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
    // The slot may still hold a sound from an earlier flight; once its handle is overwritten, that
    // sound could no longer be stopped.
    if (creatureSfxPlays(p->sfx)) gameImports().killSfx(p->sfx);
    p->sfx = gSound->startSfx(p, "projectile-08.wav@3", p->position);
}

void CDogBoss::processProjectiles(float dt) {
    CCharacter* hero = gHeroList[0];
    for (SDogBossProjectile& p : projectiles) {
        if (!p.active) continue;
        p.life -= dt;
        if (p.life < 0.0f) {
            stopProjectile(p);
            continue;
        }
        p.position += p.velocity * dt;
        // The glow is asked for one frame at a time, so it has to be added again for as long as
        // the projectile flies.
        gSet->addGlowNextFrame(&p.position, 10.0f, 0x00FF8040u, 0, 0, 0);
        if (p.effect) setEffectPosition(p.effect, p.position);
        if (!hero) continue;
        CCollisionInfo q;
        q.setupSphere(p.position, kBlowRadius);
        q.ignoreActor(this);
        if (!hero->collideWithMe(q)) continue;
        SDamageInfo hit = creatureBlow(*this, kDamageGeneric, fRand(10.0f, 15.0f));
        hero->getHurt(hit);
        // The slot is not freed here. The negative life makes the next frame's pass call
        // stopProjectile(), which ends the effect and clears active before another hit test.
        p.life = -1.0f;
        if (creatureSfxPlays(p.sfx)) gameImports().killSfx(p.sfx);
    }
}

void CDogBoss::startTailBolt() {
    const CVector tip = creatureBoneWorld(*this, Tail_5Bone);
    // This effect is also the beam's clock: processTailBolt() burns and render() draws only while
    // it is active, at most 0.6 seconds.
    boltEffect = startEffect(kBoltFxFilename, tip, dirMat.xformB2I(CVector(0, 0, 1)), CVector(0, 0, 0), CVector(0, 0, 0),
                             kBoltLifetime);
    const CCharacter* hero = gHeroList[0];
    // The end point is fixed when the bolt starts and does not follow the hero. It keeps the
    // boss's x: a boss at x = 10 and a hero at (12, 0, 40) give (10, 0, 38).
    boltTarget = hero ? CVector(location.x, hero->location.y, hero->location.z - 2.0f) : tip;
    boltScroll = 0.0f;
    boltHitEffect = startEffect(kBoltHitFxFilename, boltTarget, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0),
                                kBoltLifetime);
    blowLanded = 0;
}

void CDogBoss::processTailBolt(float dt) {
    if (boltEffect && isEffectActive(boltEffect)) {
        const CVector tip = creatureBoneWorld(*this, Tail_5Bone);
        // Only the near end follows the tail, so the beam swings about its fixed target as the
        // tail moves.
        setEffectPosition(boltEffect, tip);
        CCharacter* hero = gHeroList[0];
        CCollisionInfo q;
        q.setupRay(tip, boltTarget);
        q.ignoreActor(this);
        q.ignoreActorType("CDogBoss");
        if (hero && hero->collideWithMe(q)) {
            // The bolt burns for as long as it touches: each frame's share is a
            // hit of its own, which the hero would refuse under the bout's id.
            currentAttackId = SDamageInfo::getNextAttackId();
            // The amount is a rate of 18 to 20 per second scaled by the frame time: about 0.38 for
            // a frame of 0.02 seconds, and some 11 to 12 if the hero is touched for the full 0.6
            // seconds.
            SDamageInfo burn = creatureBlow(*this, kDamageGeneric, fRand(18.0f, 20.0f) * dt);
            hero->getHurt(burn);
        }
    }
    // The texture runs through five times a second and wraps: 0.95 plus 5 x 0.02 is 1.05, which
    // becomes 0.05.
    boltScroll = std::fmod(boltScroll + 5.0f * dt, 1.0f);
}

void CDogBoss::killBolt() {
    killIfActive(boltEffect);
    killIfActive(boltHitEffect);
}

// --- hurt, death, voice --------------------------------------------------------------------

void CDogBoss::getHurt(SDamageInfo& damage) {
    if (phase == kDogPhaseHome && !creaturesIgnoreHero()) return;
    // The base class runs first because it may mark the hit as refused; the type is read only
    // afterwards.
    CCharacter::getHurt(damage);
    const int type = damage.damageType;
    if (type == kDamageRefused || damage.attacker == this || getDeadState() != 0) return;
    float amount = damage.amount;
    // The tests run in sequence and a later match overrides an earlier one, so a sonic hit counts
    // 100 whatever its weaponType. From full health that means five sonic hits or ten explosions.
    if (type == kDamageExplosion) amount = 50.0f;
    if (damage.weaponType == 10) amount = 75.0f;
    if (type == kDamageSonic) amount = 100.0f;
    if (type == kDamageStake) amount = 40.0f;
    hurtFlashTime = 0.4f;
    const CCharacter* hero = gHeroList[0];
    // A boss cannot fall once the hero is dead: a blow that would kill it is cut to leave exactly
    // 5 hit points. With 30 left, a hit of 50 becomes 25.
    if (hitPoints - amount <= 0.0f && hero && hero->hitPoints <= 0.0f) amount = hitPoints - 5.0f;
    // Set before notifyAttacker(), so that the attacker is told of the final amount and not the
    // weapon's own.
    damage.appliedAmount = amount;
    damage.notifyAttacker(this);
    damage.bloodSpray = 2.0f;
    creatureSprayBlood(*this, damage);
    hitPoints -= amount;
    damage.stopped = true;
    if (hitPoints > 0.0f) {
        say(kVoiceHurt);
        return;
    }
    hitPoints = 0.0f;
    phase = kDogPhaseDead;
    for (CVorakActor* guardian : {guardian1, guardian2}) {
        if (!guardian) continue;
        gSit->enableActor(guardian, true);
        // The blow that fells the boss was under way before the guardians
        // stepped in: a blast that sweeps on over them after the boss (the
        // sonic cannon's) passes them by, as a blow already taken would.
        guardian->lastAttackId = damage.attackId;
        // The guardian's arrival is shown and heard; a damaging blast would
        // greet it with a wound.
        CVector at = guardian->location.pos();
        gFire->createExplosion(&at, 4.0f, 500.0f, 0.0f, 1, CVector(0, 0, 0));
    }
    if (type == kDamageFire) dying = 1;
    if (creatureSfxPlays(lastVoiceHandle)) shutUp();
    say(kVoiceDie);
    const int r = iRand(1, 3);
    setState(r == 1 ? kDogBossDyingA : r == 2 ? kDogBossDyingB : kDogBossDyingC);
    // The dead phase never reaches the bolt phase's own clean-up, and process() still steps the
    // bolt, so without this the beam could go on burning the hero.
    killBolt();
}

int CDogBoss::getDeadState() {
    const int state = motionState();
    return creatureDeadState(*this, state == kDogBossDeadA || state == kDogBossDeadB || state == kDogBossDeadC, false);
}

void CDogBoss::say(int voice) {
    char sound[64];
    switch (voice) {
        case 5:
        case 22:
        case 6: {
            // Each cry has two recordings: voice 5 picks 01 or 02, voice 22 picks 03 or 04, and
            // voice 6 picks 05 or 06.
            const int first = voice == 5 ? 1 : voice == 22 ? 3 : 5;
            snprintf(sound, sizeof sound, "boss_dog-attacksuccess-a-0%d.wav @3", iRand(first, first + 1));
            creatureBossCry(attackSfx, attackSfxIndex, sound);
            return;
        }
        default:
            // The general voice lines are tried only when creatureBossLine() does not take the
            // voice.
            if (!creatureBossLine(*this, voice, "boss_dog")) saySomething(voice, "boss_dog");
            return;
    }
}

// --- drawing -------------------------------------------------------------------------------

void CDogBoss::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "Footstep-bossdog"); }

bool CDogBoss::collideWithMe(CCollisionInfo& q) { return collideWithMyBoundingBox(q); }

bool CDogBoss::render() {
    const bool visible = creatureRender(*this);
    if (phase == kDogPhaseBolt && boltEffect && isEffectActive(boltEffect)) {
        CMini3D::setOrigin(CVector(0, 0, 0));
        CMini3D::enableBlend();
        CMini3D::setDestBlend(1);
        CMini3D::setCullMode(0);
        CMini3D::setPolyType(0x40);
        CMini3D::setTextureClamp(0, 0);
        CMini3D::enableClipping();
        const CVector tip = creatureBoneWorld(*this, Tail_5Bone);
        auto* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(4));
        CMini3D::texture(&boltTex, 0);
        createBillboard(tip, boltTarget, boltScroll, boltScroll + 1.0f, 1.0f, 0xFFFFFFFFu, v, false);
        CMini3D::polyList(v, 4, kQuadIndices, 2);
        // The second billboard reuses the four vertices once the first has been submitted. Its
        // texture runs a quarter ahead, so the two layers do not scroll as one picture.
        createBillboard(tip, boltTarget, boltScroll + 0.25f, boltScroll + 1.25f, 1.5f, 0xFFFFFFFFu, v, true);
        CMini3D::polyList(v, 4, kQuadIndices, 2);
        // The blend and polygon settings are put back so that the trails and later drawing do not
        // inherit the beam's.
        CMini3D::setDestBlend(0);
        CMini3D::disableBlend();
        CMini3D::setPolyType(0xC0);
    }
    // The trail points are in world space, so the origin has to be zero here even when no beam was
    // drawn.
    CMini3D::setOrigin(CVector(0, 0, 0));
    rightTrail.render();
    leftTrail.render();
    return visible;
}

bool CDogBoss::renderTransparent() {
    // The flash needs a body drawn this frame to lie on. Its opacity starts at 0.2 (0.5 x 0.4) and
    // fades to nothing as the timer runs out.
    if (creatureDrawnThisFrame(*this) && hurtFlashTime > 0.0f)
        creatureRenderOverlay(*this, hurtMaterial, 0.5f * hurtFlashTime, 1, true);
    return false;
}
