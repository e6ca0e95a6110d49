// The credits: one frame of a 1024-line credits file through the GX back
// end, the lines outside the screen band culled, beside the same frame with
// all 1024 lines drawn (wall time: GL draws as the lists arrive).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/backend.h"
#include "frontend/credits/credits.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/screen.h"
#include "runtime/files/stream.h"

namespace {

char* lines[kCreditsMaxLines];
int lineCount = 0;

// The back end, the demo disc's title font and a 1024-line file of names
// and section lines, once per program.
bool setUp(benchmark::State& state) {
    static bool done = false, ok = false;
    if (done) {
        if (!ok) state.SkipWithError("the GX back end or the title font did not start");
        return ok;
    }
    done = true;
    if (!bench::startGxBackEnd("data/credits.txt")) {
        state.SkipWithError("the GX back end did not start");
        return false;
    }
    hostOptions().discDir =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "disc").string();
    DVDInit();
    if (!gTitleFont) initFonts();
    if (!gTitleFont) {
        state.SkipWithError("no title font");
        return false;
    }
    std::string text;
    for (int i = 0; i < kCreditsMaxLines; ++i)
        text += (i % 8 ? "A name on line " : "/bA section ") + std::to_string(i) + "\n";
    CInStreamMemory in(text.data(), int(text.size()));
    lineCount = loadCreditsLines(in, lines);
    ok = lineCount == kCreditsMaxLines;
    if (!ok) state.SkipWithError("the lines did not load");
    return ok;
}

void drawLine(const char* text, unsigned int colour, int y) {
    gTitleFont->drawTextC2(0, PIXX, y, colour, 0xFF000000u, text);
}

// Frames of the roll from halfway through the file, as the credits screen
// draws them: the band of lines on the screen.
void BM_CreditsFrameCulled(benchmark::State& state) {
    if (!setUp(state)) return;
    const int h = gTitleFont->getCharHeight('X');
    for (auto _ : state) {
        CMini3D::beginScene();
        CMini3D::clear(1);
        benchmark::DoNotOptimize(layoutCreditsLines(lines, lineCount, -h * 512, h, PIXY, drawLine));
        flushAllFonts();
        CMini3D::endScene();
    }
}
BENCHMARK(BM_CreditsFrameCulled)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The peer: the same frame with every line handed to the font.
void BM_CreditsFrameAllLines(benchmark::State& state) {
    if (!setUp(state)) return;
    const int h = gTitleFont->getCharHeight('X');
    for (auto _ : state) {
        CMini3D::beginScene();
        CMini3D::clear(1);
        int y = -h * 512;
        for (int i = 0; i < lineCount; ++i, y += h) {
            unsigned int colour;
            const char* text = creditsLineText(lines[i], &colour);
            drawLine(text, colour, y);
        }
        benchmark::DoNotOptimize(y);
        flushAllFonts();
        CMini3D::endScene();
    }
}
BENCHMARK(BM_CreditsFrameAllLines)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
