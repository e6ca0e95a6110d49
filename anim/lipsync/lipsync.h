// Lip sync: the mouth codes of a spoken line, 30 a second, two 4-bit codes
// a byte (the earlier in the low nibble). Tracks are named after the voice
// sample; they come from '_lip' package chunks or from folder "sound"
// (".lip"), and are kept in a cache of 300 for the life of a mission.
#pragma once
#include "platform/os/types.h"
#include "runtime/files/stream.h"

class CLipSyncData {
public:
    s32 size;  // bytes of codes
    u8* data;  // owned

    CLipSyncData();
    ~CLipSyncData();
    CLipSyncData(const CLipSyncData&) = delete;
    CLipSyncData& operator=(const CLipSyncData&) = delete;

    // Makes room for n bytes of codes; fatal "CLipSyncData::allocMemory -
    // Out of it" when there is none.
    void allocMemory(u32 n);
    void freeMemory();
    // Reads a track (u32 byte count, then the bytes) from a stream; fatal
    // naming who and file on a short read or an allocation failure.
    void load(CInStream& in, const char* who, const char* file);
    // The mouth code at time seconds after the line's start; 0 outside the
    // track. Cannot fail.
    int getPhoneme(float time) const;
};

constexpr int kLipCacheSize = 300;
constexpr int kLipNameSize = 48;
extern CLipSyncData lipCache[kLipCacheSize];
extern char lipName[kLipCacheSize][kLipNameSize];
extern int lipCacheCount;

// The track of a sample name (folder and extension ignored). Uncached with
// load false: null, without touching the disc. With load true it is read
// from "sound\<base>.lip": null when there is no such file; fatal "Lip sync
// cache is full loading %s" when the cache is full.
CLipSyncData* getLipSyncData(const char* name, bool load);
// Frees every track and empties the cache. Cannot fail.
void resetLipSyncCache();

// A cache of five named data buffers that nothing fills; reset with the
// other caches. Cannot fail.
constexpr int kJugCacheSize = 5;
void resetJugCache();
