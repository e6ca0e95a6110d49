// Fuzz target of the lip-sync reader (".lip"): any bytes are read as a
// '_lip' package chunk, then the track's codes are asked at times across and
// beyond it. Bad input must end in the reader's own fatal report (which
// returns here through the fatal-screen hook, so that one process takes many
// inputs), never in a crash or a read outside the data.
#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "anim/lipsync/lipsync.h"
#include "anim/skeletal/skeletal.h"
#include "platform/os/os.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"

namespace {

jmp_buf gBack;

void backFromFatal(const char*, const char*, int, bool) { longjmp(gBack, 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        started = true;
        OSInit();
    }
    const SGtfoHooks saved = gtfoHooks();
    setGtfoHooks(SGtfoHooks{backFromFatal});
    if (setjmp(gBack) == 0) {
        CInStreamMemory in(data, int(size));
        packageHandler__lip(0, "fuzz\\line.gca", in);
        if (const CLipSyncData* track = getLipSyncData("line", false))
            for (float t = -0.5f; t < 40.0f; t += 0.37f) track->getPhoneme(t);
    }
    resetLipSyncCache();
    gtfoCalled = 0;
    setGtfoHooks(saved);
    return 0;
}
