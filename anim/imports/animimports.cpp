// The animation layer's import record (see animimports.h).
#include "anim/imports/animimports.h"

#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"

namespace {
SAnimImports imports;
}  // namespace

bool levelCollisionDetection(CCollisionInfo& q) { return gPortalSet->collisionDetection(q); }

const SAnimImports& animImports() { return imports; }
void setAnimImports(const SAnimImports& record) { imports = record; }
