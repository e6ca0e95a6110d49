// Stand-in bodies of the sound manager, until it is built.
#include "sound/manager/sound.h"

CSound theSoundThingy;
CSound* gSound = &theSoundThingy;

void CSound::init() {
    // TODO: placeholder
}

void CSound::kill() {
    // TODO: placeholder
}
