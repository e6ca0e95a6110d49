// Stand-in of the powerup's HUD icon until the placed powerups are built: no
// actor is a powerup yet, so a pickup entry draws its text and no icon.
#include "frontend/overlay/msgdisplay.h"

textureStruct* powerupHudIcon(CVorakActor* actor) {
    // TODO: placeholder
    (void)actor;
    return nullptr;
}
