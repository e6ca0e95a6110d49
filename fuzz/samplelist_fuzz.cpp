// Sample lists: an input is one list, put on the scratch disc as
// "sound\fuzzlist.txt" and loaded into the sample table, then freed.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "sound/table/sampletable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::clearDisc();
    fuzz::putFile("sound\\fuzzlist.txt", data, size);
    fuzz::run([] { loadSampleTable("fuzzlist.txt"); });
    freeSampleTable();
    return 0;
}
