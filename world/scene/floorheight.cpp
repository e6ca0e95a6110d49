// The floor under a point: the scene's floor probe through the world.
#include "runtime/math/vector.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace {
constexpr float kProbeRise = 2.0f;   // the probe starts this far above the point
constexpr float kProbeDrop = 100.0f;  // and falls this far
constexpr int kPurposeFloor = 8;
}  // namespace

float CVorakSet::getFloorHeight(const CVector& p, float radius, CCollisionInfo* info) {
    const CVector s(p.x, p.y + kProbeRise, p.z);
    CCollisionInfo q;
    if (info) q = *info;
    if (radius > 0.0f) {
        // A square of half-size radius, facing down, falling 100 units.
        q.kind = kCollisionMovingMesh;
        q.meshPointCount = 4;
        q.meshPoints[0] = CVector(s.x - radius, s.y, s.z - radius);
        q.meshPoints[1] = CVector(s.x + radius, s.y, s.z - radius);
        q.meshPoints[2] = CVector(s.x + radius, s.y, s.z + radius);
        q.meshPoints[3] = CVector(s.x - radius, s.y, s.z + radius);
        q.meshFaceCount = 2;
        const int faces[2][3] = {{0, 1, 3}, {1, 2, 3}};
        for (int k = 0; k < 2; ++k) {
            q.meshFaces[k].index0 = faces[k][0];
            q.meshFaces[k].index1 = faces[k][1];
            q.meshFaces[k].index2 = faces[k][2];
        }
        q.meshMotion = CVector(0.0f, -kProbeDrop, 0.0f);
        q.precomputeMesh();
        q.purpose = kPurposeFloor;
    } else {
        q.setupRay(s, CVector(s.x, s.y - kProbeDrop, s.z));
    }
    float height = s.y - kProbeDrop;
    if (gPortalSet->collisionDetection(q)) {
        height = s.y - kProbeDrop * q.intersectT;
        if (q.hitGroundType == 0) q.hitGroundType = defaultGroundType;
    }
    if (info) *info = q;
    return height;
}
