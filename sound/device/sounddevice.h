// The sound device: the interface through which the sound engine plays its
// sounds, and the console implementation over the AX, AXART, MIX and SP
// libraries with the sample data in auxiliary memory (ARAM). The movie
// player closes and reopens the console device around a movie, which owns
// the audio hardware while it plays; the idle check pauses every voice while
// a disc problem is shown.
#pragma once

struct SampleInfo;
struct SfxSlot;

class SoundDevice {
public:
    virtual bool close() = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool setMode(int bits, int channels, int hz, int* mixLength) = 0;
    virtual bool poll() = 0;
    virtual int getAccelType() { return 0; }
    virtual void applyPendingOptions() {}
    virtual void setEarPos(float, float, float) {}
    virtual void setEarOrient(float, float, float, float, float, float, float, float, float) {}
    virtual void setEarVel(float, float, float) {}
    virtual void setFeetPerUnit(float) {}
    virtual void setMasterReverb(int, float, int) {}
    virtual int allocateSample(const SampleInfo&) { return 0; }
    virtual void freeSample(int) {}
    virtual void* lockSample(int, int, int, const SampleInfo&) { return nullptr; }
    virtual int beginUnlockSample(int, int, int, const SampleInfo&) { return -1; }
    virtual int pollUnlockSample(int) { return -1; }
    virtual int allocateSfx(int) { return 0; }
    virtual bool setSfxOpt(SfxSlot&, int) { return false; }
    virtual int getSfxPlaybackPos(SfxSlot&) { return -1; }
    virtual bool startSfx(SfxSlot&) { return false; }
    virtual void killSfx(SfxSlot&) {}
    virtual bool isSfxActive(SfxSlot&) { return false; }
};

// true stops every running voice, keeping its state for resuming; false
// restarts them. Cannot fail.
void pauseAllSounds(bool pause);
// Stops and frees every voice and sample, ends the audio libraries and
// returns the index of the device that was open.
int closeSoundDeviceConsole();
// Restarts the audio libraries and the sound callback and returns the
// console device, remembering the index. Cannot fail.
SoundDevice* openSoundDeviceConsole(int index);
// Takes 4,194,304 bytes of auxiliary memory as the sample store (called by
// the auxiliary-memory set-up) and clears every sample record; without the
// memory the store stays empty and every sample allocation fails.
void initAudioHeap();
// The device's trace output; it writes nothing.
void soundDebugPrintf(const char* format, ...);

// Inspection for tests: the ARAM address of a sample handle's data (0 none)
// and the AX voice of a voice handle (null none).
unsigned gcSampleAramAddr(int sampleHandle);
struct AXVPB* gcVoiceAx(int voiceHandle);
