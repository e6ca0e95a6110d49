// The particle effects, headless through the GX back end: 64 live effects of
// five systems each, 3000 particles alive among them (the whole pool),
// stepped (processEffects) and drawn (both passes), finished (GXDrawDone)
// and presented, reported in milliseconds beside the console's budget of
// 33.3 ms a frame. Then the drawing alone, the same 3000 particles handed
// over in the quad builder's batches of a thousand triangles against the
// same quads handed over one polygon list each, in turn within one
// iteration so that both see the same machine load; the counters give both
// times and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/backend.h"
#include "effects/particles/effect.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/gx.h"
#include "platform/host/host.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/memory/aram.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 30.0;

bool startBackEnd() { return bench::startGxBackEnd("art"); }

void beginView() {
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::setNearFarClippingPlane(0.25f, 500.0f);
    CMini3D::setFocalLength(18.0f);
    CMini3D::setViewPosition(CVector(0.0f, 0.0f, -40.0f));
    CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::clear(3);
}

void endView() {
    CMini3D::endScene();
    GXDrawDone();
    CMini3D::toggle();
}

// One cached effect of five small systems emitting 10 particles a second
// that live 0.9375 s: 64 of them keep the pool's 3000 particles alive.
void cacheBusyEffect() {
    CEffectInfo& e = effectInfoCache[0];
    e.reset();
    snprintf(e.name, sizeof e.name, "busy.fx");
    e.systemCount = kMaxEffectSystems;
    for (int i = 0; i < kMaxEffectSystems; ++i) {
        SPtclSysInfo& s = e.systems[i];
        snprintf(s.texture.name, sizeof s.texture.name, "glow.tif");
        s.ShapeType = kShapeSphereVolume;
        s.ShapeSize = CVector(1.0f, 1.0f, 1.0f);
        s.Rate = 10.0f;
        s.Life = 0.9375f;
        s.Speed = 2.0f;
        s.SpinVar = 1.0f;
        s.StartSize = 0.3f;
        s.EndSize = 0.1f;
        s.BlendMode = i % 2;
        s.slam();
    }
    e.renderBeforeHDR = 1;
}

int liveParticles() {
    int live = 0;
    for (const CEffect& e : effectList)
        for (int i = 0; i < e.systemCount; ++i) live += e.systems[i].liveCount;
    return live;
}

void startSixtyFour() {
    resetEffectCache();
    srand(20261227);
    cacheBusyEffect();
    for (int i = 0; i < kMaxEffects; ++i) {
        const CVector at(float(i % 8) * 4.0f - 14.0f, float(i / 8) * 3.0f - 10.0f, 0.0f);
        startEffect("busy.fx", at, CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.0f);
    }
    frameSeconds = 1.0f / 30.0f;
    for (int i = 0; i < 60; ++i) processEffects();  // a steady crowd
}

void BM_SixtyFourEffectsSteppedAndDrawn(benchmark::State& state) {
    if (!startBackEnd()) {
        state.SkipWithError("the GX back end did not start");
        return;
    }
    startSixtyFour();
    double live = 0, stepping = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        processEffects();
        stepping += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        live += liveParticles();
        beginView();
        renderEffects();
        renderEffectsPostHDR();
        endView();
    }
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["live_particles"] = live / n;
    state.counters["step_ms"] = stepping / n;
    state.counters["budget_ms"] = kBudgetMs;
    resetEffectCache();
}
BENCHMARK(BM_SixtyFourEffectsSteppedAndDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The peer: the same camera-facing quads, one polygon list per particle.
void drawOneListEach(const CParticleSystem& s) {
    CVector a, b;
    billboardAxes(&a, &b);
    SD3DLVertex* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(4));
    unsigned short faces[6] = {3, 2, 1, 3, 1, 0};
    for (const CParticle* p = s.particles; p; p = p->next) {
        billboardCorners(*p, a, b, 0.0f, 1.0f, v);
        CMini3D::polyList(v, 4, faces, 2);
    }
}

void BM_QuadBatchesAgainstOneListPerParticle(benchmark::State& state) {
    if (!startBackEnd()) {
        state.SkipWithError("the GX back end did not start");
        return;
    }
    // The 3000 particles in one free system.
    resetEffectCache();
    srand(20261227);
    SPtclSysInfo info;
    info.reset();
    snprintf(info.texture.name, sizeof info.texture.name, "glow.tif");
    info.ShapeType = kShapeBox;
    info.AttachFlag = false;
    info.ShapeSize = CVector(14.0f, 10.0f, 1.0f);
    info.StartSize = info.EndSize = 0.3f;
    info.SpinVar = 1.0f;
    CParticleSystem system;
    system.create(&info, 1);
    system.info.AttachFlag = false;
    for (int i = 0; i < kMaxParticles; ++i) system.emitOneParticle();
    auto timed = [&info](auto&& draw) {
        const auto start = std::chrono::steady_clock::now();
        beginView();
        CMini3D::enableBlend();
        CMini3D::setPolyType(0x40);
        CMini3D::texture(&info.texture, 0);
        draw();
        CMini3D::disableBlend();
        CMini3D::setPolyType(0xC0);
        endView();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (int i = 0; i < 3; ++i) timed([&] { system.render(); });  // shaders and texture in place
    double batched = 0, single = 0;
    for (auto _ : state) {
        batched += timed([&] { system.render(); });
        single += timed([&] { drawOneListEach(system); });
    }
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["batched_ms"] = batched / n;
    state.counters["one_list_each_ms"] = single / n;
    state.counters["ratio"] = batched > 0 ? single / batched : 0;
    system.reset();
}
BENCHMARK(BM_QuadBatchesAgainstOneListPerParticle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
