// Stand-in registration of the glass, until the placed objects are built.
#include "objects/glass/glass.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CGlass, CVorakActor, 13);
