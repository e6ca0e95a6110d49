// Benchmark entry: the stand-in runs headless on the demo disc beside the
// executable, as the game would.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/host.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* hostArgs[] = {"quillor_bench", "--headless"};
    std::string error;
    if (!hostParseCommandLine(2, const_cast<char**>(hostArgs), &error)) {
        fprintf(stderr, "host set-up failed: %s\n", error.c_str());
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
