// One frame of the demo level, headless: the scene's per-frame step and the
// actors' process list, then the whole scene drawn through the GX back end
// and the GL stand-in (pass order, draw lists, glows, fog, brightness) and
// presented, from the camera in the corridor that looks through two
// doorways into the hall and the courtyard. The time of a frame is reported
// in milliseconds beside the console's budget of 33.3 ms (a frame every
// second video retrace). The game's star sky stands in by the level's own
// background, as in the scene's frame tests: the demo disc lacks its
// textures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench/backend.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/memory/aram.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 30.0;

bool startScene() {
    static bool started = false, ok = false;
    if (started) return ok;
    started = true;
    ok = bench::startGxBackEnd("models");
    if (!ok) return false;
    SWorldImports imports = worldImports();
    imports.loadingProgress = SWorldImports().loadingProgress;
    imports.renderSky = [] {
        CMini3D::clear(41);
        gPortalSet->clear();
    };
    setWorldImports(imports);
    frameSeconds = 1.0f / 30.0f;
    char error[64] = "";
    gSet->load("levels\\demo.msn", error);
    gSet->initScene();
    return ok;
}

void BM_SceneFrameDemoLevel(benchmark::State& state) {
    if (!startScene()) {
        state.SkipWithError("the GX back end did not start");
        return;
    }
    CVector eye(0.0f, 3.5f, -26.0f);
    const CVector orient(0.05f, 0.0f, 0.0f);
    int polygons = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gPortalSet->processStreamingGeometry(0, &eye);
        gSet->process();
        gSet->processActors();
        gSet->setWindow(0.0f, 0.0f, 640.0f, 480.0f);
        gSet->setView(eye, orient, 18.0f, nullptr);
        const int before = CMini3D::polyCount;
        gSet->render();
        polygons = CMini3D::polyCount - before;
        CMini3D::endScene();
        CMini3D::toggle();
    }
    const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["frame_ms"] = total / double(state.iterations() ? state.iterations() : 1);
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_SceneFrameDemoLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
