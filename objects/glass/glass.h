// Glass: a pane of glass or a mirror placed in a level, which shatters.
// Until the placed objects are built this holds what the game layer asks of
// it: whether it has shattered and whether it is a mirror.
#pragma once
#include "world/actor/actor.h"

class CGlass : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    int shattered = 0;  // non-zero once broken
    // TODO: placeholder (read from the pane's properties once it is built)
    int mirrorFlag = 0;       // non-zero: the pane is a mirror
    int reflectInEditor = 0;  // kept with the pane
};
