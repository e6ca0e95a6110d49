// The placed objects' tests' prop class.
#include "tests/objects/objects_fixture.h"

ACTOR_TYPE_DEFINE(CObjTestProp, CVorakActor, 1);
