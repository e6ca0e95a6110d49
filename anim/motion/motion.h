// Motion records: the animation clips of a skeleton with their frame timing,
// the transitions that lead out of them toward other states, the signals that
// playback raises and the zone boundaries that divide them, and the key-frame
// tracks that pose each bone. A motion list is the table of named states and
// the motions that belong to them; skeletons are motion lists.
//
// Motions are read from a skeleton file and never change afterwards: the
// motion controller walks their transitions and signals, skinned models
// sample their tracks. All keys of one motion live in one block read with a
// single request; the lists only point into it.
#pragma once
#include "anim/skeletal/keyframes.h"
#include "platform/os/types.h"
#include "runtime/files/stream.h"
#include "runtime/math/vector.h"

struct SMotion {
    static constexpr int kNameSize = 30;
    static constexpr int kMaxSignals = 15;
    static constexpr int kMaxZones = 10;
    static constexpr int kTransitionRecordSize = 24;

    enum ETransitionType {
        kJump = 1,
        kWaitForEnd = 2,
        kPoseToPose = 3,
        kPoseToMotion = 4,
        kMotionToPose = 5,
        kMotionToMotion = 6,
    };

    struct STransition {
        s32 targetState;  // the desired state for which it is taken
        s32 type;         // ETransitionType
        s32 motion;       // the motion to go to
        float frame;      // -1.0: the controller finds the matching frame
        float duration;   // seconds; 0 or less: no tween
        u8 flag;          // set: the desired state becomes the new motion's state
    };

    struct SSignal {
        s32 frame;
        s32 id;
    };

    char name[kNameSize + 1];
    s32 frameCount;  // frames 0 .. frameCount - 1
    float fps;
    s32 state;
    s32 exitFrame;
    STransition endTransition;
    s32 transitionCount;
    STransition* transitions;  // owned
    s32 signalCount;
    SSignal signals[kMaxSignals];
    s32 zoneCount;
    s32 zones[kMaxZones];

    SMotion();
    virtual ~SMotion();
    SMotion(const SMotion&) = delete;
    SMotion& operator=(const SMotion&) = delete;

    // Releases the transitions and zeroes the counts.
    virtual void freeMemory();
    // Reads the record's timing, transitions, signals and zones from a
    // skeleton file named file; a count above its capacity or a short read is
    // fatal naming the file.
    virtual void loadStreamBinary(CInStream& in, const char* file);
};

class CSkeletalAnimation : public SMotion {
public:
    static constexpr int kMaxTracks = 120;

    void* keyBlock;  // owned: every key of the motion
    int keyBlockSize;
    s32 trackCount;
    SKeyFrameList rotation[kMaxTracks];
    SKeyFrameList scale[kMaxTracks];
    SKeyFrameList origin[kMaxTracks];
    SKeyFrameList displacement;
    // Keys of each kind, as the file's totals gave them (memory report).
    s32 rotationKeyCount;
    s32 vectorKeyCount;

    CSkeletalAnimation();
    ~CSkeletalAnimation() override;

    // Also releases the key block and empties every list.
    void freeMemory() override;
    // Reads the whole motion record, key block and lists included. Every
    // list is checked against the end of the key block as it is carved; a
    // count past a capacity or past the block is fatal naming the file.
    void loadStreamBinary(CInStream& in, const char* file) override;
    // The bytes of the record, its keys included (memory report).
    int getMemoryUsage() const;
};

// The state table and the motions of a skeleton.
class CMotionList {
public:
    static constexpr int kMaxStates = 400;
    static constexpr int kStateNameSize = 30;

    s32 stateCount;
    char stateNames[kMaxStates][kStateNameSize + 1];

    CMotionList();
    virtual ~CMotionList();
    // Empties the state table.
    virtual void freeMemory();
    virtual int getMotionCount() const = 0;
    // Motion i; fatal outside 0..count-1.
    virtual const SMotion* motion(int i) const = 0;

    // First case-insensitive match, or -1; with fatal set a miss is fatal
    // "Can't find state "%s" in motion list" / "Can't find motion ...".
    int findStateByName(const char* name, bool fatal) const;
    int findMotionByName(const char* name, bool fatal) const;
    // The name of a state, or "?" for an index outside the table.
    const char* stateName(int state) const;

    // The one or two motion frames that make up a requested frame, so that a
    // pose sampled past a motion's last frame blends into the motion its end
    // jump leads to. Fatal for a motion outside the list.
    void computeFrameTween(int motion, float frame, int* motionA, float* frameA, int* motionB, float* frameB,
                           float* blend) const;
};
