/*
 * Samples sparse key lists at any frame and sets up or blends the bone poses built from such
 * values. SKeyFrameList::quat and SKeyFrameList::vector answer empty and single-key lists at once;
 * otherwise bracket finds the neighbouring keys and the two values are interpolated. Rotation keys
 * first pass through decodeRotationKey, which reads the shared sine and cosine tables.
 * fillHalfAngleTables must therefore run before any rotation is sampled: until then the tables
 * hold zeros and every key decodes to a zero quaternion.
 */
#include "anim/skeletal/keyframes.h"

#include <cmath>

#include "runtime/math/xform.h"

const CVector kHomePoseBoneScale(1.0f, 1.0f, 1.0f);
const CVector kHomePoseBonePos(0.0f, 0.0f, 0.0f);

float sinTable[kHalfAngleTableSize];
float cosTable[kHalfAngleTableSize];

void fillHalfAngleTables() {
    for (int i = 0; i < kHalfAngleTableSize; ++i) {
        // The 128 steps span half angles from 0 to pi, a full turn of the whole angle. The extra
        // last entry gives index 127 a right-hand neighbour to interpolate towards.
        const double a = 3.14159265358979323846 * double(i) / 128.0;
        sinTable[i] = float(std::sin(a));
        cosTable[i] = float(std::cos(a));
    }
}

void setHomePose(SPoseBone* pose, const CVector& origin) {
    pose->orientation.identity();
    pose->scale = kHomePoseBoneScale;
    pose->origin = origin;
}

void tweenBonePose(const SPoseBone& a, const SPoseBone& b, SPoseBone* out, float t) {
    const float u = 1.0f - t;
    // Each field of out is written only after the same field of a and b has been read, which is
    // what allows out to be a.
    out->origin = CVector(a.origin.x * u + b.origin.x * t, a.origin.y * u + b.origin.y * t,
                          a.origin.z * u + b.origin.z * t);
    out->orientation = slerp(a.orientation, b.orientation, t);
    out->scale = CVector(a.scale.x * u + b.scale.x * t, a.scale.y * u + b.scale.y * t,
                         a.scale.z * u + b.scale.z * t);
}

namespace {

// The sine and cosine of half of a 16-bit angle, interpolated in the tables.
inline void halfAngle(u16 a, float* s, float* c) {
    // The top seven bits pick the table entry, the next eight the fraction, and the lowest bit is
    // dropped. For 16640, i is 32 and f is 128 / 256 = 0.5.
    const int i = a >> 9;
    const float f = float((a >> 1) & 255) / 256.0f;
    *s = sinTable[i] + f * (sinTable[i + 1] - sinTable[i]);
    *c = cosTable[i] + f * (cosTable[i + 1] - cosTable[i]);
}

inline CVector vectorOf(const SVectorKey& k) { return CVector(k.x, k.y, k.z); }

// The pair of keys around frame: lo == hi when frame lies on or outside an
// end key or on a key of its own; otherwise the two keys and the fraction.
template <typename Key>
void bracket(const Key* keys, int count, float frame, int* lo, int* hi, float* t) {
    // A binary search over keys in ascending frame order; count must be at least 1. With keys at
    // 0, 10, 20 and 30 and frame 12.5, mid 1 raises l to 1, mid 2 lowers h to 2, and t is 2.5 / 10
    // = 0.25.
    const float fi = std::floor(frame);
    int l = 0, h = count - 1;
    while (l < h - 1) {
        const int mid = (l + h) / 2;
        const float k = float(keys[mid].frame);
        if (k < fi) {
            l = mid;
        } else if (k > fi) {
            h = mid;
        } else {
            // A key lies on the whole part of frame, so the pair starts there. mid is below h, so
            // mid + 1 is still a valid index.
            l = mid;
            h = mid + 1;
            break;
        }
    }
    // These two tests clamp to the end keys, and they leave the last branch only frames strictly
    // between two keys, so its divisor is not zero.
    if (frame <= float(keys[l].frame)) {
        *lo = *hi = l;
        *t = 0.0f;
    } else if (frame >= float(keys[h].frame)) {
        *lo = *hi = h;
        *t = 0.0f;
    } else {
        *lo = l;
        *hi = h;
        *t = (frame - float(keys[l].frame)) / (float(keys[h].frame) - float(keys[l].frame));
    }
}

}  // namespace

CQuat decodeRotationKey(const SRotationKey& key) {
    float s1, c1, s2, c2, s3, c3;
    halfAngle(key.pitch, &s1, &c1);
    halfAngle(key.bank, &s2, &c2);
    halfAngle(key.heading, &s3, &c3);
    // With a pitch of 32768 and the other angles 0, s1 is 1 and c1 about 0, which gives about (0,
    // 1, 0, 0), a half turn about X.
    return CQuat(c1 * c2 * c3 + s1 * s2 * s3, s1 * c2 * c3 + c1 * s2 * s3, c1 * c2 * s3 - s1 * s2 * c3,
                 c1 * s2 * c3 - s1 * c2 * s3);
}

CQuat SKeyFrameList::quat(float frame) const {
    if (count <= 0) return quatIdentity;
    const SRotationKey* k = static_cast<const SRotationKey*>(keys);
    if (count == 1) return decodeRotationKey(k[0]);
    int lo, hi;
    float t;
    bracket(k, count, frame, &lo, &hi, &t);
    if (lo == hi) return decodeRotationKey(k[lo]);
    return slerp(decodeRotationKey(k[lo]), decodeRotationKey(k[hi]), t);
}

CVector SKeyFrameList::vector(float frame, const CVector& fallback) const {
    if (count <= 0) return fallback;
    const SVectorKey* k = static_cast<const SVectorKey*>(keys);
    if (count == 1) return vectorOf(k[0]);
    int lo, hi;
    float t;
    bracket(k, count, frame, &lo, &hi, &t);
    if (lo == hi) return vectorOf(k[lo]);
    const float u = 1.0f - t;
    return CVector(k[lo].x * u + k[hi].x * t, k[lo].y * u + k[hi].y * t, k[lo].z * u + k[hi].z * t);
}
