// Fuzz harness of the ".spt" sound-table reader.
#include <cstddef>
#include <cstdint>

#include "platform/ax/sp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SPSoundEntry entry;
    SPAdpcmInfo adpcm;
    SPParseTable(data, uint32_t(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size), &entry, &adpcm);
    return 0;
}
