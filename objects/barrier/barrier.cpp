// The barrier: its box and whom it holds.
#include "objects/barrier/barrier.h"

#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Stops movement queries with a box built at setup from the stored size, letting pass those made
// for an actor outside the class expression.
ACTOR_TYPE_DEFINE(CBarrier, CVorakActor, 3);

namespace {
constexpr int kPurposeMovement = 0;
constexpr int kPurposeAny = 7;
constexpr float kSlack = 0.1f;
}  // namespace

void CBarrier::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveVector(&size, "size");
    if (v >= 2) archiveString(effectClassNameList, "effectClassNameList");
    // Version 2 records carry one more key, which is read into a local and dropped.
    if (v == 2) {
        int dropped = 0;
        archiveInt(&dropped, "addToPathGrid");
    }
}

bool CBarrier::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    renderOpaque = 0;
    renderTransparentFlag = 0;
    CBoundingBox3D box;
    // The box is centred on the actor in x and z but rises from its origin: size 5 gives -2.5 to
    // 2.5 sideways and -0.1 to 5.1 in height.
    box.min = CVector(-size.x / 2, -kSlack, -size.z / 2);
    box.max = CVector(size.x / 2, size.y + kSlack, size.z / 2);
    setBoundingBox(box);
    return true;
}

bool CBarrier::collideWithMe(CCollisionInfo& q) {
    if (q.purpose != kPurposeMovement && q.purpose != kPurposeAny) return false;
    // gSimActor is the actor whose process the scene runs: the one moving.
    if (effectClassNameList[0] && gSimActor && !gSimActor->isOfType(effectClassNameList)) return false;
    return collideWithMyBoundingBox(q);
}
