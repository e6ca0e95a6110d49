// The named sounds' binding to the sound engine: the handle queries that
// keep an entry alive, and the restart of a looping sound at its position.
#include <cstdio>

#include "game/events/eventlist.h"
#include "sound/engine/soundengine.h"
#include "sound/table/sampletable.h"

namespace {

float playbackPosition(int handle) { return getSfxPlaybackPos(handle, kSamplePosSeconds); }

bool sampleName(int handle, char* name, int size) {
    SampleInfo info;
    if (!getSfxSampleInfo(handle, info)) return false;
    snprintf(name, size_t(size), "%s", info.name);
    return true;
}

bool volume(int handle, float* out) {
    SfxOptions options;
    if (!getSfxOptions(handle, options)) return false;
    *out = options.vol;
    return true;
}

bool isActive(int handle) { return isSfxActive(handle); }

// The sample starts again where it was, at its volume, with sfx flag 1, the
// options of the next sound left as they were.
int restart(const char* sample, float position, float vol) {
    pushSfxOptions();
    setNextSfxPlaybackPos(position, kSamplePosSeconds);
    setNextSfxFlagsOn(1);
    setNextSfxVol(vol);
    const int handle = startSfxNonSpatialized(sample);
    popSfxOptions();
    return handle;
}

SEventSfxHooks gHooks = {playbackPosition, sampleName, volume, isActive, restart};

}  // namespace

void setEventSfxHooks(const SEventSfxHooks& hooks) { gHooks = hooks; }

const SEventSfxHooks& eventSfxHooks() { return gHooks; }
