// The arsenal's frame costs. Three drones choosing their targets among 512
// characters on the demo level's terrace (the search through the level's
// BSP, the nearest first, the sight ray) and a sonic blast (its area damage
// over the same characters) in one frame, beside the frame budget of
// 33.3 ms. And a full motion blur strip (64 edges, 128 triangles) drawn
// through the GX back end, beside a plain polygon list of the same
// vertices and triangles, measured in turn in wall time (ratio: the strip
// over the plain list).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "bench/demolevel.h"
#include "bench/inturn.h"
#include "characters/character/character.h"
#include "characters/drone/drone.h"
#include "characters/mainchar/mainchar.h"
#include "characters/motionblur/motionblur.h"
#include "characters/weapon/gun.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/memory/aram.h"
#include "world/level/portalset.h"

namespace {

constexpr int kCharacters = 512;
constexpr double kFrameBudget = 1.0 / 30.0;

// 512 characters on a 16 x 32 grid over the terrace's ground, three drones
// above its middle and a carried sonic cannon among them.
struct Terrace {
    std::vector<std::unique_ptr<CCharacter>> characters;
    CDrone drones[3];
    CCharacter carrier;
    CGun cannon;
    bool ready = false;
    Terrace() {
        if (!gScratchMemory) initScratchMemory();
        if (!bench::loadDemoLevel()) return;
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<CCharacter>();
            c->warpTo(CVector(31.5f + float(i % 16) * 3.0f, 0, -24.0f + float(i / 16)), CVector(0, 0, 0));
            CBoundingBox3D box;
            box.min = CVector(-0.5f, 0, -0.5f);
            box.max = CVector(0.5f, 5, 0.5f);
            c->setBoundingBox(box);
            c->insertIntoBsp();
            characters.push_back(std::move(c));
        }
        for (int i = 0; i < 3; ++i) {
            drones[i].droneType = i;  // the types' range (no effects are cached here)
            drones[i].range = 25;
            drones[i].warpTo(CVector(45.0f + 10.0f * float(i), 9, -8), CVector(0, 0, 0));
        }
        carrier.hitPoints = 100;
        carrier.warpTo(CVector(55, 0, -8), CVector(0, 0, 0));
        cannon.gunType = kGunSonic;
        cannon.startBeingCarried(&carrier);
        cannon.warpTo(CVector(55, 3, -8), CVector(0, 1.5707963f, 0));
        ready = true;
    }
};

Terrace& terrace() {
    static Terrace t;
    return t;
}

void BM_DroneTargetsAndSonicBlastPerFrame(benchmark::State& state) {
    Terrace& t = terrace();
    if (!t.ready) {
        state.SkipWithError("the demo level did not load");
        return;
    }
    CCharacter* const keptHero = gHeroList[0];
    gHeroList[0] = nullptr;
    int chosen = 0;
    for (auto _ : state) {
        for (CDrone& d : t.drones) {
            d.target = nullptr;
            d.retargetTimer = 0.0f;
            d.attackPoint = CVector(0, 5.6568f, -5.6568f);
            d.selectTarget(kFrameBudget);
            chosen += d.target != nullptr;
        }
        gSonicBlast = 0;
        t.cannon.thresholdReached = 1;
        t.cannon.sonicReleaseTrigger();
        benchmark::DoNotOptimize(chosen);
    }
    gSonicBlast = 0;
    gHeroList[0] = keptHero;
    state.counters["targets"] = double(chosen) / double(state.iterations());
    state.counters["frameShare"] = benchmark::Counter(kFrameBudget * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DroneTargetsAndSonicBlastPerFrame);

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_BlurStripBesidePlainPolyList(benchmark::State& state) {
    if (APImode != 1 && !CMini3D::setAcceleration()) {
        state.SkipWithError("the GX back end did not start");
        return;
    }
    CMini3D::init();
    CMini3D::setValidStates();
    CMotionBlurStrip strip;
    strip.reset(0xFFFFFFFFu, 2400.0f);
    for (int i = 0; i < 64; ++i)
        strip.addVertices(CVector(float(i) * 0.1f - 3.2f, -1, 10), 1.0f, CVector(float(i) * 0.1f - 3.2f, 1, 10), 0.5f);
    std::vector<SD3DLVertex> plain(kBlurStripVertices);
    for (int i = 0; i < kBlurStripVertices; ++i) {
        const auto& v = strip.verts[i];
        plain[size_t(i)] = SD3DLVertex{v.position.x, v.position.y, v.position.z, 0,
                                       strip.colour | (unsigned(v.alpha) << 24), 0, 0.5f, 0.5f};
    }
    std::vector<unsigned short> indices(CMotionBlurStrip::indexList(), CMotionBlurStrip::indexList() + 384);
    int lists = 0;
    CMini3D::beginScene();
    auto flushNow = [&lists] {
        if (++lists % 256) return;
        CMini3D::endScene();
        CMini3D::toggle();
        CMini3D::beginScene();
    };
    measureInTurn(
        state, "strip ms",
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            strip.render();
            const double s = seconds(t0);
            flushNow();
            return s;
        },
        "polyList ms",
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            CMini3D::polyList(plain.data(), kBlurStripVertices, indices.data(), kBlurStripTriangles);
            const double s = seconds(t0);
            flushNow();
            return s;
        },
        true);
    CMini3D::endScene();
    CMini3D::toggle();
}
BENCHMARK(BM_BlurStripBesidePlainPolyList)->UseManualTime();

}  // namespace
