// Stand-in registration of the elevator, until the placed objects are built.
#include "objects/elevator/elevator.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CElevator, CVorakActor, 1);

void CElevator::callElevator(int) {
    // TODO: placeholder
}
