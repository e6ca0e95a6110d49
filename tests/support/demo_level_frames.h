// Helpers of the frame tests that draw the demo level headless through the
// GX back end (in a process of their own, see fresh_process_suite.h).
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/memory/aram.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace demoframes {

// Starts the console, the disc, the texture cache, the scratch memory and the
// GX back end, presenting into a fresh temporary folder named for `prefix`
// and this process. Returns that folder; `started` tells whether the back end
// started.
inline std::string startDumpingBackEnd(const char* prefix, bool& started) {
    OSInit();
    DVDInit();
    initTexture(1024);
    if (!gScratchMemory) initScratchMemory();
    const std::string dir =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    hostOptions().dumpFramesDir = dir;
    started = CMini3D::init() && CMini3D::setAcceleration() == 1;
    return dir;
}

// The level's own background in place of the game's star sky (the demo disc
// lacks its textures), and no loading screen.
inline void useTheLevelsBackground() {
    SWorldImports imports = worldImports();
    imports.loadingProgress = SWorldImports().loadingProgress;
    imports.renderSky = [] {
        CMini3D::clear(41);
        gPortalSet->clear();
    };
    setWorldImports(imports);
}

// Loads the demo level and sets up its scene.
inline void loadDemoLevel() {
    char error[64] = "";
    gSet->load("levels\\demo.msn", error);
    gSet->initScene();
}

}  // namespace demoframes
