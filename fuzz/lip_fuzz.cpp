// Fuzz target of the lip-sync reader (".lip"): any bytes are read as a
// '_lip' package chunk, then the track's codes are asked at times across and
// beyond it. Bad input must end in the reader's own fatal report (which
// returns here through the fatal-screen hook, so that one process takes many
// inputs), never in a crash or a read outside the data.
#include <cstddef>
#include <cstdint>

#include "anim/lipsync/lipsync.h"
#include "anim/skeletal/skeletal.h"
#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        packageHandler__lip(0, "fuzz\\line.gca", in);
        if (const CLipSyncData* track = getLipSyncData("line", false))
            for (float t = -0.5f; t < 40.0f; t += 0.37f) track->getPhoneme(t);
    });
    resetLipSyncCache();
    return 0;
}
