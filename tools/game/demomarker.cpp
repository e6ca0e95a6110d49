// The demo marker's registration.
#include "tools/game/demomarker.h"

#include <new>

ACTOR_TYPE_DEFINE(CDemoMarker, CVorakActor, 1);
