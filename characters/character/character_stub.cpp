// Stand-in bodies of the characters, until they are built.
#include "characters/character/character.h"

ACTOR_TYPE_DEFINE_ABSTRACT(CCharacter, CVorakActor, 1);
ACTOR_TYPE_DEFINE_ABSTRACT(CMainCharacter, CCharacter, 1);

CCharacter* gHeroList[kMaxHeroes];
int gHeroCount;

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
