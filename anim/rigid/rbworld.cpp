// The rigid bodies' collision query, bound to the level by default.
#include "anim/rigid/rbworld.h"

#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"

namespace {

bool levelCollision(CCollisionInfo& q) { return gPortalSet->collisionDetection(q); }

SRigidBodyWorldHooks gHooks = {levelCollision};

}  // namespace

void setRigidBodyWorldHooks(const SRigidBodyWorldHooks& hooks) { gHooks = hooks; }

const SRigidBodyWorldHooks& rigidBodyWorldHooks() { return gHooks; }

bool rigidBodyCollisionDetection(CCollisionInfo& q) { return gHooks.collisionDetection && gHooks.collisionDetection(q); }
