// Soft-body list files (".sbs") and values files, and the cache that loads
// each list file once.
#include <cstring>

#include "anim/softbody/sbvalues.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"

namespace {

// A values file name on a line of a list file, and its terminator.
constexpr int kValuesFileNameSize = 64;

// One cached list file. Only the first stateCount lists are valid, and both the lookup and the
// release stop there.
struct SSoftBsimValuesFileList {
    s32 stateCount;
    char fileName[kSoftBsimFileNameSize];
    SSoftBsimValuesList lists[kSoftBsimStatesPerFile];
};

// Slots stay in place once filled, so a pointer handed out remains usable until
// resetSoftBSimManager() runs.
SSoftBsimValuesFileList cache[kSoftBsimCacheSize];
int cacheCount = 0;

// These values stand for list files whose version lacks the fields; load() sets them first and
// then overwrites what the file provides.
void setDefaults(SSoftBsimValuesList& l) {
    l.spheresWanted = 1;
    l.levelCollision = 1;
    l.followGain = 0.0f;
    l.inertialFilterRate = 0;
    l.shoulderServo = 0;
    l.rollFactor = 0.6f;
}

// name cut to the cache's field, so that a long name finds its own slot.
void slotName(char (&out)[kSoftBsimFileNameSize], const char* name) {
    strncpy(out, name, sizeof out - 1);
    out[sizeof out - 1] = 0;
}

// A null state name picks the first state. Otherwise case is ignored, and an unknown name gives
// null.
SSoftBsimValuesList* answer(SSoftBsimValuesFileList& slot, const char* stateName) {
    if (!stateName) return slot.stateCount > 0 ? &slot.lists[0] : nullptr;
    for (int i = 0; i < slot.stateCount; ++i)
        if (stricmp(slot.lists[i].stateName, stateName) == 0) return &slot.lists[i];
    return nullptr;
}

}  // namespace

void SSoftBsimValuesList::freeEntries() {
    ourFree(entries);
    entries = nullptr;
    count = 0;
}

// Reads a version, an entry count, a settings line that depends on the version, and then a name
// line and a values line for each entry. It frees the old entries first, so entries must be null
// or a block from ourMalloc on entry.
void SSoftBsimValuesList::load(CInStream& in) {
    freeEntries();
    setDefaults(*this);
    int version = 0, entryCount = 0;
    in.skipLine();
    in.scanf("%d", &version);
    in.skipLine();
    in.scanf("%d", &entryCount);
    if (entryCount < 0 || entryCount > kSoftBsimMaxBones)
        GTFO("SSoftBsimValuesList::load - %d entries, at most %d", entryCount, kSoftBsimMaxBones);

    // The scan writes whole ints while the fields are s8, so the numbers pass through locals.
    // These start from the defaults, which therefore survive when the version has no such setting.
    int spheres = spheresWanted, collision = levelCollision, filter = inertialFilterRate, shoulder = shoulderServo;
    if (version >= 12) {
        in.skipLine();
        in.scanf("%d,%d,%f,%d,%d,%f\n", &spheres, &collision, &followGain, &filter, &shoulder, &rollFactor);
    } else if (version == 11) {
        in.skipLine();
        in.scanf("%d,%d,%f,%d,%d\n", &spheres, &collision, &followGain, &filter, &shoulder);
    } else if (version == 10) {
        // Version 10 has two numbers on this line that are read and dropped, so the defaults stay
        // in force.
        int unusedA = 0, unusedB = 0;
        in.skipLine();
        in.scanf("%d,%d\n", &unusedA, &unusedB);
    }
    spheresWanted = s8(spheres);
    levelCollision = s8(collision);
    inertialFilterRate = s8(filter);
    shoulderServo = s8(shoulder);
    in.skipLine();

    if (entryCount > 0) {
        entries = static_cast<SSoftBsimValues*>(ourMalloc(int(sizeof(SSoftBsimValues)) * entryCount));
        if (!entries) GTFO("SSoftBsimValuesList::load - Out of memory");
        // Zeroed so that a field the scan does not reach reads as 0.
        memset(static_cast<void*>(entries), 0, sizeof(SSoftBsimValues) * size_t(entryCount));
        count = entryCount;
    }
    for (int i = 0; i < entryCount; ++i) {
        if (version < kSoftBsimOldestVersion) GTFO("Old file version");
        if (version > kSoftBsimNewestVersion) GTFO("Invalid file version");
        SSoftBsimValues& e = entries[i];
        in.getLine(e.name, int(sizeof e.name));
        // Version 9 lines end before these two columns, so its bones get a sphere at the end and
        // none at the joint.
        int endSphere = 1, jointSphere = 0;
        if (version == 9) {
            in.scanf("%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f\n", &e.boneIndex, &e.springGain, &e.dampGain,
                     &e.gravity, &e.airDamping, &e.boneVector.x, &e.boneVector.y, &e.boneVector.z, &e.springVector.x,
                     &e.springVector.y, &e.springVector.z, &e.contactRadius, &e.jointMass, &e.endMass, &e.friction,
                     &e.bodyDrag, &e.inertialGain);
        } else {
            in.scanf("%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%d,%d\n", &e.boneIndex, &e.springGain,
                     &e.dampGain, &e.gravity, &e.airDamping, &e.boneVector.x, &e.boneVector.y, &e.boneVector.z,
                     &e.springVector.x, &e.springVector.y, &e.springVector.z, &e.contactRadius, &e.jointMass,
                     &e.endMass, &e.friction, &e.bodyDrag, &e.inertialGain, &endSphere, &jointSphere);
        }
        e.sphereAtEnd = s8(endSphere);
        e.sphereAtJoint = s8(jointSphere);
    }
}

// Looks the file up in the cache by its cut name and loads it, with all its states, on the first
// request. A null name, or a file that is absent or empty, gives null without using a slot, so a
// later call looks for the file again.
SSoftBsimValuesList* getSoftBsimValuesList(const char* fileName, const char* stateName) {
    if (!fileName) return nullptr;
    char name[kSoftBsimFileNameSize];
    slotName(name, fileName);
    for (int i = 0; i < cacheCount; ++i)
        if (stricmp(cache[i].fileName, name) == 0) return answer(cache[i], stateName);

    if (dosFileLength("models", fileName) <= 0) return nullptr;
    if (cacheCount >= kSoftBsimCacheSize) GTFO("Soft body sim values cache overflow!");
    SSoftBsimValuesFileList& slot = cache[cacheCount++];
    slot.stateCount = 0;
    // name was already cut to this field's size, so it fits with its terminator.
    strcpy(slot.fileName, name);

    CInStreamFile list;
    if (!list.open("models", fileName, FILE_MODE_BINARY)) GTFO("SSoftBsimValuesFileList::load - Can't open %s", fileName);
    int states = 0;
    list.scanf("%d", &states);
    // A count of zero or less loads nothing, and the lookup then answers null.
    if (states > kSoftBsimStatesPerFile)
        GTFO("SSoftBsimValuesFileList::load - %s has %d states, at most %d", fileName, states, kSoftBsimStatesPerFile);
    for (int i = 0; i < states; ++i) {
        // Both buffers start zeroed, so a word that is not found leaves an empty string. The width
        // of 63 in the scan below belongs to the size of 64 and must change with it.
        char valuesFile[kValuesFileNameSize] = "";
        char state[kSoftBsimStateNameSize] = "";
        // Each name is cut to its field, the rest of the word skipped.
        list.scanf(" %63s%*[^ \t\r\n] %7s\n", valuesFile, state);
        CInStreamFile file;
        if (!file.open("models", valuesFile, FILE_MODE_BINARY))
            GTFO("SSoftBsimValuesList::load - Can't open %s", valuesFile);
        SSoftBsimValuesList& values = slot.lists[i];
        // A slot may hold values from before a reset, and load() begins by freeing entries, so the
        // pointer is cleared first.
        values.entries = nullptr;
        values.count = 0;
        memcpy(values.stateName, state, sizeof state);
        // Counted before loading, so that resetSoftBSimManager() covers this list's entries too.
        slot.stateCount = i + 1;
        values.load(file);
    }
    return answer(slot, stateName);
}

// Frees the entries of every cached list and empties the cache, so the next request reads the
// files again. Lists handed out earlier lose their entries, so their users must be finished with
// them or ask again.
void resetSoftBSimManager() {
    for (int i = 0; i < cacheCount; ++i) {
        for (int k = 0; k < cache[i].stateCount; ++k) cache[i].lists[k].freeEntries();
        cache[i].stateCount = 0;
        cache[i].fileName[0] = 0;
    }
    cacheCount = 0;
}

int softBsimFileListCount() { return cacheCount; }
