// The level's dressing archive (emitters, pipes and curtains): an input is
// a class byte (0 an emitter, 1 a pipe, 2 a curtain), a version byte (the
// class's file version from 1 to its current one; the base classes read at
// their current versions) and one actor block of the mission file's text
// form, read into a fresh actor of the class. A block that reads is written
// back, set up (the scratch disc holds the pipes' models) and hit and
// processed for a few frames. The effect caches are left out: effects start
// nothing here.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_actor.h"
#include "fuzz/support/fuzz_support.h"
#include "objects/curtain/curtain.h"
#include "objects/emitter/emitter.h"
#include "objects/pipe/pipe.h"
#include "system/hooks.h"

namespace {

const fuzz::SReadClass kDressing[] = {
    {&CEmitter::fileVersion, 24, [] { return static_cast<CVorakActor*>(new CEmitter); }},
    {&CPipe::fileVersion, 3, [] { return static_cast<CVorakActor*>(new CPipe); }},
    {&CCurtain::fileVersion, 10, [] { return static_cast<CVorakActor*>(new CCurtain); }},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(installSystemHooks);
    fuzz::leaveOutEffects();
    // A pipe of its three looks under every model name a pipe takes.
    fuzz::putBoxModel({{"pipe_intact", -1, 0, -1, 1, 2, 1},
                       {"pipe_damaged", -1, 0, -1, 1, 1.5f, 1},
                       {"pipe_broken", -1, 0, -1, 1, 1, 1}},
                      {"pipe_break", "pipe_ubend", "sink", "sprinkler", "toilet", "urinal", "question"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readClassBlock(kDressing, int(sizeof kDressing / sizeof kDressing[0]), data, size);
    return 0;
}
