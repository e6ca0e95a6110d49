// The cost of one mirror over a frame of the demo level, through the GX back
// end headless: the demo hall seen from its south-west corner with the hero's
// figure (which casts its shadow map in both) drawn and presented without
// the mirror pane and with it. BM_MirrorFrameCost draws the two frames in
// turn and reports the ratio of their times (with / without) as the counter
// "ratio"; the other two give each frame on its own. All in wall time: a
// presented frame waits for GL's threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/host/host.h"
#include "render/gx/gx_backend.h"
#include "runtime/imports/runtimeimports.h"
#include "system/hooks.h"
#include "tests/support/mirror_scene.h"

namespace {

bool ready() {
    static int state = 0;
    if (state) return state > 0;
    // The demo disc is built beside the benchmarks' folder.
    std::string& disc = hostOptions().discDir;
    if (!std::filesystem::exists(disc))
        disc = std::filesystem::path(disc).parent_path().parent_path().string() + "/disc";
    DVDInit();
    // The layers wired as the program wires them; the texture store's ARAM
    // heap made now when another benchmark started the back end without it.
    const bool started = rendgcInitialized;
    installSystemHooks();
    if (started) runtimeImports().initTextureHeap();
    static mirrorscene::Scene scene;
    state = mirrorscene::setUp(&scene) ? 1 : -1;
    return state > 0;
}

void frame(bool mirror) {
    mirrorscene::mirrorsOn = mirror;
    mirrorscene::drawFrame();
    CMini3D::toggle();
}

void BM_DemoFrame(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("GX back end did not start");
        return;
    }
    for (auto _ : state) frame(false);
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoFrameWithMirror(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("GX back end did not start");
        return;
    }
    for (auto _ : state) frame(true);
}
BENCHMARK(BM_DemoFrameWithMirror)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MirrorFrameCost(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("GX back end did not start");
        return;
    }
    using clock = std::chrono::steady_clock;
    double plain = 0, mirrored = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        frame(false);
        const auto t1 = clock::now();
        frame(true);
        const auto t2 = clock::now();
        plain += std::chrono::duration<double>(t1 - t0).count();
        mirrored += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = plain > 0 ? mirrored / plain : 0;
    state.counters["plain_ms"] = state.iterations() ? 1000 * plain / double(state.iterations()) : 0;
    state.counters["mirror_ms"] = state.iterations() ? 1000 * mirrored / double(state.iterations()) : 0;
}
BENCHMARK(BM_MirrorFrameCost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
