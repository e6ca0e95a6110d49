// Pod archives: files on the disc with a directory of named entries. The pod
// lookup hook answers every file lookup before the disc's own files.
//
// Each mounted volume keeps its entries sorted by name (stricmp) and, beside
// them, a hash index of the names built at mount, so that a lookup costs one
// probe per volume instead of a binary search. The index gives exactly the
// entry the binary search gives (also for names a volume holds twice); a
// volume whose index cannot be allocated answers by the binary search.
#pragma once
#include "platform/os/types.h"
#include "runtime/files/DOSIO.h"

// One directory entry in memory (name offsets turned into name pointers).
struct SPodEntry {
    const char* name;
    u32 size;
    u32 offset;  // of the data within the pod file
    u32 time;
    u32 extra;   // the fifth word, kept
};

// Sizes of the on-disc records.
constexpr int kPod3HeaderSize = 288;
constexpr int kPod2HeaderSize = 96;
constexpr int kPodPlainHeaderSize = 84;
constexpr int kPodEpdHeaderSize = 272;
constexpr int kPodEntrySize = 20;       // formats 2 and 3
constexpr int kPodPlainEntrySize = 40;  // 32-character name, size, offset
constexpr int kPodEpdEntrySize = 80;    // 64-character name, size, offset, unused, fifth word
constexpr int kPod3RecordSize = 264;
constexpr u32 kPodMaxFiles = 9999999;
constexpr int kPodErrorTextSize = 256;  // what errorText buffers must hold

enum EPodFormat { POD_FORMAT_EPD = 0, POD_FORMAT_PLAIN = 1, POD_FORMAT_2 = 200, POD_FORMAT_3 = 300 };

class CPodFile {
public:
    CPodFile();
    ~CPodFile();
    CPodFile(const CPodFile&) = delete;
    CPodFile& operator=(const CPodFile&) = delete;

    // Returns 1 on success; 0 with the reason in errorText (when not null,
    // kPodErrorTextSize characters).
    int mount(const char* path, char* errorText);
    void reset();
    // Index of the entry of that name (case-insensitive), or -1.
    int find(const char* name) const;
    // The same answer by a binary search of the sorted entries, without the index.
    int searchSorted(const char* name) const;
    void fillFileInfo(int index, SFileInfo* info) const;

    int formatCode;
    char path[256];
    int holderTag;
    char comment[256];
    char secondText[256];
    char thirdText[256];
    u32 values[2];
    int holderEntry;
    int fileCount;
    SPodEntry* entries;
    char* names;
    u32 headerValue;
    u32 endOfData;
    u32 recordCount;
    u32 directoryEnd;

private:
    bool fail(const char* reason, char* errorText);
    void buildNameIndex();

    // Open addressing, a power-of-two number of slots: the name's hash and
    // the entry index + 1 (0: empty slot). Null when there is no index.
    struct SNameSlot {
        u32 hash;
        u32 entryPlusOne;
    };
    SNameSlot* nameIndex;
    u32 nameIndexMask;
};

struct SPodFileSearch {
    SFileInfo info;
    char patterns[256];
    int volume;
    int entry;
    int patternIndex;
    char pattern[256];
};

class CPod {
public:
    static constexpr int kMaxVolumes = 100;

    CPod();
    virtual ~CPod();
    virtual void mountDefaultPodFiles() {}
    virtual bool getFileInfo(SFileInfo* info);
    virtual int mountPodVolume(const char* path, char* errorText);
    virtual void unmountPodVolume(const char* path);
    virtual bool isPodVolumeMounted(const char* path);
    virtual void remountAllPods();

    void init();
    void kill();
    CPodFile* findFile(const char* folder, const char* name, int* index);
    bool findFirstFile(const char* patterns, SPodFileSearch* search);
    bool findNextFile(SPodFileSearch* search);

    int getVolumeCount() const { return count; }
    CPodFile* getVolume(int i) const { return i >= 0 && i < count ? volumes[i] : nullptr; }

protected:
    void dismountPod(int index);

    int count;
    CPodFile* volumes[kMaxVolumes];
};

// The game's pod manager: mounts the default pods.
class CVorakPod : public CPod {
public:
    void mountDefaultPodFiles() override;
};

extern CVorakPod ourFileSystem;
extern CPod* gPod;

// The lookup hook: false when there is no pod manager.
bool getFileInfoPod(SFileInfo* info);
