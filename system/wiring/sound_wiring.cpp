// What the sound manager asks of the layers above it.
#include "system/wiring/wiring.h"

#include "anim/motion/motionctrl.h"
#include "anim/rigid/box.h"
#include "anim/model/instance.h"
#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "effects/fire/fire.h"
#include "effects/gore/gore.h"
#include "effects/rubbish/rubbish.h"
#include "anim/softbody/sblevel.h"
#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/views/gameview.h"
#include "render/gx/gx_backend.h"
#include "render/model/modelinstance.h"
#include "render/texture/gxtexstore.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/discread.h"
#include "runtime/input/rumble.h"
#include "runtime/input/slew.h"
#include "runtime/memory/aram.h"
#include "runtime/movie/movie.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "system/screens/disc_status_screen.h"
#include "system/screens/fatal_screen.h"
#include "world/actor/actor.h"
#include "world/actor/archive.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"
#include "world/mirror/mirror.h"
#include "objects/glass/glass.h"
#include "world/scene/scenepasses.h"
#include "world/scene/vorakset.h"
#include "world/water/wateractor.h"
#include "world/weather/weather.h"
#include "frontend/loading/levelindicator.h"
#include "game/views/gameview.h"

namespace {

// What the sound manager reads of the hero and the mission. The event list's
// looping sounds have no restart yet, so that hook stays empty.
bool heroPosition(CVector* out) {
    CCharacter* hero = gHeroList[0];
    if (!hero) return false;
    *out = hero->location.pos();
    return true;
}
bool heroGun(int* type, int* ammo, bool* triggerHeld) {
    auto* hero = static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
    if (!hero) return false;
    *type = hero->getCurrentWeaponType();
    *ammo = hero->getWeaponAmmoRemaining(*type);
    *triggerHeld = hero->gunTriggerHeld[*type] != 0;
    return true;
}
int currentMissionIndex() { return gGame->getCurrentMissionIndex(); }

// The event list's looping sounds start again when the game's sounds resume.
void restartEventSounds() { gEventList->restartSounds(); }

}  // namespace

void wireSound() {
    setSoundHooks({heroPosition, heroGun, currentMissionIndex, restartEventSounds});
}
