// Static-model draws through the GX stand-in, in wall time (each frame is
// presented, which waits for GL): one model of 2,000 triangles (a
// display-list packet of 16-bit packed vertices) drawn at 125 placements a
// frame, with the display list decoded once and drawn from its GL buffer,
// and decoded at every call as the peer (gxSetDisplayListCache(false)).
#if __has_include("render/facade/mini3d.h") && __has_include("render/gx/gx_backend.h") && __has_include("platform/gx/gx.h")
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/inturn.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/gx.h"
#include "platform/os/os.h"
#include "render/facade/mini3d.h"
#include "render/model/model.h"
#include "render/texture/texture.h"
#include "runtime/files/stream.h"
#include "runtime/math/vector.h"
#include "tools/lib/smbwriter.h"

namespace {

// A strip of 1,000 quads: 2,002 vertices, 2,000 triangles.
std::vector<uint8_t> stripModel() {
    smb::Model m;
    m.materials.resize(1);
    smb::Part p;
    p.name = "strip";
    for (int i = 0; i <= 1000; ++i) {
        const float x = -1.0f + 2.0f * float(i) / 1000.0f;
        p.vertices.push_back({x, -0.05f, 0, 0, 0, -1, float(i) / 1000.0f, 0});
        p.vertices.push_back({x, 0.05f, 0, 0, 0, -1, float(i) / 1000.0f, 1});
    }
    for (int i = 0; i < 1000; ++i) {
        const uint16_t a = uint16_t(2 * i), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
        for (uint16_t k : {a, c, b, b, c, d}) p.triangles.push_back(k);
    }
    m.parts = {p};
    return smb::writeModel(m);
}

struct StripScene {
    CModel model;
    bool ready = false;
};

// The model loaded once (and kept for the process), the GX back end up.
StripScene* stripScene() {
    static StripScene& scene = *new StripScene;
    if (scene.ready) return &scene;
    OSInit();
    DVDInit();
    CMini3D::init();
    if (CMini3D::setAcceleration() != 1) return nullptr;
    const std::vector<uint8_t> bytes = stripModel();
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    scene.model.loadHeader(in);
    scene.model.loadData(in);
    scene.ready = true;
    return &scene;
}

// One frame of the instances, presented (the present waits for the GL
// drawing); its wall time in seconds.
double drawFrame(StripScene& scene, int instances) {
    const auto start = std::chrono::steady_clock::now();
    gDiffuseMapFlag = 0;
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::clear(3);
    CMini3D::setViewPosition(CVector(0.0f, 0.0f, -30.0f));
    CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::selectWhiteTexture(0);
    for (int i = 0; i < instances; ++i) {
        const float x = float(i % 25) - 12.0f, y = float(i / 25) - 10.0f;
        CMini3D::instance(CVector(0.0f, 0.01f * float(i), 0.0f), CVector(x, y, 0.0f));
        scene.model.render(nullptr);
        CMini3D::instanceRestore();
    }
    CMini3D::endScene();
    CMini3D::toggle();
    gDiffuseMapFlag = 1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The instances drawn with the display list decoded once (range(1) 1) or
// decoded at every call (0), in wall time.
void BM_StaticModelDraws(benchmark::State& state) {
    StripScene* scene = stripScene();
    if (!scene) {
        state.SkipWithError("no GX back end");
        return;
    }
    const int instances = int(state.range(0));
    gxSetDisplayListCache(state.range(1) != 0);
    drawFrame(*scene, instances);
    for (auto _ : state) drawFrame(*scene, instances);
    gxSetDisplayListCache(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * instances);
    state.counters["triangles/s"] =
        benchmark::Counter(double(state.iterations()) * instances * 2000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StaticModelDraws)
    ->ArgNames({"instances", "cached"})
    ->Args({125, 1})
    ->Args({125, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Both in turn, frame by frame, so that both see the same machine load: the
// iteration time is the cached frame's; ratio is how many times faster it is
// than the frame that decodes the list at every call.
void BM_StaticModelDrawsCachedVsDecoded(benchmark::State& state) {
    StripScene* scene = stripScene();
    if (!scene) {
        state.SkipWithError("no GX back end");
        return;
    }
    const int instances = int(state.range(0));
    drawFrame(*scene, instances);
    measureInTurn(
        state, "cached ms",
        [&] {
            gxSetDisplayListCache(true);
            return drawFrame(*scene, instances);
        },
        "decoded ms",
        [&] {
            gxSetDisplayListCache(false);
            return drawFrame(*scene, instances);
        },
        false);
    gxSetDisplayListCache(true);
}
BENCHMARK(BM_StaticModelDrawsCachedVsDecoded)
    ->ArgName("instances")
    ->Arg(125)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace
#endif
