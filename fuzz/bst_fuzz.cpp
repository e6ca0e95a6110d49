// Fuzz target of the level loader: an input is one level file (".bst"),
// read from memory into the portal set; a level that loads is then asked
// what the game asks of it: rooms of points, a visibility pass from inside
// and outside its rooms, the streaming pass and simulation distances, an
// actor filed and seen, collision queries of several kinds (a line of sight
// among them), area damage, the lights' cone tests and the baked colour of
// vertices, damage to every breaker, switching parts, a reset and the memory
// report.
// Bad input must end in the loader's own fatal report (which returns here
// through the fatal-screen hook, so that one process takes many inputs),
// never in a crash, a hang or a read outside the data.
#include <cstddef>
#include <cstdint>
#include <new>

#include "fuzz/support/fuzz_render.h"
#include "fuzz/support/fuzz_support.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/level/breaker.h"
#include "world/level/portallight.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

// The actor filed into each level: a class of its own with nothing above the
// base actor.
class CFuzzProp : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};
ACTOR_TYPE_DEFINE(CFuzzProp, CVorakActor, 1);

namespace {

constexpr size_t kMaxInput = 1 << 17;
// Filed by each input; it outlives a fatal report, so that the unload after
// one finds it whole.
CFuzzProp* actor;

// A point of the level box: the corners of the box shrunk toward its
// centre by t (0 the centre, 1 the corner itself).
CVector inBox(const CBoundingBox3D& box, int corner, float t) {
    const CVector c = (box.min + box.max) * 0.5f;
    return c + (box.corner(corner) - c) * t;
}

void exercise() {
    CPortalSet& set = *gPortalSet;
    CBoundingBox3D box = set.levelBox;
    if (box.isEmpty()) {
        box.min = CVector(-10, -10, -10);
        box.max = CVector(10, 10, 10);
    }
    const CVector centre = inBox(box, 0, 0.0f);
    for (int c = 0; c < 8; ++c) (void)set.findRoomForPoint(inBox(box, c, 0.5f));

    // Views from the centre and from far outside, through doorways and then
    // taking every room on screen.
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::setFocalLength(18.0f);
    for (int pass = 0; pass < 3; ++pass) {
        set.allRoomsVisible = pass == 2;
        CMini3D::setViewPosition(pass == 1 ? box.min - CVector(100, 100, 100) : centre);
        CMini3D::setViewOrientation(CVector(0.3f, 0.7f * float(pass + 1), 0));
        set.computeVis(nullptr);
    }
    set.allRoomsVisible = 0;
    (void)set.getViewRoomName();
    set.processStreamingGeometry(0, nullptr);
    set.processStreamingGeometry(0, nullptr);
    CVector p = inBox(box, 3, 0.25f);
    (void)set.isPointPotentiallyVisible(p);
    set.resetSimDistances();
    set.updateSimDistancesFromPoint(centre);
    set.updateSimDistancesFromPoint(p);

    // An actor at the centre, filed, seen and listed.
    CBoundingBox3D actorBox;
    actorBox.min = CVector(-2, -2, -2);
    actorBox.max = CVector(2, 2, 2);
    actor->createStatus = kCreateStatusSetUp;
    actor->setPos(&centre, nullptr);
    actor->setBoundingBox(actorBox);
    set.putActorIntoBsp(actor);
    (void)set.isActorVisible(actor);
    static CVorakActor* list[kMaxActorRenderList];
    (void)set.getActorRenderList(list);
    (void)set.findActorsInVicinity(centre, 50, list, 16, nullptr);

    // Collision queries across the level.
    const CVector a = inBox(box, 0, 0.9f), b = inBox(box, 7, 0.9f);
    CCollisionInfo ray;
    ray.setupRay(a, b);
    (void)set.collisionDetection(ray);
    CCollisionInfo sight;
    sight.purpose = 1;
    sight.stopAtFirstHit = true;
    sight.setupRay(a, b);
    (void)set.collisionDetection(sight);
    CCollisionInfo sphere;
    sphere.purpose = 7;
    sphere.setupSphere(centre, 5);
    (void)set.collisionDetection(sphere);
    CCollisionInfo moving;
    moving.setupMovingSphere(a, 1, b - a);
    (void)set.collisionDetection(moving);
    static SCollisionTri found[64];
    CCollisionInfo tris;
    tris.setupFindTrisInSphere(centre, 10, found, 64);
    (void)set.collisionDetection(tris);

    SDamageInfo damage;
    damage.amount = 5;
    CCollisionInfo blast;
    blast.setupSphere(centre, 20);
    (void)set.damageWorld(blast, damage, nullptr, nullptr);
    blast.setupSphere(centre, 20);
    (void)set.damageActors(blast, damage);
    set.notifyActorsGeometryChanged(centre, 10);

    // Each light's cone tests, and the colour it bakes into vertices across
    // the level.
    for (int l = 0; l < set.lightCount; ++l) {
        CPortalLight& light = set.lights[l];
        CVector c = centre, lo = box.min, hi = box.max;
        (void)light.isSphereVisible(&c, 5);
        (void)light.isBoxVisible(&lo, &hi);
        (void)light.isRoomVisible(l);
    }
    for (int c = 0; c < 8; ++c) {
        const CVector at = inBox(box, c, 0.6f);
        SVertex v = {at.x, at.y, at.z, 0.0f, c & 1 ? 1.0f : 0.0f, 0.0f, c & 2 ? -20000.0f : 0.0f, 0.0f};
        float r, g, b;
        set.getLightOnVertex(&v, &r, &g, &b);
    }
    // Every breaker hurt up and down, broken, and restored.
    for (int i = 0; i < set.breakerCount; ++i) {
        CBreaker& breaker = set.breakers[i];
        SDamageInfo hurt;
        hurt.amount = breaker.strength * 0.4f;
        breaker.getHurt(hurt);
        breaker.getHurt(hurt);
        hurt.amount = -breaker.strength;
        breaker.getHurt(hurt);
        breaker.setCurrentDamage(breaker.strength);
        breaker.setCurrentDamage(breaker.strength * 0.5f);
        CCollisionInfo through;
        through.setupRay(breaker.box.min, breaker.box.max);
        (void)breaker.collisionDetection(through);
    }

    for (int r = 0; r < set.roomCount; ++r) set.rooms[r]->enableParts("*", r & 1);
    set.resetState();
    COutStreamMemory report;
    set.getMemoryUsageReport(report);
    char summary[128];
    set.getMemoryUsageSummary(summary);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(fuzz::wireTextureHeaps);
    if (!gScratchMemory) initScratchMemory();
    if (!CMini3D::init()) return 1;
    actor = new CFuzzProp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const bool loaded = fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        gPortalSet->loadBinary(in);
    });
    if (loaded) fuzz::run([] { exercise(); });
    // What a fatal report left: the actor filed, temporary queries on the
    // scratch stack.
    actor->removeFromBsp();
    gScratchMemoryStackPtr = gScratchMemory;
    fuzz::run([] { gPortalSet->unload(); });
    return 0;
}
