// The fire on the demo level: one frame of 100 bullets sweeping past 80
// characters standing on the courtyard and garden floors, with 10 explosions
// going off among them, beside the frame budget of 33.3 ms; and a second of
// the 100 bullets' flight as the fire flies them (the wall found once, at
// launch) beside the same flight casting a wall ray along each step of
// every frame (the peer).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "characters/character/character.h"
#include "effects/fire/fire.h"
#include "runtime/base/frametime.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "tools/lib/levelwriter.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"

namespace {

constexpr int kBullets = 100;
constexpr int kCharacters = 80;
constexpr int kExplosions = 10;
constexpr double kFrameBudget = 1.0 / 30.0;

struct Scene {
    bool ok = false;
    std::vector<uint8_t> level;
    std::vector<std::unique_ptr<CCharacter>> characters;
    Scene() {
        std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/data/levels/demo.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!level::compileLevel(text.str(), &level, &error)) return;
        CInStreamMemory s(level.data(), int(level.size()));
        gPortalSet->loadBinary(s);
        if (!gScratchMemory) initScratchMemory();
        // Eight rows of ten across the courtyard and the garden (x -15..45,
        // z 14..35), a fixed scatter: the same every run.
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<CCharacter>();
            c->radius = 1.0f;
            c->height = 6.0f;
            c->warpTo(CVector(-15.0f + float(i % 10) * 6.5f, 0.0f, 14.0f + float(i / 10) * 3.0f), CVector(0, 0, 0));
            c->removeFromBsp();
            c->insertIntoBsp();
            characters.push_back(std::move(c));
        }
        ok = true;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// The 100 shots, along +x through the rows from the courtyard's west wall,
// at chest height, each by a character of the rows (spared by its shot).
void launch(Scene& s) {
    SFirePools& p = firePools();
    for (int i = 0; i < kBullets; ++i) {
        SDamageInfo d;
        d.damageType = kDamageBullet;
        d.attacker = s.characters[size_t(i % kCharacters)].get();
        d.origin = CVector(-19.0f, 3.0f + float(i % 3) * 0.5f, 14.0f + float(i % 24) * 0.9f);
        CVector muzzle = d.origin, dir(1, 0, 0);
        p.bulletList[i].create(&muzzle, &dir, &d, 0xFFFFFFFF, 0x00FFFFFF, 0.05f);
    }
    p.nextBullet = 0;
}

// The scene with the frame clock at the budget; null (the benchmark skipped)
// when the demo level does not compile.
Scene* readyScene(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("the demo level does not compile");
        return nullptr;
    }
    frameSeconds = float(kFrameBudget);
    return &s;
}

void reportBudget(benchmark::State& state) {
    state.counters["frameShare"] = benchmark::Counter(kFrameBudget * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One frame: the 100 shots launched (each finding its wall), 10 explosions
// started among the characters, and the fire's frame that flies the shots
// through the rows and runs the explosions' damage passes.
void BM_FireFrameOfBulletsAndExplosions(benchmark::State& state) {
    Scene* ready = readyScene(state);
    if (!ready) return;
    Scene& s = *ready;
    for (auto _ : state) {
        gFire->reset();
        launch(s);
        for (int e = 0; e < kExplosions; ++e) {
            CVector at(-12.0f + float(e) * 6.0f, 2.0f, 20.0f + float(e % 3) * 5.0f);
            gFire->createExplosion(&at, 10.0f, 100.0f, 0.0f, 0, CVector(0, 0, 0));
        }
        gFire->process();
        benchmark::DoNotOptimize(firePools().bulletList[0].position);
    }
    reportBudget(state);
    gFire->reset();
}
BENCHMARK(BM_FireFrameOfBulletsAndExplosions)->Unit(benchmark::kMillisecond);

// A second (30 frames) of the 100 shots' flight; with wallRayEveryFrame
// each live shot also casts a wall ray along its step every frame, as a
// flight that does not keep its wall would.
void flySecond(benchmark::State& state, bool wallRayEveryFrame) {
    Scene* ready = readyScene(state);
    if (!ready) return;
    int walls = 0;
    for (auto _ : state) {
        gFire->reset();
        launch(*ready);
        for (int f = 0; f < 30; ++f) {
            for (CBullet& b : firePools().bulletList) {
                if (!wallRayEveryFrame || !b.active) continue;
                CCollisionInfo q;
                q.ignoreAllActors();
                q.purpose = 5;
                q.setupRay(b.position, b.position + b.direction * (b.speed * frameSeconds));
                walls += worldImports().levelCollision(q);
            }
            gFire->process();
        }
        benchmark::DoNotOptimize(walls);
        benchmark::DoNotOptimize(firePools().bulletList[0].position);
    }
    gFire->reset();
}

// As the fire flies them: the wall found once, at launch.
void BM_BulletFlightWallAtLaunch(benchmark::State& state) { flySecond(state, false); }
BENCHMARK(BM_BulletFlightWallAtLaunch)->Unit(benchmark::kMillisecond);

// The peer: a wall ray along each step of every frame as well.
void BM_BulletFlightWallRayEveryFrame(benchmark::State& state) { flySecond(state, true); }
BENCHMARK(BM_BulletFlightWallRayEveryFrame)->Unit(benchmark::kMillisecond);

}  // namespace
