// The loading screen's picture, text and progress bar.
#include "frontend/loading/levelindicator.h"

#include <algorithm>
#include <cstdio>

#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/message.h"

// Draws the loading picture, the "Loading..." text and a progress bar while other code loads. A
// start call sets the stage total, picks the picture by mission name and shows it; each update
// then adds a stage and presents the screen, until done clears active and later updates return at
// once. The picture name and start time sit in file-level variables, so one loading screen runs at
// a time.
CLevelIndicator ourLevelIndicator;
CLevelIndicator* gLevelIndicator = &ourLevelIndicator;

namespace {

constexpr const char* kFallbackImage = "menu_background_ingame.tif";
constexpr int kPresentsPerUpdate = 10;
constexpr double kTicksPerSecond = 1180000.0;

char image[kLoadingImageNameSize] = "";
u32 startTime = 0;

// The tick count is divided by 1180000, so 2360000 ticks read as 2.0 seconds.
double secondsSinceStart() { return double(getTime() - startTime) / kTicksPerSecond; }

}  // namespace

const char* CLevelIndicator::imageFilename() { return image; }

// The fallback is written first, so every exit leaves a usable name in out.
void CLevelIndicator::chooseImage(const char* mission, char* out) {
    snprintf(out, kLoadingImageNameSize, "%s", kFallbackImage);
    if (!mission) return;
    // The name routines fill buffers of kFileNameSize; the picture's name
    // takes what fits of the mission's base name.
    char full[kFileNameSize], split[kFileNameSize] = "";
    snprintf(full, sizeof full, "%s", mission);
    splitFilename(full, nullptr, nullptr, split, nullptr);
    // Sixteen bytes are held back for the prefix and extension: 11 + at most 47 + 4 characters and
    // the final 0 make 63 of 64.
    char base[kLoadingImageNameSize - 16];
    snprintf(base, sizeof base, "%s", split);
    for (const char* format : {"loadscreen_%s.tif", "loadscreen_%s.tex"}) {
        char name[kLoadingImageNameSize];
        snprintf(name, sizeof name, format, base);
        // A length below 1 counts as no picture, so an empty file is passed over too.
        if (dosFileLength("art", name) >= 1) {
            snprintf(out, kLoadingImageNameSize, "%s", name);
            return;
        }
    }
}

void CLevelIndicator::start(int stages, const char* mission) {
    count = 0;
    total = stages;
    active = 1;
    debugPrintf("LOADBAR: Started\n");
    startTime = getTime();
    chooseImage(mission, image);
    gGame->displayBitmap(image, 0.1f);
}

void CLevelIndicator::update(const char* stage, int) {
    if (!active) return;
    debugPrintf("LOADBAR: Updated to '%s' at %.1f seconds\n", stage ? stage : "", secondsSinceStart());
    // Extra reports beyond the expected total leave the bar full instead of running past its end.
    count = std::min(count + 1, total);
    for (int frame = 0; frame < kPresentsPerUpdate; ++frame) {
        CMini3D::beginScene();
        CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
        if (refreshLevelInd) {
            gGame->displayBitmap(image, 0.1f);
            refreshLevelInd = 0;
        }
        if (gTitleFont) {
            // The title font is shared, so its scale is put back after the text.
            const float saved = gTitleFont->scale;
            gTitleFont->setScale(0.55f * float(PIXX) / 640.0f);
            gTitleFont->drawText(gGame->getSafeAreaBorderX(), gGame->getSafeAreaBorderY(), 0xFFFFFFFFu, 0xFF000000u,
                                 messageLookup("Loading..."));
            gTitleFont->flush();
            gTitleFont->setScale(saved);
        }
        const int W = gGame->getSafeAreaSizeX();
        const int x0 = (PIXX - W) / 2, h = 6 * PIXY / 480;
        const int y0 = PIXY - gGame->getSafeAreaBorderY() - h;
        CMini3D::setARGB(0xFF6E695Au);
        CMini3D::boxFill(x0 - 1, y0 - 2, x0 + W + 1, y0 + h + 2);
        CMini3D::setARGB(0xFFDCD2B4u);
        // With count 3, total 12 and W 600 the bar is 150 pixels long; the test keeps a zero total
        // from dividing.
        if (total > 0) CMini3D::boxFill(x0, y0, x0 + count * W / total, y0 + h);
        CMini3D::endScene();
        CMini3D::toggle();
    }
}

void CLevelIndicator::done() {
    active = 0;
    debugPrintf("LOADBAR: Finished, used %d calls, %.1f seconds\n", count, secondsSinceStart());
}
