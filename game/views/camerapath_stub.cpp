// Stand-in of the camera path actor, until the camera paths are built: a
// straight line between the keys.
#include "game/views/camerapath_fwd.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE(CCameraPathActor, CVorakActor, 1);

CCameraPathActor::CCameraPathActor() {
    // TODO: placeholder
    path.count = 2;
    path.looping = 0;
    for (int i = 0; i < 2; ++i) {
        CCameraPath::SKey& k = path.keys[i];
        k.duration = i == 0 ? 1.0f : 0.0f;
        k.position = CVector(0.0f, i == 0 ? 0.0f : 2.0f, 0.0f);
        k.orient = CVector(0.0f, 0.0f, 0.0f);
        k.focalLength = 28.0f;
        k.tension = k.easeIn = k.easeOut = 0.0f;
    }
    path.startTimes[0] = 0.0f;
    path.startTimes[1] = 1.0f;
    path.startTimes[2] = 1.0f;
    neverProcess = 1;
}

void CCameraPathActor::evalCamera(float t, CVector* position, CVector* orient, float* focalLength) {
    // TODO: placeholder
    const CCameraPath::SKey& a = path.keys[0];
    const CCameraPath::SKey& b = path.keys[path.count - 1];
    const float total = path.startTimes[path.count];
    float u = total > 0.0f ? t / total : 1.0f;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    *position = a.position + (b.position - a.position) * u;
    *orient = a.orient + (b.orient - a.orient) * u;
    *focalLength = a.focalLength + (b.focalLength - a.focalLength) * u;
}
