// The HUD icon of a pickup message's actor: the icon texture a powerup
// loaded for its kind at set-up.
#include "frontend/overlay/msgdisplay.h"
#include "objects/powerup/powerup.h"

textureStruct* powerupHudIcon(CVorakActor* actor) {
    CPowerup* powerup = static_cast<CPowerup*>(actorCast(actor, CPowerup::registryEntry.nameHash));
    return powerup ? &powerup->hudIcon : nullptr;
}
