// The rigid-body box in a small world of triangles: resting and colliding
// contacts, the impulse, the re-steps of a slice, corners the step turns
// into the floor, random throws at a wall, the shared query's ignored box
// actors across two missions, and the refusal of a body without mass or
// inertia.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "world/imports/worldimports.h"
#include "anim/rigid/integrator.h"
#include "anim/rigid/rigidbody.h"
#include "anim/rigid/simmath.h"
#include "game/mission/mission.h"
#include "runtime/math/mathutil.h"
#include "tests/support/rigid_world.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;

class RigidBodyTest : public testing::Test {
protected:
    RigidBodyTest() {
        box.min = CVector(-0.5f, -0.5f, -0.5f);
        box.max = CVector(0.5f, 0.5f, 0.5f);
    }
    void SetUp() override { CRigidBody::resetCollisionInfo(); }
    void TearDown() override { CRigidBody::resetCollisionInfo(); }

    // A cube of 2 slugs and unit edges at p, turned by orient, moving.
    void place(CRigidBody& b, const CVector& p, const CVector& orient = CVector(0, 0, 0),
               const CVector& velocity = CVector(0, 0, 0), const CVector& rate = CVector(0, 0, 0)) {
        b.state.mass = 2.0f;
        b.state.inertia = calculateMomentOfInertia(2.0f, CVector(1, 1, 1));
        b.state.position = p;
        b.state.rotation.genMatrix(orient);
        b.state.linearMomentum = velocity * b.state.mass;
        b.state.rotationRate = rate;
        b.state.deriveAngularMomentum();
        b.state.updateDerivedData();
        b.setBoundingBox(box);
    }
    CVector corner(const CRigidBody& b, int i) const { return b.state.position + b.state.rotation * box.corner(i); }
    float lowest(const CRigidBody& b) const {
        float y = 1e30f;
        for (int i = 0; i < 8; ++i) y = std::fmin(y, corner(b, i).y);
        return y;
    }

    rigidtest::SBindFakeWorld bind;
    CBoundingBox3D box;
};

// A world whose every sweep hits at a chosen time, against the motion or
// along a chosen normal, on a chosen face; rays find nothing.
struct SForcedHit {
    float t = 0.5f;
    bool againstMotion = true;
    CVector normal = CVector(0, 1, 0);
    int face = 6;
    int sweeps = 0;
};
SForcedHit& forced() {
    static SForcedHit f;
    return f;
}
bool forcedHit(CCollisionInfo& q) {
    if (q.kind != kCollisionMovingMesh) return false;
    ++forced().sweeps;
    q.updateIntersectT(forced().t);
    CVector n = forced().normal;
    if (forced().againstMotion) {
        n = -q.meshMotion;
        n.normalize();
    }
    q.hitNormal = n;
    q.hitMeshFace = forced().face;
    return true;
}
class ForcedHitTest : public RigidBodyTest {
protected:
    void SetUp() override {
        RigidBodyTest::SetUp();
        forced() = SForcedHit();
        SWorldImports fake = worldImports();
        fake.levelCollision = forcedHit;
        setWorldImports(fake);
    }
};

// Falling slowly onto the floor the box is put on it, just off the surface,
// with its fall stopped; the next slice's support cancels gravity and the
// box stays. (The end of the step lies 0.08 below the floor: the box is put
// at the contact, not there.)
TEST_F(RigidBodyTest, SlowFallOntoTheFloorRestsOnIt) {
    bind.world().addFloor(0.0f, 20.0f);
    CRigidBody b;
    place(b, CVector(1, 0.52f, -2), CVector(0, 0, 0), CVector(0, -2, 0));
    const float endOfStep = 0.52f + (-2.0f - getGravity() * kStep) * kStep;
    ASSERT_LT(endOfStep - 0.5f, -0.05f);
    b.timeSlice(kStep);
    EXPECT_EQ(CRigidBody::againCount, 1);
    EXPECT_TRUE(b.contact);
    EXPECT_EQ(b.contactNormal, CVector(0, 1, 0));
    EXPECT_NEAR(lowest(b), 0.005f, 1e-5f);
    EXPECT_NEAR(b.state.velocity.y, 0.0f, 1e-6f);
    EXPECT_NEAR(b.state.position.x, 1.0f, 1e-6f);
    for (int slice = 0; slice < 60; ++slice) {
        b.timeSlice(kStep);
        ASSERT_NEAR(lowest(b), 0.005f, 1e-4f) << slice;
        ASSERT_NEAR(b.state.velocity.length(), 0.0f, 1e-4f) << slice;
        ASSERT_NEAR(b.state.rotationRate.length(), 0.0f, 1e-4f) << slice;
    }
}

// Hitting the floor at 10 feet per second the box gets the impulse that
// reverses and halves its speed, and the rest of the slice is stepped
// again: it rises, slowed by gravity over that rest.
TEST_F(RigidBodyTest, FastFallBouncesAndReSteps) {
    bind.world().addFloor(0.0f, 20.0f);
    CRigidBody b;
    place(b, CVector(0, 0.6f, 0), CVector(0, 0, 0), CVector(0, -10, 0));
    const float v1 = -10.0f - getGravity() * kStep;
    const float T = 0.1f / -(v1 * kStep);
    const float atImpact = -10.0f + (v1 + 10.0f) * T;
    b.timeSlice(kStep);
    EXPECT_EQ(CRigidBody::againCount, 2);
    EXPECT_NEAR(b.state.velocity.y, -0.5f * atImpact - getGravity() * (1.0f - T) * kStep, 1e-3f);
    EXPECT_GT(lowest(b), 0.09f);  // pushed off 0.1 and rising
    // Flat on the floor, it was struck at the middle of its face: no spin.
    EXPECT_NEAR(b.state.rotationRate.length(), 0.0f, 1e-5f);
}

// The impulse reverses and halves the contact point's speed along the
// normal, wherever it lies on the body and however the body spins; between
// two bodies it is their relative speed.
TEST(Impulse, ReversesAndHalvesTheContactSpeed) {
    struct Case {
        const char* what;
        CVector arm, velocity, rate;
        float otherMass;
        CVector otherVelocity;
    } cases[] = {
        {"under the centre", CVector(0, -0.5f, 0), CVector(0, -10, 0), CVector(0, 0, 0), 0, CVector(0, 0, 0)},
        {"at a corner", CVector(0.5f, -0.5f, 0.5f), CVector(0, -10, 0), CVector(0, 0, 0), 0, CVector(0, 0, 0)},
        {"spinning", CVector(0.3f, -0.5f, -0.2f), CVector(2, -8, 1), CVector(1, 0, 2), 0, CVector(0, 0, 0)},
        {"two bodies", CVector(0.5f, -0.5f, 0), CVector(0, -6, 0), CVector(0, 0, 0), 3, CVector(0, 2, 0)},
    };
    const CVector inertia = calculateMomentOfInertia(2.0f, CVector(1, 1, 1));
    const CVector n(0, 1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImpulse impulse;
        impulse.e = 0.5f;
        impulse.normal = n;
        impulse.point = CVector(0, 0, 0);
        impulse.a.mass = 2.0f;
        impulse.a.inertia = inertia;
        impulse.a.rotation.identity();
        impulse.a.arm = c.arm;
        impulse.a.velocity = c.velocity + c.rate.crossProduct(c.arm);
        impulse.b.mass = c.otherMass;
        impulse.b.inertia = calculateMomentOfInertia(c.otherMass, CVector(1, 1, 1));
        impulse.b.rotation.identity();
        impulse.b.arm = CVector(0, 0.5f, 0);
        impulse.b.velocity = c.otherVelocity;
        const float j = impulse.calculateImpulse();
        ASSERT_GT(j, 0.0f);
        // Body A after the impulse, at its contact point.
        const CVector v = c.velocity + n * (j / 2.0f);
        const CVector arm = c.arm;
        const CVector turn = arm.crossProduct(n * j);
        const CVector w = c.rate + CVector(turn.x / inertia.x, turn.y / inertia.y, turn.z / inertia.z);
        CVector relative = v + w.crossProduct(arm);
        CVector before = impulse.a.velocity;
        if (c.otherMass > 0) {
            // Body B takes -j at its arm, under its centre.
            relative -= c.otherVelocity - n * (j / c.otherMass);
            before -= c.otherVelocity;
        }
        EXPECT_NEAR(relative * n, -0.5f * (before * n), 1e-4f);
    }
    // A static world without mass and a body without mass give nothing.
    CImpulse none;
    none.e = 0.5f;
    none.normal = n;
    none.a.mass = 0.0f;
    none.a.velocity = CVector(0, -5, 0);
    none.b.mass = 0.0f;
    EXPECT_EQ(none.calculateImpulse(), 0.0f);
}

// A colliding hit early in the step is answered and the rest re-stepped,
// at most until the sixth detection; a hit late in the step or before its
// start is answered and not re-stepped.
TEST_F(ForcedHitTest, ReStepsFollowTheHitTime) {
    struct Case {
        float t;
        int detections;
    } cases[] = {{0.5f, 6}, {0.95f, 6}, {0.97f, 1}, {-0.2f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        forced().t = c.t;
        forced().sweeps = 0;
        CRigidBody b;
        // Fast enough to stay a colliding contact though each hit halves it.
        place(b, CVector(0, 10, 0), CVector(0, 0, 0), CVector(0, -400, 0));
        b.timeSlice(kStep);
        EXPECT_EQ(CRigidBody::againCount, c.detections);
        EXPECT_EQ(forced().sweeps, c.detections);
        EXPECT_FALSE(CRigidBody::requestGranted);
        EXPECT_TRUE(std::isfinite(b.state.position.y));
    }
}

// A slow hit is a resting contact: the box is put where it met the surface,
// 0.005 off it, with its speed into it removed (not at the end of the step,
// which may lie beyond the surface when a spin sweeps the contact point
// slower than the box).
TEST_F(ForcedHitTest, RestingContactStopsAtTheContact) {
    forced().againstMotion = false;
    forced().normal = CVector(0, 1, 0);
    forced().t = 0.3f;
    CRigidBody b;
    place(b, CVector(0, 3, 0), CVector(0, 0, 0), CVector(1, -3, 0));
    const float motion = (-3.0f - getGravity() * kStep) * kStep;
    b.timeSlice(kStep);
    EXPECT_TRUE(b.contact);
    EXPECT_EQ(CRigidBody::againCount, 1);
    EXPECT_NEAR(b.state.position.y, 3.0f + 0.3f * motion + 0.005f, 1e-5f);
    EXPECT_NEAR(b.state.position.x, 0.3f * kStep, 1e-5f);
    EXPECT_NEAR(b.state.velocity.y, 0.0f, 1e-6f);
    EXPECT_NEAR(b.state.velocity.x, 1.0f, 1e-5f);
}

// The box moves into the surface but its spin carries the contact point away
// from it (no impulse): it stays at the contact, moved 0.1 off the surface,
// where the end of the step would lie beyond it.
TEST_F(ForcedHitTest, ContactPointLeavingTheSurfaceStopsAtTheContact) {
    forced().againstMotion = false;
    forced().normal = CVector(0, 1, 0);
    forced().t = 0.5f;
    const CVector orient(0.2f, 0.0f, 0.3f);
    CRigidBody b;
    place(b, CVector(0, 3, 0), orient, CVector(0, -6, 0));
    // The lowest corner of the bottom face, and a spin that lifts it at 15.
    int low = 0;
    for (int i = 1; i < 8; ++i)
        if (corner(b, i).y < corner(b, low).y) low = i;
    static const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},
                                     {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}, {5, 7, 6}, {5, 6, 4}};
    for (int f = 11; f >= 0; --f)
        if (faces[f][0] == low || faces[f][1] == low || faces[f][2] == low) forced().face = f;
    const CVector arm = corner(b, low) - b.state.position;
    const CVector axis = arm.crossProduct(CVector(0, 1, 0));
    place(b, CVector(0, 3, 0), orient, CVector(0, -6, 0), axis * (15.0f / (axis * axis)));
    ASSERT_NEAR((b.state.velocity + b.state.rotationRate.crossProduct(arm)).y, 9.0f, 1e-3f);
    const float motion = (-6.0f - getGravity() * kStep) * kStep;
    b.timeSlice(kStep);
    EXPECT_TRUE(CRigidBody::requestGranted);
    EXPECT_EQ(CRigidBody::againCount, 1);
    EXPECT_NEAR(b.state.position.y, 3.0f + 0.5f * motion + 0.1f, 1e-4f);
}

// The sweep follows the step's motion; the step's turn carries a corner of a
// box spinning just above the floor into it. The corner is put back.
TEST_F(RigidBodyTest, CornersTurnedIntoTheFloorArePutBack) {
    bind.world().addFloor(0.0f, 20.0f);
    CRigidBody b;
    place(b, CVector(0, 0.502f, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(6, 0, 0));
    CRigidBody::timeStep = kStep;
    CRigidBody turned;
    turned.state = gIntegrator->ode(&b, &b.state, kOdeVerlet);
    ASSERT_LT(lowest(turned), -0.03f);
    b.timeSlice(kStep);
    EXPECT_GE(lowest(b), 0.0f);
    EXPECT_LT(lowest(b), 0.01f);
    EXPECT_TRUE(b.contact);
}

// Thrown at the wall of a room from anywhere, turned and spinning, at up to
// 60 feet per second: the box bounces back and no corner ever ends a slice
// beyond a wall or the floor.
TEST_F(RigidBodyTest, ThrownBoxesBounceOffTheWallAndNeverPassThrough) {
    const float r = 5.0f;
    bind.world().addRoom(r);
    srand(2024);
    const int throws = 150;
    int reached = 0;
    for (int n = 0; n < throws; ++n) {
        SCOPED_TRACE(n);
        CRigidBody b;
        place(b, CVector(fRand(-2, 1), fRand(1, 4), fRand(-2, 2)), CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3)),
              CVector(fRand(8, 60), fRand(-5, 10), fRand(-5, 5)), CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3)));
        bool atWall = false, back = false;
        float arrival = 0.0f;  // the speed toward the wall when it got there
        for (int slice = 0; slice < 150; ++slice) {
            const float toward = b.state.velocity.x;
            b.timeSlice(kStep);
            for (int i = 0; i < 8; ++i) {
                const CVector c = corner(b, i);
                ASSERT_LT(std::fabs(c.x), r + 0.01f) << slice;
                ASSERT_LT(std::fabs(c.z), r + 0.01f) << slice;
                ASSERT_GT(c.y, -0.01f) << slice;
                if (!atWall && c.x > r - 0.1f) {
                    atWall = true;
                    arrival = toward;
                }
            }
            back = back || (atWall && b.state.velocity.x < 0.0f);
        }
        if (atWall) ++reached;
        // A box that strikes the wall fast bounces; a slow one may rest on it.
        if (arrival > 10.0f) {
            EXPECT_TRUE(back) << "arriving at " << arrival;
        }
    }
    EXPECT_GT(reached, throws * 3 / 4);
}

// Box actors add themselves to the shared query. The mission's free empties
// it, so the box actors of two missions never fill it; without the free the
// thirteenth is fatal.
TEST_F(RigidBodyTest, BoxActorsOfTwoMissionsFitTheSharedQuery) {
    static CVorakActor actors[14];
    CCollisionInfo& q = CRigidBody::getCollisionInfo();
    for (int i = 0; i < 7; ++i) q.ignoreActor(&actors[i]);
    q.ignoreActor(&actors[0]);  // a box actor warped: set up again
    EXPECT_EQ(q.ignoreCount, 7);
    gSit->kill();
    EXPECT_EQ(q.ignoreCount, 0);
    EXPECT_FALSE(q.isActorIgnored(&actors[0]));
    for (int i = 7; i < 14; ++i) q.ignoreActor(&actors[i]);
    EXPECT_EQ(q.ignoreCount, 7);
    EXPECT_EXIT(
        {
            for (int i = 0; i < 14; ++i) CRigidBody::getCollisionInfo().ignoreActor(&actors[i]);
        },
        testing::ExitedWithCode(10), "CCollisionInfo::ignoreActor - too many!");
}

// A body falls through its own owner and another box actor onto the floor;
// an actor that is no box actor stops it.
TEST_F(RigidBodyTest, BodiesPassTheirOwnerAndOtherBoxActors) {
    bind.world().addFloor(0.0f, 20.0f);
    CVorakActor owner, otherBox, table;
    CBoundingBox3D ownerBox, otherBounds, tableBounds;
    ownerBox.min = CVector(-0.5f, 3.5f, -0.5f);
    ownerBox.max = CVector(0.5f, 4.5f, 0.5f);
    otherBounds.min = CVector(-1, 1, -1);
    otherBounds.max = CVector(1, 2, 1);
    tableBounds.min = CVector(2, 0, -1);
    tableBounds.max = CVector(4, 1, 1);
    bind.world().addActor(&owner, ownerBox);
    bind.world().addActor(&otherBox, otherBounds);
    bind.world().addActor(&table, tableBounds);
    CRigidBody::getCollisionInfo().ignoreActor(&owner);
    CRigidBody::getCollisionInfo().ignoreActor(&otherBox);

    CRigidBody crate;
    place(crate, CVector(0, 4, 0));
    for (int slice = 0; slice < 90; ++slice) crate.timeSlice(kStep);
    EXPECT_EQ(bind.world().actorHits, 0);
    EXPECT_NEAR(lowest(crate), 0.005f, 1e-3f);

    CRigidBody onTable;
    place(onTable, CVector(3, 4, 0));
    for (int slice = 0; slice < 90; ++slice) onTable.timeSlice(kStep);
    EXPECT_GT(bind.world().actorHits, 0);
    EXPECT_NEAR(lowest(onTable), 1.005f, 1e-3f);
}

// A slice needs a mass and three moments of inertia above 0; one moment of 0
// would divide by zero as surely as three.
TEST_F(RigidBodyTest, MassAndInertiaMustBePositive) {
    struct Case {
        float mass;
        CVector inertia;
        const char* message;
    } cases[] = {
        {0.0f, CVector(1, 1, 1), "Mass is zero"},
        {-2.0f, CVector(1, 1, 1), "Mass is zero"},
        {NAN, CVector(1, 1, 1), "Mass is zero"},
        {2.0f, CVector(0, 0, 0), "MOI is zero"},
        {2.0f, CVector(1, 1, 0), "MOI is zero"},
        {2.0f, CVector(1, -1, 1), "MOI is zero"},
        {2.0f, CVector(1, NAN, 1), "MOI is zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CRigidBody b;
        b.state.mass = c.mass;
        b.state.inertia = c.inertia;
        b.setBoundingBox(box);
        EXPECT_EXIT(b.timeSlice(kStep), testing::ExitedWithCode(10), c.message);
    }
}

}  // namespace
