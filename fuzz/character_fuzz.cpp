// The characters' and guns' archive: an input is three version bytes (the
// character's file version, 1 to 19; the hero's, 1 to 2; the gun's, 1 to 2)
// and one actor block of the mission file's text form, read into a fresh
// hero when the block names CMainCharacter, a gun when it names CGun, a
// drone when it names CDrone, and a creature of the harness's own (a
// character with two carry hands) otherwise (fuzz/support/fuzz_actor.h). A
// block that reads is written back.
#include <cstddef>
#include <cstdint>

#include "characters/character/character.h"
#include "characters/drone/drone.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "fuzz/support/fuzz_actor.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/os/clib.h"
#include "runtime/files/stream.h"
#include "system/hooks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program's own wiring: actor references and the motion state.
    fuzz::setUp(installSystemHooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1 << 14)) return 0;
    const int savedBase = CVorakActor::fileVersion, savedCharacter = CCharacter::fileVersion;
    const int savedHero = CMainCharacter::fileVersion, savedGun = CGun::fileVersion;
    CVorakActor::fileVersion = 14;
    CCharacter::fileVersion = 1 + data[0] % 19;
    CMainCharacter::fileVersion = 1 + data[1] % 2;
    CGun::fileVersion = 1 + data[2] % 2;
    const uint8_t* text = data + 3;
    const size_t length = size - 3;
    CVorakActor* actor = fuzz::blockNames(text, length, "CMainCharacter")
                             ? static_cast<CVorakActor*>(new CMainCharacter)
                         : fuzz::blockNames(text, length, "CGun")   ? static_cast<CVorakActor*>(new CGun)
                         : fuzz::blockNames(text, length, "CDrone") ? static_cast<CVorakActor*>(new CDrone)
                                                                    : static_cast<CVorakActor*>(new CFuzzCreature);
    const bool read = fuzz::run([&] {
        CInStreamMemory in(text, int(length));
        actor->load(in);
    });
    if (read) {
        COutStreamMemory out;
        actor->save(out);
    }
    delete actor;
    CVorakActor::fileVersion = savedBase;
    CCharacter::fileVersion = savedCharacter;
    CMainCharacter::fileVersion = savedHero;
    CGun::fileVersion = savedGun;
    return 0;
}
