// The waypoint: its old records read through a temporary trigger.
#include "objects/waypoint/waypoint.h"

#include "objects/trigger/trigger.h"
#include "runtime/base/gtfo.h"

ACTOR_TYPE_DEFINE(CWayPoint, CVorakActor, 3);

namespace {
constexpr int kTriggerRecordBelow = 3;
constexpr int kAdjacencyVersion = 2;
}  // namespace

CWayPoint::CWayPoint() {
    collisionOff = 1;
    neverProcess = 1;
}

void CWayPoint::archive() {
    if (fileVersion >= kTriggerRecordBelow || archiveMode != 1) {
        CVorakActor::archive();
        return;
    }
    // The record is a trigger's, read by a trigger of our own making, which
    // the registry's create function gives like any mission actor.
    CVorakActor* old = CTrigger::registryEntry.createFunc();
    if (!old) GTFO("CWayPoint - out of memory for the old record");
    old->archive();
    location = old->location;
    orient = old->orient;
    deleteActor(old);
    if (fileVersion == kAdjacencyVersion) {
        int count = 0;
        archiveInt(&count, "adjCount");
        if (count < 0) archivePropertyError("adjCount", "int");
        for (int i = 0; i < count; ++i) {
            CVorakActor* dropped = nullptr;
            archiveActorPtr(&dropped, "adjacent");
        }
    }
}

bool CWayPoint::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    renderOpaque = 0;
    renderTransparentFlag = 0;
    collisionOff = 1;
    neverProcess = 1;
    CBoundingBox3D box;
    box.min = CVector(-0.5f, 0, -0.5f);
    box.max = CVector(0.5f, 1.0f, 0.5f);
    setBoundingBox(box);
    return true;
}
