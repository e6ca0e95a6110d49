// The parasite boss: construction, set-up, archive and spawn; the frame with
// the acid's landing and pool, the volley's flight and glow; the AI that
// picks a volley or a spit; the button table; the hit tests; hurt, the
// collapse at half health, the rise and the final death with its event;
// voice and drawing.
#include "enemies/parasiteboss/parasiteboss.h"

#include <cmath>
#include <cstdio>

#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "game/events/eventlist.h"
#include "game/imports/gameimports.h"
#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// The fight runs on deathCount: 0 until the collapse has played out, 1 while the boss lies on the
// floor, 2 from the rise, 3 once the final death pose is reached. getDeadState makes the steps to
// 1 and 3, getBodyState the step to 2.
ACTOR_TYPE_DEFINE(CParasiteBoss, CCharacter, 1);

// The bone indices are static, so instances share them and each setup writes them again; -1 stands
// until the first look-up.
int CParasiteBoss::Head_6Bone = -1;
int CParasiteBoss::R_Head_MouthBone = -1;
int CParasiteBoss::L_Head_JawBone = -1;
int CParasiteBoss::R_Leg_Fore_FootBone = -1;
int CParasiteBoss::L_Leg_Fore_FootBone = -1;
int CParasiteBoss::R_Leg_Hind_Foot_Toe1_LowerBone = -1;
int CParasiteBoss::L_Leg_Hind_Foot_Toe1_LowerBone = -1;
CMaterial CParasiteBoss::hurtMaterial;
const char* const CParasiteBoss::kChargeFxFilename = "lightningSphereGreen.fx";
const char* const CParasiteBoss::kReleaseFxFilename = "lightningSphereGreen.fx";
const char* const CParasiteBoss::kRessurectFxFilename = "ressurect.fx";
const char* const CParasiteBoss::kSpitFxFilename = "SpitAcidParasite.fx";
const char* const CParasiteBoss::kSplashFxFilename = "SpitAcidParasite_splash.fx";

namespace {

constexpr float kBossHitPoints = 675.0f;
// Used twice at the landing, for the splash effect and for the time the pool can hurt, so that the
// two end together.
constexpr float kAcidPoolSeconds = 1.5f;
// Selectors for the second argument of checkForDamage, where they are tested before the motion
// state. A new one must differ from the 0 that the bite passes.
constexpr int kVolleyTest = 99;
constexpr int kAcidPoolTest = 88;

// Handles are not cleared when an effect ends, so a non-zero handle alone does not mean that the
// effect still runs.
bool effectOn(uint32_t handle) { return handle && isEffectActive(handle); }

// A zero vector comes back as zero instead of dividing by its length.
CVector unit(const CVector& v) {
    const float l = v.length();
    return l > 0.0f ? v * (1.0f / l) : CVector(0, 0, 0);
}

// The dying and rising states by the name's row: the collapse, the rise and
// the final death.
struct SDeathRow {
    const char* name;
    int collapse, rise, final;
};
// The name picks the row. ParasiteBoss1 falls and rises with the A motions but dies for good with
// C; the other two use one dying motion for both deaths.
const SDeathRow kDeathRows[] = {
    {"ParasiteBoss0", kPBossDyingA, kPBossRiseA, kPBossDyingA},
    {"ParasiteBoss1", kPBossDyingA, kPBossRiseA, kPBossDyingC},
    {"ParasiteBoss2", kPBossDyingB, kPBossRiseB, kPBossDyingB},
};

// Raw motion state numbers: they have to be kept in step with the state enum by hand. getBodyState
// relies on this test to avoid starting a death that already plays.
bool isDyingOrDead(int s) { return s == 7 || s == 8 || s == 10 || s == 11 || s == 13 || s == 14; }
// The poses that end a dying motion. getDeadState counts a death only when one of them is reached.
bool isDeadPose(int s) { return s == kPBossDeadA || s == kPBossDeadB || s == kPBossDeadC; }

}  // namespace

CParasiteBoss::CParasiteBoss() {
    for (SProjectile& p : projectiles) {
        p.position = p.orient = p.velocity = CVector(0, 0, 0);
        p.life = 0.0f;
    }
    creatureConstruct(*this, kBossHitPoints, "BOSS_PARASITE.dfm", kBloodGreen);
    radius = 2.0f;
    height = 5.5f;
    victimHeight = 200.0f;
    projectileModel.setModelName("roach_bullet.smf");
}

CParasiteBoss::~CParasiteBoss() = default;

int CParasiteBoss::motionState() const { return model.model ? model.getCurState() : 0; }

void CParasiteBoss::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// Looks the name up once, ignoring case, and keeps the result in row. setup puts row back to -1,
// so a name changed before a new setup is read again.
int CParasiteBoss::nameRow() {
    if (row >= 0) return row;
    for (int i = 0; i < 3; ++i)
        if (stricmp(name, kDeathRows[i].name) == 0) return row = i;
    // Any other name would never die: it takes the first row's motions.
    debugPrintf("CParasiteBoss %s: not one of ParasiteBoss0..2, dying as ParasiteBoss0\n", name);
    return row = 0;
}

int CParasiteBoss::dyingState() {
    const SDeathRow& r = kDeathRows[nameRow()];
    // deathCount is still 0 during the collapse, which makes the first dying motion the collapse
    // and any later one the final death.
    return deathCount == 0 ? r.collapse : r.final;
}

int CParasiteBoss::risingState() { return kDeathRows[nameRow()].rise; }

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CParasiteBoss::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    projectileModel.cache();
    Head_6Bone = creatureFindBone(*this, "Head_6");
    R_Head_MouthBone = creatureFindBone(*this, "R_Head_Mouth");
    L_Head_JawBone = creatureFindBone(*this, "L_Head_Jaw");
    R_Leg_Fore_FootBone = creatureFindBone(*this, "R_Leg_Fore_Foot");
    L_Leg_Fore_FootBone = creatureFindBone(*this, "L_Leg_Fore_Foot");
    R_Leg_Hind_Foot_Toe1_LowerBone = creatureFindBone(*this, "R_Leg_Hind_Foot_Toe1_Lower");
    L_Leg_Hind_Foot_Toe1_LowerBone = creatureFindBone(*this, "L_Leg_Hind_Foot_Toe1_Lower");
    initializePartInfo();
    model.setToMotion();

    bodyState = 0;
    attackVector = CVector(0, 0, 0);
    hitPoints = maxHitPoints = kBossHitPoints;
    creatureSetupValues(*this, 40.0f);
    hurtFlashTime = 0.0f;
    chargeEffect = volleyEffect = resurrectEffect = 0;
    volleySfx = 0;
    cacheEffect(kChargeFxFilename);
    cacheEffect(kReleaseFxFilename);
    cacheEffect(kRessurectFxFilename);
    cacheEffect(kSpitFxFilename);
    cacheEffect(kSplashFxFilename);
    // Puts the fight back to its start: no death counted, the collapse at half health still to
    // come, and the name looked up anew.
    deathCount = 0;
    halfDeathActive = halfDeathDone = 0;
    row = -1;
    creatureMaterial(hurtMaterial, "white.tif");
    hurtMaterial.flags |= CMaterial::kUnlit;
    hurtMaterial.cache();
    if (!CCharacter::setup(errorText, cacheList)) return false;
    // The first attack comes 3 to 5 seconds after a successful setup, as processAI attacks only
    // when this timer has run out.
    aiTimers[kAttackTimer] = fRand(3.0f, 5.0f);
    return true;
}

void CParasiteBoss::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
}

void CParasiteBoss::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    initializePartInfo();
}

// --- the frame -----------------------------------------------------------------------------

void CParasiteBoss::process(float dt) {
    // An inactive boss skips the whole frame, so its timers, a spit in flight and a pool all stand
    // still until it is active again.
    if (!shouldWeBeActive(dt)) return;
    processGoreParts(dt);
    // The charge effect is moved along with the toe each frame; the offset is in body axes, so it
    // turns with the boss.
    if (effectOn(chargeEffect)) {
        const CVector toe = model.model ? model.getBoneOrgInBodySpace(R_Leg_Hind_Foot_Toe1_LowerBone) : CVector(0, 0, 0);
        setEffectPosition(chargeEffect, creatureBodyToWorld(*this, toe + CVector(-1.5f, 0, 0)));
    }
    if (effectOn(spitEffect)) setEffectPosition(spitEffect, creatureBoneWorld(*this, L_Head_JawBone));
    if (acidPoolActive) {
        // The pool is tested every frame while its time lasts, and checkForDamage draws a new
        // amount for each test.
        if (acidPoolTime > 0.0f) checkForDamage(motionState(), kAcidPoolTest);
        else acidPoolActive = 0;
    }
    // createSpecialEffects worked out the landing point and flight time in advance; here the time
    // has run out and the spit becomes a pool. Clearing spitInFlight makes this happen once per
    // spit.
    if (spitInFlight && spitFlightTime <= 0.0f) {
        acidPoolEffect = startEffect(kSplashFxFilename, spitLandingPoint, CVector(0, 1, 0), CVector(0, 0, 0),
                                     CVector(0, 0, 0), kAcidPoolSeconds);
        if (!creatureSfxPlays(sizzleSfx)) sizzleSfx = startSfxNonSpatialized("boss_crab-spit-sizzle.wav");
        spitInFlight = 0;
        acidPoolActive = 1;
        acidPoolTime = kAcidPoolSeconds;
        // One attack id is drawn for the whole pool, not one for each frame's test.
        currentAttackId = SDamageInfo::getNextAttackId();
    }
    decrementTimer(hurtFlashTime, dt);
    decrementTimer(chargeDelay, dt);
    decrementTimer(volleyTimer, dt);
    decrementTimer(resurrectTimer, dt);
    decrementTimer(spitFlightTime, dt);
    decrementTimer(acidPoolTime, dt);
    updateTimers(dt);
    bodyState = getBodyState(dt);
    // Called for its side effects, with the result dropped: it notices the dead pose, counts the
    // death and starts the timer for the rise. getBodyState reads that timer in the next frame.
    getDeadState();
    turnRate = 0.0f;
    handleRegularSim(dt, motionState());
    // Clearing moveDelta last drops any displacement stored during the frame, which keeps the boss
    // on its spot.
    moveDelta = CVector(0, 0, 0);
}

void CParasiteBoss::applyButtons() {
    controls.move = 0.0f;
    // Without a button the wish is to stand. The tests stop at the first button found, so the
    // volley goes before the spit and the spit before the bite.
    int state = kPBossStand;
    if (takeButton(controls, 0)) state = kPBossVolley;
    else if (takeButton(controls, 6)) state = kPBossSpit;
    else if (takeButton(controls, 7)) state = kPBossBite;
    setState(state);
}

void CParasiteBoss::handleRegularSim(float dt, int state) {
    // Control comes first, then the flying volley, then the animation with its events. A volley
    // launched by event 700 therefore makes its first move in the next frame.
    creatureControlOwner(
        *this, dt, kPBossStand, [&] { applyButtons(); }, [&] { processAI(state, dt); });
    if (volleyActive) {
        // The pair flies on one clock: the life of projectiles[0] ends the volley for both. In the
        // frame in which it runs out, both still move and are tested once more.
        SProjectile& first = projectiles[0];
        first.life -= dt;
        if (first.life < 0.0f) {
            volleyActive = 0;
            if (effectOn(volleyEffect)) killEffect(volleyEffect);
        }
        for (SProjectile& p : projectiles) p.position += p.velocity * dt;
        // A hit on the hero ends the whole volley, together with its effect and its flight sound.
        if (checkForDamage(motionState(), kVolleyTest)) {
            if (volleyEffect) killEffect(volleyEffect);
            if (creatureSfxPlays(volleySfx)) gameImports().killSfx(volleySfx);
            volleyActive = 0;
        }
        if (effectOn(volleyEffect)) {
            CVector glow = first.position + CVector(0, 1.0f, 0);
            setEffectPosition(volleyEffect, glow);
            gSet->addGlowNextFrame(&glow, 10.0f, 0x00F9D81Eu, 0, 0, 0);
        }
    }
    creatureAnimate(*this, dt, [this](int event) {
        // getFootstepWavName writes up to 32 bytes, so this buffer must not be made smaller.
        char stem[32] = {};
        switch (event) {
            case 1:
                getFootstepWavName(stem);
                playFootstep(L_Leg_Fore_FootBone, 3.0f, stem);
                break;
            case 7:
                getFootstepWavName(stem);
                playFootstep(R_Leg_Fore_FootBone, 3.0f, stem);
                break;
            case 700: fireProjectile(); break;
            // For the spit this event is the only trigger; the volley's charge effect can also be
            // started by processAI.
            case 1400: createSpecialEffects(motionState()); break;
            default: break;
        }
    });
}

// --- the AI --------------------------------------------------------------------------------

void CParasiteBoss::processAI(int state, float dt) {
    aiThinking = 1;
    bool runs = false;
    switch (state) {
        case kPBossVolley:
        case kPBossVolleyB:
            // Reached every frame of the volley motion. chargeDelay holds the effect back for the
            // first 0.1 seconds, and createSpecialEffects itself refuses to start a second one
            // while the first runs.
            if (chargeDelay <= 0.0f && !volleyActive) createSpecialEffects(state);
            if (volleyTimer <= 0.0f) setState(kPBossRecover);
            break;
        // The 0 matches neither selector, so checkForDamage goes by the motion state and tests the
        // mouth.
        case kPBossBite: checkForDamage(kPBossBite, 0); break;
        case kPBossStand:
        case kPBossRiseB: runs = true; break;
        // Any state numbered above kPBossDeadC lets the AI think, so a state added to the end of
        // the enum does so without being listed here.
        default: runs = state > kPBossDeadC; break;
    }
    // During other motions no goal is chosen and no attack is started.
    if (!runs) {
        if (!holdPosActive) applyButtons();
        return;
    }
    aiThinking = 0;
    getDesiredGoal(dt);
    // The boss's own position is its destination: it fights from where it stands.
    desiredDestination = location.pos();
    // Old presses are wiped before the attack choice below; applyButtons at the end turns the new
    // ones into a motion state.
    controls.reset();
    // The AI works on a copy, so that the hero can be hidden from it below while victimInfo keeps
    // what was sensed. A victim set by script is still attacked.
    aiVictimInfo = victimInfo;
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        goal = kGoalRelaxed;
    }
    if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victim) {
        if (aiVictimInfo.victimStatus != 1) {
            // A victim whose status is not 1 gets only the ambient voice, and the attack timer is
            // left as it is.
            say(kVoiceAmbient);
        } else if (aiTimers[kAttackTimer] <= 0.0f) {
            if (randBool(0.4f)) {
                pressButton(controls, 6);
                aiTimers[kAttackTimer] = fRand(2.0f, 3.0f);
                say(22);
            } else {
                pressButton(controls, 0);
                currentAttackId = SDamageInfo::getNextAttackId();
                // chargeDelay and volleyTimer start together with the button: the glow may start
                // after 0.1 seconds, and the volley motion is timed at 1.3 seconds.
                chargeDelay = 0.1f;
                volleyTimer = 1.3f;
                aiTimers[kAttackTimer] = fRand(2.0f, 5.0f);
                say(5);
            }
        }
    }
    applyButtons();
}

void CParasiteBoss::getDesiredGoal(float dt) {
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    // Any victim first sets the attack goal, and the attack case below takes it back when the
    // victim is out of range or has status 0. The goal is thus decided anew at each call, and the
    // other cases apply only without a victim.
    if (v.victim) goal = kGoalAttack;
    switch (goal) {
        case kGoalRelaxed:
            if (creaturesIgnoreHero() && !scriptVictim) break;
            say(kVoiceAmbient);
            if (v.victim) goal = kGoalAttack;
            break;
        case kGoalSearch:
        // With no victim, a search turns into an attack goal here and into a relaxed one at the
        // next call.
        case kGoalSearchArea: goal = kGoalAttack; break;
        case kGoalPatrol:
        case kGoalFallBack:
        case kGoalEvading:
        case kGoalReturnToPost: goal = kGoalRelaxed; break;
        case kGoalChase:
        case kGoalAttack:
            if (!v.victim) {
                debugPrintf("%s is attacking, but he's got no victim!", name);
                goal = kGoalRelaxed;
            } else if (v.victimStatus == 0 || v.victimDistance > getAttackRange()) {
                goal = kGoalRelaxed;
            }
            break;
        default: break;
    }
}

// --- the volley, the spit, the hit tests -------------------------------------------------

void CParasiteBoss::fireProjectile() {
    const float speed = fRand(20.0f, 35.0f);
    const float life = fRand(1.5f, 2.0f);
    const float spread = fRand(-4.0f, 4.0f);
    CCharacter* victim = victimInfo.victim;
    // Event 700 without a victim launches nothing, and a volley already in flight goes on.
    if (!victim) return;
    attackVector = victim->boundsCentre;
    const int toes[2] = {R_Leg_Hind_Foot_Toe1_LowerBone, L_Leg_Hind_Foot_Toe1_LowerBone};
    for (int i = 0; i < 2; ++i) {
        SProjectile& p = projectiles[i];
        const CVector toe = model.model ? model.getBoneOrgInBodySpace(toes[i]) : CVector(0, 0, 0);
        p.position = creatureBodyToWorld(*this, toe + CVector(0, 0.5f, 0.5f));
        // The factor i leaves the first shot aimed at the victim's centre and moves only the
        // second. With a spread of 3 the second aims 3 units further along world x and 3 higher;
        // with -3 it aims as far to the other side and lower.
        attackVector.x += spread * float(i);
        attackVector.y += spread * float(i);
        p.velocity = attackVector - p.position;
        // The heading is taken while the velocity still holds the full distance; afterwards it is
        // scaled to the speed shared by both shots.
        p.orient = delta2Orient(unit(p.velocity));
        p.life = life;
        p.velocity = unit(p.velocity) * speed;
        CCollisionInfo q;
        // The flight is swept in advance against the level, without gravity and without actors. A
        // hit replaces the drawn life with the time of impact: at speed 25, a wall 10 units away
        // gives 0.4 seconds. The drawn life counts only when nothing is met.
        q.setupParticle(p.position, p.velocity, CVector(0, 0, 0), 999.0f);
        q.ignoreAllActors();
        if (gSet->collisionDetection(q)) p.life = q.intersectT;
    }
    volleyActive = 1;
    say(5);
    if (creatureSfxPlays(volleySfx)) gameImports().killSfx(volleySfx);
    char sound[32];
    snprintf(sound, sizeof sound, "projectile-0%d.wav@3", iRand(4, 8));
    volleySfx = gSound->startSfx(this, sound, projectiles[0].position);
    if (!effectOn(volleyEffect))
        volleyEffect = startEffect(kChargeFxFilename, projectiles[0].position + CVector(0, 1.0f, 0), CVector(0, 0, 0),
                                   CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
}

void CParasiteBoss::createSpecialEffects(int state) {
    const CVector forward = dirMat.xformB2I(CVector(0, 0, 1));
    if (state == kPBossVolley || state == kPBossVolleyB) {
        // processAI calls this on each frame of the volley, so a charge effect that still runs is
        // left alone.
        if (effectOn(chargeEffect)) return;
        const CVector toe = model.model ? model.getBoneOrgInBodySpace(R_Leg_Hind_Foot_Toe1_LowerBone) : CVector(0, 0, 0);
        chargeEffect = startEffect(kChargeFxFilename, creatureBodyToWorld(*this, toe + CVector(-1.5f, 0, 0)), forward,
                                   CVector(0, 0, 0), CVector(0, 0, 0), 1.4f);
        return;
    }
    // While the previous spit effect runs, a further event 1400 launches nothing.
    if (state != kPBossSpit || effectOn(spitEffect)) return;
    const CVector jaw = creatureBoneWorld(*this, L_Head_JawBone);
    spitEffect = startEffect(kSpitFxFilename, jaw, forward, CVector(0, 0, 0), CVector(0, 0, 0), 0.3f);
    const CCharacter* hero = gHeroList[0];
    const float dz = hero ? std::fabs(hero->location.z - location.z) : 0.0f;
    // The throw is chosen in steps from the hero's distance along world z: 10 units give 8, 17
    // give 20, 22 give 55, and from 25 on it is 0, so the spit drops straight down. Without a hero
    // the distance counts as 0 and the power is 8.
    const float power = dz < 15.0f ? 8.0f : dz < 20.0f ? 20.0f : dz < 25.0f ? 55.0f : 0.0f;
    // The effect's power stops at 40, while the flight below is worked out with the full 55.
    if (spitEffect) setEffectPower(spitEffect, power == 55.0f ? 40.0f : power);
    CCollisionInfo q;
    // The fall is 50 units per second squared. A level spit from 4 units above the floor lands
    // after 0.4 seconds, since 0.5 * 50 * 0.4 * 0.4 = 4; with power 20 that is 8 units ahead.
    q.setupParticle(jaw, forward * power, CVector(0, -50.0f, 0), 999.0f);
    q.ignoreAllActors();
    // A spit that would need more than 1.5 seconds, or meets nothing, shows its effect and voice
    // but leaves no pool.
    if (gSet->collisionDetection(q) && q.intersectT <= 1.5f) {
        spitFlightTime = q.intersectT;
        spitLandingPoint = q.hitPoint;
        spitInFlight = 1;
    }
    say(6);
}

bool CParasiteBoss::checkForDamage(int state, int which) {
    CCharacter* hero = gHeroList[0];
    if (!hero) return false;
    CVector centre;
    float r, amount;
    if (which == kVolleyTest) {
        // The sphere sits around the first shot, raised by 1 like the glow; the second shot has no
        // test of its own.
        centre = projectiles[0].position + CVector(0, 1.0f, 0);
        r = 2.0f;
        amount = fRand(6.0f, 13.0f);
    } else if (which == kAcidPoolTest) {
        // The acid hurts only a hero who stands on the ground, so a jump over the pool costs
        // nothing.
        if (!hero->isOnGround()) return false;
        centre = spitLandingPoint + CVector(0, 1.0f, 0);
        r = 2.0f;
        amount = fRand(5.0f, 10.0f);
    } else if (state == kPBossBite) {
        centre = creatureBoneWorld(*this, R_Head_MouthBone);
        r = 3.0f;
        amount = fRand(5.0f, 10.0f);
    } else {
        return false;
    }
    CCollisionInfo q;
    q.setupSphere(centre, r);
    q.ignoreActor(this);
    q.ignoreActorType("!CMainCharacter");
    SDamageInfo blow = creatureBlow(*this, kDamageGeneric, amount);
    blow.bloodSpray = 1.0f;
    // The sphere is put to the hero directly and not to the scene, so level geometry between the
    // two does not block the hit.
    if (!hero->collideWithMe(q)) return false;
    hero->getHurt(blow);
    return true;
}

// --- hurt, collapse, rise, death -----------------------------------------------------------

void CParasiteBoss::startDying() {
    // Serves the collapse and the final death alike; dyingState tells them apart.
    say(kVoiceDie);
    setState(dyingState());
}

void CParasiteBoss::getHurt(SDamageInfo& damage) {
    CCharacter::getHurt(damage);
    // Tested after the base class has handled the damage. The boss's own attacks do not hurt it.
    if (damage.damageType == kDamageRefused || damage.attacker == this) return;
    // A dying or dead boss takes no more hits, except during the collapse. The flag is tested
    // first because getDeadState can itself count a death.
    if (!halfDeathActive && getDeadState() != 0) return;
    const int type = damage.damageType;
    const int state = motionState();
    float amount = damage.amount;
    // The order of these rules matters, as later ones override earlier ones: an explosion gives
    // 50, but 75 when its weapon type is 10. A stake of 45 is cut to 30, or to 4 during a rise.
    // The cap of 4 for the collapse comes last and holds for every type, so a sonic hit of 100
    // does 4.
    if (type == kDamageExplosion) amount = 50.0f;
    if (damage.weaponType == 10) amount = 75.0f;
    if (type == kDamageSonic) amount = 100.0f;
    if (type == kDamageStake) amount = state == kPBossRiseA || state == kPBossRiseB ? 4.0f : std::fmin(amount, 30.0f);
    if (halfDeathActive) amount = std::fmin(amount, 4.0f);
    hurtFlashTime = 0.4f;
    const CCharacter* hero = gHeroList[0];
    // A dead hero cannot win: a blow that would kill is changed to leave 5 points. With 12 points
    // left and a blow of 30, the amount becomes 7.
    if (hitPoints - amount <= 0.0f && hero && hero->hitPoints <= 0.0f) amount = hitPoints - 5.0f;
    // The final amount is stored before the attacker is told, so the notice carries what was
    // really taken.
    damage.appliedAmount = amount;
    damage.stopped = true;
    damage.notifyAttacker(this);
    damage.bloodSpray = 7.0f;
    creatureSprayBlood(*this, damage);
    hitPoints -= amount;
    const float r = hitPoints / maxHitPoints;
    // Half of 675 is 337.5: a hit of 50 at 340 points leaves 290 and starts the collapse. This is
    // tested before the zero test, so even a blow that takes all the points leads to the collapse
    // first, and halfDeathDone keeps it to one.
    if (!halfDeathDone && r <= 0.5f) {
        halfDeathActive = halfDeathDone = 1;
        // Death by fire sets dying, which makes getDeadState leave out the blood pool.
        if (type == kDamageFire) dying = 1;
        startDying();
    } else if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        if (type == kDamageFire) dying = 1;
        startDying();
    } else {
        say(kVoiceHurt);
    }
}

int CParasiteBoss::getBodyState(float) {
    if (deathCount == 1 && resurrectTimer <= 0.0f) {
        // Clearing poolMe lets getDeadState count the next dead pose; left set, the final death
        // would not be counted and its event not sent.
        poolMe = 0;
        deathCount = 2;
        say(13);
        setState(risingState());
    } else if (hitPoints <= 0.0f && !isDyingOrDead(motionState())) {
        // Repeats the request each frame while the points are gone but no dying motion has begun.
        startDying();
    }
    return 0;
}

int CParasiteBoss::getDeadState() {
    // Results: 2 for disabled or lying in a dead pose, 1 while a dying motion is under way, 0 for
    // alive.
    if (enableWord != kActorEnabled) return 2;
    if (hitPoints > 0.0f && !halfDeathActive) return 0;
    if (!isDeadPose(motionState())) return 1;
    // poolMe lets this block run once per death, although the function is called several times
    // while the boss lies there.
    if (!poolMe) {
        if (!dying) creatureBloodPool(*this, creatureBoneWorld(*this, 0));
        poolMe = aiThinking = 1;
        ++deathCount;
        // The boss lies for one second before getBodyState lets it rise. After the final death the
        // timer has no effect, since deathCount is then 3.
        resurrectTimer = 1.0f;
        // Ends the collapse: with points left, the next call returns 0 and hits count in full
        // again, even before the rise begins.
        halfDeathActive = 0;
        if (deathCount == 1 && !effectOn(resurrectEffect)) {
            const CVector above = location.pos() + dirMat.xformB2I(CVector(0, 5.0f, 0));
            resurrectEffect = startEffect(kRessurectFxFilename, above, dirMat.xformB2I(CVector(0, 0, 1)),
                                          CVector(0, 0, 0), CVector(0, 0, 0), 6.0f);
        }
        if (deathCount == 3) {
            // A name of up to 31 characters and "Dead" fit; the event list refuses
            // a name of 32 or more itself.
            char event[40];
            snprintf(event, sizeof event, "%sDead", name);
            // Sent at the final death only; for ParasiteBoss1 the event is "ParasiteBoss1Dead".
            gEventList->setPersistentEvent(event, 1);
        }
    }
    return 2;
}

// --- small operations, voice, drawing ----------------------------------------------------

int CParasiteBoss::getAlliance(CCharacter* other) { return creatureAlliance(other); }

void CParasiteBoss::getFootstepWavName(char* out) { snprintf(out, 32, "%s", "FOOTSTEP-CLAW-BIG"); }

bool CParasiteBoss::collideWithMe(CCollisionInfo& q) { return CCharacter::collideWithMe(q); }

void CParasiteBoss::say(int voice) {
    char sound[48];
    // Plays the name in sound, which must be filled in before the call. With cut set, a voice
    // still playing on the handle is stopped first; otherwise it goes on and the new one is
    // dropped.
    auto start = [&](int& handle, bool cut) {
        if (creatureSfxPlays(handle)) {
            if (!cut) return;
            gameImports().killSfx(handle);
        }
        handle = startSfxNonSpatialized(sound);
    };
    switch (voice) {
        case 5:
            snprintf(sound, sizeof sound, "boss_parasite-attacksuccess-a-0%d.wav", iRand(1, 3));
            start(attackVoiceHandle, true);
            break;
        case 22:
            snprintf(sound, sizeof sound, "boss_parasite-attacksuccess-a-0%d.wav", iRand(4, 5));
            start(attackVoiceHandle, true);
            break;
        case kVoiceAmbient:
            if (creatureSfxPlays(ambientVoiceHandle)) return;
            snprintf(sound, sizeof sound, "boss_parasite-ambient-a-0%d.wav", iRand(1, 4));
            start(ambientVoiceHandle, false);
            break;
        case 6:
            snprintf(sound, sizeof sound, "%s", "boss_parasite-spit.wav");
            // The spit shares the ambient handle: it cuts an ambient voice short, and no ambient
            // voice starts until it has ended.
            start(ambientVoiceHandle, true);
            break;
        case kVoiceHurt:
            if (creatureSfxPlays(lastVoiceHandle)) return;
            snprintf(sound, sizeof sound, "boss_parasite-hurt-a-0%d.wav", iRand(1, 3));
            start(lastVoiceHandle, false);
            break;
        case kVoiceDie:
            snprintf(sound, sizeof sound, "boss_parasite-die-a-0%d.wav", iRand(1, 2));
            // Dying and hurt share a handle: the death cry cuts off a hurt cry, while a hurt cry
            // waits for the death cry to end.
            start(lastVoiceHandle, true);
            break;
        case 13:
            snprintf(sound, sizeof sound, "%s", "boss_parasite-ressurect.wav");
            start(attackVoiceHandle, true);
            break;
        default: break;
    }
}

bool CParasiteBoss::render() { return creatureRender(*this); }

bool CParasiteBoss::renderTransparent() {
    // The flash fades with its timer: a hit sets 0.4 seconds, which gives an opacity of 0.2 that
    // sinks to 0. It is drawn only over a body that was itself drawn this frame.
    if (creatureDrawnThisFrame(*this) && hurtFlashTime > 0.0f)
        creatureRenderOverlay(*this, hurtMaterial, 0.5f * hurtFlashTime, 1, true);
    return false;
}

bool CParasiteBoss::renderPostHDR() {
    if (!volleyActive) return false;
    // One model serves both shots, drawn once at each one's position and heading.
    for (const SProjectile& p : projectiles) creatureRenderProjectile(projectileModel, p.position, p.orient);
    return true;
}
