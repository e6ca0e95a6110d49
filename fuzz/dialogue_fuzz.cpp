// Fuzz target of the dialogue database reader: any bytes are the mission's
// database in folder "world\EN"; the records that load are looked up by
// their tags and the first of them made objectives. Bad input must end in
// the reader's own fatal report, never in a crash or a write past a field.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "system/hooks.h"
#include "game/script/script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(installSystemHooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::putFile("world\\EN\\fuzz.txt", data, size);
    if (fuzz::run([] { gScript->dbLoad("fuzz.txt"); })) {
        fuzz::run([] {
            for (int i = 0; i < gScript->dialogueCount; ++i) gScript->dbFind(gScript->dialogue[i].tag);
            for (int i = 0; i < gScript->dialogueCount && i < kScriptMaxObjectives; ++i)
                gScript->addObjective(gScript->dialogue[i].tag);
        });
    }
    gScript->freeMemory();
    gScript->restart();
    return 0;
}
