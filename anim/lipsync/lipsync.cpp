/*
 * Keeps mouth-code tracks in a fixed table and looks them up first by sample base name, then by
 * time. A track enters from a package chunk or, on request, from a file. Both ways fill the slot
 * at lipCacheCount and raise the count only after the load, so the slots below it are complete.
 * Callers get pointers straight into the table, and a reset empties those same entries.
 */
#include "anim/lipsync/lipsync.h"

#include <cstdio>
#include <cstring>

#include "anim/skeletal/animio_internal.h"
#include "anim/skeletal/skeletal.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/memory/heap.h"

CLipSyncData lipCache[kLipCacheSize];
char lipName[kLipCacheSize][kLipNameSize];
int lipCacheCount = 0;

namespace {

char jugName[kJugCacheSize][64];
int jugLength[kJugCacheSize];
void* jugBuffer[kJugCacheSize];

// The base name of a sample name (no folder, no extension), cut to the
// width of a cache name.
void lipBaseName(const char* path, char* out) {
    char base[kFileNameSize];
    splitFilename(path, nullptr, nullptr, base, nullptr);
    const size_t n = strnlen(base, kLipNameSize - 1);
    memcpy(out, base, n);
    out[n] = 0;
}

// Only slots below lipCacheCount are compared, so a slot whose load did not finish is never found.
int findLip(const char* base) {
    for (int i = 0; i < lipCacheCount; ++i)
        if (stricmp(lipName[i], base) == 0) return i;
    return -1;
}

}  // namespace

CLipSyncData::CLipSyncData() : size(0), data(nullptr) {}

CLipSyncData::~CLipSyncData() { freeMemory(); }

void CLipSyncData::freeMemory() {
    if (data) ourFree(data);
    data = nullptr;
    size = 0;
}

void CLipSyncData::allocMemory(u32 n) {
    freeMemory();
    if (n == 0) return;
    if (n > 0x7FFFFFFFu) GTFO("CLipSyncData::allocMemory - Out of it");
    data = static_cast<u8*>(ourMalloc(int(n)));
    if (!data) GTFO("CLipSyncData::allocMemory - Out of it");
}

void CLipSyncData::load(CInStream& in, const char* who, const char* file) {
    animio::SReader r{in, who, file};
    const u32 n = r.u32le();
    allocMemory(n);
    r.bytes(data, n);
    size = s32(n);
}

int CLipSyncData::getPhoneme(float time) const {
    // Negated so that a NaN time also answers 0; the test on k then keeps times past the track out
    // of the int conversion. At time 0.5, k is 15, so code 15 lies in byte 7 and, being odd, in
    // its high nibble.
    if (!(time > 0.0f)) return 0;
    const float k = time * 30.0f;
    if (!(k < 2.0f * float(size))) return 0;
    const int code = int(k);
    const int byte = code / 2;
    if (byte >= size) return 0;
    return (code & 1) ? data[byte] >> 4 : data[byte] & 15;
}

CLipSyncData* getLipSyncData(const char* name, bool load) {
    char base[kLipNameSize];
    lipBaseName(name, base);
    const int found = findLip(base);
    if (found >= 0) return &lipCache[found];
    if (!load) return nullptr;
    if (lipCacheCount >= kLipCacheSize) GTFO("Lip sync cache is full loading %s", base);
    CLipSyncData& entry = lipCache[lipCacheCount];
    entry.freeMemory();
    char file[kFileNameSize];
    snprintf(file, sizeof file, "%s.lip", base);
    CInStreamFile in;
    // A missing file leaves the count alone: the slot stays free and a later request tries the
    // disc again.
    if (!in.open("sound", file, FILE_MODE_BINARY)) return nullptr;
    entry.load(in, "getLipSyncData", file);
    in.close();
    memcpy(lipName[lipCacheCount], base, sizeof base);
    ++lipCacheCount;
    debugPrintf("LIP: Loaded data for '%s'\n", base);
    return &entry;
}

void packageHandler__lip(int, const char* name, CInStream& stream) {
    char base[kLipNameSize];
    lipBaseName(name, base);
    // The first track of a name wins, and the chunk is left unread.
    if (findLip(base) >= 0) return;
    if (lipCacheCount >= kLipCacheSize) GTFO("Lip sync cache is full loading %s from package", name);
    lipCache[lipCacheCount].load(stream, "packageHandler__lip", name);
    memcpy(lipName[lipCacheCount], base, sizeof base);
    ++lipCacheCount;
}

void resetLipSyncCache() {
    debugPrintf("LIP: Resetting cache\n");
    for (int i = 0; i < kLipCacheSize; ++i) {
        // Pointers handed out earlier still point at these entries; with size 0, getPhoneme
        // answers 0 through them.
        lipCache[i].freeMemory();
        lipName[i][0] = 0;
    }
    lipCacheCount = 0;
}

void resetJugCache() {
    for (int i = 0; i < kJugCacheSize; ++i) {
        if (jugBuffer[i]) ourFree(jugBuffer[i]);
        jugBuffer[i] = nullptr;
        jugLength[i] = 0;
        jugName[i][0] = 0;
    }
}
