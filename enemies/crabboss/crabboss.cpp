// The crab boss: construction, set-up and archive; the frame with its claw
// impacts and shakes; the AI that turns in place and picks a blow or the
// spit; the glob, its landing and the acid pool; the armour, the weak spot
// and the stun; death, voice, the claws' trails and the hurt flash.
#include "enemies/crabboss/crabboss.h"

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
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs a boss that holds its ground: processAI turns it toward its victim, draws a random button,
// and processControls maps that to a claw blow or the spit. The spit's landing point and time are
// worked out at launch; process counts the flight down, then starts the splash and an acid pool
// that does its own damage. Hits count only near a point that follows the spine, and losing enough
// hit points brings on a stun. Timers set in one method are counted down in process and read by
// the others. Trails and weak spot are refreshed after the animation, so they match the pose just
// reached.
ACTOR_TYPE_DEFINE(CCrabBoss, CCharacter, 2);

const char* const CCrabBoss::kSpitFxFilename = "SpitAcidQueen.fx";
const char* const CCrabBoss::kSplashFxFilename = "SpitAcidQueen_splash.fx";
CMaterial CCrabBoss::hurtMaterial;
int CCrabBoss::R_Arm_Fore_HandBone = -1;
int CCrabBoss::L_Arm_Fore_HandBone = -1;
int CCrabBoss::R_Arm_Mid_HandBone = -1;
int CCrabBoss::L_Arm_Mid_HandBone = -1;
int CCrabBoss::R_Arm_Hind_Hand_Finger1_LowerBone = -1;
int CCrabBoss::L_Arm_Hind_Hand_Finger1_LowerBone = -1;
int CCrabBoss::Head_2Bone = -1;
int CCrabBoss::Spine_Bone = -1;
int CCrabBoss::R_Arm_Mid_Forearm = -1;
int CCrabBoss::L_Arm_Mid_Forearm = -1;
int CCrabBoss::R_Arm_Hind_Hand = -1;
int CCrabBoss::L_Arm_Hind_Hand = -1;
int CCrabBoss::R_Arm_Fore_Lower = -1;
int CCrabBoss::L_Arm_Fore_Lower = -1;
// Static, so all bosses of this type share the two cry handles and the index that goes with them.
int CCrabBoss::hAttackSfx[2] = {0, 0};
int CCrabBoss::ptr = 0;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBossHitPoints = 600.0f;
constexpr float kStunSeconds = 2.5f;
// Half the side of a box around weakSpotPoint, tested axis by axis in getHurt.
constexpr float kWeakSpotReach = 3.0f;
constexpr float kAcidPoolSeconds = 1.5f;
constexpr unsigned kTrailColour = 0x005D1E1Fu;
constexpr float kTrailFade = 500.0f;
// The acid pool's hit test.
constexpr int kAcidPool = 99;

bool sfxActive(int handle) { return creatureSfxPlays(handle); }
SVertexBone oneBone(int bone, float x, float y, float z) { return creatureOneBoneVertex(bone, x, y, z); }
// Two bones at half weight each.
SVertexBone twoBones(int a, float ax, float ay, float az, int b, float bx, float by, float bz) {
    SVertexBone v = {};
    v.boneCount = 2;
    v.bones[0] = {a, 0.5f, ax, ay, az};
    v.bones[1] = {b, 0.5f, bx, by, bz};
    return v;
}

// Counts the held state and state 12 as stunned too. The first test relies on the stun states
// being consecutive in the enum.
bool stunned(int state) { return (state >= kQueenStun && state <= kQueenStunEnd) || state == kQueenHeld || state == kQueenState12; }

}  // namespace

CCrabBoss::CCrabBoss() {
    // Starting values; setup resets both strips with the trail's own colour and fade.
    clawBlurRight.reset(0xFFFFFFFFu, 2400.0f);
    clawBlurLeft.reset(0xFFFFFFFFu, 2400.0f);
    creatureConstruct(*this, kBossHitPoints, "boss_queen.dfm", kBloodGreen);
    radius = 4.0f;
    height = 17.0f;
    victimHeight = 200.0f;
}

CCrabBoss::~CCrabBoss() {
    // The boss owns the spit effect's handle, so an effect still running must not outlive it.
    if (spitEffect) killEffect(spitEffect);
}

int CCrabBoss::motionState() const { return model.model ? model.getCurState() : 0; }

void CCrabBoss::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

CVector CCrabBoss::recordWorld(const SVertexBone& record) { return creatureVertexWorld(*this, record); }

// --- set-up, archive -----------------------------------------------------------------------

bool CCrabBoss::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    R_Arm_Fore_HandBone = creatureFindBone(*this, "R_Arm_Fore_Hand");
    L_Arm_Fore_HandBone = creatureFindBone(*this, "L_Arm_Fore_Hand");
    R_Arm_Mid_HandBone = creatureFindBone(*this, "R_Arm_Mid_Hand");
    L_Arm_Mid_HandBone = creatureFindBone(*this, "L_Arm_Mid_Hand");
    R_Arm_Hind_Hand_Finger1_LowerBone = creatureFindBone(*this, "R_Arm_Hind_Hand_Finger1_Lower");
    L_Arm_Hind_Hand_Finger1_LowerBone = creatureFindBone(*this, "L_Arm_Hind_Hand_Finger1_Lower");
    Head_2Bone = creatureFindBone(*this, "Head_2");
    Spine_Bone = creatureFindBone(*this, "Spine_Hind");
    R_Arm_Mid_Forearm = creatureFindBone(*this, "R_Arm_Mid_Forearm");
    L_Arm_Mid_Forearm = creatureFindBone(*this, "L_Arm_Mid_Forearm");
    R_Arm_Hind_Hand = creatureFindBone(*this, "R_Arm_Hind_Hand");
    L_Arm_Hind_Hand = creatureFindBone(*this, "L_Arm_Hind_Hand");
    R_Arm_Fore_Lower = creatureFindBone(*this, "R_Arm_Fore_Lower");
    L_Arm_Fore_Lower = creatureFindBone(*this, "L_Arm_Fore_Lower");
    initializePartInfo();
    // A point in front of the head bone. It needs Head_2Bone from the lookups above and later
    // carries the spit effect and the start of the spit's hit test.
    mouthVertex = oneBone(Head_2Bone, 0.0f, -0.0415001f, 0.57398f);
    model.setToMotion();

    bodyState = 0;
    attackVector = CVector(0, 0, 0);
    creatureSetupValues(*this, 40.0f);
    cacheEffect(kSpitFxFilename);
    cacheEffect(kSplashFxFilename);
    creatureMaterial(hurtMaterial, "white.tif");
    // The flag is set before the material is cached, so the flash is drawn at full brightness
    // whatever the light.
    hurtMaterial.flags |= CMaterial::kUnlit;
    hurtMaterial.cache();
    if (!CCharacter::setup(errorText, cacheList)) return false;
    // First position of the weak spot, 8 units along z from the spine bone; process renews it each
    // simulated frame.
    weakSpotPoint = model.getBoneOrgInBodySpace(Spine_Bone) + CVector(0, 0, 8.0f);
    maxHitPoints = kBossHitPoints;
    hitPoints = maxHitPoints;

    // Each trail is spanned between a pair of points, numbered 1 and 2. The points are fixed to
    // bones, so the strip follows the claw through the swing.
    blurVertexUpperRight1 = twoBones(R_Arm_Mid_Forearm, 3.51386f, -0.8779f, 1.78118f, R_Arm_Mid_HandBone, -0.211599f,
                                     -0.397599f, -0.30502f);
    blurVertexUpperRight2 = oneBone(R_Arm_Mid_Forearm, 0.84209f, -0.9516f, -0.36837f);
    blurVertexUpperLeft1 = twoBones(L_Arm_Mid_Forearm, -3.54159f, -0.8779f, 1.78118f, L_Arm_Mid_HandBone, 0.1839f,
                                    -0.397599f, -0.30502f);
    blurVertexUpperLeft2 = oneBone(L_Arm_Mid_Forearm, -0.86982f, -0.9516f, -0.36838f);
    blurVertexLowerRight1 = oneBone(R_Arm_Hind_Hand, 3.29424f, -2.3953f, 1.86324f);
    blurVertexLowerRight2 = oneBone(R_Arm_Hind_Hand, 0.76048f, 0.3432f, -0.23699f);
    blurVertexLowerLeft1 = oneBone(L_Arm_Hind_Hand, -3.32198f, -2.3953f, 1.86324f);
    blurVertexLowerLeft2 = oneBone(L_Arm_Hind_Hand, -0.78822f, 0.3432f, -0.23699f);
    blurVertexDualRight1 = oneBone(R_Arm_Fore_HandBone, 0.16041f, 0.881802f, 0.45399f);
    blurVertexDualRight2 = oneBone(R_Arm_Fore_Lower, -0.45394f, 0.225899f, -0.62598f);
    blurVertexDualLeft1 = oneBone(L_Arm_Fore_HandBone, -0.18549f, 0.881802f, 0.45399f);
    blurVertexDualLeft2 = oneBone(L_Arm_Fore_Lower, 0.42886f, 0.225899f, -0.62598f);
    clawBlurRight.reset(kTrailColour, kTrailFade);
    clawBlurLeft.reset(kTrailColour, kTrailFade);
    return true;
}

void CCrabBoss::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
    // Version 1 data holds no motion state, so asking for it there would look for a key that was
    // not written.
    if (fileVersion > 1) archiveMotionState(&model, "motion state");
}

// --- the frame -----------------------------------------------------------------------------

void CCrabBoss::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    // The effect is started at the head bone and from then on moved to the mouth point each frame.
    if (spitEffect && isEffectActive(spitEffect)) setEffectPosition(spitEffect, recordWorld(mouthVertex));
    if (acidPoolActive) {
        // The pool is tested before a landing is handled below, so a fresh pool does its first
        // damage on the frame after the splash.
        if (acidPoolTime > 0.0f) checkForDamage(motionState(), kAcidPool);
        else acidPoolActive = 0;
    }
    // The glob has no body in flight; it has landed when its timer has run out.
    if (spitInFlight && spitFlightTime <= 0.0f) {
        startEffect(kSplashFxFilename, spitLandingPoint, CVector(0, 1, 0), CVector(0, 0, 0), CVector(0, 0, 0),
                    kAcidPoolSeconds);
        creatureBloodPool(*this, spitLandingPoint);
        if (!sfxActive(impactSfx)) impactSfx = startSfxNonSpatialized("boss_crab-spit-sizzle.wav");
        spitInFlight = 0;
        acidPoolActive = 1;
        acidPoolTime = kAcidPoolSeconds;
        // The pool gets an attack number of its own, so its damage is not taken for a continuation
        // of the spit that made it.
        currentAttackId = SDamageInfo::getNextAttackId();
    }
    const int goreUnderWay = processGoreParts(dt);
    if (getDeadState() == 2 && !goreUnderWay) return;
    turnRate = kPi * 0.5f * dt;
    const int state = motionState();
    // Catches hit points that reached zero by a way other than getHurt, which starts the death
    // itself.
    if (state != kQueenDying && state != kQueenDead && hitPoints <= 0.0f) startDeath();
    bodyState = 0;
    // All timers run down before the simulation step, so the AI and the cries below see this
    // frame's values.
    decrementTimer(stunTimer, dt);
    decrementTimer(spitHitDelay, dt);
    decrementTimer(spitFlightTime, dt);
    decrementTimer(acidPoolTime, dt);
    decrementTimer(hurtFlashTime, dt);
    decrementTimer(deathCryDelay, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    moveDelta = CVector(0, 0, 0);
    // Recomputed after the animation has moved the bones, because getHurt measures hits against
    // this point.
    if (model.model && Spine_Bone >= 0) weakSpotPoint = model.getBoneOrgInBodySpace(Spine_Bone) + CVector(0, 0, 8.0f);
    processBlurStrips(dt);
}

// Death has two cries: one now and voice 25 after 1.5 seconds, started by handleRegularSim when
// the delay has run out.
void CCrabBoss::startDeath() {
    say(kVoiceDie);
    deathCryPending = 1;
    deathCryDelay = 1.5f;
    setState(kQueenDying);
}

void CCrabBoss::handleRegularSim(float dt, int state) {
    creatureControlOwner(
        *this, dt, kQueenStand, [&] { processControls(state, dt); }, [&] { processAI(state, dt); });
    if (deathCryPending && deathCryDelay <= 0.0f) {
        say(25);
        deathCryPending = 0;
    }
    addGravity(dt, 4.0f);
    // Movement stored in the animation joins the frame's own before collision, then is cleared so
    // that it counts once.
    moveDelta += model.displacement;
    model.displacement = CVector(0, 0, 0);
    handleCollisionDetection(state, dt);
    applyDeltaHeading();
    advanceAnimation(dt, state);
}

void CCrabBoss::advanceAnimation(float dt, int) {
    creatureAnimate(*this, dt, [this](int event) {
        const char* sound = nullptr;
        float strength = 0.0f, radiusOfShake = 30.0f;
        switch (event) {
            // Each signal picks a sound and a shake strength; signal 999 also widens the shake
            // from 30 to 100. Signals not listed leave without either.
            case 104: sound = "boss_crab_clawimpact-a-03.wav", strength = 300.0f; break;
            case 105: sound = "boss_crab_clawimpact-a-02.wav", strength = 200.0f; break;
            case 106: sound = "boss_crab_clawimpact-a-01.wav", strength = 400.0f; break;
            case 999: sound = "boss_crab_dieimpact-a-01.wav", radiusOfShake = 100.0f, strength = 500.0f; break;
            default: return;
        }
        impactSfx = startSfxNonSpatialized(sound);
        const int now = model.getCurState();
        // The sound has started by now, but a boss that is stunned or held does not shake the
        // views. The states are the same set as in stunned().
        if ((now >= kQueenStun && now <= kQueenStunEnd) || now == kQueenHeld || now == kQueenState12) return;
        const CVector at = creatureBoneWorld(*this, Head_2Bone);
        // The view list may hold empty slots.
        for (CGameView* v : gGameViewList)
            if (v) v->shakeDueToExplosion(at, radiusOfShake, strength);
    });
}

void CCrabBoss::processAI(int state, float dt) {
    // Set for the branches that do not think and cleared further down once the AI really runs.
    aiThinking = 1;
    bool runs = false;
    const float z = creatureZone(*this);
    // While the spit effect plays, this branch comes before all others, so the boss neither thinks
    // nor tests a blow in whatever state it is.
    if (spitEffect && isEffectActive(spitEffect)) {
        runs = false;
    } else if (state == kQueenStand) {
        turnRate = kPi * 0.5f * dt;
        // This range takes in the five claw blows, so they must stay consecutive in the enum with
        // kQueenHindLeft first and kQueenForeBoth last.
        runs = true;
    } else if (state >= kQueenHindLeft && state <= kQueenForeBoth) {
        if (z >= 1.0f && z <= 2.0f) {
            checkForDamage(state, 0);
        } else if (z > 2.0f) {
            say(kVoiceAmbient);
            // Rolled anew on each frame past the window, so the pause of 0.5 to 1 second in effect
            // starts when the blow's state ends.
            aiTimers[kAttackTimer] = fRand(0.5f, 1.0f);
        }
    } else if (state >= kQueenStun && state <= kQueenStunEnd) {
        if (stunTimer <= 0.0f) setState(kQueenStunEnd);
    } else if (state == kQueenDying) {
    } else if (state == kQueenSpit) {
        // No turning during the spit, so the aim stays as it was.
        deltaHeading = 0.0f;
        if (z >= 1.0f && z <= 2.0f) {
            // Starts effect and glob when none is active. Once the effect plays, the first branch
            // above takes over, so the hit test below is reached again only after the effect has
            // ended.
            createSpecialEffects();
            if (spitHitDelay <= 0.0f) {
                checkForDamage(kQueenSpit, 0);
                // Spaces the spit's hit tests at least a quarter of a second apart.
                spitHitDelay = 0.25f;
            }
        } else if (z > 2.0f) {
            say(kVoiceAmbient);
            aiTimers[kAttackTimer] = fRand(0.5f, 1.0f);
        }
    } else {
        runs = true;
    }
    if (!runs) {
        if (!holdPosActive) processControls(motionState(), dt);
        return;
    }
    aiThinking = 0;

    // The goal.
    if (creaturesIgnoreHero() && !scriptVictim) {
        goal = kGoalRelaxed;
    } else {
        if (const CCharacter* hero = gHeroList[0]) {
            const CVector d = hero->location.pos() - location.pos();
            // Squared lengths are compared, which spares a square root. Outside the guard distance
            // no new victim is chosen, but an earlier one stays recorded.
            if (d * d <= guardDistance * guardDistance) chooseVictim(dt);
        }
        // Attacking needs a victim and an expired attack timer; the checks below also drop it for
        // status 0 or 2 or a victim out of range.
        goal = victimInfo.victim && aiTimers[kAttackTimer] <= 0.0f ? kGoalAttack : kGoalRelaxed;
        if (goal == kGoalAttack) {
            if (!victimInfo.victim) {
                debugPrintf("%s is attacking, but he's got no victim!", name);
                goal = kGoalRelaxed;
            } else if (victimInfo.victimStatus == 2 || victimInfo.victimStatus == 0 ||
                       victimInfo.victimDistance > getAttackRange()) {
                goal = kGoalRelaxed;
            }
        }
    }
    // The destination is the boss's own position, so this goal logic gives it nowhere to walk.
    desiredDestination = location.pos();
    controls.reset();
    aiVictimInfo = victimInfo;

    // The blow.
    CCharacter* victim = aiVictimInfo.victim;
    if (goal == kGoalAttack && victim && aiVictimInfo.victimStatus == 1 &&
        isFacingVictim(victim->location.pos(), 5.0f) && aiVictimInfo.victimDistance <= getAttackRange()) {
        currentAttackId = SDamageInfo::getNextAttackId();
        // From 75 percent of its hit points up, 450 of 600, the roll stays in the first five
        // entries, all claw blows. Below that, two of the seven entries are button 6, so about 29
        // percent of attacks are the spit.
        const int r = hitPoints / maxHitPoints >= 0.75f ? iRand(1, 5) : iRand(1, 7);
        static const int kButtons[] = {8, 10, 11, 12, 1, 6, 6};
        pressButton(controls, kButtons[r - 1]);
    }
    // Facing the victim does not depend on the goal, so the boss also tracks it between attacks.
    if (victim) rotateToFace(victim->location.pos());
    processControls(motionState(), dt);
}

void CCrabBoss::processControls(int state, float) {
    controls.move = 0.0f;
    struct SButton {
        int button, state, cry;
    };
    // Button, the state it starts and the number of its cry sound. The first held button in this
    // order wins. The spit has cry 0 because createSpecialEffects plays its sound.
    static const SButton kTable[] = {{8, kQueenHindLeft, 1},  {10, kQueenHindRight, 2}, {11, kQueenMidRight, 4},
                                     {12, kQueenMidLeft, 3},  {1, kQueenForeBoth, 5},   {6, kQueenSpit, 0}};
    // With no button pressed the boss goes to its stand, except that a held boss stays held.
    int next = state == kQueenHeld ? kQueenHeld : kQueenStand;
    int cry = 0;
    for (const SButton& b : kTable) {
        if (!takeButton(controls, b.button)) continue;
        next = b.state;
        cry = b.cry;
        // Holds back the spit's direct hit test for two seconds from the moment the button is
        // taken.
        if (b.state == kQueenSpit) spitHitDelay = 2.0f;
        break;
    }
    if (cry) {
        if (state == kQueenHeld || state == kQueenState12) {
            say(5);
        } else {
            char sound[48];
            snprintf(sound, sizeof sound, "boss_crab-attacksuccess-a-0%d.wav", cry);
            creatureBossCry(hAttackSfx, ptr, sound);
        }
    }
    setState(next);
}

void CCrabBoss::createSpecialEffects() {
    // One spit at a time: while its effect lasts, neither a second effect nor a second glob
    // starts.
    if (spitEffect && isEffectActive(spitEffect)) return;
    if (sfxActive(attackVoiceHandle)) gameImports().killSfx(attackVoiceHandle);
    attackVoiceHandle = startSfxNonSpatialized("boss_crab-spitattack-a-01.wav");
    const CVector p = creatureBoneWorld(*this, Head_2Bone);
    const CVector f = dirMat.xformB2I(CVector(0, 0, 1));
    spitEffect = startEffect(kSpitFxFilename, p, f, CVector(0, 0, 0), CVector(0, 0, 0), 1.0f);
    CCollisionInfo q;
    // Traces the whole flight in advance: 20 units a second forward with a downward pull of 50.
    // With a level aim and the mouth 9 above a flat floor, it lands after 0.6 seconds, 12 units
    // ahead.
    q.setupParticle(p, f * 20.0f, CVector(0, -50.0f, 0), 999.0f);
    // The landing point is meant to lie on the world, so creatures in the way are left out of this
    // trace.
    q.ignoreAllActors();
    // A flight that meets nothing within one second launches no glob, and the earlier landing
    // point stays as it was.
    if (gSet->collisionDetection(q) && q.intersectT <= 1.0f) {
        spitFlightTime = q.intersectT;
        spitLandingPoint = q.hitPoint;
        spitInFlight = 1;
    }
}

// One test for all the boss's damage: which selects the acid pool, otherwise the state selects the
// blow. Returns true when at least one actor was damaged.
bool CCrabBoss::checkForDamage(int state, int which) {
    CCharacter* hero = gHeroList[0];
    const CVector toHero = hero ? hero->location.pos() - location.pos() : CVector(0, 0, 0);
    CCollisionInfo q;
    float amount;
    CVector direction = toHero;
    if (which == kAcidPool) {
        // The pool burns only a hero standing on the ground; jumping over it avoids the damage.
        if (!hero || !hero->isOnGround()) return false;
        q.setupSphere(spitLandingPoint + CVector(0, 1.0f, 0), 3.0f);
        amount = fRand(5.0f, 10.0f);
    } else {
        int bone = -1;
        float r = 5.0f;
        switch (state) {
            case kQueenHindLeft: bone = L_Arm_Hind_Hand_Finger1_LowerBone, amount = fRand(6.0f, 13.0f); break;
            case kQueenHindRight: bone = R_Arm_Hind_Hand_Finger1_LowerBone, amount = fRand(6.0f, 13.0f); break;
            case kQueenMidLeft: bone = L_Arm_Mid_HandBone, amount = fRand(5.0f, 10.0f); break;
            case kQueenMidRight: bone = R_Arm_Mid_HandBone, amount = fRand(5.0f, 10.0f); break;
            // The blow with both fore claws is tested at the right hand alone, with a radius of 7
            // in place of 5.
            case kQueenForeBoth: bone = R_Arm_Fore_HandBone, r = 7.0f, amount = fRand(15.0f, 20.0f); break;
            case kQueenSpit: {
                const CVector mouth = recordWorld(mouthVertex);
                // The spit is tested as a sphere swept from the mouth to the landing point, and
                // its push follows that line instead of the line to the hero.
                direction = spitLandingPoint - mouth;
                q.setupMovingSphere(mouth, 3.0f, direction);
                amount = fRand(6.0f, 13.0f);
                break;
            }
            default: return false;
        }
        if (state != kQueenSpit) q.setupSphere(creatureBoneWorld(*this, bone), r);
    }
    SDamageInfo blow = creatureBlow(*this, kDamageGeneric, amount);
    blow.attackVectorA = blow.attackVectorB = direction;
    // The spheres lie on or near the boss's own body, so it must be left out of its own blow.
    q.ignoreActor(this);
    return gSet->damageActors(q, blow) > 0;
}

void CCrabBoss::processBlurStrips(float dt) {
    const int state = motionState();
    const SVertexBone* right[2] = {nullptr, nullptr};
    const SVertexBone* left[2] = {nullptr, nullptr};
    switch (state) {
        case kQueenHindLeft: left[0] = &blurVertexLowerLeft1, left[1] = &blurVertexLowerLeft2; break;
        case kQueenHindRight: right[0] = &blurVertexLowerRight1, right[1] = &blurVertexLowerRight2; break;
        case kQueenMidLeft: left[0] = &blurVertexUpperLeft1, left[1] = &blurVertexUpperLeft2; break;
        case kQueenMidRight: right[0] = &blurVertexUpperRight1, right[1] = &blurVertexUpperRight2; break;
        case kQueenForeBoth:
            right[0] = &blurVertexDualRight1, right[1] = &blurVertexDualRight2;
            left[0] = &blurVertexDualLeft1, left[1] = &blurVertexDualLeft2;
            break;
        default: break;
    }
    // The pair is stored in world space, so the trail stays where the claw passed while the body
    // moves on.
    if (right[0]) clawBlurRight.addVertices(recordWorld(*right[0]), 1.0f, recordWorld(*right[1]), 0.0f);
    if (left[0]) clawBlurLeft.addVertices(recordWorld(*left[0]), 1.0f, recordWorld(*left[1]), 0.0f);
    // Outside the blows each trail is cleared; within one the other side's is left to fade.
    if (state < kQueenHindLeft || state > kQueenForeBoth) {
        // The count check avoids resetting strips that are already empty.
        if (clawBlurRight.count > 0) clawBlurRight.reset(kTrailColour, kTrailFade);
        if (clawBlurLeft.count > 0) clawBlurLeft.reset(kTrailColour, kTrailFade);
    }
    clawBlurRight.process(dt);
    clawBlurLeft.process(dt);
}

// --- hurt, death, voice --------------------------------------------------------------------

bool CCrabBoss::collideWithMe(CCollisionInfo& q) {
    if (!CCharacter::collideWithMe(q)) return false;
    // Set only after a real hit, on the record the character's test has filled in.
    q.hitGroundType = 5;
    return true;
}

void CCrabBoss::getHurt(SDamageInfo& damage) {
    const int type = damage.damageType;
    float amount = damage.amount;
    // These types do fixed damage whatever the hit carried. Later lines override earlier ones, so
    // an explosion from weapon type 10 takes 75, not 50.
    if (type == kDamageExplosion) amount = 50.0f;
    if (damage.weaponType == 10) amount = 75.0f;
    if (type == kDamageSonic) amount = 100.0f;
    if (type == kDamageStake) amount = 40.0f;
    // The armour: only the weak spot takes a hit, and nothing gets through a stun.
    const CVector off = damage.hitPoint - weakSpotPoint;
    // The test is a box, not a sphere: an offset of 2.9 on all three axes counts, while 3.1 on a
    // single axis does not. Hits outside leave without a trace.
    if (std::fabs(off.x) > kWeakSpotReach || std::fabs(off.y) > kWeakSpotReach || std::fabs(off.z) > kWeakSpotReach) return;
    if (stunned(motionState())) {
        // A hit on the weak spot during a stun takes no hit points but starts the 2.5 seconds
        // again.
        stunTimer = kStunSeconds;
        return;
    }
    damage.stopped = true;
    CCharacter::getHurt(damage);
    if (getDeadState() != 0) {
        // Bullets still draw blood from a dying or dead boss, though nothing else changes.
        if (type == kDamageBullet) creatureSprayBlood(*this, damage);
        return;
    }
    if (damage.damageType == kDamageRefused || damage.attacker == this) return;
    hurtFlashTime = 0.4f;
    const CCharacter* hero = gHeroList[0];
    // The boss cannot die once the hero has. With 30 hit points left, a blow of 75 is cut to 25,
    // which leaves 5.
    if (hitPoints - amount <= 0.0f && hero && hero->hitPoints <= 0.0f) amount = hitPoints - 5.0f;
    damage.appliedAmount = amount;
    damage.notifyAttacker(this);
    damage.bloodSpray = 7.0f;
    creatureSprayBlood(*this, damage);
    hitPoints -= amount;
    const int before = damageStage;
    if (hitPoints > 675.0f) {
    } else if (hitPoints > 75.0f) {
        // The stage rises at each multiple of 75 passed on the way down. 460 gives 9 - 7 + 1 = 3
        // and 420 gives 9 - 6 + 1 = 4.
        damageStage = 9 - int(std::ceil(hitPoints / 75.0f)) + 1;
    } else {
        damageStage = 9;
    }
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        startDeath();
        return;
    }
    if (!sfxActive(impactSound)) {
        char sound[48];
        snprintf(sound, sizeof sound, "boss_crab_hitimpact-a-0%d.wav", iRand(1, 4));
        impactSound = startSfxNonSpatialized(sound);
    }
    say(kVoiceHurt);
    // Passing into a new stage stuns, as does any sonic hit that gets this far. A hit from 440 to
    // 400 stays in stage 4 and does not stun.
    if (damageStage != before || type == kDamageSonic) {
        setState(kQueenStun);
        stunTimer = kStunSeconds;
        if (!sfxActive(attackVoiceHandle)) attackVoiceHandle = startSfxNonSpatialized("boss_crab-ambient-a-01.wav");
    }
}

// Asking has a side effect: the first call that finds the boss in its dead state makes the blood
// pool and the final impact sound. poolMe then marks them as done.
int CCrabBoss::getDeadState() {
    if (enableWord != kActorEnabled) return 2;
    if (hitPoints > 0.0f) return 0;
    if (motionState() != kQueenDead) return 1;
    hitPoints = 0.0f;
    if (!poolMe) {
        // A set dying flag suppresses the pool but not the sound.
        if (!dying) creatureBloodPool(*this, creatureBoneWorld(*this, 0));
        if (sfxActive(impactSound)) gameImports().killSfx(impactSound);
        impactSound = startSfxNonSpatialized("boss_crab_dieimpact-a-02.wav");
        poolMe = 1;
        aiThinking = 1;
    }
    return 2;
}

int CCrabBoss::getAlliance(CCharacter* other) { return creatureAlliance(other); }

// Voices fall into channels by handle. Death cries cut off the last voice, a hurt cry gives way to
// it, and ambient and attack cries each wait for their own handle to fall silent.
void CCrabBoss::say(int voice) {
    char sound[48];
    switch (voice) {
        case kVoiceDie:
        case 25:
            if (sfxActive(lastVoiceHandle)) gameImports().killSfx(lastVoiceHandle);
            snprintf(sound, sizeof sound, "boss_crab-die-a-0%d.wav", voice == kVoiceDie ? 2 : 1);
            lastVoiceHandle = startSfxNonSpatialized(sound);
            return;
        case kVoiceHurt:
            if (sfxActive(lastVoiceHandle)) return;
            snprintf(sound, sizeof sound, "boss_crab-hurt-a-0%d.wav", iRand(1, 3));
            lastVoiceHandle = startSfxNonSpatialized(sound);
            return;
        case kVoiceAmbient:
            if (sfxActive(ambientVoiceHandle)) return;
            snprintf(sound, sizeof sound, "boss_crab-ambient-a-0%d.wav", iRand(1, 5));
            ambientVoiceHandle = startSfxNonSpatialized(sound);
            return;
        case 5:
            if (sfxActive(attackVoiceHandle)) return;
            snprintf(sound, sizeof sound, "boss_crab-attacksuccess-a-0%d.wav", iRand(1, 5));
            attackVoiceHandle = startSfxNonSpatialized(sound);
            return;
        default: saySomething(voice, "boss_crab"); return;
    }
}

// --- drawing -------------------------------------------------------------------------------

bool CCrabBoss::render() {
    const bool visible = creatureRender(*this);
    // The trail points are already in world space, so the drawing origin must be zero before the
    // strips are drawn.
    CMini3D::setOrigin(CVector(0, 0, 0));
    clawBlurRight.render();
    clawBlurLeft.render();
    return visible;
}

bool CCrabBoss::renderTransparent() {
    // The flash starts at opacity 0.2, half of 0.4 seconds, and fades evenly to nothing as the
    // timer runs down.
    if (creatureDrawnThisFrame(*this) && hurtFlashTime > 0.0f)
        creatureRenderOverlay(*this, hurtMaterial, 0.5f * hurtFlashTime, 1, true);
    return false;
}
