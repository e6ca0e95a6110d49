// The wiring of the layers (see hooks.h).
#include "system/hooks.h"

#include "game/loop/game.h"
#include "render/gx/gx_backend.h"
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
#include "system/screens/disc_status_screen.h"
#include "system/screens/fatal_screen.h"

namespace {

// The sounds stop while a disc problem is shown; the debug output notes both
// changes, so that a run shows when the problem was noticed and when it ended.
void pauseSoundsForDiscProblem(bool pause) {
    debugPrint(pause ? "disc problem: sounds paused\n" : "disc problem over: sounds resumed\n");
    pauseAllSounds(pause);
}

void shutDownDisplay() { die(); }

void reopenSoundDevice(int device) { openSoundDeviceGamecube(device); }

float gameTimeFactor() { return gGame->timeFactor; }
int gameControllerPort() { return gGame->controllerPort[0]; }
float gameFrameTime() { return gGame->dt; }

}  // namespace

void installSystemHooks() {
    setConsoleHooks({pollSound, pauseSoundsForDiscProblem, shutDownDisplay});
    setGtfoHooks({showFatalScreen});
    setDiscReadHooks({showDiscStatusScreen});
    setAramHooks({initAudioHeap, initTextureHeap});
    setMovieHooks({closeSoundDeviceGamecube, reopenSoundDevice});
    setRumbleHooks({gameTimeFactor, gameControllerPort});
    setSlewHooks({gameFrameTime});
}
