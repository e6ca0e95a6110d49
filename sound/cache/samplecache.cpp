// The sample cache: 256 entries, loading by name or from package chunks,
// reclaiming idle entries and memory, and the lock/unlock of sample memory.
#include <cstdio>
#include <cstring>

#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"

// Keeps sound samples in a fixed table so that repeated requests for a name can share one loaded
// copy. loadSample and packageHandler_smpl take an entry from allocSampleSlot, fill in its
// description and allocLength, then call allocMemory, which places the data in the heap or on the
// sound device. Whole samples are then read by loadAllData between lock and unlock, while the
// other load methods go on through seek. Every release runs through freeMemory, whether it comes
// from eviction, a failed load or a full reset. An entry with an empty name counts as unused, and
// both loaders hold the sound lock while they work on the table.
SfxSample sfxSampleList[kSampleCacheSize];
int maxSfxCacheSize = 4194304, minSfxCacheSize = 2097152;
// nextSfxSamplePtr is where the circular searches start. sampleMruTag is a counter, not a time: a
// larger tag on a sample means more recent use.
int nextSfxSamplePtr = 0, sampleMruTag = 0;
// The sample whose device unlock is still pending, or null. beginUnlock finishes this one before
// it starts another.
SfxSample* currentUnlockingSample = nullptr;

namespace {

// Tells whether an entry may be evicted: no references, not pinned by cacheControl 1, and no
// region locked or still being unlocked.
bool isIdle(const SfxSample& s) { return s.refCount == 0 && s.info.cacheControl != 1 && s.lockLength == 0; }

// The stream-buffer form of the description for the device (a looping buffer).
SampleInfo deviceInfo(const SfxSample& s) {
    // The lengths differ when the buffer holds just part of the sample. With 200000 samples in the
    // file and a buffer of 48000, the device is told of a 48000-sample sound looping from 0 to
    // 48000.
    SampleInfo i = s.info;
    if (s.allocLength != s.info.length) {
        i.length = s.allocLength;
        i.loopCount = 1;
        i.loopStart[0] = 0;
        i.loopEnd[0] = s.allocLength;
    }
    return i;
}

}  // namespace

// Chooses the extension of the file whose existence loadSample checks. Null marks an unknown
// format, which loadSample refuses.
const char* sampleDataExtension(int format) {
    switch (format) {
    case 1: case 3: case 5: return "wav";
    case 2: return "mp3";
    case 4: return "vag";
    case 6: return "gca";
    default: return nullptr;
    }
}

void stampSample(SfxSample* s) {
    // Counts up before storing, so the first stamp is 1 and an entry that was never stamped, at 0,
    // ranks as the oldest.
    if (s) s->mruTag = ++sampleMruTag;
}

SfxSample::SfxSample()
    : data(nullptr), refCount(0), hwSample(0), loadMethod(0), consumedPos(0), bufferedAhead(0), ownerSlot(-1),
      allocLength(0), allocBytes(0), nextLoadSampleSrc(0), nextLoadSampleDest(0), lockState(0), lockStart(0),
      lockLength(0), mruTag(0) {
    info.adpcmEndAddr = -1;
}

SfxSample::~SfxSample() {
    // At program end only the memory goes; no slot or device is asked.
    if (data) ourFree(data);
    data = nullptr;
}

SfxSample* findCachedSample(const char* name) {
    for (SfxSample& s : sfxSampleList)
        if (s.info.name[0] && stricmp(s.info.name, name) == 0) return &s;
    return nullptr;
}

// Returns an entry to its unused state. The order matters: a pending read and a lock both refer to
// the memory, and slots may still be playing it, so all three are ended before anything is
// released.
void SfxSample::freeMemory() {
    abandonStreamRead(this);
    unlock();
    for (SfxSlot& slot : sfxSlotList)
        if (slot.samplePtr == this) {
            // Takes the sound lock just when nobody holds it, since this runs both from loaders
            // that have it and from setSampleCacheSize, which does not take it.
            bool locked = lockCount > 0;
            if (!locked) lockSound();
            slot.kill();
            if (!locked) unlockSound();
        }
    // Checked after the slots are killed, so a count left over here belongs to some other holder.
    if (refCount != 0) GTFO("SfxSample::freeMemory - freeing sample in use!");
    if (data) ourFree(data);
    data = nullptr;
    if (hwSample && soundDevicePtr) soundDevicePtr->freeSample(hwSample);
    hwSample = 0;
    info.setDefaults();
    info.adpcmEndAddr = -1;
    loadMethod = consumedPos = bufferedAhead = allocLength = allocBytes = mruTag = 0;
    nextLoadSampleSrc = nextLoadSampleDest = 0;
    lockState = lockStart = lockLength = 0;
    ownerSlot = -1;
}

// Sizes the memory from allocLength, which the caller must set first, and drops what the entry
// held before. Formats other than 1 and 6 are refused.
bool SfxSample::allocMemory() {
    if (hwSample && soundDevicePtr) soundDevicePtr->freeSample(hwSample);
    hwSample = 0;
    if (data) ourFree(data);
    data = nullptr;
    allocBytes = info.samplesToBytes(allocLength, 0);
    if (info.format != 1 && info.format != 6) return false;
    if (soundAccelMode >= 1) {
        // hwSample is 0 by now, so the eviction loop in allocateHwSample cannot pick this entry as
        // its own victim. The same holds for data and makeRoomInSampleCache below.
        hwSample = allocateHwSample(deviceInfo(*this));
        return hwSample != 0;
    }
    if (!makeRoomInSampleCache(allocBytes)) return false;
    // Asks for at least one byte, so a null result means failure and not an empty request.
    data = (unsigned char*)ourMalloc(allocBytes > 0 ? allocBytes : 1);
    return data != nullptr;
}

// Gives access to count samples from start, both in samples and not bytes. With allocLength 1000,
// start 900 and count 100 is accepted, but count 101 is not. Null leaves the entry unlocked.
void* SfxSample::lock(int start, int count) {
    if (lockLength != 0) GTFO("SfxSample::lock - already locked %s!", info.name);
    if (lockState != 0) GTFO("SfxSample::locked status should be %s!", "unlocked");
    if (start < 0 || start + count > allocLength || count < 1)
        GTFO("SfxSample::lock - invalid region start %d count %d\nsample %s!", start, count, info.name);
    void* p = nullptr;
    if (!hwSample) p = data ? data + info.samplesToBytes(start, 0) : nullptr;
    else if (soundDevicePtr) p = soundDevicePtr->lockSample(hwSample, start, count, deviceInfo(*this));
    if (p) {
        // lockState is 0 when unlocked, 2 while the caller may write, and 1 while the device is
        // still finishing the unlock.
        lockState = 2;
        lockStart = start;
        lockLength = count;
    }
    return p;
}

// Starts handing a locked region back. Heap samples are unlocked at once; for device samples a
// result of 0 means pollUnlock must finish the job, and a positive one means it is already done.
void SfxSample::beginUnlock() {
    if (lockState != 2 || lockLength == 0) return;
    if (!hwSample || !soundDevicePtr) {
        lockState = 0;
        lockLength = 0;
        return;
    }
    if (currentUnlockingSample && currentUnlockingSample != this) {
        // Waits for the other sample's unlock, because currentUnlockingSample can track just one.
        SfxSample* other = currentUnlockingSample;
        if (other->lockState == 2) other->beginUnlock();
        while (other->lockState == 1) other->pollUnlock();
    }
    int r = soundDevicePtr->beginUnlockSample(hwSample, lockStart, lockLength, deviceInfo(*this));
    if (r < 0) GTFO("SfxSample::beginUnlock - failed");
    if (r == 0) {
        lockState = 1;
        currentUnlockingSample = this;
    } else {
        lockState = 0;
        lockLength = 0;
    }
}

void SfxSample::pollUnlock() {
    if (lockState != 1) return;
    // A missing handle or device counts as finished, otherwise the loop in unlock would never end.
    if (!hwSample || !soundDevicePtr || soundDevicePtr->pollUnlockSample(hwSample)) {
        if (currentUnlockingSample == this) currentUnlockingSample = nullptr;
        lockState = 0;
        lockLength = 0;
    }
}

// Blocks until the region is released, polling the device without a pause.
void SfxSample::unlock() {
    beginUnlock();
    while (lockState == 1) pollUnlock();
}

bool SfxSample::loadAllData(CInStream& in) {
    // The memory was sized by the sample table's length and format, the
    // region is the file header's: a sample on which the two disagree is
    // refused before a byte is read, since the read would run past the
    // locked region.
    if (info.length != allocLength) {
        SOUND_ERROR("Sample %s is %d samples long in its file but %d in the sample table", info.name, info.length,
                    allocLength);
        return false;
    }
    // Equal lengths can still differ in bytes when the file's format is not the table's, so the
    // size is compared as well.
    if (info.samplesToBytes(info.length, 0) != allocBytes) {
        SOUND_ERROR("Sample %s holds %d bytes in its file's format but %d in the sample table's", info.name,
                    info.samplesToBytes(info.length, 0), allocBytes);
        return false;
    }
    unsigned char* p = (unsigned char*)lock(0, info.length);
    if (!p) {
        SOUND_ERROR("Failed to lock sample %s", info.name);
        return false;
    }
    if (in.read(p, allocBytes) != allocBytes) {
        SOUND_ERROR("Error reading file data for %s", info.name);
        // Without this the entry would stay locked and the next lock call would end in GTFO.
        unlock();
        return false;
    }
    // Swaps the two bytes of each 16-bit value across all channels, so 34 12 becomes 12 34. It
    // must happen before unlock, while the region may still be written.
    if (info.format == 1 && info.bits == 16) {
        for (int i = 0; i < info.length * info.channels; ++i) {
            unsigned char t = p[2 * i];
            p[2 * i] = p[2 * i + 1];
            p[2 * i + 1] = t;
        }
    }
    unlock();
    return true;
}

// Finds an entry for a new sample, preferring unused ones and then evicting the idle one stamped
// longest ago. The entry is not reserved: it looks unused until the caller stores a name in it.
SfxSample* allocSampleSlot() {
    for (int n = 0; n < kSampleCacheSize; ++n) {
        nextSfxSamplePtr = (nextSfxSamplePtr + 1) % kSampleCacheSize;
        SfxSample& s = sfxSampleList[nextSfxSamplePtr];
        if (!s.info.name[0]) {
            s.freeMemory();
            return &s;
        }
    }
    SfxSample* best = nullptr;
    int bestAge = -1;
    for (SfxSample& s : sfxSampleList) {
        if (!isIdle(s)) continue;
        // With the counter at 50, tags 47 and 12 give ages 3 and 38, so the second is evicted.
        // Starting bestAge at -1 lets an age of 0 qualify, and on a tie the earlier entry wins.
        int age = sampleMruTag - s.mruTag;
        if (age > bestAge) { bestAge = age; best = &s; }
    }
    if (best) {
        best->freeMemory();
        return best;
    }
    SOUND_ERROR("allocSampleSlot failed - all slots taken?!?");
    return nullptr;
}

// Evicts idle heap samples until bytes more fit under maxSfxCacheSize. With 4000000 held and
// 300000 wanted, the sum exceeds 4194304; ejecting a 200000-byte sample brings it to 4100000 and
// the loop stops. Device samples are not counted.
bool makeRoomInSampleCache(int bytes) {
    long long total = 0;
    for (SfxSample& s : sfxSampleList)
        if (s.data) total += s.allocBytes;
    while (total + bytes > maxSfxCacheSize) {
        SfxSample* victim = nullptr;
        // Victims are taken in table order after nextSfxSamplePtr, not by age. Requiring at least
        // one byte makes each round lower the total.
        for (int n = 1; n <= kSampleCacheSize && !victim; ++n) {
            SfxSample& s = sfxSampleList[(nextSfxSamplePtr + n) % kSampleCacheSize];
            if (isIdle(s) && s.data && s.allocBytes >= 1 && s.allocLength >= 1) victim = &s;
        }
        // Samples ejected in earlier rounds stay ejected even though the request fails.
        if (!victim) return false;
        debugPrintf("SOUND: Ejecting '%s' from the cache\n", victim->info.name);
        // Must come before freeMemory, which sets allocBytes to zero.
        total -= victim->allocBytes;
        victim->freeMemory();
    }
    return true;
}

// Gets a device handle, ejecting one idle device sample after each refusal and trying again. It
// returns 0 without a device, above 1048576 bytes, or when nothing is left to eject.
int allocateHwSample(const SampleInfo& info) {
    if (!soundDevicePtr) return 0;
    int bytes = info.samplesToBytes(info.length, 0);
    if (bytes > 1048576) {
        debugPrintf("SOUND: **WARNING** can't create a really huge sample '%s': %d bytes\n", info.name, bytes);
        return 0;
    }
    for (;;) {
        int h = soundDevicePtr->allocateSample(info);
        if (h) return h;
        SfxSample* victim = nullptr;
        for (int n = 1; n <= kSampleCacheSize && !victim; ++n) {
            SfxSample& s = sfxSampleList[(nextSfxSamplePtr + n) % kSampleCacheSize];
            if (isIdle(s) && s.hwSample && s.allocBytes >= 1 && s.allocLength >= 1) victim = &s;
        }
        if (!victim) {
            SOUND_ERROR("allocateHwSample - failed");
            return 0;
        }
        debugPrintf("SOUND: Ejecting '%s' from the cache\n", victim->info.name);
        victim->freeMemory();
    }
}

// Returns the cached entry for a name or loads it, and null on failure. slotIndex is the sound
// slot that will own the entry, or -1 for a mere preload.
SfxSample* loadSample(const char* name, ETouchSampleType type, int slotIndex) {
    if (!name || !*name) return nullptr;
    char key[kSampleNameSize];
    if (!sampleKeyFromName(name, key)) {
        SOUND_ERROR("Sample name too long: '%s'", name);
        return nullptr;
    }
    lockSound();
    for (SfxSample& s : sfxSampleList) {
        // Streaming entries, cacheControl 2, are passed over: their buffer follows one slot's
        // position, so another request gets an entry of its own.
        if (!s.info.name[0] || stricmp(s.info.name, key) != 0 || s.info.cacheControl == 2) continue;
        // A partly filled sample without an owner is taken over by this slot. Playing restarts at
        // 0, and what was already loaded counts as buffered ahead.
        if (s.loadMethod == 1 && s.ownerSlot < 0) {
            s.ownerSlot = slotIndex;
            s.consumedPos = 0;
            s.bufferedAhead = s.nextLoadSampleSrc;
        }
        unlockSound();
        return &s;
    }
    SfxSample* e = allocSampleSlot();
    if (!e) {
        SOUND_ERROR("Out of sample slots trying to load '%s'", key);
        unlockSound();
        return nullptr;
    }
    bool ok = false;
    char path[kFileNameSize];
    // Runs once; the loop exists so that any break lands on the shared clean-up below with ok
    // still false.
    do {
        SampleInfo info;
        snprintf(info.name, sizeof info.name, "%s", key);
        // With a sample table, its options decide and an unlisted name is refused. Without one,
        // the .sfx options file may be missing, but the .gca header must be readable.
        if (sampleTableCount > 0) {
            if (!info.fetchOptionsFromSampleTable()) {
                SOUND_ERROR("'%s' not found in the sample table.  I'm not playing it.", key);
                break;
            }
            if (info.length < 1) {
                debugPrintf("Sample has 0 length %s\n", key);
                break;
            }
        } else {
            char file[kFileNameSize];
            snprintf(file, sizeof file, "%s.sfx", key);
            CInStreamFile sfx;
            if (sfx.open("sound", file, FILE_MODE_BINARY)) {
                char error[256] = "";
                if (!info.loadOptionsFromSfxFile(sfx, error)) {
                    SOUND_ERROR("loadSample - Error with %s.SFX file:\n\t%s", key, error);
                    break;
                }
            }
            snprintf(file, sizeof file, "%s.gca", key);
            SFileInfo fi;
            fi.setName("sound", file);
            CInStreamFile gca;
            if (!getFileInfo(&fi) || !gca.open(fi, FILE_MODE_BINARY)) {
                SOUND_ERROR("Can't find sample file for '%s'", key);
                break;
            }
            if (!info.readGcaHeader(gca, fi.name)) break;
        }
        e->info = info;
        if (e->info.cacheControl == 2 && slotIndex < 0) {
            debugPrintf("Cannot load streaming sample '%s' without a sfxSlot\n", key);
            break;
        }
        const char* ext = sampleDataExtension(e->info.format);
        if (!ext) {
            SOUND_ERROR("'%s' is unknown sample type %d", key, e->info.format);
            break;
        }
        char file[kFileNameSize];
        snprintf(file, sizeof file, "%s.%s", key, ext);
        SFileInfo fi;
        fi.setName("sound", file);
        snprintf(path, sizeof path, "%s", fi.name);
        if (!getFileInfo(&fi)) {
            SOUND_ERROR("Can't find file '%s'", path);
            break;
        }
        if (e->info.format == 2) break;
        int packet = e->info.packetSamples();
        if (e->info.cacheControl == 2) {
            e->loadMethod = 2;
            int n = (int)((float)e->info.sampleRate * streamBufferSizeInSeconds);
            // Rounds down to whole packets. At 32000 Hz, a 1.5-second buffer gives 48000 samples,
            // which 14-sample packets cut to 47992. A shorter sample gets a buffer of just its own
            // length.
            n = n / packet * packet;
            e->allocLength = n < e->info.length ? n : e->info.length;
        } else {
            if (type == kTouchInitialFill) {
                e->loadMethod = 1;
                e->nextLoadSampleSrc = e->nextLoadSampleDest = 0;
            } else if (type == kTouchCache || type == kTouchStatic) {
                // Pins the sample: isIdle then refuses it, so no eviction can take it.
                if (type == kTouchStatic) e->info.cacheControl = 1;
                e->loadMethod = 0;
                e->nextLoadSampleSrc = e->info.length;
            } else {
                GTFO("SOUND: loadSample() - invalid load method");
            }
            e->allocLength = e->info.length;
        }
        e->consumedPos = e->bufferedAhead = 0;
        e->ownerSlot = slotIndex;
        if (!e->allocMemory()) break;
        if (e->loadMethod != 0) {
            e->seek(0, 0);
        } else {
            snprintf(file, sizeof file, "%s.gca", key);
            fi.setName("sound", file);
            CInStreamFile in;
            if (!getFileInfo(&fi) || !in.open(fi, FILE_MODE_BINARY)) {
                SOUND_ERROR("Can't open '%s'", fi.name);
                break;
            }
            // The header is read into a copy and chosen fields are carried over, so the other
            // options, including a pin just set, survive. allocLength keeps the earlier length for
            // loadAllData to compare.
            SampleInfo check = e->info;
            if (!check.readGcaHeader(in, fi.name)) break;
            e->info.format = check.format;
            e->info.sampleRate = check.sampleRate;
            e->info.length = check.length;
            memcpy(e->info.adpcmCoef, check.adpcmCoef, sizeof check.adpcmCoef);
            e->info.adpcmPredScale = check.adpcmPredScale;
            e->info.dataOffset = check.dataOffset;
            // A seek that reports failure is still accepted when the stream already stands at the
            // data.
            if (!in.seek(e->info.dataOffset, SEEK_FROM_START) && e->info.dataOffset != in.tell()) break;
            if (!e->loadAllData(in)) break;
        }
        ok = true;
    } while (false);
    if (!ok) {
        e->freeMemory();
        unlockSound();
        return nullptr;
    }
    unlockSound();
    if (e->loadMethod == 2)
        debugPrintf("SOUND: Starting continuous streaming sound '%s' using %.1f-second buffer\n", key,
                    e->info.sampleRate > 0 ? (double)e->allocLength / e->info.sampleRate : 0.0);
    else if (e->loadMethod == 1)
        debugPrintf("SOUND: Starting initial fill '%s' (%d bytes)\n", key, e->allocBytes);
    else
        debugPrintf("SOUND: Caching static sound '%s' (%d bytes)\n", key, e->allocBytes);
    return e;
}

// Preloads without a slot, so a sample marked for streaming yields false.
bool touchSample(const char* name, ETouchSampleType type) { return loadSample(name, type, -1) != nullptr; }

// Caches a sample embedded in a package. The description comes from the sample table alone, and a
// name already in the cache is left as it is.
void packageHandler_smpl(int, const char* name, CInStream& stream) {
    lockSound();
    char key[kSampleNameSize];
    if (!sampleKeyFromName(name, key)) {
        SOUND_ERROR("%s in package, but not in sample table", name);
        unlockSound();
        return;
    }
    if (findCachedSample(key)) { unlockSound(); return; }
    SampleInfo info;
    snprintf(info.name, sizeof info.name, "%s", key);
    if (!info.fetchOptionsFromSampleTable()) {
        SOUND_ERROR("%s in package, but not in sample table", name);
        unlockSound();
        return;
    }
    SfxSample* e = allocSampleSlot();
    if (!e) {
        SOUND_ERROR("All sound slots are in use during %s load", name);
        unlockSound();
        return;
    }
    e->info = info;
    e->loadMethod = 0;
    e->ownerSlot = -1;
    e->allocLength = info.length;
    e->nextLoadSampleSrc = info.length;
    e->nextLoadSampleDest = e->allocLength;
    // The order counts: memory first, then the skip to the data, relative to the current position
    // in the package, then the read.
    bool ok = info.length >= 1 && e->allocMemory() && stream.seek(info.dataOffset, SEEK_FROM_CURRENT) &&
              e->loadAllData(stream);
    if (ok) {
        // Pins the sample, replacing even a streaming setting from the table, so loadSample will
        // find and share this entry.
        e->info.cacheControl = 1;
        debugPrintf("SOUND: Cached sample %s (%d bytes)\n", key, e->allocBytes);
    } else {
        e->freeMemory();
    }
    unlockSound();
}

void setSampleCacheSize(int minBytes, int maxBytes) {
    minSfxCacheSize = minBytes;
    maxSfxCacheSize = maxBytes;
    // Trims at once to the new maximum. Samples that are in use or pinned stay, so the total may
    // remain above it.
    makeRoomInSampleCache(0);
}

// Reports entries and bytes by whether they are referenced; each pointer may be null. Idle here
// means just a zero refCount, so pinned samples are included, unlike in isIdle.
void getSampleCacheStats(int* usedCount, int* usedBytes, int* idleCount, int* idleBytes, int* freeEntries,
                         int* freeBytes) {
    int uc = 0, ub = 0, ic = 0, ib = 0;
    for (SfxSample& s : sfxSampleList) {
        if (s.allocLength < 1) continue;
        if (s.refCount) { ++uc; ub += s.allocBytes; }
        else { ++ic; ib += s.allocBytes; }
    }
    if (usedCount) *usedCount = uc;
    if (usedBytes) *usedBytes = ub;
    if (idleCount) *idleCount = ic;
    if (idleBytes) *idleBytes = ib;
    if (freeEntries) *freeEntries = kSampleCacheSize - uc - ic;
    // Device samples count here too, so the sum can pass the heap limit; the result is then held
    // at 0.
    int fb = maxSfxCacheSize - ub - ib;
    if (freeBytes) *freeBytes = fb < 0 ? 0 : fb;
}

void emptySampleCache() {
    debugPrint("SOUND: Resetting sample cache...\n");
    lockSound();
    // Slots are stopped first, so that freeMemory meets no sample still in use. Pinned samples are
    // released as well.
    for (SfxSlot& s : sfxSlotList) s.kill();
    for (SfxSample& s : sfxSampleList) s.freeMemory();
    unlockSound();
    debugPrint("SOUND: Sample cache reset OK\n");
}
