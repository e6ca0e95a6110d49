// Stand-ins of the portal set's camera-jump flag, its list of rooms seen and
// the drawing counters of the scene, the portal set, the fire and gore,
// until the level and the scene are built.
#include <cstring>

#include "game/views/gameview.h"
#include "game/views/viewworld.h"

void portalSetCameraJump() {
    // TODO: placeholder (sets the portal set's camera-jump flag)
}

int portalSetVisibleRooms(int* rooms, int max) {
    // TODO: placeholder (the portal set's rooms seen by the last render)
    (void)rooms;
    (void)max;
    return 0;
}

void portalSetRenderCounters(int* counters) {
    // TODO: placeholder (the running counters of the scene, portal set, fire, gore)
    memset(counters, 0, sizeof(int) * kGameViewRenderCounters);
}
