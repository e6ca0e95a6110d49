// Intersection tests against triangles, spheres, capsules and boxes: the
// edge cases of each kind, the trivial rejects, the particle's intervals,
// and the queries that must find nothing (triangles without area, sweeps
// without length, numbers that are not numbers).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "render/facade/vertex.h"
#include "render/model/collmesh.h"
#include "tests/world/collision/collision_support.h"
#include "world/collision/collisioninfo.h"

namespace {

using colltest::expectNear;

using colltest::floorTri;
using colltest::setupBoxMesh;
using colltest::setupProbe;
using colltest::tri;

CBoundingBox3D boxOf(const CVector& lo, const CVector& hi) {
    CBoundingBox3D b;
    b.min = lo;
    b.max = hi;
    return b;
}

// --- points in triangles ------------------------------------------------------------

TEST(CollisionTriangle, ContainsPointCountsEdgesAndRefusesNoArea) {
    const SCollisionTri t = tri(CVector(0, 0, 0), CVector(0, 0, 2), CVector(2, 0, 0));
    EXPECT_TRUE(t.containsPoint(CVector(0.5f, 5, 0.5f)));  // taken onto the plane
    EXPECT_TRUE(t.containsPoint(CVector(1, 0, 1)));        // on the long edge
    EXPECT_TRUE(t.containsPoint(CVector(0, 0, 0)));        // a corner
    EXPECT_FALSE(t.containsPoint(CVector(1.01f, 0, 1.01f)));
    EXPECT_FALSE(t.containsPoint(CVector(-0.01f, 0, 1)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(t.containsPoint(CVector(nan, 0, 0.5f)));
    const SCollisionTri flat = tri(CVector(0, 0, 0), CVector(1, 1, 1), CVector(2, 2, 2));
    EXPECT_EQ(flat.normal(), CVector(0, 0, 0));
    EXPECT_FALSE(flat.containsPoint(CVector(1, 1, 1)));
}

// --- rays ----------------------------------------------------------------------------

TEST(CollisionRay, FrontFacesOnlyAndOnlyEarlierTimes) {
    const SCollisionTri floor = floorTri(0, 10);
    CCollisionInfo q;
    q.setupRay(CVector(1, 5, 1), CVector(1, -5, 1));
    ASSERT_TRUE(q.intersectTriangle(floor));
    EXPECT_FLOAT_EQ(q.intersectT, 0.5f);
    expectNear(q.hitPoint, CVector(1, 0, 1));
    EXPECT_EQ(q.hitNormal, CVector(0, 1, 0));
    EXPECT_EQ(q.hitTriangle[1], floor.v1);
    // The same triangle again: not earlier, no hit.
    EXPECT_FALSE(q.intersectTriangle(floor));

    // The same floor given as three unlit vertices.
    const SVertex a{-10, 0, -10, 0, 1, 0, 0, 0}, b{-10, 0, 30, 0, 1, 0, 0, 0}, c{30, 0, -10, 0, 1, 0, 0, 0};
    CCollisionInfo v;
    v.setupRay(CVector(1, 5, 1), CVector(1, -5, 1));
    ASSERT_TRUE(v.intersectTriangle(a, b, c));
    EXPECT_FLOAT_EQ(v.intersectT, 0.5f);
    EXPECT_EQ(v.hitNormal, CVector(0, 1, 0));

    CCollisionInfo up;  // meets the back
    up.setupRay(CVector(1, -5, 1), CVector(1, 5, 1));
    EXPECT_FALSE(up.intersectTriangle(floor));
    CCollisionInfo level;  // parallel
    level.setupRay(CVector(1, 0, 1), CVector(5, 0, 1));
    EXPECT_FALSE(level.intersectTriangle(floor));

    // Ending exactly on the plane: t = 1, earlier than 1.00001.
    CCollisionInfo end;
    end.setupRay(CVector(1, 4, 1), CVector(1, 0, 1));
    ASSERT_TRUE(end.intersectTriangle(floor));
    EXPECT_EQ(end.intersectT, 1.0f);
    end.setDefaults();
    end.kind = kCollisionRay;
    end.intersectT = 1.0f;  // but not against a best time of 1
    EXPECT_FALSE(end.intersectTriangle(floor));
}

TEST(CollisionRay, SpheresFromInsideBehindAndBeside) {
    CCollisionInfo q;
    q.setupRay(CVector(0, 0, 0), CVector(10, 0, 0));
    ASSERT_TRUE(q.intersectSphere(CVector(0.5f, 0, 0), 1));
    EXPECT_EQ(q.intersectT, 0.0f);
    EXPECT_EQ(q.hitNormal, CVector(-1, 0, 0));

    q.setupRay(CVector(0, 0, 0), CVector(10, 0, 0));
    q.setDefaults();
    q.setupRay(CVector(0, 0, 0), CVector(10, 0, 0));
    EXPECT_FALSE(q.intersectSphere(CVector(-5, 0, 0), 1));  // behind
    EXPECT_FALSE(q.intersectSphere(CVector(5, 3, 0), 1));   // beside
    EXPECT_TRUE(q.trivialRejectSphere(CVector(-5, 0, 0), 1));
    EXPECT_TRUE(q.trivialRejectSphere(CVector(5, 3, 0), 1));
    EXPECT_TRUE(q.trivialRejectSphere(CVector(20, 0, 0), 1));  // beyond the end
    EXPECT_FALSE(q.trivialRejectSphere(CVector(5, 0.5f, 0), 1));
    ASSERT_TRUE(q.intersectSphere(CVector(5, 0, 0), 1));
    EXPECT_FLOAT_EQ(q.intersectT, 0.4f);
    expectNear(q.hitPoint, CVector(4, 0, 0));
    expectNear(q.hitNormal, CVector(-1, 0, 0));
}

TEST(CollisionRay, BoxesAndTheirRejects) {
    const CBoundingBox3D box = boxOf(CVector(2, -1, -1), CVector(4, 1, 1));
    CCollisionInfo q;
    q.setupRay(CVector(0, 0, 0), CVector(10, 0, 0));
    EXPECT_FALSE(q.trivialRejectBox(box));
    ASSERT_TRUE(q.intersectBox(box));
    EXPECT_FLOAT_EQ(q.intersectT, 0.2f);
    EXPECT_EQ(q.hitNormal, CVector(-1, 0, 0));
    CCollisionInfo shortRay;
    shortRay.setupRay(CVector(0, 0, 0), CVector(1, 0, 0));
    EXPECT_TRUE(shortRay.trivialRejectBox(box));
    EXPECT_FALSE(shortRay.intersectBox(box));
}

// --- still spheres -------------------------------------------------------------------

TEST(CollisionSphere, TimeIsDistanceOverRadius) {
    const SCollisionTri floor = floorTri(0, 10);
    CCollisionInfo q;
    q.setupSphere(CVector(1, 0, 1), 2);  // the centre on the triangle
    ASSERT_TRUE(q.intersectTriangle(floor));
    EXPECT_EQ(q.intersectT, 0.0f);
    expectNear(q.hitPoint, CVector(1, 0, 1));

    q.setDefaults();
    q.setupSphere(CVector(1, 1, 1), 2);
    ASSERT_TRUE(q.intersectTriangle(floor));
    EXPECT_FLOAT_EQ(q.intersectT, 0.5f);
    EXPECT_EQ(q.hitNormal, CVector(0, 1, 0));
    // The same distance again is not later: it is accepted once more.
    EXPECT_TRUE(q.intersectTriangle(floor));
    q.setDefaults();
    q.setupSphere(CVector(1, 2.5f, 1), 2);
    EXPECT_FALSE(q.intersectTriangle(floor));

    // Boxes: the closest point; a tie is not accepted.
    const CBoundingBox3D box = boxOf(CVector(0, 0, 0), CVector(1, 1, 1));
    CCollisionInfo s;
    s.setupSphere(CVector(2, 0.5f, 0.5f), 2);
    ASSERT_TRUE(s.intersectBox(box));
    EXPECT_FLOAT_EQ(s.intersectT, 0.5f);
    expectNear(s.hitPoint, CVector(1, 0.5f, 0.5f));
    EXPECT_FALSE(s.intersectBox(box));
}

TEST(CollisionSphere, ATriangleBeyondTheSpheresBoxIsNotTouched) {
    // A sliver of a triangle: the weights of a centre 4 units beyond its far
    // corner, clamped, name a point 0.05 from the centre, but nothing of the
    // triangle comes within the sphere's reach.
    const SCollisionTri sliver = tri(CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 0.01f, 0));
    CCollisionInfo q;
    q.setupSphere(CVector(6, -0.05f, 0), 0.1f);
    EXPECT_FALSE(q.intersectTriangle(sliver));
    EXPECT_FALSE(q.intersectTriList(&sliver, 1));
    // Within the reach of the same triangle's box it is measured as before.
    q.setupSphere(CVector(1.05f, 0.005f, 0.02f), 0.1f);
    ASSERT_TRUE(q.intersectTriangle(sliver));
    EXPECT_NEAR(q.intersectT, 0.2f, 1e-4f);
}

// --- moving spheres -------------------------------------------------------------------

TEST(CollisionMovingSphere, FaceEdgeAndCorner) {
    const SCollisionTri floor = tri(CVector(0, 0, 0), CVector(0, 0, 4), CVector(4, 0, 0));
    CCollisionInfo q;
    q.setupMovingSphere(CVector(1, 3, 1), 1, CVector(0, -4, 0));
    ASSERT_TRUE(q.intersectTriangle(floor));
    EXPECT_FLOAT_EQ(q.intersectT, 0.5f);
    expectNear(q.hitPoint, CVector(1, 0, 1));
    EXPECT_EQ(q.hitNormal, CVector(0, 1, 0));

    // Beside the edge x = 0: the edge stops it when the gap is the radius.
    CCollisionInfo e;
    e.setupMovingSphere(CVector(-0.6f, 3, 1), 1, CVector(0, -4, 0));
    ASSERT_TRUE(e.intersectTriangle(floor));
    const float drop = 3 - std::sqrt(1 - 0.36f);
    EXPECT_NEAR(e.intersectT, drop / 4, 1e-5);
    expectNear(e.hitPoint, CVector(0, 0, 1));
    expectNear(e.hitNormal, CVector(-0.6f, 0.8f, 0), 1e-4f);

    // Off the corner (0, 0, 0).
    CCollisionInfo c;
    c.setupMovingSphere(CVector(-0.6f, 3, -0.6f), 1, CVector(0, -4, 0));
    ASSERT_TRUE(c.intersectTriangle(floor));
    const float cdrop = 3 - std::sqrt(1 - 0.72f);
    EXPECT_NEAR(c.intersectT, cdrop / 4, 1e-5);
    expectNear(c.hitPoint, CVector(0, 0, 0));

    // Moving away or along never hits.
    CCollisionInfo away;
    away.setupMovingSphere(CVector(1, 3, 1), 1, CVector(0, 4, 0));
    EXPECT_FALSE(away.intersectTriangle(floor));
}

TEST(CollisionMovingSphere, StartingInsideByLessThanATwelfth) {
    const SCollisionTri floor = tri(CVector(-10, 0, -10), CVector(-10, 0, 10), CVector(10, 0, -10));
    struct Case {
        float height;  // of the centre above the floor, radius 1
        bool faceHit;
    };
    // Motion 1 down: timeEpsilon = -1/12. Overlap 0.05 gives t = -0.05.
    for (const Case& c : {Case{0.95f, true}, Case{0.9f, false}, Case{1.0f, true}}) {
        CCollisionInfo q;
        q.setupMovingSphere(CVector(0, c.height, 0), 1, CVector(0, -1, 0));
        const bool hit = q.intersectTriangle(floor);
        EXPECT_EQ(hit, c.faceHit) << "height " << c.height;
        if (c.faceHit) {
            EXPECT_NEAR(q.intersectT, c.height - 1, 1e-6) << "height " << c.height;
            EXPECT_GT(q.intersectT, q.timeEpsilon);
        }
    }
}

TEST(CollisionMovingSphere, SpheresAndCapsuleShapes) {
    CCollisionInfo q;
    q.setupMovingSphere(CVector(0, 0, 0), 1, CVector(10, 0, 0));
    EXPECT_TRUE(q.trivialRejectSphere(CVector(-5, 0, 0), 1));
    EXPECT_TRUE(q.trivialRejectSphere(CVector(5, 3, 0), 0.5f));
    ASSERT_TRUE(q.intersectSphere(CVector(5, 0, 0), 1));
    EXPECT_FLOAT_EQ(q.intersectT, 0.3f);
    expectNear(q.hitNormal, CVector(-1, 0, 0));
    expectNear(q.hitPoint, CVector(4, 0, 0));

    // An upright capsule across the path: its side stops the sphere.
    CCollisionInfo c;
    c.setupMovingSphere(CVector(0, 1, 0), 1, CVector(10, 0, 0));
    ASSERT_TRUE(c.intersectCapsule(CVector(5, -3, 0), CVector(5, 3, 0), 1));
    EXPECT_FLOAT_EQ(c.intersectT, 0.3f);
    expectNear(c.hitPoint, CVector(4, 1, 0));
}

// --- particles -----------------------------------------------------------------------

TEST(CollisionParticle, FallsOntoAFloorWithinTheStep) {
    const SCollisionTri floor = floorTri(0, 10);
    CCollisionInfo q;
    // From 5 up, thrown up at 5, gravity 10: y = 5 + 5t - 5t^2 = 0 at t = (1 + sqrt 5) / 2.
    q.setupParticle(CVector(1, 5, 1), CVector(0, 5, 0), CVector(0, -10, 0), 2.0f);
    ASSERT_TRUE(q.intersectTriangle(floor));
    EXPECT_NEAR(q.intersectT, (1 + std::sqrt(5.0f)) / 2, 1e-5);
    expectNear(q.hitPoint, CVector(1, 0, 1), 1e-4f);
    EXPECT_EQ(q.hitNormal, CVector(0, 1, 0));
    // A step too short never reaches it.
    CCollisionInfo s;
    s.setupParticle(CVector(1, 5, 1), CVector(0, 5, 0), CVector(0, -10, 0), 1.5f);
    EXPECT_FALSE(s.intersectTriangle(floor));
    // Without acceleration: a straight line, the back face not taken.
    CCollisionInfo line;
    line.setupParticle(CVector(1, 5, 1), CVector(0, -10, 0), CVector(0, 0, 0), 1.0f);
    ASSERT_TRUE(line.intersectTriangle(floor));
    EXPECT_FLOAT_EQ(line.intersectT, 0.5f);
    CCollisionInfo back;
    back.setupParticle(CVector(1, -5, 1), CVector(0, 10, 0), CVector(0, 0, 0), 1.0f);
    EXPECT_FALSE(back.intersectTriangle(floor));
}

TEST(CollisionParticle, IntervalsInsidePlanes) {
    struct Case {
        const char* what;
        float d, v, a;
        int count;
        SInterval first, second;
    };
    // f(t) = d + v t + a t^2 / 2 >= 0 kept out of [0, 4].
    const Case cases[] = {
        {"inside and staying", 1, 0, 0, 1, {0, 4}, {}},
        {"inside leaving at 2", 2, -1, 0, 1, {0, 2}, {}},
        {"outside staying out", -1, 0, 0, 0, {}, {}},
        {"outside entering at 1", -1, 1, 0, 1, {1, 4}, {}},
        {"never reaches", -1, 0, -2, 0, {}, {}},
        {"always inside", 1, 0, 2, 1, {0, 4}, {}},
        {"inside between 1 and 3", -1.5f, 2, -1, 1, {1, 3}, {}},
        {"outside between 1 and 3", 1.5f, -2, 1, 2, {0, 1}, {3, 4}},
    };
    for (const Case& c : cases) {
        SInterval iv[kCollisionMaxIntervals] = {{0, 4}};
        const int n = CCollisionInfo::updateIntervalsInsidePlane(1, iv, c.d, c.v, c.a);
        ASSERT_EQ(n, c.count) << c.what;
        if (n > 0) {
            EXPECT_NEAR(iv[0].start, c.first.start, 1e-5) << c.what;
            EXPECT_NEAR(iv[0].end, c.first.end, 1e-5) << c.what;
        }
        if (n > 1) {
            EXPECT_NEAR(iv[1].start, c.second.start, 1e-5) << c.what;
            EXPECT_NEAR(iv[1].end, c.second.end, 1e-5) << c.what;
        }
    }
}

TEST(CollisionParticle, APathThatLeavesAndReentersABoxIsNotRejected) {
    // Thrown up through a low box beside a tall one: the path is in the low
    // box's height range on the way up and again on the way down.
    CCollisionInfo q;
    q.setupParticle(CVector(0, 0, 0), CVector(1, 20, 0), CVector(0, -10, 0), 4.0f);
    // y(t) = 20t - 5t^2, in 2 .. 3 at t ~ 0.1 and t ~ 3.9; x = t.
    EXPECT_FALSE(q.trivialRejectBox(boxOf(CVector(-1, 2, -1), CVector(5, 3, 1))));
    // In y range only early, but x (= t) is 3.5 .. 3.6 there: rejected.
    EXPECT_TRUE(q.trivialRejectBox(boxOf(CVector(3.5f, 2, -1), CVector(3.6f, 3, 1))));
    // In x range 3.85 .. 3.95 the path falls from about 2.9 to 1.0: the box at y 2 .. 3 keeps it.
    EXPECT_FALSE(q.trivialRejectBox(boxOf(CVector(3.85f, 2, -1), CVector(3.95f, 3, 1))));

    SInterval iv[kCollisionMaxIntervals] = {{0, 4}};
    // Below 3: y <= 3, i.e. 3 - y >= 0: kept before ~0.16 and after ~3.84.
    const int n = CCollisionInfo::updateIntervalsInsidePlane(1, iv, 3, -20, 10);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(iv[0].end, 2 - std::sqrt(4 - 0.6f), 1e-4);
    EXPECT_NEAR(iv[1].start, 2 + std::sqrt(4 - 0.6f), 1e-4);
}

// --- capsules --------------------------------------------------------------------------

TEST(CollisionCapsule, LyingCapsuleLandsOnAFloorAndItsSideMeetsAnEdge) {
    const SCollisionTri floor = floorTri(0, 10);
    CCollisionInfo q;
    q.setupCapsule(CVector(0, 3, 1), CVector(4, 3, 1), 0.5f, CVector(0, -5, 0));
    ASSERT_TRUE(q.intersectTriangle(floor));
    EXPECT_FLOAT_EQ(q.intersectT, 0.5f);
    EXPECT_EQ(q.hitNormal, CVector(0, 1, 0));

    // A strip z <= 0 with its edge along x at z = 0.
    const SCollisionTri strip = tri(CVector(-10, 0, 0), CVector(10, 0, 0), CVector(0, 0, -20));
    EXPECT_EQ(strip.normal(), CVector(0, 1, 0));
    // Half over the strip: the cap over it lands.
    CCollisionInfo half;
    half.setupCapsule(CVector(2, 3, -4), CVector(2, 3, 4), 0.5f, CVector(0, -5, 0));
    ASSERT_TRUE(half.intersectTriangle(strip));
    EXPECT_FLOAT_EQ(half.intersectT, 0.5f);
    // Parallel to the edge, just beyond it: the caps meet the edge.
    CCollisionInfo beside;
    beside.setupCapsule(CVector(-4, 3, 0.3f), CVector(4, 3, 0.3f), 0.5f, CVector(0, -5, 0));
    ASSERT_TRUE(beside.intersectTriangle(strip));
    EXPECT_NEAR(beside.intersectT, (3 - std::sqrt(0.25f - 0.09f)) / 5, 1e-5);
    expectNear(beside.hitNormal, CVector(0, 0.8f, 0.6f), 1e-4f);
    // Tilted across the edge, the high cap over the strip and the low one
    // beyond it: the side meets the edge first, where the lines come within
    // the radius: |8 - 20 t| / sqrt(20) = 0.5.
    CCollisionInfo across;
    across.setupCapsule(CVector(-2, 1, 2), CVector(2, 3, -2), 0.5f, CVector(0, -5, 0));
    ASSERT_TRUE(across.intersectTriangle(strip));
    EXPECT_NEAR(across.intersectT, (8 - std::sqrt(20.0f) / 2) / 20, 1e-5);
    expectNear(across.hitNormal, CVector(0, 2, 1) * (1 / std::sqrt(5.0f)), 1e-4f);
    EXPECT_NEAR(across.hitPoint.y, 0, 1e-5);  // on the edge
    EXPECT_NEAR(across.hitPoint.z, 0, 1e-5);
}

TEST(CollisionCapsule, AgainstSpheresAndCapsules) {
    CCollisionInfo q;
    q.setupCapsule(CVector(0, -2, 0), CVector(0, 2, 0), 1, CVector(10, 0, 0));
    ASSERT_TRUE(q.intersectSphere(CVector(6, 0, 0), 1));  // the side
    EXPECT_FLOAT_EQ(q.intersectT, 0.4f);
    expectNear(q.hitNormal, CVector(-1, 0, 0), 1e-5f);
    q.setDefaults();
    q.setupCapsule(CVector(0, -2, 0), CVector(0, 2, 0), 1, CVector(10, 0, 0));
    ASSERT_TRUE(q.intersectSphere(CVector(6, 3, 0), 1));  // the top cap, 1 below its centre
    EXPECT_FLOAT_EQ(q.intersectT, (6 - std::sqrt(3.0f)) / 10);
    q.setDefaults();
    q.setupCapsule(CVector(0, -2, 0), CVector(0, 2, 0), 1, CVector(10, 0, 0));
    // A capsule lying across the path: side against side.
    ASSERT_TRUE(q.intersectCapsule(CVector(7, 0, -5), CVector(7, 0, 5), 1));
    EXPECT_FLOAT_EQ(q.intersectT, 0.5f);
    expectNear(q.hitPoint, CVector(6, 0, 0));
    EXPECT_TRUE(q.trivialRejectSphere(CVector(6, 10, 0), 1));
}

// --- boxes by triangles ---------------------------------------------------------------

TEST(CollisionBox, SweptKindsMeetTheOutsideFaces) {
    const CBoundingBox3D box = boxOf(CVector(2, -1, -1), CVector(4, 1, 1));
    CCollisionInfo s;
    s.setupMovingSphere(CVector(0, 0, 0), 0.5f, CVector(10, 0, 0));
    ASSERT_TRUE(s.intersectBox(box));
    EXPECT_FLOAT_EQ(s.intersectT, 0.15f);
    EXPECT_EQ(s.hitNormal, CVector(-1, 0, 0));
    CCollisionInfo p;
    p.setupParticle(CVector(3, 5, 0), CVector(0, 0, 0), CVector(0, -10, 0), 2.0f);
    ASSERT_TRUE(p.intersectBox(box));
    EXPECT_NEAR(p.intersectT, std::sqrt(0.8f), 1e-5);
    EXPECT_EQ(p.hitNormal, CVector(0, 1, 0));
    CCollisionInfo m;
    setupProbe(m, CVector(3, 3, 0), 0.5f, CVector(0, -4, 0));
    ASSERT_TRUE(m.intersectBox(box));
    EXPECT_FLOAT_EQ(m.intersectT, 0.5f);
    expectNear(m.hitNormal, CVector(0, 1, 0));
}

// --- lists, meshes and collecting -------------------------------------------------------

TEST(CollisionLists, StopAtFirstHitTakesListOrderNotTheNearest) {
    const SCollisionTri tris[3] = {floorTri(-5, 10), floorTri(-1, 10), floorTri(-3, 10)};
    CCollisionInfo q;
    q.setupRay(CVector(1, 5, 1), CVector(1, -15, 1));
    ASSERT_TRUE(q.intersectTriList(tris, 3));
    EXPECT_EQ(q.hitFaceIndex, 1);
    EXPECT_FLOAT_EQ(q.intersectT, 0.3f);
    CCollisionInfo first;
    first.stopAtFirstHit = true;
    first.setupRay(CVector(1, 5, 1), CVector(1, -15, 1));
    ASSERT_TRUE(first.intersectTriList(tris, 3));
    EXPECT_EQ(first.hitFaceIndex, 0);
    EXPECT_FLOAT_EQ(first.intersectT, 0.5f);
}

TEST(CollisionLists, ACollisionMeshIsTestedTriangleByTriangle) {
    CCollisionMesh mesh;
    EXPECT_FALSE(CCollisionInfo().intersectCollisionMesh(&mesh));  // no arrays
    EXPECT_FALSE(CCollisionInfo().intersectCollisionMesh(nullptr));
    mesh.vertexCount = 5;
    mesh.vertices = new CVector[5]{{-4, 0, -4}, {-4, 0, 4}, {4, 0, -4}, {4, 0, 4}, {0, 2, 0}};
    mesh.triangleCount = 2;
    mesh.triangleIndices = new u16[6]{1, 3, 2, 0, 1, 2};
    CCollisionInfo q;
    q.setupRay(CVector(-1, 5, -1), CVector(-1, -5, -1));
    ASSERT_TRUE(q.intersectCollisionMesh(&mesh));
    EXPECT_EQ(q.hitFaceIndex, 1);
    EXPECT_FLOAT_EQ(q.intersectT, 0.5f);
    CCollisionInfo s;
    s.setupMovingSphere(CVector(1, 3, 1), 0.5f, CVector(0, -5, 0));
    ASSERT_TRUE(s.intersectCollisionMesh(&mesh));
    EXPECT_EQ(s.hitFaceIndex, 0);
    EXPECT_FLOAT_EQ(s.intersectT, 0.5f);
}

// The list of triangles tested one by one, as intersectTriList does, but
// without its box reject.
bool oneByOne(CCollisionInfo& q, const SCollisionTri* tris, int count) {
    bool hit = false;
    for (int i = 0; i < count; ++i) {
        if (!q.intersectTriangle(tris[i])) continue;
        hit = true;
        if (q.kind == kCollisionFindTris) {
            if (q.foundCount >= q.foundMax) return true;
            continue;
        }
        q.hitFaceIndex = i;
        if (q.stopAtFirstHit) return true;
    }
    return hit;
}

TEST(CollisionLists, TheBoxRejectOfListsAndMeshesKeepsEveryAnswer) {
    // Soups of triangles at several scales, around and across queries of
    // each kind that rejects by box: the list, the collision mesh and the
    // triangles one by one give the same hits, times, faces and points.
    unsigned state = 2024;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) * (1.0f / 16777216.0f);
    };
    const float scales[] = {0.001f, 1.0f, 50.0f, 20000.0f};
    int hits = 0;
    for (float scale : scales)
        for (int n = 0; n < 300; ++n) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " query " << n);
            constexpr int kTris = 24;
            CVector points[3 * kTris];
            SCollisionTri tris[kTris];
            u16 indices[3 * kTris];
            const CVector centre(next() * 4 - 2, next() * 4 - 2, next() * 4 - 2);
            for (int i = 0; i < 3 * kTris; ++i) {
                // Corners shared now and then, some of them on the grid, so
                // that edges and planes meet the queries exactly.
                const bool grid = next() < 0.3f;
                const CVector p = grid ? CVector(std::round(next() * 4 - 2), std::round(next() * 4 - 2), 0)
                                       : centre + CVector(next() * 6 - 3, next() * 6 - 3, next() * 6 - 3);
                points[i] = p * scale;
                indices[i] = u16(i % 5 == 4 && i > 3 ? i - 3 : i);
            }
            for (int t = 0; t < kTris; ++t)
                tris[t] = tri(points[indices[3 * t]], points[indices[3 * t + 1]], points[indices[3 * t + 2]]);
            CCollisionMesh mesh;
            mesh.vertexCount = 3 * kTris;
            mesh.vertices = new CVector[3 * kTris];
            for (int i = 0; i < 3 * kTris; ++i) mesh.vertices[i] = points[i];
            mesh.triangleCount = kTris;
            mesh.triangleIndices = new u16[3 * kTris];
            for (int i = 0; i < 3 * kTris; ++i) mesh.triangleIndices[i] = indices[i];

            CCollisionInfo q;
            q.stopAtFirstHit = n % 7 == 0;
            SCollisionTri found[3][kTris];
            const CVector a = (centre + CVector(next() * 2 - 1, 4, next() * 2 - 1)) * scale;
            const CVector b = (centre + CVector(next() * 2 - 1, -4, next() * 2 - 1)) * scale;
            switch (n % 4) {
            case 0: q.setupRay(a, n % 8 == 0 ? points[3 * (n % kTris)] : b); break;
            case 1: q.setupSphere(centre * scale, (0.2f + next()) * scale); break;
            case 2:
                q.setupParticle(a, (b - a) * 0.5f, CVector(0, -next() * 4, next() - 0.5f) * scale, 1.5f);
                break;
            default: q.setupFindTrisInSphere(centre * scale, (0.5f + next()) * scale, found[0], 5); break;
            }
            CCollisionInfo list = q, meshed = q, plain = q;
            meshed.foundTris = found[1];
            plain.foundTris = found[2];
            const bool viaList = list.intersectTriList(tris, kTris);
            const bool viaMesh = meshed.intersectCollisionMesh(&mesh);
            const bool single = oneByOne(plain, tris, kTris);
            hits += single;
            for (const CCollisionInfo* r : {&list, &meshed}) {
                EXPECT_EQ(r == &list ? viaList : viaMesh, single);
                EXPECT_EQ(r->intersectT, plain.intersectT);
                EXPECT_EQ(r->hitFaceIndex, plain.hitFaceIndex);
                EXPECT_EQ(r->hitPoint, plain.hitPoint);
                EXPECT_EQ(r->hitNormal, plain.hitNormal);
                EXPECT_EQ(r->foundCount, plain.foundCount);
            }
        }
    EXPECT_GT(hits, 300);
}

TEST(CollisionLists, ContactsOnTheEdgeOfTheQuerysBoxAreKept) {
    // Each contact lies on a side of the box the reject draws around the
    // query, with the triangle wholly on that side.
    struct Case {
        const char* what;
        float height;  // of the floor triangle
        void (*setup)(CCollisionInfo&);
        float t;
    };
    const Case cases[] = {
        {"a ray starting on the floor", 0.0f, [](CCollisionInfo& q) { q.setupRay(CVector(1, 0, 1), CVector(1, -4, 1)); },
         0.0f},
        {"a ray ending on the floor", -4.0f,
         [](CCollisionInfo& q) { q.setupRay(CVector(1, 0, 1), CVector(1, -4, 1)); }, 1.0f},
        {"a sphere resting on the floor", 0.0f, [](CCollisionInfo& q) { q.setupSphere(CVector(1, 2, 1), 2.0f); },
         1.0f},
        {"a particle landing at the end of its step", -2.0f,
         [](CCollisionInfo& q) { q.setupParticle(CVector(1, 0, 1), CVector(0, 0, 0), CVector(0, -4, 0), 1.0f); },
         1.0f},
        {"a particle at its highest point on a ceiling", 0.5f,
         [](CCollisionInfo& q) {
             q.setupParticle(CVector(1, 0, 1), CVector(0, 1, 0), CVector(0, -1, 0), 3.0f);
         },
         -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCollisionTri floor = floorTri(c.height, 10);
        if (c.t < 0) floor = tri(floor.v0, floor.v2, floor.v1);  // facing down
        CCollisionInfo single;
        c.setup(single);
        CCollisionInfo list = single;
        const bool hit = single.intersectTriangle(floor);
        EXPECT_EQ(list.intersectTriList(&floor, 1), hit);
        EXPECT_EQ(list.intersectT, single.intersectT);
        if (c.t >= 0) {
            ASSERT_TRUE(hit);
            EXPECT_FLOAT_EQ(single.intersectT, c.t);
        }
    }
}

TEST(CollisionLists, AFullBufferStillReportsButStoresNoMore) {
    const SCollisionTri tris[3] = {floorTri(0, 10), floorTri(0.5f, 10), floorTri(-0.5f, 10)};
    SCollisionTri found[2];
    CCollisionInfo q;
    q.setupFindTrisInSphere(CVector(1, 0, 1), 1, found, 2);
    EXPECT_TRUE(q.intersectTriList(tris, 3));  // returns once the buffer is full
    EXPECT_EQ(q.foundCount, 2);
    EXPECT_EQ(q.hitFaceIndex, -1);
    EXPECT_EQ(found[1].v0, tris[1].v0);
    EXPECT_TRUE(q.intersectTriangle(tris[2]));
    EXPECT_EQ(q.foundCount, 2);
    // Too far from the plane, or beside the triangle's box.
    EXPECT_FALSE(q.intersectTriangle(floorTri(1.5f, 10)));
    EXPECT_FALSE(q.intersectTriangle(tri(CVector(5, 0, 5), CVector(5, 0, 9), CVector(9, 0, 5))));
}

// --- the queries that must find nothing --------------------------------------------------

// Each kind, set up to meet the floor y = 0 with a short drop; the table
// below breaks it in one way and expects no contact and an untouched time.
enum class Kind { Ray, Sphere, MovingSphere, Particle, Capsule, MovingMesh, StillMesh, FindTris };
const Kind kKinds[] = {Kind::Ray,     Kind::Sphere,     Kind::MovingSphere, Kind::Particle,
                       Kind::Capsule, Kind::MovingMesh, Kind::StillMesh,    Kind::FindTris};
const char* kindName(Kind k) {
    static const char* names[] = {"ray", "sphere", "moving sphere", "particle", "capsule", "moving mesh",
                                  "still mesh", "find tris"};
    return names[int(k)];
}

SCollisionTri foundBuffer[4];

// from: a point above the floor; drop: the motion (zero for a sweep without
// length). The still kinds stand halfway along it.
void setupKind(CCollisionInfo& q, Kind k, const CVector& from, const CVector& drop, float r) {
    switch (k) {
    case Kind::Ray: q.setupRay(from, from + drop); break;
    case Kind::Sphere: q.setupSphere(from + drop * 0.5f, r); break;
    case Kind::MovingSphere: q.setupMovingSphere(from, r, drop); break;
    case Kind::Particle: q.setupParticle(from, drop, CVector(0, 0, 0), 1.0f); break;
    case Kind::Capsule: q.setupCapsule(from, from + CVector(0.5f, 0, 0), r, drop); break;
    case Kind::MovingMesh: setupProbe(q, from, r, drop); break;
    case Kind::StillMesh:
        setupBoxMesh(q, from + drop * 0.5f - CVector(r, r, r), from + drop * 0.5f + CVector(r, r, r), CVector(0, 0, 0),
                     true);
        break;
    case Kind::FindTris: q.setupFindTrisInSphere(from + drop * 0.5f, r, foundBuffer, 4); break;
    }
}

TEST(CollisionNothing, EachKindMeetsTheSoundFloor) {
    const SCollisionTri floor = tri(CVector(-4, 0, -4), CVector(-4, 0, 4), CVector(4, 0, -4));
    for (Kind k : kKinds) {
        CCollisionInfo q;
        setupKind(q, k, CVector(-3.8f, 1, -3.8f), CVector(0, -2, 0), 0.5f);
        EXPECT_TRUE(q.intersectTriangle(floor)) << kindName(k);
        // The shapes of the test below, whole.
        CCollisionInfo b, s, c;
        setupKind(b, k, CVector(-3.8f, 1, -3.8f), CVector(0, -2, 0), 0.5f);
        EXPECT_TRUE(b.intersectBox(boxOf(CVector(-4.5f, -1, -4.5f), CVector(-2.5f, 0, -2.5f)))) << kindName(k);
        if (k != Kind::Ray && k != Kind::MovingSphere && k != Kind::Capsule) continue;  // sphere and capsule shapes
        setupKind(s, k, CVector(-3.8f, 1, -3.8f), CVector(0, -2, 0), 0.5f);
        EXPECT_TRUE(s.intersectSphere(CVector(-3.8f, -0.5f, -3.8f), 1)) << kindName(k);
        setupKind(c, k, CVector(-3.8f, 1, -3.8f), CVector(0, -2, 0), 0.5f);
        EXPECT_TRUE(c.intersectCapsule(CVector(-3.8f, -0.5f, -3.8f), CVector(-3.8f, -0.5f, -1), 1)) << kindName(k);
    }
}

TEST(CollisionNothing, ATriangleWithoutAreaIsAMiss) {
    const SCollisionTri flat[] = {
        tri(CVector(-4, 0, -4), CVector(-4, 0, -4), CVector(4, 0, -4)),  // two corners the same
        tri(CVector(-4, 0, -4), CVector(0, 0, 0), CVector(4, 0, 4)),     // on one line
        tri(CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0)),       // a point
    };
    for (Kind k : kKinds)
        for (const SCollisionTri& t : flat) {
            CCollisionInfo q;
            setupKind(q, k, CVector(-3.8f, 1, -3.8f), CVector(0, -2, 0), 0.5f);
            EXPECT_FALSE(q.intersectTriangle(t)) << kindName(k);
            EXPECT_FALSE(q.intersectTriangle(t.v0, t.v1, t.v2)) << kindName(k);
            EXPECT_EQ(q.hitFaceIndex, -1) << kindName(k);
            if (k == Kind::FindTris) {
                EXPECT_EQ(q.foundCount, 0);
            }
        }
}

TEST(CollisionNothing, ASweepWithoutLengthIsAMiss) {
    const SCollisionTri floor = tri(CVector(-4, 0, -4), CVector(-4, 0, 4), CVector(4, 0, -4));
    // Resting on the floor (touching it), not moving.
    for (Kind k : {Kind::Ray, Kind::MovingSphere, Kind::Particle, Kind::Capsule, Kind::MovingMesh}) {
        CCollisionInfo q;
        const float r = 0.5f;
        setupKind(q, k, CVector(-1, k == Kind::Ray || k == Kind::Particle || k == Kind::MovingMesh ? 0.0f : r, -1),
                  CVector(0, 0, 0), r);
        const float before = q.intersectT;
        EXPECT_FALSE(q.intersectTriangle(floor)) << kindName(k);
        EXPECT_EQ(q.intersectT, before) << kindName(k);
        EXPECT_FALSE(q.intersectBox(boxOf(CVector(-2, -1, -2), CVector(0, 0, 0)))) << kindName(k);
    }
    // A ray without length at a sphere's surface or inside it: no division by
    // its length, no contact.
    for (float at : {0.0f, 0.5f, 1.0f}) {
        CCollisionInfo q;
        q.setupRay(CVector(at, 0, 0), CVector(at, 0, 0));
        EXPECT_FALSE(q.intersectSphere(CVector(0, 0, 0), 1)) << at;
        EXPECT_EQ(q.intersectT, 1.00001f);
        EXPECT_FALSE(q.intersectBox(boxOf(CVector(-1, -1, -1), CVector(1, 1, 1))));
    }
    CCollisionInfo s;
    s.setupMovingSphere(CVector(0, 0, 0), 1, CVector(0, 0, 0));
    EXPECT_FALSE(s.intersectSphere(CVector(1.5f, 0, 0), 1));
    EXPECT_FALSE(s.intersectCapsule(CVector(1.5f, -1, 0), CVector(1.5f, 1, 0), 1));
    EXPECT_EQ(s.intersectT, 1.00001f);
}

TEST(CollisionNothing, ANumberThatIsNotANumberIsAMiss) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SCollisionTri floor = tri(CVector(-4, 0, -4), CVector(-4, 0, 4), CVector(4, 0, -4));
    const CBoundingBox3D box = boxOf(CVector(-4.5f, -1, -4.5f), CVector(-2.5f, 0, -2.5f));
    struct Break {
        const char* what;
        CVector from, drop;
        float r;
    };
    const Break breaks[] = {
        {"start", CVector(nan, 1, -3.8f), CVector(0, -2, 0), 0.5f},
        {"motion", CVector(-3.8f, 1, -3.8f), CVector(0, nan, 0), 0.5f},
        {"radius", CVector(-3.8f, 1, -3.8f), CVector(0, -2, 0), nan},
    };
    for (Kind k : kKinds)
        for (const Break& b : breaks) {
            if (b.r != b.r && (k == Kind::Ray || k == Kind::Particle)) continue;  // no radius
            CCollisionInfo q;
            setupKind(q, k, b.from, b.drop, b.r);
            const std::string where = std::string(kindName(k)) + ", " + b.what;
            EXPECT_FALSE(q.intersectTriangle(floor)) << where;
            EXPECT_FALSE(q.intersectBox(box)) << where;
            EXPECT_FALSE(q.intersectSphere(CVector(-3.8f, -0.5f, -3.8f), 1)) << where;
            EXPECT_FALSE(q.intersectCapsule(CVector(-3.8f, -0.5f, -3.8f), CVector(-3.8f, -0.5f, -1), 1)) << where;
            EXPECT_FALSE(std::isnan(q.intersectT)) << where;
            if (k == Kind::FindTris) {
                EXPECT_EQ(q.foundCount, 0) << where;
            }
        }
    // A triangle whose corner is not a number.
    for (Kind k : kKinds) {
        CCollisionInfo q;
        setupKind(q, k, CVector(-3.8f, 1, -3.8f), CVector(0, -2, 0), 0.5f);
        EXPECT_FALSE(q.intersectTriangle(CVector(-4, 0, -4), CVector(-4, nan, 4), CVector(4, 0, -4))) << kindName(k);
        EXPECT_FALSE(std::isnan(q.intersectT)) << kindName(k);
    }
}

}  // namespace
