// The game layer's import record (see gameimports.h), and the real calls its
// test seams default to.
#include "game/imports/gameimports.h"

#include "runtime/input/rumble.h"

#include <cstdio>
#include <cstring>

#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "runtime/base/console.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "sound/table/sampletable.h"
#include "world/level/camerajump.h"
#include "world/level/portalset.h"
#include "world/scene/drawcounters.h"
#include "world/scene/vorakset.h"

namespace {
// Keeps the one record of function pointers that the game calls through, and the forwarders its
// test seams default to. A call goes from gameImports() through an entry to a forwarder, which
// passes it to a global object or a global function. Both accessors work on this same object, so a
// reference taken earlier sees a later replacement. constinit has the defaults in place before any
// dynamic initialiser runs. The forwarders read gSound, gSet, gPortalSet and gGame only when
// called, so those objects must exist by the call, not when the record is set up.
constinit SGameImports imports;
}  // namespace

const SGameImports& gameImports() { return imports; }
// Copies the whole record, so to change a few entries start from a copy of the current one; a
// fresh record puts the rest back to their defaults.
void setGameImports(const SGameImports& record) { imports = record; }

namespace gamecalls {

float getWavTime(const char* sound) { return gSound->getWavTime(sound); }
int startSfx(void* owner, const char* sfx) { return gSound->startSfx(owner, sfx); }
// The leading :: matters: without it the name would find this function itself and recurse without
// end.
bool isSfxChannelEnabled(int channel) { return ::isSfxChannelEnabled(channel); }
void pushSfxOptions() { ::pushSfxOptions(); }
void setNextSfxChannel(int channel) { ::setNextSfxChannel(channel); }
void popSfxOptions() { ::popSfxOptions(); }
void killSfx(int handle) { gSound->killSfx(handle); }
void fadeSfx(int handle, float volume, float seconds, int killWhenDone) {
    ::fadeSfx(handle, volume, seconds, killWhenDone);
}
void setSfxVol(int handle, float volume) { ::setSfxVol(handle, volume); }
void fadeAmbientSound(float goal, float seconds) { gSound->fadeAmbientSound(goal, seconds); }
void setMusic(const char* name) { gSound->setMusic(name); }

float sfxPlaybackPosition(int handle) { return getSfxPlaybackPos(handle, kSamplePosSeconds); }
// On false the buffer is untouched. size counts the terminator, so a longer name is cut: with size
// 8, "explosion" arrives as "explosi".
bool sfxSampleName(int handle, char* name, int size) {
    SampleInfo info;
    if (!getSfxSampleInfo(handle, info)) return false;
    snprintf(name, size_t(size), "%s", info.name);
    return true;
}
bool sfxVolume(int handle, float* volume) {
    SfxOptions options;
    if (!getSfxOptions(handle, options)) return false;
    *volume = options.vol;
    return true;
}
bool isSfxActive(int handle) { return ::isSfxActive(handle); }
// The sample starts again where it was, at its volume, with sfx flag 1, the
// options of the next sound left as they were.
int restartSfx(const char* sample, float position, float volume) {
    ::pushSfxOptions();
    setNextSfxPlaybackPos(position, kSamplePosSeconds);
    setNextSfxFlagsOn(1);
    setNextSfxVol(volume);
    // Must come between the setters and the pop, as the options apply to the next sound started.
    // The handle waits in a local so that the pop also runs when no sound started.
    const int handle = startSfxNonSpatialized(sample);
    ::popSfxOptions();
    return handle;
}

bool collisionDetection(CCollisionInfo& q) { return gSet->collisionDetection(q); }
float getWaterHeight(const CVector& p) { return gSet->getWaterHeight(p); }
void setCameraJump() { setPortalSetCameraJump(); }
int getVisibleRooms(int* rooms, int max) {
    int n = gPortalSet->visibleRoomCount;
    if (n > max) n = max;
    // Comes after the cap so that a negative max also ends at 0; a negative n would turn into a
    // huge size in memcpy. With 12 rooms seen and max 8, 8 are copied and 8 is returned, so the
    // caller cannot tell that some were left out.
    if (n < 0) n = 0;
    memcpy(rooms, gPortalSet->visibleRooms, sizeof(int) * n);
    return n;
}
void readDrawingCounters(int* counters) { ::readDrawingCounters(counters); }

void setCinematCamOrbit(CGameView* view, CVorakActor* target, float radius, float orbitSpeed, float heightFraction,
                        float offsetHeight, float maxTransitionDistance, float transitionTime, float initialAngle,
                        float orbitTime, float timeFactor) {
    // Nearly all arguments are floats, so a swapped pair would still compile; keep the order in
    // step with the record's entry.
    view->setCinematCamOrbit(target, radius, orbitSpeed, heightFraction, offsetHeight, maxTransitionDistance,
                             transitionTime, initialAngle, orbitTime, timeFactor);
}
void setCinematCamLockOn(CGameView* view, CVorakActor* target, float radius, float heightFraction,
                         float offsetHeight, float angleOffset, float activeTime, float timeFactorTransition,
                         float timeFactor) {
    view->setCinematCamLockOn(target, radius, heightFraction, offsetHeight, angleOffset, activeTime,
                              timeFactorTransition, timeFactor);
}
void setCinematCamFollow(CGameView* view, CVorakActor* target, float maxTransitionDistance, float transitionTime,
                         float angleOffset, float distanceOffset) {
    view->setCinematCamFollow(target, maxTransitionDistance, transitionTime, angleOffset, distanceOffset);
}
void setCinematCamNone(CGameView* view, float maxTransitionDistance, float transitionTime) {
    view->setCinematCamNone(maxTransitionDistance, transitionTime);
}
void displayBitmap(const char* file, float seconds) { gGame->displayBitmap(file, seconds); }
unsigned int frameTimeClock() { return getTime(); }
void vibrationEvent(int event, int motor, float amount, float length) {
    ::vibrationEvent(EVibrationEvent(event), EVibrationMotor(motor), amount, length);
}

}  // namespace gamecalls
