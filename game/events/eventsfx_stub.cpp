// Stand-in binding of the named sounds to the sound engine, until the sound
// engine's handle queries are built: no handle ever plays.
#include "game/events/eventlist.h"

namespace {

float playbackPosition(int handle) {
    // TODO: placeholder
    (void)handle;
    return -1.0f;
}

bool sampleName(int handle, char* name, int size) {
    // TODO: placeholder
    (void)handle;
    (void)name;
    (void)size;
    return false;
}

bool volume(int handle, float* out) {
    // TODO: placeholder
    (void)handle;
    (void)out;
    return false;
}

bool isActive(int handle) {
    // TODO: placeholder
    (void)handle;
    return false;
}

int restart(const char* sample, float position, float vol) {
    // TODO: placeholder
    (void)sample;
    (void)position;
    (void)vol;
    return 0;
}

SEventSfxHooks gHooks = {playbackPosition, sampleName, volume, isActive, restart};

}  // namespace

void setEventSfxHooks(const SEventSfxHooks& hooks) { gHooks = hooks; }

const SEventSfxHooks& eventSfxHooks() { return gHooks; }
