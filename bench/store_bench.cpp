// The store's per-frame objects: a frame of four spawn triggers with the
// hero inside each (a sequence running, its spawns refused by a full list
// of 80 active characters) and 20 lit bulbs queueing their point lights,
// processed as the scene does once a frame, beside the frame budget of
// 33.3 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "characters/character/character.h"
#include "objects/litebulb/litebulb.h"
#include "objects/spawn/spawn.h"
#include "objects/spawn/spawntrigger.h"
#include "render/facade/mini3d.h"
#include "world/scene/vorakset.h"

namespace {

constexpr int kSpawnTriggers = 4;
constexpr int kBulbs = 20;
constexpr double kFrameBudget = 1.0 / 30.0;

struct Store {
    CCharacter hero;
    std::vector<std::unique_ptr<CCharacter>> crowd;
    std::vector<std::unique_ptr<CSpawn>> points;
    std::vector<std::unique_ptr<CSpawnTrigger>> triggers;
    std::vector<std::unique_ptr<CLiteBulb>> bulbs;
    Store() {
        hero.computeDirMat();
        gHeroList[0] = &hero;
        gSet->nearCharacterCount = 0;
        gSet->nearCharacterList[gSet->nearCharacterCount++] = {&hero, 0.0f};
        while (gSet->nearCharacterCount < kMaxNearCharacters) {
            auto c = std::make_unique<CCharacter>();
            gSet->nearCharacterList[gSet->nearCharacterCount++] = {c.get(), 100.0f};
            crowd.push_back(std::move(c));
        }
        for (int i = 0; i < kSpawnTriggers; ++i) {
            auto t = std::make_unique<CSpawnTrigger>();
            t->maxDelayTimer = 0.0f;  // a new sequence every frame the last one ends
            CBoundingBox3D box;
            box.min = CVector(-2.5f, 0, -2.5f);
            box.max = CVector(2.5f, 9, 2.5f);
            t->setBoundingBox(box);
            for (CSpawn*& slot : t->spawnEmitter) {
                auto p = std::make_unique<CSpawn>();
                p->location.setPos(CVector(float(10 * i), 0, 20));
                slot = p.get();
                points.push_back(std::move(p));
            }
            triggers.push_back(std::move(t));
        }
        for (int i = 0; i < kBulbs; ++i) {
            auto b = std::make_unique<CLiteBulb>();
            b->location.setPos(CVector(float(3 * i), 8, 4));
            b->computeDirMat();
            b->lightState = 1;
            b->lightPosOffset = CVector(0, -0.5f, 0);
            bulbs.push_back(std::move(b));
        }
    }
};

Store& store() {
    static Store s;
    return s;
}

void BM_StoreObjectsPerFrame(benchmark::State& state) {
    Store& s = store();
    for (auto _ : state) {
        ++gFrameNumber;
        for (auto& b : s.bulbs) b->lastFrameVisible = u32(gFrameNumber);
        for (auto& t : s.triggers) t->process(float(kFrameBudget));
        for (auto& b : s.bulbs) b->process(float(kFrameBudget));
        benchmark::DoNotOptimize(s.triggers[0]->spawnIndex);
    }
    state.counters["frameShare"] = benchmark::Counter(kFrameBudget * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StoreObjectsPerFrame);

}  // namespace
