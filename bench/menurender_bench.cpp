// The menu renderer: one front-end frame of a page change through the GX back
// end, with the demo disc's background, frames and title font, beside the
// 33.3 ms of a frame at 30 per second (wall time: GL draws as the lists
// arrive). Two changes: a list page to a dialog in its first half (three
// faint copies of each frame, the heaviest frame of a change) and one dialog
// to another with a prompt in its second half (frames morphing, rows and
// prompt typing in); and the dialog at rest.
#include <benchmark/benchmark.h>

#include "bench/backend.h"
#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "frontend/menu/menurender.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/screen.h"

namespace {

// The back end on the demo disc, its title font and quiet page sounds, once
// per program.
bool setUp(benchmark::State& state) {
    static bool done = false, ok = false;
    if (!done) {
        done = true;
        if (bench::startGxBackEnd("art/menuFrameBack.tex") && !gTitleFont) initFonts();
        ok = gTitleFont != nullptr;
        SMenuGame game = defaultMenuGame();
        game.startSfx = [](const char*) { return 0; };
        setMenuGame(game);
        inTheGame = 0;
    }
    if (!ok) state.SkipWithError("the GX back end or the title font did not start");
    return ok;
}

// Opens from (at rest, drawn once) then to, and draws frames of the change
// at point t.
void frames(benchmark::State& state, int from, int to, float t, bool moving) {
    if (!setUp(state)) return;
    setMenu(from);
    inTransition = 0;
    renderMenu();
    setMenu(to);
    for (auto _ : state) {
        inTransition = moving ? 1 : 0;
        frameTrans.value = t;
        CMini3D::beginScene();
        CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
        CMini3D::clear(11);
        renderMenu();
        CMini3D::endScene();
    }
    setMenu(MENU_NONE);
}

void BM_MenuFrameListToDialog(benchmark::State& state) { frames(state, MENU_MAIN, MENU_EXIT_PROFILE, 0.25f, true); }
BENCHMARK(BM_MenuFrameListToDialog)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MenuFrameDialogToDialog(benchmark::State& state) {
    frames(state, MENU_FILE_OPTIONS, MENU_NEW_GAME, 0.75f, true);
}
BENCHMARK(BM_MenuFrameDialogToDialog)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MenuFrameDialogAtRest(benchmark::State& state) { frames(state, MENU_FILE_OPTIONS, MENU_NEW_GAME, 1.0f, false); }
BENCHMARK(BM_MenuFrameDialogAtRest)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
