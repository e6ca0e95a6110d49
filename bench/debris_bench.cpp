// The fire's particle kinds at full pools: one frame of 600 debris, 256
// chunks, 64 steam jets and 250 pieces of rubbish stepped and drawn through
// the GX back end, beside the frame budget of 33.3 ms; and the blended
// pass's 600 debris billboards queued in runs sorted by texture group beside
// the same billboards drawn as one polygon list each (the peer).
#include <benchmark/benchmark.h>

#include "bench/backend.h"
#include "effects/debris/debris.h"
#include "effects/fire/fire.h"
#include "effects/rubbish/rubbish.h"
#include "render/facade/mini3d.h"
#include "render/model/mesh.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"

namespace {

constexpr double kFrameBudget = 1.0 / 30.0;
// Billboard types spread over several texture groups, as impacts throw them.
constexpr int kTypes[] = {kDebrisFlak, kDebrisGuts, kDebrisFlame, kDebrisDust, kDebrisSpark, kDebrisSmoke,
                          kDebrisSmokePuff, kDebrisDustFall};

CMesh& chunkMesh() {
    static CMesh m;
    m.boundingBox.min = CVector(-0.5f, -0.5f, -0.5f);
    m.boundingBox.max = CVector(0.5f, 0.5f, 0.5f);
    return m;
}

// Full pools in front of the view at the origin looking down +z.
void fill() {
    gFire->reset();
    for (int i = 0; i < kDebrisSlots; ++i) {
        CVector at(float(i % 30) - 15.0f, float((i / 30) % 10), 10.0f + float(i / 30));
        launchDebris(&at, CVector(0, 0, 0), kTypes[i % 8], 0.5f, 0, 30.0f, 0xFFFFFFFFu, 0);
    }
    SDebrisPools& p = debrisPools();
    for (int i = 0; i < kChunkSlots; ++i) {
        CVector at(float(i % 16) - 8.0f, 2.0f, 12.0f + float(i / 16)), o(0, 0, 0), v(1, 4, 0);
        launchChunk(&at, &o, &chunkMesh(), nullptr, &v, 1.0f, 0, 0, 0);
    }
    for (int i = 0; i < kSteamJetSlots; ++i) {
        CSteamJet& s = p.steamJetList[i];
        s.position = CVector(float(i % 8) - 4.0f, 1.0f, 15.0f + float(i / 8));
        s.life = 30.0f;
        s.size = 1.0f;
        s.frameRate = 10.0f;
    }
}

bool ready(benchmark::State& state) {
    if (!bench::startGxBackEnd("art")) {
        state.SkipWithError("the GX back end does not start");
        return false;
    }
    CMini3D::setViewPosition(CVector(0, 0, 0));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    frameSeconds = float(kFrameBudget);
    return true;
}

void BM_DebrisFrameOfFullPools(benchmark::State& state) {
    if (!ready(state)) return;
    gRubbish->setCount(kMaxTrash);
    gRubbish->init();
    for (auto _ : state) {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        gRubbish->process(frameSeconds);
        gFire->process();
        CMini3D::beginScene();
        gFire->render();
        gRubbish->render();
        gFire->renderTransparent();
        CMini3D::endScene();
        benchmark::DoNotOptimize(debrisPools().debrisCount);
    }
    state.counters["frameShare"] = benchmark::Counter(kFrameBudget * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    gRubbish->setCount(0);
    gFire->reset();
}
BENCHMARK(BM_DebrisFrameOfFullPools)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 600 debris's billboards: sorted runs through the batch, or each
// billboard flushed on its own (one polygon list per billboard).
void drawBillboards(benchmark::State& state, bool listPerBillboard) {
    if (!ready(state)) return;
    fill();
    for (auto _ : state) {
        CMini3D::beginScene();
        if (listPerBillboard) {
            SDebrisPools& p = debrisPools();
            CMini3D::disableFog();
            CMini3D::enableBlend();
            for (int i = 0; i < p.debrisCount; ++i) {
                p.debrisList[i].render();
                gFire->flushBillboards();
            }
            CMini3D::disableBlend();
        } else {
            renderDebris();
        }
        CMini3D::endScene();
    }
    gFire->reset();
}

void BM_DebrisBillboardsSortedRuns(benchmark::State& state) { drawBillboards(state, false); }
BENCHMARK(BM_DebrisBillboardsSortedRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DebrisBillboardsListEach(benchmark::State& state) { drawBillboards(state, true); }
BENCHMARK(BM_DebrisBillboardsListEach)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
