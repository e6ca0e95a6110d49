// Sound samples loaded and played: an input is, in parts, a sample list
// (empty for none), the sample's data file (put as "sound\fuzz.gca" and as
// "sound\fuzz.wav", loose on the disc and in a mounted sound pod, where the
// sample table finds its samples), its ".spt" sound table, its ".sfx" options
// file and a 'smpl' package chunk. The sample list is loaded into the sample
// table; the
// sample "fuzz" is loaded whole, loaded as a static sample, played (an
// initial fill or a stream, as its row asks) for a few frames on the console
// device, and read from the chunk by the package handler.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "platform/ax/ax.h"
#include "platform/host/host.h"
#include "runtime/files/pod.h"
#include "runtime/files/stream.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/memory/aram.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"
#include "sound/table/sampletable.h"
#include "tools/lib/podwriter.h"

namespace {

constexpr size_t kMaxInput = 1 << 17;

// The sound device's sample store over auxiliary memory, as start-up makes it.
void wireSampleStore() {
    SRuntimeImports imports = runtimeImports();
    imports.initAudioHeap = initAudioHeap;
    setRuntimeImports(imports);
}

void put(const char* name, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) fuzz::putFile(name, bytes);
}

void play() {
    const int handle = startSfx("fuzz");
    static s16 out[AX_FRAME_SAMPLES * 2];
    for (int frame = 0; frame < 6; ++frame) {
        hostPoll();
        pollSound();
        AXHostRenderFrame(out);
    }
    killSfx(handle);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(wireSampleStore);
    aramInit();
    initSound();
    if (!openSoundDevice() || !startSound()) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::vector<std::vector<uint8_t>> parts = fuzz::split(data, size, 5);
    fuzz::clearDisc();
    put("sound\\fuzzlist.txt", parts[0]);
    put("sound\\fuzz.gca", parts[1]);
    put("sound\\fuzz.wav", parts[1]);
    put("sound\\fuzz.spt", parts[2]);
    put("sound\\fuzz.sfx", parts[3]);
    std::vector<uint8_t> pod;
    std::string error;
    const bool podMade =
        podwriter::writePod(podwriter::PodFormat::Pod3,
                            {{"sound\\fuzz.gca", parts[1], 0, 0}, {"sound\\fuzz.spt", parts[2], 0, 0}}, "fuzz",
                            &pod, &error);
    char reason[kPodErrorTextSize];
    const bool mounted = podMade && (fuzz::putFile("FUZZSND.POD", pod), gPod->mountPodVolume("FUZZSND.POD", reason) == 1);
    // A fatal report can leave the engine's lock taken; the console's reset
    // would have cleared it.
    auto step = [](void (*body)()) {
        if (!fuzz::run([body] { body(); })) lockCount = 0;
    };
    if (!parts[0].empty()) step([] { loadSampleTable("fuzzlist.txt"); });
    step([] { loadSample("fuzz", kTouchCache, -1); });
    step([] { emptySampleCache(); });
    step([] { touchSample("fuzz", kTouchStatic); });
    step([] { emptySampleCache(); });
    step(play);
    step([] { emptySampleCache(); });
    static std::vector<uint8_t> chunk;
    chunk = parts[4];
    step([] {
        CInStreamMemory in(chunk.data(), int(chunk.size()));
        packageHandler_smpl(int(chunk.size()), "fuzz", in);
    });
    step([] { emptySampleCache(); });
    freeSampleTable();
    if (mounted) gPod->unmountPodVolume("FUZZSND.POD");
    return 0;
}
