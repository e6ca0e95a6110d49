// Key frames and bone poses: the sparse key lists of a motion's tracks, their
// sampling at any real-valued frame, and the pose of one bone relative to its
// parent, with the blend of two poses.
//
// A list holds only the frames at which a value changes its course; any frame
// between two keys is interpolated (slerp for rotations, linear for vectors),
// and frames before the first or after the last key hold that key's value.
// Rotation keys store three 16-bit angles (a full turn is 65536), decoded
// through tables of half-angle sines and cosines rather than trigonometric
// calls, because every pose evaluation of every character samples them.
#pragma once
#include "platform/os/types.h"
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"

// One bone's pose relative to its parent bone. The constructor leaves the
// fields unset.
struct SPoseBone {
    CQuat orientation;
    CVector scale;
    CVector origin;
};

// The scale and origin of the home pose: (1, 1, 1) and (0, 0, 0).
extern const CVector kHomePoseBoneScale;
extern const CVector kHomePoseBonePos;

// Sets pose to the home pose: identity orientation, kHomePoseBoneScale and
// the given origin. Cannot fail.
void setHomePose(SPoseBone* pose, const CVector& origin);

// out = the blend of a and b by t (0 gives a): origins and scales linearly,
// orientations by slerp. out may be a. Cannot fail.
void tweenBonePose(const SPoseBone& a, const SPoseBone& b, SPoseBone* out, float t);

enum EKeyFrameType { KEYFRAME_VECTOR = 0, KEYFRAME_ROTATION = 1 };

// A rotation key as held in memory (8 bytes, the stored size): the frame,
// then pitch (about X), bank (about Z) and heading (about Y) in 1/65536 of a
// turn.
struct SRotationKey {
    s16 frame;
    u16 pitch, bank, heading;
};
static_assert(sizeof(SRotationKey) == 8, "a rotation key is 8 bytes");

// A vector key as held in memory (16 bytes, the stored size).
struct SVectorKey {
    s32 frame;
    float x, y, z;
};
static_assert(sizeof(SVectorKey) == 16, "a vector key is 16 bytes");

// sin and cos of pi * i / 128 for i = 0..128; initSkeletalSystem fills them.
constexpr int kHalfAngleTableSize = 129;
extern float sinTable[kHalfAngleTableSize];
extern float cosTable[kHalfAngleTableSize];
// Fills sinTable and cosTable. Cannot fail.
void fillHalfAngleTables();

// The rotation of a key: heading (Y) x pitch (X) x bank (Z), scalar first.
// Needs the filled tables. Cannot fail.
CQuat decodeRotationKey(const SRotationKey& key);

// A list of keys of one kind, pointing into its motion's key block (not
// owned).
struct SKeyFrameList {
    int count = 0;
    const void* keys = nullptr;

    // The rotation at frame; the identity for an empty list. Cannot fail.
    CQuat quat(float frame) const;
    // The vector at frame; fallback for an empty list. Cannot fail.
    CVector vector(float frame, const CVector& fallback) const;
    void clear() {
        count = 0;
        keys = nullptr;
    }
};
