// The event list's named sounds: handles kept under names of the list's own,
// so that commands and conditions can refer to a playing sound, and looping
// sounds can be started again after a pause.
#include <cstring>

#include "game/events/eventlist.h"
#include "game/imports/gameimports.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"

// Tracks playing sounds by name and drops entries once the sound engine can no longer answer for
// their handles. Setting or getting a handle polls first, so finished sounds free their slots
// before the capacity test and stale handles are not returned. Each poll also saves sample,
// position and volume, which restartSounds needs to start a stopped sound again.
int CEventList::findSfxHandleByName(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < sfxHandleCount; ++i)
        if (stricmp(sfxHandles[i].name, name) == 0) return i;
    return -1;
}

void CEventList::setSfxHandle(const char* name, int handle) {
    if (!name) name = "";
    pollSfxHandles();
    int at = findSfxHandleByName(name);
    if (at < 0) {
        if (sfxHandleCount >= kMaxSfxHandles) GTFO("CEventList::setSfxHandle - too many sfx!");
        if (strlen(name) >= (size_t)kSfxHandleNameSize)
            GTFO("CEventList::setSfxHandle - sfx handle name %s is too long - max %d characters", name,
                 kSfxHandleNameSize - 1);
        at = sfxHandleCount++;
        SEventSfx& entry = sfxHandles[at];
        strcpy(entry.name, name);
        entry.sampleName[0] = 0;
        entry.position = 0.0f;
        entry.volume = 1.0f;
    }
    sfxHandles[at].handle = handle;
    // This second poll fills in the new sound's sample, position and volume, or drops the entry if
    // it is not playing.
    pollSfxHandles();
}

int CEventList::getSfxHandle(const char* name) {
    pollSfxHandles();
    const int at = findSfxHandleByName(name);
    return at >= 0 ? sfxHandles[at].handle : 0;
}

void CEventList::pollSfxHandles() {
    const SGameImports& sound = gameImports();
    int kept = 0;
    for (int i = 0; i < sfxHandleCount; ++i) {
        SEventSfx& entry = sfxHandles[i];
        const int handle = entry.handle;
        entry.position = sound.sfxPlaybackPosition(handle);
        char sample[kSfxSampleNameSize];
        float volume = 0.0f;
        if (entry.position < 0.0f || !sound.sfxSampleName(handle, sample, sizeof sample) ||
            !sound.sfxVolume(handle, &volume))
            continue;
        sample[kSfxSampleNameSize - 1] = 0;
        strcpy(entry.sampleName, sample);
        entry.volume = volume;
        // kept never exceeds i, so survivors move down in order without overwriting unread
        // entries.
        if (kept != i) sfxHandles[kept] = entry;
        ++kept;
    }
    sfxHandleCount = kept;
}

void CEventList::restartSounds() {
    const SGameImports& sound = gameImports();
    for (int i = 0; i < sfxHandleCount; ++i) {
        SEventSfx& entry = sfxHandles[i];
        // No poll comes before this loop, since it could drop the stopped entries along with the
        // data needed to restart them.
        if (sound.isSfxActive(entry.handle)) continue;
        entry.handle = sound.restartSfx(entry.sampleName, entry.position, entry.volume);
    }
    pollSfxHandles();
}
