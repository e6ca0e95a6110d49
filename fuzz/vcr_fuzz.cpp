// Fuzz target of the recorded-input reader: any bytes are read as a
// recording, from memory into the cache and from the scratch disc through a
// cache miss, and each is played to its end at a few frame lengths. Bad
// input must end in the reader's own fatal report (which returns here
// through the fatal-screen hook, so that one process takes many inputs),
// never in a crash, a hang or a read past the frames.
#include <cstddef>
#include <cstdint>

#include "game/controls/controlrecord.h"
#include "fuzz/support/fuzz_support.h"
#include "game/vcr/vcr.h"
#include "runtime/files/stream.h"

namespace {

// Plays the loaded recording; every call either plays or ends it, and no
// recording of the input's size lasts longer than this many calls.
void playToTheEnd(float dt) {
    SControls controls = {};
    for (int i = 0; i < 20000 && gVcr->playback(controls, dt); ++i) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        gVcr->loadIntoCache("memory.vcr", in);
        for (float dt : {1.0f / 30.0f, 0.5f, 1e30f, 0.0f}) {
            gVcr->load("MEMORY.VCR");
            playToTheEnd(dt);
        }
    });
    gVcr->resetCache();
    fuzz::putFile("data\\disc.vcr", data, size);
    fuzz::run([] {
        gVcr->load("disc.vcr");
        playToTheEnd(1.0f / 60.0f);
    });
    gVcr->resetCache();
    return 0;
}
