/*
 * Loads skeletons from binary streams and shares them through a fixed table of slots. getSkeleton
 * and packageHandler__skl both search the table by base name first, and only on a miss claim a
 * free slot, fill a new CSkeleton with loadStreamBinary and store it. The table owns its entries:
 * resetSkeletonManager deletes them, after which pointers handed out earlier are no longer valid.
 * initSkeletalSystem prepares the tables that rotation keys are decoded with, so it has to run
 * before poses are sampled.
 */
#include "anim/skeletal/skeleton.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "anim/skeletal/animio_internal.h"
#include "anim/skeletal/skeletal.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"

CSkeleton* skeletonList[kSkeletonManagerSize];

// The entries of bones stay unset; only those below boneCount may be read.
CSkeleton::CSkeleton() : boneCount(0), motionCount(0), motions(nullptr) { name[0] = 0; }

CSkeleton::~CSkeleton() { CSkeleton::freeMemory(); }

void CSkeleton::freeMemory() {
    CMotionList::freeMemory();
    if (motions) {
        // The motions were built by placement new inside one ourMalloc block, so each destructor
        // is called by hand before the block goes back through ourFree. The loop needs
        // motionCount, which is why it is reset only afterwards.
        for (int i = 0; i < motionCount; ++i) motions[i].~CSkeletalAnimation();
        ourFree(motions);
    }
    motions = nullptr;
    motionCount = 0;
    boneCount = 0;
}

const CSkeletalAnimation* CSkeleton::motion(int i) const {
    if (i < 0 || i >= motionCount)
        GTFO("CSkeleton::motion - invalid index %d, count=%d skeleton=%s", i, motionCount, name);
    return &motions[i];
}

void CSkeleton::loadStreamBinary(CInStream& in, const char* fileName) {
    static const char* const who = "CSkeleton::loadStreamBinary";
    // Loading into a skeleton already in use first releases its old motions, which would otherwise
    // leak when motions is overwritten below.
    freeMemory();
    const char* file = fileName ? fileName : "";
    animio::SReader r{in, who, file};
    if (r.u32le() != u32(kVersion)) GTFO("CSkeleton::loadStreamBinary - bad version");
    const int bones = r.count("bones", kMaxBones);
    for (int b = 0; b < bones; ++b) {
        r.name(this->bones[b].name, kBoneNameSize);
        // Negative parents pass the check below, so bone 0 is necessarily a root, while bone 3 may
        // name 0, 1, 2 or a negative parent.
        this->bones[b].parent = r.s32le();
        // Matrix caching and subtree edits walk the bones in order, parents
        // first.
        if (this->bones[b].parent >= b)
            GTFO("%s - %s: bone %d (%s) has parent %d, which does not come before it", who, file, b,
                 this->bones[b].name, this->bones[b].parent);
        boneCount = b + 1;
    }
    const int states = r.count("states", kMaxStates);
    for (int s = 0; s < states; ++s) r.name(stateNames[s], kStateNameSize);
    stateCount = states;

    const u32 count = r.u32le();
    if (count > 0) {
        // The count comes straight from the file. This bound keeps the product within the int that
        // ourMalloc is given.
        if (count > 0x7FFFFFFFu / sizeof(CSkeletalAnimation)) GTFO("Out of memory");
        void* block = ourMalloc(int(count * sizeof(CSkeletalAnimation)));
        if (!block) GTFO("Out of memory");
        motions = static_cast<CSkeletalAnimation*>(block);
        for (u32 i = 0; i < count; ++i) new (&motions[i]) CSkeletalAnimation();
        // Set once every element is constructed and before any is loaded, so that freeMemory never
        // destroys an unconstructed motion.
        motionCount = s32(count);
        for (u32 i = 0; i < count; ++i) motions[i].loadStreamBinary(in, file);
    }

    char full[kFileNameSize];
    // changeExtension edits its buffer in place, so it works on a copy of the caller's name.
    snprintf(full, sizeof full, "%s", file);
    changeExtension(full, ".skl");
    if (strlen(full) >= size_t(kNameSize))
        GTFO("%s - the name %s is longer than %d characters", who, full, kNameSize - 1);
    // Fits, because the test above admits at most 79 characters, leaving one byte for the
    // terminator.
    strcpy(name, full);
}

int CSkeleton::findBoneByName(const char* boneName, int fatal) const {
    for (int b = 0; b < boneCount; ++b)
        if (stricmp(bones[b].name, boneName) == 0) return b;
    if (fatal) GTFO("Can't find bone %s in skeleton %s!", boneName, name);
    return -1;
}

int CSkeleton::getMemoryUsage() const {
    int bytes = 4;
    for (int i = 0; i < motionCount; ++i) bytes += motions[i].getMemoryUsage();
    return bytes;
}

// ---------------------------------------------------------------------------
// The skeleton manager

namespace {

// The base name of a file name: no drive, no folder, no extension.
void baseName(const char* path, char* out) { splitFilename(path, nullptr, nullptr, out, nullptr); }

int freeSkeletonSlot() {
    for (int i = 0; i < kSkeletonManagerSize; ++i)
        if (!skeletonList[i]) return i;
    return -1;
}

}  // namespace

// Both names are reduced to their base, so "data/hero.skb" finds a skeleton named "hero.skl". Two
// files of the same base name in different folders therefore count as one skeleton.
CSkeleton* findLoadedSkeleton(const char* name) {
    char want[kFileNameSize], have[kFileNameSize];
    baseName(name, want);
    for (int i = 0; i < kSkeletonManagerSize; ++i) {
        if (!skeletonList[i]) continue;
        baseName(skeletonList[i]->name, have);
        if (stricmp(want, have) == 0) return skeletonList[i];
    }
    return nullptr;
}

CSkeleton* getSkeleton(const char* name) {
    if (CSkeleton* s = findLoadedSkeleton(name)) return s;
    const int slot = freeSkeletonSlot();
    if (slot < 0) GTFO("Can't load %s because skeleton manager is full.  (Size is %d)", name, kSkeletonManagerSize);
    char file[kFileNameSize];
    snprintf(file, sizeof file, "%s", name);
    // The file opened and the name stored differ: a request for "hero.skl" opens "hero.skb", while
    // loadStreamBinary gets the original name and stores "hero.skl".
    changeExtension(file, ".skb");
    debugPrintf("SKELETON: loading %s\n", file);
    CInStreamFile in;
    if (!in.open("data", file, FILE_MODE_BINARY)) GTFO("CSkeleton::load - Can't open %s", file);
    CSkeleton* s = new CSkeleton;
    if (!s) GTFO("getSkeleton - Out of memory");
    s->loadStreamBinary(in, name);
    in.close();
    // The slot stays null until loading has finished, so a search cannot return a half-filled
    // skeleton.
    skeletonList[slot] = s;
    return s;
}

// For a skeleton already loaded, nothing is read from the stream, so moving past the chunk is left
// to the caller.
void packageHandler__skl(int, const char* name, CInStream& stream) {
    // One skeleton in two packages (named .skb in one, .skl in another)
    // takes one slot.
    if (findLoadedSkeleton(name)) return;
    const int slot = freeSkeletonSlot();
    if (slot < 0) GTFO("Can't load %s because skeleton manager is full.  (Size is %d)", name, kSkeletonManagerSize);
    CSkeleton* s = new CSkeleton;
    if (!s) GTFO("packageHandler__skl - Out of memory");
    s->loadStreamBinary(stream, name);
    skeletonList[slot] = s;
}

void resetSkeletonManager() {
    debugPrintf("SKELETON: Resetting skeleton manager...\n");
    // Skinned models hold plain pointers to skeletons, so they have to go before the skeletons do.
    resetDeformableModelManager();
    for (int i = 0; i < kSkeletonManagerSize; ++i) {
        delete skeletonList[i];
        // Null marks the slot as free for freeSkeletonSlot and keeps findLoadedSkeleton from
        // reading a deleted entry.
        skeletonList[i] = nullptr;
    }
}

void initSkeletalSystem() { fillHalfAngleTables(); }

void killSkeletalSystem() {}
