// Sample information, option files, ".gca" headers and the sample table.
#include "sound/table/sampletable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/byteorder.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/pod.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"
#include "sound/engine/soundengine.h"

// Builds the descriptions of sound samples and keeps them in one global array, sorted by name
// without regard to case. Loading a list parses each row into a SampleInfo, packs that into a
// SampleTableEntry and merges it by name; a lookup does the reverse by binary search. A row holds
// no name of its own: it is worked out from the row's pod entry each time, so the pods must be
// mounted before a list is loaded. getSampleInfo ties the sources together under the sound lock:
// the cache first, then the table if it has rows, otherwise the sample's own option file and
// header.
const char kGcaHeaderId[4] = {'G', 'C', 'A', '1'};
SampleTableEntry* sampleTableList = nullptr;
int sampleTableCount = 0;

namespace {

// Formats 1, 3 and 5 share one extension, so the format cannot be told back from a file name. An
// unlisted format adds nothing to the name.
const char* extensionOf(int format) {
    switch (format) {
    case 6: return ".gca";
    case 4: return ".vag";
    case 2: return ".mp3";
    case 1: case 3: case 5: return ".wav";
    default: return "";
    }
}

// The pod file name of a row without folder and extension, into out (256).
void entryName(const SampleTableEntry& e, char* out) {
    out[0] = 0;
    // Without a valid pod entry the name stays empty. All such rows therefore compare as equal,
    // and a merge keeps just one of them.
    if (!e.pod || e.podIndex < 0 || e.podIndex >= e.pod->fileCount) return;
    const char* full = e.pod->entries[e.podIndex].name;
    char name[kFileNameSize];
    splitFilename(full ? full : "", nullptr, nullptr, name, nullptr);
    snprintf(out, 256, "%s", name);
}

void trim(char* s) {
    char* start = s;
    while (*start == ' ' || *start == '\t' || *start == '\r' || *start == '\n') ++start;
    // The source and destination overlap, hence memmove; the extra byte carries the terminator
    // along.
    memmove(s, start, strlen(start) + 1);
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n')) s[--n] = 0;
}

}  // namespace

bool sampleKeyFromName(const char* name, char* key) {
    key[0] = 0;
    if (!name) return false;
    // The cut is at the first dot, not the last: "door.open.gca" gives the key "door". A part of
    // 63 characters still fits with its terminator; at 64 the call fails and leaves the key empty.
    size_t n = strcspn(name, ".");
    if (n > kSampleNameSize - 1) return false;
    memcpy(key, name, n);
    key[n] = 0;
    return true;
}

void SampleInfo::setDefaults() {
    // This also clears the name, so a caller must fill in the name after construction or after
    // calling this.
    memset(this, 0, sizeof *this);
    length = -1;
    volRefDist = 20.0f * unitsPerFoot;
    volMinDist = 5.0f * unitsPerFoot;
    volMaxDist = 10000.0f * unitsPerFoot;
    loopCount = 1;
    // An end of -1 means "up to the end of the sample" and is replaced by the length once that is
    // known. A start of -1 means no loop.
    loopEnd[0] = -1;
    loopStart[0] = -1;
    priority = 1000;
    dataOffset = -1;
}

int SampleInfo::loopType() const {
    // The order matters: anything that is not a plain whole-sample loop is caught first. With
    // length 5600, start 0 and end 5600 give 1, start 0 and end 2800 give 2, and start -1 with end
    // 5600 gives 0.
    if (loopCount > 1 || (loopEnd[0] >= 0 && loopEnd[0] < length) || loopStart[0] > 0) return 2;
    return loopStart[0] == 0 ? 1 : 0;
}

// These sizes must agree with the ones in samplesToBytes, which repeats them beside the byte
// sizes.
int SampleInfo::packetSamples() const {
    switch (format) {
    case 6: return 56;
    case 4: return 28;
    case 5: return 64;
    default: return 1;
    }
}

int SampleInfo::samplesToBytes(int samples, int round) const {
    // The default covers uncompressed data, for example 2 bytes a sample at 16 bits and one
    // channel. The arithmetic is in 64 bits because samples times packet bytes can pass the range
    // of an int.
    long long packetSamples = 1, packetBytes = (long long)bits * channels / 8;
    if (format == 6) { packetSamples = 56; packetBytes = 32; }
    else if (format == 4) { packetSamples = 28; packetBytes = 16; }
    else if (format == 5) { packetSamples = 64; packetBytes = 36LL * channels; }
    long long s = samples;
    if (round < 0) s = s / packetSamples * packetSamples;  // truncation toward 0 as the division does
    else if (round > 0) s = (s + packetSamples - 1) / packetSamples * packetSamples;
    // For 100 samples of format 6, rounding down gives 56 samples and 32 bytes, rounding up gives
    // 112 samples and 64 bytes, and no rounding gives 3200 / 56, cut to 57 bytes.
    return (int)(s * packetBytes / packetSamples);
}

float SampleInfo::lengthInSeconds() const {
    return sampleRate > 0 ? (float)length / (float)sampleRate : 0.0f;
}

// Reads one setting a line until getLine returns a negative value. Settings read before a bad line
// stay in the record, so after a false return it is partly changed. The two line numbers also
// serve as "already given" flags, with 0 for not yet.
bool SampleInfo::loadOptionsFromSfxFile(CInStream& in, char* error) {
    char line[301];
    int lineNo = 0, refLine = 0, minLine = 0;
    for (;;) {
        int got = in.getLine(line, sizeof line);
        if (got < 0) break;
        ++lineNo;
        // The comment is cut off before trimming, so that blanks in front of it go too and a line
        // with nothing but a comment counts as empty.
        if (char* c = strstr(line, "//")) *c = 0;
        trim(line);
        if (!line[0]) continue;
        float f;
        int i;
        char word[32];
        // A blank in the pattern matches any run of white space or none, so "refDist=20" and
        // "refDist = 20" both pass. These keywords are case-sensitive, unlike "loop" and the cache
        // types.
        if (sscanf(line, "refDist =%f", &f) == 1) {
            if (refLine) { snprintf(error, 256, "Reference distance specified on line %d, then again on line %d", refLine, lineNo); return false; }
            if (f < 0.1f) { snprintf(error, 256, "Reference volume distance %g is too small line %d!", f, lineNo); return false; }
            refLine = lineNo;
            volRefDist = f;
            // The minimum follows the reference distance until it is given itself: a reference of
            // 40 sets it to 10. A later minDist line still overrides this, and an earlier one is
            // kept.
            if (!minLine) volMinDist = 0.25f * volRefDist;
        } else if (sscanf(line, "minDist =%f", &f) == 1) {
            if (minLine) { snprintf(error, 256, "Minimum distance specified on line %d, then again on line %d", minLine, lineNo); return false; }
            if (f < 0.1f) { snprintf(error, 256, "Reference volume distance %g is too small line %d!", f, lineNo); return false; }
            minLine = lineNo;
            volMinDist = f;
        } else if (sscanf(line, "maxDist =%f", &f) == 1) {
            volMaxDist = f;
        } else if (sscanf(line, "priority = %d", &i) == 1) {
            priority = i;
        } else if (sscanf(line, "maxVol =%f", &f) == 1) {
            // maxVol is a second way to state the minimum distance, as reference divided by
            // volume: 20 with a maxVol of 4 gives 5. It therefore needs the reference first and
            // excludes minDist.
            if (!refLine) { snprintf(error, 256, "maxVol specified on line %d without first specifying reference distance", lineNo); return false; }
            if (minLine) { snprintf(error, 256, "Minimum distance specified on line %d, then again on line %d", minLine, lineNo); return false; }
            if (f < 0.001f) { snprintf(error, 256, "maxVol %g is too small line %d!", f, lineNo); return false; }
            minLine = lineNo;
            volMinDist = volRefDist / f;
        } else if (sscanf(line, "length =%d", &i) == 1) {
            if (i <= 0) { snprintf(error, 256, "Invalid length %d line %d", i, lineNo); return false; }
            if (length > 0 && length != i) { snprintf(error, 256, "Length %d doesn't match previously known value of %d, line %d", i, length, lineNo); return false; }
            length = i;
        } else if (stricmp(line, "loop") == 0) {
            loopCount = 1;
            // The length may still be -1 here if its line comes later; the loop after the last
            // line then fills in the end.
            loopEnd[0] = length;
            loopStart[0] = 0;
        } else if (int used = -1; sscanf(line, "cacheControl = %31s%n", word, &used) == 1) {
            // A word longer than the field leaves characters behind it: no cache type.
            bool whole = used >= 0 && line[used] == 0;
            if (whole && stricmp(word, "normal") == 0) cacheControl = 0;
            else if (whole && stricmp(word, "static") == 0) cacheControl = 1;
            else if (whole && stricmp(word, "stream") == 0) cacheControl = 2;
            else { snprintf(error, 256, "Invalid cache type '%s' on line %d", word, lineNo); return false; }
        } else {
            snprintf(error, 256, "Error parsing line %d: %s", lineNo, line);
            return false;
        }
    }
    // Only the loops in use are completed. If the length is still unknown the end stays -1, and
    // readGcaHeader does the same step again with the length from the header.
    for (int r = 0; r < loopCount && r < kSampleMaxLoops; ++r)
        if (loopEnd[r] < 0) loopEnd[r] = length;
    return true;
}

bool SampleInfo::readGcaHeader(CInStream& in, const char* path) {
    unsigned char h[kGcaHeaderSize];
    // Both checks come before the first assignment, so a short or foreign file leaves the record
    // as it was.
    if (in.read(h, kGcaHeaderSize) != kGcaHeaderSize) {
        SOUND_ERROR("Error reading %s: %s", path, "File I/ error");
        return false;
    }
    if (memcmp(h, kGcaHeaderId, 4) != 0) {
        SOUND_ERROR("Error reading %s: %s", path, "GCA header ID mismatch");
        return false;
    }
    format = 6;
    bits = 16;
    channels = 1;
    // The numbers are big-endian: sixteen 2-byte coefficients at offsets 4 to 35, the predictor
    // scale at 36, then 4-byte values at 38, 42 and 46. The remaining bytes of the header are not
    // used.
    for (int i = 0; i < 16; ++i) adpcmCoef[i] = byteorder::readBE16(h + 4 + 2 * i);
    adpcmPredScale = byteorder::readBE16(h + 36);
    adpcmEndAddr = (int)byteorder::readBE32(h + 38);
    sampleRate = (int)byteorder::readBE32(h + 42);
    // This replaces a length taken from the option file, which getSampleInfo reads first.
    length = (int)byteorder::readBE32(h + 46);
    dataOffset = kGcaHeaderSize;
    for (int r = 0; r < loopCount && r < kSampleMaxLoops; ++r)
        if (loopEnd[r] < 0) loopEnd[r] = length;
    return true;
}

void SampleTableEntry::fromSampleInfo(const SampleInfo& info) {
    char file[kFileNameSize];
    snprintf(file, sizeof file, "%s%s", info.name, extensionOf(info.format));
    // Set beforehand so that the index is also defined when no pod system exists.
    podIndex = -1;
    pod = gPod ? gPod->findFile("sound", file, &podIndex) : nullptr;
    length = info.length;
    dataOffset = info.dataOffset;
    volRefDist = info.volRefDist;
    volMinDist = info.volMinDist;
    volMaxDist = info.volMaxDist;
    priority = info.priority;
    memcpy(adpcmCoef, info.adpcmCoef, sizeof adpcmCoef);
    adpcmPredScale = info.adpcmPredScale;
    adpcmEndAddr = info.adpcmEndAddr;
    // The row stores narrower types than the description; a rate survives up to 65535.
    sampleRate = (unsigned short)info.sampleRate;
    format = (unsigned char)info.format;
    bits = (unsigned char)info.bits;
    channels = (unsigned char)info.channels;
    cacheControl = (unsigned char)info.cacheControl;
    // Loop points are not stored, just their kind. That is enough to rebuild a whole-sample loop,
    // but not a complex one.
    loopType = (unsigned char)info.loopType();
}

// The sort must use the same names and the same comparison as the search in
// fetchOptionsFromSampleTable; change them together.
int sampleTableCmpFunc(const void* a, const void* b) {
    char na[256], nb[256];
    entryName(*(const SampleTableEntry*)a, na);
    entryName(*(const SampleTableEntry*)b, nb);
    return stricmp(na, nb);
}

// Can be called for several lists in turn: a row whose name is already present replaces the older
// one, so the list loaded last wins. A file that cannot be opened or has another version leaves
// the table untouched.
void loadSampleTable(const char* fileName) {
    CInStreamFile in;
    if (!in.open("sound", fileName, FILE_MODE_TEXT)) {
        SOUND_ERROR("Can't open sample table file '%s'", fileName);
        return;
    }
    int version = 0, count = 0;
    if (in.scanf("%d\n", &version) != 1) GTFO("Sample table %s is corrupt", fileName);
    if (version != 1) {
        SOUND_ERROR("Sample table file '%s' is bad version %d", fileName, version);
        return;
    }
    if (in.scanf("%d\n", &count) != 1) GTFO("Sample table %s is corrupt", fileName);
    if (count > 0) {
        // Room is made once for the case that every row is new. With 10 rows held and 5 read there
        // are 15 slots; if 2 of the 5 replace old rows, 13 are used and 2 stay spare.
        long long want = (long long)(sampleTableCount + count) * (long long)sizeof(SampleTableEntry);
        void* grown = want > 0x7FFFFFFF ? nullptr : ourRealloc(sampleTableList, (int)want);
        if (!grown) GTFO("Out of memory");
        sampleTableList = (SampleTableEntry*)grown;
    }
    for (int row = 0; row < count; ++row) {
        SampleInfo info;
        int loopFlag = 0, end = -1;
        // The return value counts the name alone and would not show a missing closing quote. The
        // position is stored only after that quote has matched, so -1 reveals it, as it does for a
        // name over 63 characters.
        if (in.scanf("\"%63[^\"]\"%n\n", info.name, &end) != 1 || end < 0) GTFO("Sample table %s is corrupt", fileName);
        if (in.scanf("%d , %d , %d , %d , %d , %d , %d , %d, %d\n", &info.format, &info.bits, &info.channels,
                     &info.sampleRate, &info.length, &loopFlag, &info.cacheControl, &info.dataOffset,
                     &info.priority) != 9)
            GTFO("Sample table %s is corrupt", fileName);
        unsigned short* c = info.adpcmCoef;
        if (in.scanf("%hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu\n", &c[0], &c[1],
                     &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9], &c[10], &c[11], &c[12], &c[13], &c[14],
                     &c[15]) != 16)
            GTFO("Sample table %s is corrupt", fileName);
        if (in.scanf("%hu, %d\n", &info.adpcmPredScale, &info.adpcmEndAddr) != 2)
            GTFO("Sample table %s is corrupt", fileName);
        if (in.scanf("%f , %f , %f\n", &info.volRefDist, &info.volMinDist, &info.volMaxDist) != 3)
            GTFO("Sample table %s is corrupt", fileName);
        info.loopCount = 1;
        info.loopEnd[0] = info.length;
        // A list knows just "loops" or "does not loop". With one loop ending at the length,
        // loopType can yield only 1 or 0 for these rows, which is what the lookup accepts.
        info.loopStart[0] = loopFlag ? 0 : -1;
        int packet = info.packetSamples();
        // Only a warning; the row is kept. For example, 100 samples of format 6 leave 44 over
        // after one packet of 56.
        if (info.length % packet != 0)
            SOUND_ERROR("WARNING: Sample '%s' has length %d, which is not a multiple of packet size %d", info.name,
                        info.length, packet);
        SampleTableEntry entry;
        entry.fromSampleInfo(info);
        char mine[256];
        entryName(entry, mine);
        int at = sampleTableCount;
        // The search is linear because rows added in this call are not sorted until the end.
        for (int i = 0; i < sampleTableCount; ++i) {
            char other[256];
            entryName(sampleTableList[i], other);
            if (stricmp(other, mine) == 0) { at = i; break; }
        }
        sampleTableList[at] = entry;
        if (at == sampleTableCount) ++sampleTableCount;
    }
    // The binary search relies on this order, so no lookup may come between the merging and the
    // sort.
    if (sampleTableCount > 1) qsort(sampleTableList, (size_t)sampleTableCount, sizeof(SampleTableEntry), sampleTableCmpFunc);
    debugPrintf("SOUND: Loaded sample table '%s': %d samples\n", fileName, count);
}

void freeSampleTable() {
    if (sampleTableList) ourFree(sampleTableList);
    // With the count at 0, getSampleInfo goes back to the samples' own files, and a new load
    // starts from an empty table.
    sampleTableList = nullptr;
    sampleTableCount = 0;
}

int getSampleTableCount() { return sampleTableCount; }

const char* getSampleTableEntryName(int index) {
    static char names[4][256];
    static int next = 0;
    char* out = names[next];
    // Four buffers are used in turn so that several names can appear in one expression. The mask
    // works because 4 is a power of two.
    next = (next + 1) & 3;
    out[0] = 0;
    if (index >= 0 && index < sampleTableCount) entryName(sampleTableList[index], out);
    return out;
}

bool SampleInfo::fetchOptionsFromSampleTable() {
    if (!name[0]) return false;  // the rows without a pod file are nameless
    // A match, if there is one, lies between lo and hi inclusive. An empty table starts with hi at
    // -1 and skips the loop.
    int lo = 0, hi = sampleTableCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        char entry[256];
        entryName(sampleTableList[mid], entry);
        int c = stricmp(name, entry);
        if (c < 0) { hi = mid - 1; continue; }
        if (c > 0) { lo = mid + 1; continue; }
        const SampleTableEntry& e = sampleTableList[mid];
        // The caller's spelling is replaced by that of the pod file, since the comparison ignores
        // case.
        snprintf(name, sizeof name, "%.63s", entry);
        length = e.length;
        dataOffset = e.dataOffset;
        volRefDist = e.volRefDist;
        volMinDist = e.volMinDist;
        volMaxDist = e.volMaxDist;
        priority = e.priority;
        memcpy(adpcmCoef, e.adpcmCoef, sizeof adpcmCoef);
        adpcmPredScale = e.adpcmPredScale;
        adpcmEndAddr = e.adpcmEndAddr;
        sampleRate = e.sampleRate;
        format = e.format;
        bits = e.bits;
        channels = e.channels;
        cacheControl = e.cacheControl;
        loopCount = 1;
        loopEnd[0] = length;
        if (e.loopType == 0) loopStart[0] = -1;
        else if (e.loopType == 1) loopStart[0] = 0;
        else GTFO("Bogus loop flag for %s", name);
        return true;
    }
    return false;
}

bool getSampleInfo(SampleInfo& info) {
    // The lock is held through the cache lookup, the copy and any file reading, so each way out
    // has to release it.
    lockSound();
    char key[kSampleNameSize];
    if (!sampleKeyFromName(info.name, key)) {
        SOUND_ERROR("'%s' not found in the sample table.", info.name);
        unlockSound();
        return false;
    }
    // From here on the name has no extension, and the caller gets it back in this form.
    snprintf(info.name, sizeof info.name, "%s", key);
    bool ok = false;
    if (SfxSample* cached = findCachedSample(info.name)) {
        // Copies the whole record, including the name as the cached sample holds it.
        info = cached->info;
        ok = true;
    } else if (sampleTableCount > 0) {
        ok = info.fetchOptionsFromSampleTable();
        if (!ok) SOUND_ERROR("'%s' not found in the sample table.", info.name);
    } else {
        ok = true;
        char file[kFileNameSize];
        snprintf(file, sizeof file, "%s.sfx", info.name);
        CInStreamFile sfx;
        // A missing option file is no error: the values already in the record then stand.
        if (sfx.open("sound", file, FILE_MODE_BINARY)) {
            char error[256] = "";
            if (!info.loadOptionsFromSfxFile(sfx, error)) {
                SOUND_ERROR("Can't get options for '%s'.  %s.", info.name, error);
                ok = false;
            }
        }
        if (ok) {
            SFileInfo fi;
            char gca[kFileNameSize];
            snprintf(gca, sizeof gca, "%s.gca", info.name);
            fi.setName("sound", gca);
            CInStreamFile in;
            if (!getFileInfo(&fi)) {
                SOUND_ERROR("Can't find sample file for '%s'", info.name);
                ok = false;
            } else if (!in.open(fi, FILE_MODE_BINARY)) {
                SOUND_ERROR("Can't open '%s'", fi.name);
                ok = false;
            } else {
                // The header comes after the options, so its format, rate and length have the last
                // word, while distances and priority stay as the options set them.
                ok = info.readGcaHeader(in, fi.name);
            }
        }
    }
    unlockSound();
    return ok;
}
