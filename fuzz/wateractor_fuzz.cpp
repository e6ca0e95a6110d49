// The water actor's archive: an input is a version byte (the water actor's
// file version, 1 to 12; the base class reads at its current version) and
// one CWaterActor block of the mission file's text form, read into a fresh
// pool; a pool that reads is set up and, seen every frame, processed for a
// few frames with its waves, events and rise or fall.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "render/facade/mini3d.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "world/water/wateractor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 14)) return 0;
    const int savedBase = CVorakActor::fileVersion;
    const int savedWater = CWaterActor::fileVersion;
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    CWaterActor::fileVersion = 1 + data[0] % 12;
    CWaterActor* pool = new CWaterActor;
    bool ok = fuzz::run([&] {
        CInStreamMemory in(data + 1, int(size - 1));
        pool->load(in);
    });
    if (ok)
        ok = fuzz::run([&] {
            CStrList files;
            char error[256] = "";
            pool->setup(error, files);
        });
    if (ok)
        fuzz::run([&] {
            for (int i = 0; i < 4; ++i) {
                ++gFrameNumber;
                pool->updateLastFrameNumberVisible();
                pool->process(1.0f / 30.0f);
            }
        });
    delete pool;
    CVorakActor::fileVersion = savedBase;
    CWaterActor::fileVersion = savedWater;
    return 0;
}
