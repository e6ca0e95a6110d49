// Triggers per frame: 200 match-list triggers over 80 characters spread
// across a level, processed as the scene does once a frame, beside the frame
// budget of 33.3 ms; and beside them the same frame testing every character
// against every trigger's box without the radius cut (the peer).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "characters/character/character.h"
#include "objects/trigger/trigger.h"

namespace {

constexpr int kTriggers = 200;
constexpr int kCharacters = 80;
constexpr double kFrameBudget = 1.0 / 30.0;

struct Level {
    std::vector<std::unique_ptr<CCharacter>> characters;
    std::vector<std::unique_ptr<CTrigger>> triggers;
    Level() {
        // A fixed scatter over 400 x 400 units (no generator: the same every run).
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<CCharacter>();
            c->location.setPos(CVector(float((i * 37) % 400), 0, float((i * 91) % 400)));
            c->computeDirMat();
            characters.push_back(std::move(c));
        }
        for (int i = 0; i < kTriggers; ++i) {
            auto t = std::make_unique<CTrigger>();
            t->location.setPos(CVector(float((i * 53) % 400), 0, float((i * 29) % 400)));
            t->orient = CVector(0, float(i % 7) * 0.4f, 0);
            t->computeDirMat();
            t->whoTriggers = kTriggerMatchList;
            CBoundingBox3D box;
            box.min = CVector(-2.5f, 0, -2.5f);
            box.max = CVector(2.5f, 9, 2.5f);
            t->setBoundingBox(box);
            t->matchActorList = new CVorakActor*[kCharacters];
            for (int k = 0; k < kCharacters; ++k) t->matchActorList[k] = characters[size_t(k)].get();
            t->matchActorCount = kCharacters;
            triggers.push_back(std::move(t));
        }
    }
};

Level& level() {
    static Level l;
    return l;
}

void reportBudget(benchmark::State& state) {
    state.counters["frameShare"] =
        benchmark::Counter(kFrameBudget * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One frame of the 200 triggers as the game processes them.
void BM_TriggersPerFrame(benchmark::State& state) {
    Level& l = level();
    for (auto _ : state) {
        for (auto& t : l.triggers) t->process(kFrameBudget);
        benchmark::DoNotOptimize(l.triggers[0]->triggerState);
    }
    reportBudget(state);
}
BENCHMARK(BM_TriggersPerFrame);

// The peer: the same frame, every character taken into every trigger's frame
// and tested against its box (the same checks of each actor), with no
// radius cut before it.
void BM_TriggersPerFrameWithoutRadiusCut(benchmark::State& state) {
    Level& l = level();
    for (auto _ : state) {
        int inside = 0;
        for (auto& t : l.triggers) {
            for (int k = 0; k < t->matchActorCount; ++k) {
                CVorakActor* a = t->matchActorList[k];
                if (a->enableWord != kActorEnabled || a->location.index != t->location.index) continue;
                auto* c = static_cast<CCharacter*>(actorCast(a, CCharacter::registryEntry.nameHash));
                if (c && c->getDeadState() >= 1) continue;
                const CVector middle = (a->boundingBox.min + a->boundingBox.max) * 0.5f;
                const CVector local = t->dirMat.xformI2B(a->location.pos() + a->dirMat.xformB2I(middle) - t->location.pos());
                const CBoundingBox3D& b = t->boundingBox;
                if (local.x >= b.min.x && local.x <= b.max.x && local.z >= b.min.z && local.z <= b.max.z &&
                    local.y >= b.min.y - 0.01f && local.y <= b.max.y + 0.01f) {
                    ++inside;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(inside);
    }
    reportBudget(state);
}
BENCHMARK(BM_TriggersPerFrameWithoutRadiusCut);

}  // namespace
