// What the sound manager asks of the layers above it: the hero's gun, the
// running mission, the event list's looping sounds, the main view's camera
// and the safe area. (The hero's position comes through the world's record.)
#include "system/wiring/wiring.h"

#include "characters/mainchar/mainchar.h"
#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "sound/imports/soundimports.h"

namespace {

int currentMissionIndex() { return gGame->getCurrentMissionIndex(); }
void restartEventSounds() { gEventList->restartSounds(); }
bool cameraPosition(CVector* out) {
    *out = gMainView->position;
    return true;
}
void safeAreaBorder(int* left, int* top) {
    *left = gGame->getSafeAreaBorderX();
    *top = gGame->getSafeAreaBorderY();
}

}  // namespace

void wireSound() {
    SSoundImports imports;
    imports.heroGun = heroGunState;
    imports.currentMissionIndex = currentMissionIndex;
    imports.restartEventSounds = restartEventSounds;
    imports.cameraPosition = cameraPosition;
    imports.safeAreaBorder = safeAreaBorder;
    setSoundImports(imports);
}
