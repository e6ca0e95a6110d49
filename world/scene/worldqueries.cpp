// The world queries actors and effects make through the scene: most go to
// the portal set unchanged; the water height is the scene's own (the level's
// water, else the water actors).
#include "render/facade/mini3d.h"
#include "runtime/math/bbox.h"
#include "world/actor/actor.h"
#include "world/collision/collisioninfo.h"
#include "world/level/pathgraph.h"
#include "world/level/portalset.h"
#include "world/scene/levelpasses.h"
#include "world/scene/vorakset.h"
#include "world/water/wateractor.h"

namespace {
// Answers questions about the world for actors and effects, keeping no state of its own.
// Collision, damage, actor, patrol and path queries hand their arguments to gPortalSet and return
// what it returns, so that pointer must be set before a call. The two box queries go to CMini3D
// instead. Only the water height is worked out here, from the level's water or from the list of
// water actors.
constexpr float kWaterBelow = 100.0f;  // a water actor's box reaches this far down
constexpr float kWaterAbove = 5.0f;    // and this far up
}  // namespace

bool CVorakSet::collisionDetection(CCollisionInfo& q) { return gPortalSet->collisionDetection(q); }

int CVorakSet::damageWorld(CCollisionInfo& q, const SDamageInfo& damage,
                           bool (*filter)(const CCollisionInfo&, SDamageInfo*, void*), void* context) {
    return gPortalSet->damageWorld(q, damage, filter, context);
}

int CVorakSet::damageActors(CCollisionInfo& q, SDamageInfo& damage) { return gPortalSet->damageActors(q, damage); }

int CVorakSet::findActorsInVicinity(const CVector& p, float radius, CVorakActor** out, int max,
                                    const char* typeExpression) {
    return gPortalSet->findActorsInVicinity(p, radius, out, max, typeExpression);
}

void CVorakSet::buildPatrolList(CVector* out, const char* pattern, int max, int typeMask) {
    gPortalSet->buildPatrolList(out, pattern, max, typeMask);
}

SPathCell* CVorakSet::findClosestPathPointOfThisType(const CVector& p, EPathPointType type, int key, float minDist,
                                                     float maxDist, float a, float b) {
    return gPortalSet->findClosestPathPointOfThisType(p, type, key, minDist, maxDist, a, b);
}

// The corners are passed on as they stand. A caller whose box is relative to itself sets its
// transform first, as CWaterActor::renderTransparent does with instance().
bool CVorakSet::isBoxVisible(const CBoundingBox3D& box) { return CMini3D::setClippingWithFog(box.min, box.max) != 0; }

float CVorakSet::calcBoxPixelHeight(const CBoundingBox3D& box) {
    float centre[3] = {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                       (box.min.z + box.max.z) * 0.5f};
    return CMini3D::getPixelHeight(box.max.y - box.min.y, centre);
}

// Level water, when enabled, answers for every point and the water actors are not asked. Otherwise
// the first actor in list order whose widened box holds p wins, even if a later one lies higher.
float CVorakSet::getWaterHeight(const CVector& p) {
    if (gPortalSet->waterEnabled) return levelWaterHeight(p);
    const int count = waterActorCount < kMaxWaterActors ? waterActorCount : kMaxWaterActors;
    for (int i = 0; i < count; ++i) {
        const CWaterActor* water = waterActorList[i];
        if (!water) continue;
        // The box is relative to the actor, so p is turned into the actor's frame before the test.
        // With a box from y -0.1 to 0.2, local heights from -100.1 to 5.2 count as in the water.
        const CVector local = water->dirMat.xformI2B(p - water->location.pos());
        const CVector lo = water->boundingBox.min - CVector(0.0f, kWaterBelow, 0.0f);
        const CVector hi = water->boundingBox.max + CVector(0.0f, kWaterAbove, 0.0f);
        if (local.x < lo.x || local.x > hi.x || local.y < lo.y || local.y > hi.y || local.z < lo.z || local.z > hi.z)
            continue;
        // The height is taken on the box's top face straight above or below p in the actor's
        // frame, so a tilted actor gives a sloping surface. Its waves are not included.
        const CVector top(local.x, water->boundingBox.max.y, local.z);
        return water->location.y + water->dirMat.xformB2I(top).y;
    }
    return kNoWaterHeight;
}
