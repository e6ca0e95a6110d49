// Stand-in of the lever, until the placed objects are built.
#include "objects/lever/lever.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CLever, CVorakActor, 1);

void CLever::setOnPct(float, float) {
    // TODO: placeholder
}
