// The legal notice (see license_notice.h).
#include "system/screens/license_notice.h"

#include "platform/gx/gx.h"
#include "platform/os/os.h"
#include "render/gx/gx_backend.h"
#include "render/facade/mini3d.h"
#include "runtime/base/console.h"
#include "system/screens/romfont_text.h"

const char kLicenseText[] =
    "Quillor\n"
    "Copyright 2026 the Quillor authors.\n"
    "This program is free software under the MIT licence.";

namespace {

// The 640 x 480 screen as the frame buffer holds it: x scaled by 0.8, y by 0.9333.
constexpr int kFrameWidth = 512;
constexpr int kFrameHeight = 448;

// Black at the far depth, in one fill of the frame buffer.
void clearFrameDirect() { gxFillEfb(0, 0, kFrameWidth, kFrameHeight, 0xFF000000u, true, 0xFFFFFFu); }

// Advance of one glyph at the ROM font's current size and spacing.
int glyphAdvance(const char* c, const char** next) {
    s32 width = 0;
    *next = OSGetFontWidth(c, &width);
    if (*next == c) *next = c + 1;  // never stall on a character the font lacks
    return gROMFont.size * width / gROMFont.fontData->cellWidth + gROMFont.spacing;
}

// Presents the notice's frame, runs the idle check and takes the frame's time
// off what remains. A stall (a disc problem, say) shortens the notice by at
// most a quarter of a second per frame.
void presentNoticeFrame(u32* before, int* remaining) {
    APIDLLtoggle();
    idleCheck();
    const u32 now = getTime();
    u32 elapsed = (now - *before) / kTicksPerTimeUnit;
    if (elapsed > 16384) elapsed = 16384;
    *before = now;
    *remaining -= (int)elapsed;
}

}  // namespace

void displayLicenseMessage() {
    // The ROM font takes its buffer from the game heap on first use; without
    // it the notice still runs its three seconds, blank.
    gROMFont.load();
    const OSFontHeader* font = gROMFont.fontData;
    int remaining = 3 * 65536;  // three seconds in 1/65536-second units
    u32 before = getTime();
    while (remaining > 0) {
        clearFrameDirect();
        if (!font) {
            presentNoticeFrame(&before, &remaining);
            continue;
        }

        // Measure: the widest line and the line count.
        int widest = 0, lines = 1, width = 0;
        for (const char* c = kLicenseText; *c;) {
            if (*c == '\n') {
                lines += 1;
                width = 0;
                ++c;
                continue;
            }
            const char* next;
            width += glyphAdvance(c, &next);
            if (width > widest) widest = width;
            c = next;
        }
        const int lineStep = font->leading * gROMFont.size / font->cellWidth;
        int x = 320 - widest / 2;
        int y = 240 - lines * lineStep / 2;
        if (x < 100) x = 100;
        if (y < 100) y = 100;

        // Draw glyph by glyph at depth 10.
        const int savedBlend = CMini3D::blendFlag;
        CMini3D::enableBlend();
        int penX = x, penY = y;
        for (const char* c = kLicenseText; *c;) {
            if (*c == '\n') {
                penX = x;
                penY += lineStep;
                ++c;
                continue;
            }
            void* sheet = nullptr;
            s32 sheetX = 0, sheetY = 0, glyphWidth = 0;
            OSGetFontTexture(c, &sheet, &sheetX, &sheetY, &glyphWidth);
            selectSystemFont(sheet, gROMFont.fontData, 0);
            gROMFont.drawChar(penX, penY, 10, sheetX, sheetY);
            const char* next;
            penX += glyphAdvance(c, &next);
            c = next;
        }
        CMini3D::setDestBlend(0);
        if (!savedBlend) CMini3D::disableBlend();

        presentNoticeFrame(&before, &remaining);
    }
}
