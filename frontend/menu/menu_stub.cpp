// The stand-in body of the front end's loop, until it is built.
#include "frontend/menu/menu.h"

#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "runtime/files/DOSIO.h"
#include "runtime/input/controls.h"
#include "sound/manager/sound.h"

// The mission the front end's stand-in starts.
const char* const kDemoMission = "01_airlock_port.msn";

void vorakMenu() {
    // TODO: placeholder
    // With the demo mission on the disc: the player's pad is the first one
    // connected (none: the game asks for one), then a fresh game of the
    // demo mission at once. Without it, or when the game ends: the menu
    // music and one empty frame after another, until the frame limit or a
    // console reset ends the run.
    if (dosFileLength("world", kDemoMission) > 0) {
        gGame->controllerPort[0] = -1;
        for (int port = 0; port < PAD_MAX_CONTROLLERS && gGame->controllerPort[0] < 0; ++port)
            if (gController[port].type != kControllerNone) gGame->controllerPort[0] = port;
        gGame->newGame(kDemoMission);
    }
    gSound->startMenuMusic(nullptr);
    for (;;) {
        CMini3D::beginScene();
        CMini3D::clear(3);
        CMini3D::endScene();
        CMini3D::toggle();
    }
}
