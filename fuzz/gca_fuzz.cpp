// ".gca" sample headers: an input is one sound file, its header read as the
// sample cache reads it before loading the frames.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"
#include "sound/table/sampletable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        SampleInfo info;
        info.readGcaHeader(in, "sound\\fuzz.gca");
    });
    return 0;
}
