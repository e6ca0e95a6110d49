// The placed objects' archives: an input is two version bytes (the placed
// class's file version, taken modulo its current version, and the trigger's,
// 1 to 17, which a waypoint's old trigger record also reads at) and one
// actor block of the mission file's text form, read into a fresh actor of
// the placed class the block names (a trigger when it names none of them).
// A block that reads is set up, processed for a few frames and written back.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "objects/barrier/barrier.h"
#include "objects/decal/decal.h"
#include "objects/flame/flame.h"
#include "objects/container/weapcontainer.h"
#include "objects/door/door.h"
#include "objects/lever/lever.h"
#include "objects/powerup/powerup.h"
#include "objects/switch/switch.h"
#include "objects/trigger/trigger.h"
#include "objects/waypoint/waypoint.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "system/hooks.h"

namespace {

struct SPlaced {
    const char* className;
    CActorType* type;
};

// The classes read here, by the name their blocks open with.
SPlaced placed[] = {
    {"CTrigger", &CTrigger::registryEntry},
    {"CWayPoint", &CWayPoint::registryEntry},
    {"CBarrier", &CBarrier::registryEntry},
    {"CLever", &CLever::registryEntry},
    {"CDoor", &CDoor::registryEntry},
    {"CSwitch", &CSwitch::registryEntry},
    {"CPowerup", &CPowerup::registryEntry},
    {"CWeapContainer", &CWeapContainer::registryEntry},
    {"CDecal", &CDecal::registryEntry},
    {"CFlame", &CFlame::registryEntry},
};


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program's own wiring: actor references, events and the mission.
    fuzz::setUp(installSystemHooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 14)) return 0;
    const uint8_t* text = data + 2;
    const size_t length = size - 2;
    SPlaced* which = &placed[0];
    for (SPlaced& p : placed)
        if (fuzz::blockNames(text, length, p.className)) which = &p;
    const int savedBase = CVorakActor::fileVersion, savedClass = *which->type->fileVersion;
    const int savedTrigger = CTrigger::fileVersion;
    CVorakActor::fileVersion = 14;
    *which->type->fileVersion = 1 + data[0] % which->type->currentFileVersion;
    if (which->type != &CTrigger::registryEntry) CTrigger::fileVersion = 1 + data[1] % 17;
    CVorakActor* actor = which->type->createFunc();
    bool ok = fuzz::run([&] {
        CInStreamMemory in(text, int(length));
        actor->load(in);
    });
    if (ok)
        ok = fuzz::run([&] {
            CStrList files;
            char error[256] = "";
            actor->setup(error, files);
            for (int i = 0; i < 3; ++i) actor->process(1.0f / 30.0f);
        });
    if (ok) {
        COutStreamMemory out;
        actor->save(out);
    }
    deleteActor(actor);
    CVorakActor::fileVersion = savedBase;
    *which->type->fileVersion = savedClass;
    CTrigger::fileVersion = savedTrigger;
    return 0;
}
