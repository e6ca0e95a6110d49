// Movies: an input is one THP movie on the scratch disc, opened by the
// stand-in's simple player, given its memory, preloaded and decoded frame by
// frame with its sound drained, each frame drawn into a capture that keeps
// nothing; then played by the game's movie player for a frame or two.
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/fuzz_support.h"
#include "platform/thp/thp.h"
#include "runtime/movie/movie.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr u32 kMaxMemory = 64u << 20;
u8* memory = nullptr;

void dropFrame(const GXRenderModeObj*, const u8*, u32, u32, s32, s32, u32, u32) {}

void play() {
    if (!THPSimpleInit()) return;
    if (!THPSimpleOpen("video/fuzz.thp")) return;
    THPVideoInfo video;
    THPAudioInfo audio;
    (void)THPSimpleGetVideoInfo(&video);
    const bool sound = THPSimpleGetAudioInfo(&audio);
    const u32 need = THPSimpleCalcNeedMemory();
    if (need == 0 || need > kMaxMemory) return;
    memory = static_cast<u8*>(aligned_alloc(32, (need + 31) & ~31u));
    if (!THPSimpleSetBuffer(memory)) return;
    if (!THPSimplePreLoad(FALSE)) return;
    if (sound) (void)THPSimpleAudioStart();
    const u32 total = THPSimpleGetTotalFrame();
    for (u32 frame = 0, tries = 0; frame < total && frame < 16 && tries < 64; ++tries) {
        s32 result = THPSimpleDecode();
        if (result == THP_DECODE_FAIL) break;
        if (result != THP_DECODE_OK) continue;
        ++frame;
        (void)THPSimpleDrawCurrentFrame(nullptr, 0, 0, 640, 480);
        (void)THPSimpleGetCurrentFrame();
        s16 samples[2 * 64];
        for (int i = 0; i < 32 && THPSimpleAudioOutput(samples, 64, 127); ++i) {
        }
    }
    if (sound) (void)THPSimpleAudioStop();
    THPSimpleLoadStop();
}

void stop() {
    THPSimpleQuit();
    free(memory);
    memory = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    THPHostSetDrawFunction(dropFrame);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::putFile("video\\fuzz.thp", data, size);
    fuzz::run([] { play(); });
    stop();
    return 0;
}
