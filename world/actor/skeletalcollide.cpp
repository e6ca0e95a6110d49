// CVorakActor::collideWithMySkeletalModel: a collision query against the
// actor's posed skinned model. Rays and still spheres ask the model for its
// own approximate answer (trace and distance); every other kind meets the
// boxes of the shown, boned parts as triangles in the world. The model is
// the animation system's, reached through the world's import record.
#include "world/actor/actor.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

namespace {

// A model holds at most this many parts (the instance's part flags).
constexpr int kMaxModelParts = 100;

// The twelve triangles of a box by corner index (bit 0: max x, bit 1: max
// y, bit 2: max z), each wound so that its normal faces out of the box.
constexpr int kBoxTriangles[12][3] = {
    {0, 4, 6}, {0, 6, 2},  // -x
    {1, 3, 7}, {1, 7, 5},  // +x
    {0, 1, 5}, {0, 5, 4},  // -y
    {2, 6, 7}, {2, 7, 3},  // +y
    {0, 2, 3}, {0, 3, 1},  // -z
    {4, 5, 7}, {4, 7, 6},  // +z
};

}  // namespace

bool CVorakActor::collideWithMySkeletalModel(CCollisionInfo& q, const CDeformableModelInstance& model) {
    const SWorldImports& h = worldImports();
    CBoundingBox3D box;
    if (!h.modelBox(model, &box)) return false;
    CCollisionInfo local;
    q.instance(location.pos(), dirMat, &local);
    if (local.trivialRejectBox(box)) return false;

    if (local.kind == kCollisionRay) {
        const float t = h.modelRayTrace(model, local.rayStart, local.rayEnd);
        if (!(t >= 0.0f && t <= 1.0f && t < local.intersectT)) return false;
        local.updateIntersectT(t);
    } else if (local.kind == kCollisionSphere) {
        if (!(local.radius > 0.0f)) return false;
        CVector closest = local.center;
        const float t = h.modelDistanceToPoint(model, local.center, &closest) / local.radius;
        if (!(t < local.intersectT && t <= 1.0f)) return false;
        local.updateIntersectT(t);
        local.hitPoint = closest;
    } else {
        // The parts' boxes, posed and placed in the world, against q itself.
        int count = h.modelPartCount(model);
        if (count > kMaxModelParts) count = kMaxModelParts;
        bool hit = false;
        for (int p = 0; p < count; ++p) {
            if (!h.modelPartShown(model, p)) continue;
            CBoundingBox3D partBox;
            int bone = -1;
            h.modelPart(model, p, &partBox, &bone);
            if (bone < 0) continue;
            const CXForm m = h.modelBoneMatrix(model, bone);
            CVector corners[8];
            for (int c = 0; c < 8; ++c) {
                const CVector inBone((c & 1) ? partBox.max.x : partBox.min.x, (c & 2) ? partBox.max.y : partBox.min.y,
                                     (c & 4) ? partBox.max.z : partBox.min.z);
                corners[c] = location.pos() + dirMat.xformB2I(inBone * m);
            }
            for (const auto& tri : kBoxTriangles) {
                if (!q.intersectTriangle(corners[tri[0]], corners[tri[1]], corners[tri[2]])) continue;
                hit = true;
                q.hitPart = p;
                if (q.stopAtFirstHit) return true;
            }
        }
        return hit;
    }

    int part = -1, lod = -1, face = -1;
    h.modelIntersection(&part, &lod, &face);
    local.hitPart = part;
    local.hitLod = lod;
    local.hitFaceIndex = face;
    q.instanceRestore(location.pos(), dirMat, local);
    q.hitLod = local.hitLod;
    return true;
}
