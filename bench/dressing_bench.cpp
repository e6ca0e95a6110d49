// The level's dressing, beside the frame budget of 33.3 ms: one cloth step
// of a curtain of 1,000 vertices (39 by 24 cells) with a character walking
// through it back and forth, so that every step simulates and the character
// pushes the cloth; and one frame of 20 emitters, each sending debris at its
// steady tick of 0.1 s with a sound, whose fire and sound calls are
// stand-ins that return at once, so the figures are the emitters' own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "characters/character/character.h"
#include "objects/curtain/curtain.h"
#include "objects/emitter/emitter.h"
#include "objects/imports/objectsimports.h"
#include "runtime/base/frametime.h"
#include "runtime/files/strlist.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

namespace {

constexpr double kFrameBudget = 1.0 / 30.0;

void setUp(CVorakActor& a) {
    CStrList files;
    char error[256] = "";
    a.createStatus = kCreateStatusSetUp;
    a.setup(error, files);
}

void frameShare(benchmark::State& state) {
    state.counters["frameShare"] = benchmark::Counter(kFrameBudget * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Curtain1000PushedByACharacter(benchmark::State& state) {
    CCurtain curtain;
    curtain.curtainSize = CVector(39, 24, 0.1f);
    setUp(curtain);
    CCharacter walker;
    walker.radius = 1.0f;
    walker.height = 6.0f;
    const int savedCount = gSet->characterCount;
    CCharacter* savedFirst = gSet->characterList[0];
    gSet->characterList[0] = &walker;
    gSet->characterCount = 1;
    int step = 0;
    for (auto _ : state) {
        // Through the cloth and back, 8 units each way, 0.1 a step.
        const int phase = step++ % 160;
        const float z = phase < 80 ? -4.0f + 0.1f * float(phase) : 4.0f - 0.1f * float(phase - 80);
        walker.location.setPos(CVector(0, 0, z));
        curtain.updateLastFrameNumberVisible();
        curtain.process(1.0f / 30.0f);
        benchmark::DoNotOptimize(curtain.clothVertices[500].worldPosition);
    }
    gSet->characterList[0] = savedFirst;
    gSet->characterCount = savedCount;
    state.counters["vertices"] = double(curtain.clothVertexCount);
    frameShare(state);
}
BENCHMARK(BM_Curtain1000PushedByACharacter);

int debrisSent = 0;

void BM_TwentyEmittersAFrame(benchmark::State& state) {
    const SWorldImports savedWorld = worldImports();
    const SObjectsImports savedObjects = objectsImports();
    SWorldImports w = savedWorld;
    w.createDebris = [](CVector*, const CVector&, int, float, int, float, unsigned, float, int) { ++debrisSent; };
    w.soundIsWithinDistance = [](float, float, float, float) { return true; };
    w.isSfxActive = [](int h) { return h != 0; };
    w.startSfxAt = [](void*, const char*, const CVector&) { return 1; };
    setWorldImports(w);
    SObjectsImports o = savedObjects;
    o.setSfxVolume = [](int, float) {};
    o.addGlow = [](CVector*, float, unsigned) {};
    setObjectsImports(o);
    std::vector<std::unique_ptr<CEmitter>> emitters;
    for (int i = 0; i < 20; ++i) {
        auto e = std::make_unique<CEmitter>();
        snprintf(e->name, sizeof e->name, "emitter%d", i);
        e->emitterType = 13;
        e->debrisType = 13;
        e->spread = 10.0f;
        snprintf(e->wavName, sizeof e->wavName, "Steam?.wav");
        e->location.setPos(CVector(float(i), 0, 0));
        e->computeDirMat();
        setUp(*e);
        emitters.push_back(std::move(e));
    }
    for (auto _ : state)
        for (auto& e : emitters) e->process(1.0f / 30.0f);
    benchmark::DoNotOptimize(debrisSent);
    setWorldImports(savedWorld);
    setObjectsImports(savedObjects);
    frameShare(state);
}
BENCHMARK(BM_TwentyEmittersAFrame);

}  // namespace
