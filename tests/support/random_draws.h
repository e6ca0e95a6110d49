// The tests' hold on the source of random draws, the runtime record's test
// seam randomDraw (runtime/imports/runtimeimports.h): a fixture member that
// puts the record back however the test ends, and the call that installs a
// known sequence while it lives.
//
//     ScopedRuntimeImports imports;
//     useRandomDraws(scriptedDraw);
#pragma once
#include "runtime/imports/runtimeimports.h"
#include "tests/support/imports_fixture.h"

// Saves the runtime record when made, puts it back when destroyed.
using ScopedRuntimeImports = ScopedImports<SRuntimeImports, runtimeImports, setRuntimeImports>;

// Makes source (one draw 0..32767 a call) the source of every random draw,
// the record's other entries as they are. Cannot fail.
inline void useRandomDraws(int (*source)()) {
    SRuntimeImports record = runtimeImports();
    record.randomDraw = source;
    setRuntimeImports(record);
}
