// Actors answering collision queries with their posed skinned model: rays by
// the model's approximate trace, still spheres by its distance, every other
// kind by the boxes of its shown, boned parts, all in the actor's frame.
// A geometric fake model stands behind the import record's model entries for
// the rules of each kind; the demo figure through the program's own record
// shows a ray hitting and missing a real posed model.
#include <gtest/gtest.h>

#include <vector>

#include "anim/model/instance.h"
#include "tests/support/anim_fixture.h"
#include "tests/world/actor/test_actors.h"
#include "world/collision/collisioninfo.h"

namespace {

void expectNear(const CVector& a, const CVector& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A model of boxes, each bound to a bone that only translates it (or to no
// bone). The fake's trace and distance answer exactly for those boxes and
// name the part found, level of detail 2 and face 5.
struct FakePart {
    CBoundingBox3D box;
    int bone;
    bool shown;
};
struct FakeModel {
    bool bound = true;
    std::vector<FakePart> parts;
    std::vector<CVector> boneOffsets;
    int part = -1;

    CBoundingBox3D posed(const FakePart& p) const {
        CBoundingBox3D b = p.box;
        if (p.bone >= 0) {
            b.min = b.min + boneOffsets[p.bone];
            b.max = b.max + boneOffsets[p.bone];
        }
        return b;
    }
};
FakeModel& fake() {
    static FakeModel m;
    return m;
}

bool fakeBox(const CDeformableModelInstance&, CBoundingBox3D* box) {
    if (!fake().bound) return false;
    bool any = false;
    for (const FakePart& p : fake().parts) {
        if (!p.shown) continue;
        const CBoundingBox3D b = fake().posed(p);
        if (!any) *box = b;
        box->min = CVector(std::min(box->min.x, b.min.x), std::min(box->min.y, b.min.y), std::min(box->min.z, b.min.z));
        box->max = CVector(std::max(box->max.x, b.max.x), std::max(box->max.y, b.max.y), std::max(box->max.z, b.max.z));
        any = true;
    }
    if (!any) box->min = CVector(-1, -1, -1), box->max = CVector(1, 1, 1);
    return true;
}
float fakeTrace(const CDeformableModelInstance&, const CVector& start, const CVector& end) {
    float best = 1.01f;
    fake().part = -1;
    for (size_t i = 0; i < fake().parts.size(); ++i) {
        if (!fake().parts[i].shown) continue;
        const float t = fake().posed(fake().parts[i]).rayIntersect(start, end - start, nullptr);
        if (t > 0.0f && t <= 1.0f && t < best) best = t, fake().part = int(i);
    }
    return best;
}
float fakeDistance(const CDeformableModelInstance&, const CVector& p, CVector* closest) {
    float best = 1e15f;
    fake().part = -1;
    for (size_t i = 0; i < fake().parts.size(); ++i) {
        if (!fake().parts[i].shown) continue;
        const CVector c = fake().posed(fake().parts[i]).closestPointTo(p);
        const float d = (p - c).length();
        if (d < best) best = d, fake().part = int(i), *closest = c;
    }
    return best;
}
void fakeIntersection(int* part, int* lod, int* face) {
    *part = fake().part;
    *lod = 2;
    *face = 5;
}
int fakePartCount(const CDeformableModelInstance&) { return int(fake().parts.size()); }
void fakePart(const CDeformableModelInstance&, int part, CBoundingBox3D* box, int* bone) {
    *box = fake().parts[part].box;
    *bone = fake().parts[part].bone;
}
bool fakePartStatus(const CDeformableModelInstance&, int part) { return fake().parts[part].shown; }
CXForm fakeMatrix(const CDeformableModelInstance&, int bone) {
    CXForm x = xformIdentity;
    x.m[0][3] = fake().boneOffsets[bone].x;
    x.m[1][3] = fake().boneOffsets[bone].y;
    x.m[2][3] = fake().boneOffsets[bone].z;
    return x;
}

CBoundingBox3D box(const CVector& lo, const CVector& hi) {
    CBoundingBox3D b;
    b.min = lo;
    b.max = hi;
    return b;
}

class SkeletalCollision : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        bindModelFakes();
        // Hips at the origin, a chest above them, and a part without a bone
        // off to the side (only the model's own trace sees it).
        fake() = FakeModel();
        fake().boneOffsets = {CVector(0, 0, 0), CVector(0, 3, 0)};
        fake().parts = {{box(CVector(-1, 0, -1), CVector(1, 2, 1)), 0, true},
                        {box(CVector(-1, 0, -1), CVector(1, 2, 1)), 1, true},
                        {box(CVector(4, 0, -1), CVector(6, 2, 1)), -1, true}};
        // The actor stands at (10, 0, 5) turned a quarter about the vertical.
        const CVector pos(10, 0, 5), turn(0, 1.5707964f, 0);
        actor.setPos(&pos, &turn);
    }
    // A point of the actor's frame in the world.
    CVector world(const CVector& body) const { return actor.getPos() + actor.dirMat.xformB2I(body); }

    TestDoor actor;
    CDeformableModelInstance model;  // stands for the fake, which ignores it

    // The fake model as the record's skinned-model entries.
    static void bindModelFakes() {
        SWorldImports fakes = worldImports();
        fakes.modelBox = fakeBox;
        fakes.modelRayTrace = fakeTrace;
        fakes.modelDistanceToPoint = fakeDistance;
        fakes.modelIntersection = fakeIntersection;
        fakes.modelPartCount = fakePartCount;
        fakes.modelPart = fakePart;
        fakes.modelPartShown = fakePartStatus;
        fakes.modelBoneMatrix = fakeMatrix;
        setWorldImports(fakes);
    }
    // The record's skinned-model entries at their defaults.
    static void unbindModel() {
        const SWorldImports none;
        SWorldImports imports = worldImports();
        imports.modelBox = none.modelBox;
        imports.modelRayTrace = none.modelRayTrace;
        imports.modelDistanceToPoint = none.modelDistanceToPoint;
        imports.modelIntersection = none.modelIntersection;
        imports.modelPartCount = none.modelPartCount;
        imports.modelPart = none.modelPart;
        imports.modelPartShown = none.modelPartShown;
        imports.modelBoneMatrix = none.modelBoneMatrix;
        setWorldImports(imports);
    }
};

TEST_F(SkeletalCollision, RaysMeetTheModelsTraceInTheActorsFrame) {
    struct Case {
        const char* what;
        CVector from, to;  // in the actor's frame
        bool chestShown;
        bool hit;
        float t;
        int part;
    };
    const Case cases[] = {
        {"into the hips", CVector(0, 1, -5), CVector(0, 1, 5), true, true, 0.4f, 0},
        {"into the chest", CVector(0, 4, -5), CVector(0, 4, 5), true, true, 0.4f, 1},
        {"down onto the chest's top", CVector(0, 15, 0), CVector(0, -5, 0), true, true, 0.5f, 1},
        {"past the chest", CVector(3, 4, -5), CVector(3, 4, 5), true, false, 0, -1},
        {"where the chest is hidden", CVector(0, 4, -5), CVector(0, 4, 5), false, false, 0, -1},
        {"short of the hips", CVector(0, 1, -5), CVector(0, 1, -2), true, false, 0, -1},
    };
    for (const Case& c : cases) {
        fake().parts[1].shown = c.chestShown;
        CCollisionInfo q;
        q.setupRay(world(c.from), world(c.to));
        ASSERT_EQ(actor.collideWithMySkeletalModel(q, model), c.hit) << c.what;
        if (!c.hit) {
            EXPECT_EQ(q.intersectT, kCollisionNoHitT) << c.what;
            EXPECT_EQ(q.hitPart, -1) << c.what;
            continue;
        }
        EXPECT_NEAR(q.intersectT, c.t, 1e-5) << c.what;
        expectNear(q.hitPoint, world(c.from + (c.to - c.from) * c.t));
        EXPECT_EQ(q.hitPart, c.part) << c.what;
        EXPECT_EQ(q.hitLod, 2) << c.what;
        EXPECT_EQ(q.hitFaceIndex, 5) << c.what;
        EXPECT_EQ(q.hitActor, nullptr) << c.what;  // the world walk names the actor
    }
    // An earlier contact stands, and a later query keeps its own.
    CCollisionInfo q;
    q.setupRay(world(CVector(0, 1, -5)), world(CVector(0, 1, 5)));
    q.updateIntersectT(0.3f);
    EXPECT_FALSE(actor.collideWithMySkeletalModel(q, model));
    EXPECT_EQ(q.intersectT, 0.3f);
    EXPECT_EQ(q.hitLod, -1);
}

TEST_F(SkeletalCollision, StillSpheresMeetTheModelByDistance) {
    struct Case {
        const char* what;
        CVector centre;  // in the actor's frame
        float radius;
        bool hit;
        float t;
        CVector closest;
    };
    const Case cases[] = {
        {"half its radius from the hips' side", CVector(0, 1, -1.5f), 1.0f, true, 0.5f, CVector(0, 1, -1)},
        {"just touching the chest's top", CVector(0, 6, 0), 1.0f, true, 1.0f, CVector(0, 5, 0)},
        {"inside the hips", CVector(0, 1, 0), 0.5f, true, 0.0f, CVector(0, 1, 0)},
        {"out of reach", CVector(0, 1, -1.5f), 0.4f, false, 0, {}},
        {"without a radius", CVector(0, 1, -1.5f), 0.0f, false, 0, {}},
    };
    for (const Case& c : cases) {
        CCollisionInfo q;
        q.setupSphere(world(c.centre), c.radius);
        ASSERT_EQ(actor.collideWithMySkeletalModel(q, model), c.hit) << c.what;
        if (!c.hit) {
            EXPECT_EQ(q.intersectT, kCollisionNoHitT) << c.what;
            continue;
        }
        EXPECT_NEAR(q.intersectT, c.t, 1e-5) << c.what;
        expectNear(q.hitPoint, world(c.closest));
        EXPECT_EQ(q.hitLod, 2) << c.what;
        EXPECT_EQ(q.hitFaceIndex, 5) << c.what;
    }
}

TEST_F(SkeletalCollision, OtherKindsMeetTheShownBonedPartsBoxes) {
    // A sphere of radius 0.5 falls from body (0, 9, 0) by 8: onto the chest's
    // top (y 5) after 3.5, onto the hips' top (y 2) after 6.5 once the chest
    // is hidden.
    struct Case {
        const char* what;
        bool chestShown;
        CVector from;
        bool hit;
        float t;
        int part;
    };
    const Case cases[] = {
        {"onto the chest", true, CVector(0, 9, 0), true, 3.5f / 8, 1},
        {"onto the hips below the hidden chest", false, CVector(0, 9, 0), true, 6.5f / 8, 0},
        {"onto the part without a bone", true, CVector(5, 9, 0), false, 0, -1},
    };
    for (const Case& c : cases) {
        fake().parts[1].shown = c.chestShown;
        CCollisionInfo q;
        q.setupMovingSphere(world(c.from), 0.5f, actor.dirMat.xformB2I(CVector(0, -8, 0)));
        ASSERT_EQ(actor.collideWithMySkeletalModel(q, model), c.hit) << c.what;
        if (!c.hit) continue;
        EXPECT_NEAR(q.intersectT, c.t, 1e-4) << c.what;
        EXPECT_EQ(q.hitPart, c.part) << c.what;
        expectNear(q.hitNormal, CVector(0, 1, 0));
    }
}

TEST_F(SkeletalCollision, NoModelOrNoModelEntriesIsNoContact) {
    CCollisionInfo q;
    q.setupRay(world(CVector(0, 1, -5)), world(CVector(0, 1, 5)));
    fake().bound = false;
    EXPECT_FALSE(actor.collideWithMySkeletalModel(q, model));
    fake().bound = true;
    unbindModel();
    EXPECT_FALSE(actor.collideWithMySkeletalModel(q, model));
    EXPECT_EQ(q.intersectT, kCollisionNoHitT);
    // The base's collideWithMe answers only box queries, never the model.
    bindModelFakes();
    q.purpose = 0;
    EXPECT_FALSE(actor.collideWithMe(q));
}

// The demo figure, posed standing, through the program's own record.
using FigureCollision = animtest::AnimTest;

TEST_F(FigureCollision, ARayHitsAndMissesThePosedFigure) {
    CDeformableModelInstance figure;
    figure.setModelName("figure.dfm");
    figure.preCache();
    figure.skipToMotion("idle", 0.0f);
    figure.setToMotion();
    TestDoor actor;
    const CVector pos(10, 0, 5), turn(0, 1.5707964f, 0);
    actor.setPos(&pos, &turn);
    auto world = [&](const CVector& body) { return actor.getPos() + actor.dirMat.xformB2I(body); };
    const int torso = figure.getModelPtr()->findPartByName("torso", 1);
    const int head = figure.getModelPtr()->findPartByName("head", 1);

    // Chest high (the torso spans y 3.3 .. 4.9, z -0.3 .. 0.3), front to back.
    CCollisionInfo hit;
    hit.setupRay(world(CVector(0, 4, -5)), world(CVector(0, 4, 5)));
    ASSERT_TRUE(actor.collideWithMySkeletalModel(hit, figure));
    EXPECT_NEAR(hit.intersectT, 0.47f, 1e-3);
    EXPECT_EQ(hit.hitPart, torso);
    EXPECT_EQ(hit.hitLod, -1);
    EXPECT_EQ(hit.hitFaceIndex, -1);
    expectNear(hit.hitPoint, world(CVector(0, 4, -0.3f)), 1e-3f);

    // Beside the figure, and above its head.
    for (const CVector& y : {CVector(2, 4, 0), CVector(0, 6.5f, 0)}) {
        CCollisionInfo miss;
        miss.setupRay(world(y + CVector(0, 0, -5)), world(y + CVector(0, 0, 5)));
        EXPECT_FALSE(actor.collideWithMySkeletalModel(miss, figure));
        EXPECT_EQ(miss.intersectT, kCollisionNoHitT);
    }

    // A ball dropped on the head meets the head's box (top at y 5.6).
    CCollisionInfo ball;
    ball.setupMovingSphere(world(CVector(0, 7, 0)), 0.2f, CVector(0, -3, 0));
    ASSERT_TRUE(actor.collideWithMySkeletalModel(ball, figure));
    EXPECT_NEAR(ball.intersectT, 0.4f, 1e-3);
    EXPECT_EQ(ball.hitPart, head);
}

}  // namespace
