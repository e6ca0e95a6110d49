// What the animation layer asks of the layers below and above it.
#include "system/wiring/wiring.h"

#include "anim/motion/motionctrl.h"
#include "anim/rigid/box.h"
#include "anim/model/instance.h"
#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "effects/fire/fire.h"
#include "effects/gore/gore.h"
#include "effects/rubbish/rubbish.h"
#include "anim/softbody/sblevel.h"
#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/views/gameview.h"
#include "render/gx/gx_backend.h"
#include "render/model/modelinstance.h"
#include "render/texture/gxtexstore.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/discread.h"
#include "runtime/input/rumble.h"
#include "runtime/input/slew.h"
#include "runtime/memory/aram.h"
#include "runtime/movie/movie.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "system/screens/disc_status_screen.h"
#include "system/screens/fatal_screen.h"
#include "world/actor/actor.h"
#include "world/actor/archive.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"
#include "world/mirror/mirror.h"
#include "objects/glass/glass.h"
#include "world/scene/scenepasses.h"
#include "world/scene/vorakset.h"
#include "world/water/wateractor.h"
#include "world/weather/weather.h"
#include "frontend/loading/levelindicator.h"
#include "game/views/gameview.h"

namespace {

// The soft body's level queries: the triangles the level's collision finds
// in a sphere, and the moving sphere of a collision record against one of
// them.
int findLevelTrisInSphere(const CVector& centre, float radius, SSoftBodyTri* tris, int max,
                          const CCharacter* ignore) {
    constexpr int kMaxFound = 256;
    static SCollisionTri found[kMaxFound];
    if (max <= 0) return 0;
    CCollisionInfo q;
    q.setDefaults();
    q.setupFindTrisInSphere(centre, radius, found, max < kMaxFound ? max : kMaxFound);
    if (ignore) q.ignoreActor(const_cast<CCharacter*>(ignore));
    gPortalSet->collisionDetection(q);
    for (int i = 0; i < q.foundCount; ++i) {
        tris[i].corner[0] = found[i].v0;
        tris[i].corner[1] = found[i].v1;
        tris[i].corner[2] = found[i].v2;
        tris[i].computeNormal();
    }
    return q.foundCount;
}
bool movingSphereHitsLevelTriangle(const CVector& start, float radius, const CVector& delta, const SSoftBodyTri& tri,
                                   float* t, CVector* normal) {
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

}  // namespace

void wireAnim() {
    setSoftBodyLevelHooks({findLevelTrisInSphere, movingSphereHitsLevelTriangle});
}
