// Path finding against a fake level: the walk and flight tests, the nearest
// reachable cell and its cache, the backward search, links, the queue limit
// and the query's remembered answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "tests/world/level/path_support.h"

using namespace pathtest;

namespace {

class WalkTest : public PathTest {};
class ClosestCell : public PathTest {};
class RouteSearch : public PathTest {};
class PathFind : public PathTest {};

const CVector kLift(0, 2, 0);

// --- the straight tests ------------------------------------------------------

TEST_F(WalkTest, DistanceRoomsAndGeometryDecideInThatOrder) {
    enum Rooms { kNone, kOneIndoor, kOneOutdoor, kTwoApart, kTwoAdjacent, kTwoListedTheOtherWay, kIndoorAndOutdoor };
    struct Case {
        const char* what;
        CVector a, b;
        Rooms rooms;
        bool wall, beam, kerb;
        bool walks;
        int rays, meshes;  // level queries made
    };
    const CVector o(0, 0, 0);
    const Case cases[] = {
        {"a fifth of a unit apart, through a wall", o, CVector(0.1f, 0, 0.1f), kOneIndoor, true, false, false, true, 0,
         0},
        {"beyond 100 outdoors", o, CVector(100.5f, 0, 0), kOneOutdoor, false, false, false, false, 0, 0},
        {"50 apart indoors", o, CVector(50, 0, 0), kOneIndoor, false, false, false, false, 0, 0},
        {"50 apart outdoors", o, CVector(50, 0, 0), kOneOutdoor, false, false, false, true, 1, 1},
        {"50 apart, one end outdoors", o, CVector(50, 0, 0), kIndoorAndOutdoor, false, false, false, true, 1, 1},
        {"50 apart in no room", o, CVector(50, 0, 0), kNone, false, false, false, false, 0, 0},
        {"29 apart in no room", o, CVector(29, 0, 0), kNone, false, false, false, true, 1, 1},
        {"rooms not connected", o, CVector(10, 0, 0), kTwoApart, false, false, false, false, 0, 0},
        {"connected rooms", o, CVector(10, 0, 0), kTwoAdjacent, false, false, false, true, 1, 1},
        {"only the far room lists the near one", o, CVector(10, 0, 0), kTwoListedTheOtherWay, false, false, false,
         false, 0, 0},
        {"2 straight up", o, CVector(0, 2, 0), kOneIndoor, false, false, false, true, 1, 0},
        {"4 straight up", o, CVector(0, 4, 0), kOneIndoor, false, false, false, false, 1, 0},
        {"3 straight down, slightly off", o, CVector(0.005f, -3, 0), kOneIndoor, false, false, false, true, 1, 0},
        {"3 straight up, the most a step climbs", o, CVector(0, 3, 0), kOneIndoor, false, false, false, true, 1, 0},
        {"3.1 straight down", o, CVector(0, -3.1f, 0), kOneIndoor, false, false, false, false, 1, 0},
        {"4 straight up, slightly off on z", o, CVector(0, 4, 0.005f), kOneIndoor, false, false, false, false, 1, 0},
        {"4 up and 0.01 across: a slope, swept", o, CVector(0.01f, 4, 0), kOneIndoor, false, false, false, true, 1,
         1},
        {"8 down and 0.01 across on z: a slope, swept", o, CVector(0, -8, 0.01f), kOneIndoor, false, false, false,
         true, 1, 1},
        {"0.19 straight up, through a wall", o, CVector(0, 0.19f, 0), kOneIndoor, true, false, false,
         true, 0, 0},
        {"a wall across", o, CVector(10, 0, 0), kOneIndoor, true, false, false, false, 1, 0},
        {"a beam overhead stops the cross-section", o, CVector(10, 0, 0), kOneIndoor, false, true, false, false, 1, 1},
        {"a kerb below the cross-section", o, CVector(10, 0, 0), kOneIndoor, false, false, true, true, 1, 1},
    };
    for (const Case& c : cases) {
        FakeLevel fresh;
        level = fresh;
        const CVector lo(-10, -10, -10);
        switch (c.rooms) {
        case kNone: break;
        case kOneIndoor: level.addRoom(lo, CVector(200, 20, 10), false); break;
        case kOneOutdoor: level.addRoom(lo, CVector(200, 20, 10), true); break;
        case kIndoorAndOutdoor:
            level.addRoom(lo, CVector(5, 20, 10), false);
            level.addRoom(CVector(5, -10, -10), CVector(200, 20, 10), true);
            level.adjacent = {{0, 1}};
            break;
        case kTwoApart:
        case kTwoAdjacent:
        case kTwoListedTheOtherWay:
            level.addRoom(lo, CVector(5, 20, 10), false);
            level.addRoom(CVector(5, -10, -10), CVector(200, 20, 10), false);
            if (c.rooms == kTwoAdjacent) level.adjacent = {{0, 1}};
            if (c.rooms == kTwoListedTheOtherWay) level.adjacent = {{1, 0}};
            break;
        }
        if (c.wall) level.addWall(0.05f, -10, 0.05f, 10, -10, 10), level.addWall(5, -10, 5, 10, -10, 10);
        if (c.beam) level.addWall(5, -10, 5, 10, 4, 5);  // above the ray (2 up), inside the section (2 .. 5.5)
        if (c.kerb) level.addWall(5, -10, 5, 10, 0, 1.5f);
        CPathfindingQuery q;
        EXPECT_EQ(q.canIWalkBetweenTheseTwoPoints(c.a, c.b), c.walks) << c.what;
        EXPECT_EQ(level.countOf(kCollisionRay, false), c.rays) << c.what;
        EXPECT_EQ(level.countOf(kCollisionMovingMesh, false), c.meshes) << c.what;
        EXPECT_EQ(int(level.queries.size()), c.rays + c.meshes) << c.what;
    }
}

TEST_F(WalkTest, TheRayAndTheCrossSectionRunTwoUnitsUpAlongTheLevelOnly) {
    const CVector a(3, 1, -2), b(13, 6, 3);  // climbing: the section stays upright
    CPathfindingQuery q;
    ASSERT_TRUE(q.canIWalkBetweenTheseTwoPoints(a, b));
    ASSERT_EQ(level.queries.size(), 2u);

    const CCollisionInfo& ray = level.queries[0].q;
    EXPECT_FALSE(level.queries[0].scene);
    EXPECT_EQ(ray.kind, kCollisionRay);
    expectNear(ray.rayStart, a + kLift);
    expectNear(ray.rayEnd, b + kLift);
    EXPECT_TRUE(ray.stopAtFirstHit);
    EXPECT_EQ(ray.ignoreCount, -1);

    const CCollisionInfo& mesh = level.queries[1].q;
    EXPECT_FALSE(level.queries[1].scene);
    EXPECT_EQ(mesh.kind, kCollisionMovingMesh);
    EXPECT_EQ(mesh.ignoreCount, -1);
    expectNear(mesh.meshMotion, b - a);
    ASSERT_EQ(mesh.meshPointCount, 4);
    ASSERT_EQ(mesh.meshFaceCount, 2);
    const int faces[2][3] = {{0, 1, 3}, {3, 1, 2}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(mesh.meshFaces[k].index0, faces[k][0]);
        EXPECT_EQ(mesh.meshFaces[k].index1, faces[k][1]);
        EXPECT_EQ(mesh.meshFaces[k].index2, faces[k][2]);
    }
    // Bottom corners 1.5 either side of the path, across it; the top ones
    // 3.5 straight above them.
    CVector across = CVector(b.z - a.z, 0, -(b.x - a.x));
    across.normalize();
    const CVector base = a + kLift;
    const CVector o0 = mesh.meshPoints[0] - base, o1 = mesh.meshPoints[1] - base;
    EXPECT_NEAR(std::fabs(o0 * across), 1.5f, 1e-4f);
    expectNear(o1, -o0);
    EXPECT_NEAR(o0.y, 0.0f, 1e-5f);
    expectNear(mesh.meshPoints[2], mesh.meshPoints[1] + CVector(0, 3.5f, 0));
    expectNear(mesh.meshPoints[3], mesh.meshPoints[0] + CVector(0, 3.5f, 0));
}

TEST_F(WalkTest, TheFlightTestSweepsASphereThroughTheScene) {
    const CVector a(0, 5, 0), b(0, 5, 20);
    EXPECT_TRUE(canFlyBetweenTheseTwoPoints(a, b));
    ASSERT_EQ(level.queries.size(), 1u);
    const FakeLevel::Query& r = level.queries[0];
    EXPECT_TRUE(r.scene);
    EXPECT_EQ(r.q.kind, kCollisionMovingSphere);
    expectNear(r.q.center, a + CVector(0, 1.5f, 0));
    EXPECT_FLOAT_EQ(r.q.radius, 1.5f);
    expectNear(r.q.motion, b - a);
    EXPECT_TRUE(r.q.stopAtFirstHit);
    EXPECT_EQ(r.q.ignoreCount, -1);

    level.addWall(-10, 10, 10, 10, 0, 5.5f);  // top at 5.5: the sphere (5 .. 8) grazes it
    EXPECT_FALSE(canFlyBetweenTheseTwoPoints(a, b));
    // No limit of distance or rooms: far is fine.
    EXPECT_TRUE(canFlyBetweenTheseTwoPoints(CVector(0, 50, 0), CVector(500, 50, 0)));
}

// --- the nearest reachable cell -------------------------------------------

// Cells 1, 2, 3 and 3.5 units toward -x of the origin, behind a wall, and
// one 4 units toward +x in the open.
Cells cellsBehindAWall(FakeLevel& level) {
    level.addWall(-0.3f, -10, -0.3f, 10, -10, 10);
    return {cell(-1, 0, 0, {}, 0x40, "W1"), cell(-2, 0, 0, {}, 0x40, "W2"), cell(-3, 0, 0, {}, 0x40, "W3"),
            cell(4, 0, 0, {}, 0x40, "OPEN"), cell(-3.5f, 0, 0.5f, {}, 0x40, "W4")};
}

TEST_F(ClosestCell, UnreachableCellsAreSkippedUpToFourTries) {
    Cells cells = cellsBehindAWall(level);
    Cells three(cells.begin(), cells.begin() + 4);
    loadGraph(three);
    CPathfindingQuery q;
    EXPECT_EQ(q.findClosestPathCellICanWalkTo(CVector(0, 0, 0), true), gPortalSet->findPathPointByName("OPEN"));
    EXPECT_EQ(level.countOf(kCollisionRay, false), 4);
    // The failed ones carry this search's mark.
    EXPECT_EQ(pathCellList[gPortalSet->findPathPointByName("W3")].mark, findClosestPathCellIgnoreMark);

    loadGraph(cells);  // a fourth unreachable cell nearer than the open one
    level.queries.clear();
    EXPECT_EQ(q.findClosestPathCellICanWalkTo(CVector(0, 0, 0), true), -1);
    EXPECT_EQ(level.countOf(kCollisionRay, false), 4);
    for (const SClosestCellCacheSlot& s : closestCellCacheList) EXPECT_EQ(s.key, 0);  // nothing cached
}

// A cell straight above or below the point is reached only within a step
// of 3 units, either way; one slightly aside is reached up a slope. A cell
// out of reach gives way to the next nearest.
TEST_F(ClosestCell, CellsStraightAboveOrBelowAreReachedWithinAStep) {
    const struct {
        CVector offset;
        bool reached;
    } cases[] = {
        {CVector(0, 2.5f, 0), true},   {CVector(0, 3, 0), true},     {CVector(0, -3, 0), true},
        {CVector(0, 3.2f, 0), false},  {CVector(0, -4, 0), false},   {CVector(0.005f, 4, 0), false},
        {CVector(0.5f, 4, 0), true},   {CVector(0, -4.5f, 1), true},
    };
    const CVector p(1, 0, 1);
    for (const auto& c : cases)
        for (bool fromHere : {true, false}) {
            const std::vector<int> at = loadGraph({cell(p.x + c.offset.x, p.y + c.offset.y, p.z + c.offset.z),
                                                   cell(p.x + 6, 0, p.z, {}, 0x40, "ASIDE")});
            CPathfindingQuery q;
            EXPECT_EQ(q.findClosestPathCellICanWalkTo(p, fromHere), c.reached ? at[0] : at[1])
                << c.offset.x << " " << c.offset.y << " " << c.offset.z << (fromHere ? " from here" : " to here");
        }
}

TEST_F(ClosestCell, TheTestRunsFromThePointOrToItAndByFlightForAirCells) {
    const std::vector<int> at = loadGraph({cell(5, 0, 0, {}, 0x40), cell(0, 10, 0, {}, 0x08)});
    CPathfindingQuery q;
    const CVector p(0, 0, 1);
    ASSERT_EQ(q.findClosestPathCellICanWalkTo(p, true), at[0]);
    ASSERT_EQ(level.queries.size(), 2u);
    expectNear(level.queries[0].q.rayStart, p + kLift);
    expectNear(level.queries[0].q.rayEnd, CVector(5, 0, 0) + kLift);

    level.queries.clear();
    q.findClosestPathCellICanWalkTo(p, false);
    expectNear(level.queries[0].q.rayStart, CVector(5, 0, 0) + kLift);
    expectNear(level.queries[0].q.rayEnd, p + kLift);

    // A flier's nearest is the air cell, tested by flight from the cell.
    level.queries.clear();
    q.setPathKey(0x48);
    EXPECT_EQ(q.findClosestPathCellICanWalkTo(CVector(0, 8, 1), false), at[1]);
    ASSERT_EQ(level.queries.size(), 1u);
    EXPECT_TRUE(level.queries[0].scene);
    expectNear(level.queries[0].q.center, CVector(0, 11.5f, 0));
    expectNear(level.queries[0].q.motion, CVector(0, -2, 1));
}

TEST_F(ClosestCell, AnswersAreCachedAtARandomSlotAndServeNearbyAskers) {
    const std::vector<int> at = loadGraph({cell(2, 0, 0), cell(-6, 0, 0), cell(0, 0, 9)});
    CPathfindingQuery q;
    setRandomDraw(32767);  // the last slot
    const CVector p(1, 0, 0);
    ASSERT_EQ(q.findClosestPathCellICanWalkTo(p, true), at[0]);
    const SClosestCellCacheSlot& slot = closestCellCacheList[kClosestCellCacheSize - 1];
    expectNear(slot.pos, p, 0);
    EXPECT_EQ(slot.key, 0x40);
    EXPECT_EQ(slot.cell, at[0]);
    EXPECT_TRUE(slot.fromHere);

    // Within 1.5 on every axis, same key and direction: no search, no test.
    level.queries.clear();
    EXPECT_EQ(q.findClosestPathCellICanWalkTo(CVector(-0.4f, 1.4f, -1.4f), true), at[0]);
    EXPECT_TRUE(level.queries.empty());

    // Another direction, another key or farther away: searched again.
    setRandomDraw(0);
    EXPECT_EQ(q.findClosestPathCellICanWalkTo(p, false), at[0]);
    EXPECT_EQ(closestCellCacheList[0].fromHere, false);
    level.queries.clear();
    CPathfindingQuery both;
    both.setPathKey(0x48);
    EXPECT_EQ(both.findClosestPathCellICanWalkTo(p, true), at[0]);
    EXPECT_FALSE(level.queries.empty());
    level.queries.clear();
    EXPECT_EQ(q.findClosestPathCellICanWalkTo(CVector(-0.6f, 0, 0), true), at[0]);
    EXPECT_FALSE(level.queries.empty());

    // Switching a cell off empties the cache: the cached cell is not handed out.
    gPortalSet->enablePathPoint(at[0], false);
    EXPECT_EQ(q.findClosestPathCellICanWalkTo(p, true), at[1]);
}

// --- the backward search -----------------------------------------------------

// Two ways around a wall at x = 20 from S near the origin to D near (40, 0, 0):
// north over three cells (about 45 units), south over one far cell (about 125).
struct TwoRoutes {
    int s, n1, n2, n3, far, d;
};
TwoRoutes loadTwoRoutes(FakeLevel& level) {
    level.addWall(20, -50, 20, 10, -10, 10);
    const Cells cells = {
        cell(1, 0, 0, {1, 4}, 0x40, "S"),    cell(10, 0, 12, {0, 2}, 0x40, "N1"), cell(20, 0, 15, {1, 3}, 0x40, "N2"),
        cell(30, 0, 12, {2, 5}, 0x40, "N3"), cell(20, 0, -60, {0, 5}, 0x40, "FAR"), cell(39, 0, 0, {3, 4}, 0x40, "D"),
    };
    const std::vector<int> at = loadGraph(cells);
    return {at[0], at[1], at[2], at[3], at[4], at[5]};
}

TEST_F(RouteSearch, TheCheapestRouteWinsOverTheOneWithFewerCells) {
    const TwoRoutes g = loadTwoRoutes(level);
    CPathfindingQuery q;
    int flags = 0;
    EXPECT_EQ(q.findNextPathCellICanWalkTo(g.s, g.d, &flags), g.n1);
    EXPECT_EQ(flags, 0x40);
    // The links lead from the start's neighbour to the destination.
    EXPECT_EQ(pathCellList[g.n1].link, g.n2);
    EXPECT_EQ(pathCellList[g.n2].link, g.n3);
    EXPECT_EQ(pathCellList[g.n3].link, g.d);
    EXPECT_EQ(pathCellList[g.d].link, g.d);

    gPortalSet->enablePathPoint(g.n2, false);
    EXPECT_EQ(q.findNextPathCellICanWalkTo(g.s, g.d, &flags), g.far);
    // A cell the key cannot use is a closed door as well.
    gPortalSet->enablePathPoint(g.n2, true);
    pathCellList[g.n2].flags |= kPathfindingCapabilitiesAir;
    EXPECT_EQ(q.findNextPathCellICanWalkTo(g.s, g.d, nullptr), g.far);
    q.setPathKey(0x48);
    EXPECT_EQ(q.findNextPathCellICanWalkTo(g.s, g.d, nullptr), g.n1);

    EXPECT_EQ(q.findNextPathCellICanWalkTo(g.d, g.d, nullptr), g.d);
    gPortalSet->enablePathPoint(g.far, false);
    gPortalSet->enablePathPoint(g.n1, false);
    EXPECT_EQ(q.findNextPathCellICanWalkTo(g.s, g.d, nullptr), -1);
    for (int bad : {-1, 6, 1000}) {
        EXPECT_EQ(q.findNextPathCellICanWalkTo(bad, g.d, nullptr), -1);
        EXPECT_EQ(q.findNextPathCellICanWalkTo(g.s, bad, nullptr), -1);
    }
}

TEST_F(RouteSearch, AFullQueueEndsTheSearchWithAWarning) {
    // A tree whose root has eight children and every other inner cell seven,
    // each level 1000 units farther out: every inner cell is taken off the
    // queue before any leaf, so the leaves (743 of them) all wait in it.
    Cells cells;
    std::vector<int> levelOf = {0};
    cells.push_back(cell(0, 0, 0));
    for (int parent = 0; int(cells.size()) < 1200; ++parent) {
        const int children = parent == 0 ? 8 : 7;
        for (int k = 0; k < children && int(cells.size()) < 1200; ++k) {
            const int i = int(cells.size());
            levelOf.push_back(levelOf[parent] + 1);
            cells.push_back(cell(1000.0f * levelOf[i], 0, 0.01f * i, {parent}));
            cells[parent].neighbours.push_back(i);
        }
    }
    cells.push_back(cell(-50, 0, 0, {}, 0x40, "ALONE"));
    const std::vector<int> at = loadGraph(cells);
    CPathfindingQuery q;
    int result = 0;
    const std::string out =
        debugOutputOf([&] { result = q.findNextPathCellICanWalkTo(at.back(), at[0], nullptr); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, "queuePush - queue full?!\n");

    // The same tree from a leaf of the first level: found long before the
    // queue fills.
    EXPECT_EQ(q.findNextPathCellICanWalkTo(at[1], at[0], nullptr), at[0]);
}

// The cheapest cost from every cell to `to`, by a plain Dijkstra over the
// loaded cells that looks at every cell in turn: the mover steps from o to c
// when c lists o; a step goes through a cell only when it is enabled and
// usable by the key, except that `from` may be anything. 1e30 where no
// route leads.
std::vector<double> cheapestCostsTo(int to, int from, int key) {
    std::vector<double> cost(size_t(pathCellCount), 1e30);
    std::vector<bool> done(size_t(pathCellCount), false);
    cost[size_t(to)] = 0;
    for (;;) {
        int c = -1;
        for (int i = 0; i < pathCellCount; ++i)
            if (!done[size_t(i)] && cost[size_t(i)] < 1e30 && (c < 0 || cost[size_t(i)] < cost[size_t(c)])) c = i;
        if (c < 0) return cost;
        done[size_t(c)] = true;
        const SPathCell& cell = pathCellList[c];
        for (int k = 0; k < pathCellNeighbourCount(cell); ++k) {
            const int o = cell.neighbours[k];
            const SPathCell& other = pathCellList[o];
            const bool usable =
                !(other.flags & kPathPointFlagDisabled) && isPathCellUsableByKey(other.flags, key);
            if (o != from && !usable) continue;
            const CVector d = other.pos - cell.pos;
            const double step = std::sqrt(double(d * d));
            if (cost[size_t(c)] + step < cost[size_t(o)]) cost[size_t(o)] = cost[size_t(c)] + step;
        }
    }
}

// The route the search has laid: from `from` to the cell it returned, then
// along the links to `to`. Checks every step against the graph and gives
// its cost (-1 when it is not a route).
double routeCost(int from, int next, int to, int key) {
    double total = 0;
    int at = from, step = next;
    for (int guard = 0; guard <= pathCellCount; ++guard) {
        const SPathCell& cell = pathCellList[step];
        int k = 0;
        const int n = pathCellNeighbourCount(cell);
        while (k < n && cell.neighbours[k] != at) ++k;
        if (k == n) return -1;  // not a step the graph has
        if (step != to && ((cell.flags & kPathPointFlagDisabled) || !isPathCellUsableByKey(cell.flags, key)))
            return -1;
        const CVector d = cell.pos - pathCellList[at].pos;
        total += std::sqrt(double(d * d));
        if (step == to) return total;
        at = step;
        step = cell.link;
    }
    return -1;  // the links loop
}

// Random lattices in k-d order, two storeys 2 units apart with cells 2
// units apart, each cell listing the cells beside, above and below it, so
// that every step costs the same: with cells switched off, cells the key
// cannot use and walls (steps dropped one way or both), the route the
// search lays is as cheap as the cheapest one, and it finds one exactly
// when one exists.
TEST_F(RouteSearch, WhereEveryStepCostsTheSameTheRouteIsTheCheapest) {
    std::mt19937 rng(20240611);
    const u32 flagChoices[] = {0x40, 0x40, 0x40, 0x40, 0x42, 0x404, 0x48, 0x240};
    int routes = 0, none = 0;
    for (int graph = 0; graph < 80; ++graph) {
        const int w = 2 + int(rng() % 14), h = 2 + int(rng() % 14), storeys = 1 + int(rng() % 2);
        auto id = [&](int i, int j, int s) { return (s * h + j) * w + i; };
        Cells cells(size_t(w * h * storeys));
        for (int s = 0; s < storeys; ++s)
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    pathgraph::Cell& c = cells[size_t(id(i, j, s))];
                    c.x = 2.0f * i;
                    c.y = 2.0f * s;
                    c.z = 2.0f * j;
                    c.flags = flagChoices[rng() % 8];
                    const int near[6][3] = {{i - 1, j, s}, {i + 1, j, s}, {i, j - 1, s},
                                            {i, j + 1, s}, {i, j, s - 1}, {i, j, s + 1}};
                    for (const auto& n : near)
                        if (n[0] >= 0 && n[0] < w && n[1] >= 0 && n[1] < h && n[2] >= 0 && n[2] < storeys &&
                            rng() % 6 != 0)  // a wall in one direction
                            c.neighbours.push_back(id(n[0], n[1], n[2]));
                }
        loadGraph(cells);
        for (int i = 0; i < pathCellCount; ++i)
            if (rng() % 7 == 0) gPortalSet->enablePathPoint(i, false);

        for (int query = 0; query < 20; ++query) {
            const int from = int(rng() % u32(pathCellCount)), to = int(rng() % u32(pathCellCount));
            if (from == to) continue;
            CPathfindingQuery q;
            q.setPathKey(rng() % 4 == 0 ? 0x48 : 0x40);
            const std::vector<double> cheapest = cheapestCostsTo(to, from, q.getPathKey());
            int flags = -1;
            const int next = q.findNextPathCellICanWalkTo(from, to, &flags);
            SCOPED_TRACE(testing::Message() << "graph " << graph << " from " << from << " to " << to);
            if (cheapest[size_t(from)] >= 1e30) {
                EXPECT_EQ(next, -1);
                ++none;
                continue;
            }
            ASSERT_GE(next, 0);
            EXPECT_EQ(flags, int(pathCellList[next].flags));
            EXPECT_EQ(routeCost(from, next, to, q.getPathKey()), cheapest[size_t(from)]);
            ++routes;
        }
    }
    // Both outcomes were well represented.
    EXPECT_GT(routes, 500);
    EXPECT_GT(none, 100);
}

// On scattered cells, whose steps differ in length, the route laid is still
// one the graph has, over cells the key may use, and it is found exactly
// when one exists; it may cost more than the cheapest (below).
TEST_F(RouteSearch, OnScatteredCellsTheRouteIsFoundExactlyWhenOneExists) {
    std::mt19937 rng(777);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    int routes = 0, dearer = 0, none = 0;
    for (int graph = 0; graph < 60; ++graph) {
        const int n = 2 + int(rng() % 300);
        Cells cells = Cells(size_t(n));
        for (pathgraph::Cell& c : cells) {
            c.x = uniform(-60, 60);
            c.y = uniform(-4, 4);
            c.z = uniform(-60, 60);
            c.flags = rng() % 8 == 0 ? 0x48 : 0x40;
        }
        // Each cell lists up to eight of the cells nearest to it.
        for (int i = 0; i < n; ++i) {
            std::vector<std::pair<float, int>> byDistance;
            for (int j = 0; j < n; ++j) {
                const float dx = cells[size_t(j)].x - cells[size_t(i)].x, dz = cells[size_t(j)].z - cells[size_t(i)].z;
                if (j != i) byDistance.emplace_back(dx * dx + dz * dz, j);
            }
            std::sort(byDistance.begin(), byDistance.end());
            const int listed = int(rng() % 9);
            for (int k = 0; k < listed && k < int(byDistance.size()); ++k)
                cells[size_t(i)].neighbours.push_back(byDistance[size_t(k)].second);
        }
        loadGraph(cells);
        for (int i = 0; i < pathCellCount; ++i)
            if (rng() % 8 == 0) gPortalSet->enablePathPoint(i, false);
        for (int query = 0; query < 20; ++query) {
            const int from = int(rng() % u32(n)), to = int(rng() % u32(n));
            if (from == to) continue;
            CPathfindingQuery q;
            const std::vector<double> cheapest = cheapestCostsTo(to, from, q.getPathKey());
            const int next = q.findNextPathCellICanWalkTo(from, to, nullptr);
            SCOPED_TRACE(testing::Message() << "graph " << graph << " from " << from << " to " << to);
            if (cheapest[size_t(from)] >= 1e30) {
                EXPECT_EQ(next, -1);
                ++none;
                continue;
            }
            ASSERT_GE(next, 0);
            const double cost = routeCost(from, next, to, q.getPathKey());
            ASSERT_GE(cost, 0.0);
            EXPECT_GE(cost, cheapest[size_t(from)] - 1e-3);
            dearer += cost > cheapest[size_t(from)] + 1e-3;
            ++routes;
        }
    }
    EXPECT_GT(routes, 200);
    EXPECT_GT(none, 100);
    EXPECT_GT(dearer, 0);  // first reach does not always find the cheapest
}

// A cell keeps the cost and link of the way it was first reached: X is
// reached from A (1 + 3.16 from D) before B (2 from D, 1 from X) is taken
// off the queue, and the mover at S is sent by A although by B is cheaper.
TEST_F(RouteSearch, ACellKeepsTheWayItWasFirstReachedBy) {
    const std::vector<int> at = loadGraph({cell(0, 0, 0, {1, 2}, 0x40, "D"), cell(1, 0, 0, {3}, 0x40, "A"),
                                           cell(0, 0, 2, {3}, 0x40, "B"), cell(0, 0, 3, {4}, 0x40, "X"),
                                           cell(0, 0, 4, {}, 0x40, "S")});
    CPathfindingQuery q;
    EXPECT_EQ(q.findNextPathCellICanWalkTo(at[4], at[0], nullptr), at[3]);
    EXPECT_EQ(pathCellList[at[3]].link, at[1]);
    EXPECT_EQ(pathCellList[at[1]].link, at[0]);
    // With A switched off, B's way is taken.
    gPortalSet->enablePathPoint(at[1], false);
    EXPECT_EQ(q.findNextPathCellICanWalkTo(at[4], at[0], nullptr), at[3]);
    EXPECT_EQ(pathCellList[at[3]].link, at[2]);
}

// --- the query ---------------------------------------------------------------

TEST_F(PathFind, EveryFieldStartsDefined) {
    alignas(CPathfindingQuery) unsigned char buffer[sizeof(CPathfindingQuery)];
    memset(buffer, 0xCD, sizeof buffer);
    CPathfindingQuery* q = new (buffer) CPathfindingQuery;
    for (const CVector* v : {&q->start, &q->dest, &q->next, &q->linkPoint, &q->lastNext}) expectNear(*v, vzero, 0);
    EXPECT_EQ(q->nextFlags, 0);
    EXPECT_EQ(q->linkFlags, 0);
    EXPECT_EQ(q->pathKey, kPathfindingCapabilitiesFloor);
    EXPECT_EQ(q->getPathKey(), 0x40);
    EXPECT_FLOAT_EQ(q->lastStart.x, -1e30f);
    EXPECT_FLOAT_EQ(q->lastDest.x, -1e30f);
    EXPECT_EQ(q->lastResult, kPathFindFailed);
    EXPECT_EQ(q->startCell, -1);
    EXPECT_EQ(q->destCell, -1);
    EXPECT_EQ(q->nextCell, -1);
    EXPECT_EQ(q->reachedCell, -1);
    q->~CPathfindingQuery();
}

TEST_F(PathFind, WithinHalfAUnitTheMoverHasArrived) {
    CPathfindingQuery q;
    q.start = CVector(0, 0, 0);
    q.dest = CVector(0.3f, 0, 0.3f);  // 0.42 away
    q.lastResult = 7;
    EXPECT_EQ(q.pathFind(), kPathFindArrived);
    expectNear(q.next, q.dest, 0);
    EXPECT_TRUE(level.queries.empty());
    EXPECT_EQ(q.lastResult, 7);
    EXPECT_FLOAT_EQ(q.lastStart.x, -1e30f);
}

TEST_F(PathFind, TheStraightWayIsAWalkForWalkersAndAFlightForFliers) {
    loadTwoRoutes(level);
    CPathfindingQuery walker, flier;
    flier.setPathKey(0x48);
    for (CPathfindingQuery* q : {&walker, &flier}) {
        q->start = CVector(5, 0, 30);
        q->dest = CVector(30, 0, 30);  // north of the wall's end
        q->startCell = q->destCell = 4;
        level.queries.clear();
        EXPECT_EQ(q->pathFind(), kPathFindSteer);
        expectNear(q->next, q->dest, 0);
        EXPECT_EQ(q->startCell, -1);
        EXPECT_EQ(q->destCell, -1);
        EXPECT_EQ(q->lastResult, kPathFindSteer);
        expectNear(q->lastNext, q->dest, 0);
        if (q == &walker) {
            EXPECT_EQ(level.countOf(kCollisionRay, false), 1);
            EXPECT_EQ(level.countOf(kCollisionMovingMesh, false), 1);
        } else {
            ASSERT_EQ(level.queries.size(), 1u);
            EXPECT_EQ(level.countOf(kCollisionMovingSphere, true), 1);
        }
    }
}

TEST_F(PathFind, FailuresWarnAndGiveTheDestination) {
    struct Case {
        const char* what;
        CVector start, dest;
        bool graph, cellsBehindTheWall;
        const char* warning;
    };
    const Case cases[] = {
        {"no graph", CVector(0, 0, 0), CVector(40, 0, 0), false, false,
         "WARNING: Pathfinding failed (no path graph)\n"},
        {"start outside", CVector(-99.5f, 0, -200), CVector(40, 0, 0), true, false,
         "WARNING: Pathfinding start location ( -99.5 0.0 -200.0) is outside of path graph\n"},
        {"destination outside", CVector(0, 0, 0), CVector(40, 0, 140.25f), true, false,
         "WARNING: Pathfinding destination ( 40.0 0.0 140.2) is outside of path graph\n"},
        {"no cell reachable from the start", CVector(-12.5f, 0, 0), CVector(40, 0, 0), true, true,
         "WARNING: Can't find the closest path point that I can walk from start (-12 0.0 0.0) - pathfinding "
         "failed\n"},
        {"no cell that reaches the destination", CVector(0, 0, 0), CVector(52.5f, 0, 0.5f), true, true,
         "WARNING: Can't find the closest path point that I can walk to dest (52 0.0 0.5) - pathfinding failed\n"},
    };
    for (const Case& c : cases) {
        FakeLevel fresh;
        level = fresh;
        gPortalSet->resetPathGraph();
        if (c.graph) loadTwoRoutes(level);
        level.addWall(-10, -100, -10, 100, -10, 10);  // the start case: every cell is past it
        if (c.cellsBehindTheWall) level.addWall(45, -100, 45, 100, -10, 10);  // and the destination's
        CPathfindingQuery q;
        q.start = c.start;
        q.dest = c.dest;
        q.startCell = q.destCell = q.reachedCell = 2;
        int result = 0;
        EXPECT_EQ(debugOutputOf([&] { result = q.pathFind(); }), c.warning) << c.what;
        EXPECT_EQ(result, kPathFindFailed) << c.what;
        expectNear(q.next, c.dest, 0);
        EXPECT_EQ(q.startCell, -1) << c.what;
        EXPECT_EQ(q.destCell, -1) << c.what;
        EXPECT_EQ(q.reachedCell, -1) << c.what;
        EXPECT_EQ(q.lastResult, kPathFindFailed) << c.what;
        expectNear(q.lastNext, c.dest, 0);
    }
}

TEST_F(PathFind, NoRouteFailsSilently) {
    level.addWall(20, -100, 20, 100, -10, 10);
    loadGraph({cell(1, 0, 0, {}, 0x40, "S"), cell(39, 0, 0, {}, 0x40, "D")});
    CPathfindingQuery q;
    q.start = CVector(0, 0, 0);
    q.dest = CVector(40, 0, 0);
    int result = 0;
    EXPECT_EQ(debugOutputOf([&] { result = q.pathFind(); }), "");
    EXPECT_EQ(result, kPathFindFailed);
    expectNear(q.next, q.dest, 0);
    EXPECT_EQ(q.nextCell, -1);
    EXPECT_EQ(q.startCell, -1);
}

TEST_F(PathFind, AMoverAtTheStartCellHeadsForItsNeighbourOnTheCheapestRoute) {
    const TwoRoutes g = loadTwoRoutes(level);
    CPathfindingQuery q;
    q.start = CVector(0, 0, 0);
    q.dest = CVector(40, 0, 0);
    EXPECT_EQ(q.pathFind(), kPathFindSteer);
    expectNear(q.next, pathCellList[g.n1].pos, 0);
    EXPECT_EQ(q.startCell, g.s);
    EXPECT_EQ(q.destCell, g.d);
    EXPECT_EQ(q.nextCell, g.n1);
    EXPECT_EQ(q.nextFlags, 0x40);
    EXPECT_EQ(q.reachedCell, g.s);
    EXPECT_EQ(q.linkFlags, 0);

    // Two units on, a wall now stands before N1: the mover reached the start
    // cell and still heads for the same next cell, so it is not tested again.
    level.addWall(2, 3, 8, 3, -10, 10);
    q.start = CVector(3, 0, 0);
    level.queries.clear();
    EXPECT_EQ(q.pathFind(), kPathFindSteer);
    expectNear(q.next, pathCellList[g.n1].pos, 0);
    for (const FakeLevel::Query& r : level.queries)
        EXPECT_FALSE(r.q.kind == kCollisionRay && r.q.rayEnd == pathCellList[g.n1].pos + kLift);

    // A mover that never reached the start cell is tested and goes back to it.
    CPathfindingQuery fresh;
    fresh.start = CVector(3, 0, 0);
    fresh.dest = CVector(40, 0, 0);
    EXPECT_EQ(fresh.pathFind(), kPathFindSteer);
    expectNear(fresh.next, pathCellList[g.s].pos, 0);
    EXPECT_EQ(fresh.reachedCell, -1);
}

TEST_F(PathFind, StartAndDestinationNearTheSameCellSteerToIt) {
    level.addWall(5, -2, 5, 2, -10, 10);  // a pillar on the straight way
    loadGraph({cell(5, 0, 6, {}, 0x40, "SIDE"), cell(30, 0, 40, {}, 0x40, "FAR")});
    CPathfindingQuery q;
    q.start = CVector(0, 0, 0);
    q.dest = CVector(10, 0, 0);
    EXPECT_EQ(q.pathFind(), kPathFindSteer);
    const int side = gPortalSet->findPathPointByName("SIDE");
    expectNear(q.next, pathCellList[side].pos, 0);
    EXPECT_EQ(q.startCell, side);
    EXPECT_EQ(q.destCell, side);
    EXPECT_EQ(q.nextCell, side);
}

TEST_F(PathFind, TheDestinationCellWithinReachIsTheNextPoint) {
    // The destination cell D is nearer the start than S, but its room is not
    // connected to the start's (only D's room lists the start's), so the
    // start takes S; the route from S is D itself, 1 unit away.
    level.addRoom(CVector(-0.5f, -10, -10), CVector(50, 10, 10), false);
    level.addRoom(CVector(-50, -10, -10), CVector(-0.5f, 10, 10), false);
    level.adjacent = {{1, 0}};
    const std::vector<int> at = loadGraph({cell(1.2f, 0, 0, {1}, 0x40, "S"), cell(-1, 0, 0, {0}, 0x40, "D")});
    CPathfindingQuery q;
    q.start = CVector(0, 0, 0);
    q.dest = CVector(-20, 0, 0);
    EXPECT_EQ(q.pathFind(), kPathFindSteer);
    EXPECT_EQ(q.startCell, at[0]);
    EXPECT_EQ(q.destCell, at[1]);
    expectNear(q.next, pathCellList[at[1]].pos, 0);
    EXPECT_EQ(q.reachedCell, at[1]);

    // The mover stands within 1.5 of the remembered point: worked out again.
    q.start = CVector(0.2f, 0, 0);
    EXPECT_EQ(q.pathFind(), kPathFindSteer);
    expectNear(q.lastStart, q.start, 0);
}

TEST_F(PathFind, ALinkAtTheStartIsReportedAndTheMoverGoesToItsNearEnd) {
    level.addWall(20, -100, 20, 100, -10, 10);
    const std::vector<int> at = loadGraph({cell(1, 0, 0, {1}, 0x240, "NEAR"), cell(22, 8, 0, {0, 2}, 0x242, "FAREND"),
                                           cell(39, 0, 0, {1}, 0x40, "D")});
    CPathfindingQuery q;
    q.setPathKey(0x240);
    q.start = CVector(0, 0, 0);
    q.dest = CVector(40, 0, 0);
    EXPECT_EQ(q.pathFind(), kPathFindSteer);
    EXPECT_EQ(q.linkFlags, 0x242);
    expectNear(q.linkPoint, CVector(22, 8, 0), 0);
    EXPECT_EQ(q.nextFlags, 0x242);
    EXPECT_EQ(q.nextCell, at[0]);
    expectNear(q.next, pathCellList[at[0]].pos, 0);

    // Only one end a link cell: an ordinary step.
    pathCellList[at[0]].flags = 0x40;
    CPathfindingQuery plain;
    plain.setPathKey(0x240);
    plain.start = q.start;
    plain.dest = q.dest;
    EXPECT_EQ(plain.pathFind(), kPathFindSteer);
    EXPECT_EQ(plain.linkFlags, 0);
    EXPECT_EQ(plain.nextCell, at[1]);
}

TEST_F(PathFind, TheRememberedAnswerServesWhileTheMoverHasNotReachedIt) {
    const TwoRoutes g = loadTwoRoutes(level);
    CPathfindingQuery q;
    q.start = CVector(0, 0, 0);
    q.dest = CVector(40, 0, 0);
    ASSERT_EQ(q.pathFind(), kPathFindSteer);
    const CVector n1 = pathCellList[g.n1].pos;
    expectNear(q.next, n1, 0);

    // Both ends moved by a unit: the same answer, without a single test.
    q.start = CVector(1, 0, 1);
    q.dest = CVector(41, 0, -1);
    level.queries.clear();
    q.linkFlags = 5;
    EXPECT_EQ(q.pathFind(), kPathFindSteer);
    expectNear(q.next, n1, 0);
    EXPECT_EQ(q.linkFlags, 0);
    EXPECT_TRUE(level.queries.empty());
    expectNear(q.lastStart, CVector(0, 0, 0), 0);  // the remembered ends stay

    // A remembered failure is given again as well.
    level.addWall(-100, 30, 100, 30, -10, 10);
    gPortalSet->resetPathGraph();
    CPathfindingQuery lost;
    lost.start = CVector(0, 0, 0);
    lost.dest = CVector(0, 0, 60);
    debugOutputOf([&] { EXPECT_EQ(lost.pathFind(), kPathFindFailed); });
    lost.start = CVector(0.5f, 0, 0);
    level.queries.clear();
    EXPECT_EQ(debugOutputOf([&] { EXPECT_EQ(lost.pathFind(), kPathFindFailed); }), "");
    EXPECT_TRUE(level.queries.empty());
    // Its remembered point is the destination itself: next is the new one.
    lost.dest = CVector(1, 0, 60);
    EXPECT_EQ(lost.pathFind(), kPathFindFailed);
    expectNear(lost.next, CVector(1, 0, 60), 0);
}

TEST_F(PathFind, TheRememberedAnswerLapsesWhenAnEndMovesByOneAndAHalf) {
    loadTwoRoutes(level);
    struct Case {
        const char* what;
        CVector start, dest;
    };
    const Case cases[] = {
        {"start moved 1.5", CVector(1.5f, 0, 0), CVector(40, 0, 0)},
        {"destination moved 1.5", CVector(0, 0, 0), CVector(40, 1.5f, 0)},
    };
    for (const Case& c : cases) {
        CPathfindingQuery q;
        q.start = CVector(0, 0, 0);
        q.dest = CVector(40, 0, 0);
        ASSERT_EQ(q.pathFind(), kPathFindSteer);
        level.queries.clear();
        clearClosestCellCache();
        q.start = c.start;
        q.dest = c.dest;
        q.pathFind();
        EXPECT_FALSE(level.queries.empty()) << c.what;
        expectNear(q.lastStart, c.start, 0);
        expectNear(q.lastDest, c.dest, 0);
    }
}

}  // namespace
