// The crawler boss: construction, set-up, archive and spawn; the frame with
// the thrown rock, the falling rubble, the slam's and footfalls' events and
// the doubled root; the AI that turns in place, slams toward its four
// points in turn and throws; the hits; hurt with its weak spot, death,
// voice, the trails, the hurt flash and the rocks' drawing.
#include "enemies/crawlerboss/crawlerboss.h"

#include <cmath>
#include <cstdio>

#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "game/imports/gameimports.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Control runs from process through handleRegularSim to processAI, where the goal and victim
// decide which buttons are pressed, and applyButtons turns those into a requested motion state.
// The motion then drives the attacks: its events and zones open the slam's damage window, drop the
// rubble and let go of the thrown rock. A throw passes from projectileCharging, while the rock
// follows the hand, to projectileActive, while it flies on its own velocity until its life ends or
// it hits the hero. setup must succeed first, because the bone numbers, trail vertices and slam
// points used everywhere else are filled in there.
ACTOR_TYPE_DEFINE(CCrawlerBoss, CCharacter, 2);

const char* const CCrawlerBoss::kChargeFxFilename = "CrawlerBossProjectile.fx";
const char* const CCrawlerBoss::kDebrisFxFilename = "debrisCrawler.fx";
CMaterial CCrawlerBoss::hurtMaterial;
// These bone numbers are static, so all bosses share the ones found by the latest setup; they fit
// only while every boss uses the same skeleton. Until then they are -1, and the hip's is tested
// before its per-frame use.
int CCrawlerBoss::R_Arm_Fore_Hand_Finger1_UpperBone = -1;
int CCrawlerBoss::L_Arm_Fore_Hand_Finger1_UpperBone = -1;
int CCrawlerBoss::R_Leg_Hind_FootBone = -1;
int CCrawlerBoss::L_Leg_Hind_FootBone = -1;
int CCrawlerBoss::Hip_HindBone = -1;
int CCrawlerBoss::R_Arm_Fore_Forearm = -1;
int CCrawlerBoss::R_Arm_Fore_Lower = -1;
SVertexBone CCrawlerBoss::legBlurVertexRight1 = {};
SVertexBone CCrawlerBoss::legBlurVertexRight2 = {};
SVertexBone CCrawlerBoss::legBlurVertexLeft1 = {};
SVertexBone CCrawlerBoss::legBlurVertexLeft2 = {};
SVertexBone CCrawlerBoss::armBlurVertexRight1 = {};
SVertexBone CCrawlerBoss::armBlurVertexRight2 = {};
// Handed to creatureBossCry by say for the two attack cries. Being static, they are shared between
// bosses.
int CCrawlerBoss::hAttackSfx[2] = {0, 0};
int CCrawlerBoss::ptr = 0;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBossHitPoints = 900.0f;
constexpr float kRootScale = 2.0f;
// Half the side of a box around hipPoint, tested on each axis by itself. An offset of (7, 7, 7) is
// therefore inside, although its straight distance is about 12.1.
constexpr float kWeakSpotReach = 8.0f;
constexpr unsigned kLegColour = 0x00E1C58Eu, kArmColour = 0x00833235u;
constexpr float kLegFade = 800.0f, kArmFade = 500.0f;
const char* const kRockModels[CCrawlerBoss::kRocks] = {"rubble_beam.smf", "rubble_a.smf", "rubble_b.smf"};
// The hit tests of rocks 0, 1, 2 and of the thrown rock.
constexpr int kRockHit[CCrawlerBoss::kRocks] = {66, 77, 88};
// Must differ from 0 (the slam) and from the three rubble numbers, since checkForDamage tells the
// thrown rock by this value alone.
constexpr int kThrownRock = 99;
// The slam points, in the boss's axes from its position at set-up.
const CVector kSlamOffsets[CCrawlerBoss::kSlamPoints] = {CVector(10, 0, 14), CVector(-10, 0, -14),
                                                         CVector(-10, 0, 14), CVector(10, 0, -14)};

bool sfxActive(int handle) { return creatureSfxPlays(handle); }
SVertexBone oneBone(int bone, float x, float y, float z) { return creatureOneBoneVertex(bone, x, y, z); }

// The time to the first world surface on a straight path, or a fallback.
float flightTime(const CVector& from, const CVector& velocity, float fallback) {
    CCollisionInfo q;
    q.setupParticle(from, velocity, CVector(0, 0, 0), 999.0f);
    // Only the world may end the path here; the hero is tested frame by frame in checkForDamage.
    // At 30 units a second, a wall 15 units away gives a life of 0.5 s.
    q.ignoreAllActors();
    return gSet->collisionDetection(q) ? q.intersectT : fallback;
}

}  // namespace

CCrawlerBoss::CCrawlerBoss() {
    // These strip settings last only until setup gives each trail its own colour and fade.
    legBlurRight.reset(0xFFFFFFFFu, 2400.0f);
    legBlurLeft.reset(0xFFFFFFFFu, 2400.0f);
    armBlur.reset(0xFFFFFFFFu, 2400.0f);
    creatureConstruct(*this, kBossHitPoints, "BOSS_CRAWLER.dfm", kBloodGreen);
    radius = 2.0f;
    height = 4.5f;
    for (CVector& p : slamPoints) p = CVector(0, 0, 0);
    projectileModel.setModelName("RUBBLE_SMALL.SMF");
    for (int i = 0; i < kRocks; ++i) {
        // handleRegularSim multiplies this by 4, so a falling rock makes one full turn a second
        // about x (0.5 pi * 4 = 2 pi) and 1.6 to 2.4 turns about y.
        rockList[i].spinRate = CVector(kPi * 0.5f, kPi * fRand(0.8f, 1.2f), 0.0f);
        rockList[i].model.setModelName(kRockModels[i]);
    }
}

CCrawlerBoss::~CCrawlerBoss() {
    // Both effects are held by handle, with 0 meaning none was started. They are ended here so
    // that neither plays on with no boss left to move it.
    if (chargeEffect) killEffect(chargeEffect);
    if (projectileEffect) killEffect(projectileEffect);
}

// Gives state 0 when there is no model, so callers can ask without testing for one.
int CCrawlerBoss::motionState() const { return model.model ? model.getCurState() : 0; }

void CCrawlerBoss::setState(int state) {
    // This sets the desired state while motionState reads the current one, so code should not
    // count on seeing the new state straight after the call.
    if (model.model) model.setDesiredState(state);
}

CVector CCrawlerBoss::recordWorld(const SVertexBone& record) { return creatureVertexWorld(*this, record); }

float CCrawlerBoss::healthFactor() const {
    // Scales the speed of the thrown rock as he weakens. With 900 points, 450 is exactly one half
    // and gives 1.25, while 449 gives 1.5. maxHitPoints must not be zero here.
    const float health = hitPoints / maxHitPoints;
    if (health >= 0.75f) return 1.0f;
    if (health >= 0.5f) return 1.25f;
    if (health >= 0.25f) return 1.5f;
    return 1.75f;
}

float CCrawlerBoss::getAttackRange() {
    const CCharacter* hero = gHeroList[0];
    // The short range holds only when the hero is within 5 units of the boss's height. A hero well
    // above or below, or no hero at all, gives 25.
    return hero && std::fabs(hero->location.y - location.y) <= 5.0f ? 5.0f : 25.0f;
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CCrawlerBoss::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    projectileModel.cache();
    for (SRock& r : rockList) r.model.cache();
    R_Arm_Fore_Hand_Finger1_UpperBone = creatureFindBone(*this, "R_Arm_Fore_Hand_Finger1_Upper");
    L_Arm_Fore_Hand_Finger1_UpperBone = creatureFindBone(*this, "L_Arm_Fore_Hand_Finger1_Upper");
    R_Leg_Hind_FootBone = creatureFindBone(*this, "R_Leg_Hind_Foot");
    L_Leg_Hind_FootBone = creatureFindBone(*this, "L_Leg_Hind_Foot");
    Hip_HindBone = creatureFindBone(*this, "Hip_Hind");
    R_Arm_Fore_Forearm = creatureFindBone(*this, "R_Arm_Fore_Forearm");
    R_Arm_Fore_Lower = creatureFindBone(*this, "R_Arm_Fore_Lower");
    initializePartInfo();
    model.setToMotion();

    bodyState = 0;
    attackVector = CVector(0, 0, 0);
    maxHitPoints = kBossHitPoints;
    hitPoints = maxHitPoints;
    creatureSetupValues(*this, 30.0f);
    // The first slam comes due 4 s after set-up; tryToAttack draws a new wait of 2.5 to 4.5 s
    // after each one.
    slamTimer = 4.0f;
    cacheEffect(kChargeFxFilename);
    cacheEffect(kDebrisFxFilename);
    creatureMaterial(hurtMaterial, "white.tif");
    // Unlit, so the hurt flash shows equally strongly whatever light falls on the boss.
    hurtMaterial.flags |= CMaterial::kUnlit;
    hurtMaterial.cache();
    if (!CCharacter::setup(errorText, cacheList)) return false;
    hipPoint = model.getBoneOrgInBodySpace(Hip_HindBone);
    // Converted to world space once, with the place and heading he has now. If this were done each
    // frame the points would turn along with him, and rotateToFace could never bring him round to
    // one.
    for (int i = 0; i < kSlamPoints; ++i) slamPoints[i] = creatureBodyToWorld(*this, kSlamOffsets[i]);

    // Each pair gives the two edges of one trail in bone axes, so the bone numbers must already be
    // known. processBlurStrips carries them into the world from the current pose.
    legBlurVertexRight1 = oneBone(R_Leg_Hind_FootBone, 0.53075f, -4.22253f, -0.14159f);
    legBlurVertexRight2 = oneBone(R_Leg_Hind_FootBone, 0.33782f, -0.26268f, 0.0599301f);
    legBlurVertexLeft1 = oneBone(L_Leg_Hind_FootBone, -0.53357f, -4.22253f, -0.14159f);
    legBlurVertexLeft2 = oneBone(L_Leg_Hind_FootBone, -0.34064f, -0.26268f, 0.0599301f);
    armBlurVertexRight1 = oneBone(R_Arm_Fore_Forearm, -0.18562f, -0.522111f, 0.36705f);
    armBlurVertexRight2 = oneBone(R_Arm_Fore_Lower, 0.04476f, -0.0739899f, 0.54995f);
    legBlurRight.reset(kLegColour, kLegFade);
    legBlurLeft.reset(kLegColour, kLegFade);
    armBlur.reset(kArmColour, kArmFade);
    return true;
}

void CCrawlerBoss::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
    // Version 1 data holds no rock places. Reading it leaves placed as it was, and createRocks
    // keeps a rock without a place out of the fall.
    if (fileVersion > 1) {
        static const char* const kKeys[kRocks] = {"rockList[0].startPos", "rockList[1].startPos", "rockList[2].startPos"};
        for (int i = 0; i < kRocks; ++i) {
            archiveVector(&rockList[i].startPos, kKeys[i]);
            rockList[i].placed = 1;
        }
    }
}

void CCrawlerBoss::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    initializePartInfo();
}

// --- the frame -----------------------------------------------------------------------------

void CCrawlerBoss::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    // Run before the early return for a dead boss, so that severed parts still in motion are
    // finished first.
    const int goreUnderWay = processGoreParts(dt);
    if (chargeEffect && isEffectActive(chargeEffect)) {
        const CVector hand = creatureBoneWorld(*this, R_Arm_Fore_Hand_Finger1_UpperBone);
        setEffectPosition(chargeEffect, hand);
        // Copied only while the rock is held. The charge effect can outlast the throw, and without
        // this test it would pull the flying rock back to the hand.
        if (projectileCharging) projectilePosition = hand;
    }
    if (getDeadState() == 2 && !goreUnderWay && poolMe) return;
    // Half a turn per second, or 3 degrees in a frame of 1/60 s. It is set anew each frame because
    // the slam doubles it later in the same frame.
    turnRate = kPi * dt;
    bodyState = 0;
    decrementTimer(hurtFlashTime, dt);
    decrementTimer(throwDelay, dt);
    decrementTimer(chargeDelay, dt);
    slamTimer -= dt;
    // slamReady stays set, with the timer running on below zero, until tryToAttack starts the slam
    // and draws a new wait.
    if (slamTimer <= 0.0f) slamReady = 1;
    for (SRock& r : rockList) r.life -= dt;
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    // Cleared once the simulation has used them, so no movement is carried over into the next
    // frame.
    if (model.model) model.displacement = CVector(0, 0, 0);
    moveDelta = CVector(0, 0, 0);
    // Comes after the animation has advanced, so the trail vertices are taken from the new pose.
    processBlurStrips(dt);
}

void CCrawlerBoss::applyButtons() {
    // A turn of 0.1 or less either way counts as standing still, which keeps tiny corrections from
    // starting the turning motion.
    const bool turning = controls.turn > 0.1f || controls.turn < -0.1f;
    int state;
    // The order sets the priority: either throw button beats the slam, and turning counts only
    // when no attack is asked for. Every call requests some state, so a call with no button and no
    // turn asks for standing.
    if (takeButton(controls, 8)) state = kCrawlerBossWindUp;
    else if (takeButton(controls, 0)) state = kCrawlerBossWindUp;
    else if (takeButton(controls, 13)) state = kCrawlerBossSlam;
    else state = turning ? kCrawlerBossTurn : kCrawlerBossStand;
    setState(state);
}

void CCrawlerBoss::endFlight() {
    projectileActive = 0;
    if (projectileEffect) killEffect(projectileEffect);
    projectileEffect = 0;
    // Unlike the effect's handle, the sound's is not cleared, so it is tested for still playing
    // before it is killed.
    if (sfxActive(projectileSfx)) gameImports().killSfx(projectileSfx);
}

void CCrawlerBoss::handleRegularSim(float dt, int state) {
    // Both ways of control go in as callbacks: one applies the buttons already in controls, the
    // other lets the AI fill them first. creatureControlOwner decides which of them runs.
    creatureControlOwner(
        *this, dt, kCrawlerBossStand, [&] { applyButtons(); }, [&] { processAI(state, dt); });
    if (projectileActive) {
        // fireProjectile set this life to the time at which the straight path meets the world, so
        // its end stands for the impact and no world collision is tested in flight.
        projectileLife -= dt;
        if (projectileLife < 0.0f) {
            endFlight();
        } else {
            projectilePosition += projectileVelocity * dt;
            projectileAngles += CVector(2.0f * kPi, 4.0f * kPi, 0.0f) * dt;
            // Tested after the move and before the effect and glow are placed, so a rock that has
            // just hit the hero ends its flight without being lit for another frame.
            if (checkForDamage(state, kThrownRock)) {
                endFlight();
            } else {
                setEffectPosition(projectileEffect, projectilePosition);
                gSet->addGlowNextFrame(&projectilePosition, 10.0f, 0x00F9D81Eu, 0, 0, 0);
            }
        }
    }
    for (SRock& r : rockList) {
        if (!r.active) continue;
        // As with the thrown rock, the life runs out when the rock reaches the first surface below
        // it, which takes it out of play.
        if (r.life <= 0.0f) {
            r.active = 0;
            continue;
        }
        r.position += r.velocity * dt;
        r.angles += r.spinRate * (4.0f * dt);
    }
    // A rock that hits the hero is put out of play at once, so one fall hurts him no more than
    // once.
    for (int i = 0; i < kRocks; ++i)
        if (rockList[i].active && checkForDamage(state, kRockHit[i])) rockList[i].active = 0;
    addGravity(dt, 4.0f);
    handleCollisionDetection(state, dt);
    applyDeltaHeading();
    advanceAnimation(dt, state);
    // Refreshed after the animation because getHurt measures hits from the hip, which moves with
    // the pose.
    if (model.model && Hip_HindBone >= 0) hipPoint = model.getBoneOrgInBodySpace(Hip_HindBone);
}

void CCrawlerBoss::advanceAnimation(float dt, int) {
    creatureAnimate(
        *this, dt,
        [this](int event) {
            char big[] = "footstep-claw-big", med[] = "footstep-claw-med";
            auto shake = [this] {
                // The shake is centred on the left hind foot, the same bone on which
                // checkForDamage centres the slam's hit.
                const CVector at = creatureBoneWorld(*this, L_Leg_Hind_FootBone);
                for (CGameView* v : gGameViewList)
                    if (v) v->shakeDueToExplosion(at, 100.0f, 500.0f);
            };
            switch (event) {
                case 1: playFootstep(L_Arm_Fore_Hand_Finger1_UpperBone, 3.0f, big); break;
                case 7: playFootstep(R_Arm_Fore_Hand_Finger1_UpperBone, 3.0f, big); break;
                case 11: playFootstep(L_Leg_Hind_FootBone, 3.0f, med); break;
                case 77: playFootstep(R_Leg_Hind_FootBone, 3.0f, med); break;
                // One of two ways the rock can leave the hand; the other is the throwDelay timer
                // in handleOverheadAttack. Whichever comes first clears projectileCharging, and
                // the later call then does nothing.
                case 700: fireProjectile(); break;
                // Event 900 places the rubble and raises its dust, and 950 lets it fall from those
                // places, so the motion must send them in this order.
                case 900: createRocks(1), shake(); break;
                case 950: createRocks(2), shake(); break;
                case 1200: shake(); break;
                default: break;
            }
        },
        kRootScale);
}

void CCrawlerBoss::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        // Even in a frame without thinking the buttons are applied, unless he is holding a
        // position.
        if (!holdPosActive) applyButtons();
        return;
    }
    getDesiredGoal(dt);
    // His destination is his own position, so the AI turns him but never sends him walking.
    desiredDestination = location.pos();
    buildAIControls(dt);
    applyButtons();
}

bool CCrawlerBoss::shouldProcessAI(int state, float dt) {
    // Standing, turning and any later state think.
    static constexpr SThinkState kStates[] = {
        {kCrawlerBossSlam, EThink::Own},
        {kCrawlerBossThrowA, EThink::Own},
        {kCrawlerBossThrowB, EThink::Own},
        {kCrawlerBossThrowC, EThink::Own},
        {kCrawlerBossThrowHold, EThink::Own},
        {kCrawlerBossRelease, EThink::Own},
        {kCrawlerBossWindUp, EThink::Busy},
        {kCrawlerBossState6, EThink::Busy},
        {kCrawlerBossDying, EThink::Busy},
        {kCrawlerBossDead, EThink::Busy},
    };
    // The callback serves the slam and the throw states. Slamming turns him at twice the usual
    // rate and tests the foot; the throw states go on to the charge and release timers.
    return creatureMayThink(*this, state, dt, kStates, [this, dt](int s) {
        if (s != kCrawlerBossSlam) {
            handleOverheadAttack(s);
            return;
        }
        turnRate = 2.0f * kPi * dt;
        const float z = creatureZone(*this);
        // The window leaves out zone 1.0 itself and includes 2.0, so 1.5 can hurt and 2.1 cannot.
        // The test runs on each frame inside it.
        if (z > 1.0f && z <= 2.0f) checkForDamage(kCrawlerBossSlam, 0);
    });
}

void CCrawlerBoss::handleOverheadAttack(int state) {
    // tryToAttack sets this delay to 0.5 s and throwDelay to 1.5 s. Calling again on later frames
    // does nothing while the effect still plays.
    if (chargeDelay <= 0.0f) createSpecialEffects(state);
    // The rock leaves the hand once per wind-up: later frames find none held.
    if (throwDelay <= 0.0f && projectileCharging) {
        fireProjectile();
        setState(kCrawlerBossRelease);
    }
}

void CCrawlerBoss::createSpecialEffects(int) {
    if (chargeEffect && isEffectActive(chargeEffect)) return;
    const CVector hand = creatureBoneWorld(*this, R_Arm_Fore_Hand_Finger1_UpperBone);
    // The boss's forward axis is turned into world space, so the effect points the way he faces.
    chargeEffect = startEffect(kChargeFxFilename, hand, dirMat.xformB2I(CVector(0, 0, 1)), CVector(0, 0, 0),
                               CVector(0, 0, 0), 0.7f);
    projectilePosition = hand;
}

void CCrawlerBoss::fireProjectile() {
    CCharacter* victim = victimInfo.victim;
    // Needs both a victim and a rock in hand. It reads victimInfo, not the copy in aiVictimInfo
    // that buildAIControls may clear.
    if (!victim || !projectileCharging) return;
    // Between 30 and 35 units a second at full health; below a quarter of it the factor 1.75 makes
    // that 52.5 to 61.25.
    const float s = fRand(30.0f, 35.0f) * healthFactor();
    // The aim is taken once, at the victim's centre as the rock leaves. The flight is straight and
    // does not follow him afterwards.
    attackVector = victim->boundsCentre;
    projectilePosition = creatureBoneWorld(*this, R_Arm_Fore_Hand_Finger1_UpperBone);
    const CVector to = attackVector - projectilePosition;
    const float length = to.length();
    // With the hand exactly on the target there is no direction to divide out, so the velocity
    // becomes zero.
    const CVector unit = length > 0.0f ? to * (1.0f / length) : CVector(0, 0, 0);
    projectileAngles = delta2Orient(unit);
    projectileVelocity = unit * s;
    // The random 0.75 to 1 s applies only when the path meets no world surface, and keeps such a
    // rock from flying on for ever.
    projectileLife = flightTime(projectilePosition, projectileVelocity, fRand(0.75f, 1.0f));
    projectileActive = 1;
    projectileCharging = 0;
    say(kVoiceAmbient);
    if (sfxActive(projectileSfx)) gameImports().killSfx(projectileSfx);
    char sound[32];
    snprintf(sound, sizeof sound, "projectile-0%d.wav@3", iRand(2, 3));
    projectileSfx = gSound->startSfx(this, sound, projectilePosition);
    // A flight effect still playing from an earlier throw is kept and moved along, so a second one
    // is not started over it.
    if (!(projectileEffect && isEffectActive(projectileEffect)))
        projectileEffect =
            startEffect(kChargeFxFilename, projectilePosition, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
}

void CCrawlerBoss::createRocks(int phase) {
    if (phase == 1) {
        if (sfxActive(impactSfx)) gameImports().killSfx(impactSfx);
        char sound[48];
        snprintf(sound, sizeof sound, "boss_crab_clawimpact-a-0%d.wav", iRand(1, 5));
        impactSfx = startSfxNonSpatialized(sound);
        // Scaled to unit length: (0, -0.5, -1) is about 1.118 long and becomes roughly (0, -0.447,
        // -0.894).
        const CVector dust = CVector(0, -0.5f, -1.0f) * (1.0f / CVector(0, -0.5f, -1.0f).length());
        for (SRock& r : rockList) {
            // Starts from the stored place each time, so the random shift of up to 5 units in x
            // never adds up over several slams. Phase 2 drops the rock from this same spot, under
            // its dust.
            r.position = r.startPos;
            r.position.x += fRand(-5.0f, 5.0f);
            if (r.placed) startEffect(kDebrisFxFilename, r.position, dust, CVector(0, 0, 0), CVector(0, 0, 0), 0.5f);
        }
    } else if (phase == 2) {
        say(kVoiceAmbient);
        for (SRock& r : rockList) {
            r.velocity = CVector(0, -1.0f, 0) * fRand(25.0f, 30.0f);
            // A rock whose place was never read stays where it is, out of play.
            if (!r.placed) continue;
            // The fall has a constant speed, so the time is distance over speed: 12 units at 25 a
            // second give 0.48 s. It is 1 s if no surface is met.
            r.life = flightTime(r.position, r.velocity, 1.0f);
            r.active = 1;
        }
    }
}

void CCrawlerBoss::getDesiredGoal(float dt) {
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    // Any sensed victim sets the attack goal first, and the switch may take it back in the same
    // call: status 0 or 2 drops it to relaxed, while status 1 lets it stand.
    if (v.victim) goal = kGoalAttack;
    switch (goal) {
        case kGoalRelaxed:
            if (creaturesIgnoreHero() && !scriptVictim) break;
            say(kVoiceAmbient);
            if (v.victim && v.victimStatus == 1) goal = kGoalAttack;
            break;
        case kGoalSearch:
        case kGoalSearchArea:
            if (v.victim && v.victimStatus == 1) goal = kGoalAttack;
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
            } else if (v.victimStatus == 2 || v.victimStatus == 0) {
                goal = kGoalRelaxed;
            }
            break;
        default: break;
    }
}

void CCrawlerBoss::buildAIControls(float) {
    // Clears the last frame's buttons and turn before new ones are set, so an old press cannot
    // start another attack.
    controls.reset();
    // A working copy: blanking the victim here makes the AI ignore the hero while victimInfo keeps
    // what was sensed.
    aiVictimInfo = victimInfo;
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        desiredDestination = location.pos();
        goal = kGoalRelaxed;
    }
    if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victim && aiVictimInfo.victimStatus == 1)
        tryToAttack();
    // A due slam takes over the turning even when there is no victim. tryToAttack ran just before,
    // so in the frame a slam starts slamReady is already cleared and he turns to the victim
    // instead.
    if (slamReady) rotateToFace(slamPoints[slamPointIndex]);
    else if (aiVictimInfo.victim) rotateToFace(aiVictimInfo.victim->location.pos());
}

bool CCrawlerBoss::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    if (!victim || aiVictimInfo.victimStatus != 1) return false;
    if (slamReady) {
        // While a slam is due but not yet lined up, this return also holds back throws.
        if (!isFacingVictim(slamPoints[slamPointIndex], 5.0f)) return false;
        pressButton(controls, 13);
        slamTimer = fRand(2.5f, 4.5f);
        slamReady = 0;
        // After the last point it returns to the first. Points 0 and 1 lie opposite each other, as
        // do 2 and 3, so he often has to swing right round between slams.
        slamPointIndex = (slamPointIndex + 1) % kSlamPoints;
        say(22);
        return true;
    }
    if (!isFacingVictim(victim->location.pos(), 5.0f)) return false;
    pressButton(controls, 0);
    currentAttackId = SDamageInfo::getNextAttackId();
    say(5);
    createSpecialEffects(motionState());
    // From here process keeps the rock at the hand and renderPostHDR draws it there, until
    // fireProjectile turns it loose.
    projectileCharging = 1;
    chargeDelay = 0.5f;
    throwDelay = 1.5f;
    return true;
}

bool CCrawlerBoss::checkForDamage(int state, int which) {
    CVector centre;
    float r, amount;
    int type = kDamageGeneric;
    if (which == 0 && state == kCrawlerBossSlam) {
        centre = creatureBoneWorld(*this, L_Leg_Hind_FootBone);
        r = 5.0f;
        amount = fRand(10.0f, 15.0f);
    } else if (which == kThrownRock) {
        centre = projectilePosition;
        r = 1.5f;
        amount = fRand(8.0f, 15.0f);
    } else {
        int rock = -1;
        for (int i = 0; i < kRocks; ++i)
            if (which == kRockHit[i]) rock = i;
        // Also reached when the slam's number 0 comes with another motion state, which then hurts
        // nothing.
        if (rock < 0) return false;
        centre = rockList[rock].position;
        r = 2.5f;
        amount = fRand(5.0f, 10.0f);
        type = kDamageMelee;
    }
    CCharacter* hero = gHeroList[0];
    if (!hero) return false;
    SDamageInfo blow = creatureBlow(*this, type, amount);
    CCollisionInfo q;
    q.setupSphere(centre, r);
    q.ignoreActor(this);
    q.ignoreActorType("!CMainCharacter");
    // The sphere is put to the hero alone, so these attacks hurt no other character.
    if (!hero->collideWithMe(q)) return false;
    // Stored in the hero's own axes relative to his position, the same convention getHurt relies
    // on when it compares a hit with hipPoint.
    blow.hitPoint = hero->dirMat.xformI2B(centre - hero->location.pos());
    hero->getHurt(blow);
    return true;
}

void CCrawlerBoss::processBlurStrips(float dt) {
    const int state = motionState();
    if (state == kCrawlerBossSlam) {
        legBlurRight.addVertices(recordWorld(legBlurVertexRight1), 0.5f, recordWorld(legBlurVertexRight2), 0.0f);
        legBlurLeft.addVertices(recordWorld(legBlurVertexLeft1), 0.5f, recordWorld(legBlurVertexLeft2), 0.0f);
    } else {
        // Emptying the strip when the slam ends keeps the next one from being joined to the old
        // trail.
        if (legBlurRight.count > 0) legBlurRight.reset(kLegColour, kLegFade);
        if (legBlurLeft.count > 0) legBlurLeft.reset(kLegColour, kLegFade);
    }
    if (state == kCrawlerBossWindUp) armBlur.addVertices(recordWorld(armBlurVertexRight1), 0.5f, recordWorld(armBlurVertexRight2), 0.0f);
    else if (armBlur.count > 0) armBlur.reset(kArmColour, kArmFade);
    legBlurRight.process(dt);
    legBlurLeft.process(dt);
    armBlur.process(dt);
}

// --- hurt, death, voice --------------------------------------------------------------------

void CCrawlerBoss::getHurt(SDamageInfo& damage) {
    CCharacter::getHurt(damage);
    // Read after the base class has run, since it receives the damage by reference and may have
    // changed it.
    const int type = damage.damageType;
    if (type == kDamageRefused || damage.attacker == this || getDeadState() != 0) return;
    float amount = damage.amount;
    // Fixed amounts replace the weapon's own, and a later match overrides an earlier one: an
    // explosion from weapon type 10 does 75, not 50.
    if (type == kDamageExplosion) amount = 50.0f;
    if (damage.weaponType == 10) amount = 75.0f;
    if (type == kDamageSonic) amount = 100.0f;
    if (type == kDamageStake) amount = 40.0f;
    const CVector off = damage.hitPoint - hipPoint;
    // Being outside the box on one axis is enough to halve the blow, so an explosion of 50 that
    // lands away from the hip takes 25.
    if (std::fabs(off.x) > kWeakSpotReach || std::fabs(off.y) > kWeakSpotReach || std::fabs(off.z) > kWeakSpotReach)
        amount *= 0.5f;
    hurtFlashTime = 0.4f;
    const CCharacter* hero = gHeroList[0];
    // He cannot be killed once the hero is dead: with 20 points left, a blow of 40 is cut to 15
    // and leaves him 5.
    if (hitPoints - amount <= 0.0f && hero && hero->hitPoints <= 0.0f) amount = hitPoints - 5.0f;
    damage.appliedAmount = amount;
    damage.notifyAttacker(this);
    damage.bloodSpray = 7.0f;
    creatureSprayBlood(*this, damage);
    hitPoints -= amount;
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        if (type == kDamageFire) dying = 1;
        // A line still sounding is cut off first, so that the death cry is heard.
        if (sfxActive(lastVoiceHandle)) shutUp();
        say(kVoiceDie);
        setState(kCrawlerBossDying);
    } else {
        say(kVoiceHurt);
    }
}

int CCrawlerBoss::getDeadState() { return creatureDeadState(*this, motionState() == kCrawlerBossDead, false); }

int CCrawlerBoss::getAlliance(CCharacter* other) { return creatureAlliance(other); }

void CCrawlerBoss::say(int voice) {
    char sound[64];
    switch (voice) {
        case 5:
        case 22:
            // The throw (5) draws from recordings 1 to 3 and the slam (22) from 4 to 6.
            snprintf(sound, sizeof sound, "boss_crawler-attacksuccess-a-0%d.wav", voice == 5 ? iRand(1, 3) : iRand(4, 6));
            creatureBossCry(hAttackSfx, ptr, sound);
            return;
        default:
            // The shared boss lines are tried first; saySomething is the fallback when they do not
            // handle the voice.
            if (!creatureBossLine(*this, voice, "boss_crawler")) saySomething(voice, "boss_crawler");
            return;
    }
}

// --- drawing -------------------------------------------------------------------------------

void CCrawlerBoss::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-BIG"); }

bool CCrawlerBoss::collideWithMe(CCollisionInfo& q) { return CCharacter::collideWithMe(q); }

bool CCrawlerBoss::render() {
    const bool visible = creatureRender(*this);
    // The trail vertices are already in world space, so the origin must be zero or they would be
    // shifted by whatever was drawn before.
    CMini3D::setOrigin(CVector(0, 0, 0));
    legBlurRight.render();
    legBlurLeft.render();
    armBlur.render();
    return visible;
}

bool CCrawlerBoss::renderTransparent() {
    // Only laid over a boss drawn in this frame. The strength follows the timer, from 0.5 * 0.4 =
    // 0.2 at the hit down to nothing 0.4 s later.
    if (creatureDrawnThisFrame(*this) && hurtFlashTime > 0.0f)
        creatureRenderOverlay(*this, hurtMaterial, 0.5f * hurtFlashTime, 1, true);
    return false;
}

bool CCrawlerBoss::renderPostHDR() {
    bool drawn = false;
    auto draw = [&drawn](const CModelInstance& m, const CVector& at, const CVector& angles) {
        if (!m.getModelPtr()) return;
        creatureRenderProjectile(m, at, angles);
        drawn = true;
    };
    // One model serves for both the held and the flying rock, since projectilePosition follows the
    // hand or the flight as needed.
    if (projectileActive || projectileCharging) draw(projectileModel, projectilePosition, projectileAngles);
    for (const SRock& r : rockList)
        if (r.active) draw(r.model, r.position, r.angles);
    // True only if at least one rock with a loaded model was drawn.
    return drawn;
}
