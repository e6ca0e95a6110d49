// Stand-in bodies of the weapons, until they are built: a gun keeps its
// level and ammunition and fires nothing.
#include "characters/weapon/weapon.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CWeapon, CVorakActor, 1);

void CWeapon::fire() {
    // TODO: placeholder
}

void CWeapon::setLevel(float l) {
    // TODO: placeholder
    level = l;
}

float CWeapon::getAmmoCount() {
    // TODO: placeholder
    return ammoCount;
}

void CWeapon::setAmmoCount(int count) {
    // TODO: placeholder
    ammoCount = float(count);
}
