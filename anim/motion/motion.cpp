/*
 * Reads motion records from a little-endian stream, releases their memory, and resolves state
 * names, motion names and frame numbers for a motion list. A skeletal load runs the base load
 * first and then goes on reading the same stream, so the order of the reads is the file layout.
 * The raw keys arrive as one block; the carver then hands each track's lists a stretch of it and
 * converts the keys in place. Since those lists borrow from the block, freeing it and clearing
 * them belong together. The list lookups reach motions only through the virtual accessors.
 */
#include "anim/motion/motion.h"

#include <cstring>
#include <new>

#include "anim/skeletal/animio_internal.h"
#include "platform/os/byteorder.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/heap.h"

namespace {

// Decodes one 24-byte record: five 4-byte fields at offsets 0 to 16, then the flag byte at 20.
// Bytes 21 to 23 are read, to keep the stream aligned on records, but ignored.
void readTransition(animio::SReader& r, SMotion::STransition* t) {
    u8 b[SMotion::kTransitionRecordSize];
    r.bytes(b, sizeof b);
    t->targetState = s32(byteorder::readLE32(b));
    t->type = s32(byteorder::readLE32(b + 4));
    t->motion = s32(byteorder::readLE32(b + 8));
    t->frame = byteorder::readLEFloat(b + 12);
    t->duration = byteorder::readLEFloat(b + 16);
    t->flag = b[20];
}

}  // namespace

// ---------------------------------------------------------------------------
// SMotion

SMotion::SMotion()
    : frameCount(0),
      fps(30.0f),
      state(0),
      exitFrame(0),
      transitionCount(0),
      transitions(nullptr),
      signalCount(0),
      zoneCount(0) {
    name[0] = 0;
    endTransition = STransition{0, kJump, 0, 0.0f, 0.0f, 0};
}

SMotion::~SMotion() { SMotion::freeMemory(); }

// Safe to repeat, because the pointer is nulled after release. The name, fps, state, exit frame
// and end transition keep their old values until the next load overwrites them.
void SMotion::freeMemory() {
    if (transitions) ourFree(transitions);
    transitions = nullptr;
    transitionCount = 0;
    signalCount = 0;
    zoneCount = 0;
    frameCount = 0;
}

void SMotion::loadStreamBinary(CInStream& in, const char* file) {
    static const char* const who = "SMotion::loadStreamBinary";
    // This call is virtual: on a skeletal motion it empties the keys too, so the base part must be
    // loaded before any keys are.
    freeMemory();
    animio::SReader r{in, who, file};
    r.name(name, kNameSize);
    fps = r.f32le();
    state = r.s32le();
    frameCount = r.s32le();
    exitFrame = r.s32le();
    readTransition(r, &endTransition);
    // Transitions have no fixed capacity; a count that cannot be held at all
    // is the allocation failure it would be.
    const u32 count = r.u32le();
    if (count > 0) {
        // Keeps the byte size within the int that ourMalloc is given; the division avoids the
        // overflow that multiplying first could cause.
        if (count > 0x7FFFFFFFu / sizeof(STransition)) GTFO("Out of memory");
        transitions = static_cast<STransition*>(ourMalloc(int(count * sizeof(STransition))));
        if (!transitions) GTFO("Out of memory");
        // The count is kept only once the array is filled, so that a read
        // cut short never leaves unset records behind it.
        for (u32 i = 0; i < count; ++i) readTransition(r, &transitions[i]);
        transitionCount = s32(count);
    }
    signalCount = r.count("signals", kMaxSignals);
    for (int i = 0; i < signalCount; ++i) {
        signals[i].frame = r.s32le();
        signals[i].id = r.s32le();
    }
    zoneCount = r.count("zone boundaries", kMaxZones);
    for (int i = 0; i < zoneCount; ++i) zones[i] = r.s32le();
}

// ---------------------------------------------------------------------------
// CSkeletalAnimation

CSkeletalAnimation::CSkeletalAnimation()
    : keyBlock(nullptr), keyBlockSize(0), trackCount(0), rotationKeyCount(0), vectorKeyCount(0) {}

CSkeletalAnimation::~CSkeletalAnimation() { CSkeletalAnimation::freeMemory(); }

// Clears all kMaxTracks tracks, not just trackCount of them: a track counts only after its three
// lists are carved, so an interrupted load can leave pointers beyond the count.
void CSkeletalAnimation::freeMemory() {
    SMotion::freeMemory();
    if (keyBlock) ourFree(keyBlock);
    keyBlock = nullptr;
    keyBlockSize = 0;
    for (int t = 0; t < kMaxTracks; ++t) {
        rotation[t].clear();
        scale[t].clear();
        origin[t].clear();
    }
    displacement.clear();
    trackCount = 0;
    rotationKeyCount = vectorKeyCount = 0;
}

namespace {

// Carves the lists out of the key block in file order, each reading its own
// count just before it is carved, and turns their keys from the stored order
// into the host's in place.
struct SCarver {
    animio::SReader& r;
    const char* motionName;
    u8* block;
    long long size;
    long long at = 0;

    void carve(SKeyFrameList* list, EKeyFrameType type) {
        const u32 n = r.u32le();
        const long long width = type == KEYFRAME_ROTATION ? 8 : 16;
        // Compares with the bytes still left, in 64 bits so that a huge count cannot wrap. With 40
        // bytes in the block and 24 used, one 16-byte vector key fits exactly and two are fatal.
        if ((long long)n * width > size - at)
            GTFO("%s - %s: motion %s: a list of %u keys runs past the end of its %lld-byte key block", r.who,
                 r.file, motionName, n, size);
        u8* p = block + at;
        for (u32 i = 0; i < n; ++i, p += width) {
            if (type == KEYFRAME_ROTATION) {
                const SRotationKey k{s16(byteorder::readLE16(p)), byteorder::readLE16(p + 2),
                                     byteorder::readLE16(p + 4), byteorder::readLE16(p + 6)};
                // The key is decoded completely into a local before its bytes are overwritten,
                // which is what makes converting in place work. This relies on the struct having
                // the stored width.
                memcpy(p, &k, sizeof k);
            } else {
                const SVectorKey k{s32(byteorder::readLE32(p)), byteorder::readLEFloat(p + 4),
                                   byteorder::readLEFloat(p + 8), byteorder::readLEFloat(p + 12)};
                memcpy(p, &k, sizeof k);
            }
        }
        list->count = int(n);
        // An empty list gets null rather than the address where the next list's keys begin.
        list->keys = n ? block + at : nullptr;
        at += (long long)n * width;
    }
};

}  // namespace

void CSkeletalAnimation::loadStreamBinary(CInStream& in, const char* file) {
    static const char* const who = "CSkeletalAnimation::loadStreamBinary";
    freeMemory();
    SMotion::loadStreamBinary(in, file);
    animio::SReader r{in, who, file};
    const u32 rotations = r.u32le();
    const u32 vectors = r.u32le();
    const int tracks = r.count("tracks", kMaxTracks);
    // Rotation keys take 8 bytes and vector keys 16, so 100 rotations and 50 vectors need 1600
    // bytes. The sum is 64-bit so that the limit is tested before it is narrowed to int.
    const long long bytes = 8LL * rotations + 16LL * vectors;
    if (bytes > 0x7FFFFFFFLL)
        GTFO("%s - %s: motion %s: %u rotation and %u vector keys, more than the limit of %d bytes", who, file, name,
             rotations, vectors, 0x7FFFFFFF);
    if (bytes > 0) {
        keyBlock = ourMalloc(int(bytes));
        if (!keyBlock) GTFO("Out of memory");
        keyBlockSize = int(bytes);
        r.bytes(keyBlock, bytes);
    }
    rotationKeyCount = s32(rotations);
    vectorKeyCount = s32(vectors);
    SCarver c{r, name, static_cast<u8*>(keyBlock), bytes};
    // Per track the order is rotation, scale, origin, with displacement after the last track; each
    // carve advances the shared offset, so reordering would give lists the wrong keys.
    for (int t = 0; t < tracks; ++t) {
        c.carve(&rotation[t], KEYFRAME_ROTATION);
        c.carve(&scale[t], KEYFRAME_VECTOR);
        c.carve(&origin[t], KEYFRAME_VECTOR);
        trackCount = t + 1;
    }
    c.carve(&displacement, KEYFRAME_VECTOR);
}

int CSkeletalAnimation::getMemoryUsage() const {
    int keys = 16 * displacement.count;
    for (int t = 0; t < trackCount; ++t) keys += 8 * rotation[t].count + 16 * (scale[t].count + origin[t].count);
    return int(sizeof(CSkeletalAnimation)) + keys;
}

// ---------------------------------------------------------------------------
// CMotionList

CMotionList::CMotionList() : stateCount(0) {}

CMotionList::~CMotionList() {}

// The name characters stay in the table, but the lookups stop at stateCount and no longer reach
// them.
void CMotionList::freeMemory() { stateCount = 0; }

const char* CMotionList::stateName(int state) const {
    return state >= 0 && state < stateCount ? stateNames[state] : "?";
}

int CMotionList::findStateByName(const char* name, bool fatal) const {
    for (int i = 0; i < stateCount; ++i)
        if (stricmp(stateNames[i], name) == 0) return i;
    if (fatal) GTFO("Can't find state \"%s\" in motion list", name);
    return -1;
}

int CMotionList::findMotionByName(const char* name, bool fatal) const {
    const int n = getMotionCount();
    for (int i = 0; i < n; ++i)
        if (stricmp(motion(i)->name, name) == 0) return i;
    if (fatal) GTFO("Can't find motion \"%s\" in motion list", name);
    return -1;
}

void CMotionList::computeFrameTween(int m, float frame, int* motionA, float* frameA, int* motionB, float* frameB,
                                    float* blend) const {
    const SMotion* mo = motion(m);
    const float last = float(mo->frameCount) - 1.0f;
    *blend = 0.0f;
    // Tested before the end of the motion, so a one-frame motion asked for frame 0 yields its own
    // frame and never its jump target.
    if (frame <= 0.0f) {
        *motionA = *motionB = m;
        *frameA = *frameB = 0.0f;
        return;
    }
    if (frame >= last) {
        *motionA = m;
        *frameA = last;
        // Blends toward the jump target only if the exit frame is not before the last frame;
        // otherwise the last frame is held. With 30 frames, exit frame 29 and a request for 29.25,
        // A is frame 29, B the target frame and blend 0.25.
        if (float(mo->exitFrame) >= last && mo->endTransition.type == SMotion::kJump) {
            *motionB = mo->endTransition.motion;
            *frameB = mo->endTransition.frame;
            *blend = frame - last;
            // From about one frame past the end the target stands alone: a request for 30 in that
            // example gives blend 1, so both sides become the target frame and blend returns to 0.
            if (*blend > 0.999f) {
                *motionA = *motionB;
                *frameA = *frameB;
                *blend = 0.0f;
            }
        } else {
            *motionB = m;
            *frameB = last;
        }
        return;
    }
    *motionA = *motionB = m;
    *frameA = *frameB = frame;
}
