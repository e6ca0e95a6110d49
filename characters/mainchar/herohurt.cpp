// The hero's damage (with the absorb and bounce powerups), its dying into a
// rag doll with the death cry, the bounce shield's deflection of bullets,
// boss and fall modes, its spawn and its voice.
#include <cmath>

#include "anim/softbody/softbody.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "effects/fire/fire.h"
#include "effects/particles/particles.h"
#include "game/imports/gameimports.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {
// Applies damage to the hero, turns him into a rag doll when his hit points run out, and bounces
// bullets off while the bounce timer runs. getHurt filters and scales a hit and calls setupDying
// at 0 hit points, which passes it to setupSoftBodyHurt to start the simulation and push the body.
// collideWithMe answers bullet queries with a sphere around the hero and fires a new bullet from
// the hit point. Boss and fall modes, spawning, and the motions at the start and end of a
// simulation are set here too.
constexpr float kPi = 3.14159265f;
constexpr float kBounceRadius = 4.0f;
constexpr int kParticleQuery = 5;
constexpr int kBulletPurpose = 5;

// The hero's heading set from 0 by a turn, as the controls turn it.
void turnTo(CMainCharacter& hero, float turn) {
    hero.orient.y = 0.0f;
    hero.deltaHeading = turn;
    hero.applyDeltaHeading();
    hero.deltaHeading = 0.0f;
}

// The first point where a particle's path (start, velocity, acceleration, up
// to the query's time) enters the sphere: the path is followed in short
// straight pieces. On a hit the query's time, hit point and normal are set.
bool particleEntersSphere(CCollisionInfo& q, const CVector& c, float r) {
    // Gravity or other acceleration bends the path, so it is tested as 16 chords; more pieces
    // would follow it more closely at more cost.
    constexpr int kPieces = 16;
    // intersectT is the time limit on entry and the hit time on return; on a miss it is left
    // alone.
    const float tMax = q.intersectT;
    if (!(tMax > 0.0f)) return false;
    auto at = [&q](float t) {
        return q.particleStart + q.particleVelocity * t + q.particleAcceleration * (0.5f * t * t);
    };
    CVector a = at(0.0f);
    for (int i = 0; i < kPieces; ++i) {
        const float t0 = tMax * float(i) / kPieces, t1 = tMax * float(i + 1) / kPieces;
        const CVector b = at(t1), d = b - a, w = a - c;
        float u = -1.0f;
        // A piece that begins inside the sphere hits at once, at its own start.
        if (w * w <= r * r) {
            u = 0.0f;
        } else {
            // Solves for where the piece crosses the sphere, taking the smaller root, which is the
            // entry. From 6 units before the centre, moving 4 with r = 4: dd = 16, bw = -24, disc
            // = 256, so u = 0.5 and the hit lies 4 units out.
            const float dd = d * d, bw = w * d, disc = bw * bw - dd * (w * w - r * r);
            if (dd > 0.0f && disc >= 0.0f) u = (-bw - std::sqrt(disc)) / dd;
        }
        // Below 0 means no crossing ahead, and above 1 the crossing is past the end of this piece,
        // so a later piece has to find it.
        if (u >= 0.0f && u <= 1.0f) {
            q.hitPoint = a + d * u;
            const CVector n = q.hitPoint - c;
            // At the exact centre there is no outward direction, so straight up is used.
            q.hitNormal = n.length() > 0.0f ? n * (1.0f / n.length()) : CVector(0, 1, 0);
            q.intersectT = t0 + (t1 - t0) * u;
            return true;
        }
        a = b;
    }
    return false;
}
}  // namespace

void CMainCharacter::getHurt(SDamageInfo& info) {
    CCharacter::getHurt(info);
    // The base class has already handled these hits; what follows, including the loss of hit
    // points here, is skipped for them and for the hero's own attacks.
    if (info.damageType == kDamageRefused || info.damageType == kDamageExplosion || info.attacker == this) return;
    if (info.damageType == 121 && softBodyState > 0) return;
    if (info.damageType == kDamageFire && info.weaponType == 5) {
        // This kind of fire sets the hero alight instead of going through the damage below, and
        // does so only if he is not burning yet.
        if (!burning) setOnFire(info.amount);
        return;
    }
    if (info.damageType == kDamageBreakable) {
        const bool alive = enableWord == kActorEnabled;
        // Breakable damage goes on only for an enabled hero who is already in a rag doll state or
        // out of hit points.
        if (!(alive && (softBodyState > 0 || hitPoints <= 0.0f))) return;
    }
    // The bounce powerup stops bullets and mines before the hurt timers, the vibration and the
    // courage meter are touched.
    if (bounceTimer > 0.0f && (info.damageType == kDamageBullet || info.damageType == kDamageMine)) {
        info.notifyAttacker(this);
        info.appliedAmount = 0.0f;
        info.stopped = true;
        return;
    }
    float amount = info.amount;
    // Only the amount is dropped: the flash, the notification and the vibration still follow.
    if (heroMode == kHeroModeFall && info.damageType == kDamageMine) amount = 0.0f;
    // A hit during a running hurt period does not restart it, so rapid fire does not keep the
    // flash at its start.
    if (hurtTimer <= 0.0f) {
        hurtTimer = fRand(1.0f, 1.5f);
        hurtFlashTimer = 0.5f;
    }
    spawnFlag = 1;
    info.appliedAmount = amount;
    info.notifyAttacker(this);
    gamecalls::vibrationEvent(2, 0, amount, 0.0f);
    info.stopped = true;
    // No hit points left: the meter has nothing to be measured against.
    if (hitPoints > 0.0f) courageMeter = std::fmax(0.0f, courageMeter - amount / hitPoints);
    // With absorb, half of the hit is given back: a hit of 20 adds 10 hit points, up to
    // maxHitPoints. The courage meter above still falls by the full amount.
    const float damage = absorbTimer > 0.0f ? -0.5f * amount : amount;
    // Taken before the subtraction, so setupDying can tell the killing hit from one on a body
    // already dead.
    const bool alreadyDead = hitPoints <= 0.0f;
    hitPoints = std::fmin(std::fmax(0.0f, hitPoints - damage), maxHitPoints);
    if (hitPoints <= 0.0f) {
        if (info.damageType == kDamageFire) dying = 1;
        setupDying(info, alreadyDead);
    } else if (info.damageType != kDamageFire && absorbTimer <= 0.0f && bounceTimer <= 0.0f) {
        say(kVoiceHurt);
    }
}

void CMainCharacter::setupDying(SDamageInfo& info, bool alreadyDead) {
    bool wallBehind = false;
    if (info.damageType == kDamageBullet) {
        CCollisionInfo q;
        q.setDefaults();
        q.stopAtFirstHit = true;
        // Looks from 5 units up to 2 units behind the hero for something the body would be shot
        // against; if found, the rag doll is spun below.
        q.setupRay(location.pos() + dirMat.xformB2I(CVector(0, 5, 0)), location.pos() + dirMat.xformB2I(CVector(0, 5, -2)));
        q.ignoreActor(this);
        wallBehind = gSet->collisionDetection(q);
    }
    // The death cry once: a body already dead (in its rag doll or, without
    // one, with no hit points before this hit) does not cry again.
    if (softBodyState != 3 && softBodyState != 6 && !alreadyDead) {
        setupSoftBodyHurt(ESoftBodyState(3), info);
        enableSfxChannel(2, false);
        // The running speech is cut before the cry is started, so that the cry itself is not cut
        // off.
        shutUp();
        enableSfxChannel(2, true);
        say(kVoiceDie);
    }
    // Must follow setupSoftBodyHurt, since the spin acts only on an existing soft body.
    if (wallBehind) softBodySpin(randBool(0.5f) ? 10.0f : -10.0f);
    drones.killAllDrones();
    for (uint32_t& fx : jetFx) {
        killEffect(fx);
        fx = 0;
    }
    killJetPackSounds();
}

void CMainCharacter::setupSoftBodyHurt(ESoftBodyState state, SDamageInfo& info) {
    // Remembered now because setupSoftBodyState may change the current state.
    const ESoftBodyState before = softBodyState;
    const bool setup = requestedSoftBodyState <= 0;
    if (!setupSoftBodyState(state, setup) || !softBody) return;
    // Rotated but not moved by the location, so the point is an offset from the hero's position in
    // world axes.
    CVector point = dirMat.xformB2I(info.hitPoint);
    startSoftBodyHurtPose(before, setup, state, info.attackVectorB);
    const CVector& impulse = info.attackVectorA;
    if (info.damageType == kDamageBullet && info.weaponType == 14) {
        // Chosen by the state before this hit, unlike the bullet and melee branch below, which
        // goes by the state after it.
        if (before == kSoftBodyDead) softBody->projectile(point, impulse);
        else softBody->explosion(point, impulse.length());
    } else if (info.damageType == kDamageBullet || info.damageType == kDamageMelee) {
        const float l = impulse.length();
        // Caps the push at 0.45 and keeps its direction: a length of 0.9 is halved. The shortened
        // vector is written back into the caller's damage record.
        if (l > 0.45f) info.attackVectorA = impulse * (0.45f / l);
        if (softBodyState == kSoftBodyDead) softBody->explosion(point, info.attackVectorA.length());
        else softBody->projectile(point, info.attackVectorA);
    } else if (info.damageType == kDamageExplosion) {
        // A point above the hero's origin is mirrored below it, so the explosion is set off from
        // underneath.
        if (point.y > 0.0f) point.y = -point.y;
        softBody->explosion(point, impulse.length());
    } else {
        softBody->explosion(point, impulse.length());
    }
}

void softBodySpin(CSoftBsimList& list, float spin) {
    // The spin's reference particles: the pelvis's end linked to the head's
    // end (the body axis), and the two clavicles' ends (the shoulder line).
    if (!list.pelvis || !list.head || !list.lClavicle || !list.rClavicle) return;
    CVector axis = list.head->end.pos - list.pelvis->end.pos;
    CVector shoulders = list.rClavicle->end.pos - list.lClavicle->end.pos;
    if (axis.length() <= 0.0f || shoulders.length() <= 0.0f) return;
    axis.normalize();
    shoulders.normalize();
    // The product is at right angles to both body axis and shoulder line; pushing the clavicles
    // opposite ways along it twists the body about its length. With the axis up and the shoulders
    // along +x, a spin of 10 gives (0, 0, -10) for the right one and the reverse for the left.
    const CVector v = axis.crossProduct(shoulders) * spin;
    // A point's velocity carries its motion into the next step (which takes
    // the velocity back from the motion made).
    list.rClavicle->end.vel += v;
    list.lClavicle->end.vel -= v;
}

void CMainCharacter::softBodySpin(float spin) {
    ++spinCount;
    lastSpin = spin;
    if (softBody) ::softBodySpin(*softBody, spin);
}

bool CMainCharacter::collideWithMe(CCollisionInfo& q) {
    // Queries other than bullet particles get the normal test, as do all queries once the timer
    // has run out. For a bullet, missing the sphere is final and the body itself is not tested.
    if (!(bounceTimer > 0.0f) || q.kind != kParticleQuery || q.purpose != kBulletPurpose)
        return CCharacter::collideWithMe(q);
    CBoundingBox3D local = boundingBox;
    CVector centre = (local.min + local.max) * 0.5f;
    // The height is fixed at 1 above the hero's origin, so the sphere does not rise or sink with
    // the bounding box.
    centre.y = 1.0f;
    centre = location.pos() + dirMat.xformB2I(centre);
    if (!particleEntersSphere(q, centre, kBounceRadius)) return false;
    CVector hit = q.hitPoint;
    CVector toCamera = CVorakSet::camPos - hit;
    // The effect is drawn 3.5 units nearer the camera than the hit; with the camera exactly at the
    // hit the shift is zero.
    toCamera = toCamera.length() > 0.0f ? toCamera * (3.5f / toCamera.length()) : CVector(0, 0, 0);
    startEffect("bouncehit.fx", hit + toCamera, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
    // The new bullet leaves along the sphere's outward normal with a perturbation of 30 degrees,
    // whatever direction the old one came from.
    CVector dir = perterbVector(q.hitNormal, kPi / 6.0f);
    SDamageInfo d;
    d.damageType = kDamageBullet;
    d.amount = 50.0f;
    // Counts as the hero's own shot, so getHurt turns it away after the base class should it reach
    // him.
    d.attacker = this;
    d.origin = hit;
    gFire->createBullet(&hit, &dir, &d, 0x7F9BFE5Cu, 0x009BFE5Cu, 0.125f);
    return true;
}

bool CMainCharacter::shouldTurnoffCollision(int) { return collisionOff != 0; }

void CMainCharacter::extinguishFire() {
    CCharacter::extinguishFire();
    burning = 1;
    for (SPartInfo& p : partInfo)
        if (p.fireFx) {
            killEffect(p.fireFx);
            p.fireFx = 0;
        }
    // Neither a bullet, melee nor explosion, so setupSoftBodyHurt ends in its last branch.
    SDamageInfo d;
    d.damageType = kDamageGeneric;
    d.origin = location.pos();
    setupSoftBodyHurt(ESoftBodyState(5), d);
}

void CMainCharacter::say(int voice) { saySomething(voice, "hero"); }

void CMainCharacter::setBossMode(bool on) {
    if (on) {
        heroMode = kHeroModeBoss;
        drones.killAllDrones();
        processPriority = 150;
        // Entering boss mode keeps the side the hero already faces; leaving it turns him to -x
        // whatever he faced.
        turnTo(*this, facing == -1.0f ? -kPi / 2.0f : kPi / 2.0f);
        controls.cameraLock = 1;
        aimPitch = 0.0f;
        // aimTarget is in body space: poseRightArm turns it by dirMat and adds the location.
        aimTarget = CVector(0, 0, 10);
    } else {
        heroMode = kHeroModeNormal;
        processPriority = 75;
        facing = -1.0f;
        turnTo(*this, 3.0f * kPi / 2.0f);
        controls.cameraLock = 0;
        aimTarget = CVector(0, 0, 4);
        if (model.model) {
            const int arm = model.getSkeletonPtr()->findBoneByName("Bip01 R ForeArm", 0);
            if (arm >= 0) {
                // Aims level with the forearm, 4 units ahead; without the bone the point stays at
                // the origin's height.
                aimTarget = model.getBoneOrgInBodySpace(arm);
                aimTarget.z = 4.0f;
            }
        }
        aimPitch = 0.0f;
    }
}

void CMainCharacter::setFallMode(bool on) {
    // Turning fall mode off does nothing here; setBossMode(false) is what sets the normal mode and
    // frees the camera.
    if (!on) return;
    heroMode = kHeroModeFall;
    controls.cameraLock = 1;
}

void CMainCharacter::spawn(const CLocation& at, const CVector& orientation, int) {
    setupUngracefully();
    if (model.model) {
        const int stand = model.getSkeletonPtr()->findMotionByName("standready", false);
        if (stand >= 0) {
            model.skipToMotion(stand, 0.0f);
            // The state reached by the jump is also made the desired one, so an older request does
            // not pull the model out of the stand.
            model.setDesiredState(model.getCurState());
        }
    }
    CCharacter::spawn(at, orientation, 0);
    initializePartInfo();
}

const char* CMainCharacter::getSoftBodySimFileName() { return "hero.sbs"; }

namespace {

// Jumps to a motion of the hero's skeleton and asks for a motion state; a
// skeleton without the motion is left as it is.
void startMotion(CDeformableModelInstance& model, const char* motion, int state) {
    const int index = model.getSkeletonPtr()->findMotionByName(motion, false);
    if (index < 0) return;
    model.skipToMotion(index, 0.0f);
    model.setDesiredState(state);
}

}  // namespace

void CMainCharacter::setAnimationForSoftBodySimStart(ESoftBodyState state) {
    // In these two states the body enters the simulation in the pose it already has.
    if (!model.model || state == kSoftBodyHarpoon || state == kSoftBodyGrabbed) return;
    if (state == kSoftBodyGetUp) startMotion(model, "getupfront", 11);
    else startMotion(model, "standdefault", 0);
}

void CMainCharacter::setAnimationForSoftBodySimEnd(ESoftBodyState state) {
    if (!model.model) return;
    // Face along the body, from the pelvis to the head; lying on the back
    // (the pelvis's forward axis up) the other way.
    const CSkeleton* skeleton = model.getSkeletonPtr();
    const int pelvis = skeleton->findBoneByName("Bip01 Pelvis", 0);
    const int head = skeleton->findBoneByName("Bip01 Head", 0);
    bool onBack = false;
    if (pelvis >= 0 && head >= 0) {
        const CVector along =
            dirMat.xformB2I(model.getBoneOrgInBodySpace(head) - model.getBoneOrgInBodySpace(pelvis));
        const CXForm& m = model.getOneMatrix(pelvis);
        onBack = dirMat.xformB2I(CVector(m.m[0][2], m.m[1][2], m.m[2][2])).y > 0.0f;
        // Heading 0 is +z, so a body lying along +x gets a quarter turn. On its back a half turn
        // is added, and wrapPi brings the sum back into range.
        float heading = std::atan2(along.x, along.z);
        if (onBack) heading += kPi;
        warpTo(location.pos(), CVector(0.0f, wrapPi(heading), 0.0f));
    }
    if (state == kSoftBodyHarpoon || state == kSoftBodyGetUp) {
        // Without a pelvis or head bone onBack stays false, so the front motion is used and the
        // hero is not turned.
        if (onBack) startMotion(model, "getupback", 11);
        else startMotion(model, "getupfront", 10);
    } else {
        startMotion(model, "standdefault", 0);
    }
    model.setToMotion();
    // Steps the new motion by one frame at once, and passes on a signal met in that step so it is
    // not lost.
    float time = speed * frameSeconds;
    handleStandardSignal(model.advance(&time));
}

