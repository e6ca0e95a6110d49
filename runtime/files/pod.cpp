// Pod volumes: mounting the four pod formats, the lookup and the directory
// search over the mounted volumes.
#include "runtime/files/pod.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/byteorder.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/message.h"
#include "runtime/math/mathutil.h"
#include "runtime/memory/heap.h"
#include "runtime/files/stream.h"

// Mounts pod files and answers name lookups from them. CPodFile::mount reads the directory of one
// pod, in one of four layouts, into an entry array and a names block, sorts the entries and builds
// a hash index over them; find then turns a name into an entry index, and fillFileInfo turns that
// into the pod's path, an offset and a length. CPod keeps the volumes in mount order and asks them
// in turn, so the earliest mounted one wins. Sorting, hashing and comparing must all ignore ASCII
// case alike, or the index and the binary search would disagree.
#define POD_GTFO(...)                  \
    do {                               \
        gtfoSourceFile = "pod";        \
        gtfoSourceLine = __LINE__;     \
        reallyGTFO(__VA_ARGS__);       \
    } while (0)

namespace {

// A text field of the given width, always terminated in the destination.
void copyField(char* out, int outSize, const u8* field, int width) {
    int n = (int)strnlen((const char*)field, width);
    // Keeps room for the terminator: the 256-byte text of an EPD header is cut to 255 characters
    // in a 256-byte buffer.
    if (n > outSize - 1) n = outSize - 1;
    memcpy(out, field, n);
    out[n] = 0;
}

bool isEpdName(const char* path) {
    char ext[256];
    splitFilename(path, nullptr, nullptr, nullptr, ext);
    const char* e = ext[0] == '.' ? ext + 1 : ext;
    return stricmp(e, "epd") == 0;
}

// A read of zero bytes succeeds without touching the stream, which lets a pod with an empty names
// block mount.
bool readExactly(CInStreamFile& in, void* dst, int n) { return n == 0 || in.read(dst, n) == n; }

// Names compare as stricmp does: the ASCII letters in upper case.
inline u32 foldCase(u32 c) { return c - 'a' < 26u ? c - 32 : c; }

// Eight bytes at once with their ASCII lower-case letters in upper case.
inline u64 foldCase8(u64 x) {
    // Works on all bytes in parallel without carries, since the largest sum in a byte is 0x7F +
    // 0x1F = 0x9E. 'a' (0x61) + 0x1F reaches 0x80 and sets the high bit; 'z' (0x7A) + 5 gives 0x7F
    // and does not, but the next character does. The ~x term leaves bytes from 0x80 up unchanged,
    // and 0x80 >> 2 is 0x20, the bit between the two cases.
    const u64 ones = 0x0101010101010101ull;
    const u64 low7 = x & (ones * 0x7F);
    const u64 fromA = low7 + ones * (0x80 - 'a');      // high bit: at least 'a'
    const u64 pastZ = low7 + ones * (0x80 - 'z' - 1);  // high bit: past 'z'
    const u64 lower = fromA & ~pastZ & ~x & (ones * 0x80);
    return x ^ (lower >> 2);
}

// Hash of a name without regard to the case of its ASCII letters.
inline u32 nameHash(const char* name) {
    const size_t n = strlen(name);
    u64 h = 0x9E3779B97F4A7C15ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        u64 w;
        memcpy(&w, name + i, 8);
        h = (h ^ foldCase8(w)) * 0xFF51AFD7ED558CCDull;
    }
    // The last one to seven bytes are padded with zeros; the length mixed into the seed tells such
    // a name from one that really ends in other bytes.
    if (i < n) {
        u64 w = 0;
        memcpy(&w, name + i, n - i);
        h = (h ^ foldCase8(w)) * 0xFF51AFD7ED558CCDull;
    }
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    const u32 folded = (u32)h;
    return folded ? folded : 1;
}

// Must call equal exactly what nameHash hashes alike through case folding, or find would miss
// names. The loop cannot run past either end: a terminator against any other character is a
// mismatch.
inline bool sameName(const char* a, const char* b) {
    if (strcmp(a, b) == 0) return true;
    const unsigned char* pa = (const unsigned char*)a;
    const unsigned char* pb = (const unsigned char*)b;
    for (;; ++pa, ++pb) {
        if (*pa != *pb && foldCase(*pa) != foldCase(*pb)) return false;
        if (*pa == 0) return true;
    }
}

}  // namespace

// The pointers are nulled before reset runs, because reset frees whichever of them is not null.
CPodFile::CPodFile() : entries(nullptr), names(nullptr), nameIndex(nullptr), nameIndexMask(0) { reset(); }

CPodFile::~CPodFile() { reset(); }

void CPodFile::reset() {
    if (entries) ourFree(entries);
    if (names) ourFree(names);
    if (nameIndex) ourFree(nameIndex);
    entries = nullptr;
    names = nullptr;
    nameIndex = nullptr;
    nameIndexMask = 0;
    fileCount = 0;
    formatCode = 0;
    path[0] = comment[0] = secondText[0] = thirdText[0] = 0;
    // Only format 3 reads these from its header; the other formats keep 1000.
    values[0] = values[1] = 1000;
    holderTag = 0;
    holderEntry = -1;
    headerValue = endOfData = recordCount = directoryEnd = 0;
}

// Leaves the volume empty, so a failed mount holds no half-read directory. The false it returns
// becomes mount's 0.
bool CPodFile::fail(const char* reason, char* errorText) {
    reset();
    if (errorText) snprintf(errorText, kPodErrorTextSize, "%s", reason);
    debugPrintf("FAILED: %s\n", reason);
    return false;
}

// Drops the volume's old contents first, so podPath must not point at this object's own path,
// which reset clears.
int CPodFile::mount(const char* podPath, char* errorText) {
    reset();
    debugPrintf("POD: Mounting '%s'...", podPath);

    SFileInfo info;
    info.setName(nullptr, podPath);
    if (!getLocalFileInfo(&info)) return fail(messageLookup("File not found"), errorText);
    // The resolved holder is stored rather than the name passed in; CPod compares it to recognise
    // a pod that is already mounted.
    snprintf(path, sizeof(path), "%s", info.holder);
    holderTag = info.holderTag;
    holderEntry = info.holderEntry;
    const u32 podLength = (u32)info.length;

    CInStreamFile in;
    if (!in.open(info, FILE_MODE_BINARY)) {
        char reason[kPodErrorTextSize];
        snprintf(reason, sizeof(reason), messageLookup("Unable to open file '%s'"), podPath);
        return fail(reason, errorText);
    }
    const char* ioError = messageLookup("I/O Error accessing file, or file is corrupt");
    const char* corrupt = messageLookup("File is corrupt");
    const char* noMemory = messageLookup("Out of memory");

    // Which format: the extension first, then the magic.
    int format;
    if (isEpdName(podPath)) {
        format = POD_FORMAT_EPD;
    } else {
        u8 magic[4] = {};
        // Going back to the start matters because each header is read again from byte 0, magic
        // included.
        if (!readExactly(in, magic, 4) || !in.seek(0, SEEK_FROM_START)) return fail(ioError, errorText);
        if (!memcmp(magic, "POD3", 4)) format = POD_FORMAT_3;
        else if (!memcmp(magic, "POD2", 4)) format = POD_FORMAT_2;
        else format = POD_FORMAT_PLAIN;
    }
    formatCode = format;

    u32 namesSize = 0;
    u32 count = 0;
    // Name offsets as read; turned into pointers once the names are checked.
    u32* nameOffsets = nullptr;
    auto cleanup = [&]() {
        if (nameOffsets) ourFree(nameOffsets);
        nameOffsets = nullptr;
    };
    // For failures once the directory is being read: frees the offset table, which reset does not
    // know about, and closes the stream before fail empties the volume.
    auto failWith = [&](const char* reason) {
        cleanup();
        in.close();
        return fail(reason, errorText);
    };

    if (format == POD_FORMAT_3 || format == POD_FORMAT_2) {
        u8 header[kPod3HeaderSize];
        int headerSize = format == POD_FORMAT_3 ? kPod3HeaderSize : kPod2HeaderSize;
        if (!readExactly(in, header, headerSize)) return failWith(ioError);
        copyField(comment, sizeof(comment), header + 8, 80);
        count = byteorder::readLE32(header + 88);
        headerValue = byteorder::readLE32(header + 92);
        // Bounding the count first keeps the allocation sizes within an int, and the 64-bit
        // product cannot wrap. A pod of 1000 bytes can hold at most 50 entries of 20 bytes.
        if (count > kPodMaxFiles || (u64)count * kPodEntrySize > podLength) return failWith(corrupt);
        u32 tableStart = kPod2HeaderSize;
        if (format == POD_FORMAT_3) {
            values[1] = byteorder::readLE32(header + 96);
            values[0] = byteorder::readLE32(header + 100);
            copyField(secondText, sizeof(secondText), header + 104, 80);
            copyField(thirdText, sizeof(thirdText), header + 184, 80);
            tableStart = byteorder::readLE32(header + 264);
            namesSize = byteorder::readLE32(header + 272);
            recordCount = byteorder::readLE32(header + 276);
            // Each name needs at least its terminator, so the block has no fewer bytes than there
            // are entries, and it may average at most 256 bytes a name.
            if (namesSize < count || (u64)namesSize > (u64)count * 256) return failWith(corrupt);
            if ((u64)tableStart + (u64)count * kPodEntrySize + namesSize > podLength) return failWith(corrupt);
            if (!in.seek((int)tableStart, SEEK_FROM_START)) return failWith(ioError);
        }
        fileCount = (int)count;
        if (count) {
            entries = (SPodEntry*)ourMalloc((int)(count * sizeof(SPodEntry)));
            nameOffsets = (u32*)ourMalloc((int)(count * sizeof(u32)));
            if (!entries || !nameOffsets) return failWith(noMemory);
        }
        for (u32 i = 0; i < count; ++i) {
            u8 e[kPodEntrySize];
            if (!readExactly(in, e, kPodEntrySize)) return failWith(ioError);
            nameOffsets[i] = byteorder::readLE32(e);
            entries[i].name = nullptr;
            entries[i].size = byteorder::readLE32(e + 4);
            entries[i].offset = byteorder::readLE32(e + 8);
            entries[i].time = byteorder::readLE32(e + 12);
            entries[i].extra = byteorder::readLE32(e + 16);
            // Offsets and sizes are not checked here: an entry past the end of
            // the pod fails when it is opened, and the rest of the pod mounts.
        }
        // Format 2 stores no size for its names block, so it is taken as the gap between the entry
        // table and the first entry's data. With 3 entries and a first offset of 200 that is 200 -
        // 96 - 60 = 44 bytes. The signed result lets an offset that is too small fail as negative.
        // Both this and endOfData rely on the order in the file, so they must be worked out before
        // the sort.
        if (format == POD_FORMAT_2) {
            s64 size = count ? (s64)entries[0].offset - kPod2HeaderSize - (s64)count * kPodEntrySize : 0;
            if (size < (s64)count || size > (s64)count * 256) return failWith(corrupt);
            namesSize = (u32)size;
            endOfData = count ? entries[count - 1].offset + entries[count - 1].size : 0;
        }
        // The names block, always terminated after its last byte.
        names = (char*)ourMalloc((int)namesSize + 1);
        if (!names) return failWith(noMemory);
        if (!readExactly(in, names, (int)namesSize)) return failWith(ioError);
        // With this zero in place, a name starting anywhere inside the block ends within it, so
        // checking the start offset is enough later.
        names[namesSize] = 0;
        // A block without a single terminator holds no name of its own.
        if (namesSize && !memchr(names, 0, namesSize)) return failWith(corrupt);
        if (format == POD_FORMAT_3) {
            directoryEnd = tableStart + count * kPodEntrySize + namesSize;
            endOfData = directoryEnd + recordCount * kPod3RecordSize;
        }
    } else {
        // Plain and EPD formats: fixed-width names gathered into a block.
        const bool epd = format == POD_FORMAT_EPD;
        u8 header[kPodEpdHeaderSize];
        int headerSize = epd ? kPodEpdHeaderSize : kPodPlainHeaderSize;
        if (!readExactly(in, header, headerSize)) return failWith(ioError);
        // The two headers swap their fields: EPD has its text at 4 and the count at 260, the plain
        // format the count at 0 and the text at 4.
        if (epd) {
            copyField(comment, sizeof(comment), header + 4, 256);
            count = byteorder::readLE32(header + 260);
        } else {
            count = byteorder::readLE32(header);
            copyField(comment, sizeof(comment), header + 4, 80);
        }
        const int entrySize = epd ? kPodEpdEntrySize : kPodPlainEntrySize;
        const int nameWidth = epd ? 64 : 32;
        if (count > kPodMaxFiles || (u64)count * entrySize > podLength) return failWith(corrupt);
        fileCount = (int)count;
        if (count) {
            entries = (SPodEntry*)ourMalloc((int)(count * sizeof(SPodEntry)));
            nameOffsets = (u32*)ourMalloc((int)(count * sizeof(u32)));
            if (!entries || !nameOffsets) return failWith(noMemory);
        }
        u32 used = 0, capacity = 0;
        for (u32 i = 0; i < count; ++i) {
            u8 e[kPodEpdEntrySize];
            if (!readExactly(in, e, entrySize)) return failWith(ioError);
            u32 size = byteorder::readLE32(e + nameWidth);
            // In the check that follows, size is compared with podLength before the subtraction,
            // so podLength - size cannot wrap.
            u32 offset = byteorder::readLE32(e + nameWidth + 4);
            // Only the plain format checks its entries; its names end within the field.
            if (!epd && (size > 999999999u || size > podLength || offset < (u32)kPodPlainHeaderSize ||
                         offset > podLength - size || strnlen((const char*)e, nameWidth) == (size_t)nameWidth))
                return failWith(corrupt);
            entries[i].name = nullptr;
            entries[i].size = size;
            entries[i].offset = offset;
            // The entries of these formats give no time here, so the pod's own tag stands in for
            // it.
            entries[i].time = (u32)holderTag;
            entries[i].extra = epd ? byteorder::readLE32(e + nameWidth + 12) : 0;
            u32 length = (u32)strnlen((const char*)e, nameWidth);
            if (used + length + 1 > capacity) {
                // Guesses 48 bytes for each entry still to come, or takes just what this name
                // needs if that is more. Two EPD names of 60 characters: the first gets a block of
                // 96 and uses 61, the second needs 122, more than 61 + 48 = 109, so the block
                // grows to 122.
                u32 grown = used + (count - i) * 48;
                if (grown < used + length + 1) grown = used + length + 1;
                char* block = (char*)ourRealloc(names, (int)grown);
                if (!block) return failWith(noMemory);
                // Replaced only after the call succeeded, so on failure names still holds the
                // earlier block for reset to free.
                names = block;
                capacity = grown;
            }
            memcpy(names + used, e, length);
            names[used + length] = 0;
            // An offset, not a pointer, because a later growth may move the block.
            nameOffsets[i] = used;
            used += length + 1;
        }
        namesSize = used;
        if (capacity > used) {
            char* block = (char*)ourRealloc(names, (int)used);
            if (!block) POD_GTFO("realloc returns NULL shrinking filenameBlockSize to fit.");
            names = block;
        }
        // Reached when the pod has no entries: a mounted volume has a names block even then,
        // holding an empty string.
        if (!names) {
            names = (char*)ourMalloc(32);
            if (!names) return failWith(noMemory);
            names[0] = 0;
        }
    }

    if (!in.ok()) return failWith(ioError);
    in.close();

    for (int i = 0; i < fileCount; ++i) {
        // Offsets from formats 2 and 3 come straight from the file; one outside the block fails
        // the whole mount.
        if (nameOffsets[i] >= namesSize) return failWith(corrupt);
        entries[i].name = names + nameOffsets[i];
    }
    cleanup();
    // The binary search depends on this order. The sort is not stable, so names that are equal
    // apart from case may end up in any order among themselves.
    std::sort(entries, entries + fileCount,
              [](const SPodEntry& a, const SPodEntry& b) { return stricmp(a.name, b.name) < 0; });
    // Must follow the sort, because the index stores positions in the sorted array.
    buildNameIndex();
    debugPrintf(" '%s' mounted OK, %d files\n", podPath, fileCount);
    return 1;
}

void CPodFile::buildNameIndex() {
    if (fileCount <= 0) return;
    // At least twice as many slots as entries, so at least half stay empty and every probe ends: 8
    // files take 16 slots, 9 files take 32.
    u32 slots = 16;
    while (slots < (u32)fileCount * 2) slots *= 2;
    nameIndex = (SNameSlot*)ourMalloc((int)(slots * sizeof(SNameSlot)));
    if (!nameIndex) return;  // the binary search answers instead
    memset(nameIndex, 0, slots * sizeof(SNameSlot));
    nameIndexMask = slots - 1;
    for (int i = 0; i < fileCount; ++i) {
        // Equal names sit together in sorted order; a group goes in once,
        // with the entry the binary search finds for it.
        if (i > 0 && sameName(entries[i].name, entries[i - 1].name)) continue;
        // The binary search need not land on the first of several equal names: for three of them
        // alone in a volume it returns 1, not 0. Storing its answer keeps find the same with or
        // without the index.
        int target = i;
        if (i + 1 < fileCount && sameName(entries[i].name, entries[i + 1].name))
            target = searchSorted(entries[i].name);
        const u32 h = nameHash(entries[i].name);
        // Collisions move on to the next free slot, and the mask wraps the last slot round to 0.
        u32 at = h & nameIndexMask;
        while (nameIndex[at].entryPlusOne) at = (at + 1) & nameIndexMask;
        nameIndex[at].hash = h;
        nameIndex[at].entryPlusOne = (u32)target + 1;
    }
}

int CPodFile::find(const char* name) const {
    // Also the way for a volume without entries, which has no index and gets -1.
    if (!nameIndex) return searchSorted(name);
    const u32 h = nameHash(name);
    for (u32 at = h & nameIndexMask; nameIndex[at].entryPlusOne; at = (at + 1) & nameIndexMask) {
        const int i = (int)nameIndex[at].entryPlusOne - 1;
        // The stored hash is compared first, so the names are read only when a match is likely.
        if (nameIndex[at].hash == h && sameName(name, entries[i].name)) return i;
    }
    return -1;
}

int CPodFile::searchSorted(const char* name) const {
    int lo = 0, hi = fileCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = stricmp(name, entries[mid].name);
        if (c == 0) return mid;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

// The index must come from a successful find or lie below fileCount; it is not checked. The holder
// becomes the pod file itself and the offset counts within it, while info's name stays as the
// caller set it.
void CPodFile::fillFileInfo(int index, SFileInfo* info) const {
    const SPodEntry& e = entries[index];
    const size_t n = strnlen(path, sizeof(info->holder) - 1);
    memcpy(info->holder, path, n);
    info->holder[n] = 0;
    info->offset = (int)e.offset;
    info->length = (int)e.size;
    info->inPod = 1;
    info->entryTime = (int)e.time;
    info->holderTag = holderTag;
    info->holderEntry = holderEntry;
}

// ---------------------------------------------------------------------------
// CPod.

CPod::CPod() : count(0) {
    for (CPodFile*& v : volumes) v = nullptr;
}

CPod::~CPod() { kill(); }

void CPod::init() {
    // Mounts the defaults only while nothing is mounted, so a repeated call adds nothing. The call
    // is virtual; made from the CPod constructor it would reach the empty base version.
    if (count == 0) mountDefaultPodFiles();
}

void CPod::kill() {
    for (int i = 0; i < count; ++i) {
        delete volumes[i];
        volumes[i] = nullptr;
    }
    count = 0;
}

bool CPod::getFileInfo(SFileInfo* info) {
    // The first volume with the name ends the search, so a volume mounted later cannot override
    // it. On a miss info is left unchanged.
    for (int v = 0; v < count; ++v) {
        int i = volumes[v]->find(info->name);
        if (i >= 0) {
            volumes[v]->fillFileInfo(i, info);
            return true;
        }
    }
    return false;
}

int CPod::mountPodVolume(const char* podPath, char* errorText) {
    CPodFile* volume = new (std::nothrow) CPodFile;
    if (!volume) {
        if (errorText) snprintf(errorText, kPodErrorTextSize, "%s", messageLookup("Out of memory"));
        return 0;
    }
    // The new volume is read completely before an older mount of the same pod is dropped, so a
    // failed mount leaves the older one in use.
    if (!volume->mount(podPath, errorText)) {
        delete volume;
        return 0;
    }
    // Runs from the end because dismountPod moves later volumes down. Dropping the old mount
    // before the limit is tested lets a pod be mounted again when all 100 places are taken; it
    // then goes last in the lookup order.
    for (int i = count - 1; i >= 0; --i)
        if (stricmp(volumes[i]->path, volume->path) == 0) dismountPod(i);
    if (count >= kMaxVolumes) {
        delete volume;
        if (errorText)
            snprintf(errorText, kPodErrorTextSize, "%s", messageLookup("Too many PODs already mounted"));
        return 0;
    }
    volumes[count++] = volume;
    return 1;
}

// Closes the gap without changing the order of the rest, which decides who wins a lookup. The
// volume is deleted, so pointers to it or its entries end here, and later volumes change index.
void CPod::dismountPod(int index) {
    if (index < 0 || index >= count) POD_GTFO("CPod::dismountPod - invalid index");
    delete volumes[index];
    for (int i = index; i + 1 < count; ++i) volumes[i] = volumes[i + 1];
    volumes[--count] = nullptr;
}

void CPod::unmountPodVolume(const char* podPath) {
    SFileInfo info;
    info.setName(nullptr, podPath);
    // The name is resolved as mount resolves it, so both sides compare as holders. A pod whose
    // file is no longer found stays mounted.
    if (!getLocalFileInfo(&info)) return;
    for (int i = count - 1; i >= 0; --i)
        if (stricmp(volumes[i]->path, info.holder) == 0) dismountPod(i);
}

bool CPod::isPodVolumeMounted(const char* podPath) {
    SFileInfo info;
    info.setName(nullptr, podPath);
    if (!getLocalFileInfo(&info)) return false;
    for (int i = 0; i < count; ++i)
        if (stricmp(volumes[i]->path, info.holder) == 0) return true;
    return false;
}

void CPod::remountAllPods() {
    for (int i = 0; i < count; ++i) {
        char podPath[256];
        char reason[kPodErrorTextSize];
        // mount clears the volume's path before using its argument, so it has to be given a copy.
        // The volumes keep their places, but their entries and names are allocated anew, and older
        // pointers to them are invalid.
        snprintf(podPath, sizeof(podPath), "%s", volumes[i]->path);
        if (!volumes[i]->mount(podPath, reason)) POD_GTFO("Can't re-mount %s: %s", podPath, reason);
    }
}

CPodFile* CPod::findFile(const char* folder, const char* name, int* index) {
    SFileInfo info;
    info.setName(folder, name);
    for (int v = 0; v < count; ++v) {
        int i = volumes[v]->find(info.name);
        if (i >= 0) {
            if (index) *index = i;
            return volumes[v];
        }
    }
    return nullptr;
}

// Sets up the whole search state, so it must run before findNextFile. The pattern list is copied,
// at most 255 characters of it, and the caller's string is not needed afterwards.
bool CPod::findFirstFile(const char* patterns, SPodFileSearch* search) {
    snprintf(search->patterns, sizeof(search->patterns), "%s", patterns ? patterns : "");
    search->volume = 0;
    search->entry = 0;
    search->patternIndex = 0;
    search->pattern[0] = 0;
    search->info.name[0] = 0;
    if (!getFileWildcardList(search->patterns, 0, search->pattern)) return false;
    return findNextFile(search);
}

// Takes each pattern in turn through all volumes, resuming from the position kept in search. A
// file that matches two patterns is returned twice, as is a name held by two volumes. Volumes are
// remembered by index, so mounting or dismounting between calls can skip or repeat files.
bool CPod::findNextFile(SPodFileSearch* search) {
    while (search->pattern[0]) {
        for (; search->volume < count; ++search->volume, search->entry = 0) {
            CPodFile* v = volumes[search->volume];
            while (search->entry < v->fileCount) {
                // Moved on before the match is tested, so the next call starts after the entry
                // returned here.
                int i = search->entry++;
                if (simplePatternMatch(search->pattern, v->entries[i].name, false)) {
                    snprintf(search->info.name, sizeof(search->info.name), "%s", v->entries[i].name);
                    v->fillFileInfo(i, &search->info);
                    return true;
                }
            }
        }
        ++search->patternIndex;
        search->volume = 0;
        search->entry = 0;
        // An empty pattern marks the search as finished; further calls then return false at once.
        if (!getFileWildcardList(search->patterns, search->patternIndex, search->pattern))
            search->pattern[0] = 0;
    }
    search->info.name[0] = 0;
    return false;
}

bool getFileInfoPod(SFileInfo* info) { return gPod ? gPod->getFileInfo(info) : false; }
