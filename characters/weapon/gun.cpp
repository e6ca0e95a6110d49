// The gun (see gun.h): set-up from its type, firing, the trigger, shells,
// heat, the model's firing animation and the gun sounds.
#include "characters/weapon/gun.h"

#include <cmath>
#include <initializer_list>
#include <cstdio>

#include "characters/character/character.h"
#include "effects/fire/fire.h"
#include "effects/particles/particles.h"
#include "game/loop/game.h"
#include "game/vars/vartable.h"
#include "render/facade/mini3d.h"
#include "render/model/model.h"
#include "runtime/files/message.h"
#include "runtime/input/rumble.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/scene/vorakset.h"

// Turns trigger presses into bullets, grenades, flame or a sonic charge, with the sounds, shells,
// flashes and rumble that belong to them. setup loads the model and calls initializeGun, which
// picks the tuning row that firing and animation read. fire checks the delay, the heat and the
// ammunition and marks the trigger as down; process then keeps the loop sound, heat and animation
// going until releaseTrigger ends them. The sound slots, the alternating minigun glow and the
// letterbox flag are shared by all guns through gunModule.
ACTOR_TYPE_DEFINE(CGun, CWeapon, 2);

SGunModuleState gunModule = {{}, 0, {}, 0, true, true};

namespace {

// The order is that of soundName: 0 start, 1 loop, 2 tail.
const char* const kSoundSuffix[3] = {"-start.wav", "-loop.wav", "-tail.wav"};
constexpr unsigned kTracerYellowHead = 0x3FF9DF00u;  // alpha 63, 249, 223, 0
// The head's colour with zero alpha, so the streak fades out towards its end.
constexpr unsigned kTracerYellowTail = 0x00F9DF00u;
constexpr unsigned kTracerGreyHead = 0xFF444444u;
constexpr unsigned kTracerGreyTail = 0x00444444u;
constexpr unsigned kTracerWhite = 0xFFFFFFFFu;
constexpr unsigned kGlowColour = 0x00FF8040u;
// Equal to pi/12, fifteen times the spread of a single bullet.
constexpr float kPelletSpread = 0.261799f;
constexpr float kBulletSpread = 0.0174533f;
constexpr float kShellSpread = 0.392699f;
constexpr float kTracerWidth = 0.125f;

// Returns a reference so that the caller can both test the current slot and store a new handle in
// it.
int& slotOf(bool hero) {
    SGunModuleState& m = gunModule;
    return hero ? m.heroRing[m.heroIndex] : m.otherRing[m.otherIndex];
}

}  // namespace

CGun::~CGun() {
    for (int* h : {&startSndHnd, &loopSndHnd, &tailSndHnd, &loadSndHnd}) {
        if (*h) killSfx(*h);
        *h = 0;
    }
}

// The first test keeps a gun nobody carries from matching an empty hero entry.
bool CGun::carriedByHero() const { return carriedByActor && carriedByActor == gHeroList[0]; }

bool CGun::loopsSound() const { return gunTypeInfo(gunType).loops; }

void CGun::archive() {
    CWeapon::archive();
    // Files older than version 2 do not hold these two fields, so reading them there would throw
    // off everything that follows.
    if (fileVersion >= 2) {
        archiveInt(&gunType, "gunType");
        archiveInt(&isCustomGun, "isCustomGun");
    }
}

bool CGun::setup(char* errorText, CStrList& cacheList) {
    // Saved before the base setup and initializeGun run, because the latter fills ammunition and
    // damage from the table. The rate and damage pass through int, so 2.5 comes back as 2.
    const int keptAmmo = ammoCount;
    const int keptRate = int(fireRate), keptDamage = int(damageStrength);
    const SGunTypeInfo& info = gunTypeInfo(gunType);
    // A custom gun keeps the model it already has. For the others the name must be set before
    // CWeapon::setup runs.
    if (!isCustomGun) {
        model.setModelName(info.model);
        if (info.extraModel) modelManager_get(info.extraModel);
        if (gunType == kGunSonic) resetSonicCannon();
    }
    if (!CWeapon::setup(errorText, cacheList)) return false;
    initializeGun();
    if (isCustomGun) {
        ammoCount = keptAmmo;
        fireRate = float(keptRate);
        damageStrength = float(keptDamage);
    }
    flameFx = flameTipFx = 0;
    for (const char* fx : {"flameThrower.fx", "flameTip.fx", "chargeup.fx", "blast.fx"}) cacheEffect(fx, nullptr);
    CMini3D::texture(&sonicCannon.sonicTex, 0);
    thresholdReached = 0;
    heat = 0.0f;
    isAvailable = 1;
    touchSample("weap_mount_swap.wav", kTouchCache);
    touchSample("weapSfxsmg-overheat.wav", kTouchCache);
    startSndHnd = loopSndHnd = tailSndHnd = loadSndHnd = 0;
    return true;
}

void CGun::initializeGun() {
    initializeGunTable();
    const SGunTypeInfo& info = gunTypeInfo(gunType);
    const char* base = messageLookup(info.soundTag);
    for (int k = 0; k < 3; ++k) {
        snprintf(soundName[k], sizeof soundName[k], "%s%s", base, messageLookup(kSoundSuffix[k]));
        touchSample(soundName[k], kTouchCache);
    }
    // Every gun reads a row: a type without one of its own reads row 8.
    tuning = &gunInitList[gunTypeRow(gunType)];
    // The base type and numbers out of range still get a tuning row, but keep their own ammunition
    // and damage.
    if (gunType >= 0 && gunType < kGunTypeCount && gunType != kGunTypeBase) {
        ammoCount = tuning->startAmmo;
        maxAmmoCount = tuning->maxAmmo;
        damageStrength = tuning->damage;
        ammoType = info.ammoType;
        damageType = info.damageType;
    }
}

void CGun::startBeingCarried(CVorakActor* who) {
    carriedByActor = who;
    flameLevelRate = -1.0f;
}

// An overheated machinegun stays blocked after its delay has run out, until processHeat clears the
// threshold.
bool CGun::readyToFire() {
    if (gunType == kGunMachinegun) return fireDelay <= 0.0f && !thresholdReached;
    return fireDelay <= 0.0f;
}

void CGun::reload() {
    if (fireDelay > 0.0f) return;
    playFireSound(kGunSoundReload);
    loadWeapon();
}

void CGun::loadWeapon() { ammoCount = tuning ? tuning->startAmmo : 0; }

CVector CGun::gunTip() { return gunTypeInfo(gunType).muzzle; }

const char* CGun::getDescriptiveName() { return messageLookup(gunTypeInfo(gunType).descriptiveName); }

// Returns true when a shot, or a chainsaw or sonic charge, has begun. The firing flag and the
// delay are set before the ammunition is checked, so an empty gun clicks at its normal rate of
// fire.
bool CGun::fire() {
    if (!readyToFire()) return false;
    firing = 1;
    const CVector tipWorld = location.pos() + dirMat.xformB2I(gunTip());
    const CVector exitPoint = location.pos() + dirMat.xformB2I(bulletExitPos());
    const CWeapInit& row = tuning ? *tuning : gunInitList[kGunTypeBase];
    // Eight shots a second give a delay of 0.125 seconds; a row without a rate falls back to one
    // second and avoids dividing by zero.
    fireDelay = row.shotsPerSecond > 0.0f ? 1.0f / row.shotsPerSecond : 1.0f;

    if (gunType == kGunSonic) {
        // A press just starts the sonic gun's charge, and holding the trigger must not start it
        // again. What follows is decided by sonicReleaseTrigger.
        if (triggerDown || sonicBlastUnderWay()) return false;
        triggerDown = 1;
        return true;
    }
    if (!haveAmmoLoaded()) {
        gSound->startSfx(this, "weapSfxweapon_empty.wav", tipWorld);
        return false;
    }
    const bool hero = carriedByHero();
    // No round is spent by the hero under infinite ammunition, by a gun with the unlimited count,
    // or by ammo type 5, the flame.
    if (!(gGame->infiniteAmmo && hero) && ammoCount != kUnlimitedAmmoCount && ammoType != 5) --ammoCount;
    if (gunType == kGunChainsaw) {
        triggerDown = 1;
        return true;
    }

    // Read before triggerDown is set below, since it tells the first shot of a burst from the
    // later ones when the sound is chosen.
    const bool wasDown = triggerDown != 0;
    if (ammoType == 5) {
        startFlame();
    } else {
        CVector shot = projectileDelta();
        const float length = shot.length();
        // A zero delta stays a zero vector, because dividing by its length would give invalid
        // numbers.
        const CVector unit = length > 0.0f ? shot / length : CVector(0, 0, 0);
        SDamageInfo info;
        info.damageType = damageType;
        info.amount = strength();
        info.bloodSpray = 0.4f;
        info.push = unit * 20.0f;
        info.weaponType = ammoType;
        info.origin = exitPoint;
        info.inflictor = this;
        info.attacker = carriedByActor;
        info.weaponValue = row.hitFactor;
        info.stopped = ammoType == 10 || ammoType == 15;
        CVector start = tipWorld;
        switch (ammoType) {
            case 14: {
                // The hero gets 15 pellets and others 5, but a shotgun fires 10 whoever holds it.
                int pellets = hero ? 15 : 5;
                if (gunType == kGunShotgun) pellets = 10;
                for (int i = 0; i < pellets; ++i) {
                    CVector d = perterbVector(unit, kPelletSpread, kPelletSpread);
                    // A fresh attack id for every pellet keeps them apart as separate attacks,
                    // although they share one damage record.
                    info.attackId = SDamageInfo::getNextAttackId();
                    gFire->createBullet(&start, &d, &info, kTracerYellowHead, kTracerYellowTail, kTracerWidth);
                }
                if (hero) vibrationEvent(kVibrationGunBurst, kVibrationMotorBoth, 0.0f, 0.0f);
                break;
            }
            case 15: {
                // Grenades leave from the exit point at 30 units a second, while bullets start at
                // the muzzle.
                CVector p = exitPoint, v = unit * 30.0f;
                gFire->createGrenade(&p, &v, &info, 3.0f, 0);
                break;
            }
            case 10:
            case 16: {
                CVector d = unit;
                gFire->createBullet(&start, &d, &info, kTracerWhite, kTracerWhite, kTracerWidth);
                if (hero)
                    vibrationEvent(ammoType == 10 ? kVibrationGunFire : kVibrationGunBurst, kVibrationMotorBoth, 0.0f,
                                   0.0f);
                break;
            }
            default: {
                CVector d = perterbVector(unit, kBulletSpread, kBulletSpread);
                const bool nail = gunType == kGunNailgun;
                gFire->createBullet(&start, &d, &info, nail ? kTracerGreyHead : kTracerYellowHead,
                                    nail ? kTracerGreyTail : kTracerYellowTail, kTracerWidth);
                if (hero) vibrationEvent(kVibrationGunFireAmount, kVibrationMotorBoth, info.amount, 0.0f);
                break;
            }
        }
        CVector flash = tipWorld;
        CMatrix m = dirMat;
        gFire->createMuzzleFlash(&flash, &m, this);
    }

    // A looping gun has no start sound, so its first shot is silent here and the loop comes in
    // from process or the next shot.
    playFireSound(wasDown && loopsSound() ? kGunSoundLoop : kGunSoundStart);
    triggerDown = 1;
    if (gunType != kGunSpitfire) ejectShell();

    float glow = 0.0f;
    if (gunType == kGunMachinegun || gunType == kGunShotgun) {
        glow = gunTypeInfo(gunType).glowSize;
    } else if (gunType == kGunMinigun) {
        // The flag flips with every shot, so the glow appears on every other one.
        if (gunModule.minigunGlow) glow = gunTypeInfo(gunType).glowSize;
        gunModule.minigunGlow = !gunModule.minigunGlow;
    }
    if (glow > 0.0f) {
        CVector at = location.pos();
        gSet->addGlowNextFrame(&at, glow, kGlowColour, 0, 0, 0);
    }
    return true;
}

// firing is cleared even when the trigger never went down, as after firing an empty gun. Without
// that, process would keep asking for the loop sound.
void CGun::releaseTrigger() {
    firing = 0;
    if (!triggerDown) return;
    if (ammoType == 5) stopFlame();
    // When sonicReleaseTrigger returns true, the tail sound and the clearing of triggerDown below
    // are skipped.
    if (gunType == kGunSonic && sonicReleaseTrigger()) return;
    playFireSound(kGunSoundTail);
    triggerDown = 0;
    flameLevelRate = -1.0f;
}

void CGun::ejectShell() {
    const SGunTypeInfo& info = gunTypeInfo(gunType);
    if (!info.shellModel || !(gunType == 0 || gunType == 1 || gunType == 2 || gunType == 5)) return;
    CMatrix turn;
    turn.genMatrix(CVector(fRand(-kShellSpread, kShellSpread), 0.0f, fRand(-kShellSpread, kShellSpread)));
    // The random turn is applied in the gun's own axes first, and the result is then turned into
    // the world with the gun.
    CVector velocity = dirMat.xformB2I(turn.xformB2I(CVector(3.0f, 3.0f, -4.0f)));
    const CModel* shell = modelManager_get(info.shellModel);
    for (int n = gunType == kGunMinigun ? 2 : 1; n > 0; --n) {
        CVector p = location.pos(), o = orient, v = velocity;
        gFire->createShell(&p, &o, &v, shell);
    }
}

// Heat rises by a second for each second the trigger is down. Passing the maximum releases the
// trigger and blocks the gun until the heat has fallen to kGunCooledHeat, so it does not flicker
// between hot and ready.
void CGun::processHeat(float dt) {
    if (triggerDown) heat += dt;
    else heat -= thresholdReached ? 0.25f * dt : dt;
    if (heat > kMaxGunHeat && !thresholdReached) {
        thresholdReached = 1;
        releaseTrigger();
    }
    if (thresholdReached && heat <= kGunCooledHeat) thresholdReached = 0;
    // Clamped after the tests, because heat cut to the maximum would not count as above it.
    heat = limit(0.0f, heat, kMaxGunHeat);
}

void CGun::animateModel(float dt) {
    const CModel* m = model.getModelPtr();
    if (!m || m->frameCount <= 0) return;
    const float frames = float(m->frameCount);
    // Works on the fraction of the animation played, so models with different frame counts run at
    // the same rate.
    float p = model.frame / frames;
    const float rate = tuning ? tuning->shotsPerSecond : 1.0f;
    if (gunType == kGunChainsaw) {
        const float spin = tuning ? tuning->spinRate : 0.0f;
        // The chainsaw keeps turning at a third of its speed while the trigger is up.
        p += (triggerDown ? spin : 0.33f * spin) * dt;
        if (p > 1.0f) p -= std::floor(p);
    } else if (gunType == kGunSonic) {
        // The sonic gun's animation runs forward while the trigger is held and back towards the
        // start once it is let go.
        if (triggerDown) p += rate * dt;
        else if (p != 0.0f) p -= rate * dt;
    } else if (p < 1.0f || triggerDown) {
        p += rate * dt;
        // While held the animation wraps, so 1.2 becomes 0.2; after release it plays to its end
        // and stops there.
        if (p > 1.0f) p = triggerDown ? p - std::floor(p) : 1.0f;
    }
    model.setToPercent(p);
}

void CGun::process(float dt) {
    // A gun that nobody carries puts out its flame, drops its sonic charge and cools down, then
    // skips the rest, including the base class's step.
    if (!carriedByActor) {
        if (ammoType == 5) {
            killEffect(flameTipFx);
            killEffect(flameFx);
        }
        if (gunType == kGunSonic) resetSonicCannon();
        if (gunType == kGunMachinegun) heat = limit(0.0f, heat - dt, kMaxGunHeat);
        return;
    }
    if (firing && loopsSound()) playFireSound(kGunSoundLoop);
    if (gGame->letterboxMode) {
        // Done once per letterbox scene, as the flag is armed again when the scene ends. The tail
        // sound asked for by releaseTrigger is not heard, because playFireSound returns at once in
        // this mode.
        if (gunModule.letterboxReleaseArmed) {
            gunModule.letterboxReleaseArmed = false;
            for (int* h : {&startSndHnd, &loopSndHnd, &tailSndHnd, &loadSndHnd}) {
                killSfx(*h);
                *h = 0;
            }
            releaseTrigger();
        }
    } else {
        gunModule.letterboxReleaseArmed = true;
    }
    if (ammoType == 5) processFlameThrower(dt);
    if (gunType == kGunMachinegun) processHeat(dt);
    animateModel(dt);
    if (gunType == kGunSonic) processSonicCannon(dt);
    else killSonicChargeSounds();
    CWeapon::process(dt);
}

bool CGun::render() {
    if (gunType == kGunSonic) renderSonicCannon();
    return CWeapon::render();
}

void CGun::insertDebugInfo() {
    gGVars->insert(name, "damageStrength", &damageStrength, 1, 0.0f, 5000.0f, 1.0f);
    gGVars->insert(name, "maxAmmoCount", &maxAmmoCount, 0, 0.0f, 1000.0f, 1.0f);
    gGVars->insert(name, "fireRate", &fireRate, 1, 0.0f, 20.0f, 1.0f);
    gGVars->insert(name, "range", &range, 1, 0.0f, 200.0f, 1.0f);
    gGVars->insert(name, "dismemberProb", &dismemberProb);
}

void CGun::removeDebugInfo() {
    // These names must match those in insertDebugInfo, or an entry would keep pointing into a gun
    // that is gone.
    for (const char* key : {"damageStrength", "maxAmmoCount", "fireRate", "range", "dismemberProb"})
        gGVars->remove(name, key);
}

// The sound options are pushed here and popped at the end, so a case must leave by break and not
// by return. Letterbox mode returns before the push.
void CGun::playFireSound(int kind) {
    if (gGame->letterboxMode) return;
    pushSfxOptions();
    setNextSfxChannel(0);
    const bool loops = loopsSound();
    switch (kind) {
        case kGunSoundStart:
            if (!loops) startSndHnd = startTheRightSfx(soundName[0]);
            break;
        case kGunSoundLoop:
            if (isSfxActive(loopSndHnd)) break;
            // The loop waits for the start sound to finish, except for the flame, which may
            // overlap it.
            if (isSfxActive(startSndHnd) && ammoType != 5) break;
            if (isSfxActive(tailSndHnd)) killSfx(tailSndHnd);
            loopSndHnd = startTheRightSfx(soundName[1]);
            break;
        case kGunSoundTail:
            // Guns that do not loop have no tail, and one already playing is not started again.
            if (!loops || isSfxActive(tailSndHnd)) break;
            killSfx(loopSndHnd);
            tailSndHnd = startTheRightSfx(soundName[2]);
            break;
        case kGunSoundReload:
            killSfx(loopSndHnd);
            if (isSfxActive(loadSndHnd)) break;
            loadSndHnd = startTheRightSfx("weap_mount_swap.wav");
            break;
        default:
            break;
    }
    popSfxOptions();
}

int CGun::startTheRightSfx(const char* sfx) {
    const bool hero = carriedByHero();
    SGunModuleState& m = gunModule;
    // A used slot keeps its handle, so the ring moves on and earlier shots can ring out. The
    // oldest is stopped when its slot comes round again; the hero has a ring apart from everyone
    // else's.
    if (slotOf(hero)) {
        if (hero) m.heroIndex = (m.heroIndex + 1) % kHeroGunSoundSlots;
        else m.otherIndex = (m.otherIndex + 1) % kOtherGunSoundSlots;
    }
    // Looked up again because the index may just have moved.
    int& slot = slotOf(hero);
    killSfx(slot);
    setNextSfxVol(gunType == kGunNailgun ? 6.0f : 3.0f);
    slot = hero ? startSfxNonSpatialized(sfx) : startSfxTracked(sfx);
    return slot;
}
