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
#include "objects/breakable/breakable.h"
#include "objects/curtain/curtain.h"
#include "objects/emitter/emitter.h"
#include "objects/imports/objectsimports.h"
#include "objects/pipe/pipe.h"
#include "system/hooks.h"
#include "tools/lib/smbwriter.h"

namespace {

struct Dressing {
    int* version;
    int current;
    CVorakActor* (*make)();
};
const Dressing kDressing[] = {
    {&CEmitter::fileVersion, 24, [] { return static_cast<CVorakActor*>(new CEmitter); }},
    {&CPipe::fileVersion, 3, [] { return static_cast<CVorakActor*>(new CPipe); }},
    {&CCurtain::fileVersion, 10, [] { return static_cast<CVorakActor*>(new CCurtain); }},
};
constexpr int kDressingCount = int(sizeof kDressing / sizeof kDressing[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(installSystemHooks);
    SPropEffects effects = propEffects();
    effects.cacheEffect = [](const char*) { return 1; };
    effects.startEffect = [](const char*, const CVector&, const CVector&, float) -> unsigned { return 0; };
    setPropEffects(effects);
    SObjectsImports calls = objectsImports();
    calls.cacheEffect = [](const char*) { return 1; };
    calls.startEffect = [](const char*, const CVector&, const CVector&, float) -> uint32_t { return 0; };
    setObjectsImports(calls);
    // A pipe of its three looks under every model name a pipe takes.
    smb::Model pipe;
    pipe.materials.resize(1);
    pipe.materials[0].diffuse.clear();
    const char* looks[] = {"pipe_intact", "pipe_damaged", "pipe_broken"};
    for (int i = 0; i < 3; ++i) {
        smb::Part part;
        part.name = looks[i];
        smb::addBox(part, -1, 0, -1, 1, 2.0f - float(i) * 0.5f, 1);
        pipe.parts.push_back(part);
    }
    for (const char* name : {"pipe_break", "pipe_ubend", "sink", "sprinkler", "toilet", "urinal", "question"})
        fuzz::putFile(std::string("models/") + name + ".smb", smb::writeModel(pipe));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 14)) return 0;
    const Dressing& d = kDressing[data[0] % kDressingCount];
    const int savedBase = CVorakActor::fileVersion;
    const int savedBreakable = CBreakable::fileVersion;
    const int savedClass = *d.version;
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    CBreakable::fileVersion = CBreakable::registryEntry.currentFileVersion;
    *d.version = 1 + data[1] % d.current;
    CVorakActor* actor = d.make();
    fuzz::loadSaveSetUpAndHit(actor, data + 2, size - 2);
    delete actor;
    CVorakActor::fileVersion = savedBase;
    CBreakable::fileVersion = savedBreakable;
    *d.version = savedClass;
    return 0;
}
