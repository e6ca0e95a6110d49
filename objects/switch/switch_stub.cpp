// Stand-in of the switch, until the placed objects are built.
#include "objects/switch/switch.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CSwitch, CVorakActor, 1);

void CSwitch::activateSwitch() {
    // TODO: placeholder
}
