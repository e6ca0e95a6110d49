// The props' archive (breakable props, box actors, items, panes of glass
// and alarms): an input is a class byte (0 a breakable, 1 a box actor, 2 an
// item, 3 a pane, 4 an alarm), a version byte (the class's file version
// from 1 to its current one; the base class reads at its current version)
// and one actor block of
// the mission file's text form, read into a fresh actor of the class. A
// block that reads is written back, set up (the scratch disc holds the
// default models) and hit and processed for a few frames. The breakable's
// effect cache is left out: its effects start nothing here.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_actor.h"
#include "fuzz/support/fuzz_support.h"
#include "objects/alarm/alarm.h"
#include "objects/boxactor/boxactor.h"
#include "objects/breakable/breakable.h"
#include "objects/glass/glass.h"
#include "objects/item/item.h"
#include "system/hooks.h"

namespace {

struct Prop {
    int* version;
    int current;
    CVorakActor* (*make)();
};
const Prop kProps[] = {
    {&CBreakable::fileVersion, 15, [] { return static_cast<CVorakActor*>(new CBreakable); }},
    {&CBoxActor::fileVersion, 40, [] { return static_cast<CVorakActor*>(new CBoxActor); }},
    {&CItem::fileVersion, 1, [] { return static_cast<CVorakActor*>(new CItem); }},
    {&CGlass::fileVersion, 13, [] { return static_cast<CVorakActor*>(new CGlass); }},
    {&CAlarm::fileVersion, 1, [] { return static_cast<CVorakActor*>(new CAlarm); }},
};
constexpr int kPropCount = int(sizeof kProps / sizeof kProps[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program's wiring: the simulated boxes' states and actor references.
    fuzz::setUp(installSystemHooks);
    fuzz::leaveOutEffects();
    // A crate of a state part and two chunks as every default model.
    fuzz::putBoxModel({{"crate_intact", -1, 0, -1, 0, 2, 1}, {"plank1", 0, 0, -1, 1, 2, 1}, {"plank2", 1, 0, -1, 2, 2, 1}},
                      {"question", "skully_dome"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 14)) return 0;
    const Prop& p = kProps[data[0] % kPropCount];
    const int savedBase = CVorakActor::fileVersion;
    const int savedClass = *p.version;
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    *p.version = 1 + data[1] % p.current;
    // The box actor reads 36 (its fatal error) to 40.
    if (p.version == &CBoxActor::fileVersion) *p.version = CBoxActor::kOldestVersion - 1 + data[1] % 5;
    CVorakActor* actor = p.make();
    fuzz::loadSaveSetUpAndHit(actor, data + 2, size - 2);
    delete actor;
    CVorakActor::fileVersion = savedBase;
    *p.version = savedClass;
    return 0;
}
