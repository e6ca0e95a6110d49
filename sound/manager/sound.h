// The game-level sound manager: the sample tables, the sound device and the
// channel volumes, brought up by the start-up order and shut down by the
// shutdown order; it plays sfx strings (a sample name with "?" wildcards and
// options such as "@ 5.0" for the volume) for an owner. A handle is the slot
// in its low 6 bits and a unique id above; 0 means nothing started.
#pragma once

class CVector;

class CSound {
public:
    // Brings the sound manager up; a missing sample table leaves it silent.
    void init();
    // Shuts it down; safe without init.
    void kill();
    // Starts an sfx string without a position, at a copy of a position, or
    // following the position at; the handle, 0 when nothing started.
    int startSfx(void* owner, const char* sfx);
    int startSfx(void* owner, const char* sfx, const CVector& at);
    int startSfx(void* owner, const char* sfx, const CVector* at);
    // As the positioned startSfx, held back by delay seconds.
    int queueSfx(void* owner, const char* sfx, const CVector& at, float delay);
    int queueSfx(void* owner, const char* sfx, const CVector* at, float delay);
    // Stops every sound of the owner.
    void killAllFor(void* owner);
    // True while the sound of the handle plays.
    bool isSfxActive(int handle);
};

extern CSound theSoundThingy;
extern CSound* gSound;  // &theSoundThingy

