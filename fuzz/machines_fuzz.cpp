// The level machinery's archive (spinners, pendulums, platforms and
// elevators): an input is a class byte (0 a spinner, 1 a pendulum, 2 a
// platform, 3 an elevator), a version byte (the class's file
// version, from 1 to its current one; the base class reads at its current
// version) and one actor block of the mission file's text form, read into a
// fresh actor of the class. A block that reads is written back, set up (the
// scratch disc holds the default model, "question.smf", and the car model) and processed for a
// few frames.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "objects/elevator/elevator.h"
#include "objects/pendulum/pendulum.h"
#include "objects/platform/platform.h"
#include "objects/spinner/spinner.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "tools/lib/smbwriter.h"

namespace {

struct Machine {
    int* version;
    int current;
    CVorakActor* (*make)();
};
const Machine kMachines[] = {
    {&CSpinner::fileVersion, 4, [] { return static_cast<CVorakActor*>(new CSpinner); }},
    {&CPendulum::fileVersion, 8, [] { return static_cast<CVorakActor*>(new CPendulum); }},
    {&CPlatform::fileVersion, 22, [] { return static_cast<CVorakActor*>(new CPlatform); }},
    {&CElevator::fileVersion, 2, [] { return static_cast<CVorakActor*>(new CElevator); }},
};
constexpr int kMachineCount = int(sizeof kMachines / sizeof kMachines[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    // The default model of both classes, a box 16 units tall hanging below
    // its pivot, so that what reads is set up and runs.
    smb::Model box;
    box.materials.resize(1);
    box.materials[0].diffuse.clear();
    smb::Part part;
    part.name = "Body";
    smb::addBox(part, -1, -16, -1, 1, 0, 1);
    box.parts = {part};
    fuzz::putFile("models/question.smb", smb::writeModel(box));
    fuzz::putFile("models/ELEVATOR_ANI.smb", smb::writeModel(box));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 14)) return 0;
    const Machine& m = kMachines[data[0] % kMachineCount];
    const int savedBase = CVorakActor::fileVersion;
    const int savedClass = *m.version;
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    *m.version = 1 + data[1] % m.current;
    CVorakActor* actor = m.make();
    bool ok = fuzz::run([&] {
        CInStreamMemory in(data + 2, int(size - 2));
        actor->load(in);
    });
    if (ok) {
        COutStreamMemory out;
        actor->save(out);
        ok = fuzz::run([&] {
            CStrList files;
            char error[256] = "";
            if (!actor->setup(error, files)) return;
            for (int i = 0; i < 4; ++i) actor->process(1.0f / 30.0f);
        });
    }
    delete actor;
    CVorakActor::fileVersion = savedBase;
    *m.version = savedClass;
    return 0;
}
