// Gun emplacement target searches: one search over 512 characters in range
// (the most the shared lists hold), beside the frame budget of 33.3 ms; once
// with every character in sight (the nearest is taken) and once with every
// one behind a wall (each prospect is tried nearest first and excluded, the
// worst a search can do). The scene's sight query is a stand-in that answers
// at once, so the figures are the search's own.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "characters/character/character.h"
#include "objects/imports/objectsimports.h"
#include "objects/turret/turret.h"
#include "world/collision/collisioninfo.h"

namespace {

constexpr double kFrameBudget = 1.0 / 30.0;

struct Crowd {
    std::vector<std::unique_ptr<CCharacter>> people;
    std::vector<CVorakActor*> found;
    CTurret turret;
    Crowd() {
        // A fixed scatter within 10 units (no generator: the same every run).
        for (int i = 0; i < CTurret::kMaxCandidates; ++i) {
            auto c = std::make_unique<CCharacter>();
            c->location.setPos(CVector(float((i * 37) % 13) - 6.0f, 0, float((i * 91) % 13) - 6.0f));
            c->computeDirMat();
            c->computeBoundsCenter();
            found.push_back(c.get());
            people.push_back(std::move(c));
        }
        turret.turretTargettingParam = 4;
        turret.range = 10.0f;
    }
};

Crowd& crowd() {
    static Crowd c;
    return c;
}

bool walls = false;

void search(benchmark::State& state, bool behindWalls) {
    Crowd& c = crowd();
    const SObjectsImports saved = objectsImports();
    SObjectsImports r = saved;
    r.findActorsInVicinity = [](const CVector&, float, CVorakActor** out, int max, const char*) {
        int n = 0;
        for (CVorakActor* a : crowd().found)
            if (n < max) out[n++] = a;
        return n;
    };
    r.collisionDetection = [](CCollisionInfo&) { return walls; };
    setObjectsImports(r);
    walls = behindWalls;
    for (auto _ : state) {
        c.turret.target = nullptr;
        c.turret.retargetTimer = 0.0f;
        c.turret.selectTarget(0.0f);
        benchmark::DoNotOptimize(c.turret.target);
    }
    setObjectsImports(saved);
    state.counters["frameShare"] = benchmark::Counter(kFrameBudget * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TurretSearch512InSight(benchmark::State& state) { search(state, false); }
void BM_TurretSearch512BehindWalls(benchmark::State& state) { search(state, true); }
BENCHMARK(BM_TurretSearch512InSight);
BENCHMARK(BM_TurretSearch512BehindWalls);

}  // namespace
