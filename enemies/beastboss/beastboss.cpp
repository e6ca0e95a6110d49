// The beast boss: construction, set-up, archive and spawn; the frame with
// its leaps toward the ceiling; the AI that turns in place and picks a blow;
// the hit tests, the volley, the tail's blur strip; hurt, death, voice and
// the hurt flash.
#include "enemies/beastboss/beastboss.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "effects/particles/particles.h"
#include "enemies/frame/creature.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs a boss that never walks under its own AI: it turns on the spot toward its victim, picks
// blows at random and leaps to a ceiling height against a victim in the air. Each frame process()
// moves the volley, then lets a script or the AI press buttons; applyButtons() turns those into a
// motion state, and the state's zones and signals trigger the damage. Motion state therefore links
// the halves: it decides gravity or leap, which hit test applies and where effects sit. Set-up
// must find the bones first, since blows, launches and the tail strip all read those shared static
// indices.
ACTOR_TYPE_DEFINE(CBeastBoss, CCharacter, 2);

int CBeastBoss::Head_3Bone = -1;
int CBeastBoss::Tail_2Bone = -1;
int CBeastBoss::R_Arm_Hind_HandBone = -1;
int CBeastBoss::L_Arm_Hind_HandBone = -1;
int CBeastBoss::Hip_ForeBone = -1;
// Holds the index of the bone "Tail_1"; processBlurStrips uses it as the inner edge of the tail
// strip.
int CBeastBoss::Hip_Mid = -1;
// A model vertex tied to the single bone Tail_2, filled in by setup() once that bone's index is
// known.
SVertexBone CBeastBoss::tailTip = {};
CMaterial CBeastBoss::hurtMaterial;
const char* const CBeastBoss::kFiringFxFilename = "beastBossProjectile.fx";
// Two slots for attack cries, static and so shared by every boss. A new cry can overlap the one
// before it, but a third stops the oldest.
int CBeastBoss::hAttackSfx[2] = {0, 0};
int CBeastBoss::ptr = 0;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBossHitPoints = 1200.0f;
// Initial upward speed of a leap in units per second; gravity eats into it until the ceiling or
// the fall.
constexpr float kLeapSpeed = 80.0f;
constexpr unsigned kStripColour = 0x00A7A288u;
constexpr float kStripFade = 1500.0f;
// The attack codes of the volley's hit tests, by projectile.
constexpr int kProjectileHit[CBeastBoss::kProjectiles] = {99, 88, 77};

// A zero handle means no sound, so it is answered here without asking the sound system.
bool sfxActive(int handle) { return handle && gameImports().isSfxActive(handle); }

// Zeroes the effect handle without stopping the effect, so a caller with a running effect must
// call killEffect first or lose the means to stop it.
void clearProjectile(SProjectile& p) {
    p.position = p.spin = p.velocity = CVector(0, 0, 0);
    p.life = 0.0f;
    p.active = 0;
    p.effect = 0;
}

}  // namespace

CBeastBoss::CBeastBoss() {
    blurStrip.reset(0xFFFFFFFFu, 2400.0f);
    creatureConstruct(*this, kBossHitPoints, "BOSS_BEAST_MUTANT.dfm", kBloodGreen);
    // Every slot needs a zero effect handle from the start, because the destructor and
    // fireProjectile kill whatever non-zero handle they find.
    for (SProjectile& p : projectiles) clearProjectile(p);
}

CBeastBoss::~CBeastBoss() {
    for (SProjectile& p : projectiles)
        if (p.effect) killEffect(p.effect);
}

// Without a model this reads as state 0, so callers need no check of their own.
int CBeastBoss::motionState() const { return model.model ? model.getCurState() : 0; }

void CBeastBoss::setState(int state) {
    if (model.model) model.setDesiredState(state);
}

// --- set-up, archive, spawn ----------------------------------------------------------------

bool CBeastBoss::setup(char* errorText, CStrList& cacheList) {
    model.preCache();
    Head_3Bone = creatureFindBone(*this, "Head_3");
    Tail_2Bone = creatureFindBone(*this, "Tail_2");
    R_Arm_Hind_HandBone = creatureFindBone(*this, "R_Arm_Hind_Hand");
    L_Arm_Hind_HandBone = creatureFindBone(*this, "L_Arm_Hind_Hand");
    Hip_ForeBone = creatureFindBone(*this, "Hip_Fore");
    Hip_Mid = creatureFindBone(*this, "Tail_1");
    initializePartInfo();
    model.setToMotion();
    bodyState = 0;
    maxHitPoints = kBossHitPoints;
    hitPoints = maxHitPoints;
    attackVector = CVector(0, 0, 0);
    creatureSetupValues(*this, 30.0f);
    cacheEffect(kFiringFxFilename);
    creatureMaterial(hurtMaterial, "white.tif");
    hurtMaterial.flags |= CMaterial::kUnlit;
    hurtMaterial.cache();
    if (!CCharacter::setup(errorText, cacheList)) return false;
    // Written after the base set-up, so the attack delay and body size hold whatever that left in
    // them. The first attack waits 2 to 4 seconds.
    aiTimers[kAttackTimer] = fRand(2.0f, 4.0f);
    radius = 2.0f;
    height = 6.0f;
    blurStrip.reset(kStripColour, kStripFade);
    tailTip = {};
    tailTip.boneCount = 1;
    // Must follow the bone lookups above, as it copies the Tail_2 index rather than referring to
    // it.
    tailTip.bones[0] = {Tail_2Bone, 1.0f, 0.0f, -3.13207f, 0.134513f};
    // A ceiling below the boss (an archive without one reads 0) would pull
    // its first leap down through the floor: the leap stays where it stands.
    if (ceilingYPos < location.y) {
        debugPrintf("%s: ceilingYPos %.2f is below the boss; its leaps stay at %.2f\n", name, double(ceilingYPos),
                    double(location.y));
        ceilingYPos = location.y;
    }
    return true;
}

void CBeastBoss::archive() {
    CCharacter::archive();
    archiveModelName(&model, "modelName");
    // An archive below version 2 is read without these two keys, so the ceiling keeps its earlier
    // value and setup() raises it to the boss's height if it lies lower.
    if (fileVersion >= 2) {
        archiveMotionState(&model, "motion state");
        archiveFloat(&ceilingYPos, "ceilingYPos");
    }
}

void CBeastBoss::spawn(const CLocation& at, const CVector& orientation, int) {
    creatureSpawn(*this, at, orientation);
    initializePartInfo();
}

// --- the frame -----------------------------------------------------------------------------

void CBeastBoss::process(float dt) {
    if (!shouldWeBeActive(dt)) return;
    const int goreUnderWay = processGoreParts(dt);
    // Keeps the charge glow on the moving body: on the tail in the air volley, otherwise 2 units
    // below and 1.5 ahead of the fore hip in the boss's own axes. A missing bone or model falls
    // back to the body's origin plus that offset.
    if (chargeEffect && isEffectActive(chargeEffect)) {
        const CVector at = motionState() == kBossAirVolley
                               ? creatureBoneWorld(*this, Tail_2Bone)
                               : creatureBodyToWorld(*this, (Hip_ForeBone >= 0 && model.model
                                                                 ? model.getBoneOrgInBodySpace(Hip_ForeBone)
                                                                 : CVector(0, 0, 0)) +
                                                                CVector(0, -2.0f, 1.5f));
        setEffectPosition(chargeEffect, at);
    }
    handleProjectile(dt);
    if (getDeadState() == 2 && !goreUnderWay && poolMe) return;
    // The turn allowed this frame, half a circle per second: at dt 0.02 it is about 0.063 radians,
    // or 3.6 degrees.
    turnRate = kPi * dt;
    bodyState = 0;
    decrementTimer(hurtFlashTime, dt);
    decrementTimer(chargeDelay, dt);
    decrementTimer(launchDelay, dt);
    updateTimers(dt);
    handleRegularSim(dt, motionState());
    // Both hold a single frame's movement, so they are cleared once the simulation has used them;
    // otherwise the next frame would start with this one's motion.
    model.displacement = CVector(0, 0, 0);
    moveDelta = CVector(0, 0, 0);
    processBlurStrips(dt);
}

// Turns the first pressed button in this order into a motion state. With none pressed it asks for
// the resting state that fits the current position, standing or airborne, so calling it in
// mid-blow requests an end to that blow.
void CBeastBoss::applyButtons() {
    int state;
    if (takeButton(controls, 1)) state = kBossTailSwipe;
    else if (takeButton(controls, 14)) state = kBossAirVolley;
    else if (takeButton(controls, 0)) state = kBossAirHeadButt;
    else if (takeButton(controls, 6)) state = kBossHeadBlow;
    else if (takeButton(controls, 7)) state = kBossHeadButt;
    else if (takeButton(controls, 8)) state = kBossChestVolley;
    else state = getHowImPositioned() == 2 ? kBossStand : kBossAirborne;
    setState(state);
}

// Chooses who drives the frame, then moves, turns and animates the boss. Script result 1 uses the
// buttons as they are, 2 walks a scripted order and 0 hands over to the AI; other results request
// no new state, yet movement and animation still run.
void CBeastBoss::handleRegularSim(float dt, int state) {
    switch (processScript(dt)) {
        case 1:
            holdPosActive = 0;
            applyButtons();
            break;
        case 2:
            creatureScriptWalk(*this);
            applyButtons();
            break;
        case 0:
            holdPosActive = 1;
            if (creatureIdlesUnderSwitch(*this)) setState(kBossStand);
            else processAI(state, dt);
            break;
        default: break;
    }
    if (getHowImPositioned() == 2) {
        addGravity(dt, 4.0f);
        handleCollisionDetection(state, dt);
    } else {
        // The leap reuses evadeTarget as its velocity. It starts once launchDelay has run out and
        // stops at the ceiling, where position and ceiling are equal and the boss hangs without
        // gravity. It comes down when the motion state returns to a grounded one and addGravity
        // takes over.
        if (launchDelay <= 0.0f && location.y != ceilingYPos) {
            evadeTarget.y -= gGame->gravity * dt;
            CVector next = location.pos() + evadeTarget * dt;
            if (next.y > ceilingYPos) {
                next.y = ceilingYPos;
                evadeTarget = CVector(0, 0, 0);
            }
            setPos(&next, nullptr);
        }
        collisionDetection(moveDelta);
    }
    applyDeltaHeading();
    // Signal 500 (a heavy blow lands) shakes every view; 900 fires the volley.
    creatureAnimate(*this, dt, [this](int event) {
        if (event == 500) {
            const CVector at = creatureBoneWorld(*this, Hip_ForeBone);
            for (CGameView* v : gGameViewList)
                if (v) v->shakeDueToExplosion(at, 100.0f, 200.0f);
        } else if (event == 900) {
            fireProjectile();
        }
    });
}

// Decides on an attack and a turn, then applies the buttons.
void CBeastBoss::processAI(int state, float dt) {
    aiThinking = 0;
    if (!shouldProcessAI(state, dt)) {
        // While holdPosActive is set the buttons stay untouched, so a blow in progress is not
        // replaced by the resting state.
        if (!holdPosActive) applyButtons();
        return;
    }
    getDesiredGoal(dt);
    // Its own position is the destination, which keeps the boss rooted.
    desiredDestination = location.pos();
    controls.reset();
    // The AI works on a copy, so dropping the victim below leaves the sensed victimInfo as it was.
    // A victim set by a script is kept even while creatures ignore the hero.
    aiVictimInfo = victimInfo;
    if (creaturesIgnoreHero() && !scriptVictim) {
        aiVictimInfo.victim = nullptr;
        aiVictimInfo.victimStatus = 0;
        goal = kGoalRelaxed;
    }
    if ((goal == kGoalChase || goal == kGoalAttack) && aiVictimInfo.victim && aiVictimInfo.victimStatus == 1)
        tryToAttack();
    if (!isDisplacementSignificant(pathTarget) && aiVictimInfo.victim) {
        rotateToFace(aiVictimInfo.victim->location.pos());
        // Small turn inputs are dropped so that the boss does not twitch around the exact heading.
        if (std::fabs(controls.turn) < 0.05f) controls.turn = 0.0f;
    }
    applyButtons();
}

// The seven attack states are marked Own, with handleAttacks passed as their handler, and the two
// death states Busy. A new attack state needs an entry here and a branch in handleAttacks.
bool CBeastBoss::shouldProcessAI(int state, float dt) {
    static constexpr SThinkState kStates[] = {
        {kBossChestVolley, EThink::Own},
        {kBossAirTail, EThink::Own},
        {kBossHeadButt, EThink::Own},
        {kBossHeadBlow, EThink::Own},
        {kBossTailSwipe, EThink::Own},
        {kBossAirHeadButt, EThink::Own},
        {kBossAirVolley, EThink::Own},
        {kBossDying, EThink::Busy},
        {kBossDead, EThink::Busy},
    };
    return creatureMayThink(*this, state, dt, kStates, [this](int s) { handleAttacks(s); });
}

// Works by zone, the position within the motion. A volley tracks the victim until zone 2 and shows
// its charge in zone 1 only after chargeDelay; the other blows are tested on each frame from just
// above 1 up to 2.
void CBeastBoss::handleAttacks(int state) {
    const float z = creatureZone(*this);
    if (state == kBossChestVolley || state == kBossAirVolley) {
        if (z < 2.0f && aiVictimInfo.victim) rotateToFace(aiVictimInfo.victim->location.pos());
        if (z < 1.0f && chargeDelay <= 0.0f) createSpecialEffects();
    } else if (z > 1.0f && z <= 2.0f) {
        checkForDamage(state, 0);
    }
}

void CBeastBoss::createSpecialEffects() {
    // One charge effect at a time: this is called on frame after frame, and process() moves the
    // running one.
    if (chargeEffect && isEffectActive(chargeEffect)) return;
    const CVector at = creatureBoneWorld(*this, motionState() == kBossAirVolley ? Tail_2Bone : Hip_ForeBone);
    chargeEffect = startEffect(kFiringFxFilename, at, dirMat.xformB2I(CVector(0, 0, 1)), CVector(0, 0, 0),
                               CVector(0, 0, 0), 1.0f);
}

// --- goals and attacks ---------------------------------------------------------------------

void CBeastBoss::getDesiredGoal(float dt) {
    creatureSenseHero(*this, dt);
    const SVictimInfo& v = victimInfo;
    if (v.victim) goal = kGoalAttack;
    switch (goal) {
        case kGoalRelaxed:
            if (!(creaturesIgnoreHero() && !scriptVictim)) say(kVoiceAmbient);
            break;
        case kGoalPatrol:
        case kGoalFallBack:
        case kGoalEvading:
        case kGoalReturnToPost: goal = kGoalRelaxed; break;
        case kGoalChase:
        case kGoalAttack:
            // Reached when the goal is left over from an earlier frame and the victim has since
            // been lost.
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

// Starts an attack by pressing one button and setting the delays that go with it. It needs a
// victim of status 1, an expired attack timer, a facing within 5 and a distance of at most 25.
bool CBeastBoss::tryToAttack() {
    CCharacter* victim = aiVictimInfo.victim;
    if (!victim || aiVictimInfo.victimStatus != 1) return false;
    if (aiTimers[kAttackTimer] > 0.0f) {
        say(kVoiceAmbient);
        return false;
    }
    // Height is measured above the victim's own floor, so a hero standing on a high ledge counts
    // as grounded.
    const bool airborne = victim->location.y - victim->getFloorHeight() > 4.0f;
    if (!isFacingVictim(victim->location.pos(), 5.0f) || aiVictimInfo.victimDistance > 25.0f) return false;
    if (airborne) {
        // The velocity is set now but held for 0.15 seconds by launchDelay, and it is used only
        // once the motion state is an airborne one.
        evadeTarget = CVector(0, kLeapSpeed, 0);
        launchDelay = 0.15f;
        if (iRand(1, 2) == 1) {
            pressButton(controls, 14);
            say(kVoiceAmbient);
            chargeDelay = 0.3f;
        } else {
            pressButton(controls, 0);
            say(22);
        }
    } else {
        switch (iRand(1, 3)) {
            case 1:
                pressButton(controls, 1);
                say(6);
                break;
            case 2:
                pressButton(controls, 7);
                say(22);
                break;
            default:
                pressButton(controls, 8);
                say(kVoiceAmbient);
                chargeDelay = 0.2f;
                break;
        }
    }
    // One id is drawn per attack, not per frame or per projectile.
    currentAttackId = SDamageInfo::getNextAttackId();
    aiTimers[kAttackTimer] = fRand(1.0f, 1.5f);
    return true;
}

// Tests one hit sphere against the first hero and hurts him on contact. A code of 99, 88 or 77
// selects a projectile; code 0 selects the head or tail by motion state. Any other pairing returns
// false before the sphere is used.
bool CBeastBoss::checkForDamage(int state, int which) {
    CVector centre;
    float r, amount;
    int projectile = -1;
    for (int i = 0; i < kProjectiles; ++i)
        if (which == kProjectileHit[i]) projectile = i;
    if (projectile >= 0) {
        centre = projectiles[projectile].position;
        r = 1.0f;
        amount = fRand(6.0f, 14.0f);
    } else if (which == 0 && (state == kBossHeadButt || state == kBossHeadBlow || state == kBossAirHeadButt)) {
        centre = creatureBoneWorld(*this, Head_3Bone);
        r = 3.0f;
        amount = fRand(10.0f, 15.0f);
    } else if (which == 0 && (state == kBossAirTail || state == kBossTailSwipe)) {
        centre = creatureBoneWorld(*this, Tail_2Bone);
        r = 4.0f;
        amount = fRand(12.0f, 20.0f);
    } else {
        return false;
    }
    CCharacter* hero = gHeroList[0];
    if (!hero) return false;
    SDamageInfo blow = creatureBlow(*this, kDamageGeneric, amount);
    CCollisionInfo q;
    q.setupSphere(centre, r);
    q.ignoreActor(this);
    q.ignoreActorType("!CMainCharacter");
    if (!hero->collideWithMe(q)) return false;
    // The hit point is passed in the hero's own axes, hence the subtraction and the rotation by
    // his matrix.
    blow.hitPoint = hero->dirMat.xformI2B(centre - hero->location.pos());
    hero->getHurt(blow);
    return true;
}

// --- the volley ----------------------------------------------------------------------------

void CBeastBoss::fireProjectile() {
    CCharacter* victim = victimInfo.victim;
    if (!victim) return;
    const float s = fRand(15.0f, 25.0f);
    const float c = victim->boundsCentre.y;
    const float d = location.y - c;
    CVector launch;
    float aimHeight;
    if (motionState() == kBossAirVolley) {
        launch = creatureBoneWorld(*this, Tail_2Bone);
        aimHeight = d <= 0.0f ? c + 35.0f : c - 45.0f;
    } else {
        launch = creatureBoneWorld(*this, Hip_ForeBone);
        // For example, a victim centred 4 units above the boss gives d = -4, so the chest volley
        // aims 45 above that centre; at 2 units above, d = -2 and it aims straight at the centre's
        // height.
        aimHeight = d <= -3.0f ? c + 45.0f : c;
    }
    attackVector = CVector(-25.0f, 0.0f, 35.0f);
    for (int i = 0; i < kProjectiles; ++i) {
        SProjectile& p = projectiles[i];
        // The offset accumulates over the loop, giving x values of -25, 0 and 50 for the three
        // shots, all 35 units ahead.
        attackVector.x += 25.0f * float(i);
        CVector aim = creatureBodyToWorld(*this, attackVector);
        aim.y = aimHeight;
        const CVector toAim = aim - launch;
        const float length = toAim.length();
        // A slot may still be in flight from the last volley; its effect must be stopped before
        // the handle is overwritten.
        if (p.effect) killEffect(p.effect);
        p.position = launch;
        p.spin = CVector(0, 0, 0);
        // Scales the aim line to the chosen speed and guards against dividing by zero. With one
        // second of life, a shot covers roughly 15 to 25 units.
        p.velocity = length > 0.0f ? toAim * (s / length) : CVector(0, 0, 0);
        p.life = 1.0f;
        p.active = 1;
        p.effect = startEffect(kFiringFxFilename, launch, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
    }
    say(5);
    volleyActive = 1;
    if (sfxActive(volleySfx)) gameImports().killSfx(volleySfx);
    char sound[32];
    snprintf(sound, sizeof sound, "projectile-0%d.wav@3", iRand(4, 8));
    volleySfx = gSound->startSfx(this, sound, projectiles[1].position);
}

// Ages and moves the shots first, then tests the survivors for hits, so an expired shot can no
// longer do damage. A shot that lands is removed at once and cannot hit twice.
void CBeastBoss::handleProjectile(float dt) {
    if (!volleyActive) return;
    for (SProjectile& p : projectiles) {
        if (!p.active) continue;
        p.life -= dt;
        if (p.life < 0.0f) {
            killEffect(p.effect);
            clearProjectile(p);
            continue;
        }
        p.position += p.velocity * dt;
        p.spin += CVector(2.0f * kPi, 4.0f * kPi, 0.0f) * dt;
        setEffectPosition(p.effect, p.position);
        gSet->addGlowNextFrame(&p.position, 10.0f, 0x00F9D81Eu, 0, 0, 0);
    }
    for (int i = 0; i < kProjectiles; ++i) {
        SProjectile& p = projectiles[i];
        if (p.active && checkForDamage(motionState(), kProjectileHit[i])) {
            killEffect(p.effect);
            clearProjectile(p);
        }
    }
    // The volley is over once no projectile is left in flight, however each ended.
    bool any = false;
    for (const SProjectile& p : projectiles) any = any || p.active;
    if (!any) volleyActive = 0;
}

// Feeds the strip only during the tail swipe and the transition state beside it. Leaving them
// clears the strip, so the next swipe does not join up with the old trail.
void CBeastBoss::processBlurStrips(float dt) {
    const int state = motionState();
    if (state == kBossTransition4 || state == kBossTailSwipe) {
        CVector tip = creatureBoneWorld(*this, Tail_2Bone);
        if (model.model && Tail_2Bone >= 0) {
            SVertex v;
            // The vertex comes out in body space and is converted to world space, which the strip
            // stores.
            model.computeOneVertex(tailTip, &v);
            tip = creatureBodyToWorld(*this, CVector(v.x, v.y, v.z));
        }
        blurStrip.addVertices(tip, 1.0f, creatureBoneWorld(*this, Hip_Mid), 0.0f);
    } else if (blurStrip.count > 0) {
        blurStrip.reset(kStripColour, kStripFade);
    }
    blurStrip.process(dt);
}

// --- hurt, death, voice --------------------------------------------------------------------

void CBeastBoss::getHurt(SDamageInfo& damage) {
    CCharacter::getHurt(damage);
    // Read after the base call, so a type changed there is respected. The checks that follow also
    // stop a dead boss from dying again.
    const int type = damage.damageType;
    if (type == kDamageRefused || damage.attacker == this || hitPoints <= 0.0f) return;
    float amount = damage.amount;
    // These fixed amounts replace the weapon's own, and later lines win: an explosion from weapon
    // type 10 does 75, not 50.
    if (type == kDamageExplosion) amount = 50.0f;
    if (damage.weaponType == 10) amount = 75.0f;
    if (type == kDamageSonic) amount = 100.0f;
    if (type == kDamageStake) amount = 40.0f;
    hurtFlashTime = 0.4f;
    const CCharacter* hero = gHeroList[0];
    // The boss cannot die once the hero is dead: with 30 hit points left, a blow of 50 becomes 25
    // and leaves 5.
    if (hitPoints - amount <= 0.0f && hero && hero->hitPoints <= 0.0f) amount = hitPoints - 5.0f;
    damage.appliedAmount = amount;
    damage.stopped = true;
    damage.notifyAttacker(this);
    damage.bloodSpray = 7.0f;
    sprayBlood(damage);
    hitPoints -= amount;
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        if (type == kDamageFire) dying = 1;
        if (sfxActive(lastVoiceHandle)) shutUp();
        say(kVoiceDie);
        setState(kBossDying);
    } else {
        say(kVoiceHurt);
    }
}

int CBeastBoss::getDeadState() { return creatureDeadState(*this, motionState() == kBossDead, false); }

void CBeastBoss::say(int voice) {
    char sound[64];
    if (voice == 5 || voice == 22 || voice == 6) {
        const int n = voice == 5 ? iRand(1, 2) : voice == 22 ? iRand(3, 4) : iRand(5, 6);
        snprintf(sound, sizeof sound, "boss_beast-attacksuccess-a-0%d.wav", n);
        // Moves to the other slot before use, so the cry being cut off is the older of the two.
        ptr = ptr >= 1 ? 0 : ptr + 1;
        if (sfxActive(hAttackSfx[ptr])) gameImports().killSfx(hAttackSfx[ptr]);
        hAttackSfx[ptr] = startSfxNonSpatialized(sound);
        return;
    }
    switch (voice) {
        case kVoiceAmbient:
            // Called on many frames in a row, so a line still playing is left to finish. Ambient
            // and hurt lines have separate handles and may overlap, while the death cry cuts off a
            // hurt line.
            if (sfxActive(ambientVoiceHandle)) return;
            snprintf(sound, sizeof sound, "boss_beast-ambient-a-0%d.wav", iRand(1, 3));
            ambientVoiceHandle = startSfx(sound);
            return;
        case kVoiceHurt:
            if (sfxActive(lastVoiceHandle)) return;
            snprintf(sound, sizeof sound, "boss_beast-hurt-a-0%d.wav", iRand(1, 3));
            lastVoiceHandle = startSfx(sound);
            return;
        case kVoiceDie:
            if (sfxActive(lastVoiceHandle)) gameImports().killSfx(lastVoiceHandle);
            lastVoiceHandle = startSfx("boss_beast-die-a-01.wav");
            return;
        default: saySomething(voice, "boss_beast"); return;
    }
}

// --- small operations, drawing -------------------------------------------------------------

int CBeastBoss::getAlliance(CCharacter* other) { return creatureAlliance(other); }

// Returns 3 for the airborne states and 2 for the rest. This picks leap or gravity in
// handleRegularSim and the resting state in applyButtons, so a new airborne state must be listed
// here.
int CBeastBoss::getHowImPositioned() {
    switch (motionState()) {
        case kBossAirborne:
        case kBossAirTail:
        case kBossTransition5:
        case kBossAirHeadButt:
        case kBossAirVolley: return 3;
        default: return 2;
    }
}

bool CBeastBoss::collideWithMe(CCollisionInfo& q) { return CCharacter::collideWithMe(q); }

bool CBeastBoss::render() {
    const bool visible = creatureRender(*this);
    // The strip's points are already in world space, so the origin has to be zero before it is
    // drawn.
    CMini3D::setOrigin(CVector(0, 0, 0));
    blurStrip.render();
    return visible;
}

bool CBeastBoss::renderTransparent() {
    if (creatureDrawnThisFrame(*this) && hurtFlashTime > 0.0f)
        creatureRenderOverlay(*this, hurtMaterial, 0.5f * hurtFlashTime, 1, true);
    return false;
}
