// Polygon-list submission through the facade to the GX back end (vertices
// per second, in wall time: GL draws as the lists arrive) and the software
// rasteriser (pixels per second).
#include <benchmark/benchmark.h>

#include <vector>

#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"

namespace {

// A grid of (n + 1) x (n + 1) lit vertices facing the camera, 2 n^2 triangles.
struct Grid {
    std::vector<SVertex> v;
    std::vector<unsigned short> idx;
    int triangles = 0;
    explicit Grid(int n) {
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                v.push_back(SVertex{(float)x / n * 8 - 4, (float)y / n * 6 - 3, 10, 0, 0, -1, (float)x / n, (float)y / n});
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                unsigned short a = (unsigned short)(y * (n + 1) + x), b = (unsigned short)(a + 1),
                               c = (unsigned short)(a + n + 1), d = (unsigned short)(c + 1);
                const unsigned short t[6] = {a, c, b, b, c, d};
                idx.insert(idx.end(), t, t + 6);
                triangles += 2;
            }
    }
};

void BM_PolyListToGX(benchmark::State& state) {
    if (APImode != 1 && !CMini3D::setAcceleration()) {
        state.SkipWithError("the GX back end did not start");
        return;
    }
    CMini3D::init();
    CMini3D::setValidStates();
    Grid grid((int)state.range(0));
    int lists = 0;
    CMini3D::beginScene();
    for (auto _ : state) {
        CMini3D::polyList(grid.v.data(), (int)grid.v.size(), grid.idx.data(), grid.triangles);
        if (++lists % 256 == 0) {
            state.PauseTiming();
            CMini3D::endScene();
            CMini3D::toggle();
            CMini3D::beginScene();
            state.ResumeTiming();
        }
    }
    CMini3D::endScene();
    CMini3D::toggle();
    state.SetItemsProcessed(state.iterations() * (int64_t)grid.v.size());
    state.counters["vertices/s"] =
        benchmark::Counter((double)state.iterations() * (double)grid.v.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PolyListToGX)->Arg(8)->Arg(31)->UseRealTime();

// Software spans: one Gouraud-shaded, depth-tested triangle over half the
// screen, drawn straight through the scan converter.
void BM_SoftwareRaster(benchmark::State& state) {
    int savedMode = APImode;
    APImode = 0;
    CMini3D::init();
    CMini3D::setValidStates();
    CMini3D::cullMode = 2;
    gPolyFlag = (int)state.range(0);
    auto vert = [](float x, float y, float r) {
        STLVertex v{};
        v.sx = x;
        v.sy = y;
        v.z = 10;
        v.rhw = 0.1f;
        v.red = r;
        v.green = 1 - r;
        v.blue = 0.5f;
        v.alpha = 1;
        return v;
    };
    STLVertex a = vert(0, 0, 0), b = vert(640, 0, 1), c = vert(0, 480, 0.5f);
    for (auto _ : state) {
        CMini3D::clearZbuffer();
        CMini3D::drawPoly3(&a, &b, &c);
        benchmark::ClobberMemory();
    }
    const double pixels = 640.0 * 480.0 / 2.0;
    state.counters["pixels/s"] = benchmark::Counter((double)state.iterations() * pixels, benchmark::Counter::kIsRate);
    APImode = savedMode;
}
// 0x2C5: the facade's default lit polygon; 0x204: a 2D box.
BENCHMARK(BM_SoftwareRaster)->Arg(0x2C5)->Arg(0x204);

// The software polygon list: transform, light, clip test and rasterise.
void BM_SoftwarePolyList(benchmark::State& state) {
    int savedMode = APImode;
    APImode = 0;
    CMini3D::init();
    CMini3D::setValidStates();
    Grid grid(31);
    for (auto _ : state) {
        CMini3D::clear(3);
        CMini3D::polyList(grid.v.data(), (int)grid.v.size(), grid.idx.data(), grid.triangles);
    }
    state.counters["vertices/s"] =
        benchmark::Counter((double)state.iterations() * (double)grid.v.size(), benchmark::Counter::kIsRate);
    APImode = savedMode;
}
BENCHMARK(BM_SoftwarePolyList);

}  // namespace
