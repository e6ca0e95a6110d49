// The saved-game text (SSaveGameState::loadStream): any bytes read as the
// text of a save; a text that reads is written again and must read back to
// the same state.
#include <cstdint>
#include <cstring>

#include "frontend/save/savegame.h"
#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    static SSaveGameState state, again;
    memset(&state, 0, sizeof state);
    int read = 0;
    fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        read = state.loadStream(in);
    });
    if (!read) return 0;
    fuzz::run([&] {
        COutStreamMemory out;
        state.saveStream(out);
        CInStreamMemory in(out.getBuffer(), out.getHighWater());
        again = state;
        if (!again.loadStream(in) || again.gameFlagCount != (state.gameFlagCount < 0 ? 0 : state.gameFlagCount) ||
            again.difficulty != state.difficulty)
            __builtin_trap();
    });
    return 0;
}
