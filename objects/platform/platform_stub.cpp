// Stand-in of the platform, until the placed objects are built.
#include "objects/platform/platform.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CPlatform, CVorakActor, 1);

void CPlatform::startMoving(float, float) {
    // TODO: placeholder
}
