// Fuzz target of the skeleton reader (".skb"): any bytes are loaded as a
// skeleton file, then every motion's lists are sampled, its frame tweens
// computed and a motion controller plays it through its transitions. Bad
// input must end in the loader's own fatal report (which returns here
// through the fatal-screen hook, so that one process takes many inputs),
// never in a crash, a hang or a read outside the data.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "anim/motion/motionctrl.h"
#include "anim/skeletal/skeletal.h"
#include "anim/skeletal/skeleton.h"
#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"

namespace {

class CPlayer : public CMotionController {
public:
    float findPatchToFrame(int, float, int) override { return 0.0f; }
};

// One skeleton object for every input: each load frees what the last one
// left, also after a fatal report cut it short.
CSkeleton skeleton;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    initSkeletalSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    // The skeleton, then (after the separator line) a motion-state line as
    // the actor archive carries it.
    const auto parts = fuzz::split(data, size, 2);
    fuzz::run([&] {
        CInStreamMemory in(parts[0].data(), int(parts[0].size()));
        skeleton.loadStreamBinary(in, "fuzz.skb");
        for (int i = 0; i < skeleton.getMotionCount(); ++i) {
            const CSkeletalAnimation* m = skeleton.motion(i);
            for (float f : {-1.0f, 0.0f, 0.5f, 3.0f, float(m->frameCount), 1e9f}) {
                for (int t = 0; t < m->trackCount; ++t) {
                    m->rotation[t].quat(f);
                    m->scale[t].vector(f, kHomePoseBoneScale);
                    m->origin[t].vector(f, kHomePoseBonePos);
                }
                m->displacement.vector(f, kHomePoseBonePos);
                int ma, mb;
                float fa, fb, blend;
                skeleton.computeFrameTween(i, f, &ma, &fa, &mb, &fb, &blend);
            }
        }
        if (skeleton.getMotionCount() > 0) {
            CPlayer player;
            player.setMotionListPtr(&skeleton);
            for (int state = -1; state < skeleton.stateCount && state < 8; ++state) {
                player.setDesiredState(state);
                float time = 0.75f;
                for (int calls = 0; calls < 20 && player.advance(&time); ++calls) {
                }
                player.getCurZone();
            }
            if (!parts[1].empty()) {
                CPlayer reader;
                reader.setMotionListPtr(&skeleton);
                CInStreamMemory line(parts[1].data(), int(parts[1].size()));
                reader.load(line);
            }
        }
    });
    return 0;
}
