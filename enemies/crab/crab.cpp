// The crab: construction, set-up, archive and spawn; the frame with its AI
// (guarding the post, patrolling with pauses, the three bites, backing off);
// hurt, the sonic stagger, burning and death; voice and drawing.
#include "enemies/crab/crab.h"

#include <cmath>
#include <cstdio>

#include "enemies/frame/creature.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "sound/manager/sound.h"

// Runs one crab enemy frame by frame. While the crab is active and not resting dead, process
// settles fire deaths and timers, then handleRegularSim steers it, applies gravity and knock-back,
// resolves collision and advances the animation. Steering is a chain in which each link reads what
// the one before wrote: goal, destination, virtual controls, and lastly the motion state asked of
// the model. A bite is thus a pressed button that becomes a state, and the state's zone positions
// open its hit test. Damage enters through getHurt, which shares aiTimers, knockSpeed and
// sonicTimer with the frame code.
ACTOR_TYPE_DEFINE(CCrab, CCharacter, 1);

// The bone numbers are static, so every crab shares them and each set-up writes them again. That
// works as long as all crabs use a skeleton with the same bone order.
int CCrab::Head_20Bone = -1;
int CCrab::R_Leg_Mid_FootBone = -1;
int CCrab::L_Leg_Mid_FootBone = -1;
int CCrab::R_Leg_Hind_FootBone = -1;
int CCrab::L_Leg_Hind_FootBone = -1;
int CCrab::Head_1Bone = -1;
int CCrab::Head_5Bone = -1;
int CCrab::Head_8Bone = -1;
int CCrab::Shoulder_MidBone = -1;
int CCrab::Tail_1Bone = -1;
CMaterial CCrab::burntMaterial;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kCrabHitPoints = 100.0f;
// Handed to creatureDeathDue as the burning limit; getBodyState starts the fire death on its
// answer.
constexpr float kBurningDeath = 3.5f;
constexpr float kSlowSpeed = 1.8f, kFastSpeed = 12.0f;
constexpr float kBiteRadius = 2.5f;
constexpr float kEvadeDistance = 10.0f;
// The AI timer that holds back a second flinch.
constexpr int kCrabFlinchTimer = 4;
// A post is reached within 2 across and 3 up or down.
constexpr float kPostAcross = 2.0f, kPostUp = 3.0f;

}  // namespace

CCrab::CCrab() {
    radius = 2.75f;
    height = 3.25f;
    creatureConstruct(*this, kCrabHitPoints, "enemy_crab.dfm", kBloodGreen);
    creatureMaterial(burntMaterial, "inferno.tif");
}

CCrab::~CCrab() = default;

// Without a model this reports 0, which is kCrabStand, so callers need no null check of their own.
int CCrab::motionState() const { return model.model ? model.getCurState() : 0; }

// This only asks for a state, while motionState() reads the current one. Code that runs after it
// in the same frame should not count on the new state showing already.
void CCrab::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CCrab::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    Head_20Bone = creatureFindBone(*this, "Head_20");
    R_Leg_Mid_FootBone = creatureFindBone(*this, "R_Leg_Mid_Foot");
    L_Leg_Mid_FootBone = creatureFindBone(*this, "L_Leg_Mid_Foot");
    R_Leg_Hind_FootBone = creatureFindBone(*this, "R_Leg_Hind_Foot");
    L_Leg_Hind_FootBone = creatureFindBone(*this, "L_Leg_Hind_Foot");
    Head_1Bone = creatureFindBone(*this, "Head_1");
    Head_5Bone = creatureFindBone(*this, "Head_5");
    Head_8Bone = creatureFindBone(*this, "Head_8");
    Shoulder_MidBone = creatureFindBone(*this, "Shoulder_Mid");
    Tail_1Bone = creatureFindBone(*this, "Tail_1");
    model.setToMotion();

    bodyState = 0;
    attackVector = CVector(0, 0, 0);
    hitPoints = kCrabHitPoints;
    creatureSetupValues(*this, 64.0f);
    // The heading the crab has at set-up becomes the one it guards; buildAIControls turns it back
    // to this when it rests at its post.
    homeHeading = orient.y;
    knockSpeed = 0.0f;
    knockDirection = CVector(0, 0, 0);
    burnTime = sonicTimer = 0.0f;
    if (!CCharacter::setup(errorText, cacheList)) return false;
    // These need the bone numbers looked up above, and they are added only once the character's
    // own set-up has succeeded.
    creatureAddBurnableBone(*this, Head_1Bone);
    creatureAddBurnableBone(*this, Head_5Bone);
    creatureAddBurnableBone(*this, Head_8Bone);
    creatureAddBurnableBone(*this, Shoulder_MidBone);
    creatureAddBurnableBone(*this, Tail_1Bone);
    creatureMaterial(burntMaterial, "inferno.tif");
    burntMaterial.cache();
    return true;
}

void CCrab::archive() {
    // The character's keys come first and the model name after them; the order here is the order
    // of the archive calls for loading and saving alike.
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CCrab::spawn(const CLocation& at, const CVector& orientation, int) { creatureSpawn(*this, at, orientation); }

// --- the frame -----------------------------------------------------------------------------

void CCrab::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    // Gore is advanced before the dead check, so pieces keep moving after the crab has died.
    const int goreUnderWay = processGoreParts(dt);
    // A dead crab takes this short path once its gore has settled, its aftermath is done and it
    // lies on the ground. Until then it still runs the full frame, so a crab killed in mid-air
    // goes on falling.
    if (getDeadState() == 2 && !goreUnderWay && poolMe && isOnGround()) {
        // burnTime keeps climbing on the corpse but stops at 10, because renderTransparent divides
        // it by 10 for the overlay's opacity: 3.5 gives 0.35 and 10 gives 1.
        burnTime = burnTime + dt < 10.0f ? burnTime + dt : 10.0f;
        return;
    }
    // The turning budget for this frame in radians, half a turn a second. A frame of 0.02 s allows
    // about 0.063. It is set before the AI because buildAIControls spends it.
    turnRate = kPi * dt;
    // Called for its side effect as much as its result: this is where a crab that has burned too
    // long starts dying.
    bodyState = getBodyState(dt);
    decrementTimer(sonicTimer, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    // The frame's movement has been used by now; clearing it keeps it from being added again next
    // frame.
    moveDelta = CVector(0, 0, 0);
}

void CCrab::handleRegularSim(float dt, int state) {
    // Both ways of steering are handed over as callbacks, and both end in processControls, so a
    // bite takes the same path whether a button was pressed by the AI or came from elsewhere.
    creatureControlOwner(
        *this, dt, kCrabStand, [&] { processControls(state, dt); }, [&] { processAI(state, dt); });
    // While it bites the crab looks at nothing; otherwise at its victim.
    if (aiThinking) findSomethingToLookAt(dt, kLookAtNothing, nullptr);
    else findSomethingToLookAt(dt, nullptr, victimInfo.victim);
    addGravity(dt, 4.0f);
    // Knock-back and gravity are added before collision handling, so that the whole movement of
    // the frame is tested against the world.
    creatureKnockBack(*this, knockSpeed, knockDirection, dt);
    collisionOff = 1;
    handleCollisionDetection(state, dt);
    applyDeltaHeading();
    // Signals 1005 and 1010 open a new bite.
    creatureAnimate(*this, dt, [this](int event) {
        if (event == 1005 || event == 1010) currentAttackId = SDamageInfo::getNextAttackId();
    });
}

void CCrab::processAI(int state, float dt) {
    // How each state treats the AI. Own states run the callback below instead of thinking, Busy
    // ones do neither, and kCrabWalk has no entry. A new state with behaviour of its own needs a
    // row here.
    static constexpr SThinkState kStates[] = {
        {kCrabStand, EThink::Think, kPi * 0.5f},
        {kCrabBite, EThink::Own},
        {kCrabLeapBite, EThink::Own},
        {kCrabCloseBite, EThink::Own},
        {kCrabSonic, EThink::Own},
        {kCrabHurt, EThink::Busy},
        {kCrabDyingA, EThink::Busy},
        {kCrabDyingB, EThink::Busy},
        {kCrabDyingC, EThink::Busy},
    };
    const bool thinks = creatureMayThink(*this, state, dt, kStates, [this](int s) {
        if (s != kCrabSonic) {  // the bites
            const float z = creatureZone(*this);
            // The hit test repeats on each frame inside the window, both ends included. All those
            // frames carry the same currentAttackId until tryToAttack or an animation signal draws
            // a new one.
            if (z >= 1.0f && z <= 2.0f) checkForDamage(s, 0);
        } else if (sonicTimer <= 0.0f) {
            // The sonic cannon takes no hit points when it strikes, so they are zeroed here, when
            // the stagger ends, to make getDeadState see a dying crab.
            hitPoints = 0.0f;
            startDying(kDamageSonic);
        }
    });
    if (!thinks) {
        // Controls are still turned into a state while the AI is held off, unless the crab has
        // been told to hold its position.
        if (!holdPosActive) processControls(state, dt);
        return;
    }
    // The order matters: the destination depends on the goal, the controls on both, and
    // processControls uses up the buttons that buildAIControls pressed.
    getDesiredGoal(dt);
    getDesiredDestination(dt);
    buildAIControls(dt);
    processControls(motionState(), dt);
}

// Rolls the damage for the current bite and tests a sphere of radius 2.5 around the Head_20 bone.
// The second argument is ignored, and a state that is no bite returns false before anything is
// tested.
bool CCrab::checkForDamage(int state, int) {
    float amount;
    switch (state) {
        case kCrabBite: amount = fRand(7.0f, 10.0f); break;
        case kCrabLeapBite: amount = fRand(4.0f, 8.0f); break;
        case kCrabCloseBite: amount = fRand(6.0f, 8.0f); break;
        default: return false;
    }
    SDamageInfo blow = creatureBlow(*this, kDamageGeneric, amount);
    if (!creatureHitSphere(*this, creatureBoneWorld(*this, Head_20Bone), kBiteRadius, blow)) return false;
    // A bite that lands replaces the shorter evade time set when the attack began. With
    // evasiveness 0.8 a started attack gives 1.2 to 1.6, a landed one 1.6 to 2.4.
    aiTimers[kEvadeTimer] = fRand(2.0f * evasiveness, 3.0f * evasiveness);
    return true;
}

// --- goals and destinations ------------------------------------------------------------

void CCrab::getDesiredGoal(float dt) {
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    // A sensed victim overrides whatever goal was left from the last frame, patrol and evasion
    // included; status 2 means chasing, other values attacking. creatureChaseOrAttackGoal then has
    // the last word.
    if (v.victim) goal = v.victimStatus == 2 ? kGoalChase : kGoalAttack;

    switch (goal) {
        case kGoalRelaxed:
            if (!getPatrolStatus() && creaturesIgnoreHero() && !scriptVictim) break;
            say(kVoiceAmbient);
            if (ourPost && !postModeFlag) {
                // The post is checked before the patrol, so a crab with an active post does not
                // start a patrol from here.
                goal = atDest(ourPost->location.pos(), kPostAcross, kPostUp) ? kGoalRelaxed : kGoalReturnToPost;
            } else if (getPatrolStatus() && aiTimers[kStandAmbientTimer] < 1.0f) {
                // Unsetting the destination makes getDesiredDestination fetch a patrol point later
                // in this same frame.
                desiredDestination = creatureUnset();
                goal = kGoalPatrol;
            }
            break;
        case kGoalReturnToPost:
            if (atDest(desiredDestination, calculateAtDestDist(), 3.0f)) goal = kGoalRelaxed;
            break;
        case kGoalPatrol:
            if (atDest(desiredDestination, calculateAtDestDist(), 3.0f)) {
                goal = kGoalRelaxed;
                // This timer is the pause at a patrol point. The next leg starts once it is below
                // 1, so a roll of 4.5 means waiting until 3.5 of it has run off.
                aiTimers[kStandAmbientTimer] = fRand(3.0f, 6.0f);
            }
            break;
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

void CCrab::getDesiredDestination(float) {
    const CVector previous = desiredDestination;
    const CVector own = location.pos();
    const SVictimInfo& v = victimInfo;
    switch (goal) {
        case kGoalRelaxed: desiredDestination = own; break;
        case kGoalReturnToPost: desiredDestination = ourPost ? ourPost->location.pos() : own; break;
        case kGoalPatrol:
            if (creatureIsUnset(previous) || atDest(previous, calculateAtDestDist(), 3.0f)) {
                CVector next;
                getNextPatrolPointPosition(next);
                // When no patrol point is to be had, the crab takes its own position, which counts
                // as arrived and leads back to the relaxed goal.
                desiredDestination = creatureIsUnset(next) ? own : next;
            }
            break;
        case kGoalChase:
        case kGoalAttack:
            if (!v.victim) {
                desiredDestination = own;
                goal = kGoalRelaxed;
            } else if (v.victimDistance > getAttackRange()) {
                CVector p = v.victim->location.pos();
                // The crab heads for the floor beneath the victim, so a hero in the air still
                // gives it a point it can walk to.
                p.y = v.victim->getFloorHeight();
                desiredDestination = p;
            } else {
                desiredDestination = own;
            }
            break;
        case kGoalEvading:
            // Arrived and rested, the crab relaxes where it stands; the destination stays.
            if (creatureIsUnset(previous) ||
                (aiTimers[kEvadeTimer] <= 0.0f && atDest(previous, calculateAtDestDist(), height)))
                goal = kGoalRelaxed;
            break;
        case kGoalFallBack:
            say(kVoiceAmbient);
            // A retreat point is sought only when no destination is set. If none is found the
            // evade time is halved, so the crab does not idle for the full time where it stands.
            if (creatureIsUnset(previous) && !tryToEvade()) aiTimers[kEvadeTimer] *= 0.5f;
            goal = kGoalEvading;
            break;
        default: break;
    }
}

void CCrab::buildAIControls(float) {
    controls.reset();
    // The AI works on a copy, so the victim can be struck out below without losing what the senses
    // recorded in victimInfo.
    aiVictimInfo = victimInfo;
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        if (goal == kGoalSearch || goal == kGoalSearchArea || goal == kGoalChase || goal == kGoalAttack ||
            goal == kGoalReturnToPost) {
            if (getPatrolStatus()) {
                goal = kGoalPatrol;
            } else {
                desiredDestination = location.pos();
                goal = kGoalRelaxed;
            }
        }
    }
    if (goal == kGoalRelaxed) {
        if (aiVictimInfo.victim) {
            rotateToFace(aiVictimInfo.victim->location.pos());
            // A small dead zone, so the crab does not jitter around the exact bearing.
            if (std::fabs(controls.turn) < 0.05f) controls.turn = 0.0f;
        } else if (ourPost && !postModeFlag && turnRate > 0.0f) {
            // Back at its post, the crab turns to the heading it guards, by at most its turn rate.
            deltaHeading = clampAngularDisplacement(wrapPi(homeHeading - orient.y), turnRate);
            turnRate = 0.0f;
        }
        return;
    }
    // The attack is tried before path finding, so a button may be pressed while the crab is still
    // on the move.
    if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victimStatus == 1) tryToAttack();
    pathQuery.dest = desiredDestination;
    bool moving = true;
    if (creatureIsUnset(desiredDestination)) {
        // A path is sought while the goal point is still ahead or a step is left over in
        // pathTarget. An answer of -1 means no way was found, and the goal falls back to relaxed
        // below.
        moving = false;
    } else if (!atDest(desiredDestination, calculateAtDestDist(), 3.0f) || isDisplacementSignificant(pathTarget)) {
        if (pathFind(goal == kGoalFallBack || goal == kGoalEvading, 0.1f) == -1) moving = false;
    } else {
        pathTarget = CVector(0, 0, 0);
    }
    // Turning toward the victim waits until path finding has had its say: a turn already set for
    // the route is kept.
    if (aiVictimInfo.victim && controls.turn == 0.0f) {
        rotateToFace(aiVictimInfo.victim->location.pos());
        if (std::fabs(controls.turn) < 0.05f) controls.turn = 0.0f;
    }
    if (!moving) goal = kGoalRelaxed;
    if (!isDisplacementSignificant(pathTarget) && aiVictimInfo.victim) rotateToFace(aiVictimInfo.victim->location.pos());
}

// --- attacks, controls, evading -------------------------------------------------------------

bool CCrab::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    if (!victim || aiVictimInfo.victimStatus != 1) return false;
    const CVector at = victim->location.pos();
    if (!isFacingVictim(at, 5.0f)) return false;
    const float r = getAttackRange();
    const float d = aiVictimInfo.victimDistance;
    const bool high = at.y - location.y > 4.0f;
    int button, cry;
    // The order of the cases decides. With a range of 12.5 the close bite reaches to about 6.9. A
    // level victim at 6 gets button 8 and one at 10 gets button 0; a victim 5 units higher gets
    // the leap, button 10, up to 14.5.
    if (d < r / 1.8f && !high) button = 8, cry = 22;
    else if (high && d < r + 2.0f) button = 10, cry = 5;
    else if (d < r) button = 0, cry = 5;
    else return false;
    pressButton(controls, button);
    say(cry);
    currentAttackId = SDamageInfo::getNextAttackId();
    aiTimers[kEvadeTimer] = fRand(1.5f * evasiveness, 2.0f * evasiveness);
    return true;
}

void CCrab::processControls(int, float dt) {
    // The walk is worked out first, but its turning result counts only if no bite button is held.
    // A bite therefore wins over walking.
    const bool turning = creatureWalk(*this, kSlowSpeed, kFastSpeed, dt);
    int state;
    if (takeButton(controls, 0)) state = kCrabBite;
    else if (takeButton(controls, 10)) state = kCrabLeapBite;
    else if (takeButton(controls, 8)) state = kCrabCloseBite;
    else if (turning) state = kCrabWalk;
    else state = atDest(desiredDestination, calculateAtDestDist(), height) ? kCrabStand : kCrabWalk;
    setState(state);
}

bool CCrab::tryToEvade() {
    CVector point;
    if (creatureEvadePoint(*this, kEvadeDistance, 0.1f, &point)) {
        // On failure the destination becomes the crab's own position, so it is left set either way
        // and kGoalEvading finds itself arrived.
        desiredDestination = point;
        return true;
    }
    desiredDestination = location.pos();
    return false;
}

// --- hurt and death ------------------------------------------------------------------------

void CCrab::startDying(int damageType) {
    // Marks a death by fire.
    if (damageType == kDamageFire) dying = 1;
    // Whatever the crab is voicing is cut off before the death cry starts.
    if (bodyState != 0 || (lastVoiceHandle && gSound->isSfxActive(lastVoiceHandle))) shutUp();
    say(kVoiceDie);
    // One of three deaths at equal odds. Each dying state has its own dead state, and getDeadState
    // must know all three.
    const int r = iRand(1, 3);
    setState(r == 1 ? kCrabDyingA : r == 2 ? kCrabDyingB : kCrabDyingC);
}

void CCrab::getHurt(SDamageInfo& damage) {
    const int type = damage.damageType;
    // A crab that was not visible shrugs off hits, except from stakes, explosions and the sonic
    // cannon.
    if (!wasVisible() && type != kDamageStake && type != kDamageExplosion && type != kDamageSonic) return;
    CCharacter::getHurt(damage);
    // The type is read from damage again, not from the copy above, because the character's handler
    // may have marked the hit as refused.
    if (damage.damageType == kDamageRefused || damage.attacker == this || getDeadState() != 0) return;
    if (type == kDamageSonic) {
        // Further sonic hits during the stagger do not restart its timer, so they cannot put off
        // the death.
        if (motionState() != kCrabSonic && hitPoints > 0.0f) {
            setState(kCrabSonic);
            sonicTimer = fRand(2.0f, 3.0f);
        }
        return;
    }
    // The amount taken is recorded; whether the hit stops there is left as it was.
    damage.appliedAmount = damage.amount;
    // appliedAmount has to be filled in before this call, since the attacker is handed the same
    // record.
    damage.notifyAttacker(this);
    creatureSprayBlood(*this, damage);
    hitPoints -= damage.amount;
    // A burning crab backs away while it burns.
    if (creatureCatchFire(*this, damage)) aiTimers[kEvadeTimer] = 10.0f;
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        startDying(type);
        return;
    }
    say(kVoiceHurt);
    // Within 2 to 3 seconds of a flinch, further hits still take hit points but neither knock the
    // crab back nor interrupt it, so rapid fire cannot hold it in the hurt state.
    if (aiTimers[kCrabFlinchTimer] <= 0.0f) {
        aiTimers[kCrabFlinchTimer] = fRand(2.0f, 3.0f);
        knockSpeed = fRand(20.0f, 25.0f);
        knockDirection = creatureKnockDirection(*this, damage.attackVectorA, knockSpeed);
        setState(kCrabHurt);
    }
}

int CCrab::getBodyState(float) {
    // Burned long enough, the creature dies of the fire: a fire death leaves no blood pool.
    const int type = creatureDeathDue(*this, motionState(), kCrabDyingA, kCrabDeadC, kBurningDeath);
    if (type >= 0) startDying(type);
    return 0;
}

int CCrab::getDeadState() {
    const int state = motionState();
    // All three dead states must be named here; one left out would not be reported as resting.
    return creatureDeadState(*this, state == kCrabDeadA || state == kCrabDeadB || state == kCrabDeadC, true);
}

// --- small operations, voice, drawing ----------------------------------------------------

int CCrab::getAlliance(CCharacter* other) { return creatureAlliance(other); }

void CCrab::say(int voice) { creatureSay(*this, voice, "ene_crab", 2, 4); }

void CCrab::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-MED"); }

bool CCrab::collideWithMe(CCollisionInfo& q) { return CCharacter::collideWithMe(q); }

bool CCrab::render() { return creatureRender(*this); }

bool CCrab::renderTransparent() {
    // The overlay is drawn over the model, so it needs the crab to have been drawn this frame.
    if (creatureDrawnThisFrame(*this) && onFire) creatureRenderOverlay(*this, burntMaterial, burnTime / 10.0f, 0, false);
    return false;
}
