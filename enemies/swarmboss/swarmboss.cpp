// The swarm boss: construction, set-up, archive and spawn; the frame with
// the volley and the arm trails; waiting, the rage-scaled attack timer and
// the choice of the five attacks; the blows; hurt only while attacking,
// with the bosses' fixed amounts, death; voice, the view shakes and drawing
// at one and a half times the model's size.
#include "enemies/swarmboss/swarmboss.h"

#include <cmath>
#include <cstdio>

#include "effects/particles/particles.h"
#include "enemies/frame/bossrule.h"
#include "enemies/frame/creature.h"
#include "game/imports/gameimports.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs a boss that stays in place and alternates between idling and one attack at a time. Each
// process() call ages the timers, the tail projectiles and the trails, then handleRegularSim()
// decides the next move, tests the arm and tail blows and advances the animation, whose signals
// launch the volley and shake the views. attackMode holds what the boss intends and the model's
// motion state what it is doing; processAI() goes back to waiting when the two disagree. The bone
// numbers and arm and tail points are static, so setup() must fill them before damage tests,
// trails or projectiles use them.
ACTOR_TYPE_DEFINE(CSwarmBoss, CCharacter, 1);

const char* const CSwarmBoss::kTicklerFxFilename = "swarmTickle.fx";
const char* const CSwarmBoss::kSwarmFxFilename = "swarmTickle.fx";
CMaterial CSwarmBoss::hurtMaterial;
int CSwarmBoss::attackSounds[2] = {0, 0};
int CSwarmBoss::attackSoundSlot = 0;
int CSwarmBoss::L_Arm_Hind_Hand_Toe3_LowerBone = -1;
int CSwarmBoss::R_Arm_Hind_Hand_Toe3_LowerBone = -1;
int CSwarmBoss::L_Arm_Fore_HandBone = -1;
int CSwarmBoss::L_Arm_Fore_HandBone01 = -1;
int CSwarmBoss::R_Arm_Fore_HandBone = -1;
int CSwarmBoss::R_Arm_Fore_HandBone01 = -1;
int CSwarmBoss::R_Arm_Fore_Lower = -1;
int CSwarmBoss::R_Arm_Fore_Lower01 = -1;
int CSwarmBoss::L_Arm_Fore_Lower = -1;
int CSwarmBoss::L_Arm_Fore_Lower01 = -1;
int CSwarmBoss::Tail_3 = -1;
int CSwarmBoss::Thorax_ForeBone = -1;
int CSwarmBoss::Spine_ForeBone = -1;
SVertexBone CSwarmBoss::ticklerRight1 = {};
SVertexBone CSwarmBoss::ticklerRight2 = {};
SVertexBone CSwarmBoss::ticklerLeft1 = {};
SVertexBone CSwarmBoss::ticklerLeft2 = {};
SVertexBone CSwarmBoss::tailVertex = {};

namespace {

constexpr float kBossHitPoints = 1000.0f;
constexpr float kModelScale = 1.5f;
constexpr unsigned kConstructTrailColour = 0xFFFFFFu, kTrailColour = 0xC864C8u;
constexpr float kConstructTrailFade = 2400.0f, kTrailFade = 1500.0f;
constexpr unsigned kProjectileGlow = 0xAA00B0u;
// The volley's targets along x from the tail, in firing order.
constexpr float kVolleySpread[CSwarmBoss::kProjectiles] = {0.0f, 16.0f, 8.0f, -8.0f, -16.0f};
// The volley aims at this world depth.
constexpr float kVolleyDepth = 2.0f;
constexpr float kRadToDeg = 57.2957795f;

// A zero vector comes back as zero instead of dividing by zero, so a projectile whose target
// equals its start gets no velocity and stays put until its time runs out.
CVector unit(const CVector& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : CVector(0, 0, 0);
}

}  // namespace

CSwarmBoss::CSwarmBoss() {
    // These values hold only until setup() reaches resetTrails(), which puts in the colour and
    // fade used in play.
    for (CMotionBlurStrip& t : trails) t.reset(kConstructTrailColour, kConstructTrailFade);
    creatureConstruct(*this, kBossHitPoints, "BOSS_SWARM.dfm", kBloodGreen);
    radius = 2.0f;
    height = 4.5f;
    victimHeight = 200.0f;
    renderTransparentFlag = 1;
}

CSwarmBoss::~CSwarmBoss() {
    // Ends the effects of projectiles still in flight, which would otherwise have nobody left to
    // move or kill them. A slot that was never fired has effect -1 and is skipped by the kill.
    for (SSwarmBossProjectile& p : projectiles) endProjectile(p);
}

// Without a model this reports 0, which equals kSwarmBossIdle, so callers need no null test of
// their own.
int CSwarmBoss::motionState() const { return model.model ? model.getCurState() : 0; }

// Only asks the model for a state. Code that needs the state actually playing must read
// motionState(); without a model the request is dropped.
void CSwarmBoss::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CSwarmBoss::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    // The bone numbers are shared by every swarm boss, and the latest set-up overwrites them. They
    // must be found before the creatureOneBoneVertex() calls further down, which build the arm and
    // tail points from them.
    L_Arm_Hind_Hand_Toe3_LowerBone = creatureFindBone(*this, "L_Arm_Hind_Hand_Toe3_Lower");
    R_Arm_Hind_Hand_Toe3_LowerBone = creatureFindBone(*this, "R_Arm_Hind_Hand_Toe3_Lower");
    L_Arm_Fore_HandBone = creatureFindBone(*this, "L_Arm_Fore_Hand");
    L_Arm_Fore_HandBone01 = creatureFindBone(*this, "L_Arm_Fore_Hand01");
    R_Arm_Fore_HandBone = creatureFindBone(*this, "R_Arm_Fore_Hand");
    R_Arm_Fore_HandBone01 = creatureFindBone(*this, "R_Arm_Fore_Hand01");
    R_Arm_Fore_Lower = creatureFindBone(*this, "R_Arm_Fore_Lower");
    R_Arm_Fore_Lower01 = creatureFindBone(*this, "R_Arm_Fore_Lower01");
    L_Arm_Fore_Lower = creatureFindBone(*this, "L_Arm_Fore_Lower");
    L_Arm_Fore_Lower01 = creatureFindBone(*this, "L_Arm_Fore_Lower01");
    Tail_3 = creatureFindBone(*this, "Tail_3");
    Thorax_ForeBone = creatureFindBone(*this, "Thorax_Fore");
    Spine_ForeBone = creatureFindBone(*this, "Spine_Fore");
    initializePartInfo();
    model.setToMotion();

    bodyState = 0;
    creatureSetupValues(*this, 30.0f);
    if (!CCharacter::setup(errorText, cacheList)) return false;
    // Comes after the character's set-up so that the fixed amount replaces whatever hit points
    // that left. maxHitPoints is also the divisor in chooseAttack() and must not be zero.
    maxHitPoints = hitPoints = kBossHitPoints;
    // The first wait is drawn from 2 to 3 and is not scaled by health; later ones come from
    // chooseAttack().
    aiTimers[kAttackTimer] = fRand(2.0f, 3.0f);
    attackMode = kSwarmModeWaiting;
    // Each point is tied to a single bone, so creatureVertexWorld() can give its place in the
    // current pose. The four arm points serve both as damage centres and as the outer ends of the
    // trails; the tail point is the tail's damage centre and the volley's start.
    ticklerRight1 = creatureOneBoneVertex(R_Arm_Fore_HandBone, -0.064729f, -0.600431f, 0.25388f);
    ticklerRight2 = creatureOneBoneVertex(R_Arm_Fore_HandBone01, 0.07077f, -0.599762f, 0.2536f);
    ticklerLeft1 = creatureOneBoneVertex(L_Arm_Fore_HandBone, -0.22856f, -0.615848f, 0.17298f);
    ticklerLeft2 = creatureOneBoneVertex(L_Arm_Fore_HandBone01, 0.24635f, -0.60877f, 0.17063f);
    tailVertex = creatureOneBoneVertex(Tail_3, 0.0f, 0.623713f, -3.8221f);
    // The projectiles' effect constant names the same file, so this one call covers them as well.
    cacheEffect(kTicklerFxFilename);
    resetTrails();
    bossFlashMaterial(hurtMaterial);
    return true;
}

void CSwarmBoss::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CSwarmBoss::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    initializePartInfo();
}

// --- the frame -----------------------------------------------------------------------------

void CSwarmBoss::process(float dt) {
    // An inactive boss skips everything, its projectiles and trails included.
    if (!shouldWeBeActive(dt)) return;
    const int goreUnderWay = processGoreParts(dt);
    decrementTimer(hurtFlash, dt);
    updateTimers(dt);
    // Once the body is in dead state 2, its gore has finished and poolMe is set, only the gore,
    // flash and timer steps above still run.
    if (getDeadState() == 2 && !goreUnderWay && poolMe) return;
    processTailWeapon(dt);
    for (CMotionBlurStrip& t : trails) t.process(dt);
    // The motion state is sampled here, before the AI runs, and the same value goes to the damage
    // test and the animation. An attack chosen in this frame is therefore first tested for blows
    // in the next one.
    handleRegularSim(dt, motionState());
}

void CSwarmBoss::handleRegularSim(float dt, int state) {
    processScript(dt);
    // With the hero ignored, the boss is held in idle unless a script or the targeting has given
    // it a victim; processAI() is then not called, so no new attack is chosen.
    if (creaturesIgnoreHero() && !scriptVictim && !victimInfo.victim) setState(kSwarmBossIdle);
    else processAI(state, dt);
    addGravity(dt, 4.0f);
    handleCollisionDetection(state, dt);
    checkForDamage(state, 0);
    advanceAnimation(dt, state);
}

// The shake is centred on the hero, so its strength does not depend on how far away the boss
// stands; the boss's own position is used only when there is no hero. The radius parameter hides
// the member of the same name, which is the boss's body size.
void CSwarmBoss::shakeViews(float radius, float strength) {
    const CVector at = gHeroList[0] ? gHeroList[0]->location.pos() : location.pos();
    for (int i = 0; i < gGameViewCount; ++i)
        if (gGameViewList[i]) gGameViewList[i]->shakeDueToExplosion(at, radius, strength);
}

void CSwarmBoss::advanceAnimation(float dt, int) {
    creatureAnimate(
        *this, dt,
        [this](int signal) {
            // getFootstepWavName() writes up to 32 bytes, so this buffer must not be made smaller
            // than that.
            char step[32];
            switch (signal) {
                // Signal 1 plays the step at the left hind foot and signal 7 at the right; both
                // shake the views equally.
                case 1:
                case 7:
                    getFootstepWavName(step);
                    playFootstep(signal == 1 ? L_Arm_Hind_Hand_Toe3_LowerBone : R_Arm_Hind_Hand_Toe3_LowerBone, 0.7f,
                                 step);
                    shakeViews(30.0f, 10.0f);
                    break;
                // The volley leaves on the animation's cue, not when the attack is chosen. The
                // projectile step of this frame has already run, so the new projectiles first move
                // in the next process() call.
                case 23: startTailWeapon(); break;
                case 69:
                case 70:
                case 71:
                    say(kVoiceAmbient);
                    shakeViews(30.0f, 200.0f);
                    break;
                case 80:
                case 81:
                    say(kVoiceAmbient);
                    shakeViews(30.0f, 50.0f);
                    break;
                case 500: shakeViews(100.0f, 500.0f); break;
                default: break;
            }
        },
        kModelScale);
}

// --- waiting and attacking -------------------------------------------------------------------

void CSwarmBoss::chooseAttack() {
    // The share of health left, kept between 0.25 and 1, scales the next wait. At 500 of 1000 hit
    // points it is 0.5 and the timer gets 1.25 to 1.5; at 100 the share of 0.1 is raised to 0.25,
    // giving 0.625 to 0.75, so the attacks never follow each other without a pause.
    const float rage = std::fmin(std::fmax(hitPoints / maxHitPoints, 0.25f), 1.0f);
    aiTimers[kAttackTimer] = rage * fRand(2.5f, 3.0f);
    debugPrintf("Pissed Off Scale: %f\n", rage);
    debugPrintf("Attack Timer: %f\n", aiTimers[kAttackTimer]);
    // About half the choices go to the tail strike or the volley, wherever the hero stands. The
    // rest are arm attacks picked by the hero's direction.
    if (fRand(0.0f, 1.0f) < 0.5f) {
        attackMode = iRand(0, 1) == 0 ? kSwarmModeTail : kSwarmModeVolley;
    } else {
        // This can run without a hero, since processAI() needs only some victim; the direction
        // then falls back to the world's +z so that a heading can still be computed.
        const CVector toHero = gHeroList[0] ? gHeroList[0]->location.pos() - location.pos() : CVector(0, 0, 1);
        // The direction is turned into the boss's own frame first, so the angle is relative to the
        // way the boss faces and not to the world.
        const float heading = delta2Orient(dirMat.xformI2B(toHero)).y * kRadToDeg;
        attackMode = armAttackFor(heading);
        say(5);
    }
    currentAttackId = SDamageInfo::getNextAttackId();
    switch (attackMode) {
        case kSwarmModeTail:
            setState(kSwarmBossTail);
            say(5);
            break;
        case kSwarmModeVolley:
            setState(kSwarmBossVolley);
            say(22);
            break;
        case kSwarmModeSweep: setState(kSwarmBossSweep); break;
        case kSwarmModeSweepLeft: setState(kSwarmBossSweepLeft); break;
        default: setState(kSwarmBossSweepRight); break;
    }
    // Lets the new attack land its one arm or tail blow; checkForDamage() refuses any further one
    // until this is cleared again. The volley's projectiles do not look at it.
    hitThisAttack = 0;
}

int CSwarmBoss::armAttackFor(float heading) {
    // Exactly 15 degrees either way counts as straight ahead.
    if (heading > 15.0f) return kSwarmModeSweepRight;
    if (heading < -15.0f) return kSwarmModeSweepLeft;
    return kSwarmModeSweep;
}

void CSwarmBoss::processAI(int, float dt) {
    // The victim only gates the AI: without one nothing below runs. Aiming and damage use
    // gHeroList[0], not the victim. The dead mode also stops here, so the dying motion is not
    // replaced by idle.
    chooseVictim(dt);
    if (!victimInfo.victim || attackMode == kSwarmModeDead) return;
    const int state = motionState();
    // The attack's state that keeps the mode, and the trails it feeds (a bit each).
    int attackState = -1, fed = 0;
    switch (attackMode) {
        case kSwarmModeWaiting: {
            if (state != kSwarmBossIdle) setState(kSwarmBossIdle);
            // The character's timers count this one down too: it runs at twice real time.
            aiTimers[kAttackTimer] -= frameSeconds;
            CCharacter* hero = gHeroList[0];
            // While the hero is dead the boss starts no attack and only speaks, with a pause of 1
            // to 2 on the speak timer between attempts.
            if (hero && hero->getDeadState() != 0) {
                if (aiTimers[kSpeakTimer] <= 0.0f) {
                    say(kVoiceAmbient);
                    aiTimers[kSpeakTimer] = fRand(1.0f, 2.0f);
                }
            } else if (aiTimers[kAttackTimer] <= 0.0f) {
                chooseAttack();
            }
            return;
        }
        case kSwarmModeTail: attackState = kSwarmBossTail; break;
        case kSwarmModeVolley: attackState = kSwarmBossVolley; break;
        // The bits follow the order of the trails: bits 0 and 1 are the right arms, bits 2 and 3
        // the left. So 0xF feeds all four, 0xC the two left ones and 0x3 the two right ones; the
        // tail and the volley leave fed at 0.
        case kSwarmModeSweep: attackState = kSwarmBossSweep, fed = 0xF; break;
        case kSwarmModeSweepLeft: attackState = kSwarmBossSweepLeft, fed = 0xC; break;
        case kSwarmModeSweepRight: attackState = kSwarmBossSweepRight, fed = 0x3; break;
        default: return;
    }
    // An attack lasts exactly as long as its motion. This also drops an attack whose motion has
    // not begun by the frame after it was chosen. Going back to waiting closes the time in which
    // getHurt() lets blows through and starts the next countdown.
    if (state != attackState) {
        attackMode = kSwarmModeWaiting;
        // A trail left from this attack would join the next one's first edge across the arena.
        if (fed) resetTrails();
        return;
    }
    for (int i = 0; i < kTrails; ++i)
        if (fed & (1 << i)) feedTrail(i);
}

void CSwarmBoss::feedTrail(int trail) {
    // The table can be static because it holds addresses, while the bone numbers below are copied
    // on each call, as setup() fills them at run time. Both lists must keep the same order as the
    // bits in processAI().
    static const SVertexBone* const points[kTrails] = {&ticklerRight1, &ticklerRight2, &ticklerLeft1, &ticklerLeft2};
    const int lowers[kTrails] = {R_Arm_Fore_Lower, R_Arm_Fore_Lower01, L_Arm_Fore_Lower, L_Arm_Fore_Lower01};
    trails[trail].addVertices(creatureVertexWorld(*this, *points[trail]), 0.5f, creatureBoneWorld(*this, lowers[trail]),
                              0.0f);
}

void CSwarmBoss::resetTrails() {
    for (CMotionBlurStrip& t : trails) t.reset(kTrailColour, kTrailFade);
}

// --- the blows and the volley ------------------------------------------------------------

bool CSwarmBoss::checkForDamage(int state, int) {
    // One arm or tail attack hurts the hero at most once, although its spheres overlap him over
    // many frames. The flag stays set until the next chooseAttack().
    if (hitThisAttack) return false;
    CCharacter* hero = gHeroList[0];
    if (!hero) return false;
    CVector centres[4];
    int count = 0;
    float r = 0.0f;
    switch (state) {
        case kSwarmBossSweep:
        case kSwarmBossSweepRight:
        case kSwarmBossSweepLeft:
        case kSwarmBossArms:
            // Every arm point, the idle arm's too in a one-arm sweep.
            centres[0] = creatureVertexWorld(*this, ticklerRight1);
            centres[1] = creatureVertexWorld(*this, ticklerRight2);
            centres[2] = creatureVertexWorld(*this, ticklerLeft1);
            centres[3] = creatureVertexWorld(*this, ticklerLeft2);
            count = 4;
            r = 1.5f;
            break;
        case kSwarmBossTail:
            centres[0] = creatureVertexWorld(*this, tailVertex);
            count = 1;
            r = 3.0f;
            break;
        default: return false;
    }
    // The first sphere that touches ends the search, so two arms reaching the hero together still
    // deal a single blow of 18 to 20.
    for (int i = 0; i < count; ++i) {
        CCollisionInfo q;
        q.setupSphere(centres[i], r);
        q.ignoreActor(this);
        q.ignoreActorType("!CMainCharacter");
        if (!hero->collideWithMe(q)) continue;
        SDamageInfo blow = creatureBlow(*this, kDamageGeneric, fRand(18.0f, 20.0f));
        hero->getHurt(blow);
        hitThisAttack = 1;
        return true;
    }
    return false;
}

// Frees the slot and stops its effect if that is still running. The effect's number stays in the
// slot, so the activity test is what keeps an effect that has already ended from being killed
// again.
void CSwarmBoss::endProjectile(SSwarmBossProjectile& p) {
    p.active = 0;
    if (p.effect > 0 && isEffectActive(uint32_t(p.effect))) killEffect(uint32_t(p.effect));
}

void CSwarmBoss::startTailWeapon() {
    const CVector tail = creatureVertexWorld(*this, tailVertex);
    const float heroY = gHeroList[0] ? gHeroList[0]->location.y : tail.y;
    for (int i = 0; i < kProjectiles; ++i) {
        SSwarmBossProjectile& p = projectiles[i];
        // A projectile left from an earlier volley is ended before its slot is refilled; otherwise
        // the number of its effect would be lost and the effect could no longer be moved or
        // stopped.
        endProjectile(p);
        // The fan is centred on the tail's x, not the hero's; only the height follows the hero.
        // With the tail at x 10 the targets lie at 10, 26, 18, 2 and -6. Without a hero the height
        // is 3 above the tail.
        const CVector target(tail.x + kVolleySpread[i], heroY + 3.0f, kVolleyDepth);
        // Speed is rolled for each projectile, so the five do not arrive in step. At 40 to 45
        // units a second, 1.5 seconds carry one 60 to 67.5 units at most.
        p.velocity = unit(target - tail) * fRand(40.0f, 45.0f);
        p.position = tail;
        p.acceleration = CVector(0, 0, 0);
        p.timeLeft = 1.5f;
        p.active = 1;
        CCollisionInfo q;
        q.setupParticle(tail, p.velocity, p.acceleration, 999.0f);
        q.ignoreAllActors();
        // The path is traced against the world once, at launch, and the flight is cut to the
        // moment of impact: a wall reached after 0.8 seconds leaves timeLeft at 0.8.
        // processTailWeapon() makes no world test of its own, so a change to the velocity in
        // flight would make this time wrong.
        if (gSet->collisionDetection(q) && q.intersectT < p.timeLeft) p.timeLeft = q.intersectT;
        p.effect = int(startEffect(kSwarmFxFilename, p.position, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0),
                                   0.0f));
    }
}

void CSwarmBoss::processTailWeapon(float dt) {
    CCharacter* hero = gHeroList[0];
    // Rolled once per call, so projectiles that strike in the same frame share one amount. Each
    // projectile can hurt the hero separately, unlike the arm and tail blows.
    SDamageInfo hit = creatureBlow(*this, kDamageGeneric, fRand(10.0f, 15.0f));
    for (SSwarmBossProjectile& p : projectiles) {
        if (!p.active) continue;
        // Time is taken off before the move, so a projectile that runs out in this frame ends
        // where it last stood, without a further move or contact test.
        p.timeLeft -= dt;
        if (p.timeLeft < 0.0f) {
            endProjectile(p);
            continue;
        }
        p.position += p.velocity * dt;
        p.velocity += p.acceleration * dt;
        gSet->addGlowNextFrame(&p.position, 10.0f, kProjectileGlow, 0, 0, 0);
        if (p.effect > 0) setEffectPosition(uint32_t(p.effect), p.position);
        if (!hero) continue;
        CCollisionInfo q;
        q.setupSphere(p.position, 2.0f);
        q.ignoreActor(this);
        q.ignoreActorType("!CMainCharacter");
        // A hit below makes timeLeft negative, and the check at the top of the loop then ends the
        // projectile before it can be tested against the hero again.
        if (!hero->collideWithMe(q)) continue;
        hero->getHurt(hit);
        // It ends in the next frame.
        p.timeLeft = -1.0f;
    }
}

// --- hurt, death, voice --------------------------------------------------------------------

void CSwarmBoss::getHurt(SDamageInfo& damage) {
    // Between attacks a blow changes nothing at all.
    if (attackMode == kSwarmModeWaiting && !creaturesIgnoreHero()) return;
    // Reached in every mode but waiting, and in waiting too when creatures ignore the hero. The
    // damage type is read after this call because damage is passed by reference and the call may
    // change it.
    CCharacter::getHurt(damage);
    const int type = damage.damageType;
    if (type == kDamageRefused || damage.attacker == this || damage.attacker != gHeroList[0] || getDeadState() != 0)
        return;
    damage.stopped = true;
    // A true result means this blow was the fatal one; otherwise the boss carries on with its
    // attack.
    if (!creatureBossTakesHit(*this, damage, 7.0f, hurtFlash)) return;
    setState(kSwarmBossDying);
    // Needed along with the dying motion: in any attack mode processAI() would see a motion that
    // does not match, return to waiting and ask for idle again.
    attackMode = kSwarmModeDead;
}

int CSwarmBoss::getDeadState() { return creatureDeadState(*this, motionState() == kSwarmBossDead, false); }

void CSwarmBoss::say(int voice) {
    char sound[64];
    switch (voice) {
        case 5:
        case 22:
            // Voice 5 varies among several recordings, while 22, used for the volley, always takes
            // number 4 and so announces that attack.
            snprintf(sound, sizeof sound, "boss_swarm-attacksuccess-a-0%d.wav@3", voice == 5 ? iRand(1, 3) : 4);
            creatureBossCry(attackSounds, attackSoundSlot, sound);
            return;
        case kVoiceAmbient:
            // The ambient voice has its own handle: it never overlaps itself, but can sound
            // together with a hurt or death cry.
            if (creatureSfxPlays(ambientVoiceHandle)) return;
            snprintf(sound, sizeof sound, "boss_swarm-ambient-a-0%d.wav@3", iRand(1, 3));
            ambientVoiceHandle = startSfxNonSpatialized(sound);
            return;
        case kVoiceHurt:
            if (creatureSfxPlays(lastVoiceHandle)) return;
            snprintf(sound, sizeof sound, "boss_swarm-hurt-a-0%d.wav@3", iRand(1, 3));
            lastVoiceHandle = startSfxNonSpatialized(sound);
            return;
        case kVoiceDie:
            // The death cry cuts off a hurt cry still playing, whereas a hurt cry gives way to
            // whatever holds this handle.
            if (creatureSfxPlays(lastVoiceHandle)) gameImports().killSfx(lastVoiceHandle);
            lastVoiceHandle = startSfxNonSpatialized("boss_swarm-die-a-01.wav@3");
            return;
        default: saySomething(voice, "boss_swarm"); return;
    }
}

// --- drawing -------------------------------------------------------------------------------

void CSwarmBoss::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-BIG"); }

bool CSwarmBoss::collideWithMe(CCollisionInfo& q) { return collideWithMyBoundingBox(q); }

bool CSwarmBoss::render() {
    const int specMap = gSpecMapFlag;
    // The flag is global, so it is turned off only while the body is drawn and then put back for
    // whatever is drawn next.
    gSpecMapFlag = 0;
    const bool visible = creatureRender(*this);
    gSpecMapFlag = specMap;
    // The trail points are stored in world coordinates, so the origin must be zero before they are
    // drawn.
    CMini3D::setOrigin(CVector(0, 0, 0));
    for (CMotionBlurStrip& t : trails) t.render();
    return visible;
}

bool CSwarmBoss::renderTransparent() {
    // The flash is drawn over the body, so it is left out when the body itself was not drawn in
    // this frame.
    if (creatureDrawnThisFrame(*this)) bossRenderFlash(*this, hurtMaterial, hurtFlash);
    return false;
}
