// The collision query record: defaults, set-ups and their sweep bounds, the
// earliest time and what follows it, mesh completion, ignored actors, frame
// changes and temporary copies on the scratch stack.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/host/host.h"
#include "runtime/memory/aram.h"
#include "tests/world/actor/test_actors.h"
#include "tests/world/collision/collision_support.h"
#include "world/collision/collisioninfo.h"

namespace {

using colltest::expectNear;

using colltest::floorTri;
using colltest::setupBoxMesh;
using colltest::setupProbe;
using colltest::tri;

// Compares both corners within expectNear's default tolerance of 1e-5, so expected bounds can be
// written as sums without matching the last bit.
void expectBox(const CBoundingBox3D& box, const CVector& lo, const CVector& hi) {
    expectNear(box.min, lo);
    expectNear(box.max, hi);
}

// Indices use -1 for "none" because 0 is a valid index, while flags and ground type use 0.
// intersectT, hitPoint and hitNormal are not looked at, so a test that cares about them checks
// them itself.
void expectNoHitFields(const CCollisionInfo& q) {
    EXPECT_EQ(q.hitRoom, -1);
    EXPECT_EQ(q.hitBreaker, -1);
    EXPECT_EQ(q.hitRoomPart, -1);
    EXPECT_EQ(q.hitPart, -1);
    EXPECT_EQ(q.hitFaceIndex, -1);
    EXPECT_EQ(q.hitMeshFace, -1);
    EXPECT_EQ(q.hitPartFlags, 0);
    EXPECT_EQ(q.hitGroundType, 0);
    EXPECT_EQ(q.hitActor, nullptr);
}

TEST(CollisionQuery, DefaultsClearTheResultAndKeepTheShape) {
    CCollisionInfo q;
    EXPECT_EQ(q.intersectT, 1.00001f);
    EXPECT_EQ(q.kind, kCollisionNone);
    EXPECT_FALSE(q.stopAtFirstHit);
    EXPECT_FALSE(q.ignoreWorld);
    EXPECT_EQ(q.ignoreCount, 0);
    EXPECT_STREQ(q.ignoreTypes, "");
    expectNoHitFields(q);

    q.setupRay(CVector(1, 2, 3), CVector(1, 2, 13));
    q.purpose = 5;
    q.stopAtFirstHit = true;
    // The wall lies in the plane z = 8 and its normal points to -z, against the ray. The ray runs
    // from z = 3 to z = 13, so it meets the wall after 5 of 10 units, at 0.5.
    const SCollisionTri wall = tri(CVector(-10, -10, 8), CVector(0, 10, 8), CVector(10, -10, 8));
    ASSERT_TRUE(q.intersectTriangle(wall));
    EXPECT_FLOAT_EQ(q.intersectT, 0.5f);
    q.setDefaults();
    EXPECT_EQ(q.intersectT, 1.00001f);
    EXPECT_EQ(q.kind, kCollisionNone);
    EXPECT_EQ(q.purpose, 0);
    EXPECT_FALSE(q.stopAtFirstHit);
    expectNoHitFields(q);
    EXPECT_EQ(q.rayStart, CVector(1, 2, 3));  // the shape stays
    EXPECT_FLOAT_EQ(q.rayLength, 10.0f);
    // Kind 0 hits nothing and rejects everything.
    EXPECT_FALSE(q.intersectTriangle(wall));
    // This box holds the whole ray, so a rejection can only come from the kind having been cleared
    // and not from the geometry.
    CBoundingBox3D box;
    box.min = CVector(-100, -100, -100);
    box.max = CVector(100, 100, 100);
    EXPECT_TRUE(q.trivialRejectBox(box));
    EXPECT_TRUE(q.trivialRejectSphere(CVector(0, 0, 0), 100));
    EXPECT_FALSE(q.intersectBox(box));
}

// The flags, purpose and ignores are set once, before six set-ups in a row on the same query. A
// set-up that cleared any of them would show at the end, so callers may fill these in before
// choosing a shape.
TEST(CollisionQuery, SetupsKeepFlagsPurposeAndIgnores) {
    CCollisionInfo q;
    q.stopAtFirstHit = true;
    q.ignoreWorld = true;
    q.purpose = 7;
    q.ignoreAllActors();
    q.ignoreActorType("TestDoor");
    q.setupRay(CVector(0, 0, 0), CVector(1, 0, 0));
    q.setupSphere(CVector(0, 0, 0), 1);
    q.setupMovingSphere(CVector(0, 0, 0), 1, CVector(1, 0, 0));
    q.setupCapsule(CVector(0, 0, 0), CVector(0, 1, 0), 1, CVector(1, 0, 0));
    q.setupParticle(CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, -1, 0), 0.5f);
    SCollisionTri buffer[2];
    q.setupFindTrisInSphere(CVector(0, 0, 0), 1, buffer, 2);
    EXPECT_TRUE(q.stopAtFirstHit);
    EXPECT_TRUE(q.ignoreWorld);
    EXPECT_EQ(q.purpose, 7);
    // A count of -1 stands for "all actors". The type expression is kept beside it and does not
    // replace it.
    EXPECT_EQ(q.ignoreCount, -1);
    EXPECT_STREQ(q.ignoreTypes, "TestDoor");
}

TEST(CollisionQuery, RaySetupAndZeroLengthRay) {
    CCollisionInfo q;
    q.setupRay(CVector(1, 1, 1), CVector(1, 4, 5));
    EXPECT_EQ(q.kind, kCollisionRay);
    // The delta (0, 3, 4) has length 5, which gives the direction (0, 0.6, 0.8).
    EXPECT_EQ(q.rayDelta, CVector(0, 3, 4));
    EXPECT_FLOAT_EQ(q.rayLength, 5.0f);
    expectNear(q.rayDir, CVector(0, 0.6f, 0.8f));
    EXPECT_EQ(q.timeEpsilon, 0.0f);

    // Start and end coincide, so there is no length to divide by; the direction must come out as
    // zero and not as NaN.
    q.setupRay(CVector(2, 2, 2), CVector(2, 2, 2));
    EXPECT_EQ(q.rayDir, CVector(0, 0, 0));
    EXPECT_EQ(q.rayLength, 0.0f);
    EXPECT_EQ(q.timeEpsilon, 0.0f);
}

TEST(CollisionQuery, MovingSphereSweepBoundsUseTheTimeHeld) {
    CCollisionInfo q;
    q.setupMovingSphere(CVector(0, 0, 0), 1, CVector(6, 0, 0));
    EXPECT_EQ(q.kind, kCollisionMovingSphere);
    EXPECT_FLOAT_EQ(q.radiusSq, 1.0f);
    EXPECT_FLOAT_EQ(q.motionLength, 6.0f);
    expectNear(q.motionDir, CVector(1, 0, 0));
    // The epsilon is a distance of 1/12 unit expressed as a fraction of the motion, and negative:
    // over 6 units it is about -0.0139. A longer motion therefore gets a smaller fraction for the
    // same distance.
    EXPECT_FLOAT_EQ(q.timeEpsilon, -(1.0f / 12.0f) / 6.0f);
    // The sphere is padded by its radius plus 0.05, here 1.05. Along x the box reaches the
    // centre's position at the time held, 6 * 1.00001, plus that padding.
    expectBox(q.sweepBounds, CVector(-1.05f, -1.05f, -1.05f), CVector(6 * 1.00001f + 1.05f, 1.05f, 1.05f));

    // A second set-up keeps the earlier time; the soft-body form resets it.
    q.updateIntersectT(0.5f);
    // The time held is 0.5 now, so the sweep covers only 3 of the 6 units and ends at x = 4.05. To
    // sweep the full motion again, a reused query needs its time reset first.
    q.setupMovingSphere(CVector(0, 0, 0), 1, CVector(6, 0, 0));
    expectBox(q.sweepBounds, CVector(-1.05f, -1.05f, -1.05f), CVector(3 + 1.05f, 1.05f, 1.05f));
    q.setupMovingSphereForSoftBodySim(CVector(0, 0, 0), 1, CVector(6, 0, 0));
    EXPECT_EQ(q.intersectT, 1.001f);
    expectBox(q.sweepBounds, CVector(-1.05f, -1.05f, -1.05f), CVector(6 * 1.001f + 1.05f, 1.05f, 1.05f));

    // No motion: no epsilon, direction zero.
    q.setupMovingSphere(CVector(0, 0, 0), 1, CVector(0, 0, 0));
    EXPECT_EQ(q.timeEpsilon, 0.0f);
    EXPECT_EQ(q.motionDir, CVector(0, 0, 0));
}

// A capsule also fills radius, radiusSq, motion and motionLength, the fields a moving sphere uses,
// so they must agree with the capsule's own.
TEST(CollisionQuery, CapsuleSetupFillsTheSphereFieldsToo) {
    CCollisionInfo q;
    q.setupCapsule(CVector(0, 0, 0), CVector(0, 2, 0), 0.5f, CVector(0, 0, 4));
    EXPECT_EQ(q.kind, kCollisionCapsule);
    EXPECT_EQ(q.capsuleAxis, CVector(0, 2, 0));
    EXPECT_EQ(q.radius, 0.5f);
    EXPECT_EQ(q.radiusSq, 0.25f);
    EXPECT_EQ(q.motion, CVector(0, 0, 4));
    EXPECT_FLOAT_EQ(q.motionLength, 4.0f);
    EXPECT_FLOAT_EQ(q.timeEpsilon, -(1.0f / 12.0f) / 4.0f);
    expectBox(q.sweepBounds, CVector(-0.55f, -0.55f, -0.55f), CVector(0.55f, 2.55f, 4 * 1.00001f + 0.55f));
    // Updating the time shrinks the bounds by itself, with no new set-up: z now ends at 4 * 0.25 +
    // 0.55 = 1.55, while x and y stay as they were.
    q.updateIntersectT(0.25f);
    expectBox(q.sweepBounds, CVector(-0.55f, -0.55f, -0.55f), CVector(0.55f, 2.55f, 1.55f));
}

TEST(CollisionQuery, ParticleBoundsTakeTheTurningPointWithinTheStep) {
    CCollisionInfo q;
    // Up at 10, down at 10: the top at t = 1 is y = 5.
    q.setupParticle(CVector(0, 0, 0), CVector(1, 10, 0), CVector(0, -10, 0), 1.5f);
    EXPECT_EQ(q.kind, kCollisionParticle);
    EXPECT_EQ(q.intersectT, 1.5f);
    // The height is 10t - 5t², which is 3.75 at the end of the step, t = 1.5. Bounds taken from
    // the two end points alone would miss the top at 5. Unlike the sphere's box, this one has no
    // padding.
    expectBox(q.sweepBounds, CVector(0, 0, 0), CVector(1.5f, 5, 0));
    // A step that ends before the top stops at the end point.
    q.setupParticle(CVector(0, 0, 0), CVector(1, 10, 0), CVector(0, -10, 0), 0.5f);
    // The end height is 5 - 1.25 = 3.75 once more, but here it is the true maximum, since the
    // turning point at t = 1 lies outside the step.
    expectBox(q.sweepBounds, CVector(0, 0, 0), CVector(0.5f, 3.75f, 0));
    // The hit point follows the path.
    q.updateIntersectT(0.2f);
    // The time is used directly in the motion formula and is not a fraction of the step: 10 * 0.2
    // - 5 * 0.04 = 1.8.
    expectNear(q.hitPoint, CVector(0.2f, 1.8f, 0));
}

TEST(CollisionQuery, FindTrisSetupAndUpdateOfARay) {
    CCollisionInfo q;
    SCollisionTri buffer[3];
    q.setupFindTrisInSphere(CVector(1, 2, 3), 2, buffer, 3);
    EXPECT_EQ(q.kind, kCollisionFindTris);
    EXPECT_EQ(q.foundCount, 0);
    EXPECT_EQ(q.foundMax, 3);
    EXPECT_EQ(q.foundTris, buffer);
    EXPECT_EQ(q.radiusSq, 4.0f);
    // A null buffer stores nothing whatever its capacity.
    q.setupFindTrisInSphere(CVector(1, 2, 3), 2, nullptr, 3);
    EXPECT_EQ(q.foundMax, 0);

    q.setupRay(CVector(0, 0, 0), CVector(0, 0, 10));
    // Leftovers of an earlier hit. updateIntersectT clears them along with the normal, so code
    // that records a hit must write its part, face or actor after calling it, or the details are
    // lost.
    q.hitPart = 4;
    q.hitGroundType = 3;
    q.updateIntersectT(0.25f);
    EXPECT_EQ(q.intersectT, 0.25f);
    EXPECT_EQ(q.hitPoint, CVector(0, 0, 2.5f));
    EXPECT_EQ(q.hitNormal, CVector(0, 0, 0));
    expectNoHitFields(q);
}

TEST(CollisionQuery, PrecomputeMeshMapsFacesAndSkipsTrailingOnes) {
    CCollisionInfo q;
    setupProbe(q, CVector(0, 2, 0), 1, CVector(0, -100, 0));
    // With a motion of 100 units, -0.005 reaches back 0.5 unit before the start. That is why the
    // box below tops out at 2 + 0.5 + 0.05 = 2.55.
    EXPECT_FLOAT_EQ(q.timeEpsilon, -0.005f);
    for (int k = 0; k < 2; ++k) {
        const auto& f = q.meshFaces[k];
        EXPECT_FALSE(f.skip);
        expectNear(f.normal, CVector(0, -1, 0));
        // toLocal maps p0 to (1, 0, 0), p1 to (0, 1, 0) and p2 + motion to (0, 0, 1).
        const CVector& p0 = q.meshPoints[f.index0];
        const CVector& p1 = q.meshPoints[f.index1];
        const CVector& p2 = q.meshPoints[f.index2];
        // The map is linear, so a point p2 + a(p0 - p2) + b(p1 - p2) + t * motion comes out as (a,
        // b, t): two weights within the face and the fraction of the motion. A triangle taken
        // through it can be clipped against simple planes.
        expectNear(f.toLocal.xformI2B(p0 - p2), CVector(1, 0, 0));
        expectNear(f.toLocal.xformI2B(p1 - p2), CVector(0, 1, 0));
        expectNear(f.toLocal.xformI2B(q.meshMotion), CVector(0, 0, 1));
    }
    // Each face swept from 0.005 before the start to the time held, grown by 0.05.
    expectBox(q.sweepBounds, CVector(-1.05f, 2 - 100 * 1.00001f - 0.05f, -1.05f), CVector(1.05f, 2.55f, 1.05f));

    // A probe moving up leads with no face: its box is its points grown by 0.05.
    setupProbe(q, CVector(0, 2, 0), 1, CVector(0, 100, 0));
    EXPECT_TRUE(q.meshFaces[0].skip);
    EXPECT_TRUE(q.meshFaces[1].skip);
    expectBox(q.sweepBounds, CVector(-1.05f, 1.95f, -1.05f), CVector(1.05f, 2.05f, 1.05f));

    // A still mesh has no motion, a small epsilon and every face.
    setupBoxMesh(q, CVector(0, 0, 0), CVector(1, 1, 1), CVector(5, 5, 5), true);
    EXPECT_EQ(q.meshMotion, CVector(0, 0, 0));
    EXPECT_FLOAT_EQ(q.timeEpsilon, -0.0001f);
    for (int k = 0; k < 12; ++k) EXPECT_FALSE(q.meshFaces[k].skip);
    expectBox(q.sweepBounds, CVector(-0.05f, -0.05f, -0.05f), CVector(1.05f, 1.05f, 1.05f));
}

TEST(CollisionQueryDeathTest, AMeshBeyondTheRecordIsFatal) {
    // setupProbe completes a valid mesh first; only then is the count spoiled and the mesh
    // completed again. Twelve faces, as in the box mesh, are accepted, and thirteen is one too
    // many.
    EXPECT_EXIT(
        {
            CCollisionInfo q;
            setupProbe(q, CVector(0, 0, 0), 1, CVector(0, -1, 0));
            q.meshFaceCount = 13;
            q.precomputeMesh();
        },
        testing::ExitedWithCode(10), "CCollisionInfo::precomputeMesh - Bad mesh: 4 points, 13 faces");
    // Four points have the indices 0 to 3, so index 4 is the first one out of range.
    EXPECT_EXIT(
        {
            CCollisionInfo q;
            setupProbe(q, CVector(0, 0, 0), 1, CVector(0, -1, 0));
            q.meshFaces[1].index1 = 4;
            q.precomputeMesh();
        },
        testing::ExitedWithCode(10), "CCollisionInfo::precomputeMesh - Face 1 uses point 4 of 4");
}

// --- ignored actors ------------------------------------------------------------

using CollisionIgnore = actortest::ActorTest;
using CollisionIgnoreDeathTest = actortest::ActorTest;

// Null is not counted and a repeated actor takes no second slot. After ignoreAllActors the count
// is -1 and no longer says how many entries are in use, so a further ignoreActor must leave both
// the count and the list alone.
TEST_F(CollisionIgnore, AnActorIsStoredOnceAndNothingWhileAllAreIgnored) {
    TestDoor door;
    TestSwitch lever;
    CCollisionInfo q;
    q.ignoreActor(nullptr);
    q.ignoreActor(&door);
    q.ignoreActor(&door);
    EXPECT_EQ(q.ignoreCount, 1);
    EXPECT_TRUE(q.isActorIgnored(&door));
    EXPECT_FALSE(q.isActorIgnored(&lever));
    EXPECT_FALSE(q.isActorIgnored(nullptr));
    q.ignoreAllActors();
    q.ignoreActor(&lever);
    EXPECT_EQ(q.ignoreCount, -1);
    EXPECT_TRUE(q.isActorIgnored(&lever));
    EXPECT_EQ(q.ignoreList[1], nullptr);
}

TEST_F(CollisionIgnore, TypeExpressionsJoinWithABar) {
    TestDoor door;
    TestSwitch lever;
    TestHero hero;
    CCollisionInfo q;
    q.ignoreActorType("TestCharacter");
    q.ignoreActorType("TestDoor");
    EXPECT_STREQ(q.ignoreTypes, "TestCharacter|TestDoor");
    EXPECT_TRUE(q.isActorIgnored(&door));
    // The hero matches through its base class: an expression that names a type covers the types
    // derived from it.
    EXPECT_TRUE(q.isActorIgnored(&hero));
    EXPECT_FALSE(q.isActorIgnored(&lever));
    // An actor the types already ignore is not stored.
    q.ignoreActor(&door);
    // The list has only twelve slots, so an actor already covered by the type expression does not
    // use one up.
    EXPECT_EQ(q.ignoreCount, 0);

    // "Everything but the hero".
    CCollisionInfo onlyHero;
    // A leading "!" inverts the match, so the named type is the one that is not ignored.
    onlyHero.ignoreActorType("!TestHero");
    EXPECT_TRUE(onlyHero.isActorIgnored(&door));
    EXPECT_TRUE(onlyHero.isActorIgnored(&lever));
    EXPECT_FALSE(onlyHero.isActorIgnored(&hero));
}

TEST_F(CollisionIgnore, ATypeThatDoesNotFitIsRefusedWithAWarning) {
    // The host options are shared by the whole program, so they are saved here and put back at the
    // end. The checks in between are EXPECTs, which carry on after a failure, so the last line is
    // still reached.
    HostOptions saved = hostOptions();
    hostOptions().debugOutput = true;
    CCollisionInfo q;
    // The field holds 31 characters and a terminator, and this name uses all of it.
    const std::string name31(31, 'A');
    q.ignoreActorType(name31.c_str());  // exactly fills the field
    EXPECT_EQ(std::string(q.ignoreTypes), name31);

    CCollisionInfo r;
    r.ignoreActorType("CDoor|CElevator|CPowerup");  // 24 characters
    // Capturing starts only now, so the text compared below belongs to the refused call alone.
    testing::internal::CaptureStderr();
    r.ignoreActorType("CWeapon");  // 24 + 1 + 7 = 32: one too many
    const std::string err = testing::internal::GetCapturedStderr();
    // A type that does not fit is refused whole. Cutting it short would leave an expression naming
    // some other type, and the earlier part must stay as it was.
    EXPECT_STREQ(r.ignoreTypes, "CDoor|CElevator|CPowerup");
    EXPECT_EQ(err,
              "CCollisionInfo::ignoreActorType - **WARNING** No room for 'CWeapon' after 'CDoor|CElevator|CPowerup', "
              "type not ignored.\n");
    r.ignoreActorType("CGun");  // 24 + 1 + 4 = 29 still fits
    EXPECT_STREQ(r.ignoreTypes, "CDoor|CElevator|CPowerup|CGun");
    // The field after the expression is untouched: a refused type never
    // writes past it.
    r.timeEpsilon = -0.25f;
    // This capture only keeps the expected warning out of the test output; its text is dropped.
    testing::internal::CaptureStderr();
    r.ignoreActorType(std::string(200, 'x').c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(r.ignoreTypes, "CDoor|CElevator|CPowerup|CGun");
    EXPECT_EQ(r.timeEpsilon, -0.25f);
    hostOptions() = saved;
}

TEST_F(CollisionIgnoreDeathTest, TheThirteenthIgnoredActorIsFatal) {
    // The block runs in a child process, which has to end with code 10. Leaving with 3 when the
    // first twelve were not all stored keeps that failure apart from the expected one. Thirteen
    // separate doors are needed, since a repeated actor would not be counted.
    EXPECT_EXIT(
        {
            TestDoor doors[13];
            CCollisionInfo q;
            for (int i = 0; i < 12; ++i) q.ignoreActor(&doors[i]);
            if (q.ignoreCount != 12) _exit(3);
            q.ignoreActor(&doors[12]);
        },
        testing::ExitedWithCode(10), "CCollisionInfo::ignoreActor - too many!(.|\n)*File: collisioninfo line");
}

// --- frames ----------------------------------------------------------------------

CMatrix turned(float pitch, float heading, float bank) {
    // The angles are in radians and go into the vector as x = pitch, y = heading, z = bank.
    CMatrix m;
    m.genMatrix(CVector(pitch, heading, bank));
    return m;
}

// Takes a query into a frame and back without testing anything in between. With the identity
// matrix and a zero origin, any change in time, centre, hit or bounds would come from
// instanceRestore itself, so this is the baseline for the turned frames below.
TEST(CollisionFrames, IdentityRoundTripWithoutAHitChangesNothing) {
    CMatrix id;
    id.identity();
    CCollisionInfo q;
    q.setupMovingSphere(CVector(1, 2, 3), 0.5f, CVector(0, -4, 0));
    CCollisionInfo local;
    q.instance(CVector(0, 0, 0), id, &local);
    CCollisionInfo before = q;
    q.instanceRestore(CVector(0, 0, 0), id, local);
    EXPECT_EQ(q.intersectT, before.intersectT);
    EXPECT_EQ(q.center, before.center);
    EXPECT_EQ(q.hitPoint, before.hitPoint);
    EXPECT_EQ(q.hitNormal, before.hitNormal);
    expectBox(q.sweepBounds, before.sweepBounds.min, before.sweepBounds.max);
    expectNoHitFields(q);
}

TEST(CollisionFrames, AQueryInAnObjectsFrameHitsWhatTheWorldQueryHits) {
    // A box standing at origin o, turned by m: the world ray meets its face at
    // the same fraction whether tested in the box's frame or on the box's
    // twelve triangles taken to the world.
    const CVector o(10, -2, 5);
    const CMatrix m = turned(0.3f, 1.1f, -0.4f);
    CBoundingBox3D box;
    box.min = CVector(-1, 0, -2);
    box.max = CVector(1, 3, 2);
    // The aim point (0.2, 1.3, 0.1) is inside the box, and the start lies about 10.5 units away
    // from it, well outside. The ray is extended as far again beyond the aim, so it is sure to
    // enter the box before t = 0.5.
    const CVector aim = o + m.xformB2I(CVector(0.2f, 1.3f, 0.1f));
    const CVector from = aim + CVector(6, 5, -7);

    CCollisionInfo world;
    world.setupRay(from, aim + (aim - from));
    CCollisionInfo local;
    world.instance(o, m, &local);
    ASSERT_TRUE(local.intersectBox(box));
    // Marked by hand in the local query, to see that instanceRestore carries the part index of the
    // hit back to the world query.
    local.hitPart = 3;
    world.instanceRestore(o, m, local);

    CCollisionInfo reference;
    reference.setupRay(from, aim + (aim - from));
    CVector corner[8];
    for (int i = 0; i < 8; ++i) corner[i] = o + m.xformB2I(box.corner(i));
    static const int faces[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                     {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    bool any = false;
    // The |= does not short-circuit, so all twelve triangles are tested even after one is hit. The
    // ray also passes through the far side, and the reference must end with the earliest hit
    // whatever the order of the faces.
    for (const auto& f : faces) any |= reference.intersectTriangle(corner[f[0]], corner[f[1]], corner[f[2]]);
    ASSERT_TRUE(any);
    EXPECT_NEAR(world.intersectT, reference.intersectT, 1e-5);
    expectNear(world.hitPoint, reference.hitPoint, 1e-4f);
    expectNear(world.hitNormal, reference.hitNormal, 1e-4f);
    EXPECT_EQ(world.hitPart, 3);
    EXPECT_EQ(world.hitRoom, -1);  // not taken back
}

// Positions have the origin taken off before they are turned, while directions and motions are
// only turned. Mixing the two up would go unnoticed with a zero origin, which is why o is (3, 4,
// 5) here. Lengths and radii must come through unchanged.
TEST(CollisionFrames, EveryKindMapsItsPositionsAndDirections) {
    const CVector o(3, 4, 5);
    const CMatrix m = turned(0.5f, -0.7f, 0.2f);
    const auto pos = [&](const CVector& p) { return m.xformI2B(p - o); };
    const auto dir = [&](const CVector& d) { return m.xformI2B(d); };
    CCollisionInfo q, out;

    q.setupCapsule(CVector(1, 0, 0), CVector(1, 2, 0), 0.5f, CVector(0, 0, 3));
    q.instance(o, m, &out);
    expectNear(out.capsuleA, pos(CVector(1, 0, 0)));
    expectNear(out.capsuleB, pos(CVector(1, 2, 0)));
    expectNear(out.capsuleAxis, dir(CVector(0, 2, 0)));
    expectNear(out.capsuleMotion, dir(CVector(0, 0, 3)));
    expectNear(out.motion, out.capsuleMotion);
    EXPECT_FLOAT_EQ(out.motionLength, 3.0f);
    EXPECT_EQ(out.capsuleRadius, 0.5f);

    q.setupParticle(CVector(1, 1, 1), CVector(0, 2, 0), CVector(0, -9.8f, 0), 0.1f);
    q.instance(o, m, &out);
    expectNear(out.particleStart, pos(CVector(1, 1, 1)));
    expectNear(out.particleVelocity, dir(CVector(0, 2, 0)));
    expectNear(out.particleAcceleration, dir(CVector(0, -9.8f, 0)));
    EXPECT_TRUE(out.sweepBounds.codePoint(out.particleStart) == 0);

    setupProbe(q, CVector(0, 2, 0), 1, CVector(0, -100, 0));
    q.instance(o, m, &out);
    for (int i = 0; i < 4; ++i) expectNear(out.meshPoints[i], pos(q.meshPoints[i]), 1e-4f);
    // The tolerance is wider because the motion is 100 units long, and float rounding grows with
    // the size of the values.
    expectNear(out.meshMotion, dir(CVector(0, -100, 0)), 1e-3f);
    expectNear(out.meshFaces[0].normal, dir(CVector(0, -1, 0)));

    q.setupRay(CVector(0, 0, 0), CVector(0, 0, 4));
    q.instance(o, m, &out);
    expectNear(out.rayStart, pos(CVector(0, 0, 0)));
    expectNear(out.rayEnd, pos(CVector(0, 0, 4)));
    expectNear(out.rayDir, dir(CVector(0, 0, 1)));
    EXPECT_EQ(out.rayLength, q.rayLength);
}

TEST(CollisionFrames, CollectedTrianglesComeBackInWorldAxes) {
    const CVector o(0, 10, 0);
    const CMatrix m = turned(0, 1.5707964f, 0);  // heading a quarter turn
    SCollisionTri found[4];
    CCollisionInfo world;
    // The sphere's centre equals the frame's origin, so in the local frame it sits at (0, 0, 0)
    // with radius 2, and the triangle one unit below it is within reach.
    world.setupFindTrisInSphere(CVector(0, 10, 0), 2, found, 4);
    CCollisionInfo local;
    world.instance(o, m, &local);
    // In the local frame: a floor under the centre.
    ASSERT_TRUE(local.intersectTriangle(CVector(-1, -1, -1), CVector(-1, -1, 1), CVector(1, -1, -1)));
    EXPECT_EQ(local.foundCount, 1);
    world.instanceRestore(o, m, local);
    EXPECT_EQ(world.foundCount, 1);
    // After the restore the caller's buffer must hold world coordinates: the local height of -1
    // becomes 10 - 1 = 9. The quarter turn in heading moves x and z but leaves an upward normal
    // pointing up.
    expectNear(found[0].v0, o + m.xformB2I(CVector(-1, -1, -1)));
    expectNear(found[0].normal(), CVector(0, 1, 0));
}

// --- temporary copies -------------------------------------------------------------

class CollisionTemp : public testing::Test {
protected:
    // Restarts the scratch stack before and after each test, so that neither temporary copies left
    // by another test nor those left by this one shift the pointer being compared.
    void SetUp() override {
        killScratchMemory();
        initScratchMemory();
    }
    void TearDown() override {
        killScratchMemory();
        initScratchMemory();
    }
};
using CollisionTempDeathTest = CollisionTemp;

TEST_F(CollisionTemp, CopiesLeaveTheScratchStackBalanced) {
    // The stack pointer rises as copies are made, and it must come back to exactly this value once
    // both are released.
    unsigned char* top = gScratchMemoryStackPtr;
    CCollisionInfo q;
    q.setupMovingSphere(CVector(1, 2, 3), 0.5f, CVector(0, -4, 0));
    q.ignoreActorType("TestDoor");
    CCollisionInfo* a = q.cloneTemp();
    CCollisionInfo* b = a->cloneTemp();
    EXPECT_GT(gScratchMemoryStackPtr, top);
    EXPECT_EQ(b->center, q.center);
    EXPECT_STREQ(b->ignoreTypes, "TestDoor");
    // The copy is its own query: a hit on it leaves the original alone.
    EXPECT_TRUE(b->intersectTriangle(floorTri(0, 10)));
    EXPECT_LT(b->intersectT, 1.0f);
    EXPECT_EQ(q.intersectT, 1.00001f);
    // Copies are released in the reverse order of their making: b is the newest, so it goes before
    // a.
    b->deleteMeTemp();
    a->deleteMeTemp();
    EXPECT_EQ(gScratchMemoryStackPtr, top);
}

TEST_F(CollisionTempDeathTest, ReleasingAnOlderCopyFirstIsFatal) {
    // The second copy's pointer is dropped on purpose. That copy is still the newest on the stack,
    // so releasing the older one beneath it must end the program with code 10.
    EXPECT_EXIT(
        {
            CCollisionInfo q;
            CCollisionInfo* a = q.cloneTemp();
            q.cloneTemp();
            a->deleteMeTemp();
        },
        testing::ExitedWithCode(10), "CCollisionInfo::deleteMeTemp - Not the most recent temporary query");
}

}  // namespace
