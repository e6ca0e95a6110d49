// ".sfx" option files: an input is one file of a sample's options, read into
// a sample's information as the sample table does.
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
    if (size > (1 << 14)) return 0;
    fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        SampleInfo info;
        char error[256];
        info.loadOptionsFromSfxFile(in, error);
    });
    return 0;
}
