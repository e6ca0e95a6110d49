// Stand-in bodies of the characters, until they are built: the classes are
// registered as abstract, there is no hero and the hero carries no gun.
#include "characters/character/character.h"

#include <cstring>

#include "characters/mainchar/mainchar.h"
#include "game/views/gameview.h"

ACTOR_TYPE_DEFINE_ABSTRACT(CCharacter, CVorakActor, 1);
ACTOR_TYPE_DEFINE_ABSTRACT(CMainCharacter, CCharacter, 1);

CCharacter* gHeroList[kMaxHeroes];
int gHeroCount;

CCharacter::~CCharacter() {
    // TODO: placeholder (the rest of the character's teardown)
    if (gameView && gameView->character == this) gameView->reset(nullptr);
    gameView = nullptr;
}

int CCharacter::getDeadState() {
    // TODO: placeholder
    return enableWord == kActorEnabled ? 0 : 2;
}

bool CCharacter::doIHaveAnyWeapons() {
    // TODO: placeholder
    return false;
}

bool CCharacter::isTalking() const {
    // TODO: placeholder
    return false;
}

bool CCharacter::reachedScriptWalkDest() {
    // TODO: placeholder
    return true;
}

int CMainCharacter::getCurrentWeaponType() {
    // TODO: placeholder
    return 0;
}

int CMainCharacter::getWeaponAmmoRemaining(int) {
    // TODO: placeholder
    return 0;
}

void SControls::reset() {
    // TODO: placeholder
    memset(this, 0, sizeof *this);
}

void CMainCharacter::renderReticle() {
    // TODO: placeholder
}
