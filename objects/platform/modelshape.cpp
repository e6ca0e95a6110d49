/*
 * Shared drawing and collision for actors that are a single model: one function draws it if the
 * actor's box is in view, the other tests a query against it and reports the ground type.
 */
#include "objects/platform/modelshape.h"

#include "render/model/model.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

bool drawActorModel(CVorakActor& actor, const CModelInstance& model) {
    actor.instance();
    const bool visible = gSet->isBoxVisible(actor.boundingBox);
    if (visible && model.getModelPtr()) model.render(nullptr);
    actor.instanceRestore();
    if (visible && gSet->getShadowRenderMode() == 0) actor.updateLastFrameNumberVisible();
    return visible;
}

bool collideWithActorModel(CVorakActor& actor, const CModelInstance& model, CCollisionInfo& q, int groundType) {
    const CModel* m = model.getModelPtr();
    bool hit = false;
    if (m && m->collisionPartCount > 0) {
        // Collision parts are numbered after the ordinary ones: with partCount 3 and two of them,
        // parts 3 and 4 are tested. A hit does not end the loop, so the query meets every part.
        for (int i = 0; i < m->collisionPartCount; ++i)
            if (actor.collideWithMyCollisionMesh(q, m->getCollisionPart(m->partCount + i))) hit = true;
    } else {
        hit = actor.collideWithMyBoundingBox(q);
    }
    if (!hit) return false;
    q.hitGroundType = groundType;
    return true;
}
