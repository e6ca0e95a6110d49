// The actor property archive: an input is a version byte (the base class's
// file version, 1 to 14) and one actor block of the mission file's text form,
// read into a fresh actor: a camera path when the block names the class
// CCameraPathActor, the harness's own class otherwise.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_actor.h"
#include "fuzz/support/fuzz_support.h"
#include "game/views/camerapath.h"
#include "platform/os/clib.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "system/hooks.h"

namespace {

// Whether the block's opening line names the camera-path class.
bool namesCameraPath(const uint8_t* text, size_t size) {
    size_t i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= size || text[i] != '{') return false;
    ++i;
    while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
    static const char kClass[] = "CCameraPathActor";
    const size_t n = sizeof kClass - 1;
    if (size - i < n + 1) return false;
    char word[sizeof kClass];
    for (size_t k = 0; k < n; ++k) word[k] = char(text[i + k]);
    word[n] = 0;
    const uint8_t after = text[i + n];
    return stricmp(word, kClass) == 0 && (after == ' ' || after == '\t' || after == '"');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program's own wiring: the archive reads a simulated box's state
    // lines through it.
    fuzz::setUp(installSystemHooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 14)) return 0;
    const int savedVersion = CVorakActor::fileVersion;
    CVorakActor::fileVersion = 1 + data[0] % 14;
    CVorakActor* actor = namesCameraPath(data + 1, size - 1) ? static_cast<CVorakActor*>(new CCameraPathActor)
                                                             : new CFuzzGadget;
    fuzz::run([&] {
        CInStreamMemory in(data + 1, int(size - 1));
        actor->load(in);
    });
    if (CCameraPathActor* path = static_cast<CCameraPathActor*>(
            actorCast(actor, CCameraPathActor::registryEntry.nameHash))) {
        // Every time of the path, and a little outside it, evaluates.
        const float total = path->path.getTotalTime();
        CVector position, orient;
        float focal = 0;
        for (int i = -1; i <= 9; ++i) path->evalCamera(total * float(i) / 8.0f, &position, &orient, &focal);
        path->path.getVelocity(total * 0.5f);
        fuzz::run([&] {
            CStrList files;
            char error[256] = "";
            path->setup(error, files);
        });
    }
    delete actor;
    CVorakActor::fileVersion = savedVersion;
    return 0;
}
