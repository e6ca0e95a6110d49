// Sound effects: the 64 slots, handles, the next-sfx options and their
// stack, channels, the listener, and the per-sound computation.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/base/gtfo.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"

// Turns a sample name and a set of options into a playing sound, then keeps its volume, pitch and
// position current. The setNext functions write the top entry of an options stack; startSfx copies
// that entry into a free slot, loads the sample and returns a handle, and later calls find the
// slot again through lookup. Setters on a running sound store a value and mark a bit in
// pendingOptions; applyPendingSoundChangesNow later runs compute and passes the marked values to
// the device. Slots are changed between lockSound and unlockSound, because kill and compute are
// fatal without the lock.
SfxSlot sfxSlotList[kSfxSlotCount];
SfxOptions sfxOptionsStack[kSfxOptionsStackSize];
int sfxOptionsStackPtr = 0;
float sfxChannelVol[kSfxChannelCount];
float sfxChannelFreq[kSfxChannelCount];
bool sfxChannelEnabled[kSfxChannelCount];
// startSfx increments this before use, so the first sound gets 2. It goes back to 1 on reaching
// 0xFFFFFF, which keeps uid << 6 within a positive int and keeps 0 free to mean an empty slot.
int nextUid = 1;
// Holds the same kSfxOpt bits as a slot's pendingOptions, but for the listener; it is cleared once
// the device has been told.
int pendingEarOptions = 0;
int currentEar = 0, numEarsToUse = 1;
float earPosX[kMaxEars], earPosY[kMaxEars], earPosZ[kMaxEars];
float earVelX[kMaxEars], earVelY[kMaxEars], earVelZ[kMaxEars];
float earRX[kMaxEars], earRY[kMaxEars], earRZ[kMaxEars];
float earUX[kMaxEars], earUY[kMaxEars], earUZ[kMaxEars];
float earFX[kMaxEars], earFY[kMaxEars], earFZ[kMaxEars];
float channelPosX[kMaxOutputChannels], channelPosY[kMaxOutputChannels], channelPosZ[kMaxOutputChannels];

namespace {

int sfxChannelCount = 32;

SfxOptions& top() { return sfxOptionsStack[sfxOptionsStackPtr]; }

// The live slot of a handle with the lock held, or null (lock released).
SfxSlot* lookup(int handle) {
    // The low 6 bits are the slot and the rest is the uid: handle 133 is slot 5 with uid 2, since
    // 133 = 2 * 64 + 5. A reused slot has a new uid, so a handle to its earlier sound no longer
    // matches.
    int index = handle & 63;
    int uid = (int)((unsigned)handle >> 6);
    if (handle == 0 || uid < 1 || uid >= 0xFFFFFF || sfxSlotList[index].uid != uid) return nullptr;
    // On success the lock stays held, so the caller must call unlockSound on each path that got a
    // slot. The uid is tested again because the first test ran without the lock.
    lockSound();
    SfxSlot& s = sfxSlotList[index];
    if (s.uid != uid || !s.samplePtr) { unlockSound(); return nullptr; }
    if (s.hwVoice) {
        // A voice that has finished is discovered here and its slot freed, so the caller sees
        // null. A voice still marked kSfxOptNotStarted is left alone, as the device has not yet
        // been asked to play it.
        if (!soundDevicePtr) s.kill();
        else if (!(s.pendingOptions & kSfxOptNotStarted) && !soundDevicePtr->isSfxActive(s)) s.kill();
        if (!s.uid) { unlockSound(); return nullptr; }
    }
    return &s;
}

// Rounding down makes negative input wrap as well: -0.25 gives 0.75.
float fracPart(float f) { return f - floorf(f); }

// A start position in samples from a position of the given type.
float toSamples(const SfxSample& smp, float pos, SamplePosType type) {
    switch (type) {
    case kSamplePosSamples: return pos;
    // At 22050 Hz, 0.5 seconds becomes sample 11025.
    case kSamplePosSeconds: return pos * (float)smp.info.sampleRate;
    case kSamplePosRelative:
        if (smp.info.length <= 0)
            GTFO("SampleInfo::cvtPlaybackPos - can't use relative sample position when length of %s is not known.", smp.info.name);
        return pos * (float)smp.info.length;
    default:
        GTFO("SampleInfo::cvtPlaybackPos - Invalid input sample pos type");
    }
}

}  // namespace

// The negative values are markers, not settings: a delayRemaining of -1 makes compute work out the
// travel time of the sound, and negative volume distances make startSfx take those of the sample.
void SfxOptions::setDefaults() {
    channel = 0;
    pos[0] = pos[1] = pos[2] = 0.0f;
    posPtr = nullptr;
    posPtrType = 0;
    vel[0] = vel[1] = vel[2] = 0.0f;
    velPtr = nullptr;
    velPtrType = 0;
    vol = 1.0f;
    freq = 1.0f;
    delayRemaining = -1.0f;
    userData[0] = userData[1] = 0;
    priority = -1;
    playbackPos = 0.0f;
    playbackPosType = kSamplePosSamples;
    volRefDist = volMinDist = volMaxDist = -1.0f;
}

SfxSlot::SfxSlot()
    : hwVoice(0), uid(0), playPos(0), samplePtr(nullptr), effFreq(1.0f), channelDist(), channelVol(), channelDelay(),
      fadeTargetVol(1.0f), fadeTimeRemaining(-1.0f), fadeKill(0.0f), lastHwPos(0), pendingOptions(0) {}

// Refreshes the position and velocity from the caller's memory when a pointer is set; type 1 reads
// three floats and type 2 three doubles. That memory has to stay valid while the slot uses it.
void SfxSlot::fetchEffVectors() {
    const void* ptrs[2] = {posPtr, velPtr};
    int types[2] = {posPtrType, velPtrType};
    float* dst[2] = {pos, vel};
    int bits[2] = {kSfxOptPos, kSfxOptVel};
    for (int k = 0; k < 2; ++k) {
        if (!ptrs[k]) continue;
        float v[3];
        if (types[k] == 1) memcpy(v, ptrs[k], sizeof v);
        else if (types[k] == 2) {
            double d[3];
            memcpy(d, ptrs[k], sizeof d);
            for (int i = 0; i < 3; ++i) v[i] = (float)d[i];
        } else continue;
        // Marking the bit only on a real change spares the device an update for a source that
        // stands still.
        if (v[0] != dst[k][0] || v[1] != dst[k][1] || v[2] != dst[k][2]) {
            memcpy(dst[k], v, sizeof v);
            pendingOptions |= bits[k];
        }
    }
}

void SfxSlot::computeChannelDelays() {
    if (lockCount < 1) GTFO("SfxSlot::kill - must be locked!");
    int n = soundChannels < kMaxOutputChannels ? soundChannels : kMaxOutputChannels;
    if (n < 2) { channelDelay[0] = 0; return; }
    // Delays serve the software mixing path only; with a hardware voice or an accelerated device
    // they are zero.
    if ((flags & kSfxFlagNonSpatialized) || hwVoice || soundAccelMode >= 1) {
        for (int c = 0; c < n; ++c) channelDelay[c] = 0;
        return;
    }
    int lowest = 0x7FFFFFFF;
    for (int c = 0; c < n; ++c) {
        // Distance in units becomes feet, then seconds of travel, then output samples.
        int d = (int)(channelDist[c] * (float)soundHz * feetPerUnit / kSpeedOfSound);
        channelDelay[c] = d < 0 ? 0 : d;
        if (channelDelay[c] < lowest) lowest = channelDelay[c];
    }
    for (int c = 0; c < n; ++c) {
        // Only the difference between channels matters here, so the nearest one gets no delay: 40
        // and 55 samples become 0 and 15. The cap keeps a delay within one mix buffer length.
        channelDelay[c] -= lowest;
        if (channelDelay[c] > mixBufLength) channelDelay[c] = mixBufLength;
    }
}

// Brings the derived values of the slot up to date: fade, nearest ear, Doppler shift, channel
// delays and volumes. A dt of 0 recomputes without advancing a fade. Returns false when the slot
// is empty or was killed here, so callers must not go on using it then.
bool SfxSlot::compute(float dt) {
    if (lockCount < 1) GTFO("SfxSlot::compute - must be locked!");
    if (!samplePtr) return false;
    if (uid == 0 || playPos < 0) {
        debugPrintf("Killing %s in compute()\n", samplePtr->info.name);
        kill();
        return false;
    }
    if (dt > 0.0f && fadeTimeRemaining >= 0.0f) {
        if (fadeTimeRemaining > dt) {
            // Each step covers the share dt / fadeTimeRemaining of what is left, which gives a
            // straight line. From volume 1 to 0 with 2 seconds left, a dt of 0.25 gives 0.875 with
            // 1.75 left, and the next gives 0.75.
            vol += (fadeTargetVol - vol) * dt / fadeTimeRemaining;
            // The time is reduced after the volume step, because that step divides by the time
            // left before it.
            fadeTimeRemaining -= dt;
        } else if (fadeKill != 0.0f) {
            kill();
            return false;
        } else {
            vol = fadeTargetVol;
        }
        pendingOptions |= kSfxOptVol;
    }
    fetchEffVectors();
    if (numEarsToUse < 2) currentEar = 0;
    else {
        // With several ears the sound is heard by the nearest one. The negative start value makes
        // the first ear win whatever its distance.
        float best = -1.0f;
        for (int e = 0; e < numEarsToUse && e < kMaxEars; ++e) {
            float dx = pos[0] - earPosX[e], dy = pos[1] - earPosY[e], dz = pos[2] - earPosZ[e];
            float d2 = dx * dx + dy * dy + dz * dz;
            if (best < 0.0f || d2 < best) { best = d2; currentEar = e; }
        }
    }
    int e = currentEar;
    int nch = soundChannels < 1 ? 1 : (soundChannels > kMaxOutputChannels ? kMaxOutputChannels : soundChannels);
    // With one ear and a running dt, pollSfx has already placed the channels once for the whole
    // pass, so the work is skipped here. Otherwise they depend on the ear just chosen or may be
    // out of date.
    if (numEarsToUse >= 2 || dt == 0.0f) {
        for (int c = 0; c < kMaxOutputChannels; ++c) {
            // Stereo channels sit half a foot to either side of the ear along its earR axis; for
            // other channel counts they sit on the ear itself.
            float off = soundChannels == 2 ? (c == 0 ? -0.5f : 0.5f) * unitsPerFoot : 0.0f;
            channelPosX[c] = earPosX[e] + off * earRX[e];
            channelPosY[c] = earPosY[e] + off * earRY[e];
            channelPosZ[c] = earPosZ[e] + off * earRZ[e];
        }
    }
    float dx = pos[0] - earPosX[e], dy = pos[1] - earPosY[e], dz = pos[2] - earPosZ[e];
    float d2 = dx * dx + dy * dy + dz * dz;
    // Worked out once: the result is zero or more, so the -1 marker is gone on the next call. A
    // delay set by the caller is kept.
    if (delayRemaining == -1.0f) {
        if (lockCount < 1) GTFO("SfxSlot::autoCalcDelayRemaining - must be locked!");
        delayRemaining = (flags & kSfxFlagNonSpatialized) ? 0.0f : (d2 > 0.0f ? sqrtf(d2) : 0.0f) * feetPerUnit / kSpeedOfSound;
    }
    if (channel < 0 || channel >= kSfxChannelCount) GTFO("getSfxChannelVol - invalid channel index: %d", channel);
    effFreq = freq * sfxChannelFreq[channel];
    if (!(flags & kSfxFlagNonSpatialized)) {
        float d = sqrtf(d2);
        float vx = earVelX[e] - vel[0], vy = earVelY[e] - vel[1], vz = earVelZ[e] - vel[2];
        // This is the closing speed along the line from ear to sound, positive when they approach.
        // At zero distance there is no direction, so the full relative speed is used and a
        // division by zero is avoided.
        float s = d > 0.0f ? (dx * vx + dy * vy + dz * vz) / d : sqrtf(vx * vx + vy * vy + vz * vz);
        // Approaching at half the speed of sound gives 1.5. The limits of 0.25 and 4 keep the
        // shift within two octaves either way.
        float factor = (s * feetPerUnit + kSpeedOfSound) / kSpeedOfSound;
        if (factor < 0.25f) factor = 0.25f;
        if (factor > 4.0f) factor = 4.0f;
        effFreq *= factor;
    }
    for (int c = 0; c < nch; ++c) {
        float cx = pos[0] - channelPosX[c], cy = pos[1] - channelPosY[c], cz = pos[2] - channelPosZ[c];
        channelDist[c] = sqrtf(cx * cx + cy * cy + cz * cz);
    }
    // This must follow the channelDist loop, whose distances it reads.
    computeChannelDelays();
    float base = vol * sfxChannelVol[channel];
    for (int c = 0; c < nch; ++c) {
        if (flags & kSfxFlagNonSpatialized) { channelVol[c] = base; continue; }
        float d = channelDist[c];
        // Distances are first held between the minimum and maximum, so the volume stops changing
        // outside that range. The maximum is applied last and wins if the two cross.
        if (d < volMinDist) d = volMinDist;
        if (d > volMaxDist) d = volMaxDist;
        // Volume falls with the inverse of distance: with a volRefDist of 10, a distance of 40
        // gives 0.25. At 5% of the reference distance or nearer the gain stays at 20, which also
        // covers a distance of zero.
        float factor = d <= 0.05f * volRefDist ? 20.0f : volRefDist / d;
        channelVol[c] = base * factor;
    }
    if (effFreq < 0.05f) effFreq = 0.05f;
    if (effFreq > 20.0f) effFreq = 20.0f;
    return true;
}

// Turns the requested start position into playPos and sets the starting point that
// updatePlaybackPos measures from. Needs a sample of known length.
void SfxSlot::seek() {
    if (!samplePtr) GTFO("SfxSlot::seek - no sample?!");
    SfxSample& smp = *samplePtr;
    float samples = toSamples(smp, playbackPos, playbackPosType);
    if (smp.info.length <= 0)
        GTFO("SampleInfo::cvtPlaybackPos - can't use relative sample position when length of %s is not known.", smp.info.name);
    float f = samples / (float)smp.info.length;
    // A looping sample wraps and any other is clamped: in a sample of 1000, position 1250 becomes
    // 250 when looping and 1000 when not.
    if (smp.info.loopType() != 0) f = fracPart(f);
    else f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    int p = (int)(f * (float)smp.info.length);
    int packet = smp.info.packetSamples();
    // Playback can begin only at the start of a packet, so the position is rounded down: with
    // packets of 28 samples, 250 becomes 224.
    playPos = p / packet * packet;
    if (smp.loadMethod == 2) {
        smp.seek(playPos, 0);
        // For this load method the data goes to a place in the buffer that need not equal playPos,
        // so the hardware position is measured from where the next load goes.
        lastHwPos = smp.nextLoadSampleDest;
    } else {
        lastHwPos = playPos;
    }
}

// Empties the slot and gives back its voice and its hold on the sample. Calling it on an empty
// slot does no harm, which lets killAllSfx and stopSound run it over the whole list.
void SfxSlot::kill() {
    if (lockCount < 1) GTFO("SfxSlot::kill - must be locked!");
    if (hwVoice) {
        // The device gets the slot while hwVoice is still set, so it can tell which voice to end.
        if (soundDevicePtr) soundDevicePtr->killSfx(*this);
        hwVoice = 0;
    }
    // From here on old handles fail in lookup, and startSfx sees the slot as free.
    uid = 0;
    if (SfxSample* smp = samplePtr) {
        if (smp->refCount < 1) GTFO("SfxSlot::kill - ref count out of balance!");
        // Pairs with the increment in startSfx. Clearing samplePtr right after it means that a
        // second kill cannot drop the count twice.
        --smp->refCount;
        samplePtr = nullptr;
        stampSample(smp);
        if (smp->ownerSlot >= 0) {
            if (smp->loadMethod == 2) smp->freeMemory();
            else if (smp->ownerSlot == (int)(this - sfxSlotList)) smp->ownerSlot = -1;
        }
        // Runs after the count has dropped, so the sample just released is no longer held by this
        // slot.
        makeRoomInSampleCache(0);
    }
    pendingOptions = 0;
    // A killed voice no longer reads where its owner was.
    posPtr = velPtr = nullptr;
    posPtrType = velPtrType = 0;
}

// Moves playPos on by the distance the hardware has travelled in its buffer since the last call.
// Returns true with nothing changed while no voice is running, and false for an empty slot or a
// failed device query.
bool SfxSlot::updatePlaybackPos() {
    if (!samplePtr) return false;
    if (!hwVoice || !soundDevicePtr || (pendingOptions & kSfxOptNotStarted)) return true;
    int hw = soundDevicePtr->getSfxPlaybackPos(*this);
    if (hw < 0) { SOUND_ERROR("Error polling hw playback pos %s", samplePtr->info.name); return false; }
    int alloc = samplePtr->allocLength;
    if (hw > alloc) GTFO("SfxSlot::updatePlaybackPos - invalid buffer position (%d)", hw);
    int step = hw - lastHwPos;
    // The hardware position wraps at the buffer's end: with a buffer of 8000, going from 7900 to
    // 100 is a step of 200. A full lap between two calls cannot be seen, so calls must come more
    // often than that.
    if (step < 0) step += alloc;
    if (step < 0 || step > alloc)
        GTFO("SfxSlot::updatePlaybackPos - stepped too much: %d-%d=%d, sample=%d (%s)", hw, lastHwPos, step, alloc, samplePtr->info.name);
    playPos += step;
    if (playPos < 0) playPos = 0;
    int len = samplePtr->info.length;
    // A looping sound carries on from the start of the sample, while any other stays at its
    // length.
    if (len > 0 && playPos >= len) playPos = samplePtr->info.loopType() != 0 ? playPos % len : len;
    lastHwPos = hw;
    return true;
}

// Returns 0 when no sound was started, and also for a disabled or silent channel or a volume of
// zero, so that an inaudible sound takes no slot.
int startSfx(const char* name) {
    if (!name || !*name || !soundActiveFlag) return 0;
    char key[kSampleNameSize];
    if (!sampleKeyFromName(name, key)) {
        SOUND_ERROR("Sample name too long: '%s'", name);
        return 0;
    }
    // The options are copied, so later setNext calls do not affect this sound. The stack entry
    // itself is not reset and serves the next start too.
    SfxOptions opt = top();
    if (opt.channel < 0 || opt.channel >= kSfxChannelCount || !sfxChannelEnabled[opt.channel] || opt.vol <= 0.0f ||
        sfxChannelVol[opt.channel] <= 0.0f)
        return 0;
    lockSound();
    int index = -1;
    for (int i = 0; i < kSfxSlotCount; ++i)
        if (sfxSlotList[i].uid == 0) { index = i; break; }
    if (index < 0) { unlockSound(); return 0; }
    SfxSlot& s = sfxSlotList[index];
    // Only the SfxOptions part of the slot is overwritten; its playback state is set up below.
    static_cast<SfxOptions&>(s) = opt;
    SfxSample* smp = loadSample(key, kTouchInitialFill, index);
    if (!smp) { s.kill(); unlockSound(); return 0; }
    s.samplePtr = smp;
    // Counted as soon as samplePtr is set, so a kill on a later failure path balances it.
    ++smp->refCount;
    if (s.flags & kSfxFlagLoop) {
        // The loop points are kept in the sample, not in the slot. They are set before seek, which
        // asks the sample whether it loops.
        smp->info.loopCount = 1;
        smp->info.loopEnd[0] = smp->info.length;
        smp->info.loopStart[0] = 0;
    }
    s.seek();
    smp->consumedPos = s.playPos;
    s.fadeTargetVol = s.vol;
    s.fadeTimeRemaining = -1.0f;
    s.fadeKill = 0.0f;
    // Negative distances mean the caller gave none, so those of the sample are used.
    if (s.volRefDist < 0.0f) s.volRefDist = smp->info.volRefDist;
    if (s.volMinDist < 0.0f) s.volMinDist = smp->info.volMinDist;
    if (s.volMaxDist < 0.0f) s.volMaxDist = smp->info.volMaxDist;
    // Sets each bit, including kSfxOptNotStarted: the first hand-over sends the full settings to
    // the device and only then starts the voice.
    s.pendingOptions = -1;
    if (++nextUid >= 0xFFFFFF) nextUid = 1;
    // The uid must be set before compute, which kills a slot whose uid is 0.
    s.uid = nextUid;
    s.compute(0.0f);
    if (soundAccelMode >= 1) {
        s.hwVoice = soundDevicePtr ? soundDevicePtr->allocateSfx(smp->hwSample) : 0;
        if (!s.hwVoice) {
            SOUND_ERROR("Can't start '%s' - can't allocate hardware voice", smp->info.name);
            s.kill();
            smp->freeMemory();
            unlockSound();
            return 0;
        }
    }
    // A spatialized sound is placed as a single point, so it needs a one-channel sample.
    if (!(s.flags & kSfxFlagNonSpatialized) && smp->info.channels != 1) {
        SOUND_ERROR("Can't play stereo file '%s' with spatialization", smp->info.name);
        s.kill();
        smp->freeMemory();
        unlockSound();
        return 0;
    }
    stampSample(smp);
    // Built before unlocking, because unlockSound may hand over changes and kill this slot, which
    // would clear its uid.
    int handle = index | (s.uid << 6);
    unlockSound();
    return handle;
}

int startSfxNonSpatialized(const char* name) {
    // The flag is set on a pushed copy, so the caller's own options come back unchanged.
    pushSfxOptions();
    top().flags |= kSfxFlagNonSpatialized;
    int h = startSfx(name);
    popSfxOptions();
    return h;
}

bool killSfx(int handle) {
    SfxSlot* s = lookup(handle);
    if (!s) return false;
    s->kill();
    unlockSound();
    return true;
}

void killAllSfx() {
    lockSound();
    for (SfxSlot& s : sfxSlotList) s.kill();
    unlockSound();
}

// Only records the fade; compute carries it out when it is given a dt above 0. A negative time
// starts no fade, and zero completes it at the next such step.
bool fadeSfx(int handle, float vol, float seconds, int killWhenDone) {
    SfxSlot* s = lookup(handle);
    if (!s) return false;
    s->fadeTargetVol = vol;
    s->fadeTimeRemaining = seconds;
    s->fadeKill = (float)killWhenDone;
    unlockSound();
    return true;
}

bool isSfxActive(int handle) {
    // With hardware voices the answer comes from the device through lookup, which may free the
    // finished slot. Otherwise comparing the uid is enough.
    if (soundAccelMode >= 1) {
        SfxSlot* s = lookup(handle);
        if (!s) return false;
        unlockSound();
        return true;
    }
    int uid = (int)((unsigned)handle >> 6);
    return handle != 0 && uid >= 1 && uid < 0xFFFFFF && sfxSlotList[handle & 63].uid == uid;
}

// Supplies the whole body of a setter, including its returns, and expects a parameter called
// handle. The change reaches the device at a later hand-over, which may be the unlockSound in this
// macro.
#define SFX_SETTER(body, bit)              \
    SfxSlot* s = lookup(handle);          \
    if (!s) return false;                 \
    body;                                 \
    s->pendingOptions |= bit;             \
    unlockSound();                        \
    return true;

bool setSfxVol(int handle, float v) { SFX_SETTER(s->vol = v, kSfxOptVol) }
bool setSfxFreq(int handle, float f) { SFX_SETTER(s->freq = f, kSfxOptFreq) }
bool setSfxPos(int handle, float x, float y, float z) {
    // The pointer is cleared because fetchEffVectors would otherwise replace the given position
    // with the one it points to.
    SFX_SETTER((s->pos[0] = x, s->pos[1] = y, s->pos[2] = z, s->posPtr = nullptr, s->posPtrType = 0), kSfxOptPos)
}
// The pointer is kept and read again at each compute, so its target must outlive the sound or be
// replaced through setSfxPos. A null pointer leaves the last position in place.
bool setSfxPosPtrFloat(int handle, const void* p) { SFX_SETTER((s->posPtr = p, s->posPtrType = 1), kSfxOptPos) }
bool setSfxVel(int handle, float x, float y, float z) {
    SFX_SETTER((s->vel[0] = x, s->vel[1] = y, s->vel[2] = z, s->velPtr = nullptr, s->velPtrType = 0), kSfxOptVel)
}
bool setSfxVelPtrFloat(int handle, const void* p) { SFX_SETTER((s->velPtr = p, s->velPtrType = 1), kSfxOptVel) }

bool getSfxOptions(int handle, SfxOptions& out) {
    SfxSlot* s = lookup(handle);
    if (!s) return false;
    // Run first so that the copy holds positions read through pointers and the current delay, not
    // stale ones.
    s->compute(0.0f);
    out = *s;
    unlockSound();
    return true;
}

// Returns -1 when the handle is dead or the device cannot be read. At 22050 Hz, playPos 11025 is
// 0.5 in seconds.
float getSfxPlaybackPos(int handle, SamplePosType type) {
    SfxSlot* s = lookup(handle);
    if (!s) return -1.0f;
    if (!s->updatePlaybackPos()) { unlockSound(); return -1.0f; }
    const SampleInfo& info = s->samplePtr->info;
    float r;
    switch (type) {
    case kSamplePosSamples: r = (float)s->playPos; break;
    case kSamplePosSeconds: r = info.sampleRate > 0 ? (float)s->playPos / (float)info.sampleRate : 0.0f; break;
    case kSamplePosRelative:
        if (info.length <= 0)
            GTFO("SampleInfo::cvtPlaybackPos - can't use relative sample position when length of %s is not known.", info.name);
        r = (float)s->playPos / (float)info.length;
        break;
    default: GTFO("SampleInfo::cvtPlaybackPos - Invalid input sample pos type");
    }
    unlockSound();
    return r;
}

bool getSfxSampleInfo(int handle, SampleInfo& out) {
    SfxSlot* s = lookup(handle);
    if (!s) return false;
    out = s->samplePtr->info;
    unlockSound();
    return true;
}

// Goes on from the slot number in the handle without checking its uid, so a walk can continue
// after that sound has ended. Returns 0 at the end; start with findFirstSfx, since passing 0 here
// would skip slot 0.
int findNextSfx(int handle) {
    for (int i = (handle & 63) + 1; i < kSfxSlotCount; ++i)
        if (sfxSlotList[i].samplePtr && sfxSlotList[i].uid) return i | (sfxSlotList[i].uid << 6);
    return 0;
}

int findFirstSfx() {
    for (int i = 0; i < kSfxSlotCount; ++i)
        if (sfxSlotList[i].samplePtr && sfxSlotList[i].uid) return i | (sfxSlotList[i].uid << 6);
    return 0;
}

// Does not ask the device, so a sound that has ended still counts until lookup or pollSfx frees
// its slot.
int getActiveSfxCount() {
    int n = 0;
    for (SfxSlot& s : sfxSlotList) n += (s.samplePtr && s.uid) ? 1 : 0;
    return n;
}

// Muting kills the running sounds rather than silencing them. Unmuting only clears the flag;
// output returns with a call to startSound.
void setMute(bool mute) {
    muteFlag = mute;
    if (mute) {
        debugPrint("SOUND: Stopping sound output\n");
        stopSound();
    }
}

bool getMute() { return muteFlag; }

// Like the other setNext functions, this changes the top stack entry, so it holds for later starts
// until it is changed or popped.
void setNextSfxChannel(int c) {
    if (c < 0 || c >= kSfxChannelCount) GTFO("setNextSfxChannel - invalid channel index: %d", c);
    top().channel = c;
}
void setNextSfxPos(float x, float y, float z) {
    top().pos[0] = x; top().pos[1] = y; top().pos[2] = z;
    top().posPtr = nullptr; top().posPtrType = 0;
}
void setNextSfxPosPtrFloat(const void* p) { top().posPtr = p; top().posPtrType = 1; }
void setNextSfxVel(float x, float y, float z) {
    top().vel[0] = x; top().vel[1] = y; top().vel[2] = z;
    top().velPtr = nullptr; top().velPtrType = 0;
}
void setNextSfxVol(float v) { top().vol = v; }
void setNextSfxFreq(float f) { top().freq = f; }
void setNextSfxDelayRemaining(float s) { top().delayRemaining = s; }
void setNextSfxUserData(int index, int value) {
    if (index < 0 || index > 1) GTFO("setNextSfxUserData - invalid user data index: %d", index);
    top().userData[index] = value;
}
void setNextSfxFlags(int f) { top().flags = f; }
void setNextSfxFlagsOn(int f) { top().flags |= f; }
void setNextSfxPlaybackPos(float p, SamplePosType t) { top().playbackPos = p; top().playbackPosType = t; }

void pushSfxOptions() {
    if (sfxOptionsStackPtr + 1 >= kSfxOptionsStackSize) GTFO("pushSfxOptions - stack full");
    ++sfxOptionsStackPtr;
    // The new entry begins as a copy, so settings carry over and popSfxOptions restores the
    // earlier ones. Entry 0 is the base, which leaves room for kSfxOptionsStackSize - 1 pushes.
    sfxOptionsStack[sfxOptionsStackPtr] = sfxOptionsStack[sfxOptionsStackPtr - 1];
}

void popSfxOptions() {
    if (sfxOptionsStackPtr - 1 < 0) GTFO("popSfxOptions - stack empty");
    --sfxOptionsStackPtr;
}

void enableSfxChannel(int c, bool on) {
    if (c < 0 || c >= kSfxChannelCount) GTFO("enableSfxChannel - invalid channel index: %d", c);
    sfxChannelEnabled[c] = on;
    // Sounds already playing on the channel are ended; startSfx refuses new ones while it is off.
    if (!on) {
        lockSound();
        for (SfxSlot& s : sfxSlotList)
            if (s.uid && s.channel == c) s.kill();
        unlockSound();
    }
}

bool isSfxChannelEnabled(int c) { return c >= 0 && c < kSfxChannelCount && sfxChannelEnabled[c]; }

namespace {
// Channel settings are not stored in the slots, so voices on the channel are marked to make the
// next hand-over recompute them.
void markChannel(int c, int bit) {
    if (!soundDevicePtr || soundAccelMode < 1) return;
    lockSound();
    for (SfxSlot& s : sfxSlotList)
        if (s.uid && s.hwVoice && s.channel == c) s.pendingOptions |= bit;
    unlockSound();
}
}  // namespace

void setSfxChannelVol(int c, float v) {
    if (c < 0 || c >= kSfxChannelCount) GTFO("setSfxChannelVol - invalid channel index: %d", c);
    // An unchanged value returns early, so repeated calls cause no device updates.
    if (sfxChannelVol[c] == v) return;
    sfxChannelVol[c] = v;
    markChannel(c, kSfxOptVol);
}

void setSfxChannelFreq(int c, float f) {
    if (c < 0 || c >= kSfxChannelCount) GTFO("setSfxChannelFreq - invalid channel index: %d", c);
    if (sfxChannelFreq[c] == f) return;
    sfxChannelFreq[c] = f;
    markChannel(c, kSfxOptFreq);
}

float getSfxChannelVol(int c) {
    if (c < 0 || c >= kSfxChannelCount) GTFO("getSfxChannelVol - invalid channel index: %d", c);
    return sfxChannelVol[c];
}

void setNumberOfSfxChannels(int n) {
    if (n > kSfxChannelCount) GTFO("setNumberOfSfxChannels - too many!");
    sfxChannelCount = n;
}

void setEarPos(float x, float y, float z) {
    lockSound();
    earPosX[currentEar] = x; earPosY[currentEar] = y; earPosZ[currentEar] = z;
    // Only the bit is set here; the device hears of the move at the next hand-over.
    pendingEarOptions |= kSfxOptPos;
    unlockSound();
}

void setEarOrient(float rx, float ry, float rz, float ux, float uy, float uz, float fx, float fy, float fz) {
    lockSound();
    int e = currentEar;
    earRX[e] = rx; earRY[e] = ry; earRZ[e] = rz;
    earUX[e] = ux; earUY[e] = uy; earUZ[e] = uz;
    earFX[e] = fx; earFY[e] = fy; earFZ[e] = fz;
    pendingEarOptions |= kSfxOptOrient;
    unlockSound();
}

void setEarVel(float x, float y, float z) {
    lockSound();
    earVelX[currentEar] = x; earVelY[currentEar] = y; earVelZ[currentEar] = z;
    pendingEarOptions |= kSfxOptVel;
    unlockSound();
}

bool soundIsWithinDistance(float x, float y, float z, float dist) {
    int e = currentEar;
    float dx = x - earPosX[e], dy = y - earPosY[e], dz = z - earPosZ[e];
    // Comparing squares avoids a root. The limit itself counts as within, and distances are in
    // world units, not feet.
    return dx * dx + dy * dy + dz * dz <= dist * dist;
}
