// The demo mission's frame, headless: the whole frame (simulate, draw the
// game screen through the GX stand-in, present) beside the console's budget
// of 33.3 ms a frame, the simulation step alone, and the whole frame while
// the hero runs to and fro on the terrace firing its machine gun.
//
// The first run brings the program up as the entry does (disc, screen,
// start-up order, legal notice included), then readies the demo mission as a new game does
// and sets its frame loop up, without entering the loop: each iteration is
// one of its frames.
#include <benchmark/benchmark.h>

#include "characters/character/character.h"
#include "game/loop/game.h"
#include "game/loop/loopservices.h"
#include "game/mission/mission.h"
#include "game/views/gameview.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "render/gx/gx_backend.h"
#include "system/entry.h"
#include "system/hooks.h"

namespace {

constexpr double kConsoleFrameBudgetMs = 1000.0 / 30.0;

bool demoStarted = false;

void startDemoMission() {
    if (demoStarted) return;
    demoStarted = true;
    hostOptions().discDir = QUILLOR_BINARY_DIR "/disc";
    installSystemHooks();
    // As the entry does: the disc, the screen (which starts the auxiliary
    // memory afresh, whatever other benchmarks left there), the start-up.
    DVDInit();
    setupScreen();
    initGame();
    gGame->controllerPort[0] = 0;
    CGameServices* s = gameServices();
    s->loadMission("demo.msn");
    s->resetMission();
    gMainView->reset(gHeroList[0]);
    gGame->rebuildViewList();
    if (gHeroList[0]) gHeroList[0]->controllerPort = 0;
    s->setMenu(0);
    s->initScene();
    s->overlayInit();
    s->cacheGameTextures();
    s->doneCachingTextures(1);
    gGame->blankFrames = 0;
    gGame->initFrameTime();
    // The camera settles on the hero before anything is measured.
    for (int i = 0; i < 60; ++i) {
        gGame->simulate();
        gGame->renderGameScreen();
        s->present();
        gGame->computeFrameTime(0);
    }
}

void reportBudget(benchmark::State& state) {
    state.counters["budget_ms"] = kConsoleFrameBudgetMs;
}

void BM_DemoMissionFrame(benchmark::State& state) {
    startDemoMission();
    CGameServices* s = gameServices();
    for (auto _ : state) {
        gGame->simulate();
        gGame->renderGameScreen();
        s->present();
        gGame->computeFrameTime(0);
    }
    reportBudget(state);
}
BENCHMARK(BM_DemoMissionFrame)->Unit(benchmark::kMillisecond);

void BM_DemoMissionSimulate(benchmark::State& state) {
    startDemoMission();
    for (auto _ : state) gGame->simulate();
    reportBudget(state);
}
BENCHMARK(BM_DemoMissionSimulate)->Unit(benchmark::kMillisecond);

// The pad holds the trigger and the stick runs east and west by turns of a
// second, from the next presented frame on.
void BM_DemoHeroRunningAndFiring(benchmark::State& state) {
    startDemoMission();
    CGameServices* s = gameServices();
    const u64 from = hostPresentedFrameCount();
    std::string script;
    for (u64 f = 0; f < 40000; f += 60)
        script += std::to_string(from + f) + "-" + std::to_string(from + f + 29) + " pad0 stick=110,0 buttons=R\n" +
                  std::to_string(from + f + 30) + "-" + std::to_string(from + f + 59) +
                  " pad0 stick=-110,0 buttons=R\n";
    std::string error;
    if (!inputScriptParse(script, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        gGame->simulate();
        gGame->renderGameScreen();
        s->present();
        gGame->computeFrameTime(0);
    }
    inputScriptClear();
    reportBudget(state);
}
BENCHMARK(BM_DemoHeroRunningAndFiring)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
