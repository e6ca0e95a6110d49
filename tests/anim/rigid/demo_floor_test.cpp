// The simulated box and the rigid body on the demo level, compiled from
// data/levels/demo.txt and loaded into the portal set, through the world
// seam's default (the level's own collision): dropped on the hall's floor
// they come to rest flat on it, and thrown at the hall's east wall (x = 10)
// they bounce off it and never pass through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "world/imports/worldimports.h"
#include "anim/rigid/box.h"
#include "anim/rigid/rigidbody.h"
#include "anim/rigid/simmath.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "tests/support/demo_level.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;
// Turns degrees into radians, the unit tilt() returns: 12 * kDegree is about 0.209.
constexpr float kDegree = 3.14159265f / 180.0f;
constexpr float kEastWall = 10.0f;

// Each test gets its own load of the level, and the unload runs even when an assertion in SetUp
// fails, because gtest still calls TearDown then.
class DemoFloor : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(demolevel::loadDemoLevel(&error)) << error;
        ASSERT_EQ(gPortalSet->findRoomByName("hall"), 0);
        // The seam is the level's own: a ray down in the hall meets its floor.
        ASSERT_EQ(worldImports().levelCollision, &worldcalls::levelCollision);
        CCollisionInfo probe;
        probe.setupRay(CVector(0, 5, 0), CVector(0, -5, 0));
        ASSERT_TRUE(worldImports().levelCollision(probe));
        ASSERT_EQ(probe.hitRoom, 0);
        CRigidBody::resetCollisionInfo();
    }
    void TearDown() override {
        CRigidBody::resetCollisionInfo();
        gPortalSet->unload();
    }

    // The vectors are copied because setup() takes pointers to non-const. A box that setup()
    // leaves in mode 0, asleep, keeps that mode, so a stepping loop ends at once and its checks
    // see the box where it was placed.
    static CBox made(const CVector& p, const CVector& orient, const CVector& size, float weight, int mode) {
        CBox b;
        CVector pp = p, oo = orient, ss = size;
        b.setup(&pp, &oo, &ss, weight);
        if (b.mode != 0) b.mode = mode;
        return b;
    }
    // The bits of i choose the signs: 1 for x, 2 for y, 4 for z. For a unit box i = 5 gives (0.5,
    // -0.5, 0.5), which is then turned and moved into the world.
    static CVector corner(const CBox& b, int i) {
        const CVector half = b.size * 0.5f;
        const CVector c((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        return b.position + b.matrix * c;
    }
    static float lowest(const CBox& b) {
        float y = 1e30f;
        for (int i = 0; i < 8; ++i) y = std::fmin(y, corner(b, i).y);
        return y;
    }
    // Row 1 of the matrix holds the world heights of the box's three axes, so its largest absolute
    // entry belongs to the axis nearest the vertical. Any of the six faces may be down: a box on
    // its side still gives 0, one balanced on an edge about 0.785. The clamp to 1 keeps rounding
    // from making acos return NaN.
    static float tilt(const CBox& b) {
        float best = 0.0f;
        for (int k = 0; k < 3; ++k) best = std::fmax(best, std::fabs(b.matrix.m[1][k]));
        return std::acos(std::fmin(best, 1.0f));
    }
    static void step(CBox& b) {
        CCollisionInfo query;
        b.process(kStep, query);
    }
};

TEST_F(DemoFloor, ABoxDroppedFlatOnTheHallFloorRestsFlatAndSleeps) {
    CBox b = made(CVector(2, 3, -3), CVector(0, 0.4f, 0), CVector(1, 1, 1), 20.0f, 1);
    int steps = 0;
    // Ends on sleep or after 120 steps (4 seconds); the mode check below tells the two apart.
    while (b.mode != 0 && steps < 120) {
        step(b);
        ++steps;
        ASSERT_GT(lowest(b), -0.01f) << steps;
    }
    EXPECT_EQ(b.mode, 0);
    EXPECT_LT(tilt(b), 1e-3f);
    EXPECT_GE(lowest(b), 0.0f);
    EXPECT_LT(lowest(b), 0.1f);
    EXPECT_NEAR(b.position.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.position.z, -3.0f, 1e-4f);
    EXPECT_NEAR(b.floorHeight, 0.0f, 1e-4f);
}

// Boxes of many shapes dropped turned and spinning over the hall's floor,
// floor-only and wall-aware, come to rest lying on it and sleep.
TEST_F(DemoFloor, BoxesDroppedTurnedOnTheHallFloorComeToRestAndSleep) {
    // The fixed seed makes a failing n repeatable; adding or moving a draw changes the boxes that
    // follow.
    srand(4711);
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE(n);
        CBox b = made(CVector(fRand(-5, 5), fRand(1.5f, 4), fRand(-5, 5)),
                      CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3)), CVector(fRand(1, 2), fRand(1, 2), fRand(1, 2)),
                      fRand(5, 60), n % 2 ? 2 : 1);
        CVector v(fRand(-2, 2), fRand(-1, 1), fRand(-2, 2)), w(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3));
        b.setVelocity(&v, &w);
        int steps = 0;
        while (b.mode != 0 && steps < 600) {
            step(b);
            ++steps;
            // Looser than the -0.01 demanded at rest, since a spinning corner may dip below the
            // floor while the box is still moving.
            ASSERT_GT(lowest(b), -0.6f) << "sank at step " << steps;
        }
        EXPECT_EQ(b.mode, 0);
        EXPECT_GT(lowest(b), -0.01f);
        EXPECT_LT(lowest(b), 0.1f);
        EXPECT_LT(tilt(b), 12.0f * kDegree);
        EXPECT_EQ(gPortalSet->findRoomForPoint(b.position), 0);
    }
}

// Thrown at the hall's east wall, wall-aware: the centre never crosses it,
// a corner reaches past it only a little within the step that strikes it,
// a box struck in the air comes back off it, and one at rest lies inside.
TEST_F(DemoFloor, BoxesThrownAtTheHallWallBounceBackAndNeverPassThrough) {
    srand(913);
    int struckInTheAir = 0;
    for (int n = 0; n < 100; ++n) {
        SCOPED_TRACE(n);
        const CVector size(fRand(0.5f, 1.5f), fRand(0.5f, 1.5f), fRand(0.5f, 1.5f));
        CBox b = made(CVector(fRand(5, 7.5f), fRand(1.5f, 4), fRand(-4, 4)), CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3)),
                      size, fRand(5, 50), 2);
        CVector v(fRand(8, 16), fRand(-2, 3), fRand(-3, 3)), w(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3));
        b.setVelocity(&v, &w);
        bool touched = false;
        for (int steps = 0; steps < 300 && b.mode != 0; ++steps) {
            step(b);
            ASSERT_LT(b.position.x, kEastWall) << steps;
            for (int i = 0; i < 8; ++i) ASSERT_LT(corner(b, i).x, kEastWall + 0.3f) << steps;
            // Only the first step with a contact is judged; later ones may be the floor or a
            // second hit.
            if (b.contactCount == 0 || touched) continue;
            touched = true;
            // A first contact with the lowest corner above 0.05 is taken as the wall. At 0.02 it
            // counts as a landing, and that box's bounce is not tested.
            if (lowest(b) > 0.05f) {
                ++struckInTheAir;
                EXPECT_LT(b.velocity.x, 0.0f) << "it did not bounce back";
            }
        }
        // A box still moving after 300 steps (10 seconds) has no resting place to check.
        if (b.mode != 0) continue;
        for (int i = 0; i < 8; ++i) EXPECT_LT(corner(b, i).x, kEastWall + 0.05f);
        EXPECT_EQ(gPortalSet->findRoomForPoint(b.position), 0);
    }
    // Keeps the bounce check from passing merely because few boxes met the wall before the floor.
    EXPECT_GT(struckInTheAir, 50);
}

// The rigid body: a cube of unit edges and 2 slugs.
class RigidDemoFloor : public DemoFloor {
protected:
    RigidDemoFloor() {
        box.min = CVector(-0.5f, -0.5f, -0.5f);
        box.max = CVector(0.5f, 0.5f, 0.5f);
    }
    // The order matters: the angular momentum is derived from the inertia, rotation and rate, so
    // those are set first, and updateDerivedData() then works the velocities out from the momenta.
    // A velocity of 10 is stored as momentum 20 and comes back as 10.
    void place(CRigidBody& b, const CVector& p, const CVector& orient, const CVector& velocity, const CVector& rate) {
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
    // Hides the CBox version of the base class; it uses the same box that place() hands to the
    // body.
    CVector corner(const CRigidBody& b, int i) const { return b.state.position + b.state.rotation * box.corner(i); }
    CBoundingBox3D box;
};

TEST_F(RigidDemoFloor, ABodyDroppedOnTheHallFloorComesToRestOnIt) {
    CRigidBody b;
    place(b, CVector(-3, 4, 2), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0));
    // No sleep state is consulted here: the body runs a fixed 5 seconds and rest is judged from
    // its speed.
    for (int slice = 0; slice < 150; ++slice) {
        b.timeSlice(kStep);
        for (int i = 0; i < 8; ++i) ASSERT_GT(corner(b, i).y, -0.01f) << slice;
    }
    float low = 1e30f;
    for (int i = 0; i < 8; ++i) low = std::fmin(low, corner(b, i).y);
    EXPECT_NEAR(low, 0.0f, 0.02f);
    EXPECT_LT(b.state.velocity.length(), 0.05f);
    EXPECT_NEAR(b.state.position.x, -3.0f, 0.01f);
    EXPECT_NEAR(b.state.position.z, 2.0f, 0.01f);
}

TEST_F(RigidDemoFloor, BodiesThrownAtTheHallWallNeverPassThroughIt) {
    srand(2025);
    const int throws = 100;
    int reached = 0;
    for (int n = 0; n < throws; ++n) {
        SCOPED_TRACE(n);
        CRigidBody b;
        // At 60 a body covers 2 units a slice, twice its own edge, so it could jump beyond the
        // wall between two slices if only end positions were tested.
        place(b, CVector(fRand(-2, 1), fRand(1, 4), fRand(-2, 2)), CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3)),
              CVector(fRand(10, 60), fRand(-5, 8), fRand(-2, 2)), CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3)));
        bool atWall = false, back = false;
        float arrival = 0.0f;
        for (int slice = 0; slice < 150; ++slice) {
            // Read before the slice, which may already reverse the velocity: entering at 40 and
            // leaving at -12 records an arrival of 40.
            const float toward = b.state.velocity.x;
            b.timeSlice(kStep);
            for (int i = 0; i < 8; ++i) {
                const CVector c = corner(b, i);
                ASSERT_LT(c.x, kEastWall + 0.01f) << slice;
                ASSERT_GT(c.y, -0.01f) << slice;
                if (!atWall && c.x > kEastWall - 0.1f) {
                    atWall = true;
                    arrival = toward;
                }
            }
            ASSERT_GE(gPortalSet->findRoomForPoint(b.state.position), 0) << slice;
            // Latched, so a bounce still counts if the body later stops or turns again.
            back = back || (atWall && b.state.velocity.x < 0.0f);
        }
        if (atWall) ++reached;
        // Slower arrivals need not bounce, and a body that never came within 0.1 of the wall keeps
        // arrival 0 and is skipped.
        if (arrival > 10.0f) {
            EXPECT_TRUE(back) << "arriving at " << arrival;
        }
    }
    // Evaluated left to right as 300 / 4 = 75, so at least 76 throws must reach the wall.
    EXPECT_GT(reached, throws * 3 / 4);
}

}  // namespace
