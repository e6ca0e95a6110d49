// What the game views use of the camera paths: the camera path actor, its
// path's total duration (startTimes[count]) and evalCamera. Until the camera
// paths are built this holds a stand-in of the actor whose fresh path has
// two keys, rising from the origin to (0, 2, 0) over one second with focal
// length 28.
#pragma once
#include "runtime/math/vector.h"
#include "world/actor/actor.h"

constexpr int kCameraPathMaxKeys = 40;

class CCameraPath {
public:
    struct SKey {
        float duration;
        CVector position;
        CVector orient;
        float focalLength;
        float tension;
        float easeIn;
        float easeOut;
    };
    int count;
    SKey keys[kCameraPathMaxKeys];
    int looping;
    // startTimes[i]: the sum of the durations of keys 0 to i-1;
    // startTimes[count]: the total duration.
    float startTimes[kCameraPathMaxKeys + 1];
};

class CCameraPathActor : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CCameraPath path;

    CCameraPathActor();
    // The camera at time t on the path (clamped to the path).
    void evalCamera(float t, CVector* position, CVector* orient, float* focalLength);
};
