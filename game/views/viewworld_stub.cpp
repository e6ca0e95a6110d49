// The portal set's list of rooms seen by the last visibility pass, and
// stand-ins of its camera-jump flag and of the drawing counters of the
// scene, the portal set, the fire and gore, until the scene is built.
#include <cstring>

#include "game/views/gameview.h"
#include "game/views/viewworld.h"
#include "world/level/portalset.h"

void portalSetCameraJump() {
    // TODO: placeholder (sets the portal set's camera-jump flag)
}

int portalSetVisibleRooms(int* rooms, int max) {
    int n = gPortalSet->visibleRoomCount;
    if (n > max) n = max;
    if (n < 0) n = 0;
    memcpy(rooms, gPortalSet->visibleRooms, sizeof(int) * n);
    return n;
}

void portalSetRenderCounters(int* counters) {
    // TODO: placeholder (the running counters of the scene, portal set, fire, gore)
    memset(counters, 0, sizeof(int) * kGameViewRenderCounters);
}
