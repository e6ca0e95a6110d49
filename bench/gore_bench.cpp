// The gore, headless through the GX back end: one frame with a full ring of
// 1024 splats, 32 growing pools and 200 droplets in flight, stepped
// (CGore::process) and drawn (both passes), finished and presented, beside
// the console's budget of 33.3 ms a frame. Then the splats alone: the ring
// handed over in the gore's one polygon list against the same splats handed
// over one polygon list each, in turn within one iteration so that both see
// the same machine load; the counters give both times and their ratio.
//
// The gore's rays meet a flat floor at y = 0 through the world record's
// collision seam, so the ring fills the same way every run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "bench/backend.h"
#include "effects/gore/gore.h"
#include "platform/gx/gx.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/memory/aram.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 30.0;

bool floorOnly(CCollisionInfo& q) {
    if (q.kind != kCollisionRay) return false;
    const float a = q.rayStart.y, b = q.rayEnd.y;
    if (a < 0.0f || b > 0.0f || a == b) return false;
    const float t = a / (a - b);
    q.updateIntersectT(t);
    q.hitPoint = q.rayStart + (q.rayEnd - q.rayStart) * t;
    q.hitNormal = CVector(0, 1, 0);
    q.hitRoom = 0;
    q.hitRoomPart = 0;
    return true;
}

void beginView() {
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::setNearFarClippingPlane(0.25f, 500.0f);
    CMini3D::setFocalLength(18.0f);
    CMini3D::setViewPosition(CVector(0.0f, 30.0f, -40.0f));
    CMini3D::setViewOrientation(CVector(0.6f, 0.0f, 0.0f));
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    CMini3D::clear(3);
}
void endView() {
    CMini3D::endScene();
    GXDrawDone();
    CMini3D::toggle();
}

// The full ring on a 32 x 32 grid, 32 pools, 200 droplets thrown up.
bool fillGore() {
    if (!bench::startGxBackEnd("art")) return false;
    SWorldImports w = worldImports();
    w.levelCollision = floorOnly;
    w.sceneCollision = floorOnly;
    setWorldImports(w);
    srand(20261227);
    CGore& g = *gGore;
    g.init();
    g.reset();
    for (int i = 0; g.splatCount < kMaxSplats && i < 4 * kMaxSplats; ++i) {
        CVector p(float(i % 32) * 1.5f - 24.0f, 0.0f, float((i / 32) % 32) * 1.5f - 24.0f), n(0, 1, 0);
        g.createBloodSplat(&p, &n, kSplatSpray, kBloodRed);
    }
    for (int i = 0; i < kMaxBloodPools; ++i) {
        CVector p(float(i % 8) * 6.0f - 21.0f, 2.0f, float(i / 8) * 6.0f - 9.0f);
        g.createBloodPool(&p, kBloodRed);
    }
    CVector from(0, 8, 0);
    for (int i = 0; i < kBloodParticlePoolSize / 20; ++i) g.createBloodGlobs(&from, nullptr, 20, kBloodRed);
    frameSeconds = 1.0f / 30.0f;
    return true;
}

// Keeps every pool growing and every droplet flying, frame after frame.
void keepBusy(CGore& g) {
    for (int i = 0; i < kMaxBloodPools; ++i) g.poolTimer[i] = 1.0f;
    CVector from(0, 8, 0);
    for (CBloodParticle& p : g.bloodParticleList)
        if (p.life < 1.0f) p.create(&from, nullptr, 5.0f);
    g.maxBloodParticleTimer = 5.0f;
}

void BM_GoreFrameFullRingPoolsAndDroplets(benchmark::State& state) {
    if (!fillGore()) {
        state.SkipWithError("the GX back end did not start");
        return;
    }
    CGore& g = *gGore;
    double stepping = 0;
    for (auto _ : state) {
        keepBusy(g);
        const auto start = std::chrono::steady_clock::now();
        g.process();
        stepping += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        beginView();
        g.render();
        g.renderTransparent();
        endView();
    }
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["splats"] = g.splatCount;
    state.counters["step_ms"] = stepping / n;
    state.counters["budget_ms"] = kBudgetMs;
    g.reset();
}
BENCHMARK(BM_GoreFrameFullRingPoolsAndDroplets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The peer: every splat of the ring its own polygon list.
void drawOneListEachSplat(const CGore& g) {
    unsigned short faces[6] = {0, 1, 2, 0, 2, 3};
    auto* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(4));
    for (int i = 0; i < g.splatCount; ++i) {
        const SSplat& s = g.splatList[i];
        for (int c = 0; c < 4; ++c) v[c] = {s.x[c], s.y[c], s.z[c], 0, s.color, 0, s.u[c], s.v[c]};
        CMini3D::polyList(v, 4, faces, 2);
    }
}

void BM_SplatRingOneListAgainstOneListPerSplat(benchmark::State& state) {
    if (!fillGore()) {
        state.SkipWithError("the GX back end did not start");
        return;
    }
    CGore& g = *gGore;
    // The splats alone: no pools, no droplets, no pieces.
    g.poolVertexCount = g.poolFaceCount = 0;
    auto timed = [&g](auto&& draw) {
        const auto start = std::chrono::steady_clock::now();
        beginView();
        CMini3D::texture(&g.splatTexture, 0);
        CMini3D::enableBlend();
        CMini3D::setPolyType(0x40);
        draw();
        CMini3D::setPolyType(0xC0);
        CMini3D::disableBlend();
        endView();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (int i = 0; i < 3; ++i) timed([&] { g.render(); });  // shaders and texture in place
    double one = 0, each = 0;
    for (auto _ : state) {
        one += timed([&] { g.render(); });
        each += timed([&] { drawOneListEachSplat(g); });
    }
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["one_list_ms"] = one / n;
    state.counters["one_list_each_ms"] = each / n;
    state.counters["ratio"] = one > 0 ? each / one : 0;
    g.reset();
}
BENCHMARK(BM_SplatRingOneListAgainstOneListPerSplat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
