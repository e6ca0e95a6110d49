// The demo disc's skinned figure (its skeleton and model built from their
// descriptions in data/ by the tools' writers): pose evaluations per second
// (sampling every bone of the walk at a frame, then every bone matrix),
// skinned vertices per second through the instance's own vertex skinning,
// and skinned vertices per second drawn through the GX stand-in.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "anim/model/defmodel.h"
#include "anim/model/instance.h"
#include "anim/skeletal/skeletal.h"
#include "anim/skeletal/skeleton.h"
#include "bench/skinned.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os.h"
#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/skbwriter.h"

namespace {

struct SFigure {
    CDeformableModelInstance instance;
    std::vector<SVertexBone> vertices;
    int walk = 0;
    bool ok = false;
};

// Loads the figure once through the package handlers.
SFigure& figure() {
    static SFigure f;
    static bool tried = false;
    if (tried) return f;
    tried = true;
    bfm::Model model;
    if (!loadSkinnedFromData("figure", &model)) return f;
    f.instance.setModelName("figure.dfm");
    f.instance.preCache();
    f.walk = f.instance.getSkeletonPtr()->findMotionByName("walk", true);
    for (const bfm::Packet& p : model.lods[0].packets)
        for (const bfm::Vertex& v : p.vertices) {
            SVertexBone s{};
            s.boneCount = int(v.bindings.size());
            for (int i = 0; i < s.boneCount; ++i)
                s.bones[i] = {v.bindings[size_t(i)].bone, v.bindings[size_t(i)].weight, v.bindings[size_t(i)].x,
                              v.bindings[size_t(i)].y, v.bindings[size_t(i)].z};
            s.nx = v.nx, s.ny = v.ny, s.nz = v.nz, s.u = v.u, s.v = v.v;
            f.vertices.push_back(s);
        }
    f.ok = true;
    return f;
}

void BM_FigurePoseEvaluations(benchmark::State& state) {
    SFigure& f = figure();
    if (!f.ok) {
        state.SkipWithError("the figure did not load");
        return;
    }
    float frame = 0.0f;
    for (auto _ : state) {
        f.instance.setToFrame(f.walk, frame, -1);
        benchmark::DoNotOptimize(f.instance.getBoneMatrixList());
        frame += 0.37f;
        if (frame > 30.0f) frame -= 30.0f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["poses/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FigurePoseEvaluations);

void BM_FigureSkinnedVertices(benchmark::State& state) {
    SFigure& f = figure();
    if (!f.ok) {
        state.SkipWithError("the figure did not load");
        return;
    }
    f.instance.setToFrame(f.walk, 4.0f, -1);
    SVertex out;
    for (auto _ : state)
        for (const SVertexBone& v : f.vertices) {
            f.instance.computeOneVertex(v, &out);
            benchmark::DoNotOptimize(out);
        }
    const double n = double(state.iterations()) * double(f.vertices.size());
    state.SetItemsProcessed(int64_t(n));
    state.counters["vertices/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FigureSkinnedVertices);

// Figures drawn per frame through the GX stand-in, each posed at its own
// frame of the walk, in wall time (the frame is presented, which waits for
// GL).
void BM_FigureSkinnedDraws(benchmark::State& state) {
    SFigure& f = figure();
    CMini3D::init();
    if (!f.ok || CMini3D::setAcceleration() != 1) {
        state.SkipWithError("no figure or no GX back end");
        return;
    }
    gDiffuseMapFlag = 0;
    const int count = int(state.range(0));
    for (auto _ : state) {
        CMini3D::beginScene();
        CMini3D::setWindow(0, 0, 640, 480);
        CMini3D::clear(3);
        CMini3D::setViewPosition(CVector(0.0f, 3.0f, -40.0f));
        CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
        CMini3D::selectWhiteTexture(0);
        for (int i = 0; i < count; ++i) {
            f.instance.setToFrame(f.walk, float(i % 30), -1);
            CMini3D::instance(CVector(0.0f, 0.1f * float(i), 0.0f),
                              CVector(float(i % 10) * 3.0f - 13.5f, float(i / 10) * 6.0f - 15.0f, 0.0f));
            f.instance.render(-1, nullptr);
            CMini3D::instanceRestore();
        }
        CMini3D::endScene();
        CMini3D::toggle();
    }
    const double n = double(state.iterations()) * count * double(f.vertices.size());
    state.SetItemsProcessed(int64_t(n));
    state.counters["vertices/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    gDiffuseMapFlag = 1;
    CMini3D::restoreVideoMode();
}
BENCHMARK(BM_FigureSkinnedDraws)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
