// The dog: construction, set-up, archive and spawn; the frame with the
// spit's flight; the AI (goals, destinations, steering, the bite, the leap
// and the spit, evading); the hits and the bounce shield's filter; hurt,
// dying and the dead state; voice and drawing.
#include "enemies/dog/dog.h"

#include <cmath>
#include <cstdio>

#include "characters/mainchar/mainchar.h"
#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// A frame starts in process(), which ages the timers, catches a death that is due, and then lets
// handleRegularSim() fly the spit, run controls or AI, move the body and animate it. The AI works
// as a chain: the goal picks a destination, the destination becomes steering and buttons, and
// processControls() turns those into a motion state. That motion state is the hub, because it
// decides whether the dog may think, which blows are tested and how collision is handled. The spit
// lives in the dog's own fields, so a dog has one at a time, and an animation event releases it.
ACTOR_TYPE_DEFINE(CDog, CCharacter, 1);

// Bone indices are shared by the whole class and stay -1 until setup() looks them up by name.
int CDog::Shoulder_ForeBone = -1;
int CDog::Shoulder_HindBone = -1;
int CDog::Hip_MidBone = -1;
int CDog::Thorax_MidBone = -1;
int CDog::R_Arm_Mid_ForearmBone = -1;
int CDog::L_Arm_Mid_ForearmBone = -1;
int CDog::R_Arm_Fore_FootBone = -1;
int CDog::L_Arm_Fore_FootBone = -1;
int CDog::Head_1Bone = -1;
int CDog::Head_6Bone = -1;
SVertexBone CDog::stingerVertex = {};
CMaterial CDog::burntMaterial;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDogHitPoints = 150.0f;
constexpr float kSonicSeconds = 3.0f;
// The burnTime at which getBodyState() takes the remaining hit points.
constexpr float kBurningDeath = 3.5f;
constexpr float kSlowSpeed = 1.8f, kFastSpeed = 12.0f;
constexpr float kBlowRadius = 2.0f;
constexpr float kLeapUpSpeed = 90.0f, kLeapCooldown = 3.0f;
constexpr float kGameGravity = 32.0f;
// Passed as "which" to checkForDamage(), where it is tested before the motion state.
constexpr int kSpitHit = 99;
constexpr int kFlinchTimer = 4;
const char* const kSpitFxFilename = "dogBullet.fx";

// A vector of no length comes back as zero instead of being divided by its length, so a leap
// without steering input gets no sideways movement.
CVector unit(const CVector& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : CVector(0, 0, 0);
}

}  // namespace

CDog::CDog() {
    radius = 2.75f;
    height = 2.0f;
    victimHeight = 200.0f;
    creatureConstruct(*this, kDogHitPoints, "enemy_dog.dfm", kBloodGreen);
    renderTransparentFlag = 1;
    spitTimer = 0.0f;
    spitModel.setModelName("dog_bullet.smf");
    creatureMaterial(burntMaterial, "inferno.tif");
}

CDog::~CDog() {
    // The effect is known only by its handle, so it is ended here before the handle goes away with
    // the dog.
    if (spitEffect) killEffect(spitEffect);
}

// Answers 0 while no model is loaded, so callers need no check of their own.
int CDog::motionState() const { return model.model ? model.getCurState() : 0; }

void CDog::setState(int state) {
    // This sets the desired state, while motionState() reads the current one; don't count on the
    // new state showing right after the call.
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CDog::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    spitModel.cache();
    Shoulder_ForeBone = creatureFindBone(*this, "Shoulder_Fore");
    Shoulder_HindBone = creatureFindBone(*this, "Shoulder_Hind");
    Hip_MidBone = creatureFindBone(*this, "Hip_Mid");
    Thorax_MidBone = creatureFindBone(*this, "Thorax_Mid");
    R_Arm_Mid_ForearmBone = creatureFindBone(*this, "R_Arm_Mid_Forearm");
    L_Arm_Mid_ForearmBone = creatureFindBone(*this, "L_Arm_Mid_Forearm");
    R_Arm_Fore_FootBone = creatureFindBone(*this, "R_Arm_Fore_Foot");
    L_Arm_Fore_FootBone = creatureFindBone(*this, "L_Arm_Fore_Foot");
    Head_1Bone = creatureFindBone(*this, "Head_1");
    Head_6Bone = creatureFindBone(*this, "Head_6");
    // Must follow the bone look-ups, since it uses the Thorax_Mid index. fireProjectile() turns
    // this vertex into the point where the spit starts.
    stingerVertex = creatureOneBoneVertex(Thorax_MidBone, 0.0f, -0.0806f, -1.06393f);
    model.setToMotion();

    bodyState = 0;
    hitPoints = maxHitPoints = kDogHitPoints;
    attackVector = evadeTarget = CVector(0, 0, 0);
    creatureSetupValues(*this, 64.0f);
    knockSpeed = 0.0f;
    knockDirection = CVector(0, 0, 0);
    burnTime = sonicTimer = leapTimer = spitTimer = 0.0f;
    spitActive = 0;
    spitPosition = spitVelocity = CVector(0, 0, 0);
    spitLife = 0.0f;
    // A failure here leaves the spit effect uncached and the fire bones below unregistered.
    if (!CCharacter::setup(errorText, cacheList)) return false;
    cacheEffect(kSpitFxFilename);
    creatureMaterial(burntMaterial, "inferno.tif");
    burntMaterial.cache();
    burnTime = 0.0f;
    addBoneToBoneFireList(Hip_MidBone);
    addBoneToBoneFireList(Shoulder_ForeBone);
    addBoneToBoneFireList(Shoulder_HindBone);
    addBoneToBoneFireList(R_Arm_Mid_ForearmBone);
    addBoneToBoneFireList(L_Arm_Mid_ForearmBone);
    return true;
}

void CDog::archive() {
    // Beyond the base class's keys only the model name is added. The spit and its timers are not
    // written here; spawn() starts them from zero.
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CDog::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    leapTimer = spitTimer = 0.0f;
    // An effect still running from an earlier spit is not killed here; process() does that once it
    // sees spitActive at 0.
    spitActive = 0;
    spitPosition = spitVelocity = CVector(0, 0, 0);
    spitLife = 0.0f;
    burnTime = 0.0f;
}

// --- the frame -----------------------------------------------------------------------------

void CDog::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    // When a spit's life runs out, handleRegularSim() only clears spitActive, so its effect is
    // ended here on the next active frame.
    if (!spitActive && spitEffect && isEffectActive(spitEffect)) killEffect(spitEffect);
    const int goreUnderWay = processGoreParts(dt);
    // A corpse that has settled on the ground skips the rest of the frame: no AI, gravity or
    // collision. Its burnTime still grows but stops at 10, which keeps the overlay strength
    // burnTime / 10 in renderTransparent() from passing 1.
    if (getDeadState() == 2 && !goreUnderWay && poolMe && isOnGround()) {
        burnTime = burnTime + dt < 10.0f ? burnTime + dt : 10.0f;
        return;
    }
    // An angle for this frame, not a rate per second: one full circle a second, so a frame of 0.02
    // seconds gives about 0.126 radians.
    turnRate = 2.0f * kPi * dt;
    // Runs before the simulation, so a dog out of hit points has its death requested before it
    // gets to act.
    bodyState = getBodyState(dt);
    decrementTimer(spitTimer, dt);
    decrementTimer(leapTimer, dt);
    decrementTimer(sonicTimer, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    // The displacement is gathered anew in each simulated frame; left standing, it would be
    // applied again in the next one.
    moveDelta = CVector(0, 0, 0);
}

void CDog::handleRegularSim(float dt, int state) {
    // Both callbacks lead to processControls(); the AI reaches it through processAI(), and only
    // when the motion state lets it think.
    creatureControlOwner(
        *this, dt, kDogStand, [&] { processControls(state, dt); }, [&] { processAI(state, dt); });
    // The spit moves first and is then tested at its new place. In the frame its life drops below
    // zero it still makes this last step and is still tested.
    if (spitActive) {
        spitLife -= dt;
        if (spitLife < 0.0f) spitActive = 0;
        spitPosition += spitVelocity * dt;
        checkForDamage(motionState(), kSpitHit);
        // A hit in the line above has run endSpit(), which zeroes the handle, so it has to be
        // checked again here.
        if (spitEffect) setEffectPosition(spitEffect, spitPosition);
        gSet->addGlowNextFrame(&spitPosition, 10.0f, 0x00F9D81Eu, 0, 0, 0);
    }
    addGravity(dt, 4.0f);
    creatureKnockBack(*this, knockSpeed, knockDirection, dt);
    // Position type 3 is the leap, whose moveDelta was built by shouldProcessAI() and goes
    // straight to collision. The other states take the character's general handling.
    if (getHowImPositioned() == 3) {
        collisionDetection(moveDelta);
    } else {
        collisionOff = 1;
        handleCollisionDetection(state, dt);
    }
    applyDeltaHeading();
    creatureAnimate(*this, dt, [this](int event) {
        // The spit leaves when the animation sends event 5000, not when the button is taken, so
        // the release keeps time with the motion.
        if (event == 5000) fireProjectile();
    });
}

void CDog::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) return;
    // The order matters: the goal is read by the destination step, the destination by the
    // steering, and the buttons pressed there by processControls() in the same frame.
    getDesiredGoal(dt);
    getDesiredDestination(dt);
    buildAIControls(dt);
    processControls(motionState(), dt);
}

bool CDog::shouldProcessAI(int state, float dt) {
    // Running, lying dead and any later state think.
    static constexpr SThinkState kStates[] = {
        {kDogStand, EThink::Think, kPi},
        {kDogSpit, EThink::Busy},
        {kDogFlinch, EThink::Busy},
        {kDogDyingA, EThink::Busy},
        {kDogDyingB, EThink::Busy},
        {kDogDyingC, EThink::Busy},
        {kDogBite, EThink::Own},
        {kDogBiteB, EThink::Own},
        {kDogLeap, EThink::Own},
        {kDogSonic, EThink::Own},
    };
    // The callback does the work of states that run themselves: it moves the leap, counts down to
    // the sonic death and opens the bites' hit window.
    return creatureMayThink(*this, state, dt, kStates, [this](int s) {
        switch (s) {
            case kDogLeap: {
                // The stronger of the two inputs, capped at 1, blends slow and fast speed. With
                // move 0.5 and strafe 0.25, k is 0.5 and the speed 1.8 * 0.5 + 12 * 0.5 = 6.9. The
                // direction is normalised below, so a diagonal is no faster.
                float k = std::fabs(controls.move) > std::fabs(controls.strafe) ? std::fabs(controls.move)
                                                                                : std::fabs(controls.strafe);
                if (k > 1.0f) k = 1.0f;
                const float speed = kSlowSpeed * (1.0f - k) + kFastSpeed * k;
                const float step = frameSeconds;
                moveDelta += unit(CVector(controls.strafe, 0.0f, controls.move)) * (speed * step);
                // During a leap evadeTarget holds the leap's velocity, not a place.
                // processControls() sets it to straight up at take-off and gravity wears it down
                // here.
                evadeTarget.y -= kGameGravity * step;
                moveDelta += evadeTarget * step;
                checkForDamage(s, 0);
                break;
            }
            case kDogSonic:
                // getHurt() set this timer to three seconds; when it has run out, the remaining
                // hit points are dropped and the dying state is asked for.
                if (sonicTimer <= 0.0f) {
                    hitPoints = 0.0f;
                    startDying(kDamageSonic);
                }
                break;
            default: {  // the bites
                const float z = creatureZone(*this);
                // Bites hurt only in this part of the animation: zone 1.0 is still too early, 1.5
                // and 2.0 count, and anything later is too late. The leap, by contrast, is tested
                // in each frame it runs.
                if (z > 1.0f && z <= 2.0f) checkForDamage(s, 0);
                break;
            }
        }
    });
}

// --- goals and destinations ------------------------------------------------------------

void CDog::getDesiredGoal(float dt) {
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    // A sensed victim overrides whatever goal was held, evading included: status 2 means chase,
    // any other status attack.
    if (v.victim) goal = v.victimStatus == 2 ? kGoalChase : kGoalAttack;

    // The switch runs once, so a goal converted here, such as search to chase, is acted on by
    // getDesiredDestination() in this frame but gets its own case here only in the next.
    switch (goal) {
        case kGoalSearch:
        case kGoalSearchArea: goal = kGoalChase; break;
        case kGoalPatrol:
        case kGoalReturnToPost: goal = kGoalRelaxed; break;
        case kGoalRelaxed:
            if (getPatrolStatus() || !creaturesIgnoreHero() || scriptVictim) {
                say(kVoiceAmbient);
                if (v.victim && v.victimStatus == 2) goal = kGoalChase;
                else if (v.victim && v.victimStatus == 1) goal = kGoalAttack;
            }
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

void CDog::getDesiredDestination(float) {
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
                // The victim's floor height replaces its own, so a hero in mid-air still gives a
                // destination on the ground.
                CVector p = v.victim->location.pos();
                p.y = v.victim->getFloorHeight();
                desiredDestination = p;
            } else {
                // Within attack range the dog's own position is the destination, which makes it
                // hold its ground.
                desiredDestination = own;
            }
            break;
        case kGoalFallBack:
            say(kVoiceAmbient);
            // An evade point is looked for only when no destination was set. If none is found and
            // the dog is not burning, the remaining evade time is halved; either way the goal
            // moves on to evading.
            if (creatureIsUnset(previous)) {
                if (!tryToEvade() && !onFire) aiTimers[kEvadeTimer] *= 0.5f;
                goal = kGoalEvading;
            }
            break;
        case kGoalEvading:
            if (creatureIsUnset(previous) ||
                (aiTimers[kEvadeTimer] <= 0.0f && atDest(previous, calculateAtDestDist(), height)))
                goal = kGoalRelaxed;
            break;
        default: break;
    }
}

void CDog::faceVictimOfCopy() {
    // Needs a victim in aiVictimInfo; the callers check for one first.
    rotateToFace(aiVictimInfo.victim->location.pos());
    // Small corrections are dropped: a turn of 0.04 becomes 0, while 0.06 stays.
    if (std::fabs(controls.turn) < 0.05f) controls.turn = 0.0f;
}

void CDog::buildAIControls(float) {
    controls.reset();
    // Steering works on a copy, so the victim can be blanked below when creatures ignore the hero
    // without touching victimInfo. A scripted victim is exempt from that.
    aiVictimInfo = victimInfo;
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        if (goal == kGoalChase || goal == kGoalAttack) {
            if (getPatrolStatus()) {
                goal = kGoalPatrol;
            } else {
                desiredDestination = location.pos();
                goal = kGoalRelaxed;
            }
        }
    }
    // A relaxed dog may turn toward a victim, but it neither attacks nor looks for a path.
    if (goal == kGoalRelaxed) {
        if (aiVictimInfo.victim) faceVictimOfCopy();
        return;
    }
    // Status 1 is required even when the goal is already attack, because the goal may have been
    // set with another status.
    if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victimStatus == 1) tryToAttack();
    pathQuery.dest = desiredDestination;
    bool failed = false;
    if (creatureIsUnset(desiredDestination)) {
        failed = true;
    } else if (!atDest(desiredDestination, calculateAtDestDist(), 3.0f) || isDisplacementSignificant(pathTarget)) {
        // The first argument is true for falling back and evading; a result of -1 means no path,
        // which relaxes the dog below.
        if (pathFind(goal == kGoalFallBack || goal == kGoalEvading, 0.1f) == -1) failed = true;
    } else {
        pathTarget = CVector(0, 0, 0);
    }
    // The path's own steering comes first; the dog faces its victim only when the path asked for
    // no turn.
    if (!failed && aiVictimInfo.victim && controls.turn == 0.0f) faceVictimOfCopy();
    if (failed) goal = kGoalRelaxed;
    if (!isDisplacementSignificant(pathTarget) && aiVictimInfo.victim) rotateToFace(aiVictimInfo.victim->location.pos());
}

// --- attacks, controls, evading -------------------------------------------------------------

bool CDog::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    // A burning dog starts no attacks.
    if (!victim || aiVictimInfo.victimStatus != 1 || onFire) return false;
    const float range = getAttackRange();
    const CVector at = victim->location.pos();
    const CVector d = at - location.pos();
    bool started = false;
    if (d.y > 4.0f) {
        // The separation across the floor: the hero's height above is what the leap makes up.
        const float s = std::sqrt(d.x * d.x + d.z * d.z);
        // With the hero more than 4 above, the leap needs 2 to 10 of floor distance. An offset of
        // (3, 5, 4) gives s = 5 and allows it, once the cooldown is over.
        if (s >= 2.0f && s <= 10.0f && leapTimer <= 0.0f) {
            pressButton(controls, 14);
            say(5);
            started = true;
        } else if (s < 2.0f) {
            // Nearly under the hero there is no attack, only a short evade time, and the method
            // returns false.
            aiTimers[kEvadeTimer] = 0.5f;
        }
    } else if (isFacingVictim(at, 5.0f)) {
        if (aiVictimInfo.victimDistance <= range) {
            // If the line is blocked or an ally is in the way, nothing is started; the spit is not
            // tried instead, since it belongs to distances beyond the range.
            if (creatureAttackLineClear(*this, at) && !anyAllyMessupMyAttack(2)) {
                pressButton(controls, 2);
                say(6);
                started = true;
            }
        } else if (spitTimer <= 0.0f && spitLife <= 0.0f && aiVictimInfo.victimDistance <= 3.5f * range) {
            // The spit covers distances from just past the range to 3.5 times it: with a range of
            // 5, up to 17.5.
            pressButton(controls, 0);
            say(22);
            started = true;
        }
    }
    if (!started) return false;
    currentAttackId = SDamageInfo::getNextAttackId();
    // With an evasiveness of 2 this draws between 2 and 3. A blow that lands later replaces it
    // with a longer time in checkForDamage().
    aiTimers[kEvadeTimer] = fRand(evasiveness, 1.5f * evasiveness);
    return true;
}

bool CDog::tryToEvade() {
    CVector point;
    // desiredDestination is written in both outcomes: the point found, or the dog's own position
    // along with false, so a failed search means staying put.
    if (creatureEvadePoint(*this, 10.0f, 0.1f, &point)) {
        desiredDestination = point;
        return true;
    }
    desiredDestination = location.pos();
    return false;
}

void CDog::processControls(int, float dt) {
    // Walking is worked out before the buttons. If several are pressed, the bite goes before the
    // spit and the spit before the leap.
    const bool turning = creatureWalk(*this, kSlowSpeed, kFastSpeed, dt);
    int state;
    if (takeButton(controls, 2)) {
        state = kDogBiteB;
    } else if (takeButton(controls, 0)) {
        state = kDogSpit;
    } else if (takeButton(controls, 14)) {
        state = kDogLeap;
        evadeTarget = CVector(0, kLeapUpSpeed, 0);
        // The cooldown starts at take-off, so the three seconds include the time in the air.
        leapTimer = kLeapCooldown;
    } else if (turning) {
        // Turning uses the run state too, even when the dog is already at its destination.
        state = kDogRun;
    } else {
        state = atDest(desiredDestination, calculateAtDestDist(), height) ? kDogStand : kDogRun;
    }
    setState(state);
}

// --- hits and the spit ---------------------------------------------------------------------

void CDog::endSpit() {
    spitActive = 0;
    // The effect has to be killed while its handle is still known; with the handle at 0,
    // fireProjectile() starts a new effect.
    if (spitEffect) killEffect(spitEffect);
    spitEffect = 0;
}

bool CDog::checkForDamage(int state, int which) {
    CVector centre;
    float amount;
    int type = kDamageGeneric;
    // Checked before the motion state, so a spit in flight counts as a spit even while the dog
    // bites or leaps. A state without a blow returns false with no test made.
    if (which == kSpitHit) {
        centre = spitPosition;
        amount = fRand(3.0f, 7.0f);
    } else if (state == kDogBite) {
        centre = creatureBoneWorld(*this, Head_6Bone);
        amount = fRand(3.0f, 7.0f);
    } else if (state == kDogBiteB) {
        centre = creatureBoneWorld(*this, Head_6Bone);
        amount = fRand(4.0f, 8.0f);
        type = kDamageMelee;
    } else if (state == kDogLeap) {
        centre = creatureBoneWorld(*this, Head_6Bone);
        amount = fRand(5.0f, 10.0f);
        type = kDamageMelee;
    } else {
        return false;
    }
    SDamageInfo blow = creatureBlow(*this, type, amount);
    CCollisionInfo q;
    q.setupSphere(centre, kBlowRadius);
    q.ignoreActor(this);
    q.ignoreActorType("!CMainCharacter");
    // handleProjectileDamage() is asked about what the sphere meets and gets this dog as its
    // context.
    const int hurt = gSet->damageWorld(q, blow, &CDog::handleProjectileDamage, this);
    // A blow that meets the level counts as landed. The spit does not test the
    // level here: it leaves the dog within reach of the floor, and its flight
    // was traced to the first wall when it left (spitLife).
    const bool touchedLevel = which != kSpitHit && q.hitRoom >= 0;
    if (hurt == 0 && !touchedLevel) return false;
    // A landed blow sets the evade time to 2 to 3 times the evasiveness: 4 to 6 for a value of 2.
    if (!onFire) aiTimers[kEvadeTimer] = fRand(2.0f * evasiveness, 3.0f * evasiveness);
    // A spit that hurt something is used up here.
    if (which == kSpitHit) endSpit();
    return true;
}

bool CDog::handleProjectileDamage(const CCollisionInfo& hit, SDamageInfo*, void* context) {
    auto* dog = static_cast<CDog*>(context);
    // The cast gives null for anything but a main character, and such hits pass unfiltered.
    // Refusal, by returning false, is kept for the first hero while its bounce timer runs.
    auto* hero = dynamic_cast<CMainCharacter*>(hit.hitActor);
    if (!dog || !hero || hero != gHeroList[0] || hero->bounceTimer <= 0.0f) return true;
    // Only a spit flying at the shield turns; one already turned back flies on
    // out of the shield instead of turning again in the next frame.
    if (dog->spitVelocity * (hero->location.pos() - dog->spitPosition) > 0.0f) {
        // The product is a dot product. A spit flying at (0, 0, 20) with the hero 1.5 ahead gives
        // 30, so it turns to (0, 0, -20); in the next test the product is negative and it keeps
        // going. The new life of 4 replaces the one traced to a wall on the old course.
        dog->spitVelocity = dog->spitVelocity * -1.0f;
        dog->spitLife = 4.0f;
    }
    return false;
}

void CDog::fireProjectile() {
    const float speed = fRand(18.0f, 23.0f);
    // Drawn before the victim is checked, so a release without a victim still costs the wait.
    spitTimer = fRand(1.5f, 2.0f);
    CCharacter* victim = victimInfo.victim;
    if (!victim) return;
    // The aim is taken once at release, at the centre of the victim's bounds; the spit does not
    // follow a victim that moves afterwards.
    attackVector = victim->boundsCentre;
    spitPosition = creatureVertexWorld(*this, stingerVertex);
    spitVelocity = unit(attackVector - spitPosition) * speed;
    spitLife = fRand(2.0f, 2.5f);
    CCollisionInfo q;
    q.setupParticle(spitPosition, spitVelocity, CVector(0, 0, 0), 999.0f);
    q.ignoreAllActors();
    // A wall on the course replaces the drawn life with the time to reach it, plus 0.4 when that
    // is over 0.5: a wall at 1.2 gives 1.6, one at 0.3 stays 0.3. Actors are ignored in this
    // trace, as they are tested in flight.
    if (gSet->collisionDetection(q)) spitLife = q.intersectT > 0.5f ? q.intersectT + 0.4f : q.intersectT;
    spitActive = 1;
    // An effect still running is reused and moved to the new spit in the next flight step.
    if (!(spitEffect && isEffectActive(spitEffect)))
        spitEffect = startEffect(kSpitFxFilename, spitPosition, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
    if (!onFire) aiTimers[kEvadeTimer] = fRand(1.5f * evasiveness, 2.5f * evasiveness);
}

// --- hurt and death ------------------------------------------------------------------------

void CDog::startDying(int type) {
    if (type == kDamageFire) dying = 1;
    // Cuts off a voice still playing before the death cry is started.
    if (creatureSfxPlays(lastVoiceHandle)) shutUp();
    say(kVoiceDie);
    const int r = iRand(1, 3);
    setState(r == 1 ? kDogDyingA : r == 2 ? kDogDyingB : kDogDyingC);
}

void CDog::getHurt(SDamageInfo& damage) {
    const int type = damage.damageType;
    if (!creatureHurtReaches(*this, damage)) return;
    if (type == kDamageSonic) {
        // A sonic hit takes no hit points itself; it starts the three-second state that ends in
        // death. Further sonic hits in that state do not restart the timer.
        if (motionState() != kDogSonic && hitPoints > 0.0f) {
            setState(kDogSonic);
            sonicTimer = kSonicSeconds;
        }
        return;
    }
    creatureTakeHit(*this, damage);
    if ((type == kDamageFire || type == kDamageExplosion || damage.weaponType == 10) && !onFire) {
        setOnFireByBone(damage.amount);
        burnTime = 0.0f;
    }
    // Returns before the hurt voice and the flinch, which would otherwise ask for a state over the
    // dying one.
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        startDying(type);
        return;
    }
    say(kVoiceHurt);
    // The timer limits flinching to once per 0.25 to 1 second, so rapid hits can't hold the dog in
    // it. Fire damage never causes a flinch.
    if (aiTimers[kFlinchTimer] <= 0.0f && type != kDamageFire) {
        aiTimers[kFlinchTimer] = fRand(0.25f, 1.0f);
        knockSpeed = fRand(10.0f, 20.0f);
        knockDirection = creatureKnockDirection(*this, damage.attackVectorA, knockSpeed);
        setState(kDogFlinch);
    }
}

int CDog::getBodyState(float) {
    if (burnTime >= kBurningDeath) hitPoints = 0.0f;
    const int state = motionState();
    // Catches deaths that did not pass through startDying(), such as burning out just above. The
    // test relies on the dying and dead states lying together between kDogDyingA and kDogDeadC; a
    // state placed elsewhere would have its death started again.
    if ((state < kDogDyingA || state > kDogDeadC) && hitPoints <= 0.0f) {
        if (creatureSfxPlays(lastVoiceHandle)) shutUp();
        say(kVoiceDie);
        const int r = iRand(1, 3);
        setState(r == 1 ? kDogDyingA : r == 2 ? kDogDyingB : kDogDyingC);
    }
    return 0;
}

int CDog::getDeadState() {
    const int state = motionState();
    const bool finalPose = state == kDogDeadA || state == kDogDeadB || state == kDogDeadC;
    // Sampled before the call below, so that whatever the call changes cannot affect it. On that
    // first time the spit is dropped as well, which makes this more than a plain query.
    const bool firstTime = finalPose && !poolMe && hitPoints <= 0.0f && enableWord == kActorEnabled;
    const int result = creatureDeadStateWithBonus(*this, finalPose, 1);
    if (firstTime) spitActive = 0;
    return result;
}

// --- small operations, voice, drawing ----------------------------------------------------

int CDog::getAlliance(CCharacter* other) { return creatureAlliance(other); }

// The 3 returned during a leap is what sends handleRegularSim() down its direct collision path.
int CDog::getHowImPositioned() { return motionState() == kDogLeap ? 3 : 2; }

void CDog::say(int voice) {
    if (voice == 5 || voice == 22 || voice == 6) {
        // Each attack voice has two recordings: 5 picks 01 or 02, 22 picks 03 or 04, and 6 picks
        // 05 or 06.
        const int first = voice == 5 ? 1 : voice == 22 ? 3 : 5;
        char sound[64];
        snprintf(sound, sizeof sound, "ene_dog-attacksuccess-a-0%d.wav", iRand(first, first + 1));
        creatureAttackCry(*this, sound);
        return;
    }
    saySomething(voice, "ene_dog");
}

void CDog::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "Footstep-claw-med"); }

bool CDog::collideWithMe(CCollisionInfo& q) { return CCharacter::collideWithMe(q); }

// Also true when the dog itself was not drawn but its spit is in flight.
bool CDog::render() { return creatureRender(*this) || spitActive; }

bool CDog::renderTransparent() {
    // The overlay strengthens with burnTime: 5 gives 0.5 and the cap of 10 gives 1.
    if (creatureDrawnThisFrame(*this) && onFire) creatureRenderOverlay(*this, burntMaterial, burnTime / 10.0f, 0, false);
    return false;
}

bool CDog::renderPostHDR() {
    if (!spitActive) return false;
    CMini3D::setCullMode(2);
    CMini3D::setPolyType(0x40);
    CMini3D::setOrigin(spitPosition);
    if (spitModel.getModelPtr()) spitModel.render(nullptr);
    // Origin, polygon type and cull mode are global drawing state, so they are set back for
    // whatever is drawn next.
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::setPolyType(0xC0);
    CMini3D::setCullMode(0);
    return true;
}
