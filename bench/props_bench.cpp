// The props in a frame, through the GX back end in wall time (each frame is
// presented, which waits for GL): four panes shattering at once (512 shards)
// processed and drawn, reported beside the console's budget of 33.3 ms; and
// a breakable prop of 256 parts (its whole look and 255 chunks) drawn in
// piece mode, its chunks as one batch, beside the same chunks drawn with a
// call each (the peer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/backend.h"
#include "objects/breakable/breakable.h"
#include "objects/glass/glass.h"
#include "render/facade/mini3d.h"
#include "render/model/model.h"
#include "runtime/base/frametime.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "tools/lib/smbwriter.h"
#include "world/scene/vorakset.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 30.0;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kPanes = 4;
constexpr int kParts = 256;

void setUp(CVorakActor& a) {
    CStrList files;
    char error[256] = "";
    a.createStatus = kCreateStatusSetUp;
    a.setup(error, files);
}

void beginFrame() {
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::clear(3);
    CMini3D::setViewPosition(CVector(0.0f, 2.0f, -12.0f));
    CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
}
void endFrame() {
    CMini3D::endScene();
    CMini3D::toggle();
}

void BM_FourPanesShatterInAFrame(benchmark::State& state) {
    if (!bench::startGxBackEnd("art")) {
        state.SkipWithError("no GX back end");
        return;
    }
    frameSeconds = kFrame;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CGlass> panes(kPanes);
        for (int i = 0; i < kPanes; ++i) {
            snprintf(panes[i].name, sizeof panes[i].name, "pane%d", i);
            panes[i].location.setPos(CVector(-6.0f + 4.0f * float(i), 0, 0));
            setUp(panes[i]);
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        beginFrame();
        for (CGlass& p : panes) p.shatter(nullptr);
        for (CGlass& p : panes) p.process(kFrame);
        for (CGlass& p : panes) p.renderTransparent();
        endFrame();
        const auto t1 = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::milli>(t1 - t0).count();
        ++frames;
        state.PauseTiming();
        panes.clear();
        state.ResumeTiming();
    }
    state.counters["frame_ms"] = total / frames;
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["budget_share"] = total / frames / kBudgetMs;
}
BENCHMARK(BM_FourPanesShatterInAFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A prop of 256 small boxes in a grid, its own state part first.
CBreakable& heap() {
    static CBreakable* prop = nullptr;
    if (prop) return *prop;
    smb::Model m;
    m.materials.resize(1);
    smb::Part whole;
    whole.name = "heap_intact";
    smb::addBox(whole, -8, 0, -0.1f, 8, 16, 0.1f);
    m.parts.push_back(whole);
    for (int i = 0; i < kParts - 1; ++i) {
        smb::Part p;
        p.name = "bit" + std::to_string(i);
        const float x = -8.0f + float(i % 16), y = float(i / 16);
        smb::addBox(p, x, y, -0.4f, x + 0.8f, y + 0.8f, 0.4f);
        m.parts.push_back(p);
    }
    const std::vector<uint8_t> bytes = smb::writeModel(m);
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    packageHandler__smf(0x5F736D66, "heap256.smf", in);
    prop = new CBreakable;
    snprintf(prop->name, sizeof prop->name, "heap");
    prop->model.setModelName("heap256.smf");
    prop->breakByPiece = 1;
    setUp(*prop);
    return *prop;
}

void BM_PropPartsInOneBatch(benchmark::State& state) {
    if (!bench::startGxBackEnd("art")) {
        state.SkipWithError("no GX back end");
        return;
    }
    CBreakable& prop = heap();
    for (auto _ : state) {
        beginFrame();
        prop.render();
        endFrame();
    }
}
BENCHMARK(BM_PropPartsInOneBatch)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PropPartsACallEach(benchmark::State& state) {
    if (!bench::startGxBackEnd("art")) {
        state.SkipWithError("no GX back end");
        return;
    }
    CBreakable& prop = heap();
    CModel* m = prop.model.getModelPtr();
    for (auto _ : state) {
        beginFrame();
        prop.instance();
        // The chunks the batch draws: every part but the first.
        for (int part = 1; part < m->partCount; ++part)
            if (prop.model.getPartStatus(part)) gSet->renderMesh(m->parts[part], m->getMaterial(part));
        prop.instanceRestore();
        endFrame();
    }
}
BENCHMARK(BM_PropPartsACallEach)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
