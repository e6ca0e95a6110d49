// Frame tests through the GX back end, as the television shows them: the
// back end started with its frames dumped into a folder of the process, each
// presented frame read back as 640 x 480 RGB, and the findings printed at
// the end of the fresh process the test runs in.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "tests/support/png_frame.h"

struct GxFrames : FrameReport {
    std::string dir;
};

// Starts the console, the texture cache and the back end under a television
// format, the frames dumped into /tmp/TAG-PID; false when the back end does
// not start.
inline bool startGxFrames(GxFrames* f, const char* tag, int tv) {
    hostOptions().tvFormat = tv;
    OSInit();
    DVDInit();
    initTexture(1024);
    f->dir = (std::filesystem::temp_directory_path() / (std::string(tag) + "-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(f->dir);
    hostOptions().dumpFramesDir = f->dir;
    return CMini3D::init() && CMini3D::setAcceleration() == 1;
}

// Presents the frame drawn and reads it back (640 x 480 RGB); black, with a
// failed check, when no such frame was dumped.
inline std::vector<unsigned char> presentGxFrame(GxFrames* f) {
    CMini3D::endScene();
    CMini3D::toggle();
    VIWaitForRetrace();
    std::vector<unsigned char> rgb;
    const std::string newest = newestFrame(f->dir);
    unsigned w = 0, h = 0;
    if (newest.empty() || !readPngRgb(newest, &rgb, &w, &h) || w != 640 || h != 480) {
        f->check(false, "a 640 x 480 frame was dumped", 0);
        rgb.assign(640 * 480 * 3, 0);
    }
    for (const auto& e : std::filesystem::directory_iterator(f->dir)) std::filesystem::remove(e.path());
    return rgb;
}

// Removes the folder, prints the findings and ends the process: status 0
// and "frames checked" when every check passed, else 1 and "frames differ".
[[noreturn]] inline void finishGxFrames(GxFrames* f) {
    std::filesystem::remove_all(f->dir);
    fprintf(stderr, "%s%s\n", f->why.c_str(), f->ok ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(f->ok ? 0 : 1);
}
