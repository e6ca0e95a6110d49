// The software mixer: 64 looping ADPCM voices mixed for one second of output
// (200 audio frames). The time per iteration is the fraction of real time
// that mixing takes (1 s of audio).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/aram/ar.h"
#include "platform/ax/ax.h"
#include "platform/ax/sp.h"
#include "tools/lib/soundwriter.h"

namespace {

void BM_Mix64VoicesOneSecond(benchmark::State& state) {
    AXInit();
    std::vector<int16_t> pcm = soundwriter::synthTone(440.0, 0.5, 32000, 0.2, 0.0, true);
    soundwriter::Adpcm a = soundwriter::encodeAdpcm(pcm);
    constexpr u32 kBase = 0xA00000;
    memcpy(ARHostPointer(kBase, u32(a.data.size())), a.data.data(), a.data.size());
    SPAdpcmInfo info{};
    memcpy(info.coef, a.coef, sizeof info.coef);
    info.predScale = info.loopPredScale = a.predScale;
    SPSoundEntry e{SP_TYPE_ADPCM_LOOPED, 32000, kBase * 2 + 2, kBase * 2 + u32(a.endAddr), kBase * 2 + u32(a.endAddr),
                   kBase * 2 + 2, &info};
    std::vector<AXVPB*> voices;
    for (int i = 0; i < 64; ++i) {
        AXVPB* v = AXAcquireVoice(31, nullptr, 0);
        SPPrepareSound(&e, v, 32000 + 100 * i);  // every voice at its own rate
        AXSetVoiceMix(v, 0.3f, 0.2f);
        AXSetVoiceState(v, AX_PB_STATE_RUN);
        voices.push_back(v);
    }
    s16 frame[AX_FRAME_SAMPLES * 2];
    for (auto _ : state) {
        for (int f = 0; f < 200; ++f) AXHostMixVoices(frame);
        benchmark::DoNotOptimize(frame);
    }
    state.counters["fraction_of_real_time"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (AXVPB* v : voices) AXFreeVoice(v);
    AXQuit();
}
BENCHMARK(BM_Mix64VoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
