// The swarm: the flock on its loops, construction, set-up, archive and
// spawn; its frame on the hunting creatures' shape (dormant, chase, the
// close bite and the lunge); members shot down, the sonic stun, burning and
// death; the members' boxes, voice and drawing.
#include "enemies/swarm/swarm.h"

#include <cmath>
#include <cstdio>

#include "effects/gore/gore.h"
#include "enemies/frame/huntframe.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/spline.h"
#include "sound/engine/soundengine.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Each frame moves the eight members first, then runs the shared hunting frame, which calls back
// into processAI and processControls for this creature's own decisions. Thinking picks a goal,
// then a destination, then may press an attack button, and processControls turns that button into
// a motion state whose bite window later calls checkForDamage. Damage goes through getHurt to
// snipeMe, which takes members out of flight instead of subtracting hit points. The members' state
// values are therefore the real health: hitPoints is forced to zero once none flies, and
// startDying and getDeadState carry the death on from there.
ACTOR_TYPE_DEFINE(CSwarm, CCharacter, 2);

// Shared by all swarms and -1 until setup has looked the bones up, so the blow and the burnable
// bone need setup to have run first.
int CSwarm::R_Leg_Fore_LowerBone = -1;
int CSwarm::R_Leg_Mid_FootBone = -1;
int CSwarm::L_Leg_Mid_FootBone = -1;
CMaterial CSwarm::burntMaterial;

namespace {

constexpr float kPi = 3.14159265f;
// Ordinary hits never lower this value. It stays above zero while members fly and is set to zero
// by the last loss, a fatal burn or the end of a stun.
constexpr float kSwarmHitPoints = 5.0f;
constexpr float kBurningDeath = 7.0f;
constexpr float kDyingDelay = 0.033f;
constexpr float kLungeCooldown = 2.0f;
constexpr float kMemberLife = 5.0f;
// The particle's collision mode of a falling member: none.
constexpr int kMemberParticleMode = 2;
// The purpose of the rag-doll bodies' collision queries.
constexpr int kPurposeRagDoll = 9;
// The score's event of a small enemy.
constexpr int kSwarmScoreEvent = 0;
// Relative to the swarm's position: both the range of the random loop points and the bounding box
// placed each frame.
const CVector kBoxMin(-2.0f, 0.0f, -2.5f), kBoxMax(2.0f, 4.0f, 2.5f);

// The three draws go into named locals because C++ leaves the evaluation order of call arguments
// open; this keeps the random sequence x, y, z.
CVector randomInBox() {
    const float x = fRand(kBoxMin.x, kBoxMax.x);
    const float y = fRand(kBoxMin.y, kBoxMax.y);
    const float z = fRand(kBoxMin.z, kBoxMax.z);
    return CVector(x, y, z);
}

// The drive of the swarm's controls, slow at no input to fast at full.
CVector driveOf(const SControls& k, float fast, float seconds) {
    // The larger of the two inputs sets the speed, and the direction is normalised below, so a
    // diagonal is no faster than a straight run. With move 0.5, strafe 0 and fast 12, s is 0.5 and
    // the speed is 0.9 + 6 = 6.9 units a second.
    float s = std::fabs(k.move) > std::fabs(k.strafe) ? std::fabs(k.move) : std::fabs(k.strafe);
    if (s > 1.0f) s = 1.0f;
    const float speed = 1.8f * (1.0f - s) + fast * s;
    const CVector direction(k.strafe, 0.0f, k.move);
    const float length = direction.length();
    // A direction with no length drives nowhere.
    return length > 0.0f ? direction * (speed * seconds / length) : CVector(0, 0, 0);
}

}  // namespace

SFlock::SFlock() = default;
SFlock::~SFlock() { body.reset(); }

CSwarm::CSwarm() {
    radius = 0.8f;
    height = 1.0f;
    creatureConstruct(*this, kSwarmHitPoints, "enemy_swarm.dfm", kBloodGreen);
    victimHeight = 200.0f;
    renderTransparentFlag = 1;
    awareness = perception = 1.0f;
    placeBox();
    for (SFlock& m : flock) {
        m.loopPos = fRand(0.0f, 4.0f);
        for (CVector& p : m.points) p = randomInBox();
    }
    // A step of zero time moves nobody along the loop but fills in every offset, so the members
    // have valid places before the first frame.
    processFlock(0.0f);
    creatureMaterial(burntMaterial, "inferno.tif");
}

CSwarm::~CSwarm() = default;

// Without a model this reads as 0, the same value as kSwarmIdle.
int CSwarm::motionState() const { return model.model ? model.getCurState() : 0; }

void CSwarm::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

int CSwarm::flyingMembers() const {
    int n = 0;
    for (const SFlock& m : flock) n += m.state == 0;
    return n;
}

void CSwarm::placeBox() {
    CBoundingBox3D box;
    box.min = kBoxMin;
    box.max = kBoxMax;
    setBoundingBox(box);
}

// Gives every member its offset for this frame. Flying members follow their loop; the others
// follow their particle, and drawing and collision both read the result.
void CSwarm::processFlock(float dt) {
    for (SFlock& m : flock) {
        if (m.state == 0) {
            // Four segments at four units a second make one round a second.
            m.loopPos = std::fmod(m.loopPos + 4.0f * dt, 4.0f);
            // Written as a negated range test so that it catches NaN as well as a negative
            // remainder; either would give a bad segment index.
            if (!(m.loopPos >= 0.0f && m.loopPos < 4.0f)) m.loopPos = 0.0f;
            // The whole part picks the segment and the fraction the place in it. At loopPos 3.25
            // the control points are 3, 0, 1, 2 with parameter 0.25; the masks wrap the indices
            // and so close the loop.
            const int k = int(m.loopPos) & 3;
            CSpline spline;
            spline.setParameter(m.loopPos - float(int(m.loopPos)), 0.0f);
            m.offset = spline.vectorize(m.points[k], m.points[(k + 1) & 3], m.points[(k + 2) & 3], m.points[(k + 3) & 3]);
            continue;
        }
        if (m.body.life > 0.0f) {
            m.body.process();
            m.tumble += m.tumbleRate * dt;
        } else {
            m.state = 2;
        }
        // Recomputed for spent members too: the particle's position is in the world, so a fallen
        // insect stays where it landed while the swarm moves on.
        m.offset = m.body.position - location.pos();
    }
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CSwarm::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    R_Leg_Fore_LowerBone = creatureFindBone(*this, "R_Leg_Fore_Lower");
    R_Leg_Mid_FootBone = creatureFindBone(*this, "R_Leg_Mid_Foot");
    L_Leg_Mid_FootBone = creatureFindBone(*this, "L_Leg_Mid_Foot");
    model.setToMotion();
    bodyState = 0;
    creatureSetupValues(*this, 64.0f);
    // Set after creatureSetupValues so that the swarm's own value stands.
    hitPoints = kSwarmHitPoints;
    bodyVelocity = CVector(0, 0, 0);
    lungeCooldown = 0.0f;
    burnTime = stunTimer = dyingDelay = 0.0f;
    poolMe = 0;
    if (!CCharacter::setup(errorText, cacheList)) return false;
    creatureAddBurnableBone(*this, R_Leg_Fore_LowerBone);
    creatureMaterial(burntMaterial, "inferno.tif");
    burntMaterial.cache();
    pushDir = CVector(0, 0, 0);
    // Puts every member back in flight. The loop points drawn in the constructor are kept.
    for (SFlock& m : flock) m.state = 0;
    return true;
}

void CSwarm::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
    // The version test matches the 2 in the type definition above; raise both together when adding
    // a key. The flock itself is not written here.
    if (fileVersion >= 2) archiveMotionState(&model, "motion state");
}

void CSwarm::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    lungeCooldown = 0.0f;
}

// --- the frame -----------------------------------------------------------------------------

void CSwarm::process(float dt) {
    // Runs before the frame may be turned down below, so shot members keep falling and tumbling
    // even when the rest of the frame is skipped.
    processFlock(dt);
    if (!huntFrameOpen(*this, dt, 2.0f * kPi, false)) return;
    if (burnTime >= kBurningDeath) hitPoints = 0.0f;
    // Comes before bodyState is cleared, because startDying reads it to decide whether a voice
    // must be silenced.
    if (hitPoints <= 0.0f && dyingDelay <= 0.0f && !poolMe) startDying();
    bodyState = 0;
    decrementTimer(dyingDelay, dt);
    decrementTimer(lungeCooldown, dt);
    // The timers run down before the simulation, so a stun that ends in this frame is acted on in
    // this frame by shouldProcessAI.
    decrementTimer(stunTimer, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    placeBox();
    // Movement is gathered in moveDelta by addition, so it must start the next frame at zero.
    moveDelta = CVector(0, 0, 0);
}

void CSwarm::startDying() {
    // A stunned swarm has already had its wait, so its death gets no extra delay and getDeadState
    // can go straight to the aftermath.
    if (motionState() != kSwarmStunned) dyingDelay = kDyingDelay;
    if (bodyState != 0 || creatureSfxPlays(lastVoiceHandle)) shutUp();
    say(kVoiceDie);
    gameImports().scoreAddEventBonus(kSwarmScoreEvent);
}

void CSwarm::handleRegularSim(float dt, int state) {
    SHuntSim o;
    o.lookAt = true;
    o.floatingState = kSwarmDormant;
    o.directMove = getHowImPositioned() == 3;
    // The swarm takes its attack id as it decides to attack: no signal counts.
    huntRegularSim(
        *this, dt, state, pushSpeed, pushDir, o, [&] { processControls(state, dt); }, [&] { processAI(state, dt); },
        [](int) {});
}

bool CSwarm::shouldProcessAI(int state, float dt) {
    static constexpr SThinkState kStates[] = {
        {kSwarmIdle, EThink::Think, 2.0f * kPi},
        {kSwarmAttack, EThink::Own},
        {kSwarmClose, EThink::Own},
        {kSwarmLunge, EThink::Own},
        {kSwarmStunned, EThink::Own},
    };
    // The callback does the work of states that run themselves: it ends a stun, flies the leap,
    // and tests the bite while the motion is between zone marks 1 and 2.
    return creatureMayThink(*this, state, dt, kStates, [this](int s) {
        if (s == kSwarmStunned) {
            if (stunTimer <= 0.0f) {
                hitPoints = 0.0f;
                // A sonic death makes snipeMe drop every member at once, and zero spray keeps it
                // from creating blood for each of them.
                SDamageInfo stun = creaturePlainDeath(*this, kDamageSonic);
                stun.bloodSpray = 0.0f;
                snipeMe(stun);
            }
            return;
        }
        if (s == kSwarmLunge) {
            // The leap keeps the drive it had as it started.
            moveDelta += driveOf(controls, 12.0f, frameSeconds);
            // Gravity wears down the upward speed of 16 given by processControls, so the leap
            // rises for about 16 / gravity seconds and then falls.
            bodyVelocity.y -= gGame->gravity * frameSeconds;
            moveDelta += bodyVelocity * frameSeconds;
        }
        const float z = creatureZone(*this);
        if (z >= 1.0f && z <= 2.0f) checkForDamage(s, 0);
    });
}

void CSwarm::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        // Even without a decision the controls are still carried out, unless the position is being
        // held.
        if (!holdPosActive) processControls(state, dt);
        return;
    }
    getDesiredGoal(dt);
    getDesiredDestination(dt);
    huntControlsStart(*this, false);
    if (goal == kGoalRelaxed) {
        huntFaceVictim(*this);
    } else {
        if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victim && aiVictimInfo.victimStatus == 1)
            tryToAttack();
        huntSteer(*this, false);
    }
    processControls(motionState(), dt);
}

void CSwarm::getDesiredGoal(float dt) {
    // Must be set before the sensing call, which comes next, for a dormant swarm to sense at half
    // strength.
    perception = motionState() == kSwarmDormant ? 0.5f : 1.0f;
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    if (v.victim) {
        // Comes before the switch and overrides whatever goal was held, a fall-back included.
        if (v.victimStatus == 2) goal = kGoalChase;
        say(kVoiceAmbient);
    }
    switch (goal) {
        case kGoalRelaxed: huntRelaxedGoal(*this); break;
        case kGoalPatrol:
        case kGoalReturnToPost:
            if (v.victimStatus != 0) {
                resetPatrolPoints();
                goal = kGoalChase;
            } else {
                goal = kGoalRelaxed;
            }
            break;
        case kGoalSearch:
        case kGoalSearchArea:
            if (v.victimStatus == 1) goal = kGoalChase;
            break;
        case kGoalChase:
            if (!v.victim) {
                debugPrintf("%s is chasing, but he's got no victim!", name);
                goal = kGoalRelaxed;
            } else if (v.victimStatus == 0) {
                goal = kGoalRelaxed;
            } else if (v.victimStatus != 2 && v.victimDistance < getAttackRange()) {
                goal = kGoalAttack;
            }
            break;
        case kGoalAttack:
            // The timer is started by a bite that lands, so the swarm backs off after each success
            // until the timer has run out, then relaxes and hunts afresh.
            if (aiTimers[kEvadeTimer] > 0.0f) {
                desiredDestination = huntUnset();
                goal = kGoalFallBack;
            } else if (!v.victim) {
                debugPrintf("%s is attacking, but he's got no victim!", name);
                goal = kGoalRelaxed;
            } else if (v.victimStatus == 2) {
                goal = kGoalSearch;
            } else if (v.victimStatus == 0) {
                goal = kGoalRelaxed;
            } else if (v.victimDistance > getAttackRange()) {
                goal = kGoalChase;
            }
            break;
        case kGoalFallBack:
        case kGoalEvading:
            if (aiTimers[kEvadeTimer] <= 0.0f) {
                goal = kGoalRelaxed;
                say(kVoiceAmbient);
            }
            break;
        default: break;
    }
}

void CSwarm::getDesiredDestination(float) {
    huntDesiredDestination(*this, false, [this] { return tryToEvade(); });
}

bool CSwarm::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    // A burning swarm starts no attacks.
    if (!victim || aiVictimInfo.victimStatus != 1 || onFire) return false;
    const float range = getAttackRange();
    if (!isFacingVictim(victim->location.pos(), 5.0f)) return false;
    const float d = aiVictimInfo.victimDistance;
    bool pressed = false;
    // Distance alone chooses the attack: up to 4 units the close bite, beyond that up to 12 the
    // lunge. At 7 units it lunges if the cooldown is over; at 3 units with the line blocked it
    // does nothing, since the lunge is not a fallback.
    if (d <= range) {
        if (creatureAttackLineClear(*this, victim->location.pos())) {
            pressButton(controls, kSwarmCloseButton);
            pressed = true;
        }
    } else if (d <= 3.0f * range && lungeCooldown <= 0.0f) {
        pressButton(controls, kSwarmLungeButton);
        pressed = true;
    }
    if (!pressed) return false;
    say(5);
    huntAttackTaken(*this, 2.0f, 2.5f);
    return true;
}

bool CSwarm::tryToEvade() {
    // High above its floor the swarm finds nowhere to evade to.
    if (location.y - getFloorHeight() > 2.0f) return false;
    return huntEvade(*this, true, 0.5f);
}

void CSwarm::processControls(int state, float dt) {
    creatureWalk(*this, 1.8f, 8.0f, dt);
    // Both buttons are taken before either is acted on, so a lunge pressed together with a close
    // attack is used up and not left for a later frame.
    const bool close = takeButton(controls, kSwarmCloseButton);
    const bool lunge = takeButton(controls, kSwarmLungeButton);
    if (close) {
        setState(kSwarmClose);
    } else if (lunge) {
        setState(kSwarmLunge);
        bodyVelocity = CVector(0, 16.0f, 0);
        lungeCooldown = kLungeCooldown;
    } else if (state == kSwarmDormant) {
        setState(victimInfo.victim ? kSwarmIdle : kSwarmDormant);
    } else {
        setState(atDest(desiredDestination, calculateAtDestDist(), 4.0f) ? kSwarmIdle : kSwarmMove);
    }
}

bool CSwarm::checkForDamage(int state, int) {
    if (state != kSwarmAttack && state != kSwarmLunge && state != kSwarmClose) return false;
    SDamageInfo blow = creatureBlow(*this, kDamageGeneric, fRand(1.0f, 2.0f));
    if (!creatureHitSphere(*this, creatureBoneWorld(*this, R_Leg_Fore_LowerBone), 2.0f, blow)) return false;
    // Evasiveness scales the retreat: at 0.5 it lasts between 1 and 1.5 seconds.
    aiTimers[kEvadeTimer] = fRand(2.0f * evasiveness, 3.0f * evasiveness);
    return true;
}

// --- hurt and death ------------------------------------------------------------------------

void CSwarm::snipeMe(SDamageInfo& damage) {
    const bool all = damage.damageType == kDamageExplosion || damage.damageType == kDamageSonic;
    for (SFlock& m : flock) {
        if (m.state != 0) continue;
        m.state = 1;
        m.body.reset();
        m.body.moving = 1;
        m.body.collisionMode = kMemberParticleMode;
        CVector at = location.pos() + m.offset;
        const float vx = fRand(-10.0f, 10.0f);
        const float vy = fRand(10.0f, 20.0f);
        const float vz = fRand(-30.0f, -20.0f);
        CVector velocity(vx, vy, vz);
        m.body.create(&at, &velocity, kMemberLife);
        if (damage.bloodSpray > 0.0f) {
            CVector spray = damage.attackVectorA;
            gGore->createBloodGlobs(&at, &spray, 30, bloodType);
            gGore->createBloodMist(&at, bloodType);
        }
        m.tumble = dirMat.extractPBH();
        const float pitchRate = fRand(2.0f * kPi, 4.0f * kPi);
        const float headingRate = fRand(2.0f * kPi, 4.0f * kPi);
        m.tumbleRate = CVector(pitchRate, headingRate, 0.0f);
        if (!all) break;
    }
    if (flyingMembers() == 0) {
        hitPoints = 0.0f;
        damage.bloodSpray = 0.0f;
        // A running delay means the death has already begun, and starting it again would repeat
        // the cry and the score.
        if (dyingDelay == 0.0f) {
            // Burned or stunned to death, it leaves no blood pool.
            if (damage.damageType == kDamageFire || damage.damageType == kDamageSonic) dying = 1;
            startDying();
        }
        return;
    }
    say(kVoiceHurt);
}

void CSwarm::getHurt(SDamageInfo& damage) {
    if (!huntHurtOpens(*this, damage)) return;
    if (damage.damageType == kDamageSonic) {
        // The stun's length is drawn only when it starts.
        if (motionState() != kSwarmStunned && hitPoints > 0.0f) huntSonicStun(*this, kSwarmStunned, stunTimer, fRand(1.5f, 2.0f));
        return;
    }
    snipeMe(damage);
    pushSpeed = fRand(20.0f, 25.0f);
    pushDir = creatureKnockDirection(*this, damage.attackVectorA, pushSpeed);
    damage.appliedAmount = damage.amount;
    damage.notifyAttacker(this);
}

// More than a query: once the delay is over, the first call also runs the aftermath. The answer
// stays 1 until poolMe is set.
int CSwarm::getDeadState() {
    if (enableWord != kActorEnabled) return 2;
    if (flyingMembers() == 0) hitPoints = 0.0f;
    if (hitPoints > 0.0f) return 0;
    if (dyingDelay <= 0.0f && !poolMe) {
        hitPoints = 0.0f;
        creatureAftermath(*this, false);
    }
    return poolMe ? 2 : 1;
}

bool CSwarm::collideWithMe(CCollisionInfo& q) {
    if (gSimActor) {
        auto* mover = static_cast<CCharacter*>(actorCast(gSimActor, CCharacter::registryEntry.nameHash));
        if (mover && !shouldCollideWithCharacter(mover)) return false;
    }
    if (q.purpose == kPurposeRagDoll) return false;
    // The query is moved into the swarm's frame as a copy, and the caller's record gets a result
    // only when a box is hit.
    CCollisionInfo local;
    q.instance(location.pos(), dirMat, &local);
    for (const SFlock& m : flock) {
        // The offsets run along the world's axes, where the members are
        // drawn: each box is centred on its member in the swarm's frame.
        const CVector centre = dirMat.xformI2B(m.offset);
        CBoundingBox3D box;
        box.min = centre + CVector(-1.0f, -0.5f, -0.5f);
        box.max = centre + CVector(1.0f, 0.5f, 0.5f);
        if (local.intersectBox(box)) {
            local.hitActor = this;
            q.instanceRestore(location.pos(), dirMat, local);
            return true;
        }
    }
    return false;
}

// --- small operations, voice, drawing ----------------------------------------------------

int CSwarm::getAlliance(CCharacter* other) { return creatureAlliance(other); }

int CSwarm::getHowImPositioned() { return motionState() == kSwarmLunge ? 3 : 2; }

void CSwarm::say(int voice) {
    if (voice == kVoiceDie) {
        // The old voice is cut first, and the new handle is kept so that a later call can stop the
        // death sound.
        if (creatureSfxPlays(lastVoiceHandle)) gameImports().killSfx(lastVoiceHandle);
        lastVoiceHandle = startSfxNonSpatialized("ene_swarm-die-a-01.wav");
        return;
    }
    saySomething(voice, "ene_swarm");
}

void CSwarm::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-SMALL"); }

bool CSwarm::render() {
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    const bool shadowPass = gSet->getShadowRenderMode() != 0;
    // Visibility decides this stamp, the debug drawing and the return value, not whether the
    // members are drawn. A shadow pass does not count as being seen.
    if (visible && !shadowPass) updateLastFrameNumberVisible();
    instanceRestore();
    if (!model.model) return visible;
    for (const SFlock& m : flock) {
        if (m.state != 0) continue;
        CMini3D::setOrigin(location.pos() + m.offset);
        CMini3D::instance(dirMat, CVector(0, 0, 0));
        renderModelInstance(nullptr);
        CMini3D::instanceRestore();
    }
    // The fallen lie in the first pose of the first motion, each at its own tumble.
    if (flyingMembers() < kSwarmMembers) {
        // All members share one model, so this changes the pose for everyone; the flying ones must
        // be drawn before it.
        model.setToFrame(0, 0.0f, -1);
        for (const SFlock& m : flock) {
            if (m.state == 0) continue;
            CMini3D::setOrigin(location.pos() + m.offset);
            CMini3D::instance(m.tumble, CVector(0, 0, 0));
            renderModelInstance(nullptr);
            CMini3D::instanceRestore();
        }
        // Back to the frame's pose, for the next pass and the bite's bone.
        model.setToMotion();
    }
    if (visible && motionDebugFlag && !shadowPass) {
        model.debug(this);
        debugAimPoints();
    }
    return visible;
}

bool CSwarm::renderTransparent() {
    // The overlay strengthens as the burn goes on: 0.35 after 3.5 seconds and 0.7 at the fatal 7.
    if (creatureDrawnThisFrame(*this) && onFire) creatureRenderOverlay(*this, burntMaterial, burnTime / 10.0f, 0, false);
    return false;
}
