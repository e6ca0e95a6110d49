// The footstep player of every actor, over the shared ring of four handles.
#include <cstdio>

#include "runtime/base/gtfo.h"
#include "world/actor/actor.h"
#include "world/ground/groundtype.h"
#include "world/imports/worldimports.h"

// Turns a step into a sound: distance and silent ground end it early, the ground type becomes a
// surface code, and the finished pattern starts in the ring slot at gFootstepIndex.
int gFootstepHandles[kFootstepRingSize];
int gFootstepIndex;

int CVorakActor::playFootstep(const CVector& at, int groundType, float volume, char* prefix) {
    const SWorldImports& imports = worldImports();
    // Tested first, so a distant actor on default ground prints no warning either.
    if (!imports.soundIsWithinDistance(at.x, at.y, at.z, kFootstepHearingDistance)) return 0;
    if (groundType == kGroundSilent) return 0;
    if (groundType == kGroundDefault) {
        debugPrintf("SOUND: **Warning** '%s' is walking on GROUND_DEFAULT\n", name);
        groundType = kGroundMetal;
    }
    char sound[256];
    const char* code = getGroundTypeCode(groundType);
    if (prefix) snprintf(sound, sizeof sound, "%s-%s-?.wav @ %f", prefix, code, double(volume));
    else snprintf(sound, sizeof sound, "footstep-str-0-%s-?.wav @ %f", code, double(volume));
    // The slot about to be reused holds the oldest footstep, stopped before its handle is
    // overwritten; with four slots, a fifth step stops the first.
    imports.killSfx(gFootstepHandles[gFootstepIndex]);
    gFootstepHandles[gFootstepIndex] = imports.startSfxAt(this, sound, at);
    gFootstepIndex = (gFootstepIndex + 1) % kFootstepRingSize;
    return gFootstepHandles[gFootstepIndex];
}
