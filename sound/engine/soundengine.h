// The sound engine: its lifecycle and lock, the 64 playing sounds (sfx
// slots) with their options, channels and listener, the per-sound
// computation, and the 256-entry sample cache.
//
// Everything runs on the main thread. Changes to playing sounds and to the
// ear are recorded as pending option bits and reach the sound device
// (sound/device/sounddevice.h) once per presented frame in pollSound and, in
// between, at the release of the outermost lock when at least 39,321 ticks
// of getTime have passed since the last hand-over. Lock misuse is fatal;
// ordinary failures to play give the handle 0.
#pragma once
#include "sound/table/sampletable.h"

class CInStream;
class COutStream;
class SoundDevice;

// Option bits shared with the device.
constexpr int kSfxOptPos = 0x2;
constexpr int kSfxOptVel = 0x4;
constexpr int kSfxOptVol = 0x8;
constexpr int kSfxOptFreq = 0x10;
constexpr int kSfxOptSpatial = 0x80;
constexpr int kSfxOptOrient = 0x20000000;
constexpr int kSfxOptNotStarted = 0x40000000;
constexpr int kSfxFlagNonSpatialized = 0x1;
constexpr int kSfxFlagLoop = 0x2;

constexpr int kSfxSlotCount = 64;
constexpr int kSfxChannelCount = 32;
constexpr int kSfxOptionsStackSize = 8;
constexpr int kSampleCacheSize = 256;
constexpr int kMaxOutputChannels = 8;
constexpr int kMaxEars = 4;
constexpr float kSpeedOfSound = 1116.4f;  // feet per second

enum SamplePosType { kSamplePosSamples = 0, kSamplePosSeconds = 1, kSamplePosRelative = 2 };
enum ETouchSampleType { kTouchCache = 0, kTouchInitialFill = 1, kTouchStatic = 2 };

struct SfxOptions {
    int channel;
    float pos[3];
    const void* posPtr;
    int posPtrType;  // 0 none, 1 three floats, 2 three doubles
    float vel[3];
    const void* velPtr;
    int velPtrType;
    float vol;
    float freq;
    float delayRemaining;
    int userData[2];
    int flags;
    int priority;
    float playbackPos;
    SamplePosType playbackPosType;
    float volRefDist, volMinDist, volMaxDist;

    SfxOptions() : flags(0) { setDefaults(); }
    // The defaults; the flags stay as they are.
    void setDefaults();
};

struct SfxSample;

struct SfxSlot : SfxOptions {
    int hwVoice;
    int uid;
    int playPos;
    SfxSample* samplePtr;
    float effFreq;
    float channelDist[kMaxOutputChannels];
    float channelVol[kMaxOutputChannels];
    int channelDelay[kMaxOutputChannels];
    float fadeTargetVol;
    float fadeTimeRemaining;
    float fadeKill;
    int lastHwPos;
    int pendingOptions;

    SfxSlot();
    // The per-sound computation (fatal without the lock); false when the slot
    // has no sample or was killed here.
    bool compute(float dt);
    void fetchEffVectors();
    void computeChannelDelays();
    // Sets playPos from the start-position options.
    void seek();
    // Frees the slot, its voice and its sample reference (fatal unlocked).
    void kill();
    // Updates playPos from the device; false on failure.
    bool updatePlaybackPos();
};

struct SfxSample {
    SampleInfo info;
    unsigned char* data;
    int refCount;
    int hwSample;
    int loadMethod;  // 0 whole, 1 initial fill, 2 stream
    int consumedPos, bufferedAhead, ownerSlot;
    int allocLength, allocBytes;
    int nextLoadSampleSrc, nextLoadSampleDest;
    int lockState, lockStart, lockLength;  // lock state 0 unlocked, 1 unlocking, 2 locked
    int mruTag;

    SfxSample();
    ~SfxSample();
    bool allocMemory();
    void freeMemory();
    bool loadAllData(CInStream& in);
    void* lock(int start, int count);
    void beginUnlock();
    void pollUnlock();
    void unlock();

    // Streaming (initial fills and continuous streams), under the lock.
    // Updates the stream state; the samples it wants read next (> 0), 0 for
    // nothing now, -1 when it dropped the sample (which kills its sounds).
    // Fatal unlocked, for complex loops, or when the owner slot is not
    // playing this sample.
    int pollStream();
    // Starts the one disc read of up to count samples into the staging
    // buffer; nothing while a read is in flight. An unknown format, a missing
    // file or a refused read kills the sounds playing the sample.
    void beginStreamAsync(int count);
    // Stores the completed read; a read that lost a race with a reposition,
    // or a region that cannot be locked, kills the sounds instead.
    void streamAsyncCompleted();
    // Moves the read and write positions past count stored samples, wrapping
    // a looping stream and finishing an initial fill at the end of the data.
    void advanceStreamPointers(int count);
    // Repositions a stream: the data is next read from srcPos (a one-shot is
    // clamped to its length, a loop wraps) and written at destPos. Fatal for a
    // sample that is not streamed, of unknown length, or a destPos outside
    // the sample's memory.
    void seek(int srcPos, int destPos);
};

extern SfxSlot sfxSlotList[kSfxSlotCount];
extern SfxSample sfxSampleList[kSampleCacheSize];
extern SfxOptions sfxOptionsStack[kSfxOptionsStackSize];
extern int sfxOptionsStackPtr;
extern float sfxChannelVol[kSfxChannelCount];
extern float sfxChannelFreq[kSfxChannelCount];
extern bool sfxChannelEnabled[kSfxChannelCount];
extern int nextUid;
extern int pendingEarOptions;
extern int currentEar, numEarsToUse;
extern float earPosX[kMaxEars], earPosY[kMaxEars], earPosZ[kMaxEars];
extern float earVelX[kMaxEars], earVelY[kMaxEars], earVelZ[kMaxEars];
extern float earRX[kMaxEars], earRY[kMaxEars], earRZ[kMaxEars];
extern float earUX[kMaxEars], earUY[kMaxEars], earUZ[kMaxEars];
extern float earFX[kMaxEars], earFY[kMaxEars], earFZ[kMaxEars];
extern float channelPosX[kMaxOutputChannels], channelPosY[kMaxOutputChannels], channelPosZ[kMaxOutputChannels];

// Engine state.
extern SoundDevice* soundDevicePtr;
extern int soundAccelMode;
extern bool soundActiveFlag, muteFlag;
extern int soundBits, soundChannels, soundHz;
extern float feetPerUnit, unitsPerFoot;
extern int lockCount;
// The software mixing buffers, made only for a device whose setMode asks for
// a mix length above 0 (the console device asks for none): mixBufCount (4)
// mixing blocks, the real and imaginary work buffers and a delay line per
// output channel, each mixBufLength long (the power of two from the mix
// length up), in three allocations; the pointers past the output channels
// are null. All zero and null without them.
extern int mixBufCount, mixBufLength;
extern int* mixBufAlloc;
extern float* workBufAlloc;
extern int* delayBufAlloc;
extern int* mixBufChannel[kMaxOutputChannels];
extern int* delayBufChannel[kMaxOutputChannels];
extern float* workBufReal[kMaxOutputChannels];
extern float* workBufImag[kMaxOutputChannels];
extern int mixBufPendingCount;
extern int* mixBufPendingPtr;
// Frees the buffers and clears their pointers and counters; clears them and
// their pending data. Neither can fail.
void freeMixBuffers();
void clearMixBuffers();
extern int maxSfxCacheSize, minSfxCacheSize;
extern int nextSfxSamplePtr, sampleMruTag;
extern SfxSample* currentUnlockingSample;
extern float streamBufferSizeInSeconds;

// The device list entry.
struct SoundDeviceInfo {
    char name[256];
    int type;      // 5 the console device
    int index;
    int accel;
    int extra[3];
};
enum SoundAccel { kSoundAccelNone = 0, kSoundAccelSome = 1, kSoundAccelFull = 2 };

// Lifecycle and locking.
void lockSound();    // fatal "lockSound - lock imbalance?" at 100 levels
void unlockSound();  // fatal "unlockSound - sound was not locked!" at 0
void applyPendingSoundChangesNow(bool force);
void pollSound();
void pollSfx();      // fatal unlocked
void initSound();
bool openSoundDevice();
bool closeSoundDevice();
bool startSound();
bool stopSound();
void killSound();
bool soundIsActive();
int getSelectedSoundDeviceIndex();
SoundAccel getSoundAccelEnable();
void setSoundAccelEnable(SoundAccel accel);  // fatal while a device is open
float getMaxSwSoundLatency();
// Fatal while active; a device's positive mix length makes the software
// mixing buffers, fatal "allocMixBuffers - out of memory" when they can't be.
bool setSoundOutputMode(int bits, int channels, int hz);
int getSoundDeviceCount();
void getSoundDeviceInfo(int index, SoundDeviceInfo& out);  // fatal on a bad index
int defaultSoundDeviceIndex();
void setMasterReverb(int type1, float pct, int type2);
void soundMemoryUsageReport(COutStream& out);
// "SOUND: **ERROR** " + message + "\n" to the debug output; not fatal.
void SOUND_ERROR(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The device layer's enumeration and open function (the console device).
bool getSoundDeviceInfoConsole(int index, SoundDeviceInfo& out);

// Sound effects. Handles: slot index in bits 0..5, the uid above; 0 none.
int startSfx(const char* name);
int startSfxNonSpatialized(const char* name);
bool killSfx(int handle);
void killAllSfx();
bool fadeSfx(int handle, float vol, float seconds, int killWhenDone);
bool isSfxActive(int handle);
bool setSfxVol(int handle, float vol);
bool setSfxFreq(int handle, float freq);
bool setSfxPos(int handle, float x, float y, float z);
bool setSfxPosPtrFloat(int handle, const void* p);
bool setSfxVel(int handle, float x, float y, float z);
bool setSfxVelPtrFloat(int handle, const void* p);
bool getSfxOptions(int handle, SfxOptions& out);
float getSfxPlaybackPos(int handle, SamplePosType type);
bool getSfxSampleInfo(int handle, SampleInfo& out);
int findFirstSfx();
int findNextSfx(int handle);
int getActiveSfxCount();
void setMute(bool mute);
bool getMute();
void setNextSfxChannel(int channel);
void setNextSfxPos(float x, float y, float z);
void setNextSfxPosPtrFloat(const void* p);
void setNextSfxVel(float x, float y, float z);
void setNextSfxVol(float vol);
void setNextSfxFreq(float freq);
void setNextSfxDelayRemaining(float seconds);
void setNextSfxUserData(int index, int value);
void setNextSfxFlags(int flags);
void setNextSfxFlagsOn(int flags);
void setNextSfxPlaybackPos(float pos, SamplePosType type);
void pushSfxOptions();
void popSfxOptions();
void enableSfxChannel(int channel, bool on);
bool isSfxChannelEnabled(int channel);
void setSfxChannelVol(int channel, float vol);
void setSfxChannelFreq(int channel, float freq);
float getSfxChannelVol(int channel);
void setNumberOfSfxChannels(int count);
void setEarPos(float x, float y, float z);
void setEarOrient(float rx, float ry, float rz, float ux, float uy, float uz, float fx, float fy, float fz);
void setEarVel(float x, float y, float z);
bool soundIsWithinDistance(float x, float y, float z, float dist);

// Sample cache.
SfxSample* loadSample(const char* name, ETouchSampleType type, int slotIndex);
bool touchSample(const char* name, ETouchSampleType type);
void packageHandler_smpl(int size, const char* name, CInStream& stream);
SfxSample* allocSampleSlot();
bool makeRoomInSampleCache(int bytes);
int allocateHwSample(const SampleInfo& info);
void setSampleCacheSize(int minBytes, int maxBytes);
void getSampleCacheStats(int* usedCount, int* usedBytes, int* idleCount, int* idleBytes, int* freeEntries,
                         int* freeBytes);
void emptySampleCache();
// The cached sample of that name (case-insensitive, lowest index), or null.
SfxSample* findCachedSample(const char* name);
// Stamps a sample as most recently used.
void stampSample(SfxSample* s);
// Streaming: one disc read in flight for the whole engine, into a staging
// buffer of 128 KB, for the sample that needs data most (highest priority,
// then the least buffered time). A read that fails or is cancelled kills the
// sounds of its sample and frees its read slot.
constexpr int kStreamAsyncBufSize = 131072;
constexpr int kStreamSilenceBufSize = 15360;
extern unsigned char streamAsyncBuf[kStreamAsyncBufSize];
extern int streamAsyncHandle;                // the read in flight; 0 none
extern SfxSample* currentStreamingSample;    // the sample it is for; null none
extern int streamAsyncStart, streamAsyncLength;  // its first sample and count; -1 none
// The per-frame stream poll (from pollSound): the outstanding upload, the
// read in flight, then every cache entry's stream and the next read.
void pollStreamingSounds();
// Closes the read in flight when it is for this sample (its memory goes).
void abandonStreamRead(SfxSample* sample);
// The extension of a sample format's data file ("gca", "wav" ...); null for
// an unknown format.
const char* sampleDataExtension(int format);
