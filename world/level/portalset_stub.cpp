// Stand-in bodies of the portal set, until the level's world is built.
#include "world/level/portalset.h"

CPortalSet thePortalSet;
CPortalSet* gPortalSet = &thePortalSet;

void CPortalSet::init() {
    // TODO: placeholder
}

void CPortalSet::kill() {
    // TODO: placeholder
}

void CPortalSet::putActorIntoBsp(CVorakActor* actor) {
    // TODO: placeholder
    (void)actor;
}

bool CPortalSet::isActorVisible(CVorakActor* actor) {
    // TODO: placeholder
    (void)actor;
    return false;
}

int CPortalSet::findRoomForPoint(const CVector& point) {
    // TODO: placeholder
    (void)point;
    return -1;
}

const char* CPortalSet::getRoomName(int index) {
    // TODO: placeholder
    (void)index;
    return nullptr;
}

const char* CPortalSet::getViewRoomName() {
    // TODO: placeholder
    return "(Outside all rooms)";
}

bool CPortalSet::collisionDetection(CCollisionInfo& q) {
    // TODO: placeholder
    (void)q;
    return false;
}
