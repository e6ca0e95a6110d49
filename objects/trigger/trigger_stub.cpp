// Stand-in of the trigger, until the placed objects are built.
#include "objects/trigger/trigger.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CTrigger, CVorakActor, 1);
