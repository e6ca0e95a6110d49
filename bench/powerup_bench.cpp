// Powerups per frame: one powerup of each of the 30 kinds placed along the
// play plane, stepped (clock and cone) and pickup-tested by the collision
// pass as the game does once a frame, with the hero standing by each in
// turn, beside the frame budget of 33.3 ms; and beside them the peer, the
// same frame's bare hero-distance tests alone. Drawing is not measured here
// (it needs the renderer of a running game).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "characters/character/character.h"
#include "objects/powerup/powerup.h"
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

}  // namespace
