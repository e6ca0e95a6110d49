// Static-model draws per second through the GX stand-in: one model of 2,000
// triangles (a display-list packet of 16-bit packed vertices) drawn at 500
// placements per frame. Builds once the facade and the GX back end are in
// the tree.
#if __has_include("render/facade/mini3d.h") && __has_include("render/gx/gx_backend.h") && __has_include("platform/gx/gx.h")
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/dvd/dvd.h"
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

void BM_StaticModelDraws(benchmark::State& state) {
    OSInit();
    DVDInit();
    CMini3D::init();
    if (CMini3D::setAcceleration() != 1) {
        state.SkipWithError("no GX back end");
        return;
    }
    const std::vector<uint8_t> bytes = stripModel();
    CModel model;
    {
        CInStreamMemory in(bytes.data(), int(bytes.size()));
        model.loadHeader(in);
        model.loadData(in);
    }
    gDiffuseMapFlag = 0;
    const int instances = int(state.range(0));
    for (auto _ : state) {
        CMini3D::beginScene();
        CMini3D::setWindow(0, 0, 640, 480);
        CMini3D::clear(3);
        CMini3D::setViewPosition(CVector(0.0f, 0.0f, -30.0f));
        CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
        CMini3D::selectWhiteTexture(0);
        for (int i = 0; i < instances; ++i) {
            const float x = float(i % 25) - 12.0f, y = float(i / 25) - 10.0f;
            CMini3D::instance(CVector(0.0f, 0.01f * float(i), 0.0f), CVector(x, y, 0.0f));
            model.render(nullptr);
            CMini3D::instanceRestore();
        }
        CMini3D::endScene();
        CMini3D::toggle();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * instances);
    state.counters["triangles/s"] =
        benchmark::Counter(double(state.iterations()) * instances * 2000.0, benchmark::Counter::kIsRate);
    gDiffuseMapFlag = 1;
    model.freeMemory();
    CMini3D::restoreVideoMode();
}
BENCHMARK(BM_StaticModelDraws)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
