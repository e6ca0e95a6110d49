// Powerups per frame: one powerup of each of the 30 kinds placed along the
// play plane, stepped (clock and cone) and pickup-tested by the collision
// pass as the game does once a frame, with the hero standing by each in
// turn, beside the frame budget of 33.3 ms; and beside them the peer, the
// same frame's bare hero-distance tests alone. Then the whole frame as the
// game draws it, through the GX back end in wall time (each frame is
// presented, which waits for GL): the thirty set up from the demo disc (each
// kind's model, light and cone of light) in view, stepped, pickup-tested
// and drawn, beside the same frame's clear and present alone (the peer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/backend.h"
#include "characters/character/character.h"
#include "objects/powerup/powerup.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/files/strlist.h"
#include "world/collision/collisioninfo.h"

namespace {

constexpr double kFrameBudget = 1.0 / 30.0;

struct Row {
    std::vector<std::unique_ptr<CPowerup>> powerups;
    CCharacter hero;
    CCharacter* savedHero = nullptr;
    int savedCount = 0;
    Row() {
        for (int kind = 0; kind < kPowerupTypeCount; ++kind) {
            auto p = std::make_unique<CPowerup>();
            p->pickupType = kind;
            p->location.setPos(CVector(2.0f * float(kind), 0, 4));
            p->clock.reset(false);
            powerups.push_back(std::move(p));
        }
    }
    // The hero (a plain character: every test runs up to the hero's class)
    // stands by the powerup of the frame.
    void standBy(int frame) {
        hero.location.setPos(CVector(2.0f * float(frame % kPowerupTypeCount) + 0.5f, 0, 4));
        gHeroList[0] = &hero;
        gHeroCount = 1;
    }
};

Row& row() {
    static Row r;
    return r;
}

void reportBudget(benchmark::State& state) {
    state.counters["frameShare"] = benchmark::Counter(kFrameBudget * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct HeroScope {
    CCharacter* saved = gHeroList[0];
    int count = gHeroCount;
    ~HeroScope() {
        gHeroList[0] = saved;
        gHeroCount = count;
    }
};

void BM_ThirtyPowerupsPerFrame(benchmark::State& state) {
    HeroScope scope;
    Row& r = row();
    int frame = 0;
    for (auto _ : state) {
        r.standBy(frame++);
        CCollisionInfo q;
        for (auto& p : r.powerups) {
            p->process(float(kFrameBudget));
            benchmark::DoNotOptimize(p->collideWithMe(q));
        }
    }
    reportBudget(state);
}
BENCHMARK(BM_ThirtyPowerupsPerFrame);

// The peer: the same frame's hero-distance tests alone.
void BM_ThirtyHeroDistanceTests(benchmark::State& state) {
    HeroScope scope;
    Row& r = row();
    int frame = 0;
    for (auto _ : state) {
        r.standBy(frame++);
        int near = 0;
        for (auto& p : r.powerups) near += heroIsWithinDistance(p->location.pos(), CPowerup::kPickupDistance);
        benchmark::DoNotOptimize(near);
    }
    reportBudget(state);
}
BENCHMARK(BM_ThirtyHeroDistanceTests);

// The thirty set up from the disc on a 6 x 5 grid of the play plane in front
// of the view; null when the back end or a kind's model is missing.
std::vector<std::unique_ptr<CPowerup>>* drawnRow() {
    static std::vector<std::unique_ptr<CPowerup>> row;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!bench::startGxBackEnd("art")) return nullptr;
        for (int kind = 0; kind < kPowerupTypeCount; ++kind) {
            auto p = std::make_unique<CPowerup>();
            p->pickupType = kind;
            p->location.setPos(CVector(3.0f * float(kind % 6) - 7.5f, 4.5f * float(kind / 6) - 11.0f, 4));
            CStrList files;
            char error[256] = "";
            p->createStatus = kCreateStatusSetUp;
            if (!p->setup(error, files)) {
                row.clear();
                return nullptr;
            }
            row.push_back(std::move(p));
        }
    }
    return row.empty() ? nullptr : &row;
}

void beginFrame() {
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::clear(3);
    CMini3D::setViewPosition(CVector(0.0f, 0.0f, -26.0f));
    CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
}
void endFrame() {
    CMini3D::endScene();
    CMini3D::toggle();
}

void BM_ThirtyPowerupsDrawnInAFrame(benchmark::State& state) {
    HeroScope scope;
    std::vector<std::unique_ptr<CPowerup>>* row = drawnRow();
    if (!row) {
        state.SkipWithError("no GX back end or a powerup model missing from the disc");
        return;
    }
    frameSeconds = float(kFrameBudget);
    CCharacter hero;
    hero.location.setPos(CVector(0, -40, 4));  // out of every pickup's reach
    gHeroList[0] = &hero;
    gHeroCount = 1;
    int drawn = 0;
    for (auto _ : state) {
        beginFrame();
        drawn = 0;
        CCollisionInfo q;
        for (auto& p : *row) {
            p->process(float(kFrameBudget));
            benchmark::DoNotOptimize(p->collideWithMe(q));
            drawn += p->render();
        }
        endFrame();
    }
    state.counters["drawn"] = drawn;
    reportBudget(state);
}
BENCHMARK(BM_ThirtyPowerupsDrawnInAFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same frame's clear and present with nothing drawn.
void BM_EmptyFramePresented(benchmark::State& state) {
    if (!drawnRow()) {
        state.SkipWithError("no GX back end or a powerup model missing from the disc");
        return;
    }
    for (auto _ : state) {
        beginFrame();
        endFrame();
    }
    reportBudget(state);
}
BENCHMARK(BM_EmptyFramePresented)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
