// The sound device's close and reopen around a movie, until the sound device
// itself is built.
#include "runtime/base/placeholders.h"

class SoundDevice;
int closeSoundDeviceGamecube();
SoundDevice* openSoundDeviceGamecube(int index);

namespace {
int gOpenDevice = 0;
}

int closeSoundDeviceGamecube() {
    // TODO: placeholder
    placeholderCalled("closeSoundDeviceGamecube");
    return gOpenDevice;
}

SoundDevice* openSoundDeviceGamecube(int index) {
    // TODO: placeholder
    placeholderCalled("openSoundDeviceGamecube");
    gOpenDevice = index;
    return nullptr;
}
