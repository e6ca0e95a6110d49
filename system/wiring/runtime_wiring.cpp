// What the runtime asks of the layers above it.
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

// The sounds stop while a disc problem is shown; the debug output notes both
// changes, so that a run shows when the problem was noticed and when it ended.
void pauseSoundsForDiscProblem(bool pause) {
    debugPrint(pause ? "disc problem: sounds paused\n" : "disc problem over: sounds resumed\n");
    pauseAllSounds(pause);
}

void shutDownDisplay() { die(); }

void reopenSoundDevice(int device) { openSoundDeviceConsole(device); }

float gameTimeFactor() { return gGame->timeFactor; }
int gameControllerPort() { return gGame->controllerPort[0]; }
float gameFrameTime() { return gGame->dt; }

}  // namespace

void wireRuntime() {
    setConsoleHooks({pollSound, pauseSoundsForDiscProblem, shutDownDisplay});
    setGtfoHooks({showFatalScreen});
    setDiscReadHooks({showDiscStatusScreen});
    setAramHooks({initAudioHeap, initTextureHeap});
    setMovieHooks({closeSoundDeviceConsole, reopenSoundDevice});
    setRumbleHooks({gameTimeFactor, gameControllerPort});
    setSlewHooks({gameFrameTime});
}
