// The cost of the HDR glow over a frame of the demo level, headless through
// the GX back end: the scene seen from the hall's south end drawn, finished
// (GXDrawDone) and presented, once without the glow and once with it, in
// turn, so that both see the same machine load. The iteration time is the
// frame with the glow, in wall time; the counters give both frame times and
// their ratio. It runs with the texture copies drawn by GL and, as the peer,
// with them read back and converted on the processor. Beside it, the glow's
// floor: the frame without the glow followed by a bare-GL program drawing
// the glow's pixels (bench/bareglow.h), in turn with that frame alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string>

#include "bench/bareglow.h"
#include "bench/inturn.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/gx.h"
#include "platform/host/host.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/memory/aram.h"
#include "system/hooks.h"
#include "world/imports/worldimports.h"
#include "world/posteffects/hdr.h"
#include "world/scene/vorakset.h"

namespace {

// The demo disc of this build: build/disc beside the benchmark's folder.
bool mountDemoDisc() {
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    std::string dir(exe, size_t(n));
    dir = dir.substr(0, dir.rfind('/'));
    dir = dir.substr(0, dir.rfind('/')) + "/disc";
    hostOptions().discDir = dir;
    DVDInit();
    return true;
}

bool setUp() {
    static bool ready = false;
    if (ready) return true;
    if (!mountDemoDisc()) return false;
    installSystemHooks();  // the texture store's ARAM heap among them
    initTexture(1024);
    if (!gScratchMemory) initScratchMemory();
    if (!CMini3D::init() || CMini3D::setAcceleration() != 1) return false;
    char error[64] = "";
    gSet->load("levels\\demo.mis", error);
    SWorldImports imports = worldImports();
    imports.renderSky = SWorldImports().renderSky;  // the star sky's art is not on the demo disc
    setWorldImports(imports);
    gSet->setWindow(0, 0, 640, 480);
    gSet->setView(CVector(3.0f, 4.0f, -8.0f), CVector(0.1f, -0.25f, 0.0f), 18.0f, nullptr);
    ready = true;
    return true;
}

double frameSeconds(bool hdr) {
    gHDR->enableHDR = hdr ? 1 : 0;
    const auto start = std::chrono::steady_clock::now();
    CMini3D::beginScene();
    CMini3D::clear(3);
    gSet->render();
    CMini3D::endScene();
    GXDrawDone();
    CMini3D::toggle();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_HDRPassOverDemoFrame(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("the GX back end or the demo disc is missing");
        return;
    }
    // range(0) 1: texture copies drawn by GL (the default); 0: read back and
    // converted on the processor, as the peer.
    gxSetTextureCopiesOnGpu(state.range(0) != 0);
    for (int i = 0; i < 5; ++i) frameSeconds(i & 1);  // textures and shaders in place
    measureInTurn(
        state, "frame+HDR ms", [] { return frameSeconds(true); }, "frame ms", [] { return frameSeconds(false); },
        true);
    gHDR->enableHDR = 1;
    gxSetTextureCopiesOnGpu(true);
}
BENCHMARK(BM_HDRPassOverDemoFrame)
    ->ArgName("gpu_copies")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

// range(0) 0: each pass into a texture of its own; 1: as the stand-in draws
// them, with a copy after each pass.
void BM_BareGlGlowPassesAfterTheHDRFrame(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("the GX back end or the demo disc is missing");
        return;
    }
    static BareGlow bare;
    static bool throughCopies;
    throughCopies = state.range(0) != 0;
    for (int i = 0; i < 5; ++i) frameSeconds(false);
    bare.makeKeepingState();
    measureInTurn(
        state, "frame+floor ms",
        [] {
            const auto start = std::chrono::steady_clock::now();
            frameSeconds(false);
            bare.drawKeepingState(throughCopies);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        "frame ms", [] { return frameSeconds(false); }, true);
    bare.destroyKeepingState();
    gHDR->enableHDR = 1;
}
BENCHMARK(BM_BareGlGlowPassesAfterTheHDRFrame)
    ->ArgName("through_copies")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace
