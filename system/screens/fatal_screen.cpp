// The fatal screen (see fatal_screen.h).
#include "system/screens/fatal_screen.h"

#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/files/message.h"

namespace {
// Centred text for the bad-disc case; it passes through messageLookup before it is drawn.
const char kBadDiskText[] =
    "There's a problem with the disc you're using.\nIt may be dirty or damaged.";
}  // namespace

void showFatalScreen(const char* message, const char* file, int line, bool badDisk) {
    // A fatal report can arrive in the middle of a frame, so that frame is closed and presented
    // before the loop begins scenes of its own.
    CMini3D::endScene();
    CMini3D::toggle();
    for (int frame = 0; frame < 3; ++frame) {
        CMini3D::beginScene();
        CMini3D::clear(3);
        CMini3D::setWindow(0, 0, (float)PIXX, (float)PIXY);
        if (gMediumFont && badDisk) {
            gMediumFont->drawTextC(PIXX / 2, PIXY / 2, 0xFFFFFFFFu, 0, messageLookup(kBadDiskText));
        } else if (gMediumFont) {
            gMediumFont->drawTextF(30, PIXY / 2, 0xFFFFFFFFu, 0, "FATAL ERROR:\n%s\n%s %d", message, file,
                                   line);
        }
        // Flushed before endScene, so that the text belongs to the frame toggle presents.
        flushAllFonts();
        CMini3D::endScene();
        CMini3D::toggle();
    }
}
