// Stand-in of the drones, until they are built: the hero has none.
#include "characters/drone/drone.h"

void CDroneManager::reset() {
    // TODO: placeholder
}

void CDroneManager::process(float dt) {
    // TODO: placeholder
    (void)dt;
}
