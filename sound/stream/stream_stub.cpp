// Stand-in bodies of sample streaming, until it is built: initial fills and
// continuous streams get no data, so only samples loaded whole play.
#include "sound/engine/soundengine.h"

void pollStreamingSounds() {
    // TODO: placeholder
}

void SfxSample::seek(int srcPos, int destPos) {
    // TODO: placeholder
    nextLoadSampleSrc = srcPos;
    nextLoadSampleDest = destPos;
}
