// The hero's controls and movement: facing along the play plane, running,
// the jet pack, throwing switches, idle variations, weapon cycling, the
// animation step with its motion events, and the aim poses of the spine and
// the right arm.
#include <cmath>

#include "anim/skeletal/skeleton.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "effects/gore/gore.h"
#include "effects/particles/particles.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "objects/switch/switch.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

// Turns the player's input into facing, movement and requested motion states, steps the animation
// and answers its events, and bends the spine and right arm towards the aim. processControls does
// not move the hero itself: it adds travel to moveDelta, with z as the hero's forward axis. A
// switch found there waits in pendingSwitch until a motion event in advanceAnimation throws it.
// The pose methods blend over the orientations the bones hold when called, each with a weight kept
// from frame to frame. The jet pack's sound handles are shared by processControls and
// killJetPackSounds.
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707963f;
constexpr float kRunSpeed = 24.0f;
constexpr float kAirSpeed = 20.0f;
constexpr float kJetReach = 17.0f;
constexpr float kJetLift = 70.0f;
// Above this height the hero counts as flying high; at or below it a fall turns into a landing.
constexpr float kHighAboveFloor = 8.0f;
constexpr float kFootOnFloor = 0.05f;
constexpr float kIdleSeconds = 5.0f;
constexpr float kIdleVariationSeconds = 15.0f;

// The jet pack's sounds, one of each playing at a time.
int jumpPackStartSfxHandle = 0, jumpPackLoopSfxHandle = 0, jumpPackTailSfxHandle = 0;

bool pressed(SControls& c, int button) { return c.buttons[button].state == SGameButton::kHeld; }

// A button that acts once a press: read and consumed.
bool consume(SControls& c, int button) {
    // Setting the button to up makes a second read of the same press fail, so each press acts
    // once.
    if (!pressed(c, button)) return false;
    c.buttons[button].state = SGameButton::kUp;
    return true;
}

// The handle is cleared even when its sound has already ended, so an old handle is not used again.
void killIfPlaying(int* handle) {
    if (isSfxActive(*handle)) killSfx(*handle);
    *handle = 0;
}

bool isIdleVariation(int state) { return state >= 1 && state <= 9; }

}  // namespace

// Returns the entry for the old position and moves the counter on, wrapping after 9. Ten calls
// from 0 give 1, 2, 4, 7, 5, 6, 7, 8, 9 and 0, so 7 comes twice and 3 not at all.
int CMainCharacter::setAmbientState() {
    static const int kNext[10] = {1, 2, 4, 7, 5, 6, 7, 8, 9, 0};
    const int was = ambientState;
    ambientState = ambientState >= 9 ? 0 : ambientState + 1;
    return kNext[was >= 0 && was <= 9 ? was : 0];
}

void CMainCharacter::setNormalizeAimSpeed(float f) {
    // Maps 0 to 40, 0.5 to 200 and 1 to 360; input outside 0 to 1 is clamped first.
    aimSpeed = limit(40.0f, 40.0f + 320.0f * limit(0.0f, f, 1.0f), 360.0f);
}

void CMainCharacter::processLayeredActions(float dt) {
    // The layered actions run only while their enable byte is set, which
    // nothing sets.
    if (!layeredEnable) return;
    for (SLayerActionControl& layer : layerActions) {
        if (!layer.graph) continue;
        float t = dt;
        for (int pass = 0; pass < 5 && t > 0.0f; ++pass) {
            layer.advance(t, 0);
            layer.chooseNextAction(0);
        }
    }
}

// Works in stages, and several of them return early: door check, direction lock, no-control
// states, fire and switches, facing, weapon change, air movement, jet start, then ground movement.
// A step placed after one of the returns does not run in the states that take it.
void CMainCharacter::processControls(float dt, int motionState) {
    // Doors stop the run.
    if (controls.move != 0.0f) {
        // The sign of the move is along the play axis, while the probe is in body space, so it is
        // multiplied by facing. Moving -1 while facing -1 gives +3, which is ahead of the hero;
        // moving +1 then gives -3, behind him.
        const float dir = controls.move > 0.0f ? 1.0f : -1.0f;
        CCollisionInfo q;
        const CVector from = location.pos() + CVector(0.0f, 3.0f, 0.0f);
        const CVector to = location.pos() + dirMat.xformB2I(CVector(0.0f, 4.0f, 3.0f * dir * facing));
        q.setupMovingSphere(from, 0.5f, to - from);
        q.ignoreActorType("!CDoor");
        if (gSet->collisionDetection(q) && q.hitActor) controls.move = 0.0f;
    }
    // Read before the no-control return, so the lock can be toggled even in those states.
    if (consume(controls, kLogicalLockDirection)) directionLock = !directionLock;
    if (motionState == kHeroNoControl1 || motionState == kHeroNoControl2) return;
    invalidateFloorHeight();

    if (!holdPosActive) {
        if (burning) {
            say(29);
            // Scaled by the step, so the amount adds up to 10 per second at any frame rate.
            setOnFire(10.0f * dt);
        }
        // While a switch is being thrown the other controls are skipped. advanceAnimation clears
        // pendingSwitch when the motion's event comes, and only then is standing asked for.
        if (motionState == kHeroSwitchRight || motionState == kHeroSwitchLeft) {
            if (!pendingSwitch) model.setDesiredState(kHeroStand);
            return;
        }
        if (consume(controls, kLogicalActivate)) {
            // Cleared first, because the loop stops at the first actor that casts to a switch. The
            // press is used up even when none is found within 8 units.
            pendingSwitch = nullptr;
            CVorakActor* near[10];
            const int found = gSet->findActorsInVicinity(location.pos(), 8.0f, near, 10, "CSwitch");
            for (int i = 0; i < found && !pendingSwitch; ++i)
                pendingSwitch = static_cast<CSwitch*>(actorCast(near[i], CSwitch::registryEntry.nameHash));
            if (pendingSwitch && heroMode != kHeroModeBoss) {
                model.setDesiredState(orient.y == kHalfPi ? kHeroSwitchRight : kHeroSwitchLeft);
                return;
            }
        }
    }
    // With a switch pending, input goes no further while the hero is within 3 units of the
    // destination on both x and z.
    if (pendingSwitch && std::fabs(location.x - desiredDestination.x) <= 3.0f &&
        std::fabs(location.z - desiredDestination.z) <= 3.0f)
        return;

    // Facing: the hero always faces straight along +x or -x.
    float pendingTurn = 0.0f;
    // Outside boss mode the turn control wins over the move, and the direction lock blocks only
    // turning by the move, which is what lets the hero run backwards. Boss mode goes by the move
    // alone. Both -kHalfPi and 3 * kHalfPi point along -x.
    bool turn = false;
    if (heroMode == kHeroModeBoss) {
        if (controls.move > 0.0f) pendingTurn = kHalfPi, facing = 1.0f, turn = true;
        else if (controls.move < 0.0f) pendingTurn = -kHalfPi, facing = -1.0f, turn = true;
    } else if (controls.turn > 0.1f) {
        pendingTurn = kHalfPi, facing = 1.0f, turn = true;
    } else if (controls.turn < -0.1f) {
        pendingTurn = 3.0f * kHalfPi, facing = -1.0f, turn = true;
    } else if (!directionLock) {
        if (controls.move > 0.0f) pendingTurn = kHalfPi, facing = 1.0f, turn = true;
        else if (controls.move < 0.0f) pendingTurn = 3.0f * kHalfPi, facing = -1.0f, turn = true;
    }
    if (turn) {
        // The heading is rebuilt from 0, so pendingTurn is an absolute angle and repeated turns do
        // not add up. deltaHeading is cleared afterwards so the turn is not applied a second time.
        orient.y = 0.0f;
        deltaHeading = pendingTurn;
        applyDeltaHeading();
        deltaHeading = 0.0f;
    }
    previousVictimInfo = victimInfo;

    if (consume(controls, kLogicalNextWeapon)) selectWeapon(1);
    if (consume(controls, kLogicalPrevWeapon)) selectWeapon(-1);
    // Forces a run towards +x; since it comes after the facing step, it does not turn the hero in
    // this call.
    if (holdPosActive && burning) controls.move = 0.5f;

    const float g = gGame->gravity;
    const float above = location.y - getFloorHeight();
    const int state = model.model ? model.getCurState() : 0;
    const bool airborne = getHowImPositioned() == 3;
    const bool jetHeld = pressed(controls, kLogicalJetPack);
    if (airborne) {
        // Full lift at the base height, half at 8.5 units above it, none from 17 up.
        const float lift = limit(0.0f, 1.0f - (location.y - jetBaseHeight) / kJetReach, 1.0f);
        float forward = kAirSpeed * controls.move * facing * speed * dt;
        if (state == kHeroLanding && lift >= 1.0f) forward = 0.0f;
        forward = limit(-kAirSpeed, forward, kAirSpeed);
        // Once gravity is taken off below, the net climb is lift * (kJetLift - g). With g at 30
        // that is 40 units per second at the base, 20 halfway up and 0 at full reach, where the
        // hero hovers. In other states he sinks at g.
        const float up = state == kHeroJetUp ? (lift * (kJetLift - g) + g) * dt : 0.0f;
        moveDelta += CVector(0.0f, up - g * dt, forward);
        if (!jetHeld) {
            if (state == kHeroJetUp) {
                // Letting go of the jet ends the burst: from high up the hero goes into the high
                // fall, lower down straight into landing.
                model.setDesiredState(above > kHighAboveFloor ? kHeroAirborneHigh : kHeroLanding);
                for (uint32_t& fx : jetFx) killEffect(fx);
                jetGlowRate = -50.0f;
                killIfPlaying(&jumpPackStartSfxHandle);
                killIfPlaying(&jumpPackLoopSfxHandle);
                jumpPackTailSfxHandle = gSound->startSfx(this, "hero_jumppack_tail.wav @ 3.0");
            } else if (state == kHeroAirborneHigh && above <= kHighAboveFloor) {
                model.setDesiredState(kHeroLanding);
            }
        }
    }
    if (jetHeld && state != kHeroJetStart && state != kHeroJetUp) {
        // Sounds left from an earlier burst are stopped before their handles are overwritten;
        // otherwise they could no longer be stopped from here.
        killIfPlaying(&jumpPackTailSfxHandle);
        killIfPlaying(&jumpPackStartSfxHandle);
        killIfPlaying(&jumpPackLoopSfxHandle);
        jumpPackStartSfxHandle = gSound->startSfx(this, "hero_jumppack_start.wav @ 3.0");
        jumpPackLoopSfxHandle = gSound->startSfx(this, "hero_jumppack_loop.wav @ 3.0");
        model.setDesiredState(kHeroJetUp);
        // Lift is measured from the floor, not from the hero. A burst started 10 units up begins
        // with a lift of 1 - 10 / 17, about 0.41.
        jetBaseHeight = getFloorHeight();
        const CVector zero(0, 0, 0);
        for (int i = 0; i < 2; ++i) {
            if (getEffectState(jetFx[i]) == 2)
                jetFx[i] = startEffect("jetpack.fx", nozzles[i].position, nozzles[i].direction, zero, zero, 0.0f);
            else
                restartEffect(jetFx[i], nozzles[i].position, nozzles[i].direction, zero, zero, 0.0f);
        }
        jetGlowRate = 50.0f;
    }
    if (getHowImPositioned() == 3) return;

    // Only the sign of the move counts on the ground, so a slight push runs at full speed; in the
    // air the travel grows with the push.
    const float sign = controls.move > 0.0f ? 1.0f : (controls.move < 0.0f ? -1.0f : 0.0f);
    moveDelta.z += dt * kRunSpeed * speed * facing * sign;
    model.displacement = CVector(0, 0, 0);
    if (above > kHighAboveFloor) {
        model.setDesiredState(kHeroAirborneHigh);
        return;
    }
    if (sign != 0.0f) {
        model.setDesiredState(sign == facing ? kHeroRunForward : kHeroRunBackward);
    } else if (idleTime > kIdleSeconds && gMainView->isIdle() && gGame->letterboxMode == 0 &&
               aiTimers[kStandAmbientTimer] <= 0.0f) {
        // A variation needs more than 5 seconds of idling, an idle view, no letterbox and a
        // run-out timer; the timer then holds off the next one for 15 seconds.
        model.setDesiredState(setAmbientState());
        aiTimers[kStandAmbientTimer] = kIdleVariationSeconds;
    } else if (!(isIdleVariation(state) && controls.look == 0.0f && !pressed(controls, kLogicalWeaponAttack))) {
        // Not reached while a variation plays with look and attack untouched, so using either one
        // breaks the variation off.
        model.setDesiredState(kHeroStand);
    }
}

void CMainCharacter::advanceAnimation(float dt, int) {
    CVector feet = location.pos();
    EBloodType blood = bloodyFeetType;
    if (gGore->steppedInBlood(feet, &blood) && !holdPosActive) {
        bloodyFeetType = blood;
        bloodyFeetTimer = 5.0f;
    }
    if (!model.model) return;
    float time = dt;
    // Calls advance again as long as events come and time is left, so one long step can answer
    // several events; 16 passes are the limit.
    for (int passes = 0; time > 0.0f && passes < 16; ++passes) {
        const int event = model.advance(&time);
        if (!event) break;
        if (event == kHeroEventLeftFoot || event == kHeroEventRightFoot) {
            // A step event counts only with the hero within 0.05 of the floor, so running motions
            // in the air make no sound, stamp or print.
            if (std::fabs(location.y - getFloorHeight()) > kFootOnFloor) continue;
            const bool left = event == kHeroEventLeftFoot;
            const int foot = heroBones[left ? kHeroBoneLFoot : kHeroBoneRFoot];
            const int toe = heroBones[left ? kHeroBoneLToe : kHeroBoneRToe];
            if (foot < 0) continue;
            const CVector footWorld = location.pos() + dirMat.xformB2I(model.getBoneOrgInBodySpace(foot));
            CCollisionInfo q;
            q.setupSphere(footWorld, 0.5f);
            q.ignoreActor(this);
            q.ignoreActorType("!CSwarm");
            SDamageInfo stamp;
            stamp.damageType = kDamageGeneric;
            stamp.amount = 2000.0f;
            stamp.attacker = stamp.inflictor = this;
            stamp.attackId = currentAttackId;
            // Stamping on something costs the hero 3 hit points, once per step however many actors
            // were hit, taken directly and not through getHurt.
            if (gSet->damageActors(q, stamp) > 0) hitPoints -= 3.0f;
            char sound[32];
            getFootstepWavName(sound);
            playFootstep(foot, 1.0f, sound);
            if (bloodyFeetTimer > 0.0f && toe >= 0) {
                const CVector toeWorld = location.pos() + dirMat.xformB2I(model.getBoneOrgInBodySpace(toe));
                CVector along = toeWorld - footWorld;
                if (along.length() > 0.0f) along.normalize();
                // The print lies a quarter unit back from the toe towards the foot, and its
                // heading keeps only the yaw so that it stays level.
                CVector at = toeWorld - along * 0.25f;
                CVector heading(0.0f, delta2Orient(along).y, 0.0f);
                gGore->createBloodSplat(&at, &heading, kSplatFootprint, bloodyFeetType);
            }
        } else if (event == kHeroEventSwitch || event == kHeroEventSmokeRing) {
            if (event == kHeroEventSmokeRing) blowSmokeRing();
            // Either event throws the switch. Clearing the pointer keeps a later event from
            // throwing it again and lets processControls return the hero to standing.
            if (pendingSwitch) {
                pendingSwitch->activateSwitch();
                pendingSwitch = nullptr;
            }
        }
    }
}

namespace {

// The aim poses fade out while the hero idles, flies high outside boss
// mode, plays an idle variation or holds no weapon; else they fade in.
bool aimPoseFadesOut(const CMainCharacter& h, int state, bool gun) {
    return h.idleTime > kIdleSeconds || (state == kHeroAirborneHigh && h.heroMode != kHeroModeBoss) ||
           isIdleVariation(state) || !gun;
}

}  // namespace

void CMainCharacter::poseSpine(float dt) {
    if (!model.model || heroBones[kHeroBoneChest] < 0) return;
    const bool gun = getCarriedObject(handRight) != nullptr;
    if (aimPoseFadesOut(*this, model.getCurState(), gun)) {
        // Fading out takes 1 second and fading in 0.2; at 0 the bones keep the orientation they
        // already have.
        spineWeight = spineWeight - dt > 0.0f ? spineWeight - dt : 0.0f;
        if (spineWeight <= 0.0f) return;
    } else {
        spineWeight = spineWeight + 5.0f * dt < 1.0f ? spineWeight + 5.0f * dt : 1.0f;
    }
    // The chest takes 0.4 of a negative pitch but 0.2 of a positive one: -0.5 gives -0.2, and 0.5
    // gives 0.1.
    spineRotation = quatRotX(aimPitch < 0.0f ? 0.4f * aimPitch : 0.2f * aimPitch);
    if (heroMode == kHeroModeBoss && heroBones[kHeroBoneSpine] >= 0) {
        // At full weight this is -36 degrees when facing is positive and about +11 degrees when it
        // is negative.
        const float twist = (facing > 0.0f ? 0.2f : 0.06f) * kPi * -facing * spineWeight;
        const int spine = heroBones[kHeroBoneSpine];
        model.setBoneOrientInParentBoneSpace(spine, model.getBoneOrientInParentBoneSpace(spine) * quatRotY(twist));
        spineRotation = spineRotation * quatRotY(twist);
    }
    const int chest = heroBones[kHeroBoneChest];
    model.setBoneOrientInParentBoneSpace(chest,
                                         slerp(model.getBoneOrientInParentBoneSpace(chest), spineRotation, spineWeight));
}

// Blends the arm to the "aim" motion, tries a pose with the pitch added, measures from the gun's
// tip how the arm must turn, and blends to that. During a fade-out the last rightArmRotation is
// reused, so the arm leaves its aim gradually.
void CMainCharacter::poseRightArm(float dt) {
    if (!model.model || heroBones[kHeroBoneRUpperArm] < 0) return;
    CWeapon* gun = static_cast<CWeapon*>(actorCast(getCarriedObject(handRight), CWeapon::registryEntry.nameHash));
    const bool fadeOut = aimPoseFadesOut(*this, model.getCurState(), gun != nullptr);
    if (fadeOut) {
        rightArmWeight = rightArmWeight - dt > 0.0f ? rightArmWeight - dt : 0.0f;
        if (rightArmWeight <= 0.0f) return;
    } else {
        rightArmWeight = rightArmWeight + 5.0f * dt < 1.0f ? rightArmWeight + 5.0f * dt : 1.0f;
    }
    const int arm = heroBones[kHeroBoneRUpperArm];
    const int aim = model.getSkeletonPtr()->findMotionByName("aim", false);
    if (aim >= 0) model.tweenToFrame(aim, 0.0f, rightArmWeight, arm);
    const CQuat tweened = model.getBoneOrientInParentBoneSpace(arm);
    if (!fadeOut) {
        CQuat aimed = tweened * quatRotX(aimPitch);
        if (heroMode == kHeroModeBoss) aimed = aimed * quatRotY(orient.y == kHalfPi ? -kHalfPi : kHalfPi);
        model.setBoneOrientInParentBoneSpace(arm, aimed);
        // The carried gun has to follow the trial pose before its tip is read, or the correction
        // would be worked out from its earlier place.
        positionObjectsIAmCarrying(dt);
        if (gun) {
            const CVector tip = gun->location.pos() + gun->dirMat.xformB2I(gun->gunTip());
            const CVector target = location.pos() + dirMat.xformB2I(aimTarget);
            rightArmRotation = calculateBoneAimRotation(arm, tip, gun->projectileDelta(), target);
        }
    }
    // Replaces the trial pose; the blend starts from the tweened orientation, so the weight covers
    // the whole aim correction.
    model.setBoneOrientInParentBoneSpace(arm, slerp(tweened, rightArmRotation, rightArmWeight));
}

// The handles are private to this file, so setupDying stops the jet pack through this function.
void killJetPackSounds() {
    killIfPlaying(&jumpPackStartSfxHandle);
    killIfPlaying(&jumpPackLoopSfxHandle);
    killIfPlaying(&jumpPackTailSfxHandle);
}
