// Stand-in of the door, until the placed objects are built.
#include "objects/door/door.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CDoor, CVorakActor, 1);

void CDoor::setState(int) {
    // TODO: placeholder
}
