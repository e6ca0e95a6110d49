// Stand-in bodies of the console sound device, until it is built. They take
// no memory: the real sample store's 4,194,304 bytes of auxiliary memory are
// not taken here.
#include "sound/device/sounddevice.h"

namespace {
int gOpenDevice = 0;
}

void pauseAllSounds(bool) {
    // TODO: placeholder
}

int closeSoundDeviceGamecube() {
    // TODO: placeholder
    return gOpenDevice;
}

SoundDevice* openSoundDeviceGamecube(int index) {
    // TODO: placeholder
    gOpenDevice = index;
    return nullptr;
}

void initAudioHeap() {
    // TODO: placeholder
}
