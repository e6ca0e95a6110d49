// Script statements per second: the interpreter matches every line word by
// word each time it runs, so a mission's scripted sequences cost their
// statements every frame they step.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/script/script.h"
#include "runtime/files/stream.h"
#include "tools/lib/scbwriter.h"

namespace {

// A loop of blocks, labels, an if/else the interpreter skips through, and
// gotos: statements the interpreter runs itself, without a command's work.
const char* const kLoop =
    ":top\n"
    "{\n"
    "  goto middle\n"
    "}\n"
    ":middle\n"
    "if (0)\n"
    "{\n"
    "  goto top\n"
    "}\n"
    "else\n"
    "{\n"
    "  goto last\n"
    "}\n"
    ":last\n"
    "goto top\n";

void BM_ScriptStatements(benchmark::State& state) {
    std::vector<scb::Line> lines;
    std::string error;
    if (!scb::compileScriptText(kLoop, &lines, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<uint8_t> bytes = scb::writeScript(lines);
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    gScript->freeMemory();
    gScript->restart();
    gScript->loadBinary(in);
    long steps = 0;
    for (auto _ : state) {
        float budget = 1.0f;
        benchmark::DoNotOptimize(gScript->singleStep(budget));
        ++steps;
    }
    if (gScript->scriptEnded || gScript->haltState != 0) state.SkipWithError("the loop stopped");
    state.SetItemsProcessed(steps);
    gScript->freeMemory();
    gScript->restart();
}
BENCHMARK(BM_ScriptStatements);

}  // namespace
