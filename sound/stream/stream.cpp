// Sample streaming: initial fills and continuous streams read from the disc
// while they play, one asynchronous read at a time for the whole engine.
//
// A read goes into the 128 KB staging buffer; when it completes its bytes
// are copied into the sample's memory and uploaded to the device. Every
// amount is a whole number of the format's packets, except the last piece
// of a sample whose length is not: it is read as a whole packet (the file's
// missing tail reads as zeros) so that the end of the data is reached.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/discread.h"
#include "sound/engine/soundengine.h"

alignas(32) unsigned char streamAsyncBuf[kStreamAsyncBufSize];
int streamAsyncHandle = 0;
SfxSample* currentStreamingSample = nullptr;
int streamAsyncStart = -1, streamAsyncLength = -1;

namespace {

alignas(32) unsigned char silenceBuf[kStreamSilenceBufSize];

// Closes the read in flight and forgets it.
void clearStreamRead() {
    if (streamAsyncHandle) asyncLoadClose(streamAsyncHandle);
    streamAsyncHandle = 0;
    currentStreamingSample = nullptr;
    streamAsyncStart = streamAsyncLength = -1;
}

void killSlotsPlaying(SfxSample* sample) {
    lockSound();
    for (SfxSlot& slot : sfxSlotList)
        if (slot.samplePtr == sample) slot.kill();
    unlockSound();
}

// The silence byte of a format: 0x80 for 8-bit PCM, 0 otherwise.
unsigned char silenceByte(const SampleInfo& info) {
    return (info.format == 1 || info.format == 2) && info.bits == 8 ? 0x80 : 0x00;
}

// Bytes from the start of the sample's memory to sample position pos.
int byteOffset(const SampleInfo& info, int pos) { return info.samplesToBytes(pos, 0); }

}  // namespace

void abandonStreamRead(SfxSample* sample) {
    if (sample && currentStreamingSample == sample) clearStreamRead();
}

void pollStreamingSounds() {
    lockSound();
    if (currentUnlockingSample) currentUnlockingSample->pollUnlock();
    if (streamAsyncHandle) {
        int status = asyncLoadGetStatus(streamAsyncHandle);
        SfxSample* sample = currentStreamingSample;
        if (status == ASYNC_DONE) {
            if (!currentUnlockingSample) {
                if (sample) sample->streamAsyncCompleted();
                clearStreamRead();
            }
        } else if (status != ASYNC_READING && status != ASYNC_IN_PROGRESS) {
            // Failed or cancelled (or the slot is no longer ours): its sounds
            // stop and the slot is given back.
            if (sample) killSlotsPlaying(sample);
            clearStreamRead();
        }
    }
    int best = -1, bestWant = 0, bestPriority = 0;
    float bestSeconds = 0.0f;
    for (int i = 0; i < kSampleCacheSize; ++i) {
        SfxSample& s = sfxSampleList[i];
        int want = s.pollStream();
        if (want <= 0 || streamAsyncHandle) continue;
        float seconds = 999.9f;
        if (s.ownerSlot >= 0 && s.info.sampleRate > 0) seconds = (float)s.bufferedAhead / (float)s.info.sampleRate;
        if (best < 0 || s.info.priority > bestPriority || (s.info.priority == bestPriority && seconds < bestSeconds)) {
            best = i;
            bestWant = want;
            bestPriority = s.info.priority;
            bestSeconds = seconds;
        }
    }
    if (best >= 0 && !streamAsyncHandle) sfxSampleList[best].beginStreamAsync(bestWant);
    unlockSound();
}

int SfxSample::pollStream() {
    if (lockCount < 1) GTFO("SfxSample::pollStream - must be locked!");
    if (loadMethod == 0) return 0;
    if (info.loopType() == 2)
        GTFO("SfxSample::pollStream - cannot stream sample with exotic loop points: %s", info.name);
    SfxSlot* slot = nullptr;
    if (ownerSlot >= 0) {
        if (ownerSlot >= kSfxSlotCount || !sfxSlotList[ownerSlot].uid || sfxSlotList[ownerSlot].samplePtr != this)
            GTFO("SfxSample::pollStream - my sfx isn't active with me!");
        slot = &sfxSlotList[ownerSlot];
    }
    if (!soundDevicePtr) {
        SOUND_ERROR("SfxSample::pollStream - no sound device?");
        freeMemory();
        return -1;
    }
    if (slot && slot->hwVoice) {
        if (!slot->updatePlaybackPos()) {
            SOUND_ERROR("SfxSample::pollStream - error querrying hw playback position");
            freeMemory();
            return -1;
        }
        if (loadMethod == 2 && info.loopType() == 0 && slot->playPos >= info.length) {
            freeMemory();  // the one-shot stream has played to its end
            return -1;
        }
    }
    if (slot) {
        int consumed = slot->playPos - consumedPos;
        if (consumed < 0) consumed += info.length;
        bufferedAhead -= consumed;
        consumedPos = slot->playPos;
    }
    if (lockState == 2) {
        freeMemory();
        return -1;
    }
    if (lockState == 1) {
        if (currentUnlockingSample == this) pollUnlock();
        if (lockState == 1) return 0;
    }
    const int packet = info.packetSamples();
    bool notStarted = !slot || !slot->hwVoice || (slot->pendingOptions & kSfxOptNotStarted);
    int want;
    if (info.length == allocLength && notStarted) {
        want = allocLength - nextLoadSampleDest;
    } else {
        if (bufferedAhead >= allocLength / 2) return 0;
        want = allocLength - bufferedAhead;
    }
    // Whole packets, except the piece before the end of a memory that is not
    // a whole number of packets long.
    const int wholeWant = want / packet * packet;
    want = wholeWant == 0 && want > 0 && allocLength - nextLoadSampleDest < packet ? want : wholeWant;
    while (want >= 1 && lockState == 0 && lockLength == 0) {
        if (nextLoadSampleDest < 0 || nextLoadSampleDest > allocLength - 1)
            GTFO("nextLoadSampleDest = %d, allocLength = %d", nextLoadSampleDest, allocLength);
        const int room = allocLength - nextLoadSampleDest;
        int n = want < room ? want : room;
        if (info.length < 0) return n / packet * packet;
        if (nextLoadSampleSrc < info.length) {
            const int remaining = info.length - nextLoadSampleSrc;
            if (n > remaining) n = remaining;
            int whole = n / packet * packet;
            // The last piece, shorter than a packet: a whole packet where
            // there is room for one, else exactly what is left.
            if (whole == 0 && remaining < packet) whole = room >= packet ? packet : remaining;
            return whole;
        }
        if (info.loopType() == 1 && info.length != allocLength) {
            seek(0, nextLoadSampleDest);
            return n / packet * packet;
        }
        if (loadMethod == 1) {
            debugPrintf("SOUND: Finished initial fill of '%s'\n", info.name);
            ownerSlot = -1;
            loadMethod = 0;
            return 0;
        }
        if (!hwSample) return 0;
        if (info.length == allocLength) return 0;
        // A one-shot stream past its data: silence to the end of the buffer.
        if (currentUnlockingSample) return 0;
        const int packetBytes = info.samplesToBytes(packet, 0);
        const int maxSilence = packetBytes > 0 ? kStreamSilenceBufSize / packetBytes * packet : 0;
        if (n > maxSilence) n = maxSilence;
        n = n / packet * packet;
        if (n < 1) return 0;
        void* p = lock(nextLoadSampleDest, n);
        if (!p) {
            SOUND_ERROR("Error locking %s while streaming", info.name);
            freeMemory();
            return -1;
        }
        int bytes = info.samplesToBytes(n, 0);
        memset(silenceBuf, silenceByte(info), (size_t)bytes);
        memcpy(p, silenceBuf, (size_t)bytes);
        beginUnlock();
        advanceStreamPointers(n);
        want -= n;
    }
    return 0;
}

void SfxSample::beginStreamAsync(int count) {
    if (loadMethod == 0 || streamAsyncHandle) return;
    const int packet = info.packetSamples();
    const int packetBytes = info.samplesToBytes(packet, 0);
    const int maxSamples = packetBytes > 0 ? kStreamAsyncBufSize / packetBytes * packet : 0;
    if (count > maxSamples) count = maxSamples;
    if (count < 1) return;
    const char* ext = sampleDataExtension(info.format);
    if (!ext) {
        SOUND_ERROR("'%s' is unknown sample type %d", info.name, info.format);
        killSlotsPlaying(this);
        return;
    }
    char file[kFileNameSize];
    snprintf(file, sizeof file, "%s.%s", info.name, ext);
    SFileInfo fi;
    fi.setName("sound", file);
    if (!getFileInfo(&fi)) {
        SOUND_ERROR("Can't find file '%s'", fi.name);
        killSlotsPlaying(this);
        return;
    }
    // Whole packets; where the file ends inside the last one, its tail is zeros.
    const int bytes = info.samplesToBytes(count, 1);
    const long long position = (long long)info.dataOffset + byteOffset(info, nextLoadSampleSrc);
    long long readBytes = bytes;
    if (position + readBytes > fi.length) readBytes = fi.length - position;
    int handle = 0;
    if (info.dataOffset >= 0 && readBytes >= 1 && bytes <= kStreamAsyncBufSize) {
        memset(streamAsyncBuf + readBytes, 0, (size_t)(bytes - readBytes));
        handle = asyncLoadBegin(fi, (int)position, (int)readBytes, streamAsyncBuf);
    }
    if (!handle) {
        killSlotsPlaying(this);
        return;
    }
    streamAsyncHandle = handle;
    currentStreamingSample = this;
    streamAsyncStart = nextLoadSampleSrc;
    streamAsyncLength = count;
}

void SfxSample::streamAsyncCompleted() {
    if (loadMethod == 0 || currentStreamingSample != this) return;
    if (nextLoadSampleSrc != streamAsyncStart) {
        killSlotsPlaying(this);  // repositioned while the read was in flight
        return;
    }
    const int count = streamAsyncLength;
    // The bytes the region holds: whole packets, or, for the last piece of
    // a sample held whole, what its memory has room for.
    const int bytes = info.samplesToBytes(count, 0);
    if (bytes < 1) {
        advanceStreamPointers(count);
        return;
    }
    unsigned char* p = (unsigned char*)lock(nextLoadSampleDest, count);
    if (!p) {
        killSlotsPlaying(this);
        return;
    }
    memcpy(p, streamAsyncBuf, (size_t)bytes);
    beginUnlock();
    advanceStreamPointers(count);
}

void SfxSample::advanceStreamPointers(int count) {
    nextLoadSampleSrc += count;
    nextLoadSampleDest += count;
    bufferedAhead += count;
    if (nextLoadSampleDest >= allocLength) nextLoadSampleDest = 0;
    if (info.length >= 0 && nextLoadSampleSrc >= info.length) {
        nextLoadSampleSrc = info.loopType() == 1 ? 0 : info.length;
        if (loadMethod == 1) {
            debugPrintf("SOUND: Finished initial fill of '%s'\n", info.name);
            ownerSlot = -1;
            loadMethod = 0;
            consumedPos = bufferedAhead = 0;
        } else if (nextLoadSampleSrc == 0) {
            seek(0, nextLoadSampleDest);
        }
    }
}

void SfxSample::seek(int srcPos, int destPos) {
    if (loadMethod == 0) GTFO("SfxSample::seek - '%s' isn't streamed!", info.name);
    if (info.length <= 0)
        GTFO("SampleInfo::cvtPlaybackPos - can't use relative sample position when length of %s is not known.",
             info.name);
    float f = (float)srcPos / (float)info.length;
    if (info.loopType() != 0) f -= floorf(f);
    else f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    float at = f * (float)info.length;
    int src = at >= (float)info.length ? info.length : (int)at;
    // The float product can round past the end of a long sample: never past it.
    if (src > info.length) src = info.length;
    if (src < 0) src = 0;
    if (destPos < 0 || destPos > allocLength - 1) GTFO("SfxSample::seek - invalid destPtr");
    const int packet = info.packetSamples();
    nextLoadSampleSrc = src / packet * packet;
    nextLoadSampleDest = destPos / packet * packet;
}
