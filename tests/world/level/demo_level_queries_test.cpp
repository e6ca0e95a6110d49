// The queries of the game against the demo level, compiled from
// data/levels/demo.txt by the level writer: which room holds a point, lines
// of sight through the doorways and blocked by the walls around them,
// collision rays onto the floors, walls, pillars and crate with their ground
// types, area damage reaching the actors it should, and path finding from
// room to room over the level's path graph with the program's own level.
//
// The demo level: the hall (x, z in -10..10, 10 high), a corridor south
// (x in -2.5..2.5, z -10..-30, 7 high), the store beyond it (x in -8..8, z
// -30..-46, 9 high) with its crate, and north through the hall's door the
// courtyard (x -20..20, z 10..40) open to the garden (x 20..50) with its
// two pillars. Doors are 5 wide and 7 high.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/files/stream.h"
#include "tests/world/level/level_fixture.h"
#include "tools/lib/levelwriter.h"
#include "world/imports/worldimports.h"
#include "world/level/pathfind.h"
#include "world/level/pathgraph.h"
#include "world/level/room.h"

namespace {

using leveltest::place;

CPortalSet& set() { return *gPortalSet; }

enum { kHall = 0, kCorridor = 1, kStore = 2, kCourtyard = 3, kGarden = 4, kTerrace = 5 };

class DemoLevel : public leveltest::LevelTest {
protected:
    void SetUp() override {
        leveltest::LevelTest::SetUp();
        std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/data/levels/demo.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(level::compileLevel(text.str(), &bytes, &error)) << error;
        CInStreamMemory s(bytes.data(), int(bytes.size()));
        set().loadBinary(s);
        ASSERT_EQ(set().roomCount, 6);
        for (int r : {kHall, kCorridor, kStore, kCourtyard, kGarden}) ASSERT_EQ(set().findRoomByName(name(r)), r);
    }
    static const char* name(int room) {
        static const char* const names[] = {"hall", "corridor", "store", "courtyard", "garden"};
        return names[room];
    }
    std::vector<uint8_t> bytes;
};

TEST_F(DemoLevel, EveryPointLiesInItsRoomAndPointsOutsideInNone) {
    const struct {
        CVector p;
        int room;
    } cases[] = {
        {CVector(0, 5, 0), kHall},
        {CVector(-9.5f, 0.5f, 9.5f), kHall},
        {CVector(9, 9, -9), kHall},
        {CVector(0, 3, -20), kCorridor},
        {CVector(2, 6.5f, -12), kCorridor},
        {CVector(0, 4, -38), kStore},
        {CVector(-7.5f, 8.5f, -45.5f), kStore},
        {CVector(4, 1, -41), kStore},  // inside the crate
        {CVector(0, 5, 25), kCourtyard},
        {CVector(-19, 15, 39), kCourtyard},
        {CVector(35, 5, 25), kGarden},
        {CVector(49, 1, 11), kGarden},
        // Beside the corridor, above the hall, below the floors, past the walls.
        {CVector(-5, 3, -20), -1},
        {CVector(0, 12, 0), -1},
        {CVector(0, -1, 0), -1},
        {CVector(35, -0.5f, 25), -1},
        {CVector(0, 5, 41), -1},
        {CVector(51, 5, 25), -1},
        {CVector(-21, 5, 25), -1},
        {CVector(0, 5, -47), -1},
        // Above the walls of the rooms open to the sky, they hold; above
        // the hall's ceiling and the store's, nothing does.
        {CVector(0, 17, 25), kCourtyard},
        {CVector(35, 400, 25), kGarden},
        {CVector(58, 18, 4), kTerrace},
        {CVector(0, 17, -38), -1},
        {CVector(0, 5000, 25), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.y << ", " << c.p.z << ")");
        EXPECT_EQ(set().findRoomForPoint(c.p), c.room);
    }
}

// A sight line: purpose 1, a ray that stops at its first hit; true when
// blocked.
bool blocked(const CVector& a, const CVector& b) {
    CCollisionInfo q;
    q.purpose = 1;
    q.stopAtFirstHit = true;
    q.setupRay(a, b);
    return set().collisionDetection(q);
}

TEST_F(DemoLevel, SightLinesPassThroughTheDoorwaysAndWallsBlockThem) {
    const struct {
        const char* what;
        CVector a, b;
        bool blocked;
    } cases[] = {
        {"hall to corridor through the door", CVector(0, 3, 0), CVector(0, 3, -20), false},
        {"hall to store through two doors", CVector(1, 3, 5), CVector(-1, 3, -44), false},
        {"hall to courtyard through the door", CVector(0, 3, 0), CVector(0, 3, 30), false},
        {"courtyard to garden, open", CVector(-10, 3, 25), CVector(45, 3, 25), false},
        {"store to hall back again", CVector(0, 6, -40), CVector(0, 5, 5), false},
        {"across the hall", CVector(-9, 1, -9), CVector(9, 9, 9), false},
        {"beside the corridor's door", CVector(-7, 3, 0), CVector(-1, 3, -25), true},
        {"over the courtyard door, the lintel", CVector(0, 8, 0), CVector(0, 8, 30), true},
        {"through the hall's east wall", CVector(5, 3, 0), CVector(15, 3, 0), true},
        {"from the corridor through its side wall", CVector(0, 3, -20), CVector(-6, 3, -20), true},
        {"behind the garden's first pillar", CVector(25, 3, 18), CVector(35, 3, 18), true},
        {"past the pillar", CVector(25, 3, 22), CVector(35, 3, 22), false},
        {"over the crate", CVector(0, 3, -40), CVector(7, 3, -40), false},
        {"into the crate", CVector(0, 1, -40), CVector(7, 1, -40), true},
        {"corridor to courtyard round no corner", CVector(0, 3, -25), CVector(0, 3, 35), false},
        {"store to courtyard, the hall's north wall", CVector(6, 3, -40), CVector(-6, 3, 30), true},
        // A line from outside every room is blocked at once.
        {"from outside", CVector(0, 5, 100), CVector(0, 5, 0), true},
        {"to outside, the courtyard's far wall", CVector(0, 5, 30), CVector(0, 5, 100), true},
    };
    for (const auto& c : cases) EXPECT_EQ(blocked(c.a, c.b), c.blocked) << c.what;
}

// Purpose 0 traces the same ray where the sight line gives up at once, and
// keeps the nearest hit of a ray that does not stop at its first.
TEST_F(DemoLevel, APurposeZeroRayIsTracedWhereTheSightLineIsNot) {
    // From the sky over the courtyard down onto its paving: the sight line
    // from outside every room is blocked untraced; traced, it meets the
    // paving.
    EXPECT_TRUE(blocked(CVector(0, 30, 25), CVector(0, -5, 25)));
    CCollisionInfo q;
    q.setupRay(CVector(0, 30, 25), CVector(0, -5, 25));
    ASSERT_TRUE(set().collisionDetection(q));
    EXPECT_EQ(q.hitRoom, kCourtyard);
    EXPECT_EQ(q.hitGroundType, 2);
    EXPECT_NEAR(q.hitPoint.y, 0.0f, 1e-3f);
    EXPECT_NEAR(q.intersectT, 30.0f / 35.0f, 1e-5f);
    // Walls face into their rooms: from outside, through the courtyard's
    // north wall and on through the hall's door, nothing is met.
    CCollisionInfo in;
    in.setupRay(CVector(0, 5, 100), CVector(0, 5, 0));
    EXPECT_FALSE(set().collisionDetection(in));

    // Straight along the hall, corridor and store: the store's back wall,
    // nothing nearer, whether the ray stops at its first hit or not.
    for (bool stop : {false, true}) {
        CCollisionInfo along;
        along.stopAtFirstHit = stop;
        along.setupRay(CVector(0, 3, 5), CVector(0, 3, -55));
        ASSERT_TRUE(set().collisionDetection(along)) << stop;
        EXPECT_EQ(along.hitRoom, kStore) << stop;
        EXPECT_NEAR(along.hitPoint.z, -46.0f, 1e-3f) << stop;
    }
    // Past the corridor door's edge: the hall's south wall, with the nearest
    // hit kept over the corridor's and store's walls further on.
    CCollisionInfo beside;
    beside.setupRay(CVector(-7, 3, 0), CVector(-1, 3, -25));
    ASSERT_TRUE(set().collisionDetection(beside));
    EXPECT_EQ(beside.hitRoom, kHall);
    EXPECT_NEAR(beside.hitPoint.z, -10.0f, 1e-3f);
    EXPECT_NEAR(beside.intersectT, 0.4f, 1e-5f);
}

TEST_F(DemoLevel, RaysMeetFloorsWallsPillarsAndTheCrateWithTheirGroundTypes) {
    const struct {
        const char* what;
        CVector a, b;
        int room, ground, breaker;
        CVector point, normal;
    } cases[] = {
        {"hall floor", CVector(3, 2, 3), CVector(3, -2, 3), kHall, 2, -1, CVector(3, 0, 3), CVector(0, 1, 0)},
        {"corridor floor", CVector(1, 2, -20), CVector(1, -2, -20), kCorridor, 5, -1, CVector(1, 0, -20),
         CVector(0, 1, 0)},
        {"store floor", CVector(-4, 2, -35), CVector(-4, -2, -35), kStore, 7, -1, CVector(-4, 0, -35),
         CVector(0, 1, 0)},
        {"courtyard paving", CVector(-10, 2, 30), CVector(-10, -2, 30), kCourtyard, 2, -1, CVector(-10, 0, 30),
         CVector(0, 1, 0)},
        {"garden lawn", CVector(45, 2, 15), CVector(45, -2, 15), kGarden, 13, -1, CVector(45, 0, 15),
         CVector(0, 1, 0)},
        {"hall ceiling", CVector(0, 5, 0), CVector(0, 15, 0), kHall, 2, -1, CVector(0, 10, 0), CVector(0, -1, 0)},
        {"hall east wall", CVector(0, 3, 0), CVector(20, 3, 0), kHall, 2, -1, CVector(10, 3, 0), CVector(-1, 0, 0)},
        {"corridor west wall", CVector(0, 3, -20), CVector(-5, 3, -20), kCorridor, 2, -1, CVector(-2.5f, 3, -20),
         CVector(1, 0, 0)},
        {"courtyard facade", CVector(10, 3, 25), CVector(10, 3, 5), kCourtyard, 2, -1, CVector(10, 3, 10),
         CVector(0, 0, 1)},
        {"garden pillar", CVector(30, 3, 12), CVector(30, 3, 24), kGarden, 2, -1, CVector(30, 3, 17),
         CVector(0, 0, -1)},
        {"crate top", CVector(4, 5, -41), CVector(4, -1, -41), kStore, 7, 0, CVector(4, 2.5f, -41), CVector(0, 1, 0)},
        {"crate side", CVector(0, 1, -41), CVector(8, 1, -41), kStore, 7, 0, CVector(3, 1, -41), CVector(-1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCollisionInfo q;
        q.setupRay(c.a, c.b);
        ASSERT_TRUE(set().collisionDetection(q));
        EXPECT_EQ(q.hitRoom, c.room);
        EXPECT_EQ(q.hitGroundType, c.ground);
        EXPECT_EQ(q.hitBreaker, c.breaker);
        EXPECT_NEAR((q.hitPoint - c.point).length(), 0.0f, 1e-3f);
        EXPECT_NEAR((q.hitNormal - c.normal).length(), 0.0f, 1e-4f);
    }
    // Through the open doorways, nothing.
    for (const auto& [a, b] : {std::make_pair(CVector(0, 3, -5), CVector(0, 3, -15)),
                               std::make_pair(CVector(0, 3, 5), CVector(0, 3, 15)),
                               std::make_pair(CVector(0, 3, -25), CVector(0, 3, -35)),
                               std::make_pair(CVector(15, 3, 25), CVector(25, 3, 25))}) {
        CCollisionInfo q;
        q.setupRay(a, b);
        EXPECT_FALSE(set().collisionDetection(q)) << a.z << " to " << b.z;
    }
}

// Probes standing in the rooms; each records the damage it takes.
struct Probes {
    LevelProbe hall, corridor, store, yard;
    Probes() {
        place(hall, CVector(3, 1, 3), 1, "hall");
        place(corridor, CVector(0, 1, -20), 1, "corridor");
        place(store, CVector(0, 1, -38), 1, "store");
        place(yard, CVector(0, 1, 25), 1, "yard");
    }
    std::vector<std::string> hurt() const {
        std::vector<std::string> out;
        for (const LevelProbe* p : {&hall, &corridor, &store, &yard})
            if (!p->hurts.empty()) out.push_back(p->name);
        return out;
    }
};

// A thing above the terrace's 16-high walls (the hero on his jets, a box
// dropped from above them) is filed in the terrace, so it is processed and
// drawn; one above the hall's ceiling is in no room.
TEST_F(DemoLevel, AnActorAboveTheWallsOfARoomOpenToTheSkyIsInThatRoom) {
    LevelProbe high, roof;
    place(high, CVector(58, 20, 4), 1, "high");
    place(roof, CVector(0, 12, 0), 1, "roof");
    EXPECT_EQ(high.roomCount, 1);
    EXPECT_EQ(high.rooms[0], kTerrace);
    EXPECT_EQ(high.centreRoom, kTerrace);
    EXPECT_EQ(roof.roomCount, 0);
    EXPECT_EQ(roof.centreRoom, -1);
}

TEST_F(DemoLevel, AreaDamageReachesTheActorsInItsShape) {
    Probes probes;
    EXPECT_EQ(probes.hall.roomCount, 1);
    EXPECT_EQ(probes.hall.centreRoom, kHall);
    EXPECT_EQ(probes.store.centreRoom, kStore);
    SDamageInfo damage;
    damage.amount = 10;

    // A blast at the corridor's mouth reaches the hall's probe and the
    // corridor's, not the store's or the yard's.
    CCollisionInfo blast;
    blast.setupSphere(CVector(0, 1, -8), 14);
    EXPECT_EQ(set().damageActors(blast, damage), 0);  // probes take nothing unless told
    EXPECT_EQ(probes.hurt(), (std::vector<std::string>{"hall", "corridor"}));
    EXPECT_EQ(probes.corridor.hurts[0].hitPoint, CVector(0, 0, 12));  // the centre in its frame
    probes.hall.takes = probes.corridor.takes = 4;
    blast.setupSphere(CVector(0, 1, -8), 14);
    SDamageInfo counted;
    counted.amount = 10;
    EXPECT_EQ(set().damageActors(blast, counted), 2);
    EXPECT_FLOAT_EQ(counted.appliedAmount, 8);

    // A shot down the corridor into the store hurts the probes on its line
    // and lands on the store's back wall.
    for (LevelProbe* p : {&probes.hall, &probes.corridor, &probes.store, &probes.yard}) p->hurts.clear();
    CCollisionInfo shot;
    shot.setupRay(CVector(0, 1, -5), CVector(0, 1, -50));
    EXPECT_EQ(set().damageWorld(shot, damage, nullptr, nullptr), 2);
    EXPECT_EQ(probes.hurt(), (std::vector<std::string>{"corridor", "store"}));
    EXPECT_EQ(shot.hitRoom, kStore);
    EXPECT_NEAR(shot.hitPoint.z, -46.0f, 1e-3f);

    // Across the store through the crate: the crate takes it (once), and the
    // filter sees it as a breaker hit on ground type 7.
    CCollisionInfo across;
    across.setupRay(CVector(-6, 1, -41), CVector(7, 1, -41));
    std::vector<int> grounds;
    auto record = [](const CCollisionInfo& hit, SDamageInfo*, void* user) {
        if (hit.hitBreaker >= 0) static_cast<std::vector<int>*>(user)->push_back(hit.hitGroundType);
        return true;
    };
    EXPECT_EQ(set().damageWorld(across, damage, record, &grounds), 1);
    EXPECT_EQ(grounds, std::vector<int>{7});
    EXPECT_EQ(across.hitBreaker, 0);
    EXPECT_NEAR(across.hitPoint.x, 3.0f, 1e-3f);

    // In the yard, a blast reaches the yard's probe alone.
    for (LevelProbe* p : {&probes.hall, &probes.corridor, &probes.store, &probes.yard}) p->hurts.clear();
    CCollisionInfo yardBlast;
    yardBlast.setupSphere(CVector(2, 1, 28), 6);
    set().damageActors(yardBlast, damage);
    EXPECT_EQ(probes.hurt(), std::vector<std::string>{"yard"});
}

// A walker on the floors follows pathFind from room to room: each answer
// is a point to steer toward, it never leaves the rooms or walks through a
// wall, and it arrives.
TEST_F(DemoLevel, PathFindingLeadsFromRoomToRoomOverThePathGraph) {
    ASSERT_EQ(pathCellCount, 29);
    clearClosestCellCache();
    const struct {
        const char* what;
        CVector from, to;
        std::set<int> via;
    } cases[] = {
        {"hall corner to the store's back", CVector(-8, 0, 8), CVector(-5, 0, -43), {kHall, kCorridor, kStore}},
        {"store to the garden", CVector(5, 0, -33), CVector(44, 0, 20), {kStore, kCorridor, kHall, kCourtyard, kGarden}},
        {"garden corner to the hall", CVector(47, 0, 37), CVector(-6, 0, -6), {kGarden, kCourtyard, kHall}},
        {"courtyard to the corridor", CVector(-15, 0, 35), CVector(0, 0, -25), {kCourtyard, kHall, kCorridor}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPathfindingQuery q;
        CVector at = c.from;
        std::set<int> rooms;
        bool arrived = false, usedGraph = false;
        for (int step = 0; step < 400 && !arrived; ++step) {
            q.start = at;
            q.dest = c.to;
            const int result = q.pathFind();
            ASSERT_NE(result, kPathFindFailed) << "at (" << at.x << ", " << at.z << ")";
            if (result == kPathFindArrived) {
                arrived = true;
                break;
            }
            usedGraph |= q.nextCell >= 0;
            // One unit toward the point, on the floor; never through a wall.
            CVector d = q.next - at;
            d.y = 0;
            const float length = d.length();
            ASSERT_GT(length, 0.0f);
            const CVector next = length > 1.0f ? at + d * (1.0f / length) : CVector(q.next.x, at.y, q.next.z);
            CCollisionInfo ray;
            ray.setupRay(at + CVector(0, 1, 0), next + CVector(0, 1, 0));
            ASSERT_FALSE(set().collisionDetection(ray)) << "walked into a wall at (" << at.x << ", " << at.z << ")";
            at = next;
            const int room = set().findRoomForPoint(at + CVector(0, 0.5f, 0));
            ASSERT_GE(room, 0) << "left the rooms at (" << at.x << ", " << at.z << ")";
            rooms.insert(room);
        }
        EXPECT_TRUE(arrived);
        EXPECT_TRUE(usedGraph) << "the straight way should not have served";
        EXPECT_EQ(rooms, c.via);
    }
}

// Near points go straight, without the graph; from the store to the garden
// the mover is sent from cell to cell along the demo graph, each cell
// listing the one before it, up to the cell nearest the goal, from which
// it walks straight on.
TEST_F(DemoLevel, NearPointsGoStraightAndTheLongWayIsSteeredCellByCell) {
    clearClosestCellCache();
    const struct {
        const char* what;
        CVector from, to;
        int result;
    } direct[] = {
        {"across the store", CVector(5, 0, -33), CVector(-5, 0, -43), kPathFindSteer},
        {"across the hall", CVector(-8, 0, -8), CVector(8, 0, 8), kPathFindSteer},
        {"hall into the corridor through the door", CVector(0, 0, 5), CVector(0, 0, -15), kPathFindSteer},
        {"courtyard into the garden", CVector(15, 0, 35), CVector(45, 0, 35), kPathFindSteer},
        {"within half a unit", CVector(30, 0, 15), CVector(30.3f, 0, 15.3f), kPathFindArrived},
    };
    for (const auto& c : direct) {
        CPathfindingQuery q;
        q.start = c.from;
        q.dest = c.to;
        EXPECT_EQ(q.pathFind(), c.result) << c.what;
        EXPECT_EQ(q.next, c.to) << c.what;
        EXPECT_EQ(q.startCell, -1) << c.what;
        EXPECT_EQ(q.nextCell, -1) << c.what;
    }

    // The cells of the demo description by position.
    const struct {
        const char* label;
        CVector at;
    } demoCells[] = {
        {"hall_c", CVector(0, 0, 0)},     {"hall_n", CVector(0, 0, 7)},     {"hall_s", CVector(0, 0, -7)},
        {"hall_e", CVector(7, 0, 0)},     {"hall_w", CVector(-7, 0, 0)},    {"corr_n", CVector(0, 0, -13)},
        {"corr_m", CVector(0, 0, -20)},   {"corr_s", CVector(0, 0, -27)},   {"store_n", CVector(0, 0, -33)},
        {"store_c", CVector(0, 0, -38)},  {"store_w", CVector(-5, 0, -42)}, {"yard_s", CVector(0, 0, 14)},
        {"yard_c", CVector(0, 0, 25)},    {"yard_w", CVector(-12, 0, 25)},  {"yard_e", CVector(14, 0, 30)},
        {"gdn_w", CVector(25, 0, 25)},    {"gdn_c", CVector(35, 0, 25)},    {"gdn_e", CVector(44, 0, 20)},
    };
    auto cellAt = [](const CVector& p) {
        for (int i = 0; i < pathCellCount; ++i)
            if (pathCellList[i].pos == p) return i;
        return -1;
    };
    auto labelOf = [&](int cell) -> std::string {
        for (const auto& d : demoCells)
            if (pathCellList[cell].pos == d.at) return d.label;
        return "?";
    };
    auto lists = [](int cell, int other) {
        for (int k = 0; k < pathCellNeighbourCount(pathCellList[cell]); ++k)
            if (pathCellList[cell].neighbours[k] == other) return true;
        return false;
    };

    CPathfindingQuery q;
    const CVector goal(44, 0, 36);
    CVector at(5, 0, -33);
    std::vector<std::string> steered;  // the cells steered toward, each once
    int lastCell = -1;
    bool arrived = false;
    for (int step = 0; step < 400 && !arrived; ++step) {
        q.start = at;
        q.dest = goal;
        const int result = q.pathFind();
        ASSERT_NE(result, kPathFindFailed) << "at (" << at.x << ", " << at.z << ")";
        if (result == kPathFindArrived) {
            arrived = true;
            break;
        }
        if (!(q.next == goal)) {
            // A graph answer: the point is a cell, the start cell or the one
            // after it on the way, and each cell lists the one before.
            const int cell = cellAt(q.next);
            ASSERT_GE(cell, 0) << "steered off the cells at (" << at.x << ", " << at.z << ")";
            ASSERT_GE(q.startCell, 0);
            EXPECT_TRUE(cell == q.startCell ||
                        (q.nextCell >= 0 && (cell == q.nextCell || cell == pathCellList[q.nextCell].link)));
            if (cell != lastCell) {
                if (lastCell >= 0) {
                    EXPECT_TRUE(lists(cell, lastCell)) << labelOf(lastCell) << " to " << labelOf(cell);
                }
                steered.push_back(labelOf(cell));
                lastCell = cell;
            }
        }
        CVector d = q.next - at;
        d.y = 0;
        const float length = d.length();
        ASSERT_GT(length, 0.0f);
        at = length > 1.0f ? at + d * (1.0f / length) : CVector(q.next.x, at.y, q.next.z);
    }
    EXPECT_TRUE(arrived);
    const std::vector<std::string> expected = {"store_n", "corr_s", "corr_m", "corr_n", "hall_s", "hall_c", "hall_n",
                                               "yard_s",  "yard_c", "yard_e", "gdn_w",  "gdn_c",  "gdn_e"};
    EXPECT_EQ(steered, expected);
}

// The straight way serves inside one room and fails through a wall; the
// rooms' answers are the loaded rooms'.
TEST_F(DemoLevel, TheWalkTestAndTheRoomAnswersAreTheLevels) {
    CPathfindingQuery q;
    EXPECT_TRUE(q.canIWalkBetweenTheseTwoPoints(CVector(-8, 0, -8), CVector(8, 0, 8)));
    EXPECT_TRUE(q.canIWalkBetweenTheseTwoPoints(CVector(0, 0, 5), CVector(0, 0, -15)));  // through the door
    EXPECT_FALSE(q.canIWalkBetweenTheseTwoPoints(CVector(-8, 0, 0), CVector(-1, 0, -15)));
    EXPECT_FALSE(q.canIWalkBetweenTheseTwoPoints(CVector(26, 0, 18), CVector(34, 0, 18)));  // a pillar
    const SWorldImports& level = worldImports();
    EXPECT_EQ(level.findRoomForPoint(CVector(0, 3, -20)), kCorridor);
    EXPECT_TRUE(level.isRoomOutdoors(kGarden));
    EXPECT_FALSE(level.isRoomOutdoors(kHall));
    EXPECT_TRUE(level.areRoomsAdjacent(kHall, kCorridor));
    EXPECT_TRUE(level.areRoomsAdjacent(kCourtyard, kGarden));
    EXPECT_FALSE(level.areRoomsAdjacent(kHall, kStore));
    // The named cells and the patrol points of the description.
    EXPECT_GE(set().findPathPointByName("store"), 0);
    CVector patrol[3];
    set().buildPatrolList(patrol, "P*", 3, kPathfindingCapabilitiesFloor);
    EXPECT_EQ(patrol[0], CVector(-12, 0, 25));
    EXPECT_EQ(patrol[1], CVector(14, 0, 30));
    EXPECT_EQ(patrol[2], CVector(44, 0, 20));
}

// The terrace's two named floor cells, the ends of a crab's patrol round,
// stand south of the ledge and the east wall: a walker goes straight from
// one to the other, but none on the walkway's platform or the ground on
// either side of it reaches them (the ledge's top does), so the routes of
// the walkers there never change for them.
TEST_F(DemoLevel, TheTerracesPatrolCellsStandOutOfTheWalkwaysReach) {
    const int west = set().findPathPointByName("CRAB1"), east = set().findPathPointByName("CRAB2");
    ASSERT_GE(west, 0);
    ASSERT_GE(east, 0);
    CPathfindingQuery q;
    const CVector a = pathCellList[west].pos, b = pathCellList[east].pos;
    EXPECT_TRUE(q.canIWalkBetweenTheseTwoPoints(a, b));
    EXPECT_TRUE(q.canIWalkBetweenTheseTwoPoints(b, a));
    for (const CVector& p : {CVector(33, 0, 4), CVector(38, 2, 4), CVector(44, 2, 4), CVector(50, 1.9f, 4),
                             CVector(53, 0, 4), CVector(55, 0, 4)})
        for (const CVector& cell : {a, b}) {
            SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ") and cell x " << cell.x);
            EXPECT_FALSE(q.canIWalkBetweenTheseTwoPoints(cell, p));
            EXPECT_FALSE(q.canIWalkBetweenTheseTwoPoints(p, cell));
        }
}

}  // namespace
