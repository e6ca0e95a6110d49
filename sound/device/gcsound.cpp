// The console sound device: voices on AX with AXART articulators, sample
// records in ARAM with their SP tables, the staged upload of sample data.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/aram/ar.h"
#include "platform/audio/ai.h"
#include "platform/ax/ax.h"
#include "platform/ax/axart.h"
#include "platform/ax/mix.h"
#include "platform/ax/sp.h"
#include "platform/os/os.h"
#include "runtime/base/gcutil.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "runtime/memory/aram.h"
#include "runtime/memory/heap.h"
#include "runtime/memory/remheap.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"

namespace {

// Handles handed to the engine are array index plus one for both tables, so 0 can mean failure:
// voices run 1 to 64, samples 1 to 257.
constexpr int kVoiceCount = 64;
constexpr int kSampleRecords = 257;
constexpr unsigned kVoicePaused = 0x80000000u;
// Equals -960 * 65536; setSfxOpt uses it as the floor of its attenuation range.
constexpr int kSilence = -62914560;

// The sound table of one record: one entry and its ADPCM information.
struct GCSoundTable {
    // allocateSample points table.sound[0].adpcm at the adpcm member beside it, so the block must
    // not be moved or copied without setting that pointer again.
    SPSoundTable table;
    SPAdpcmInfo adpcm;
};

// A record is free when artSound.axvpb is null. The articulators are linked into artSound by
// address, so a live record has to stay where it is in voiceList.
struct CGCVoice {
    int sampleIndex;
    // Bit 1 marks a non-spatialized sound, bit 2 a looping one, and kVoicePaused a voice that
    // pause() stopped.
    unsigned flags;
    CVector pos;
    // Borrowed from the sample's soundTable; the voice does not own it and must not free it.
    SPSoundEntry* soundEntry;
    AXART_SOUND artSound;
    AXART_3D art3D;
    AXART_PITCH artPitch;
    AXART_VOLUME artVolume;

    static void droppedVoice(void* axVoice);
};

// An empty name marks a free record, which is why freeSample clears the first character.
struct GCSampleEntry {
    unsigned aramAddr;
    int aramSize;
    GCSoundTable* soundTable;
    char name[36];
};

CGCVoice voiceList[kVoiceCount];
GCSampleEntry sampleList[kSampleRecords];
CRemoteHeap gcAudioHeap;
bool gcAudioHeapReady = false;
CVector earPos;
CMatrix earOrient;
// The one staging buffer. It doubles as the busy flag: while it is non-null, lockSample refuses
// another lock.
unsigned char* lockBuf = nullptr;
unsigned lockStartAddr = 0, lockEndAddr = 0;
// Has static storage because the queue keeps using the request after beginUnlockSample has
// returned.
ARQRequest aramAysncRequest;
int currentDeviceIndex = 0;

// Runs when the queued transfer is done. The buffer can be freed only here, since the DMA reads
// from it until then; clearing the pointer makes pollUnlockSample return 1.
void aramAsyncCopyCallback(ARQRequest*) {
    if (lockBuf) ourFree(lockBuf);
    lockBuf = nullptr;
}

class ConsoleSoundDevice : public SoundDevice {
public:
    bool close() override;
    bool start() override { return isOpen != 0; }
    bool stop() override;
    bool setMode(int bits, int channels, int hz, int* mixLength) override;
    bool poll() override {
        pollSfx();
        return true;
    }
    int getAccelType() override { return 2; }
    void applyPendingOptions() override;
    // The listener's position and orientation are only stored here; voices pick them up the next
    // time update3D runs for them.
    void setEarPos(float x, float y, float z) override { earPos = CVector(x, y, z); }
    void setEarOrient(float rx, float ry, float rz, float ux, float uy, float uz, float fx, float fy,
                      float fz) override {
        earOrient.m[0][0] = rx; earOrient.m[0][1] = ry; earOrient.m[0][2] = rz;
        earOrient.m[1][0] = ux; earOrient.m[1][1] = uy; earOrient.m[1][2] = uz;
        earOrient.m[2][0] = fx; earOrient.m[2][1] = fy; earOrient.m[2][2] = fz;
    }
    int allocateSample(const SampleInfo& info) override;
    void freeSample(int handle) override;
    void* lockSample(int handle, int start, int count, const SampleInfo& info) override;
    int beginUnlockSample(int handle, int start, int count, const SampleInfo& info) override;
    int pollUnlockSample(int) override {
        if (lockBuf) ARGetDMAStatus();  // a poll point: the transfer completes there
        return lockBuf ? 0 : 1;
    }
    int allocateSfx(int sampleHandle) override;
    bool setSfxOpt(SfxSlot& slot, int bits) override;
    int getSfxPlaybackPos(SfxSlot& slot) override;
    bool startSfx(SfxSlot& slot) override;
    void killSfx(SfxSlot& slot) override;
    bool isSfxActive(SfxSlot& slot) override;

    virtual bool open();
    using SoundDevice::setMasterReverb;  // the engine's (int, float, int) form stays callable
    virtual void setMasterReverb(float, float, float) {}
    virtual void unlockSample(int handle, int start, int count, const SampleInfo& info);
    virtual void pause(bool on);

    void releaseVoice(CGCVoice& v);
    void releaseAll();
    void update3D(CGCVoice& v);

    int isOpen = 0;
};

ConsoleSoundDevice gcSoundDevice;

// AX calls this for every audio frame, interrupting the main code. That is why the device changes
// articulator fields with interrupts disabled.
void soundCallback() {
    MIXUpdateSettings();
    AXARTServiceSounds();
}

AXVPB* axOf(const CGCVoice& v) { return v.artSound.axvpb; }

void ConsoleSoundDevice::releaseVoice(CGCVoice& v) {
    int idx = v.sampleIndex;
    soundDebugPrintf("SOUND: CGCVoice::kill(%s) - ", idx >= 0 && idx < kSampleRecords ? sampleList[idx].name : "");
    // Keeps soundCallback from servicing a voice that is half taken apart.
    BOOL level = OSDisableInterrupts();
    if (AXVPB* ax = axOf(v)) {
        AXSetVoiceState(ax, AX_PB_STATE_STOP);
        // The sound leaves the AXART list before its voice is freed; otherwise the next service
        // pass would write to a voice that is no longer ours.
        AXARTRemoveSound(&v.artSound);
        v.artSound.articulators = nullptr;
        AXFreeVoice(ax);
    }
    // A record already cleared (the device was closed under the engine) just stays clear.
    v.artSound.axvpb = nullptr;
    v.soundEntry = nullptr;
    v.flags = 0;
    OSRestoreInterrupts(level);
    soundDebugPrintf("DONE!\n");
}

// freeSample does nothing once isOpen is 0, so callers that want the samples back must call this
// before clearing that flag.
void ConsoleSoundDevice::releaseAll() {
    for (int i = 0; i < kSampleRecords; ++i) freeSample(i + 1);
    for (CGCVoice& v : voiceList) releaseVoice(v);
}

bool ConsoleSoundDevice::open() {
    if (isOpen) return true;
    releaseAll();
    AIReset();
    AIInit(nullptr);
    AXInit();
    MIXInit();
    AXARTInit();
    AXARTSet3DDopplerScale(10.0f);
    AXARTSet3DDistanceScale(50.0f);
    AXSetMode(AX_MODE_STEREO);
    MIXSetSoundMode(OSGetSoundMode() == OS_SOUND_MODE_MONO ? MIX_SOUND_MODE_MONO : MIX_SOUND_MODE_STEREO);
    // Registered after MIX and AXART are initialised, because the callback calls into both.
    AXRegisterCallback(soundCallback);
    earOrient.identity();
    isOpen = 1;
    return true;
}

bool ConsoleSoundDevice::close() {
    // Must come before the shutdown calls: freeing voices needs AX running, and freeing samples
    // needs isOpen still set.
    releaseAll();
    if (isOpen) {
        AXQuit();
        AXARTQuit();
        MIXQuit();
        isOpen = 0;
    }
    return true;
}

// Unlike close(), this keeps the samples and their tables, so new voices can be allocated without
// another upload.
bool ConsoleSoundDevice::stop() {
    for (CGCVoice& v : voiceList) releaseVoice(v);
    return true;
}

// Sample width and rate are ignored. Three channels select surround and two select stereo; any
// other count gives a mono mix while AX itself stays in stereo mode.
bool ConsoleSoundDevice::setMode(int, int channels, int, int* mixLength) {
    if (channels == 3) { AXSetMode(AX_MODE_SURROUND); MIXSetSoundMode(MIX_SOUND_MODE_STEREO); }
    else if (channels == 2) { AXSetMode(AX_MODE_STEREO); MIXSetSoundMode(MIX_SOUND_MODE_STEREO); }
    else { AXSetMode(AX_MODE_STEREO); MIXSetSoundMode(MIX_SOUND_MODE_MONO); }
    if (mixLength) *mixLength = 0;
    return true;
}

// Reads "%s.spt" of folder "sound" into a table; null when the file is
// missing, unreadable or too short for one entry.
GCSoundTable* loadSPT(const char* name) {
    char file[kFileNameSize];
    snprintf(file, sizeof file, "%s.spt", name);
    int length = dosFileLength("sound", file);
    if (length <= 0) return nullptr;
    CInStreamFile in;
    if (!in.open("sound", file, FILE_MODE_BINARY)) return nullptr;
    int rounded = (length + 31) & ~31;
    unsigned char* bytes = (unsigned char*)ourMalloc(rounded);
    if (!bytes) GTFO("loadSPT - out of memory");
    int got = in.read(bytes, length);
    in.close();
    GCSoundTable* t = nullptr;
    SPSoundEntry entry;
    SPAdpcmInfo adpcm;
    // A short read or a table that fails to parse leaves t null, and the caller then gives up on
    // the sample.
    if (got == length && SPParseTable(bytes, (u32)length, &entry, &adpcm)) {
        t = (GCSoundTable*)ourMalloc((int)sizeof(GCSoundTable));
        if (!t) GTFO("loadSPT - out of memory");
        t->table.entryCount = 1;
        // At this point endAddr is still relative to the start of the data; allocateSample turns
        // it into an absolute address and sets the adpcm pointer.
        t->table.sound[0] = entry;
        t->adpcm = adpcm;
    }
    ourFree(bytes);
    return t;
}

// Returns a handle, or 0 when the device is closed, the records or ARAM are used up, or no sound
// table can be had.
int ConsoleSoundDevice::allocateSample(const SampleInfo& info) {
    if (!isOpen) return 0;
    int idx = -1;
    for (int i = 0; i < kSampleRecords; ++i)
        if (!sampleList[i].name[0]) { idx = i; break; }
    if (idx < 0) return 0;
    GCSampleEntry& rec = sampleList[idx];
    // Rounded up to whole 32-byte blocks, as ARAM transfers move nothing smaller: 100 bytes
    // reserve 128.
    int size = (info.samplesToBytes(info.length, 0) + 31) & ~31;
    unsigned addr = gcAudioHeapReady && size > 0 ? gcAudioHeap.allocMemory(size) : 0;
    if (rec.soundTable) GTFO("This sample should have been freed!!");
    if (!addr) return 0;
    GCSoundTable* t = nullptr;
    // An end address of -1 means the info carries no ADPCM header, so the table has to come from
    // the .spt file.
    if (info.adpcmEndAddr != -1) {
        t = (GCSoundTable*)ourMalloc((int)sizeof(GCSoundTable));
        if (!t) GTFO("Unable to load sample table");
        memset(t, 0, sizeof *t);
        t->table.entryCount = 1;
        t->table.sound[0].sampleRate = (u32)info.sampleRate;
        t->table.sound[0].endAddr = (u32)info.adpcmEndAddr;
        memcpy(t->adpcm.coef, info.adpcmCoef, sizeof t->adpcm.coef);
        // One value serves both fields because the loop below restarts at the very first sample,
        // where the decoder state is the same as at the start.
        t->adpcm.predScale = t->adpcm.loopPredScale = info.adpcmPredScale;
    } else {
        t = loadSPT(info.name);
        if (!t) {
            // Without its table the sample cannot be given voices.
            gcAudioHeap.freeMemory(addr);
            return 0;
        }
    }
    rec.aramAddr = addr;
    rec.aramSize = size;
    // Keeps at most 32 characters plus the terminator; longer names are cut.
    snprintf(rec.name, 33, "%.32s", info.name);
    rec.soundTable = t;
    SPSoundEntry& e = t->table.sound[0];
    e.adpcm = &t->adpcm;
    // AX addresses ADPCM data in 4-bit nibbles, so the byte address is doubled. Each frame opens
    // with a two-nibble header, hence the + 2 below: byte address 0x1000 gives start 0x2000 and a
    // first sample at 0x2002.
    unsigned start = addr * 2;
    unsigned dataEnd = (unsigned)info.samplesToBytes(info.length, 0) * 2 + 2;
    // The smaller end wins, so a table cannot run playback past the data. For 800 bytes dataEnd is
    // 1602: a table end of 1500 is kept, one of 2000 becomes 1602.
    unsigned endOffset = e.endAddr < dataEnd ? e.endAddr : dataEnd;
    e.loopAddr = start + 2;
    e.loopEndAddr = e.endAddr = start + endOffset;
    e.currentAddr = start + 2;
    e.type = info.loopType() != 0 ? SP_TYPE_ADPCM_LOOPED : SP_TYPE_ADPCM_ONESHOT;
    return idx + 1;
}

// Each resource is checked before it is released, so calling this on a free record is harmless.
// releaseAll relies on that when it walks the whole list.
void ConsoleSoundDevice::freeSample(int handle) {
    if (!isOpen || handle < 1 || handle > kSampleRecords) return;
    GCSampleEntry& rec = sampleList[handle - 1];
    if (rec.aramAddr && gcAudioHeapReady) gcAudioHeap.freeMemory(rec.aramAddr);
    if (rec.soundTable) ourFree(rec.soundTable);
    rec.aramAddr = 0;
    rec.aramSize = 0;
    rec.soundTable = nullptr;
    rec.name[0] = 0;
}

// Returns a main-memory pointer for the caller to fill with count samples from start, or null if
// the handle is bad, a lock is outstanding or memory runs out. Nothing reaches ARAM until one of
// the unlock calls.
void* ConsoleSoundDevice::lockSample(int handle, int start, int count, const SampleInfo& info) {
    if (handle < 1 || handle > kSampleRecords || lockBuf) return nullptr;
    unsigned base = sampleList[handle - 1].aramAddr;
    unsigned s = base + (unsigned)info.samplesToBytes(start, 0);
    unsigned e = base + (unsigned)info.samplesToBytes(start + count, 0);
    // Widens the range to whole blocks and remembers how far in the caller's data begins. With
    // base 0x1000 and bytes 40 to 100, s goes from 0x1028 to 0x1020, offset is 8, e goes from
    // 0x1064 to 0x1080, and the buffer holds 96 bytes.
    unsigned offset = s & 31;
    s -= offset;
    e = (e + 31) & ~31u;
    unsigned char* buf = (unsigned char*)ourMalloc((int)(e - s));
    if (!buf) return nullptr;
    // The first and last blocks may also hold neighbouring data outside the requested range, so
    // they are read back first; otherwise the upload would overwrite it with garbage. Blocks in
    // between are the caller's to fill completely.
    aramToMainMemSync(buf, s, 32);
    if (e - s > 32) aramToMainMemSync(buf + (e - s) - 32, e - 32, 32);
    lockBuf = buf;
    lockStartAddr = s;
    lockEndAddr = e;
    return buf + offset;
}

// Returns 0 once the upload is queued and -1 when there is nothing to upload. A bad handle still
// drops the buffer, so that later locks are not blocked.
int ConsoleSoundDevice::beginUnlockSample(int handle, int, int, const SampleInfo&) {
    if (!lockBuf) return -1;
    if (handle < 1 || handle > kSampleRecords) {
        ourFree(lockBuf);
        lockBuf = nullptr;
        return -1;
    }
    // DMA reads main memory rather than the CPU cache, so the caller's writes have to be flushed
    // out first.
    DCStoreRange(lockBuf, lockEndAddr - lockStartAddr);
    // From here the buffer belongs to aramAsyncCopyCallback; it must not be touched or freed
    // elsewhere until pollUnlockSample returns 1.
    ARQPostRequest(&aramAysncRequest, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_HIGH, (uintptr_t)lockBuf,
                   lockStartAddr, lockEndAddr - lockStartAddr, aramAsyncCopyCallback);
    return 0;
}

// The blocking counterpart of beginUnlockSample: the copy is finished on return and the buffer is
// freed at once. Use one or the other for a given lock.
void ConsoleSoundDevice::unlockSample(int handle, int, int, const SampleInfo&) {
    if (!lockBuf) return;
    if (handle >= 1 && handle <= kSampleRecords)
        mainMemToAramSync(lockStartAddr, lockBuf, lockEndAddr - lockStartAddr);
    ourFree(lockBuf);
    lockBuf = nullptr;
}

// AX calls this when it takes a voice away for another user. The voice is already lost, so it is
// unlinked but not freed; the null axvpb makes the record available again and isSfxActive report
// false.
void CGCVoice::droppedVoice(void* axVoice) {
    for (CGCVoice& v : voiceList) {
        if (!axVoice || v.artSound.axvpb != axVoice) continue;
        AXARTRemoveSound(&v.artSound);
        int idx = v.sampleIndex;
        debugPrintf("GC dropped our voice %s ?!!!\n", idx >= 0 && idx < kSampleRecords ? sampleList[idx].name : "");
        v.artSound.articulators = nullptr;
        v.artSound.axvpb = nullptr;
        v.soundEntry = nullptr;
        return;
    }
}

// Returns a prepared voice that is stopped and silent. startSfx applies the slot's options and
// sets it running.
int ConsoleSoundDevice::allocateSfx(int sampleHandle) {
    if (!isOpen || sampleHandle < 1 || sampleHandle > kSampleRecords) return 0;
    if (!sampleList[sampleHandle - 1].soundTable) return 0;
    int idx = -1;
    for (int i = 0; i < kVoiceCount; ++i)
        if (!voiceList[i].artSound.axvpb) { idx = i; break; }
    if (idx < 0) return 0;
    CGCVoice& v = voiceList[idx];
    // Acquired at top priority; startSfx later assigns the working priority.
    AXVPB* ax = AXAcquireVoice(AX_PRIORITY_MAX, CGCVoice::droppedVoice, (u32)idx);
    if (!ax) return 0;  // the record stays unused
    v.sampleIndex = sampleHandle - 1;
    // Clears links and articulators left over from the record's previous sound before new ones are
    // attached.
    v.artSound = AXART_SOUND();
    v.artSound.axvpb = ax;
    v.soundEntry = SPGetSoundEntry(&sampleList[v.sampleIndex].soundTable->table, 0);
    if (!v.soundEntry) GTFO("CGCVoice::play - unable to retrieve valid sample pointer");
    SPPrepareSound(v.soundEntry, ax, v.soundEntry->sampleRate);
    AXARTInitArt3D(&v.art3D);
    AXARTInitArtPitch(&v.artPitch);
    AXARTInitArtVolume(&v.artVolume);
    AXARTAddArticulator(&v.artSound, &v.art3D.art);
    AXARTAddArticulator(&v.artSound, &v.artPitch.art);
    AXARTAddArticulator(&v.artSound, &v.artVolume.art);
    v.artSound.sampleRate = (float)v.soundEntry->sampleRate;
    v.artVolume.attenuation = kSilence;
    // Added only once the articulators are complete, since soundCallback may service the sound as
    // soon as it is on the list.
    AXARTAddSound(&v.artSound);
    AXSetVoiceState(ax, AX_PB_STATE_STOP);
    return idx + 1;
}

// Non-spatialized voices keep zero angles and zero distance, which places them at the listener.
void ConsoleSoundDevice::update3D(CGCVoice& v) {
    float h = 0.0f, p = 0.0f, dist = 0.0f;
    if (!(v.flags & 1u)) {
        // The vector runs from the sound to the ear, and xformI2B then turns it into the
        // listener's frame before the angles are taken.
        CVector d = earPos - v.pos;
        dist = fastSqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        CVector l = earOrient.xformI2B(d);
        CVector o = delta2Orient(l);
        p = o.x;
        h = o.y;
    }
    // The angles, distance and update flag change as one set, so the audio callback cannot pick up
    // a mixture of old and new values.
    BOOL level = OSDisableInterrupts();
    v.art3D.hAngle = h;
    v.art3D.vAngle = p;
    v.art3D.dist = dist;
    // A closing speed of zero means no Doppler shift is produced, whatever scale open() set.
    v.art3D.closingv = 0.0f;
    v.art3D.update = 1;
    OSRestoreInterrupts(level);
}

// Recomputes every live voice, not just those with changed slots, because the listener may have
// moved.
void ConsoleSoundDevice::applyPendingOptions() {
    for (CGCVoice& v : voiceList)
        if (axOf(v) && v.soundEntry) update3D(v);
}

CGCVoice& voiceFor(const SfxSlot& slot, const char* message) {
    if (slot.hwVoice < 1 || slot.hwVoice > kVoiceCount) GTFO("%s", message);
    return voiceList[slot.hwVoice - 1];
}

bool ConsoleSoundDevice::setSfxOpt(SfxSlot& slot, int bits) {
    CGCVoice& v = voiceFor(slot, "ConsoleSoundDevice::setSfxOpt - invalid handle");
    // Rebuilt before the position is handled, because update3D reads the non-spatialized bit.
    v.flags = ((slot.flags & kSfxFlagLoop) ? 2u : 0u) | ((slot.flags & kSfxFlagNonSpatialized) ? 1u : 0u);
    if ((bits & kSfxOptPos) && axOf(v) && v.soundEntry) {
        v.pos = CVector(slot.pos[0], slot.pos[1], slot.pos[2]);
        update3D(v);
    }
    if (bits & kSfxOptVol) {
        float vol = slot.channelVol[0];
        int att;
        // Written as a negated test so that NaN also ends up silent.
        if (!(vol > 0.0f)) att = kSilence;
        else if (vol >= 1.0f) att = 0;
        else {
            // Logarithmic volume curve: each halving lowers the result by about 60 * 65536, so 0.5
            // gives roughly -3932160. The floor is reached near 1/65536.
            double a = 5672900.0 * log((double)vol);
            if (a < kSilence) a = kSilence;
            if (a > 3932160.0) a = 3932160.0;
            att = (int)a;
        }
        BOOL level = OSDisableInterrupts();
        v.artVolume.attenuation = att;
        OSRestoreInterrupts(level);
    }
    if (bits & kSfxOptFreq) {
        // The engine's range, so that no infinite or undefined pitch reaches the conversion.
        float f = slot.freq;
        if (!(f >= 0.05f)) f = 0.05f;
        if (f > 20.0f) f = 20.0f;
        // An octave is 1200 cents, so a ratio of 0.5 gives about -1200. The clamp limits the
        // result to about 5186 either way, which still fits an int after scaling by 65536.
        int cents = (int)(1200.0 * log((double)f) / log(2.0));
        BOOL level = OSDisableInterrupts();
        v.artPitch.cents = cents * 65536;
        OSRestoreInterrupts(level);
    }
    // Clears the options just handled but leaves kSfxOptNotStarted, which only startSfx may clear.
    slot.pendingOptions &= ~(bits & ~kSfxOptNotStarted);
    return true;
}

// Returns the position in samples, or -1 when the voice is neither running nor paused or the
// position makes no sense.
int ConsoleSoundDevice::getSfxPlaybackPos(SfxSlot& slot) {
    CGCVoice& v = voiceFor(slot, "ConsoleSoundDevice::getSfxPlaybackPos - invalid handle");
    BOOL level = OSDisableInterrupts();
    int pos = -1;
    AXVPB* ax = axOf(v);
    if (ax && (ax->state == AX_PB_STATE_RUN || (v.flags & kVoicePaused))) {
        // Widened to 64 bits so that an address below the start gives a negative difference
        // instead of wrapping.
        long long d = (long long)ax->addr.currentAddr - (long long)ax->addr.loopAddr;
        // A 16-nibble frame holds 14 samples, so the answer moves in whole frames: distances of
        // 160 and 170 nibbles both give 140.
        pos = d < 0 ? -1 : (int)(d / 16) * 14;
    }
    OSRestoreInterrupts(level);
    if (pos >= 0 && slot.samplePtr && pos > slot.samplePtr->allocLength) pos = -1;
    return pos;
}

bool ConsoleSoundDevice::startSfx(SfxSlot& slot) {
    if (slot.hwVoice < 1 || slot.hwVoice > kVoiceCount) GTFO("ConsoleSoundDevice::startSfx - invalid handle");
    CGCVoice& v = voiceList[slot.hwVoice - 1];
    // All bits set, so position, volume and pitch are in place before the voice is heard.
    if (!setSfxOpt(slot, -1)) return false;
    AXVPB* ax = axOf(v);
    if (ax && v.soundEntry && ax->state != AX_PB_STATE_RUN) {
        AXSetVoicePriority(ax, slot.priority == 9999 ? 31 : 30);
        // Preparing again rewinds to the first sample, so a voice that has finished plays from the
        // beginning. A running voice skips this block and is not restarted.
        SPPrepareSound(v.soundEntry, ax, v.soundEntry->sampleRate);
        AXSetVoiceState(ax, AX_PB_STATE_RUN);
    }
    slot.pendingOptions &= ~kSfxOptNotStarted;
    return true;
}

void ConsoleSoundDevice::killSfx(SfxSlot& slot) {
    if (slot.hwVoice < 1 || slot.hwVoice > kVoiceCount) GTFO("GCSoundDevice::killSfx - invalid handle");
    releaseVoice(voiceList[slot.hwVoice - 1]);
}

bool ConsoleSoundDevice::isSfxActive(SfxSlot& slot) {
    if (slot.hwVoice < 1 || slot.hwVoice > kVoiceCount) GTFO("ConsoleSoundDevice::isSfxActive - invalid handle");
    AXVPB* ax = axOf(voiceList[slot.hwVoice - 1]);
    // Only the running state counts, so a voice that has ended, was dropped or was stopped by
    // pause() reads as inactive.
    return ax && ax->state == AX_PB_STATE_RUN;
}

void ConsoleSoundDevice::pause(bool on) {
    if (!isOpen) return;
    for (CGCVoice& v : voiceList) {
        AXVPB* ax = axOf(v);
        if (!ax) continue;
        if (on && ax->state == AX_PB_STATE_RUN) {
            AXSetVoiceState(ax, AX_PB_STATE_STOP);
            // Marks just the voices that were running, so that resuming does not restart sounds
            // that had already ended. The voice is not prepared again and carries on from where it
            // stopped.
            v.flags |= kVoicePaused;
        } else if (!on && (v.flags & kVoicePaused)) {
            AXSetVoiceState(ax, AX_PB_STATE_RUN);
            v.flags &= ~kVoicePaused;
        }
    }
}

}  // namespace

void soundDebugPrintf(const char*, ...) {}

// If the 4 MB ARAM block cannot be had, the heap stays not ready and allocateSample returns 0 for
// each request.
void initAudioHeap() {
    unsigned base = aramAlloc(0x400000);
    if (base) {
        gcAudioHeap.init(base, 0x400000, 32, 514);
        gcAudioHeapReady = true;
    }
    for (GCSampleEntry& r : sampleList) {
        if (r.soundTable) ourFree(r.soundTable);
        r = GCSampleEntry();
    }
}

SoundDevice* openSoundDeviceConsole(int index) {
    // Torn down by hand first, because open() returns at once when the device is already open. As
    // in close(), the release has to precede the shutdown.
    gcSoundDevice.releaseAll();
    if (gcSoundDevice.isOpen) {
        AXQuit();
        AXARTQuit();
        MIXQuit();
        gcSoundDevice.isOpen = 0;
    }
    gcSoundDevice.open();
    currentDeviceIndex = index;
    return &gcSoundDevice;
}

int closeSoundDeviceConsole() {
    gcSoundDevice.close();
    return currentDeviceIndex;
}

bool getSoundDeviceInfoConsole(int index, SoundDeviceInfo& out) {
    // There is a single device, so an enumeration counting up from 0 ends at index 1.
    if (index > 0) return false;
    memset(&out, 0, sizeof out);
    snprintf(out.name, sizeof out.name, "Console Sound Device");
    out.type = 5;
    out.index = index;
    out.accel = 2;
    out.extra[0] = 0;
    out.extra[1] = 1;
    out.extra[2] = 1;
    return true;
}

void pauseAllSounds(bool pause) { gcSoundDevice.pause(pause); }

// Returns 0 for a bad handle and for a free record alike.
unsigned gcSampleAramAddr(int h) { return h >= 1 && h <= kSampleRecords ? sampleList[h - 1].aramAddr : 0; }
AXVPB* gcVoiceAx(int h) { return h >= 1 && h <= kVoiceCount ? voiceList[h - 1].artSound.axvpb : nullptr; }
