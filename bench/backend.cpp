/*
 * Starts the drawing stack once and keeps the outcome in function statics, so a failed start is
 * not retried.
 */
#include "bench/backend.h"

#include <filesystem>
#include <string>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/memory/aram.h"

namespace bench {

bool startGxBackEnd(const char* probe) {
    static bool started = false, ok = false;
    if (started) return ok;
    started = true;
    if (!std::filesystem::exists(hostOptions().discDir + "/" + probe)) {
        // A program at /a/bench/x gives /a/disc: the first parent_path drops the file name, the
        // second its folder.
        hostOptions().discDir =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "disc").string();
        DVDInit();
    }
    initTexture(1024);
    if (!gScratchMemory) initScratchMemory();
    ok = CMini3D::init() && CMini3D::setAcceleration() == 1;
    return ok;
}

}  // namespace bench
