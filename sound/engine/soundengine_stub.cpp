// Stand-in bodies of the sound engine, until it is built.
#include "sound/engine/soundengine.h"

#include "runtime/files/stream.h"

void pollSound() {
    // TODO: placeholder
}

void packageHandler_smpl(int, const char*, CInStream&) {
    // TODO: placeholder
}
