// Stand-in bodies of the scene's rendering and world queries, until the
// scene is built: rendering only hands the camera to the renderer, the
// queries see the level alone and there is no water.
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

void CVorakSet::render() {
    // TODO: placeholder
    setCameraView();
}

bool CVorakSet::collisionDetection(CCollisionInfo& q) {
    // TODO: placeholder (the scene's own actors come with the scene)
    return gPortalSet->collisionDetection(q);
}

float CVorakSet::getWaterHeight(const CVector& p) {
    // TODO: placeholder
    (void)p;
    return kNoWaterHeight;
}
