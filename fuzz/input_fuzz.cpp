// The --input script: an input is one script file, loaded as the command line
// loads it, then queried at every frame up to a few past the last one it
// names, and at far frames.
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "platform/host/input_script.h"

namespace {
constexpr size_t kMaxInput = 1 << 14;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::putFile("input.txt", data, size);
    const std::string path = fuzz::discRoot() + "/input.txt";
    fuzz::run([&] {
        std::string error;
        if (!inputScriptLoad(path.c_str(), &error)) return;
        unsigned held = 0;
        for (u64 frame = 0; frame < 80; ++frame) {
            const InputScriptFrame& f = inputScriptAt(frame);
            held += f.pad[0].buttons + f.pad[3].triggerRight + (f.resetDown ? 1 : 0);
        }
        for (u64 frame : {u64(1) << 20, u64(0xFFFFFFFFu), ~u64(0)}) held += inputScriptAt(frame).pad[1].buttons;
        (void)held;
    });
    inputScriptClear();
    return 0;
}
