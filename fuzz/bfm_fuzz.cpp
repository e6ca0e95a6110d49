// Fuzz target of the skinned-model reader (".bfm"): any bytes are loaded as
// a skinned-model file (header and packet data), then its posed box and a
// ray test run over its parts under identity bone matrices. Bad input must
// end in the loader's own fatal report (which returns here through the
// fatal-screen hook, so that one process takes many inputs), never in a
// crash, a hang or a read outside the data.
#include <cstddef>
#include <cstdint>

#include "anim/model/defmodel.h"
#include "anim/skeletal/skeletal.h"
#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"

namespace {

// One model object for every input: each load frees what the last one
// left, also after a fatal report cut it short.
CDeformableModel model;
CXForm bones[CDeformableModel::kMaxBones];
bool shown[CDeformableModel::kMaxParts];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    initSkeletalSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::run([&] {
        for (CXForm& b : bones) b.identity();
        for (bool& s : shown) s = true;
        CInStreamMemory in(data, int(size));
        model.loadHeader(in, "fuzz.dfm");
        model.loadData(in);
        CBoundingBox3D box;
        model.calcBoundingBox(&box, bones, shown);
        CVector start(0.0f, 100.0f, 0.0f), delta(0.0f, -200.0f, 0.0f);
        model.approxRayTrace(&start, &delta, bones, shown);
    });
    return 0;
}
