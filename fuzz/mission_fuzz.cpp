// Fuzz target of the mission file: an input is a whole mission text, read
// through CVorakMission::load from memory. A mission that loads has its
// actors looked up by name, switched off and on by group, listed for the
// scene and asked for a spawn, is readied when it has a hero (every actor
// set up), and is freed again. Bad input must end in the loader's, the
// archive's or the registry's own fatal report (which returns here through
// the fatal-screen hook), never in a crash, a hang or a read outside the
// data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "characters/character/character.h"
#include "fuzz/support/fuzz_actor.h"
#include "fuzz/support/fuzz_support.h"
#include "game/mission/mission.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "system/hooks.h"
#include "world/actor/actor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program's own wiring: the actors' references, events and sounds,
    // and the heroes a mission readies, go through it.
    fuzz::setUp(installSystemHooks);
    fuzz::putWhiteTexture();
    gSit->init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 15)) return 0;
    srand(1);
    const bool loaded = fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        gSit->load(in, 0);
    });
    if (loaded) {
        fuzz::run([] {
            for (CVorakActor* a = gSit->actorList; a; a = a->missionNext) {
                if (gSit->findActorByName(a->name) == nullptr) abort();  // every actor is found by its name
                char group[kActorGroupSize + 1] = {};
                for (int i = 0; i < kActorGroupSize && a->group[i]; ++i) group[i] = a->group[i];
                gSit->enableActorGroup(group, false);
                gSit->enableActorGroup(group, true);
            }
            gSit->process();
            gSit->findActorToSpawn("CFuzzGadget | CCameraPathActor");
            if (gHeroCount > 0 && gHeroList[0]) {
                CStrList errors, warnings;
                gSit->reset(errors, warnings);
                gSit->process();
            }
        });
    }
    gSit->freeMemory();
    return 0;
}
