// Stand-in registration of the water actor, until it is built.
#include "world/water/wateractor.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CWaterActor, CVorakActor, 12);
