// The credits file (loadCreditsLines): any bytes read as the credits, from
// memory and as "data\credits.txt" through the special credits' start; every
// line kept within 255 characters and the list within 1024 lines, each
// line's marker taken without reading past its end, one frame laid out, and
// everything freed again.
#include <cstdint>
#include <cstring>

#include "frontend/credits/credits.h"
#include "fuzz/support/fuzz_support.h"
#include "game/loop/game.h"
#include "runtime/files/stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

namespace {

void checkLines(char* const* lines, int count) {
    if (count < 0 || count > kCreditsMaxLines) __builtin_trap();
    for (int i = 0; i < count; ++i) {
        if (!lines[i] || strlen(lines[i]) >= size_t(kCreditsLineSize)) __builtin_trap();
        unsigned int colour = 0;
        const char* text = creditsLineText(lines[i], &colour);
        if (text < lines[i] || text > lines[i] + strlen(lines[i])) __builtin_trap();
    }
    for (int y : {480, 0, -12 * count})
        layoutCreditsLines(lines, count, y, 12, 480, [](const char* text, unsigned int, int) {
            if (strlen(text) >= size_t(kCreditsLineSize)) __builtin_trap();
        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 18)) return 0;
    fuzz::run([&] {
        static char* lines[kCreditsMaxLines];
        CInStreamMemory in(data, int(size));
        const int count = loadCreditsLines(in, lines);
        checkLines(lines, count);
        freeCreditsLines(lines, count);
    });
    fuzz::putFile("data\\credits.txt", data, size);
    fuzz::run([&] {
        startRollCreditsSpecial();
        checkLines(creditsLineList, creditsLineCount);
        endRollCreditsSpecial();
        for (char* line : creditsLineList)
            if (line) __builtin_trap();
    });
    return 0;
}
