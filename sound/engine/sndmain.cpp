// The sound engine's lifecycle: device choice, output start and stop, the
// nesting lock and the hand-over of pending changes.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"

// Opens and closes the sound device, starts and stops output, and passes changes made to the slots
// and the listener on to the device. The usual order is initSound, openSoundDevice, startSound,
// then pollSound regularly, and killSound at the end. Other code changes slots inside lockSound
// and unlockSound; releasing the outermost lock may hand the marked changes over, and pollSound
// does so each time it runs on active sound. The device pointer, acceleration mode and active flag
// decide whether a hand-over takes place at all.
SoundDevice* soundDevicePtr = nullptr;
int soundAccelMode = 0;
bool soundActiveFlag = false, muteFlag = false;
int soundBits = 16, soundChannels = 2, soundHz = 22050;
float feetPerUnit = 1.0f, unitsPerFoot = 1.0f;
// This is a nesting depth, not a mutex: it does not make another thread wait.
int lockCount = 0;
float streamBufferSizeInSeconds = 4.0f;

int mixBufCount = 0, mixBufLength = 0;
int* mixBufAlloc = nullptr;
float* workBufAlloc = nullptr;
int* delayBufAlloc = nullptr;
int* mixBufChannel[kMaxOutputChannels];
int* delayBufChannel[kMaxOutputChannels];
float* workBufReal[kMaxOutputChannels];
float* workBufImag[kMaxOutputChannels];
int mixBufPendingCount = 0;
int* mixBufPendingPtr = nullptr;

namespace {

SoundAccel soundAccelEnabled = kSoundAccelFull;
int masterReverbType1 = 0, masterReverbType2 = 0;
float masterReverbPct1 = 1.0f;
int lastPollTime = 0, lastTime = 0;
float maxSwLatency = 0.5f;
// -1 means the devices have not been listed yet, while 0 means none were found.
int deviceCount = -1;
SoundDeviceInfo deviceList[1];
int selectedDeviceIndex = -1;
// Set while killSound runs, so that a call back into it returns at once.
bool killing = false;
// One clock tick: getTime advances 1179648 per second.
constexpr float kTickSeconds = 1.0f / 1179648.0f;

void enumerateDevices() {
    if (deviceCount >= 0) return;
    lockSound();
    // Set before the loop so that finding no device is remembered as well, and the search is not
    // repeated.
    deviceCount = 0;
    SoundDeviceInfo info;
    for (int i = 0; getSoundDeviceInfoConsole(i, info); ++i)
        if (deviceCount < 1) deviceList[deviceCount++] = info;
    unlockSound();
}

// Keeps an earlier choice if it is still in range and otherwise takes the default. The index ends
// as -1 when there are no devices.
void selectSoundDevice() {
    if (soundDevicePtr) GTFO("selectSoundDevice - device already open.");
    int index = selectedDeviceIndex;
    enumerateDevices();
    if (index >= deviceCount) index = -1;
    if (index < 0) index = defaultSoundDeviceIndex();
    selectedDeviceIndex = index;
}

// The channels the software mixing buffers are made for.
int mixChannels() { return soundChannels < 1 ? 1 : soundChannels > kMaxOutputChannels ? kMaxOutputChannels : soundChannels; }

// The software mixing buffers for a device whose mode asks for a mix length
// of n samples: four mixing blocks, the real and imaginary work buffers and
// a delay line per channel, each mixBufLength (the power of two from n up)
// long. Fatal when memory runs out.
void allocMixBuffers(int n) {
    freeMixBuffers();
    // A request for 1000 samples gives 1024.
    int length = 1;
    while (length < n && length < (1 << 30)) length <<= 1;
    const long long perChannel = length, channels = mixChannels();
    const long long mixWords = 4 * perChannel * channels, workWords = 2 * perChannel * channels,
                    delayWords = perChannel * channels;
    // Gives 0 for a size that does not fit in an int, which the next test treats as out of memory.
    // For 1024 samples and 2 channels the mixing blocks take 8192 words, or 32768 bytes.
    auto bytes = [](long long words) { return words * 4 > 0x7FFFFFFF ? 0 : int(words * 4); };
    if (!bytes(mixWords) || !bytes(workWords) || !bytes(delayWords)) GTFO("allocMixBuffers - out of memory");
    mixBufAlloc = static_cast<int*>(ourMalloc(bytes(mixWords)));
    workBufAlloc = static_cast<float*>(ourMalloc(bytes(workWords)));
    delayBufAlloc = static_cast<int*>(ourMalloc(bytes(delayWords)));
    if (!mixBufAlloc || !workBufAlloc || !delayBufAlloc) GTFO("allocMixBuffers - out of memory");
    mixBufCount = 4;
    mixBufLength = length;
    for (int c = 0; c < kMaxOutputChannels; ++c) {
        const bool used = c < channels;
        // The four blocks of a channel lie together, so channel 1 starts 4 * length words in.
        // Unused channels get null.
        mixBufChannel[c] = used ? mixBufAlloc + 4 * size_t(length) * c : nullptr;
        workBufReal[c] = used ? workBufAlloc + 2 * size_t(length) * c : nullptr;
        workBufImag[c] = used ? workBufReal[c] + length : nullptr;
        delayBufChannel[c] = used ? delayBufAlloc + size_t(length) * c : nullptr;
    }
    // Needs the length and the pointers set above, and gives the new buffers their first silence.
    clearMixBuffers();
}

}  // namespace

// May be called again or before any allocation, since the pointers are null whenever nothing is
// held.
void freeMixBuffers() {
    if (mixBufAlloc) ourFree(mixBufAlloc);
    if (workBufAlloc) ourFree(workBufAlloc);
    if (delayBufAlloc) ourFree(delayBufAlloc);
    mixBufAlloc = nullptr;
    workBufAlloc = nullptr;
    delayBufAlloc = nullptr;
    for (int c = 0; c < kMaxOutputChannels; ++c) {
        mixBufChannel[c] = delayBufChannel[c] = nullptr;
        workBufReal[c] = workBufImag[c] = nullptr;
    }
    mixBufCount = mixBufLength = 0;
    mixBufPendingCount = 0;
    mixBufPendingPtr = nullptr;
}

void clearMixBuffers() {
    if (mixBufAlloc) {
        // The sizes are worked out afresh, so soundChannels and mixBufLength must still be those
        // the buffers were made with.
        const size_t channels = size_t(mixChannels()), length = size_t(mixBufLength);
        memset(mixBufAlloc, 0, 4 * length * channels * sizeof *mixBufAlloc);
        memset(workBufAlloc, 0, 2 * length * channels * sizeof *workBufAlloc);
        memset(delayBufAlloc, 0, length * channels * sizeof *delayBufAlloc);
    }
    mixBufPendingCount = 0;
    mixBufPendingPtr = nullptr;
}

// Only reports, cutting the text to 1023 characters; the caller still has to deal with the
// failure.
void SOUND_ERROR(const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    debugPrintf("SOUND: **ERROR** %s\n", text);
}

void lockSound() {
    // A depth of 100 is taken as a missing unlockSound somewhere.
    if (++lockCount >= 100) GTFO("lockSound - lock imbalance?");
}

void unlockSound() {
    if (lockCount < 1) GTFO("unlockSound - sound was not locked!");
    // The hand-over runs before the count drops, because compute and kill require the lock. Lock
    // pairs used inside it start from a depth above 1, so they do not trigger another hand-over.
    if (lockCount == 1) applyPendingSoundChangesNow(false);
    --lockCount;
}

// Gives the device the marked changes of each voice, starts voices that are ready, then passes on
// the listener. Does nothing without an active, accelerated device.
void applyPendingSoundChangesNow(bool force) {
    if (!soundDevicePtr || soundAccelMode < 1 || !soundActiveFlag) return;
    int now = (int)getTime();
    int since = now - lastTime;
    // 39320 ticks are about 1/30 second, which limits the work when locks are released often. A
    // negative difference, as after the clock wraps, lets the hand-over run.
    if (!force && since >= 0 && since <= 39320) return;
    lastTime = now;
    lockSound();
    for (int i = 0; i < kSfxSlotCount; ++i) {
        SfxSlot& s = sfxSlotList[i];
        if (!s.hwVoice) continue;
        if (s.flags & kSfxFlagNonSpatialized)
            s.pendingOptions &= ~(kSfxOptPos | kSfxOptVel | kSfxOptOrient | kSfxOptSpatial);
        else if (soundAccelMode == 1)
            s.pendingOptions |= pendingEarOptions;
        if (!s.pendingOptions) continue;
        if (s.pendingOptions & ~kSfxOptNotStarted) {
            // The device must see fresh volumes and frequency, so they are computed before
            // setSfxOpt. The slot may be killed in the process, hence the test that follows.
            s.compute(0.0f);
            if (!s.hwVoice) continue;
            if (!soundDevicePtr->setSfxOpt(s, s.pendingOptions & ~kSfxOptNotStarted)) {
                s.kill();
                continue;
            }
        }
        if (s.pendingOptions & kSfxOptNotStarted) {
            if (!s.samplePtr) { s.kill(); continue; }
            SfxSample* smp = s.samplePtr;
            if (smp->loadMethod != 0) {
                // Playback waits for one second of data or a full buffer, whichever is less: at
                // 22050 Hz, a buffer of 88200 needs 22050 and one of 16000 needs 16000. Until then
                // the bit stays set and the next hand-over tries again.
                int need = smp->info.sampleRate < smp->allocLength ? smp->info.sampleRate : smp->allocLength;
                if (smp->bufferedAhead < need) continue;
            }
            if (!soundDevicePtr->startSfx(s)) s.kill();
            else s.pendingOptions &= ~kSfxOptNotStarted;
        }
    }
    int e = currentEar;
    if (pendingEarOptions & kSfxOptPos) soundDevicePtr->setEarPos(earPosX[0], earPosY[0], earPosZ[0]);
    if (pendingEarOptions & kSfxOptOrient)
        soundDevicePtr->setEarOrient(earRX[0], earRY[0], earRZ[0], earUX[0], earUY[0], earUZ[0], earFX[0], earFY[0],
                                     earFZ[0]);
    if (pendingEarOptions & kSfxOptVel) soundDevicePtr->setEarVel(earVelX[e], earVelY[e], earVelZ[e]);
    // Cleared only after the slot loop, which reads these bits.
    pendingEarOptions = 0;
    soundDevicePtr->applyPendingOptions();
    --lockCount;  // released without a second hand-over
}

void pollSound() {
    if (!soundDevicePtr || !soundActiveFlag) return;
    lockSound();
    soundDevicePtr->poll();
    pollStreamingSounds();
    // Runs after the streaming poll, so the test for enough buffered data sees its results.
    // Passing true skips the time limit.
    applyPendingSoundChangesNow(true);
    unlockSound();
}

void pollSfx() {
    if (lockCount < 1) GTFO("SfxSlot::pollSfx - must be locked!");
    int now = (int)getTime();
    int since = now - lastPollTime;
    // 117963 ticks are about a tenth of a second, so slots are updated at most ten times a second.
    if (since >= 0 && since <= 117963) return;
    lastPollTime = now;
    // compute does not place the channels itself when there is one ear and dt is above 0, so they
    // are placed here once for the pass.
    if (numEarsToUse < 2) {
        // Channel positions for the current ear.
        for (int c = 0; c < kMaxOutputChannels; ++c) {
            float off = soundChannels == 2 ? (c == 0 ? -0.5f : 0.5f) * unitsPerFoot : 0.0f;
            channelPosX[c] = earPosX[0] + off * earRX[0];
            channelPosY[c] = earPosY[0] + off * earRY[0];
            channelPosZ[c] = earPosZ[0] + off * earRZ[0];
        }
    }
    float dt = 0.0f;
    if (soundAccelMode >= 1) {
        // Time is held between 0 and 0.25 seconds, so a long pause moves a fade on by a quarter
        // second at most. Without acceleration dt stays 0 and this loop advances no fades.
        dt = (float)since * kTickSeconds;
        if (dt < 0.0f) dt = 0.0f;
        if (dt > 0.25f) dt = 0.25f;
    }
    for (int i = 0; i < kSfxSlotCount; ++i) {
        SfxSlot& s = sfxSlotList[i];
        if (!s.compute(dt) || !s.hwVoice) continue;
        if (!soundDevicePtr) { s.kill(); continue; }
        if (!s.samplePtr) GTFO("SfxSlot::pollHwHandle - no sample?");
        // A voice that has not been started would look finished to the test below and be killed.
        if (s.pendingOptions & kSfxOptNotStarted) continue;
        if (!soundDevicePtr->isSfxActive(s)) {
            // A looping sound should not end by itself, so this is reported. Either way the slot
            // is freed for reuse.
            if (s.samplePtr->info.loopType() != 0) SOUND_ERROR("Killing looped sfx %s, which died??", s.samplePtr->info.name);
            s.kill();
        }
    }
}

// Sets channels and listener to neutral values and picks a device without opening it.
// selectSoundDevice is fatal while a device is open, so this has to come before openSoundDevice.
void initSound() {
    for (int c = 0; c < kSfxChannelCount; ++c) {
        sfxChannelFreq[c] = 1.0f;
        sfxChannelVol[c] = 1.0f;
        sfxChannelEnabled[c] = true;
    }
    feetPerUnit = unitsPerFoot = 1.0f;
    if (soundDevicePtr) soundDevicePtr->setFeetPerUnit(1.0f);
    earPosX[0] = earPosY[0] = earPosZ[0] = 0.0f;
    earRX[0] = 1.0f; earRY[0] = 0.0f; earRZ[0] = 0.0f;
    earUX[0] = 0.0f; earUY[0] = 1.0f; earUZ[0] = 0.0f;
    earFX[0] = 0.0f; earFY[0] = 0.0f; earFZ[0] = 1.0f;
    earVelX[0] = earVelY[0] = earVelZ[0] = 0.0f;
    selectSoundDevice();
}

bool openSoundDevice() {
    // An open device must go first, since selectSoundDevice does not accept one.
    if (soundDevicePtr && !closeSoundDevice()) return false;
    selectSoundDevice();
    if (selectedDeviceIndex < 0) return false;
    SoundDevice* d = nullptr;
    if (deviceList[selectedDeviceIndex].type == 5) d = openSoundDeviceConsole(deviceList[selectedDeviceIndex].index);
    if (!d) return false;
    soundDevicePtr = d;
    // The device decides the mode, and the mode decides whether slots use hardware voices. Output
    // stays silent until startSound.
    soundAccelMode = d->getAccelType();
    return true;
}

bool closeSoundDevice() {
    // Sounds end before the samples they refer to are freed, and the samples are freed while the
    // device is still open. If stopping or closing fails, the device pointer is kept.
    if (!stopSound()) return false;
    lockSound();
    for (SfxSample& s : sfxSampleList) s.freeMemory();
    unlockSound();
    if (soundDevicePtr && !soundDevicePtr->close()) return false;
    soundDevicePtr = nullptr;
    soundAccelMode = 0;
    return true;
}

bool startSound() {
    debugPrint("SOUND: Starting sound output...\n");
    if (!soundDevicePtr) { debugPrint("failed - no device open\n"); return false; }
    // Returns the result of stopSound, so true does not mean that sound is running; soundIsActive
    // tells that.
    if (muteFlag) { debugPrint("failed - sound is muted\n"); return stopSound(); }
    if (soundActiveFlag) { debugPrint("already active\n"); return true; }
    lockSound();
    int mix = 0;
    if (!soundDevicePtr->setMode(soundBits, soundChannels, soundHz, &mix)) {
        debugPrint("failed - can't set output mode\n");
        unlockSound();
        return false;
    }
    // A mix length of 0 means the device asks for no software buffers.
    if (mix > 0) allocMixBuffers(mix);
    clearMixBuffers();
    int e = currentEar;
    // Earlier changes may have been made with no device to receive them, so the full listener
    // state is sent here.
    soundDevicePtr->setEarPos(earPosX[e], earPosY[e], earPosZ[e]);
    soundDevicePtr->setEarOrient(earRX[e], earRY[e], earRZ[e], earUX[e], earUY[e], earUZ[e], earFX[e], earFY[e], earFZ[e]);
    soundDevicePtr->setEarVel(earVelX[e], earVelY[e], earVelZ[e]);
    soundDevicePtr->setFeetPerUnit(feetPerUnit);
    soundDevicePtr->setMasterReverb(masterReverbType1, masterReverbPct1, masterReverbType2);
    // Starts the clock of pollSfx now, so the time spent stopped is not counted as elapsed.
    lastPollTime = (int)getTime();
    if (!soundDevicePtr->start()) {
        debugPrint("failed - can't start device\n");
        unlockSound();
        return false;
    }
    debugPrint("SOUND: Started ok\n");
    // Set before the unlock, because a hand-over does nothing while sound is inactive.
    soundActiveFlag = true;
    unlockSound();
    return true;
}

bool stopSound() {
    debugPrint("SOUND: Stopping sound output\n");
    lockSound();
    for (SfxSlot& s : sfxSlotList) s.kill();
    unlockSound();
    // If the device will not stop, the active flag and the mixing buffers are left as they are.
    // With no device the call still clears both.
    if (soundDevicePtr && !soundDevicePtr->stop()) return false;
    soundActiveFlag = false;
    freeMixBuffers();
    return true;
}

// Shuts down in order of dependence: sounds, then the device, then the cached samples and their
// table. The results are ignored, so the later steps run even if the device fails to close.
void killSound() {
    if (killing) return;
    killing = true;
    stopSound();
    closeSoundDevice();
    emptySampleCache();
    freeSampleTable();
    killing = false;
}

bool soundIsActive() { return soundActiveFlag; }
int getSelectedSoundDeviceIndex() { return selectedDeviceIndex; }
SoundAccel getSoundAccelEnable() { return soundAccelEnabled; }
float getMaxSwSoundLatency() { return maxSwLatency; }

void setSoundAccelEnable(SoundAccel accel) {
    if (soundDevicePtr) GTFO("enableHwSoundMixing - Can't do this while the device is open.");
    soundAccelEnabled = accel;
}

// Fatal while sound is active. Without a device the values are only stored, and startSound passes
// them to setMode later.
bool setSoundOutputMode(int bits, int channels, int hz) {
    if (soundActiveFlag) GTFO("setSoundOutputMode - can't do this while sound active!");
    soundBits = bits;
    soundChannels = channels;
    soundHz = hz;
    if (!soundDevicePtr) return true;
    int mix = 0;
    if (!soundDevicePtr->setMode(bits, channels, hz, &mix)) return false;
    if (mix > 0) allocMixBuffers(mix);
    return true;
}

int getSoundDeviceCount() {
    enumerateDevices();
    return deviceCount;
}

void getSoundDeviceInfo(int index, SoundDeviceInfo& out) {
    enumerateDevices();
    if (index < 0 || index >= deviceCount) GTFO("getSoundDeviceInfo - invalid index");
    out = deviceList[index];
}

// Tries five tests in falling order of preference, each over the whole list, so a device with
// accel 2 or more beats an earlier one with 1. If none fits, the first device is taken; -1 means
// there is none.
int defaultSoundDeviceIndex() {
    enumerateDevices();
    if (deviceCount <= 0) return -1;
    for (int test = 1; test <= 5; ++test) {
        for (int i = 0; i < deviceCount; ++i) {
            const SoundDeviceInfo& d = deviceList[i];
            bool ok = (test == 1 && d.accel >= 2) || (test == 2 && d.accel >= 1) ||
                      (test == 3 && d.type == 1 && d.extra[1] != 0 && d.extra[2] == 0) ||
                      (test == 4 && d.type == 1 && d.extra[2] == 0) || (test == 5 && d.type == 0);
            if (ok) return i;
        }
    }
    return 0;
}

void setMasterReverb(int type1, float pct, int type2) {
    lockSound();
    // Stored as well as sent, so that startSound can repeat the setting to a device opened later.
    masterReverbType1 = type1;
    masterReverbPct1 = pct;
    masterReverbType2 = type2;
    if (soundDevicePtr) soundDevicePtr->setMasterReverb(type1, pct, type2);
    unlockSound();
}

void soundMemoryUsageReport(COutStream& out) {
    out.printf("*** Sample cache memory report ***\n");
    out.printf("\n");
    int count = 0;
    double total = 0, byControl[3] = {0, 0, 0};
    for (SfxSample& s : sfxSampleList) {
        if (!s.info.name[0]) continue;
        // Memory is counted from the allocated length, while the Length column shows the full
        // sample length in thousands of samples, not bytes.
        int bytes = s.info.samplesToBytes(s.allocLength, 1);
        out.printf("%-32sType:%d  Stream:%d  Cache:%d  Hz:%d  Length:%5.1fk  MemSize:%5.1fk\n", s.info.name,
                   s.info.format, s.loadMethod, s.info.cacheControl, s.info.sampleRate, s.info.length / 1024.0,
                   bytes / 1024.0);
        ++count;
        total += bytes;
        // The index is cacheControl: 0 normal, 1 static, 2 streaming. Other values count only
        // towards the total.
        if (s.info.cacheControl >= 0 && s.info.cacheControl <= 2) byControl[s.info.cacheControl] += bytes;
    }
    out.printf("\nTotal: %d samples, %1.fk\n", count, total / 1024.0);
    out.printf("Total Streaming : %0.01f Kb\n", byControl[2] / 1024.0);
    out.printf("Total Normal : %0.01f Kb\n", byControl[0] / 1024.0);
    out.printf("Total Static : %0.01f Kb\n", byControl[1] / 1024.0);
}
