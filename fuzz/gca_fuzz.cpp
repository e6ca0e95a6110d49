// Fuzz harness of the ".gca" sample header reader.
#include <cstddef>
#include <cstdint>

#include "runtime/files/stream.h"
#include "sound/table/sampletable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CInStreamMemory in(data, int(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
    SampleInfo info;
    info.readGcaHeader(in, "sound\\fuzz.gca");
    return 0;
}
