// Fuzz harness of the ".sfx" option-file reader.
#include <cstddef>
#include <cstdint>

#include "runtime/files/stream.h"
#include "sound/table/sampletable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CInStreamMemory in(data, int(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
    SampleInfo info;
    char error[256];
    info.loadOptionsFromSfxFile(in, error);
    return 0;
}
