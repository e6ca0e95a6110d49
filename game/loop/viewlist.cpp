// The list of views the frame loop processes and renders: the main view
// always, the inset view while the inset window is shown, its window scaled
// from the 640 x 480 frame of insetRect to the screen.
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "runtime/base/screen.h"

void CGame::rebuildViewList() {
    gGameViewCount = 1;
    gGameViewList[0] = gMainView;
    gGameViewList[1] = nullptr;
    if (!insetShown) return;
    const float sx = float(PIXX) / 640.0f, sy = float(PIXY) / 480.0f;
    gInsetView->setWindow(insetRect[0] * sx, insetRect[1] * sy, insetRect[2] * sx, insetRect[3] * sy);
    gGameViewList[gGameViewCount++] = gInsetView;
}
