// The spider: construction, set-up, archive and spawn; its frame on the
// hunting creatures' shape (guard, patrol, chase, bite and claw, backing
// off); hurt, flinch, the sonic stun, burning and death; voice and drawing.
#include "enemies/spider/spider.h"

#include <cmath>
#include <cstdio>

#include "enemies/frame/huntframe.h"
#include "game/imports/gameimports.h"
#include "runtime/math/mathutil.h"

// Runs one hunting creature frame by frame on the shared hunt helpers. In a frame that the helpers
// open, process settles death by burning, counts the stun down, then passes processControls and
// processAI as callbacks to huntRegularSim. The AI does not set attack states itself: it presses
// buttons in controls, and processControls turns those into motion states. The position inside a
// bite or claw state then decides when checkForDamage runs. Hit points, burnTime and stunTimer
// link getHurt with the later frames that finish the spider off. Setup must come first, since the
// damage tests use the bones it finds.
ACTOR_TYPE_DEFINE(CSpider, CCharacter, 1);

// The bone indexes are shared by all spiders and written again by each setup, so they fit the
// model that was set up last. They stay -1 until the first setup.
int CSpider::Shoulder_MidBone = -1;
int CSpider::Thorax_ForeBone = -1;
int CSpider::R_Leg_Fore_Foot_Toe1_UpperBone = -1;
int CSpider::L_Leg_Fore_Foot_Toe1_UpperBone = -1;
int CSpider::R_Arm_Mid_HandBone = -1;
int CSpider::L_Arm_Mid_HandBone = -1;
int CSpider::R_Arm_Fore_HandBone = -1;
int CSpider::L_Arm_Fore_HandBone = -1;
int CSpider::Head_1Bone = -1;
int CSpider::Head_3Bone = -1;
SVertexBone CSpider::mouthVertex = {};
CMaterial CSpider::burntMaterial;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kSpiderHitPoints = 175.0f;
// Compared with burnTime in getBodyState; reaching it empties the hit points whatever was left.
constexpr float kBurningDeath = 3.5f;
constexpr float kSlowSpeed = 1.8f, kFastSpeed = 12.0f;
constexpr float kStunSeconds = 3.0f;
// The AI timer that holds back a second flinch.
constexpr int kFlinchTimer = 4;
// The score's event of a medium enemy.
constexpr int kSpiderScoreEvent = 1;
// The signal of the motion data that opens a new attack.
constexpr int kAttackSignal = 2001;

}  // namespace

CSpider::CSpider() {
    radius = 2.25f;
    height = 4.6f;
    creatureConstruct(*this, kSpiderHitPoints, "enemy_spider.dfm", kBloodGreen);
    victimHeight = 200.0f;
    renderTransparentFlag = 1;
    creatureMaterial(burntMaterial, "inferno.tif");
}

CSpider::~CSpider() = default;

// Without a model this reads as 0, which is kSpiderIdle, so callers need no test of their own.
int CSpider::motionState() const { return model.model ? model.getCurState() : 0; }

// This asks for a state, while motionState reads the current one. Do not count on reading a
// request back at once.
void CSpider::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CSpider::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    Shoulder_MidBone = creatureFindBone(*this, "Shoulder_Mid");
    Thorax_ForeBone = creatureFindBone(*this, "Thorax_Fore");
    R_Leg_Fore_Foot_Toe1_UpperBone = creatureFindBone(*this, "R_Leg_Fore_Foot_Toe1_Upper");
    L_Leg_Fore_Foot_Toe1_UpperBone = creatureFindBone(*this, "L_Leg_Fore_Foot_Toe1_Upper");
    R_Arm_Mid_HandBone = creatureFindBone(*this, "R_Arm_Mid_Hand");
    L_Arm_Mid_HandBone = creatureFindBone(*this, "L_Arm_Mid_Hand");
    R_Arm_Fore_HandBone = creatureFindBone(*this, "R_Arm_Fore_Hand");
    L_Arm_Fore_HandBone = creatureFindBone(*this, "L_Arm_Fore_Hand");
    Head_1Bone = creatureFindBone(*this, "Head_1");
    Head_3Bone = creatureFindBone(*this, "Head_3");
    // Needs Head_3Bone, so it must follow the bone searches. The three numbers are the bite
    // point's offset on that bone.
    mouthVertex = creatureOneBoneVertex(Head_3Bone, 0.129312f, -1.1636f, 3.93459f);
    model.setToMotion();

    bodyState = 0;
    creatureSetupValues(*this, 64.0f);
    maxHitPoints = hitPoints = kSpiderHitPoints;
    pushSpeed = 0.0f;
    pushDir = CVector(0, 0, 0);
    burnTime = stunTimer = 0.0f;
    // A failure here leaves before the burnable bones are registered and the overlay material is
    // cached.
    if (!CCharacter::setup(errorText, cacheList)) return false;
    creatureAddBurnableBone(*this, Head_1Bone);
    creatureAddBurnableBone(*this, Shoulder_MidBone);
    creatureAddBurnableBone(*this, Thorax_ForeBone);
    creatureMaterial(burntMaterial, "inferno.tif");
    burntMaterial.cache();
    return true;
}

void CSpider::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CSpider::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    // A spider spawned with an old burnTime of 3.5 or more would die in its first getBodyState.
    burnTime = 0.0f;
}

// --- the frame -----------------------------------------------------------------------------

void CSpider::process(float dt) {
    if (!huntFrameOpen(*this, dt, kPi, true)) return;
    // This runs before the AI so that a death by burning is requested ahead of the frame's other
    // decisions.
    bodyState = getBodyState(dt);
    decrementTimer(stunTimer, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    // Cleared once the simulation has run, so one frame's movement is not added to the next.
    moveDelta = CVector(0, 0, 0);
}

// Catches hit points that ran out away from getHurt, as burning does. The range test keeps a death
// under way from being started again with another random pose: state 3 at zero hit points starts
// dying, state 9 is left alone.
int CSpider::getBodyState(float) {
    if (burnTime >= kBurningDeath) hitPoints = 0.0f;
    const int state = motionState();
    if ((state < kSpiderDyingA || state > kSpiderDeadC) && hitPoints <= 0.0f) startDying();
    return 0;
}

void CSpider::handleRegularSim(float dt, int state) {
    huntRegularSim(
        *this, dt, state, pushSpeed, pushDir, SHuntSim{}, [&] { processControls(state, dt); },
        [&] { processAI(state, dt); },
        [this](int signal) {
            // A new id separates one attack from the next; between two such signals
            // currentAttackId is left as it is.
            if (signal == kAttackSignal) currentAttackId = SDamageInfo::getNextAttackId();
        });
}

// The order matters: the goal picks the destination, both shape the controls, and processControls
// then acts on the buttons in the same frame. When thinking is refused, no new button is pressed
// here.
void CSpider::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) return;
    getDesiredGoal(dt);
    getDesiredDestination(dt);
    buildAIControls(dt);
    processControls(motionState(), dt);
}

bool CSpider::shouldProcessAI(int state, float dt) {
    // Walking, backing up, lying dead and any later state think.
    static constexpr SThinkState kStates[] = {
        {kSpiderIdle, EThink::Think, kPi * 0.5f},
        {kSpiderBite, EThink::Own},
        {kSpiderClaw, EThink::Own},
        {kSpiderStunned, EThink::Own},
        {kSpiderFlinch, EThink::Busy},
        {kSpiderDyingA, EThink::Busy},
        {kSpiderDyingB, EThink::Busy},
        {kSpiderDyingC, EThink::Busy},
    };
    // The callback serves the states marked Own, which do their own work instead of choosing a
    // goal.
    return creatureMayThink(*this, state, dt, kStates, [this](int s) {
        if (s == kSpiderStunned) {
            // process has already counted stunTimer down this frame. When it runs out in this
            // state the spider dies instead of recovering.
            if (stunTimer <= 0.0f) {
                hitPoints = 0.0f;
                startDying();
            }
            return;
        }
        const float z = creatureZone(*this);
        // A claw at zone 1.5 tests the right hand and at 3.4 the left. A bite at 3.4 tests
        // nothing.
        if (z > 1.0f && z <= 2.0f) checkForDamage(s, 0);
        else if (s == kSpiderClaw && z > 3.0f) checkForDamage(s, 1);
    });
}

// The amount is drawn on each test, before it is known whether the sphere touches anyone. A state
// other than bite or claw does no damage.
bool CSpider::checkForDamage(int state, int which) {
    CVector centre;
    float radius, amount;
    if (state == kSpiderBite) {
        centre = creatureVertexWorld(*this, mouthVertex);
        radius = 2.0f;
        amount = fRand(4.0f, 8.0f);
    } else if (state == kSpiderClaw) {
        amount = fRand(3.0f, 7.0f);
        centre = creatureBoneWorld(*this, which == 0 ? R_Arm_Fore_HandBone : L_Arm_Fore_HandBone);
        radius = 2.5f;
    } else {
        return false;
    }
    SDamageInfo blow = creatureBlow(*this, kDamageMelee, amount);
    if (!creatureHitSphere(*this, centre, radius, blow)) return false;
    // Only a blow that landed sets this timer. An evasiveness of 0.8 gives a value between 1.2 and
    // 1.6.
    aiTimers[kEvadeTimer] = fRand(1.5f * evasiveness, 2.0f * evasiveness);
    return true;
}

// --- goals, destinations, controls -----------------------------------------------------

void CSpider::getDesiredGoal(float dt) { huntDesiredGoal(*this, dt); }

void CSpider::getDesiredDestination(float) {
    huntDesiredDestination(*this, true, [this] { return tryToEvade(); });
}

void CSpider::buildAIControls(float) {
    huntControlsStart(*this, true);
    if (goal == kGoalRelaxed) {
        // A relaxed spider only turns towards its victim; returning here skips both attack and
        // steering.
        huntFaceVictim(*this);
        return;
    }
    if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victim && aiVictimInfo.victimStatus == 1 &&
        bodyState != 1 && bodyState != 2)
        tryToAttack();
    // The flag is true for the two withdrawing goals, falling back and evading.
    huntSteer(*this, goal == kGoalFallBack || goal == kGoalEvading);
}

// Each test must pass before a button is pressed: a seen victim, facing, range, a clear line and
// no ally in the way. A victim 9 units off fails the range of 8 before the line is tested.
bool CSpider::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    if (!victim || aiVictimInfo.victimStatus != 1) return false;
    if (!isFacingVictim(victim->location.pos(), 5.0f) || aiVictimInfo.victimDistance > getAttackRange()) return false;
    if (!creatureAttackLineClear(*this, victim->location.pos())) return false;
    if (anyAllyMessupMyAttack(2)) return false;
    if (iRand(0, 1) == 0) {
        pressButton(controls, kSpiderBiteButton);
        say(5);
    } else {
        pressButton(controls, kSpiderClawButton);
        say(22);
    }
    huntAttackTaken(*this, 1.5f, 2.0f);
    return true;
}

bool CSpider::tryToEvade() { return huntEvade(*this, false, 0.25f); }

// Walking is worked out first because its turning result helps to choose the movement state. If
// both buttons are down, the bite wins and the claw press is used up.
void CSpider::processControls(int, float dt) {
    const bool turning = creatureWalk(*this, kSlowSpeed, kFastSpeed, dt);
    // Both buttons are read, and so released, every frame: a press not taken now is lost.
    const bool bite = takeButton(controls, kSpiderBiteButton);
    const bool claw = takeButton(controls, kSpiderClawButton);
    if (bite) setState(kSpiderBite);
    else if (claw) setState(kSpiderClaw);
    else setState(huntMoveState(*this, turning, height));
}

// --- hurt and death ------------------------------------------------------------------------

void CSpider::startDying() {
    // The line still playing is cut off so that the death cry is not laid over it.
    if (creatureSfxPlays(lastVoiceHandle)) shutUp();
    say(kVoiceDie);
    const int r = iRand(1, 3);
    setState(r == 1 ? kSpiderDyingA : r == 2 ? kSpiderDyingB : kSpiderDyingC);
}

void CSpider::getHurt(SDamageInfo& damage) {
    const int type = damage.damageType;
    if (!huntHurtOpens(*this, damage)) return;
    if (type == kDamageSonic) {
        // The sonic weapon takes no hit points here. It starts the stun, and the kill comes later
        // from shouldProcessAI.
        huntSonicStun(*this, kSpiderStunned, stunTimer, kStunSeconds);
        return;
    }
    // The record is filled in before notifyAttacker, so the attacker is told of a hit that already
    // counts.
    damage.appliedAmount = damage.amount;
    damage.stopped = true;
    damage.notifyAttacker(this);
    creatureSprayBlood(*this, damage);
    hitPoints -= damage.amount;
    // Only a spider not yet on fire is lit. Without that test, steady flames would keep setting
    // burnTime back to zero and put off the death at 3.5.
    if ((type == kDamageFire || type == kDamageExplosion || damage.weaponType == 10) && !onFire) {
        setOnFireByBone(damage.amount);
        burnTime = 0.0f;
    }
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        // Burned to death, it leaves no blood pool.
        if (type == kDamageFire) dying = 1;
        startDying();
        return;
    }
    say(kVoiceHurt);
    // Until this timer runs out, further hits still cost hit points and call for a cry, but they
    // start no new flinch or slide.
    if (aiTimers[kFlinchTimer] <= 0.0f) {
        aiTimers[kFlinchTimer] = fRand(0.25f, 1.0f);
        pushSpeed = fRand(10.0f, 20.0f);
        // Uses the pushSpeed drawn just above, so the two lines must keep their order.
        pushDir = creatureKnockDirection(*this, damage.attackVectorA, pushSpeed);
        setState(kSpiderFlinch);
    }
}

int CSpider::getDeadState() {
    const int state = motionState();
    // poolMe is read before creatureDeadState, which can set it. The bonus is paid only in the
    // call where it changes, however often this is asked.
    const bool firstTime = !poolMe;
    const int dead = creatureDeadState(*this, state == kSpiderDeadA || state == kSpiderDeadB || state == kSpiderDeadC,
                                       false);
    if (dead == 2 && firstTime && poolMe) gameImports().scoreAddEventBonus(kSpiderScoreEvent);
    return dead;
}

// --- small operations, voice, drawing ----------------------------------------------------

int CSpider::getAlliance(CCharacter* other) { return creatureAlliance(other); }

void CSpider::say(int voice) { creatureSay(*this, voice, "ene_spiderdog", 2, 4); }

// The caller's buffer must hold at least 32 characters.
void CSpider::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-MED"); }

bool CSpider::render() { return creatureRender(*this); }

bool CSpider::renderTransparent() {
    // The overlay thickens with burnTime: when burning kills at 3.5, its opacity is 0.35.
    if (creatureDrawnThisFrame(*this) && onFire) creatureRenderOverlay(*this, burntMaterial, burnTime / 10.0f, 0, false);
    return false;
}
