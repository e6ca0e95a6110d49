// The way point: a named place for scripts to find.
#include "objects/waypoint/waypoint.h"

#include <new>

#include "runtime/math/bbox.h"

ACTOR_TYPE_DEFINE(CWayPoint, CVorakActor, 3);

CWayPoint::CWayPoint() {
    collisionOff = 1;
    neverProcess = 1;
}

bool CWayPoint::renderTransparent() { return false; }

void CWayPoint::archive() {
    // TODO: placeholder: records before version 3 were written as trigger
    // records; they are read through the trigger's archive once the trigger
    // is built.
    CVorakActor::archive();
}

bool CWayPoint::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    renderOpaque = 0;
    renderTransparentFlag = 0;
    collisionOff = 1;
    neverProcess = 1;
    CBoundingBox3D box;
    box.min = CVector(-0.5f, 0.0f, -0.5f);
    box.max = CVector(0.5f, 1.0f, 0.5f);
    setBoundingBox(box);
    return true;
}
