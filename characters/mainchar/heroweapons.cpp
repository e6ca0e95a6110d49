// The hero's eight guns: set-up from the saved game and the mission,
// selection, firing, what the HUD and the saves ask, powerups, and the
// damage a burning or tumbling hero does around it.
#include <cstdio>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "game/loop/game.h"
#include "game/loop/savestate.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

// The first mission index above which each gun is unlocked (gun 0 is
// always owned).
const int kUnlockedAbove[kHeroGunCount] = {-1000, 0, 1, 1, 2, 3, 4, 6};

// What an ammunition powerup gives: the gun and the rounds.
struct SAmmoPowerup {
    // Only the first row whose kind matches is used, so a kind must not appear twice. The rounds
    // go straight to that gun's addAmmo, whether or not the hero owns the gun yet.
    int kind, gun, rounds;
};
const SAmmoPowerup kAmmoPowerups[] = {
    {14, kGunSpitfire, 20}, {15, kGunMinigun, 100},        {17, kGunShotgun, 12}, {18, kGunGrenadeLauncher, 10},
    {19, kGunZeus, 10},     {20, kGunSonic, 2},            {21, kGunNailgun, 30},
};
// The gun each new-gun powerup gives.
struct SGunPowerup {
    // A kind listed here makes the gun owned and puts it in the hand at once; its ammunition count
    // is left as it stands.
    int kind, gun;
};
const SGunPowerup kGunPowerups[] = {
    {22, kGunSpitfire}, {23, kGunMinigun}, {25, kGunShotgun}, {26, kGunGrenadeLauncher},
    {27, kGunZeus},     {28, kGunSonic},   {29, kGunNailgun},
};

bool validSlot(int slot) { return slot >= 0 && slot < kHeroGunCount; }

}  // namespace

// Gives null for a slot outside the table and also while gunList is unset. The constructor leaves
// currentWeapon at -1, so getCurrentWeaponPtr answers null until setupGuns has chosen gun 0, and
// callers test for it.
CGun* CMainCharacter::heroGun(int slot) { return validSlot(slot) && gunList ? &gunList[slot] : nullptr; }

bool CMainCharacter::gunOwned(int slot) { return validSlot(slot) && gunList[slot].isAvailable != 0; }

void CMainCharacter::setGunOwned(int slot, bool owned) {
    if (validSlot(slot)) gunList[slot].isAvailable = owned ? 1 : 0;
}

// Must run after the hands have been looked up, since it ends by putting gun 0 in handRight.
// Ownership adds up from two sources, the save and the mission index, and neither takes away what
// the other gave. The first gun that fails its set-up ends the run with false.
bool CMainCharacter::setupGuns(char* errorText, CStrList& cacheList) {
    const SSaveGameState& saved = gAutoSaveState;
    for (int i = 0; i < kHeroGunCount; ++i) {
        CGun& gun = gunList[i];
        snprintf(gun.name, sizeof gun.name, "heroGun%d", i);
        gun.createStatus = kCreateStatusSettingUp;
        gun.gunType = i;
        if (!gun.setup(errorText, cacheList)) return false;
        gun.createStatus = kCreateStatusSetUp;
        gun.isAvailable = 0;
        // The saved count goes in through the cap; gun 0's unlimited count
        // is never replaced.
        if (i > 0 && saved.weapons[i].ammo >= gun.ammoCount) gun.setAmmoCount(saved.weapons[i].ammo);
        if (saved.weapons[i].owned != 0 || i == 0) gun.isAvailable = 1;
    }
    const int mission = gGame->getCurrentMissionIndex();
    // The comparison is strict: mission index 2 unlocks guns 1, 2 and 3 (limits 0, 1 and 1) but
    // not gun 4, whose limit is 2.
    for (int i = 1; i < kHeroGunCount; ++i)
        if (mission > kUnlockedAbove[i]) gunList[i].isAvailable = 1;
    pickupObjectNow(handRight, &gunList[0]);
    currentWeapon = 0;
    return true;
}

// Moves by step, then goes on in the same direction until it meets an owned gun with rounds or
// unlimited ammunition. Step 0 keeps the current gun if it still qualifies and otherwise searches
// upwards. When a whole round of the slots finds nothing, the choice stays gun 0.
void CMainCharacter::selectWeapon(int step) {
    int candidate = (currentWeapon + step) % kHeroGunCount;
    // The remainder of a negative number is negative in C++: from gun 0 a step of -1 gives -1,
    // which becomes slot 7.
    if (candidate < 0) candidate += kHeroGunCount;
    const int direction = step < 0 ? -1 : 1;
    int choice = 0;
    for (int n = 0, s = candidate; n < kHeroGunCount; ++n, s = (s + direction + kHeroGunCount) % kHeroGunCount) {
        const CGun& g = gunList[s];
        if (g.isAvailable && (g.ammoCount > 0 || g.ammoCount == kUnlimitedAmmoCount)) {
            choice = s;
            break;
        }
    }
    // The trigger is released while currentWeapon still names the old gun; after the change the
    // old gun would be left firing.
    if (CGun* current = getCurrentWeaponPtr()) current->releaseTrigger();
    if (choice != currentWeapon) {
        gunList[choice].playFireSound(kGunSoundReload);
        weaponSwitchFlashTimer = 1.0f;
    }
    currentWeapon = choice;
    pickupObjectNow(handRight, &gunList[choice]);
}

// The old gun's trigger has to be released before the slot is overwritten, because selectWeapon
// then sees only the new one. As slot and choice agree when the gun is usable, such a change makes
// no reload sound and no switch flash.
void CMainCharacter::setCurrentWeapon(int slot) {
    if (CGun* current = getCurrentWeaponPtr()) current->releaseTrigger();
    currentWeapon = slot;
    selectWeapon(0);
}

CGun* CMainCharacter::getCurrentWeaponPtr() { return heroGun(currentWeapon); }

int CMainCharacter::getCurrentWeaponType() { return validSlot(currentWeapon) ? currentWeapon : 0; }

int CMainCharacter::getWeaponAmmoRemaining(int slot) {
    return validSlot(slot) ? int(gunList[slot].getAmmoCount()) : 0;
}

// The carried objects are placed before the shot, so the gun fires from where the hand is now and
// not from its earlier place. An empty hand, or an object that is not a weapon, does nothing.
void CMainCharacter::fireWeapon() {
    CWeapon* w = static_cast<CWeapon*>(actorCast(getCarriedObject(handRight), CWeapon::registryEntry.nameHash));
    if (!w) return;
    positionObjectsIAmCarrying(frameSeconds);
    w->fire();
    armed = 1;
}

// The result tells the caller whether the powerup was accepted: false for a dead hero, full
// health, a gun already owned or an unknown kind. A hero in the fall mode answers true before any
// kind is looked at, so nothing is changed.
bool CMainCharacter::performPowerupAdjustment(int kind) {
    if (getDeadState() != 0) return false;
    if (heroMode == kHeroModeFall) return true;
    switch (kind) {
        case kPowerupWeaponLevel: {
            // The new level comes from gun 0 and is given to the whole set, which keeps the guns
            // level with each other. A fraction is cut off first: 1.5 becomes 1, then 2.0.
            const float next = float(int(gunList[0].level)) + 1.0f;
            for (int i = 0; i < kHeroGunCount; ++i)
                if (!gunList[i].setLevel(next)) return false;
            char line[64];
            snprintf(line, sizeof line, "VO-poweruplevel%d.wav @ 6.0", int(gunList[0].level) + 1);
            gSound->startSfx(this, line);
            return true;
        }
        case kPowerupFullHealth:
            if (hitPoints >= maxHitPoints) return false;
            hitPoints = maxHitPoints;
            return true;
        case kPowerupMaxHealth:
            // Raising the limit also fills the health: 40 of 100 becomes 200 of 200. At a limit of
            // 200 or more the health is left alone.
            if (maxHitPoints < 200.0f) maxHitPoints = hitPoints = 200.0f;
            return true;
        case kPowerupAbsorb:
            // Time is added to what remains, so a second powerup taken with 10 seconds left gives
            // 40.
            absorbTimer += 30.0f;
            return true;
        case kPowerupBounce:
            bounceTimer += 30.0f;
            return true;
        case kPowerupStealth:
            return true;
        case kPowerupAdrenaline:
            speedTimer += 10.0f;
            return true;
        default:
            break;
    }
    for (const SAmmoPowerup& a : kAmmoPowerups)
        if (a.kind == kind) return gunList[a.gun].addAmmo(a.rounds);
    for (const SGunPowerup& g : kGunPowerups) {
        if (g.kind != kind) continue;
        CGun& gun = gunList[g.gun];
        if (gun.isAvailable) return false;
        if (CGun* current = getCurrentWeaponPtr()) current->releaseTrigger();
        gun.isAvailable = 1;
        // The slot is set directly and not through selectWeapon, which would pass over a gun
        // without rounds.
        currentWeapon = g.gun;
        weaponSwitchFlashTimer = 1.0f;
        pickupObjectNow(handRight, &gun);
        return true;
    }
    return false;
}

// Called from process for a soft body and from handleRegularSim for a burning hero on his feet. A
// body in state 6 does no harm unless it burns, and without a model or a pelvis bone there is no
// centre to measure from.
void CMainCharacter::checkDamageBreakables() {
    if (softBodyState == 6 && !burning) return;
    if (!model.model || heroBones[kHeroBonePelvis] < 0) return;
    // The bone's place is in body space; dirMat turns it into world directions and the hero's
    // position moves it there.
    const CVector pelvis = location.pos() + dirMat.xformB2I(model.getBoneOrgInBodySpace(heroBones[kHeroBonePelvis]));
    CCollisionInfo q;
    q.setupSphere(pelvis, burning ? 5.0f : 3.0f);
    q.ignoreActor(this);
    SDamageInfo info;
    if (burning) {
        info.damageType = kDamageFire;
    } else {
        // A tumbling body that is not on fire spares characters, the first hero included; fire has
        // no such exception and reaches 5 units instead of 3.
        info.damageType = kDamageBreakable;
        q.ignoreActor(gHeroList[0]);
        q.ignoreActorType("CCharacter");
    }
    info.amount = fRand(25.0f, 45.0f);
    info.attacker = info.inflictor = this;
    // Calls made while the attack timer runs share one attack id, so a contact lasting many frames
    // counts as the same attack until the 2 seconds are over.
    if (aiTimers[kAttackTimer] <= 0.0f) {
        currentAttackId = SDamageInfo::getNextAttackId();
        aiTimers[kAttackTimer] = 2.0f;
    }
    info.attackId = currentAttackId;
    if (gSet->damageActors(q, info) > 0 && !isSfxActive(lastVoiceHandle))
        lastVoiceHandle = gSound->startSfx(this, "bodyfall-conc.wav@2.0");
}
