// Stand-in of the characters, until they are built: the classes are
// registered as abstract, there is no hero and the hero carries no gun.
#include "characters/character/character.h"

#include "characters/mainchar/mainchar.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CCharacter, CVorakActor, 1);
ACTOR_TYPE_DEFINE_ABSTRACT(CMainCharacter, CCharacter, 1);

CCharacter* gHeroList[2] = {nullptr, nullptr};
int gHeroCount = 0;

int CMainCharacter::getCurrentWeaponType() {
    // TODO: placeholder
    return 0;
}

int CMainCharacter::getWeaponAmmoRemaining(int) {
    // TODO: placeholder
    return 0;
}
