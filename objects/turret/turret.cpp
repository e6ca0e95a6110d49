// The gun emplacement: archive, set-up, target search, turning, firing and
// reloading, the flame thrower's damage sweep, the shared sound ring and
// destruction.
#include "objects/turret/turret.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "anim/skeletal/skeleton.h"
#include "characters/character/character.h"
#include "game/loop/game.h"
#include "objects/imports/objectsimports.h"
#include "runtime/files/message.h"
#include "runtime/math/mathutil.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Runs a gun that looks for a character to shoot, swings toward it and fires. Each frame process
// counts the timers down, lets selectTarget keep or replace the target, then has positionTurret
// aim, pose the bones and call fire once both angles are close enough; a burning flame does its
// damage last. setup has to come first, because it finds the bones and turns turretClass into
// weapon values. Bone indices, the candidate arrays and the sound ring are shared by all turrets.
// Damage arrives through getHurt, which calls dieNow when the hit points run out, and from then on
// process just moves a still active flame effect.
ACTOR_TYPE_DEFINE(CTurret, CVorakActor, 3);

// The bone indices stay -1 until a set-up fills them, and each set-up writes them for all turrets.
// Code that uses one checks it against the model's boneCount first.
int CTurret::turretSwivelBone = -1;
int CTurret::turretTipBone = -1;
int CTurret::turretPitchBone = -1;
const char* const CTurret::kFireFxFilename = "flameThrower.fx";
int CTurret::soundRing[kSoundRingSize] = {};
int CTurret::soundRingSlot = 0;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTurnRate = kPi / 2.0f;  // radians a second
constexpr float kAligned = 0.0872665f;   // 5 degrees
constexpr float kMotorThreshold = 0.01f;
// Replaces 1 / fireRate as the cooldown when the magazine runs dry.
constexpr float kReloadCooldown = 0.666f;
constexpr float kFlameStepSeconds = 0.3f;
constexpr float kFlameRadius = 1.5f;
constexpr float kFlameReach = 30.0f;
constexpr float kSpread = 0.01745329f;       // 1 degree
constexpr float kPieceDeflection = 0.5235988f;  // 30 degrees
constexpr int kPurposeSight = 1, kPurposeBlast = 2, kPurposeProjectile = 5;
constexpr int kGroundMetal = 5;
constexpr int kWeaponFlame = 5, kWeaponRocket = 10, kWeaponSentry = 11;
// Indexed by the kPart values, so the order here must match that enum.
const char* const kPartNames[CTurret::kPartCount] = {"part_base",     "part_barrel", "part_body",
                                                     "part_canister", "part_pitch",  "part_box"};
const CVector kZero(0, 0, 0);

// The candidates of one search, shared by every turret.
CCharacter* candidates[CTurret::kMaxCandidates];
// Parallel to candidates and valid only within one selectTarget call. An excluded candidate is
// nulled there while its distance stays here, so test the pointer before reading the distance.
float candidateDistSq[CTurret::kMaxCandidates];

// A zero vector comes back as zero instead of dividing by zero, so callers get no direction rather
// than an invalid one.
CVector unit(const CVector& v) {
    const float len = v.length();
    return len > 0.0f ? v * (1.0f / len) : CVector(0, 0, 0);
}

bool isHero(const CCharacter* c) {
    // Bounded by the array size as well as the count, so a count above kMaxHeroes cannot read past
    // the list.
    for (int i = 0; i < gHeroCount && i < kMaxHeroes; ++i)
        if (gHeroList[i] == c) return true;
    return false;
}

// While this holds, the firing, reload and tail sounds are not started; aiming, shots and
// ammunition carry on as usual.
bool letterbox() { return gGame->letterboxMode != 0; }

// v turned by a pitch (about x) and then a heading (about y).
CVector turned(const CVector& v, float pitch, float heading) {
    CMatrix m;
    m.genMatrix(CVector(pitch, heading, 0));
    return m.xformB2I(v);
}

// A quaternion holds half the angle: 90 degrees about x gives (0.707, 0.707, 0, 0). The axis must
// have unit length for the result to be a pure rotation.
CQuat axisQuat(float angle, float ax, float ay, float az) {
    const float s = std::sin(0.5f * angle);
    return CQuat(std::cos(0.5f * angle), ax * s, ay * s, az * s);
}

}  // namespace

CTurret::CTurret()
    : part{-1, -1, -1, -1, -1, -1},
      aimPos(0, 0, 0),
      target(nullptr),
      sfx{},
      fireRate(1.0f),
      ammoCount(0),
      maxAmmoCount(5),
      range(10.0f),
      damage(1.0f),
      turretClass(kSentry),
      weaponCode(-1),
      damageType(kDamageRefused),
      hitValue(0.0f),
      fireCooldown(0.0f),
      reloadTime(0.0f),
      reloadTimer(0.0f),
      retargetTimer(0.0f),
      hitPoints(10.0f),
      desiredHeading(0.0f),
      desiredPitch(0.0f),
      currentHeading(0.0f),
      currentPitch(0.0f),
      turretTargettingParam(2),
      maxPitch(35.0f),
      minPitch(-20.0f),
      maxHeading(-180.0f),
      minHeading(180.0f),
      flameEffect(0),
      flameTimer(0.0f),
      flameAttackId(0),
      active(0),
      firing(false) {
    model.setModelName("turret.dfm");
    shellModel.setModelName("bullet.smf");
}

// Stops whatever this turret still has playing, so that a motor or firing sound does not outlive
// it.
CTurret::~CTurret() {
    for (int i = 0; i < kSfxCount; ++i) killSfx(i);
}

void CTurret::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveModelName(&model, "Model file");
    archiveActorPtr(&target, "target");
    archiveInt(&ammoCount, "ammoCount");
    archiveFloat(&hitPoints, "hitPoints");
    archiveInt(&turretClass, "turretClass");
    // The version gates follow the order in which fields joined the record. An older record skips
    // these reads and keeps the constructor's values, for example rule 2 (heroes only) and, below
    // version 3, a range of 10 and a magazine of 5.
    if (v >= 2) {
        archiveInt(&turretTargettingParam, "turretTargettingParam");
        archiveFloat(&maxPitch, "maxPitch");
        archiveFloat(&minPitch, "minPitch");
        archiveFloat(&maxHeading, "maxHeading");
        archiveFloat(&minHeading, "minHeading");
    }
    if (v >= 3) {
        archiveFloat(&range, "range");
        archiveFloat(&fireRate, "fireRate");
        archiveFloat(&damage, "damage");
        archiveInt(&maxAmmoCount, "maxAmmoCount");
    }
}

bool CTurret::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    if (isActorPtrMarker(target)) target = nullptr;  // a record's marker is never an actor
    model.preCache();
    setBoundingBox(model.getGoodBoundingBox());
    const CSkeleton* skeleton = model.getSkeletonPtr();
    turretSwivelBone = skeleton->findBoneByName("swivel", 0);
    turretTipBone = skeleton->findBoneByName("tip", 0);
    turretPitchBone = skeleton->findBoneByName("barrel01", 0);
    for (int i = 0; i < kPartCount; ++i) part[i] = model.getModelPtr()->findPartByName(kPartNames[i], 0);
    model.setToMotion();
    // The class decides everything fire later puts into a hit except the amount, which comes from
    // damage. A class outside 1 to 3 keeps weaponCode -1 and a reload time of 0.
    switch (turretClass) {
        case kSentry:
            weaponCode = kWeaponSentry;
            damageType = kDamageBullet;
            hitValue = 0.5f;
            reloadTime = 3.0f;
            shellModel.cache(errorText, cacheList);
            break;
        case kFlameThrower:
            weaponCode = kWeaponFlame;
            damageType = kDamageFire;
            hitValue = 0.0f;
            reloadTime = 6.0f;
            objectsImports().cacheEffect(kFireFxFilename);
            break;
        case kRocketLauncher:
            weaponCode = kWeaponRocket;
            damageType = kDamageExplosion;
            hitValue = 1.0f;
            reloadTime = 10.0f;
            break;
        default: break;
    }
    // A known class starts with a full magazine whatever ammoCount the record held; for other
    // classes the archived count stands.
    if (turretClass >= kSentry && turretClass <= kRocketLauncher) ammoCount = maxAmmoCount;
    return true;
}

// --- sounds ------------------------------------------------------------------

void CTurret::weaponSoundName(const char* suffix, char* out, int size) const {
    // The prefix and the suffix both go through the message table, so the file name depends on its
    // entries. The literal "45" serves a class outside the three, and snprintf cuts the result to
    // the caller's buffer.
    const char* prefix = turretClass == kSentry          ? messageLookup("weapSfxSentry")
                         : turretClass == kFlameThrower   ? messageLookup("weapSfxflameThrower")
                         : turretClass == kRocketLauncher ? messageLookup("weapSfxrocketLauncher")
                                                          : "45";
    snprintf(out, size_t(size), "%s%s", prefix, messageLookup(suffix));
}

void CTurret::startRingSfx(const char* name, int which) {
    // The ring advances only when the current slot holds a handle, so the very first sound uses
    // slot 0, the next slot 1, and after slot 4 it wraps to 0. The handle found in the new slot is
    // killed before being replaced, which is what limits all turrets together to five weapon
    // sounds. Motor sounds do not pass through here.
    if (soundRing[soundRingSlot]) soundRingSlot = (soundRingSlot + 1) % kSoundRingSize;
    int& slot = soundRing[soundRingSlot];
    if (slot) worldImports().killSfx(slot);
    slot = startSfxTracked(name);
    sfx[which] = slot;
}

void CTurret::killSfx(int which) {
    // Clearing the handle makes a second call for the same entry harmless.
    if (sfx[which]) worldImports().killSfx(sfx[which]);
    sfx[which] = 0;
}

void CTurret::playAt(const char* name) { worldImports().startSfxAt(this, name, location.pos()); }

// --- geometry ----------------------------------------------------------------

CVector CTurret::boneWorldPos(int bone) {
    if (bone < 0 || !model.model || bone >= model.boneCount) return location.pos();
    return location.pos() + dirMat.xformB2I(model.getBoneOrgInBodySpace(bone));
}

CVector CTurret::tipDirection() {
    // Without a usable tip bone the turret's own z axis stands in for the barrel.
    if (turretTipBone < 0 || !model.model || turretTipBone >= model.boneCount)
        return unit(dirMat.xformB2I(CVector(0, 0, 1)));
    // The third column of the bone's matrix is its z axis in body space; dirMat then takes it to
    // world space.
    const CXForm& m = model.getOneMatrix(turretTipBone);
    return unit(dirMat.xformB2I(CVector(m.m[0][2], m.m[1][2], m.m[2][2])));
}

// --- targeting ---------------------------------------------------------------

bool CTurret::allowedByRule(CCharacter* c) const {
    switch (turretTargettingParam) {
        case 0: return false;
        case 1: return !isHero(c);
        case 2: return isHero(c);
        case 3: return c->isOfType("CBug");
        default: return turretTargettingParam >= 4;
    }
}

bool CTurret::canTargetCharacter(CCharacter* c) {
    // The range test is on the current target, not on c. selectTarget clears target before trying
    // new candidates, so for those only the sight ray below counts, their distance having been
    // checked already.
    if (target && (target->location.pos() - location.pos()).length() > range) {
        target = nullptr;
        return false;
    }
    CCollisionInfo q;
    q.purpose = kPurposeSight;
    q.stopAtFirstHit = true;
    // The ray runs from the gun's tip to the middle of the character's bounds. Both ends are
    // ignored, because either could otherwise block its own line of sight; anything else hit on
    // the way means no.
    q.setupRay(boneWorldPos(turretTipBone), c->boundsCentre);
    q.ignoreActor(this);
    q.ignoreActor(c);
    return !objectsImports().collisionDetection(q);
}

void CTurret::selectTarget(float dt) {
    // Frozen or forbidden enemies drop the target at once, without waiting for the retarget timer.
    // The active flag makes the power-down sound play on the change only, not on every frame.
    if (gGame->enemiesFrozen || !gGame->allowEnemyAttackFlag) {
        target = nullptr;
        if (active) playAt("weapSfxSentry-load.wav");
        active = 0;
        return;
    }
    retargetTimer -= dt;
    // Between searches the target is kept without testing range or sight; only its death ends it
    // early. Zeroing the timer then lets the next frame search again.
    if (retargetTimer > 0.0f) {
        if (target && target->getDeadState() != 0) {
            target = nullptr;
            retargetTimer = 0.0f;
        }
        return;
    }
    // The random wait limits the costly search and its sight rays, and keeps turrets from staying
    // in step with one another.
    retargetTimer = fRand(0.5f, 1.5f);
    if (target && canTargetCharacter(target)) return;

    CVorakActor* found[kMaxCandidates];
    const int n = objectsImports().findActorsInVicinity(location.pos(), range, found, kMaxCandidates, "CCharacter");
    int prospects = 0;
    const float rangeSq = range * range;
    for (int i = 0; i < n && i < kMaxCandidates; ++i) {
        auto* c = static_cast<CCharacter*>(actorCast(found[i], CCharacter::registryEntry.nameHash));
        if (!c || c->getDeadState() != 0 || c->amIHidden() || !allowedByRule(c)) continue;
        const CVector d = c->location.pos() - location.pos();
        // The product of two vectors is their dot product, so this is the squared distance and is
        // compared with the squared range: a range of 10 admits up to 100.
        const float distSq = d * d;
        if (distSq > rangeSq && c != target) continue;
        candidates[prospects] = c;
        candidateDistSq[prospects] = distSq;
        ++prospects;
    }
    target = nullptr;
    // Tries the candidates from nearest to farthest and casts a ray only for the one in hand. With
    // squared distances 9, 4 and 25 the second goes first; if it is hidden it is nulled and the
    // first follows. On a tie the earlier one wins. The loop ends when a candidate is seen or none
    // remain.
    for (;;) {
        int best = -1;
        for (int i = 0; i < prospects; ++i)
            if (candidates[i] && (best < 0 || candidateDistSq[i] < candidateDistSq[best])) best = i;
        if (best < 0) break;
        if (canTargetCharacter(candidates[best])) {
            target = candidates[best];
            if (!active) playAt("weapSfxSentry-activate.wav");
            active = 1;
            return;
        }
        candidates[best] = nullptr;  // excluded
    }
    if (active) playAt("weapSfxSentry-load.wav");
    active = 0;
}

// --- turning -----------------------------------------------------------------

void CTurret::turn(float desired, float* current, float dt, int motor) {
    float change = desired - *current;
    // Limits the step to 90 degrees a second: at dt = 1/60 that is 0.026 radians, or 1.5 degrees a
    // frame.
    const float most = kTurnRate * dt;
    if (change > most) change = most;
    if (change < -most) change = -most;
    // The motor is heard only for steps above 0.01 radians and is started only if not already
    // playing, so it does not restart each frame. Smaller steps are still applied below, in
    // silence.
    if (std::fabs(change) > kMotorThreshold) {
        if (!worldImports().isSfxActive(sfx[motor]))
            sfx[motor] = worldImports().startSfxAt(this, "weapSfxSentry-rotate.wav", location.pos());
    } else {
        killSfx(motor);
    }
    *current = wrapPi(*current + change);
}

void CTurret::rotateTurret(float dt) {
    desiredHeading = 0.0f;
    // The offset to the aim point is taken into the turret's body frame, so the heading is
    // relative to how the turret is mounted. Without a target the desired angle is 0 and the gun
    // swings back to rest.
    if (target) desiredHeading = delta2Orient(dirMat.xformI2B(aimPos - boneWorldPos(turretSwivelBone))).y;
    turn(desiredHeading, &currentHeading, dt, kSfxHeading);
}

void CTurret::pitchTurret(float dt) {
    desiredPitch = 0.0f;
    if (target) desiredPitch = delta2Orient(dirMat.xformI2B(aimPos - boneWorldPos(turretPitchBone))).x;
    turn(desiredPitch, &currentPitch, dt, kSfxPitch);
}

void CTurret::positionTurret(float dt) {
    // The animation moves on before the pitch and swivel bones are set, so the aiming angles are
    // laid over the motion's pose.
    if (model.model) {
        float time = dt;
        model.advance(&time);
        model.setToMotion();
    }
    // The last aim point offered is used, or the centre of the bounds if there are none. Without a
    // target aimPos keeps its old value, and a flame still burning sweeps toward that.
    if (target) {
        CVector points[kActorMaxAimPoints];
        const int n = target->getAimPoint(points);
        // Aim points are in the target's body frame.
        aimPos = n > 0 ? target->location.pos() + target->dirMat.xformB2I(points[n - 1]) : target->boundsCentre;
    }
    pitchTurret(dt);
    rotateTurret(dt);
    if (model.model) {
        if (turretPitchBone >= 0 && turretPitchBone < model.boneCount)
            model.setBoneOrientInBodySpace(turretPitchBone, axisQuat(currentPitch, 1, 0, 0));
        if (turretSwivelBone >= 0 && turretSwivelBone < model.boneCount)
            model.setBoneOrientInBodySpace(turretSwivelBone, axisQuat(currentHeading, 0, 1, 0));
    }
    // Tested after this frame's turn, against the new angles. The target check matters because a
    // resting gun also has matching angles, both near 0.
    if (target && std::fabs(desiredHeading - currentHeading) < kAligned &&
        std::fabs(desiredPitch - currentPitch) < kAligned)
        fire();
}

// --- firing ------------------------------------------------------------------

void CTurret::fire() {
    if (fireCooldown > 0.0f || reloadTimer > 0.0f || !target) return;
    // A rate of 0 or less never fires.
    if (!(fireRate > 0.0f)) return;
    // Shots per second become seconds between shots: a rate of 4 gives 0.25.
    fireCooldown = 1.0f / fireRate;
    char name[96];
    // The empty magazine is noticed on the call after the last round: with five rounds, five calls
    // shoot and the sixth starts the reload. The count is refilled at once, but reloadTimer blocks
    // fire until it runs out, 3 seconds for the sentry, well beyond the short cooldown set below.
    if (ammoCount <= 0) {
        ammoCount = maxAmmoCount;
        firing = false;
        reloadTimer = reloadTime;
        killSfx(kSfxLoop);
        if (!letterbox() && !worldImports().isSfxActive(sfx[kSfxReload])) {
            weaponSoundName("-load.wav", name, sizeof name);
            startRingSfx(name, kSfxReload);
        }
        fireCooldown = kReloadCooldown;
        return;
    }
    --ammoCount;
    const CVector tip = boneWorldPos(turretTipBone);
    if (weaponCode == kWeaponFlame) {
        const CVector toward = target->location.pos() - tip;
        // The running effect is ended before its handle is overwritten, so one turret never has
        // two flames to keep track of.
        if (flameEffect) objectsImports().killEffect(flameEffect);
        flameEffect = objectsImports().startEffect(kFireFxFilename, tip, toward, 1.0f);
        // handleFlameThrower resets flameTimer with each sweep, so it reaches 0 only after 0.3
        // seconds without one. Only then does a new shot count as a new attack.
        if (flameTimer <= 0.0f) flameAttackId = SDamageInfo::getNextAttackId();
    } else {
        CVector barrel = tipDirection();
        SDamageInfo hit;
        hit.damageType = damageType;
        hit.weaponType = weaponCode;
        hit.amount = damage;
        hit.origin = tip;
        hit.inflictor = this;
        hit.attacker = this;
        hit.bloodSpray = 0.4f;
        hit.push = barrel * 20.0f;
        hit.weaponValue = hitValue;
        hit.stopped = weaponCode == kWeaponRocket;
        CVector start = tip + dirMat.xformB2I(CVector(0, 0, 0.2f));
        if (weaponCode == kWeaponRocket) {
            objectsImports().createBullet(&start, &barrel, &hit, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.125f);
        } else {
            // Tracers stray by up to 1 degree in pitch and in heading; the rocket above leaves
            // exactly along the barrel.
            CVector spread = unit(turned(barrel, fRand(-kSpread, kSpread), fRand(-kSpread, kSpread)));
            objectsImports().createBullet(&start, &spread, &hit, 0x3FF9DF00u, 0x00F9DF00u, 0.2f);
        }
    }
    // The first shot of a burst plays the start sound. Later shots start the next one only when
    // neither the start nor the loop entry is still playing, so a high fire rate does not pile up
    // sounds.
    if (!firing) {
        firing = true;
        if (!letterbox()) {
            weaponSoundName("-start.wav", name, sizeof name);
            startRingSfx(name, kSfxStart);
        }
    } else if (!letterbox() && !worldImports().isSfxActive(sfx[kSfxLoop]) &&
               !worldImports().isSfxActive(sfx[kSfxStart])) {
        weaponSoundName("-start.wav", name, sizeof name);
        startRingSfx(name, kSfxLoop);
    }
    if (turretClass == kSentry) {
        // Casings leave up, sideways and backwards in the turret's frame, at about 5.8 units a
        // second, turned at random by up to 22.5 degrees in pitch and heading.
        const float a = kPi / 8.0f;
        CVector velocity = dirMat.xformB2I(turned(CVector(3, 3, -4), fRand(-a, a), fRand(-a, a)));
        CVector at = location.pos();
        CVector turnTo = orient;
        if (shellModel.getModelPtr()) objectsImports().createShell(&at, &turnTo, &velocity, shellModel.getModelPtr());
    }
    if (model.model) model.setDesiredState(1);
}

void CTurret::handleFlameThrower() {
    SDamageInfo hit;
    hit.damageType = kDamageFire;
    hit.weaponType = kWeaponFlame;
    hit.amount = damage;
    hit.origin = boneWorldPos(turretTipBone);
    hit.inflictor = this;
    hit.attacker = attachParent;
    hit.bloodSpray = 0.4f;
    hit.weaponValue = 0.0f;
    hit.attackId = flameAttackId ? flameAttackId : hit.attackId;
    CCollisionInfo q;
    const CVector tip = hit.origin;
    // Sweeps a sphere of radius 1.5 along 30 units from the tip toward aimPos. If aimPos lies
    // exactly on the tip, unit gives zero and the sphere stays where it is.
    q.setupMovingSphere(tip, kFlameRadius, unit(aimPos - tip) * kFlameReach);
    q.ignoreActor(this);
    if (objectsImports().collisionDetection(q)) {
        objectsImports().damageActors(q, hit);
        flameAttackId = SDamageInfo::getNextAttackId();
    }
    flameTimer = kFlameStepSeconds;
}

// --- the frame ---------------------------------------------------------------

void CTurret::process(float dt) {
    const SObjectsImports& fx = objectsImports();
    if (destroyed()) {
        if (flameEffect && fx.isEffectActive(flameEffect))
            fx.setEffectPosition(flameEffect, boneWorldPos(turretTipBone));
        return;
    }
    // Timers stop at 0 so that the tests against 0 elsewhere read as "run out".
    for (float* t : {&fireCooldown, &reloadTimer, &retargetTimer, &flameTimer}) {
        *t -= dt;
        if (*t < 0.0f) *t = 0.0f;
    }
    // The target is settled before aiming, so positionTurret never aims at one dropped this frame.
    selectTarget(dt);
    if (!target) {
        // Losing the target in mid-burst swaps the loop for the tail sound. The firing flag is
        // cleared right after, so this happens once per burst.
        if (firing && !letterbox() && !worldImports().isSfxActive(sfx[kSfxTail])) {
            killSfx(kSfxLoop);
            char name[96];
            weaponSoundName("-tail.wav", name, sizeof name);
            startRingSfx(name, kSfxTail);
        }
        firing = false;
    }
    positionTurret(dt);
    if (turretClass == kFlameThrower && flameEffect && fx.isEffectActive(flameEffect)) {
        fx.setEffectPosition(flameEffect, boneWorldPos(turretTipBone));
        handleFlameThrower();
    }
}

void CTurret::dieNow() {
    CVector at = location.pos();
    objectsImports().createExplosion(&at, 2.0f, 500.0f, 4.0f, 0, kZero);
    // The base is left out of the list and is not thrown. Each piece starts at 15 units a second,
    // tilted at most 30 degrees from vertical in a random direction, so at least 13 of that is
    // upward.
    for (int which : {kPartBarrel, kPartCanister, kPartBody, kPartBox, kPartPitch}) {
        const CVector velocity = turned(CVector(0, 15, 0), fRand(0.0f, kPieceDeflection), fRand(-kPi, kPi));
        objectsImports().throwModelPart(model, part[which], location.pos(), orient, velocity, this);
    }
    for (int i = 0; i < kSfxCount; ++i) killSfx(i);
}

void CTurret::getHurt(SDamageInfo& hit) {
    // Hits after destruction are dropped here, which is why dieNow runs only once. Its own hits
    // are recognised by the attacker that fire sets.
    if (destroyed() || hit.damageType == kDamageSoftBody || hit.damageType == kDamageBreakable ||
        hit.attacker == this)
        return;
    hitPoints -= hit.amount;
    hit.stopped = true;
    if (destroyed()) dieNow();
}

bool CTurret::collideWithMe(CCollisionInfo& q) {
    // Sight rays and other purposes pass through; only blasts and projectiles are tested, and
    // against the bounding box rather than the model.
    if (destroyed() || (q.purpose != kPurposeBlast && q.purpose != kPurposeProjectile)) return false;
    if (!collideWithMyBoundingBox(q)) return false;
    q.hitGroundType = kGroundMetal;
    return true;
}

bool CTurret::render() {
    // instance and instanceRestore must stay paired, so a turret out of view skips the drawing but
    // does not return early.
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible) {
        updateLastFrameNumberVisible();
        if (model.model) model.render(-1, nullptr);
    }
    instanceRestore();
    return visible;
}
