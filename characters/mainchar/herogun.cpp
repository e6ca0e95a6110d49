// The hero's gun as the sound manager's dynamic music reads it.
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"

bool heroGunState(int* type, int* ammo, bool* triggerHeld) {
    auto* hero = static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
    if (!hero) return false;
    *type = hero->getCurrentWeaponType();
    *ammo = hero->getWeaponAmmoRemaining(*type);
    const CGun* gun = hero->heroGun(*type);
    *triggerHeld = gun && gun->triggerDown != 0;
    return true;
}
