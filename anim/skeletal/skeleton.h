// Skeletons: the shared, read-only description of a character's bones
// together with its motion list (named states and motions with their
// key-frame tracks), loaded from skeleton files (".skb" on disc, always named
// ".skl") or from '_skl' package chunks, and kept by a manager of 10 entries
// for the life of a mission. Skinned models and their instances hold plain
// pointers to the skeletons they use.
#pragma once
#include "anim/motion/motion.h"
#include "platform/os/types.h"
#include "runtime/files/stream.h"

class CSkeleton : public CMotionList {
public:
    static constexpr int kVersion = 2;
    static constexpr int kNameSize = 80;
    static constexpr int kMaxBones = 120;
    static constexpr int kBoneNameSize = 32;
    static constexpr int kBoneRecordSize = 36;

    struct SBone {
        char name[kBoneNameSize + 1];
        s32 parent;  // negative for a root; parents come before their children
    };

    char name[kNameSize];
    s32 boneCount;
    SBone bones[kMaxBones];
    s32 motionCount;
    CSkeletalAnimation* motions;  // owned, motionCount of them

    CSkeleton();
    ~CSkeleton() override;

    // Empties the state table, the bones and the motions.
    void freeMemory() override;
    int getMotionCount() const override { return motionCount; }
    // Motion i; fatal "CSkeleton::motion - invalid index %d, count=%d
    // skeleton=%s" outside 0..count-1.
    const CSkeletalAnimation* motion(int i) const override;

    // Reads a skeleton file (version 2) and names the skeleton name with its
    // extension changed to ".skl". A bad version, a count past its capacity,
    // a parent that does not come before its bone, a list past the end of its
    // key block or a short read is fatal naming the file.
    void loadStreamBinary(CInStream& in, const char* name);
    // The index of the first bone of that name (case-insensitive), or -1;
    // with fatal non-zero a miss is fatal "Can't find bone %s in skeleton %s!".
    int findBoneByName(const char* name, int fatal) const;
    // The bytes of the skeleton and its motions (memory report).
    int getMemoryUsage() const;
};

constexpr int kSkeletonManagerSize = 10;
extern CSkeleton* skeletonList[kSkeletonManagerSize];

// The skeleton named name (its extension is taken as ".skl"): a loaded one of
// the same base name, or one loaded from folder "data" with extension ".skb"
// into the first free slot. Fatal when the file cannot be opened, when no
// slot is free or when memory runs out.
CSkeleton* getSkeleton(const char* name);
// The loaded skeleton of that name (case-insensitive, base names compared,
// the extension ignored), or null.
CSkeleton* findLoadedSkeleton(const char* name);
