// Frames drawn by the game's software rasteriser (no GX frame exists then):
// shown in the window and saved with --dump-frames like any presented frame.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gx/gx.h"
#include "platform/gx/gx_internal.h"
#include "platform/host/host.h"
#include "platform/vi/vi.h"

namespace {
const u32* framePixels = nullptr;
u32 frameWidth = 0, frameHeight = 0;

// Present hook for the one software frame: 0x00RRGGBB words to 640 x 480 RGBA.
void presentSoftware(const void*, u32, u32) {
    static u8* screen = nullptr;
    if (!screen) screen = static_cast<u8*>(malloc(640 * 480 * 4));
    if (!screen || !framePixels) return;
    for (u32 y = 0; y < 480; ++y)
        for (u32 x = 0; x < 640; ++x) {
            u8* out = screen + (size_t(y) * 640 + x) * 4;
            const u32 p = (x < frameWidth && y < frameHeight) ? framePixels[size_t(y) * frameWidth + x] : 0;
            out[0] = u8(p >> 16);
            out[1] = u8(p >> 8);
            out[2] = u8(p);
            out[3] = 255;
        }
    const std::string& dir = hostOptions().dumpFramesDir;
    if (!dir.empty()) {
        char path[4096];
        snprintf(path, sizeof path, "%s/frame-%05llu.png", dir.c_str(),
                 static_cast<unsigned long long>(hostPresentedFrameCount()));
        if (!gxWritePNG(path, 640, 480, screen)) fprintf(stderr, "GX: could not write %s\n", path);
    }
    if (gxi::hasWindow()) gxi::showInWindow(screen);
}

alignas(32) u8 flipBuffer[640 * 2];
}  // namespace

void hostPresentSoftwareFrame(const u32* pixels, u32 width, u32 height) {
    framePixels = pixels;
    frameWidth = width;
    frameHeight = height;
    const HostPresentHook saved = hostGetPresentHook();
    hostSetPresentHook(presentSoftware);
    VISetBlack(FALSE);
    VISetNextFrameBuffer(flipBuffer);
    VIFlush();
    VIWaitForRetrace();
    hostSetPresentHook(saved);
    framePixels = nullptr;
}
