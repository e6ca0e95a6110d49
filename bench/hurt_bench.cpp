// Characters hurt in one frame, against the frame's budget at 30 frames a
// second (33.3 ms), the peer: the counter budget_ratio is how many such
// frames fit in the budget.
// - The hero's rag doll (its skeleton and model from their descriptions in
//   data/, the "dead" values of data/softbody/hero.txt) falling and lying on
//   the demo level's terrace, the level compiled from data/levels/demo.txt
//   and met through its own collision: one frame's step, a fresh fall every
//   sixty frames.
// - Eighty characters each taking a bullet in one frame: the damage step
//   with its body-hit sounds, blame and notice, the hit points taken and the
//   blood sprayed. The blood's effects are the effects layer's calls, and
//   the sound engine runs without a disc here (the ring's starts find no
//   sample), so this is the characters' own share of such a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "anim/model/instance.h"
#include "anim/softbody/softbody.h"
#include "bench/skinned.h"
#include "characters/character/character.h"
#include "characters/damage/damage.h"
#include "runtime/files/stream.h"
#include "tools/lib/levelwriter.h"
#include "tools/lib/sbswriter.h"
#include "world/level/portalset.h"

namespace {

constexpr double kFrameBudget = 1.0 / 30.0;

void reportBudget(benchmark::State& state, double seconds, int64_t frames) {
    if (frames <= 0 || seconds <= 0.0) return;
    const double perFrame = seconds / double(frames);
    state.counters["frame_us"] = perFrame * 1e6;
    state.counters["budget_ratio"] = kFrameBudget / perFrame;
}

struct SHeroDoll {
    CDeformableModelInstance instance;
    SSoftBsimValuesList values{};
    CSoftBsimList list;
    CVector position;
    bool ok = false;
    void drop() {
        list.setupFromValuesList(&instance, &values, rotConConfigBugs, nullptr, nullptr, nullptr);
        CMatrix upright;
        upright.identity();
        list.initPose(&instance, upright, CVector(4, 0, 0));
        position = CVector(53, 2.6f, 4);  // the pelvis over the terrace's walkway
    }
};

SHeroDoll& heroDoll() {
    static SHeroDoll r;
    static bool tried = false;
    if (tried) return r;
    tried = true;
    sbs::SoftBody body;
    std::vector<uint8_t> levelBytes;
    std::string error;
    if (!loadSkinnedFromData("tarn") || !sbs::parseSoftBodyText(readText("data/softbody/hero.txt"), &body, &error) ||
        !level::compileLevel(readText("data/levels/demo.txt"), &levelBytes, &error))
        return r;
    const sbs::State* dead = nullptr;
    for (const sbs::State& s : body.states)
        if (s.name == "dead") dead = &s;
    if (!dead) return r;
    CInStreamMemory level(levelBytes.data(), int(levelBytes.size()));
    gPortalSet->loadBinary(level);
    const std::string text = sbs::writeValues(dead->values);
    CInStreamMemory v(text.data(), int(text.size()));
    r.values.load(v);
    r.instance.setModelName("tarn.dfm");
    r.instance.preCache();
    r.ok = r.instance.model != nullptr;
    return r;
}

void BM_HeroRagDollFrame(benchmark::State& state) {
    SHeroDoll& r = heroDoll();
    if (!r.ok) {
        state.SkipWithError("the hero or the level did not load");
        return;
    }
    r.drop();
    int frame = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        if (++frame == 60) {
            state.PauseTiming();
            r.drop();
            frame = 0;
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        r.position += r.list.process(1.0f / 30.0f, &r.instance, &r.position, nullptr, nullptr, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(r.position);
    }
    reportBudget(state, seconds, int64_t(state.iterations()));
}
BENCHMARK(BM_HeroRagDollFrame)->Unit(benchmark::kMicrosecond);

// A character that takes the hit points off and bleeds, as a creature's own
// damage step does after the base step.
class CShotCharacter : public CCharacter {
public:
    CShotCharacter() {
        radius = 1.0f;
        height = 6.0f;
        hitPoints = maxHitPoints = 1e9f;
    }
    void getHurt(SDamageInfo& info) override {
        CCharacter::getHurt(info);
        if (info.damageType == 127) return;
        hitPoints -= info.amount;
        info.bloodSpray = 1.0f;
        sprayBlood(info);
    }
};

void BM_EightyCharactersShotInOneFrame(benchmark::State& state) {
    std::vector<std::unique_ptr<CShotCharacter>> crowd;
    for (int i = 0; i < 80; ++i) {
        crowd.emplace_back(new CShotCharacter);
        crowd.back()->warpTo(CVector(31.0f + 0.6f * float(i), 0, 4), CVector(0, 1.5707963f, 0));
    }
    int attack = 1;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (auto& c : crowd) {
            SDamageInfo hit;
            hit.damageType = kDamageBullet;
            hit.amount = 10.0f;
            hit.attackId = attack++;
            hit.hitPoint = CVector(0, 3, 0);
            hit.push = CVector(0, 0, 1);
            c->getHurt(hit);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    reportBudget(state, seconds, int64_t(state.iterations()));
}
BENCHMARK(BM_EightyCharactersShotInOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
