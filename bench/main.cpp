// Benchmark entry: the stand-in runs headless, as in the tests.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "system/hooks.h"

int main(int argc, char** argv) {
    const char* hostArgs[] = {"quillor_bench", "--headless", "--arena-mb", "256"};
    std::string error;
    if (!hostParseCommandLine(4, const_cast<char**>(hostArgs), &error)) {
        fprintf(stderr, "host set-up failed: %s\n", error.c_str());
        return 2;
    }
    // The layers are wired as the program wires them (the texture store's
    // auxiliary memory among them), before any benchmark starts the back end.
    installSystemHooks();
    // The console is up and the demo disc (beside the executable) in the drive.
    OSInit();
    DVDInit();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
