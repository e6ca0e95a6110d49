// Fuzz target of the compiled-script loader: any bytes are read as a ".scb"
// from memory and, when they load, the lines are checked, the init section
// run, a few frames stepped and a cinematic skipped. The mission holds a cast
// for the commands' actor arguments: the hero "hero" ("$" too), a character
// "guard" and a prop "crate". Bad input must end in the loader's or the
// interpreter's own fatal report (which returns here through the fatal-screen
// hook), never in a crash, a hang or a read past the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "fuzz/support/fuzz_actor.h"
#include "fuzz/support/fuzz_support.h"
#include "game/mission/mission.h"
#include "system/hooks.h"
#include "world/scene/vorakset.h"
#include "game/loop/game.h"
#include "game/script/script.h"
#include "runtime/base/frametime.h"
#include "runtime/files/stream.h"

namespace {

template <class A>
A* cast(const char* name) {
    A* actor = new A;
    snprintf(actor->name, sizeof actor->name, "%s", name);
    actor->addToEndOfList(&gSit->actorList);
    gSit->nameIndexCount = -1;
    gSet->actorList[gSet->actorCount++] = actor;
    return actor;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(installSystemHooks);
    gHeroList[0] = cast<CMainCharacter>("hero");
    gHeroCount = 1;
    cast<CMainCharacter>("guard");
    cast<CFuzzGadget>("crate");
    gSet->buildCharacterList();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    CScript::syntaxCheckMode = 0;
    const bool loaded = fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        gScript->loadBinary(in);
        gScript->restart();
    });
    if (loaded) {
        fuzz::run([] { gScript->cacheLipSyncFiles(); });
        CScript::syntaxCheckMode = 0;
        fuzz::run([] { gScript->runInitSection(); });
        gScript->restart();
        frameSeconds = 0.1f;
        fuzz::run([] {
            for (int frame = 0; frame < 4; ++frame) gScript->process();
        });
        fuzz::run([] {
            if (gScript->lineCount == 0) return;
            gScript->skipLabelLine = 0;
            gGame->letterboxMode = 1;
            gScript->skipCinematic();
        });
    }
    CScript::syntaxCheckMode = 0;
    gScript->freeMemory();
    gScript->restart();
    return 0;
}
