// The roach boss: construction, set-up, archive and spawn; the frame with
// its fall, the projectile's flight, the buddies' speed factor and the
// motion signals; the AI that paces between its four points and fires from
// the belly, the shield's charge and the hurt shot; the hit; hurt with the
// bosses' rule, death, voice and drawing.
#include "enemies/roachboss/roachboss.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "effects/particles/particles.h"
#include "enemies/frame/bossrule.h"
#include "enemies/frame/creature.h"
#include "game/imports/gameimports.h"
#include "world/level/pathgraph.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs a boss that paces between four fixed points, fires from its belly when it arrives at one,
// and answers a hit by raising a shield and firing a stronger shot. Each frame, process applies
// the fall, counts the timers down and calls handleRegularSim, where AI or controls add to
// moveDelta and choose a motion state, the shot flies, and the body is moved and animated. Shots
// leave on motion signals, not when the button is pressed. getHurt and the AI meet through the
// flinch timer and projectileBonus: a hit sets the timer, the timer calls for the shield, and hits
// on the shield strengthen the shot that follows.
ACTOR_TYPE_DEFINE(CRoachBoss, CCharacter, 1);

const char* const CRoachBoss::kPurpleChargeFxFilename = "lightningSphere.fx";
const char* const CRoachBoss::kHurtBulletFxFilename = "hurtProjectile.fx";
const char* const CRoachBoss::kRoachBounceHitFxFilename = "absorb.fx";
const char* const CRoachBoss::kRoachShieldFxFilename = "shield.fx";
const char* const CRoachBoss::kRoachHurtCharge1FxFilename = "lightningSphereGreen.fx";
CMaterial CRoachBoss::hurtMaterial;
SVertexBone CRoachBoss::tailVertex = {};
SVertexBone CRoachBoss::stomachVertex = {};
int CRoachBoss::Tail_1Bone = -1;
int CRoachBoss::Head_1Bone = -1;
int CRoachBoss::Hip_ForeBone = -1;
int CRoachBoss::Thorax_ForeBone = -1;
int CRoachBoss::R_Leg_Fore_FootBone = -1;
int CRoachBoss::L_Leg_Fore_FootBone = -1;

namespace {

constexpr float kBossHitPoints = 600.0f;
constexpr float kSlowSpeed = 1.8f, kFastSpeed = 6.0f;
constexpr float kPaceInput = 0.25f;
constexpr float kFlashSeconds = 0.3f;
// A hit sets the first value, which makes the next attack decision choose the shield. The second
// replaces whatever is left of it once the tail starts charging.
constexpr float kFlinchSeconds = 5.0f, kShieldSeconds = 2.5f;
// Ceiling for projectileBonus. With it, the strongest hurt shot does 56 to 62 damage, as
// checkForDamage adds the bonus to a base of 6 to 12.
constexpr float kBonusMost = 50.0f;
constexpr float kBuddyRadius = 100.0f;
constexpr int kBuddySearchMax = 256;
constexpr float kShotRadius = 1.25f;
// The AI timer that holds the flinch cool-down (the shield's time).
constexpr int kFlinchTimer = 4;
// The motion signals the boss handles.
constexpr int kLeftStep = 1, kRightStep = 7, kFallCry = 300, kHurtRelease = 700, kBellyRelease = 1400;
constexpr int kVoiceHurtResponse = 10, kVoiceDieResponse = 12, kVoiceProjectile = 22, kVoiceAttackSuccess = 5;
// The glow of a shot in flight, RGB.
constexpr unsigned kHurtGlow = 0x00F9D81Eu, kBellyGlow = 0x00AA00B0u;

// A nonzero handle is not enough, because an effect may have ended by itself while its handle is
// still stored.
bool live(uint32_t handle) { return handle && isEffectActive(handle); }

// The handle is zeroed even when the effect had already ended, so the member reads as none
// afterwards.
void stopEffect(uint32_t& handle) {
    if (live(handle)) killEffect(handle);
    handle = 0;
}

void follow(uint32_t handle, const CVector& at) {
    if (live(handle)) setEffectPosition(handle, at);
}

// A zero vector has no direction, and dividing by its length would give NaN. Both standing still
// in processControls and a shot aimed at its own start point rely on getting zero back.
CVector unitOrZero(const CVector& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : CVector(0, 0, 0);
}

}  // namespace

CRoachBoss::CRoachBoss() {
    radius = 2.0f;
    height = 6.0f;
    creatureConstruct(*this, kBossHitPoints, "BOSS_ROACH.dfm", kBloodGreen);
    victimHeight = 200.0f;
    renderTransparentFlag = 1;
    for (CVector& w : waypoints) w = CVector(0, 0, 0);
    projectileModel.setModelName("roach_bullet.smf");
}

// The effects are referred to by handles held in this object, so they are stopped before those
// handles are lost.
CRoachBoss::~CRoachBoss() {
    for (uint32_t* h : {&shieldEffect, &chargeEffect, &tailChargeEffect, &projectileEffect, &hurtProjectileEffect})
        stopEffect(*h);
}

// Without a loaded model the state reads as 0, and setState does nothing.
int CRoachBoss::motionState() const { return model.model ? model.getCurState() : 0; }

void CRoachBoss::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CRoachBoss::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    projectileModel.cache();
    // The bone indices must be found before the two vertices below are built, since the vertices
    // store copies of them. All are static and so shared by every roach boss.
    Tail_1Bone = creatureFindBone(*this, "Tail_1");
    Head_1Bone = creatureFindBone(*this, "Head_1");
    Hip_ForeBone = creatureFindBone(*this, "Hip_Fore");
    Thorax_ForeBone = creatureFindBone(*this, "Thorax_Fore");
    R_Leg_Fore_FootBone = creatureFindBone(*this, "R_Leg_Fore_Foot");
    L_Leg_Fore_FootBone = creatureFindBone(*this, "L_Leg_Fore_Foot");
    tailVertex = creatureOneBoneVertex(Tail_1Bone, 0.0f, -0.11524f, 0.65658f);
    // The belly point takes half its weight from each of two bones, so it stays between hip and
    // thorax as the body bends. The weights must add up to 1.
    stomachVertex = {};
    stomachVertex.boneCount = 2;
    stomachVertex.bones[0] = {Hip_ForeBone, 0.5f, 0.0f, -0.62902f, 1.13863f};
    stomachVertex.bones[1] = {Thorax_ForeBone, 0.5f, 0.0f, -0.2992f, 1.1824f};
    model.setToMotion();

    bodyState = 0;
    attackVector = CVector(0, 0, 0);
    hitPoints = maxHitPoints = kBossHitPoints;
    creatureSetupValues(*this, 40.0f);
    // The path key has to be set first, because the patrol list on the next line is built from it.
    pathQuery.setPathKey(kPathfindingCapabilitiesAir);
    if (getPatrolStatus()) buildPatrolList(pathQuery.getPathKey());

    attackVoiceIndex = 0;
    shieldEffect = chargeEffect = tailChargeEffect = projectileEffect = hurtProjectileEffect = 0;
    for (const char* fx : {kPurpleChargeFxFilename, kHurtBulletFxFilename, kRoachBounceHitFxFilename,
                           kRoachShieldFxFilename, kRoachHurtCharge1FxFilename})
        cacheEffect(fx);
    bossFlashMaterial(hurtMaterial);

    waypointIndex = 0;
    // The pacing line is anchored where the boss stands during set-up and runs along the world's Z
    // axis, whatever way the boss faces. Points 1 and 3 are the same place, so the cycle 0, 1, 2,
    // 3 goes out 7, out 14, back to 7 and home without a jump.
    const CVector p = location.pos();
    waypoints[0] = p;
    waypoints[1] = p + CVector(0, 0, 7);
    waypoints[2] = p + CVector(0, 0, 14);
    waypoints[3] = waypoints[1];
    return CCharacter::setup(errorText, cacheList);
}

void CRoachBoss::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

// The caller's flags are ignored: the patrol name is emptied and 0 is passed to the base spawn.
void CRoachBoss::spawn(const CLocation& at, const CVector& orientation, int) {
    setupUngracefully();
    if (model.model) {
        model.skipToMotion("standdefault", 0.0f);
        model.setDesiredState(kRoachBossStand);
    }
    patrolNamePattern[0] = 0;
    CCharacter::spawn(at, orientation, 0);
    courageMeter = courage;
}

// --- the frame -----------------------------------------------------------------------------

void CRoachBoss::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    const bool goreBusy = processGoreParts(dt) != 0;
    // Effects do not follow bones by themselves, so they are moved every active frame. This comes
    // before the early return for a finished corpse.
    follow(shieldEffect, creatureBoneWorld(*this, Thorax_ForeBone));
    follow(chargeEffect, creatureVertexWorld(*this, stomachVertex));
    follow(tailChargeEffect, creatureVertexWorld(*this, tailVertex));
    if (getHowImPositioned() == 2) {
        // The fall: gravity's velocity becomes this frame's move, taken
        // through the capsule once below, until it rests on the floor.
        addGravity(dt, 4.0f);
        // This assigns rather than adds, so the fall replaces any move left from before.
        // processControls may still add to it later in the frame.
        moveDelta = bodyVelocity * dt;
    }
    // getDeadState lays the pool and sets poolMe itself, so the frame normally ends here as soon
    // as the dead state is reached. Gore parts still in motion keep the full frame running. The
    // poolMe test matters because a disabled actor also reports 2 without having laid a pool.
    if (getDeadState() == 2 && !goreBusy && poolMe) return;
    turnRate = 0.0f;
    bodyState = 0;
    decrementTimer(chargeTimer, dt);
    decrementTimer(chargeEffectDelay, dt);
    decrementTimer(moveTimer, dt);
    decrementTimer(hurtFlashTimer, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    if (model.model) model.displacement = CVector(0, 0, 0);
    // processControls adds to moveDelta, so a step left here would be taken again in the next
    // frame.
    moveDelta = CVector(0, 0, 0);
}

void CRoachBoss::endProjectile() {
    projectileLive = false;
    stopEffect(projectileEffect);
    stopEffect(hurtProjectileEffect);
}

void CRoachBoss::handleRegularSim(float dt, int state) {
    creatureControlOwner(
        *this, dt, kRoachBossStand, [&] { processControls(state, dt); }, [&] { processAI(state, dt); });

    if (projectileLive) {
        // Life is tested before the shot moves, so a shot whose life was set to its time of impact
        // stops short of the wall. With 0.05 s left and frames of 0.02 s it moves twice, at 0.03
        // and 0.01 left, and ends on the third frame.
        projectileLife -= dt;
        if (projectileLife < 0.0f) {
            endProjectile();
        } else {
            projectilePos += projectileVelocity * dt;
            // A hit ends the shot at once, so one shot can hurt the hero no more than once.
            if (checkForDamage(state, 99)) {
                endProjectile();
                if (creatureSfxPlays(projectileSfx)) gameImports().killSfx(projectileSfx);
            } else {
                // The kind of shot is told by which effect is running; no separate flag is kept
                // for it.
                const bool hurtShot = live(hurtProjectileEffect);
                follow(projectileEffect, projectilePos);
                follow(hurtProjectileEffect, projectilePos);
                gSet->addGlowNextFrame(&projectilePos, 10.0f, hurtShot ? kHurtGlow : kBellyGlow, 0, 0, 0);
            }
        }
    }

    // The search is repeated each frame until two buddies are known, and shots keep normal speed
    // until then. Once both are found the list is kept, and each one out of hit points raises the
    // factor: 1, then 1.25, then 1.5.
    if (!buddies[0] || !buddies[1]) {
        setupBuddyList();
        projectileSpeedFactor = 1.0f;
    } else {
        int dead = 0;
        for (CCharacter* b : buddies) dead += b->hitPoints <= 0.0f;
        projectileSpeedFactor = dead == 0 ? 1.0f : dead == 1 ? 1.25f : 1.5f;
    }

    // The fall and the pacing step are both in moveDelta by now, so they pass through collision
    // together in one move.
    collisionDetection(moveDelta);

    // The size must match the 32 bytes that getFootstepWavName is allowed to write.
    char step[32] = {};
    getFootstepWavName(step);
    creatureAnimate(*this, dt, [&](int signal) {
        switch (signal) {
            case kLeftStep: playFootstep(L_Leg_Fore_FootBone, 3.0f, step); break;
            case kRightStep: playFootstep(R_Leg_Fore_FootBone, 3.0f, step); break;
            case kFallCry: say(kVoiceHurtResponse); break;
            case kHurtRelease:
            case kBellyRelease: fireProjectile(); break;
            default: break;
        }
    });
}

bool CRoachBoss::shouldProcessAI(int state, float dt) {
    // Standing, walking, state 4, falling and any later state think.
    static constexpr SThinkState kStates[] = {
        {kRoachBossState3, EThink::Own},
        {kRoachBossRaise, EThink::Own},
        {kRoachBossShielded, EThink::Own},
        {kRoachBossBellyStart, EThink::Own},
        {kRoachBossBellyCharge, EThink::Own},
        {kRoachBossHurtShot, EThink::Busy},
        {kRoachBossBellyShot, EThink::Busy},
        {kRoachBossDying, EThink::Busy},
        {kRoachBossDead, EThink::Busy},
    };
    // This callback is the one way into handleChargeUp, so the charge states advance through it
    // and not through the decisions in processAI.
    return creatureMayThink(*this, state, dt, kStates, [this](int s) { handleChargeUp(s); });
}

void CRoachBoss::handleChargeUp(int state) {
    // The effects come before the shield test on purpose: starting the tail charge resets the
    // flinch timer, so a timer that ran out while the shield was being raised does not release the
    // shot at once.
    if (chargeEffectDelay <= 0.0f) createSpecialEffects(state);
    if (state == kRoachBossShielded && aiTimers[kFlinchTimer] <= 0.0f) {
        setState(kRoachBossHurtShot);
        stopEffect(shieldEffect);
    }
    if (state == kRoachBossBellyCharge && chargeTimer <= 0.0f) setState(kRoachBossBellyShot);
}

// Called on every frame of a charge, so each effect is started only when its handle is not live.
void CRoachBoss::createSpecialEffects(int state) {
    const CVector forward = dirMat.xformB2I(CVector(0, 0, 1));
    if (state == kRoachBossShielded) {
        if (!live(tailChargeEffect)) {
            tailChargeEffect = startEffect(kRoachHurtCharge1FxFilename, creatureVertexWorld(*this, tailVertex), forward,
                                           CVector(0, 0, 0), CVector(0, 0, 0), 2.8f);
            // Set only when a new tail charge starts, so the hold is counted from that moment. If
            // a hit set the timer to 5 s and the charge starts 1 s later, the remaining 4 s become
            // 2.5 s.
            aiTimers[kFlinchTimer] = kShieldSeconds;
        }
        if (!live(shieldEffect))
            shieldEffect = startEffect(kRoachShieldFxFilename, creatureBoneWorld(*this, Thorax_ForeBone), forward,
                                       CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
    } else if (state == kRoachBossBellyStart || state == kRoachBossBellyCharge) {
        if (!live(chargeEffect))
            chargeEffect = startEffect(kPurpleChargeFxFilename, creatureVertexWorld(*this, stomachVertex), forward,
                                       CVector(0, 0, 0), CVector(0, 0, 0), 1.3f);
    }
}

// The goals form a loop: seeing a victim asks for a move, the move starts a chase to the next
// waypoint, arrival turns it into an attack, and the belly attack asks for the next move. Losing
// the victim while attacking also sends the boss on to the next point.
void CRoachBoss::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        if (!holdPosActive) processControls(state, dt);
        return;
    }
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    if (goal == kGoalRelaxed) {
        if (v.victim) {
            goal = kGoalChase;
            say(kVoiceAmbient);
            moveRequested = true;
        }
    } else if (goal == kGoalChase) {
        if (atDest(desiredDestination, 1.0f, 3.0f)) goal = kGoalAttack;
    } else if (goal == kGoalAttack) {
        if (!v.victim || v.victimStatus == 2) {
            goal = kGoalChase;
            moveRequested = true;
        }
    }
    // A request waits here until moveTimer runs out, which keeps the boss in place while a belly
    // shot charges. The index wraps from 3 to 0.
    if (moveRequested && moveTimer <= 0.0f) {
        waypointIndex = (waypointIndex + 1) % 4;
        desiredDestination = waypoints[waypointIndex];
        moveRequested = false;
        goal = kGoalChase;
        say(kVoiceAmbient);
    }
    controls.reset();
    // The attack decision reads this copy, so the victim can be blanked below without losing what
    // was sensed in victimInfo.
    aiVictimInfo = victimInfo;
    // Placed after the goal steps so that it overrides them: the boss relaxes, and its destination
    // becomes the spot it stands on.
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        desiredDestination = location.pos();
        goal = kGoalRelaxed;
    }
    if (goal == kGoalAttack && aiVictimInfo.victim && aiVictimInfo.victimStatus == 1) {
        // The shield is considered before the belly shot and has no range test. It requests no
        // move, so the boss stays at its waypoint and can follow with a belly shot when the timer
        // has run out.
        if (aiTimers[kFlinchTimer] > 0.0f) {
            pressButton(controls, kRoachBossShieldButton);
        } else if (aiVictimInfo.victimDistance <= getAttackRange()) {
            pressButton(controls, kRoachBossBellyButton);
            // handleChargeUp holds the belly charge until this reaches zero. The move timer below
            // gets the same 1.5 s, and the charge effect appears after the first 0.2 s.
            chargeTimer = 1.5f;
            chargeEffectDelay = 0.2f;
            currentAttackId = SDamageInfo::getNextAttackId();
            say(kVoiceAttackSuccess);
            moveRequested = true;
            moveTimer = 1.5f;
        }
    }
    processControls(motionState(), dt);
}

void CRoachBoss::processControls(int, float dt) {
    SControls& k = controls;
    // Waypoints 1 and 2 lie further along Z than the point before them, and 3 and 0 lie nearer.
    // The sign therefore makes the boss step backwards on the way out and forwards on the way
    // home.
    if (goal == kGoalChase) k.move = waypointIndex == 1 || waypointIndex == 2 ? -kPaceInput : kPaceInput;
    else k.move = 0.0f;
    float m = std::fabs(k.move) > std::fabs(k.strafe) ? std::fabs(k.move) : std::fabs(k.strafe);
    if (m > 1.0f) m = 1.0f;
    // Blends from slow to fast by the size of the input. The pacing input of 0.25 gives 6 * 0.25 +
    // 1.8 * 0.75 = 2.85 units a second. With no input the direction is zero, so the slow speed
    // moves nothing.
    const float speedNow = kFastSpeed * m + kSlowSpeed * (1.0f - m);
    moveDelta += unitOrZero(CVector(k.strafe, 0.0f, k.move)) * (speedNow * dt);

    int next;
    // Buttons are tested before arrival because attacks are decided at a waypoint, where the
    // arrival test holds as well; tested later, they would lose to standing.
    if (takeButton(k, kRoachBossShieldButton)) next = kRoachBossRaise;
    else if (takeButton(k, kRoachBossBellyButton)) next = kRoachBossBellyStart;
    else if (atDest(desiredDestination, calculateAtDestDist(), 6.0f)) next = kRoachBossStand;
    else if (k.move > 0.0f) next = kRoachBossWalk;
    else next = kRoachBossBack;
    setState(next);
}

// Called from the release signals of the animation. Without a victim nothing is launched. There is
// room for one shot, so a new one replaces any still in flight.
void CRoachBoss::fireProjectile() {
    CCharacter* victim = victimInfo.victim;
    if (!victim) return;
    const float speedNow = fRand(18.0f, 23.0f);
    projectileVelocity = CVector(0, 0, 0);
    // The motion state, not the signal, decides which shot this is. The hurt shot keeps the bonus
    // gathered by the shield, while the belly shot resets it to 1 and so does 7 to 13 damage.
    const bool hurtShot = motionState() == kRoachBossHurtShot;
    if (hurtShot) {
        projectilePos = creatureVertexWorld(*this, tailVertex);
    } else {
        projectilePos = creatureVertexWorld(*this, stomachVertex);
        projectileBonus = 1.0f;
    }
    // The aim is fixed at release, at the centre of the victim's bounds; the shot does not turn
    // afterwards.
    attackVector = victim->boundsCentre;
    // A victim exactly at the start point leaves the shot without a direction: it stays, never NaN.
    const CVector unit = unitOrZero(attackVector - projectilePos);
    projectileOrient = delta2Orient(unit);
    // Speeds run from 18 units a second with both buddies alive to 23 * 1.5 = 34.5 with both dead.
    projectileVelocity = unit * (speedNow * projectileSpeedFactor);
    projectileLife = fRand(2.0f, 3.0f);
    CCollisionInfo q;
    q.setupParticle(projectilePos, projectileVelocity, CVector(0, 0, 0), 999.0f);
    // The sweep looks only for the level's own geometry. Actors move, so the hero is tested each
    // frame in checkForDamage instead.
    q.ignoreAllActors();
    // The time to impact replaces the random life even when it is longer; 2 to 3 seconds holds
    // only when the sweep finds nothing.
    if (gSet->collisionDetection(q)) projectileLife = q.intersectT;
    projectileLive = true;
    if (creatureSfxPlays(projectileSfx)) gameImports().killSfx(projectileSfx);
    // Both are stopped, since the previous shot may have been of the other kind and its effect
    // would otherwise follow the new shot.
    stopEffect(projectileEffect);
    stopEffect(hurtProjectileEffect);
    if (hurtShot)
        hurtProjectileEffect = startEffect(kHurtBulletFxFilename, projectilePos, CVector(0, 0, 0), CVector(0, 0, 0),
                                           CVector(0, 0, 0), 0.0f);
    else
        projectileEffect = startEffect(kPurpleChargeFxFilename, projectilePos, CVector(0, 0, 0), CVector(0, 0, 0),
                                       CVector(0, 0, 0), 0.0f);
    projectileSfx = gSound->startSfx(this, hurtShot ? "boss_roach-projectile-start-1.wav"
                                                    : "boss_roach-projectile-start-2.wav",
                                     projectilePos);
}

// Only kind 99, the shot in flight, is handled. The test is a sphere of 1.25 units at the shot's
// present position, against the first hero alone.
bool CRoachBoss::checkForDamage(int, int kind) {
    if (kind != 99) return false;
    CCharacter* hero = gHeroList[0];
    if (!hero) return false;
    SDamageInfo blow =
        creatureBlow(*this, kDamageGeneric, fRand(6.0f + projectileBonus, 12.0f + projectileBonus));
    CCollisionInfo q;
    q.setupSphere(projectilePos, kShotRadius);
    q.ignoreActor(this);
    q.ignoreActorType("!CMainCharacter");
    if (!hero->collideWithMe(q)) return false;
    hero->getHurt(blow);
    return true;
}

// Starts from an empty list, so one buddy found earlier is simply found again. The boss lies
// within its own search radius and must be skipped.
void CRoachBoss::setupBuddyList() {
    buddies[0] = buddies[1] = nullptr;
    CVorakActor* found[kBuddySearchMax];
    const int count = gSet->findActorsInVicinity(location.pos(), kBuddyRadius, found, kBuddySearchMax, "CRoachBoss");
    static const int characterHash = actorNameHash("CCharacter");
    int taken = 0;
    for (int i = 0; i < count && taken < 2; ++i) {
        if (found[i] == this) continue;
        if (CCharacter* c = static_cast<CCharacter*>(actorCast(found[i], characterHash))) buddies[taken++] = c;
    }
}

// --- hurt and death ------------------------------------------------------------------------

void CRoachBoss::getHurt(SDamageInfo& damage) {
    CCharacter::getHurt(damage);
    // Read after the base call, which receives the same record by reference, so that a refusal
    // made there is seen. The test on hit points keeps a dying boss from starting its death again.
    const int type = damage.damageType;
    if (type == kDamageRefused || damage.attacker == this || hitPoints <= 0.0f) return;
    float amount = bossFixedAmount(damage);
    hurtFlashTimer = kFlashSeconds;
    damage.stopped = true;
    const int state = motionState();
    if (state == kRoachBossShielded && aiTimers[kFlinchTimer] > 0.0f) {
        // Hits on the shield feed the next hurt shot. From a bonus of 1, hits of 20 and 40 would
        // make 61, which is cut to 50.
        projectileBonus += amount;
        if (projectileBonus > kBonusMost) projectileBonus = kBonusMost;
        startEffect(kRoachBounceHitFxFilename, location.pos() + dirMat.xformB2I(damage.hitPoint), CVector(0, 0, 0),
                    CVector(0, 0, 0), CVector(0, 0, 0), 1.0f);
    }
    // From raising the shield to the end of the hurt shot the boss loses no hit points. The return
    // must follow the bonus step above, and the flash has been started by then, so blocked hits
    // flash too.
    if (state == kRoachBossRaise || state == kRoachBossShielded || state == kRoachBossHurtShot) return;
    // Any hit that gets through starts the shield cycle and clears the bonus, so each shield
    // gathers from 1 again.
    aiTimers[kFlinchTimer] = kFlinchSeconds;
    projectileBonus = 1.0f;
    // The amount is settled before it is stored and the attacker is told, so what is reported
    // equals what is taken off below.
    amount = bossSparedAmount(hitPoints, amount);
    damage.appliedAmount = amount;
    damage.notifyAttacker(this);
    damage.bloodSpray = 7.0f;
    creatureSprayBlood(*this, damage);
    hitPoints -= amount;
    if (hitPoints > 0.0f) {
        say(kVoiceHurt);
        return;
    }
    hitPoints = 0.0f;
    // A death by fire sets this flag, which makes getDeadState leave out the blood pool.
    if (type == kDamageFire) dying = 1;
    if (creatureSfxPlays(lastVoiceHandle)) shutUp();
    say(kVoiceDie);
    setState(kRoachBossDying);
}

// Returns 0 alive, 1 dying, 2 dead or disabled. It is more than a query: the first call in the
// dead state lays the pool and plays the impact sound, and poolMe keeps later calls from repeating
// that.
int CRoachBoss::getDeadState() {
    if (enableWord != kActorEnabled) return 2;
    if (hitPoints > 0.0f) return 0;
    if (motionState() != kRoachBossDead) return 1;
    hitPoints = 0.0f;
    if (!poolMe) {
        if (!dying) creatureBloodPool(*this, creatureBoneWorld(*this, 0));
        poolMe = 1;
        aiThinking = 1;
        say(kVoiceDieResponse);
    }
    return 2;
}

// --- small operations, voice, drawing ----------------------------------------------------

int CRoachBoss::getAlliance(CCharacter* other) { return creatureAlliance(other); }

// process applies gravity only when this returns 2, so the boss stays at its height in every state
// except falling and dead.
int CRoachBoss::getHowImPositioned() {
    const int state = motionState();
    return state == kRoachBossFalling || state == kRoachBossDead ? 2 : 3;
}

// Each kind of sound cuts off only its own predecessor. The impact has a handle apart from the
// fall cry, so landing does not silence the cry.
void CRoachBoss::say(int voice) {
    char sound[64];
    switch (voice) {
        case kVoiceAttackSuccess:
            snprintf(sound, sizeof sound, "boss_roach-attacksuccess-a-0%d.wav", iRand(1, 3));
            creatureBossCry(attackVoiceSfx, attackVoiceIndex, sound);
            return;
        case kVoiceHurtResponse:
            if (creatureSfxPlays(lastVoiceHandle)) gameImports().killSfx(lastVoiceHandle);
            lastVoiceHandle = startSfxNonSpatialized("boss_roach-fall-a-01.wav");
            return;
        case kVoiceDieResponse:
            if (creatureSfxPlays(impactSfx)) gameImports().killSfx(impactSfx);
            impactSfx = startSfxNonSpatialized("boss_roach-impact-a-01.wav");
            return;
        case kVoiceProjectile:
            snprintf(sound, sizeof sound, "boss_roach-projectile-start-%d.wav", iRand(1, 2));
            if (creatureSfxPlays(attackVoiceHandle)) gameImports().killSfx(attackVoiceHandle);
            attackVoiceHandle = startSfxNonSpatialized(sound);
            return;
        default:
            // The shared boss lines get the first chance; the general voice is used only when they
            // do not take the request.
            if (creatureBossLine(*this, voice, "boss_roach")) return;
            saySomething(voice, "boss_roach");
    }
}

void CRoachBoss::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-BOSS-ROACH"); }

void CRoachBoss::playFootstep(int bone, float volume, char* name) {
    if (!name || !name[0]) return;
    if (creatureSfxPlays(footstepSfx)) gameImports().killSfx(footstepSfx);
    char sound[96];
    // For the left step this gives "FOOTSTEP-BOSS-ROACH-mt-?.wav @ 3.000000". A new step first
    // stops the one still playing.
    snprintf(sound, sizeof sound, "%s-mt-?.wav @ %f", name, double(volume));
    footstepSfx = gSound->startSfx(this, sound, creatureBoneWorld(*this, bone));
}

bool CRoachBoss::render() { return creatureRender(*this); }

bool CRoachBoss::renderTransparent() {
    bossRenderFlash(*this, hurtMaterial, hurtFlashTimer);
    return false;
}

bool CRoachBoss::renderPostHDR() {
    // Returns true only when something was drawn, which needs both a shot in flight and a loaded
    // bullet model.
    if (!projectileLive || !projectileModel.getModelPtr()) return false;
    creatureRenderProjectile(projectileModel, projectilePos, projectileOrient);
    return true;
}
