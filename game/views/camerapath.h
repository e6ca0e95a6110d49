// Camera paths: a timed sequence of up to 40 keys, each a camera position,
// orientation (pitch, heading, bank in radians) and lens focal length with
// its shaping values. Evaluating a path at a time gives a smooth camera: a
// cardinal spline through the keys (the tension blended along the segment),
// the segment's time warped by the keys' ease values, the angles taken the
// short way round and the focal length blended in logarithmic space.
//
// Paths are placed in levels as CCameraPathActor actors and read from the
// mission file through the property archive. A game view plays one for a
// cinematic camera; moving platforms follow one and take its velocity. The
// time on a path belongs to whoever plays it.
#pragma once
#include "runtime/math/vector.h"
#include "world/actor/actor.h"

class CCollisionInfo;
class CStrList;

constexpr int kCameraPathMaxKeys = 40;
constexpr float kCameraPathDefaultFocalLength = 28.0f;

class CCameraPath {
public:
    struct SKey {
        float duration;  // seconds to the next key; the last one adds to the total
        CVector position;
        CVector orient;  // pitch, heading, bank
        float focalLength;  // above 0
        float tension;      // 0 Catmull-Rom, 1 a straight blend
        float easeIn;       // 0 no easing; sets the arrival slope exp(-easeIn)
        float easeOut;      // the same for the departure
        SKey() {}           // nothing set
        // Duration 1, position and orientation zero, focal length 28, no
        // tension and no easing.
        void setDefault();
    };

    int count;  // keys in use, 0 to 40
    SKey keys[kCameraPathMaxKeys];
    int looping;  // 0: time is clamped to the path; else it wraps round
    float startTimes[kCameraPathMaxKeys + 1];  // [count] is the total
    float logFocal[kCameraPathMaxKeys];

    // No keys, not looping. Cannot fail.
    CCameraPath();

    // Appends a default key; false (the path unchanged) when it holds 40.
    bool addDefaultKey();
    // Rebuilds the start times and the logarithms from the keys; after
    // every change of a key or of the count.
    void rebuildTables();
    float getTotalTime() const { return startTimes[count]; }

    // The camera at time t: position, orient, focalLength and tension of
    // out. No keys give the default key, one key or a path without length
    // key 0 whole, as does a segment whose first key has no duration. Never
    // fails.
    void eval(float t, SKey* out) const;
    // The position's change over the 0.05 seconds after t, per second.
    CVector getVelocity(float t) const;
};

// A camera path placed in a level. It never collides, is never processed
// and draws nothing; its set-up puts it at the centre of its keys.
class CCameraPathActor : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CCameraPath path;

    // Two keys: the default one and one of no duration at (0, 2, 0), so a
    // fresh path lasts 1 second and rises 2 units.
    CCameraPathActor();
    ~CCameraPathActor() override;

    bool collideWithMe(CCollisionInfo& q) override;
    // The base properties, then "keyCount" and each key's seven values. A
    // count outside 0..40 and a focal length that is not above 0 are fatal.
    void archive() override;
    // Moves the actor to the centre of its keys (the keys stay where they
    // are), then the base set-up; false when that fails.
    bool setup(char* errorText, CStrList& cacheList) override;

    // The path's camera at time t.
    void evalCamera(float t, CVector* position, CVector* orient, float* focalLength);
};

CVorakActor* CCameraPathActorCreateFunc();
