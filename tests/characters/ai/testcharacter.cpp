/*
 * Supplies CTestProp's actor type definition once, outside the header that several tests include.
 */
#include "tests/characters/ai/testcharacter.h"

ACTOR_TYPE_DEFINE(CTestProp, CVorakActor, 1);
