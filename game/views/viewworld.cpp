// The game views' world: the scene's queries by default, or a test's own.
#include "game/views/viewworld.h"

#include "world/scene/vorakset.h"

// The portal set's parts of the view's world (viewworld_stub.cpp).
void portalSetCameraJump();
int portalSetVisibleRooms(int* rooms, int max);
void portalSetRenderCounters(int* counters);

namespace {
bool sceneCollisionDetection(CCollisionInfo& q) { return gSet->collisionDetection(q); }
float sceneWaterHeight(const CVector& p) { return gSet->getWaterHeight(p); }

SGameViewWorldHooks gHooks = {sceneCollisionDetection, sceneWaterHeight, portalSetCameraJump,
                              portalSetVisibleRooms, portalSetRenderCounters};
}  // namespace

void setGameViewWorldHooks(const SGameViewWorldHooks& hooks) { gHooks = hooks; }
const SGameViewWorldHooks& gameViewWorldHooks() { return gHooks; }

SGameViewWorldHooks defaultGameViewWorldHooks() {
    return {sceneCollisionDetection, sceneWaterHeight, portalSetCameraJump, portalSetVisibleRooms,
            portalSetRenderCounters};
}
