// The soft body's level queries: a triangle search of the level through the
// animation layer's collision seam, and the moving sphere of a collision
// record against one triangle.
#include "anim/softbody/sblevel.h"

#include "world/imports/worldimports.h"
#include "world/collision/collisioninfo.h"

namespace {

constexpr int kMaxFound = 256;
SCollisionTri found[kMaxFound];

}  // namespace

int findLevelTrisInSphere(const CVector& centre, float radius, SSoftBodyTri* tris, int max,
                          const CVorakActor* ignore) {
    if (max <= 0) return 0;
    CCollisionInfo q;
    q.setDefaults();
    q.setupFindTrisInSphere(centre, radius, found, max < kMaxFound ? max : kMaxFound);
    if (ignore) q.ignoreActor(const_cast<CVorakActor*>(ignore));
    worldImports().levelCollision(q);
    for (int i = 0; i < q.foundCount; ++i) {
        tris[i].corner[0] = found[i].v0;
        tris[i].corner[1] = found[i].v1;
        tris[i].corner[2] = found[i].v2;
        tris[i].computeNormal();
    }
    return q.foundCount;
}

bool movingSphereHitsLevelTriangle(const CVector& start, float radius, const CVector& delta,
                                   const SSoftBodyTri& tri, float* t, CVector* normal) {
    SCollisionTri one;
    one.v0 = tri.corner[0];
    one.v1 = tri.corner[1];
    one.v2 = tri.corner[2];
    one.computeNormal();
    CCollisionInfo q;
    q.setDefaults();
    q.setupMovingSphereForSoftBodySim(start, radius, delta);
    q.intersectT = *t;
    if (!q.intersectTriList(&one, 1) || !(q.intersectT < *t)) return false;
    *t = q.intersectT;
    *normal = q.hitNormal;
    return true;
}
