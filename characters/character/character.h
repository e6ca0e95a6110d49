// The characters: the shared base of the hero and of every creature, and
// the hero list. Only what other subsystems use so far is declared here;
// the character's own behaviour comes with the characters.
#pragma once
#include "world/actor/actor.h"
#include "world/actor/actortype.h"

class CCharacter : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

// Entry 0 is the hero (null when there is none); entry 1 a second player.
extern CCharacter* gHeroList[2];
extern int gHeroCount;
