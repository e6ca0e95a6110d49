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

bool CPortalSet::collisionDetection(CCollisionInfo& q) {
    // TODO: placeholder
    (void)q;
    return false;
}
