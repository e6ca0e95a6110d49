// ".spt" sound tables: an input is one table, parsed into its sound entry
// and ADPCM information as the sound device does before uploading a sample.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "platform/ax/sp.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::run([&] {
        SPSoundEntry entry;
        SPAdpcmInfo adpcm;
        SPParseTable(data, uint32_t(size), &entry, &adpcm);
    });
    return 0;
}
