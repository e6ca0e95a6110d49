// The wiring of the layers: every call that a lower layer makes into a
// higher one goes through that lower layer's one import record
// (<layer>/imports/<layer>imports.h), and this is where each record is
// filled with its real targets (system/wiring/, one file a layer). The entry
// installs them before anything else runs; the test program, the tools that
// run the game's code and the benchmarks install the same set, so that they
// run with the program's own wiring.
#pragma once

// Fills the import records of the runtime, the renderer, the world, the
// animation layer, the sound manager and the game. Safe to call again.
void installSystemHooks();
