// Fuzz target of the skinned-model reader (".bfm"): any bytes are loaded as
// a skinned-model file (header and packet data), then its posed box and a
// ray test run over its parts under identity bone matrices. Bad input must
// end in the loader's own fatal report (which returns here through the
// fatal-screen hook, so that one process takes many inputs), never in a
// crash, a hang or a read outside the data.
#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "anim/model/defmodel.h"
#include "anim/skeletal/skeletal.h"
#include "platform/os/os.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"

namespace {

jmp_buf gBack;

void backFromFatal(const char*, const char*, int, bool) { longjmp(gBack, 1); }

void start() {
    static bool started = false;
    if (started) return;
    started = true;
    OSInit();
    initSkeletalSystem();
}

// One model object for every input: each load frees what the last one
// left, also after a fatal report cut it short.
CDeformableModel gModel;
CXForm gBones[CDeformableModel::kMaxBones];
bool gShown[CDeformableModel::kMaxParts];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    const SGtfoHooks saved = gtfoHooks();
    setGtfoHooks(SGtfoHooks{backFromFatal});
    if (setjmp(gBack) == 0) {
        for (CXForm& b : gBones) b.identity();
        for (bool& s : gShown) s = true;
        CInStreamMemory in(data, int(size));
        gModel.loadHeader(in, "fuzz.dfm");
        gModel.loadData(in);
        CBoundingBox3D box;
        gModel.calcBoundingBox(&box, gBones, gShown);
        CVector start(0.0f, 100.0f, 0.0f), delta(0.0f, -200.0f, 0.0f);
        gModel.approxRayTrace(&start, &delta, gBones, gShown);
    }
    gtfoCalled = 0;
    setGtfoHooks(saved);
    return 0;
}
