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

void killSfx(int handle) {
    // TODO: placeholder
    (void)handle;
}

bool soundIsWithinDistance(float x, float y, float z, float d) {
    // TODO: placeholder
    (void)x;
    (void)y;
    (void)z;
    (void)d;
    return false;
}
