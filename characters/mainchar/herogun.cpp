// The hero's gun as the sound manager's dynamic music reads it.
#include "characters/mainchar/mainchar.h"

bool heroGunState(int* type, int* ammo, bool* triggerHeld) {
    auto* hero = static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
    if (!hero) return false;
    *type = hero->getCurrentWeaponType();
    *ammo = hero->getWeaponAmmoRemaining(*type);
    *triggerHeld = hero->gunTriggerHeld[*type] != 0;
    return true;
}
