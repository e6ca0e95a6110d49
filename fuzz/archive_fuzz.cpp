// The actor property archive: an input is a version byte (the base class's
// file version, 1 to 14) and one actor block of the mission file's text form,
// read into a fresh actor of the harness's class.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_actor.h"
#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 14)) return 0;
    const int savedVersion = CVorakActor::fileVersion;
    CVorakActor::fileVersion = 1 + data[0] % 14;
    CFuzzGadget* actor = new CFuzzGadget;
    fuzz::run([&] {
        CInStreamMemory in(data + 1, int(size - 1));
        actor->load(in);
    });
    delete actor;
    CVorakActor::fileVersion = savedVersion;
    return 0;
}
