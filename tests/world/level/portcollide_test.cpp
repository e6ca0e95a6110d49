// World collision and area damage: every query kind through the BSP, the
// parts each purpose leaves out, the line-of-sight shortcut, ignored
// actors, breakers, chained leaves, and damage to actors and breakers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "world/level/breaker.h"
#include "world/level/room.h"
#include "world/scene/vorakset.h"

namespace {

using leveltest::loadLevel;
using leveltest::place;
using leveltest::twoRooms;
using WorldCollision = leveltest::LevelTest;

CPortalSet& set() { return *gPortalSet; }

// twoRooms() with East's wall on ground type 5.
bst::Level walledRooms() {
    bst::Level level = twoRooms();
    // The type set here lets a test recognise this wall: a hit that reports 5 came from East's
    // first collision part and not from a breaker pane or a floor.
    level.rooms[1].collisionParts[0].groundType = 5;
    return level;
}

// A ray from West through East's wall at x = 10 (three quarters along).
CCollisionInfo rayEast(int purpose = 0, bool stop = false) {
    CCollisionInfo q;
    q.purpose = purpose;
    q.stopAtFirstHit = stop;
    // The ray is 20 long, so a surface at x is met at t = (x + 5) / 20. The tests below rely on
    // this: a probe of half-size 1 at x = 5 is met at its face x = 4, t = 0.45, a pane at x = 8 at
    // 0.65, and the wall at x = 10 at 0.75.
    q.setupRay(CVector(-5, 0, 0), CVector(15, 0, 0));
    return q;
}

// A small cube of mesh points around c with its twelve faces.
void setupCube(CCollisionInfo& q, int kind, const CVector& c, float h, const CVector& motion) {
    q.kind = kind;
    q.meshPointCount = 8;
    // The bits of i choose the signs of the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner
    // 5 (binary 101) is therefore c + (h, -h, h). The face table below depends on this numbering.
    for (int i = 0; i < 8; ++i)
        q.meshPoints[i] = c + CVector((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h);
    // Two triangles per side, wound so that (p1 - p0) x (p2 - p0) points out of the cube. For {0,
    // 2, 1} the edges are +y and +x, whose cross product is -z, the outside of the face at -h.
    // Changing the order of the indices would turn a face inward.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    q.meshFaceCount = 12;
    for (int f = 0; f < 12; ++f) {
        q.meshFaces[f].index0 = faces[f][0];
        q.meshFaces[f].index1 = faces[f][1];
        q.meshFaces[f].index2 = faces[f][2];
    }
    q.meshMotion = motion;
    // Comes last, once the points, faces and motion are all in place. A caller that changes any of
    // them afterwards would leave the precomputed data behind.
    q.precomputeMesh();
}

// Runs one table of queries against the same wall and expects the same room, part and ground type
// from each. The moving shapes start in West and must cross the plane x = 0 to arrive; the still
// ones are placed at the wall itself.
TEST_F(WorldCollision, EveryKindOfQueryCrossesIntoTheRoomItHits) {
    loadLevel(walledRooms());
    SCollisionTri found[8];
    const struct {
        const char* what;
        std::function<void(CCollisionInfo&)> setup;
    } cases[] = {
        {"ray", [](CCollisionInfo& q) { q.setupRay(CVector(-5, 0, 0), CVector(15, 0, 0)); }},
        {"moving sphere", [](CCollisionInfo& q) { q.setupMovingSphere(CVector(-5, 0, 0), 1, CVector(20, 0, 0)); }},
        {"capsule",
         [](CCollisionInfo& q) { q.setupCapsule(CVector(-5, 0, -1), CVector(-5, 0, 1), 1, CVector(20, 0, 0)); }},
        {"particle",
         [](CCollisionInfo& q) { q.setupParticle(CVector(-5, 0, 0), CVector(20, 0, 0), CVector(0, -1, 0), 1); }},
        {"sphere", [](CCollisionInfo& q) { q.setupSphere(CVector(9.5f, 0, 0), 1); }},
        {"triangles in a sphere", [&](CCollisionInfo& q) { q.setupFindTrisInSphere(CVector(9.5f, 0, 0), 1, found, 8); }},
        {"moving mesh", [](CCollisionInfo& q) { setupCube(q, kCollisionMovingMesh, CVector(-5, 0, 0), 0.5f, CVector(20, 0, 0)); }},
        // A still mesh accepts an overlap whose nearest corners lie within
        // its intersect time: this one straddles the wall near its corner.
        {"still mesh",
         [](CCollisionInfo& q) {
             // The cube spans 9.5 to 10.5 in x and 9.1 to 10.1 in y and z, so it passes through
             // the wall's plane and reaches just past its edge at 10.
             setupCube(q, kCollisionStillMesh, CVector(10, 9.6f, 9.6f), 0.5f, CVector(0, 0, 0));
             q.intersectT = 20;
         }},
    };
    for (const auto& c : cases) {
        CCollisionInfo q;
        // Each case gets a fresh query, so nothing an earlier kind of shape found can satisfy the
        // checks below.
        c.setup(q);
        EXPECT_TRUE(set().collisionDetection(q)) << c.what;
        EXPECT_EQ(q.hitRoom, 1) << c.what;
        EXPECT_EQ(q.hitRoomPart, 0) << c.what;
        EXPECT_EQ(q.hitGroundType, 5) << c.what;
    }
    CCollisionInfo ray = rayEast();
    ASSERT_TRUE(set().collisionDetection(ray));
    EXPECT_FLOAT_EQ(ray.intersectT, 0.75f);
    EXPECT_EQ(ray.hitActor, nullptr);
    // Nothing on the way, nothing hit; no kind, no walk.
    CCollisionInfo shortRay;
    // Ends at x = 5, in East's half but short of the wall at 10, so the walk enters the room and
    // still has to report no hit.
    shortRay.setupRay(CVector(-5, 0, 0), CVector(5, 0, 0));
    EXPECT_FALSE(set().collisionDetection(shortRay));
    CCollisionInfo none;
    EXPECT_FALSE(set().collisionDetection(none));
}

// Gives East's wall one flag value at a time and fires the same ray with different purposes. A
// purpose listed as tested must hit the wall, one listed as skipped must pass through it. With
// 0x200, for example, purposes 0, 2 and 7 hit and purpose 1 does not.
TEST_F(WorldCollision, EachPurposeLeavesOutItsPartsByTheirFlags) {
    const struct {
        int flags;
        std::vector<int> tested, skipped;
    } cases[] = {
        {0x0, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, -1}, {3}},
        {0x200, {0, 2, 7}, {1}},
        {0x4, {7, 10, 11, -1}, {0, 1, 2, 4, 5, 6, 8, 9}},
        {0x4000, {1, 4, 7}, {0, 2, 8, 9}},
        {0x80, {0, 5}, {4}},
        {0x400, {0, 4}, {5}},
        {0x800, {0, 5}, {6}},
        {0x1000, {}, {0, 1, 7, 10, -1}},
    };
    for (const auto& c : cases) {
        bst::Level level = walledRooms();
        level.rooms[1].collisionParts[0].flags = c.flags;
        loadLevel(level);
        set().rooms[1]->collisionParts[0].flags = c.flags;  // the load shows disabled parts again
        for (int purpose : c.tested) {
            CCollisionInfo q = rayEast(purpose);
            // The message prints the flags in hexadecimal and switches back to decimal for the
            // purpose, so a failure names the exact pair from the table.
            EXPECT_TRUE(set().collisionDetection(q)) << std::hex << c.flags << " purpose " << std::dec << purpose;
            EXPECT_EQ(q.hitPartFlags, c.flags);
        }
        for (int purpose : c.skipped) {
            // Purpose 1 is traced here like the others, because rayEast() leaves stopAtFirstHit
            // off and the line-of-sight shortcut needs both.
            CCollisionInfo q = rayEast(purpose);
            EXPECT_FALSE(set().collisionDetection(q)) << std::hex << c.flags << " purpose " << std::dec << purpose;
        }
    }
}

TEST_F(WorldCollision, ALineOfSightBetweenRoomsThatCannotSeeEachOtherIsBlockedUntraced) {
    bst::Level level = walledRooms();
    // With an empty set West can see no other room, so a sight line from x = -5 to x = 15 is
    // settled by the rooms of its two ends alone.
    level.rooms[0].visibleSet.clear();
    loadLevel(level);
    LevelProbe inTheWay;
    place(inTheWay, CVector(5, 0, 0), 1);
    CCollisionInfo sight = rayEast(1, true);
    EXPECT_TRUE(set().collisionDetection(sight));
    EXPECT_EQ(inTheWay.queries, 0);
    // The shortcut answers true without filling in a hit: no room, and the no-hit time. A caller
    // that asks for line of sight must go by the return value and not read the hit fields.
    EXPECT_EQ(sight.hitRoom, -1);
    EXPECT_FLOAT_EQ(sight.intersectT, kCollisionNoHitT);
    // Any other purpose, or without the first-hit flag, is traced (a query
    // that stops at its first hit ends at East's wall, met before the
    // actors filed with it).
    CCollisionInfo traced = rayEast(0, true);
    EXPECT_TRUE(set().collisionDetection(traced));
    EXPECT_EQ(traced.hitRoom, 1);
    CCollisionInfo full = rayEast(1, false);
    EXPECT_TRUE(set().collisionDetection(full));
    // Without the first-hit flag the walk goes on to the nearest hit, so the probe at t = 0.45
    // wins over the wall at 0.75.
    EXPECT_EQ(full.hitActor, &inTheWay);
    // Rooms that can see each other are traced: a clear line is clear.
    loadLevel(walledRooms());
    // This line stops at x = 5, before the wall, and the reload has unfiled the probe, so nothing
    // remains to block it.
    CCollisionInfo clear;
    clear.purpose = 1;
    clear.stopAtFirstHit = true;
    clear.setupRay(CVector(-5, 0, 3), CVector(5, 0, 3));
    EXPECT_FALSE(set().collisionDetection(clear));
    // From outside all rooms every line is blocked.
    level = walledRooms();
    // Splits West's half at x = -20 and leaves nothing beyond it, so both ends of the next line, x
    // = -30 and x = -25, lie in no room. The query keeps its purpose and first-hit flag from
    // above.
    level.bsp[2] = bst::plane({1, 0, 0}, -20, 3, -1);
    level.bsp.push_back(bst::leaf(0));
    loadLevel(level);
    clear.setupRay(CVector(-30, 0, 3), CVector(-25, 0, 3));
    EXPECT_TRUE(set().collisionDetection(clear));
}

TEST_F(WorldCollision, ActorsAnswerUnlessIgnoredSwitchedOffOrAllIgnored) {
    loadLevel(walledRooms());
    LevelProbe probe, other;
    place(probe, CVector(5, 0, 0), 1);
    place(other, CVector(7, 0, 0), 1);
    CCollisionInfo q = rayEast();
    ASSERT_TRUE(set().collisionDetection(q));
    EXPECT_EQ(q.hitActor, &probe);
    EXPECT_FLOAT_EQ(q.intersectT, 0.45f);
    // Assigning a new query drops the previous hit and ignore list, so each step tests one way of
    // leaving actors out.
    q = rayEast();
    q.ignoreActor(&probe);
    ASSERT_TRUE(set().collisionDetection(q));
    // With the first probe ignored, the next surface on the ray is the other probe's face at x =
    // 6, t = 0.55, still ahead of the wall.
    EXPECT_EQ(q.hitActor, &other);
    q = rayEast();
    probe.collisionOff = 1;
    other.collisionOff = 1;
    ASSERT_TRUE(set().collisionDetection(q));
    EXPECT_EQ(q.hitActor, nullptr);
    probe.collisionOff = other.collisionOff = 0;
    const int before = probe.queries;
    q = rayEast();
    q.ignoreAllActors();
    ASSERT_TRUE(set().collisionDetection(q));
    EXPECT_EQ(q.hitActor, nullptr);
    EXPECT_EQ(q.hitRoom, 1);
    EXPECT_FLOAT_EQ(q.intersectT, 0.75f);
    // Ignoring all actors means they are not even asked: the probe's query count stays where it
    // was.
    EXPECT_EQ(probe.queries, before);
}

TEST_F(WorldCollision, PurposeThreeHitsOnlyBreakers) {
    bst::Level level = walledRooms();
    bst::Breaker pane;
    pane.name = "Pane";
    pane.room = 1;
    // The pane is flat: its box has the same x, 8, at both ends, which puts it between the probe
    // at 5 and the wall at 10.
    pane.boxMin = {8, -10, -10};
    pane.boxMax = {8, 10, 10};
    pane.origin = {8, 0, 0};
    bst::BreakerPart part;
    part.hasCollision = true;
    part.collision = bst::collisionPart("Glass", bst::wallAtX(8, 10), pane.origin);
    part.collision.groundType = 9;
    pane.parts = {part};
    level.breakers = {pane};
    loadLevel(level);
    LevelProbe probe;
    place(probe, CVector(5, 0, 0), 1);
    CCollisionInfo q = rayEast(3);
    ASSERT_TRUE(set().collisionDetection(q));
    // The probe stands in front of the pane, so a count of zero shows that purpose 3 passes actors
    // by altogether and does not merely prefer the breaker.
    EXPECT_EQ(probe.queries, 0);
    EXPECT_EQ(q.hitBreaker, 0);
    EXPECT_EQ(q.hitRoom, 1);
    EXPECT_EQ(q.hitPart, 0);
    EXPECT_EQ(q.hitGroundType, 9);
    EXPECT_FLOAT_EQ(q.intersectT, 0.65f);
    // Without the actor every other purpose meets the breaker before the wall too.
    probe.collisionOff = 1;
    q = rayEast(0);
    ASSERT_TRUE(set().collisionDetection(q));
    EXPECT_EQ(q.hitBreaker, 0);
}

TEST_F(WorldCollision, AHitInTheNearHalfSpaceLeavesTheFarChildUnvisited) {
    // The ray starts in West, so that half is walked first. A screen at x = -2 ends a first-hit
    // query there, and the actor filed in East is never asked. Without the screen the walk must go
    // on and find it.
    bst::Level level = twoRooms();
    level.rooms[1].collisionParts.clear();
    level.rooms[0].collisionParts.push_back(bst::collisionPart("Screen", bst::wallAtX(-2, 10), level.rooms[0].origin));
    LevelProbe far;
    for (bool screen : {true, false}) {
        // The screen is removed in the second pass, so the order of the loop matters: the pass
        // with the screen has to come first.
        if (!screen) level.rooms[0].collisionParts.pop_back();
        loadLevel(level);
        place(far, CVector(5, 0, 0), 1);
        // The count is kept in the probe, which outlives both levels, so it is cleared before each
        // query.
        far.queries = 0;
        CCollisionInfo q = rayEast(0, true);
        ASSERT_TRUE(set().collisionDetection(q));
        EXPECT_EQ(far.queries, screen ? 0 : 1) << screen;
        EXPECT_EQ(q.hitActor, screen ? nullptr : &far);
        EXPECT_EQ(q.hitRoom, screen ? 0 : -1);
    }
}

TEST_F(WorldCollision, ChainedLeavesOfOneRoomTestItOncePerQuery) {
    bst::Level level = twoRooms();
    level.rooms[0].collisionParts = {bst::collisionPart("Floor", bst::floorAtY(0, 2, -2, 0), level.rooms[0].origin)};
    // Node 1, East's leaf, continues to node 2, West's leaf, which is also the back child of the
    // plane. A sphere across x = 0 thus arrives at West twice.
    level.bsp = {bst::plane({1, 0, 0}, 0, 1, 2), bst::leaf(1, 2), bst::leaf(0)};
    loadLevel(level);
    SCollisionTri found[8];
    CCollisionInfo q;
    q.setupFindTrisInSphere(CVector(0, 0, 0), 3, found, 8);
    EXPECT_TRUE(set().collisionDetection(q));
    // The floor is two triangles. Testing West once for each arrival would list them twice and
    // give 4.
    EXPECT_EQ(q.foundCount, 2);
    // A second query tests it again.
    q.setupFindTrisInSphere(CVector(0, 0, 0), 3, found, 8);
    // Cleared so that the count below belongs to the second query alone. If the first query's
    // record of tested rooms still held, it would stay 0.
    q.foundCount = 0;
    set().collisionDetection(q);
    EXPECT_EQ(q.foundCount, 2);
}

TEST_F(WorldCollision, TheFloorProbeOfTheSceneStandsOnLevelGeometry) {
    bst::Level level = walledRooms();
    level.rooms[1].collisionParts.push_back(bst::collisionPart("Ground", bst::floorAtY(-5, 10, 10, 0), level.rooms[1].origin));
    level.rooms[1].collisionParts.back().groundType = 3;
    loadLevel(level);
    CCollisionInfo info;
    // The point is 5 above the floor. The query passed in returns the details of the hit, such as
    // the ground type; null is accepted when only the height is wanted, as in the last call.
    EXPECT_NEAR(gSet->getFloorHeight(CVector(5, 0, 0), 0, &info), -5.0f, 1e-4f);
    EXPECT_EQ(info.hitGroundType, 3);
    EXPECT_NEAR(gSet->getFloorHeight(CVector(5, 0, 0), 1, nullptr), -5.0f, 1e-3f);
}

// --- area damage -------------------------------------------------------------------------------

bst::Level roomsWithAPane() {
    bst::Level level = walledRooms();
    bst::Breaker pane;
    pane.name = "Pane";
    pane.room = 1;
    pane.boxMin = {8, -10, -10};
    pane.boxMax = {8, 10, 10};
    pane.origin = {8, 0, 0};
    bst::BreakerPart part;
    part.hasCollision = true;
    part.collision = bst::collisionPart("Glass", bst::wallAtX(8, 10), pane.origin);
    pane.parts = {part};
    level.breakers = {pane};
    return level;
}

// The filter sees each actor and breaker the shape touches and decides whether it is hurt. One
// that refuses everything gives a count of 0 and no damage; a null filter accepts everything.
TEST_F(WorldCollision, DamageWorldHurtsWhatTheShapeTouchesAndTheFilterAccepts) {
    loadLevel(roomsWithAPane());
    LevelProbe probe;
    place(probe, CVector(5, 0, 0), 1);
    SDamageInfo damage;
    damage.amount = 10;

    CCollisionInfo q = rayEast();
    std::vector<std::string> seen;
    // The lambda captures nothing and reaches the list through the user pointer that damageWorld
    // hands back to it.
    auto refuse = [](const CCollisionInfo& hit, SDamageInfo* d, void* user) {
        auto* s = static_cast<std::vector<std::string>*>(user);
        s->push_back(hit.hitActor ? "actor" : hit.hitBreaker >= 0 ? "breaker" : "?");
        (void)d;
        return false;
    };
    EXPECT_EQ(set().damageWorld(q, damage, refuse, &seen), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"actor", "breaker"}));
    EXPECT_TRUE(probe.hurts.empty());
    // The caller's query still meets the level's geometry: the pane, in
    // front of East's wall.
    EXPECT_EQ(q.hitRoom, 1);
    EXPECT_EQ(q.hitBreaker, 0);
    EXPECT_FLOAT_EQ(q.intersectT, 0.65f);

    q = rayEast();
    // One actor and one breaker. The probe counts although it is set to take no damage:
    // damageWorld counts what it hurts, whereas damageActors counts only those that took some.
    EXPECT_EQ(set().damageWorld(q, damage, nullptr, nullptr), 2);
    ASSERT_EQ(probe.hurts.size(), 1u);
    // The ray meets the probe at world x = 4 and the probe stands at 5, hence -1.
    EXPECT_EQ(probe.hurts[0].hitPoint, CVector(-1, 0, 0));  // in the probe's own frame
    EXPECT_FLOAT_EQ(probe.hurts[0].amount, 10);
    // Ignoring every actor leaves the breaker.
    q = rayEast();
    q.ignoreAllActors();
    EXPECT_EQ(set().damageWorld(q, damage, nullptr, nullptr), 1);
}

// East fills two leaves (split at z = 0) and its pane crosses both: a shape
// that reaches both leaves hurts the pane once, and the caller's query still
// meets East's geometry.
TEST_F(WorldCollision, DamageWorldHurtsABreakerOnceWhenItsRoomFillsSeveralLeaves) {
    bst::Level level = roomsWithAPane();
    // Node 1 splits East at z = 0 into leaves 2 and 3, both of room 1; node 4 is West.
    level.bsp = {bst::plane({1, 0, 0}, 0, 1, 4), bst::plane({0, 0, 1}, 0, 2, 3), bst::leaf(1), bst::leaf(1),
                 bst::leaf(0)};
    loadLevel(level);
    SDamageInfo damage;
    damage.amount = 10;
    int seen = 0;
    auto count = [](const CCollisionInfo& hit, SDamageInfo*, void* user) {
        if (hit.hitBreaker >= 0) ++*static_cast<int*>(user);
        return true;
    };
    CCollisionInfo ray;
    // Passes the pane at x = 8 with z about -0.7 and crosses z = 0 at x = 8.5, so it visits both
    // of East's leaves before the wall at x = 10.
    ray.setupRay(CVector(5, 0, -5), CVector(12, 0, 5));
    EXPECT_EQ(set().damageWorld(ray, damage, count, &seen), 1);
    // The filter itself runs once: the second leaf does not even offer the pane again.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(ray.hitRoom, 1);
    EXPECT_EQ(ray.hitBreaker, 0);
    CCollisionInfo sphere;
    sphere.setupSphere(CVector(8, 0, 0), 2);
    seen = 0;
    EXPECT_EQ(set().damageWorld(sphere, damage, count, &seen), 1);
    EXPECT_EQ(seen, 1);
    // Each call starts afresh.
    sphere.setupSphere(CVector(8, 0, 0), 2);
    EXPECT_EQ(set().damageWorld(sphere, damage, count, &seen), 1);
    // seen is not reset before this call, so 2 is one from each of the last two calls. The pane is
    // offered again because the record of breakers already handled lasts for one call only.
    EXPECT_EQ(seen, 2);
}

TEST_F(WorldCollision, DamageActorsHurtsEveryActorInTheShapeAndCountsWhatTheyTook) {
    loadLevel(walledRooms());
    LevelProbe nearer, farther, numb;
    place(nearer, CVector(-3, 0, 0), 1);   // its box is 2 from the centre
    place(farther, CVector(7, 0, 0), 1);   // 6 from the centre
    place(numb, CVector(0, 5, 0), 1);      // takes nothing
    nearer.takes = 4;
    farther.takes = 6;
    SDamageInfo damage;
    damage.amount = 10;
    CCollisionInfo q;
    q.setupSphere(CVector(0, 0, 0), 10);
    // All three are hurt, but only the two that take something are counted, and appliedAmount is
    // the sum of what they took, 4 + 6. The call also sets the query's purpose to 2 and the
    // damage's origin to the sphere's centre.
    EXPECT_EQ(set().damageActors(q, damage), 2);
    EXPECT_EQ(q.purpose, 2);
    EXPECT_FLOAT_EQ(damage.appliedAmount, 10);
    EXPECT_EQ(damage.origin, CVector(0, 0, 0));
    ASSERT_EQ(farther.hurts.size(), 1u);  // a nearer hit does not hide it
    // For a sphere the hit point is its centre in the actor's frame, 0 - 7 = -7, and not the
    // nearest point of the box, which would be -1.
    EXPECT_EQ(farther.hurts[0].hitPoint, CVector(-7, 0, 0));
    EXPECT_EQ(numb.hurts.size(), 1u);
    // A ignored actor is left alone.
    q.setupSphere(CVector(0, 0, 0), 10);
    q.ignoreActor(&farther);
    EXPECT_EQ(set().damageActors(q, damage), 1);
    EXPECT_EQ(farther.hurts.size(), 1u);
}

TEST_F(WorldCollision, DamageActorsPutsAStillMeshHitOnACharactersBoneWhenItsHookAnswers) {
    loadLevel(walledRooms());
    LevelCharacter victim;
    place(victim, CVector(5, 0, 0), 1);
    SDamageInfo damage;
    damage.amount = 3;
    CCollisionInfo q;
    setupCube(q, kCollisionStillMesh, CVector(5, 0, 0), 0.5f, CVector(0, 0, 0));
    EXPECT_EQ(set().damageActors(q, damage), 1);
    EXPECT_EQ(victim.hurts.back().hitPoint, CVector(0, 1, 0));  // the query's hit point in its frame

    ScopedWorldImports saved;
    // Copies the current imports and replaces one hook, so the others keep working. The scoped
    // object above is made first so that it can put the old set back when the test ends.
    SWorldImports bones = worldImports();
    bones.bodyPartBoneOrigin = [](CVorakActor* actor, int part, CVector* origin) {
        *origin = CVector(float(part), 2, 0);
        return actor != nullptr;
    };
    setWorldImports(bones);
    setupCube(q, kCollisionStillMesh, CVector(5, 0, 0), 0.5f, CVector(0, 0, 0));
    EXPECT_EQ(set().damageActors(q, damage), 1);
    // The hook's origin is passed on as it is: part 3 gives (3, 2, 0). Converting it as a world
    // point for an actor at x = 5 would give x = -2.
    EXPECT_EQ(victim.hurts.back().hitPoint, CVector(3, 2, 0));
    EXPECT_EQ(victim.hurts.back().hitPart, 3);
}

// A triangle search is a valid query for collisionDetection but describes no shape to damage with,
// and neither does a query without a kind. Both end the process with code 10, which EXPECT_EXIT
// observes in a child process so that the test itself goes on.
TEST_F(WorldCollision, DamageActorsRefusesAQueryOfNoShape) {
    loadLevel(walledRooms());
    SDamageInfo damage;
    SCollisionTri found[4];
    CCollisionInfo q;
    q.setupFindTrisInSphere(CVector(0, 0, 0), 1, found, 4);
    EXPECT_EXIT(set().damageActors(q, damage), testing::ExitedWithCode(10),
                "CPortalSet::damageActors - bogus primitive type");
    CCollisionInfo none;
    EXPECT_EXIT(set().damageActors(none, damage), testing::ExitedWithCode(10), "bogus primitive type");
}

}  // namespace
