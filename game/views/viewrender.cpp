// Drawing a game view: the scene through the view's camera, shaken, into its
// window; the rooms it saw and what it drew; the reticle and the window's
// one-pixel black frame.
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "world/actor/actor.h"
#include "world/scene/drawcounters.h"
#include "world/scene/vorakset.h"

// Draws one view between two readings of the running drawing counters and keeps the difference as
// that view's own share. The scene gets the window and camera before it renders, and the rooms are
// fetched afterwards because they belong to that pass. The counts must match, since the readings
// go into arrays sized by the view's constant.
static_assert(kGameViewRenderCounters == kDrawingCounterCount, "a view keeps every drawing counter");

namespace {
void readCounters(int* counters) { gameImports().readDrawingCounters(counters); }
}  // namespace

void CGameView::render() {
    gRenderView = this;
    int before[kGameViewRenderCounters];
    readCounters(before);

    gSet->setWindow(window[0], window[1], window[2], window[3]);

    float eyeScale, angleScale;
    if (gGame->letterboxMode) {
        eyeScale = 0.4f + scriptShake;
        angleScale = 0.6f + 0.2f * scriptShake;
    } else {
        eyeScale = 0.25f + scriptShake;
        angleScale = 0.4f + 0.2f * scriptShake;
    }
    // A longer lens magnifies the jitter, so it is scaled down to match: at focal length 48,
    // without letterbox or script shake, the eye scale drops from 0.25 to 0.125.
    if (focalLength > kDefaultFocalLength) {
        eyeScale *= kDefaultFocalLength / focalLength;
        angleScale *= kDefaultFocalLength / focalLength;
    }
    gSet->setView(position + shake * eyeScale, orient + shake * angleScale, focalLength, &visPosition);
    gSet->render();

    visibleRoomCount = gameImports().getVisibleRooms(visibleRooms, kGameViewMaxVisibleRooms);
    if (visibleRoomCount < 0) visibleRoomCount = 0;
    if (visibleRoomCount > kGameViewMaxVisibleRooms) visibleRoomCount = kGameViewMaxVisibleRooms;

    CVorakActor* hero = gameImports().hero(0);
    SHeroCameraState state;
    if (gameImports().heroCameraState(hero, &state) && state.heroMode != kHeroModeBoss && state.heroMode != kHeroModeFall)
        gameImports().renderReticle(hero);

    CMini3D::setARGB(0xFF000000u);
    // The far edges are inclusive, so a window from 0 to 640 is framed from 0 to 639.
    CMini3D::boxOutline((int)window[0], (int)window[1], (int)(window[2] - 1.0f), (int)(window[3] - 1.0f));

    gRenderView = gMainView;
    int after[kGameViewRenderCounters];
    readCounters(after);
    for (int i = 0; i < kGameViewRenderCounters; ++i) renderCounts[i] = after[i] - before[i];
}
