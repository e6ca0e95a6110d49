// Stand-in bodies of the sound manager, until it is built. Its start-up
// already brings the engine up as the manager does: cache size, the two
// sample lists, the device, the output mode and the channel volumes.
#include "sound/manager/sound.h"

#include "sound/engine/soundengine.h"

CSound theSoundThingy;
CSound* gSound = &theSoundThingy;

void CSound::init() {
    setNumberOfSfxChannels(3);
    setSampleCacheSize(4096 * 1024, 4096 * 1024);
    initSound();
    loadSampleTable("samplelist.txt");
    loadSampleTable("localized_samplelist.txt");
    openSoundDevice();
    if (getSelectedSoundDeviceIndex() >= 0) {
        SoundDeviceInfo info;
        getSoundDeviceInfo(getSelectedSoundDeviceIndex(), info);
        if (info.extra[1] >= 1) {
            if (getSoundAccelEnable() < 1) setSoundAccelEnable(kSoundAccelSome);
            setSoundOutputMode(16, 2, 44100);
        }
    }
    setSfxChannelVol(0, 0.335f);
    setSfxChannelVol(1, 0.201f);
    // TODO: placeholder (the channels that follow 0 and 1)
}

void CSound::kill() {
    killSound();
}

int CSound::startSfx(void* owner, const char* sfx) {
    // TODO: placeholder
    (void)owner;
    (void)sfx;
    return 0;
}

int CSound::startSfx(void* owner, const char* sfx, const CVector& at) {
    // TODO: placeholder
    (void)owner;
    (void)sfx;
    (void)at;
    return 0;
}

int CSound::startSfx(void* owner, const char* sfx, const CVector* at) {
    // TODO: placeholder
    (void)owner;
    (void)sfx;
    (void)at;
    return 0;
}

int CSound::queueSfx(void* owner, const char* sfx, const CVector& at, float delay) {
    // TODO: placeholder
    (void)owner;
    (void)sfx;
    (void)at;
    (void)delay;
    return 0;
}

int CSound::queueSfx(void* owner, const char* sfx, const CVector* at, float delay) {
    // TODO: placeholder
    (void)owner;
    (void)sfx;
    (void)at;
    (void)delay;
    return 0;
}

void CSound::killAllFor(void* owner) {
    // TODO: placeholder
    (void)owner;
}

bool CSound::isSfxActive(int handle) {
    // TODO: placeholder
    (void)handle;
    return false;
}

