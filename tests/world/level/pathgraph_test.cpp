// The path graph: loading the block (and refusing bad ones), enabling cells
// and the closest-cell cache, lookup by name, the nearest-cell search
// against a brute-force search, and patrol lists.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/os/byteorder.h"
#include "tests/world/level/path_support.h"

using namespace pathtest;

namespace {

// The suites add nothing to PathTest; each exists only so that its group of tests has a name of
// its own.
class PathGraphLoad : public PathTest {};
class PathGraphState : public PathTest {};
class PathGraphNames : public PathTest {};
class PathGraphNearest : public PathTest {};
class PatrolList : public PathTest {};

// Writes straight into the global cache and gives each field that cacheIsEmpty looks at a nonzero
// value, so a later check can tell whether some call wiped the cache. The slot must lie within the
// array, as nothing checks it.
void fillCacheSlot(int slot) {
    closestCellCacheList[slot].pos = CVector(1, 2, 3);
    closestCellCacheList[slot].key = 0x40;
    closestCellCacheList[slot].cell = 1;
    closestCellCacheList[slot].fromHere = true;
}
bool cacheIsEmpty() {
    // One leftover field in one slot is enough to count as not empty, so a cache that was only
    // partly cleared fails the check.
    for (const SClosestCellCacheSlot& s : closestCellCacheList)
        if (s.pos.x != 0 || s.pos.y != 0 || s.pos.z != 0 || s.key || s.cell || s.fromHere) return false;
    return true;
}

TEST_F(PathGraphLoad, ReadsCellsComputesDistancesAndGrowsTheBounds) {
    // Written in this order (the loader takes any order).
    const Cells cells = {
        cell(0, 0, 0, {1, 2}, 0x40 | kPathPointFlagDisabled, "Start"),
        cell(3, 4, 0, {0}, 0x240, "Ledge"),
        cell(0, 0, -2, {0}, 0x08 | kPathPointFlagDisabled, ""),
    };
    // The cache and both mark globals are made dirty before the load, so the checks at the end
    // prove that loading resets them and not that they still held their starting values.
    fillCacheSlot(5);
    revolvingMark = 77;
    findClosestPathCellIgnoreMark = 12;
    loadBytes(pathgraph::writePathGraph(cells));

    ASSERT_EQ(pathCellCount, 3);
    ASSERT_NE(pathCellList, nullptr);
    expectNear(pathCellList[1].pos, CVector(3, 4, 0), 0);
    EXPECT_EQ(pathCellNeighbourCount(pathCellList[0]), 2);
    // Cell 0 to cell 1 is sqrt(3*3 + 4*4) = 5, and cell 2 lies 2 below it. The distances follow
    // the order of the neighbour list, {1, 2} here.
    EXPECT_FLOAT_EQ(pathCellList[0].neighbourDistance[0], 5.0f);
    EXPECT_FLOAT_EQ(pathCellList[0].neighbourDistance[1], 2.0f);
    EXPECT_FLOAT_EQ(pathCellList[2].neighbourDistance[0], 2.0f);
    // The disabled bit of the file is cleared; the others stay.
    EXPECT_EQ(pathCellList[0].flags, 0x40u);
    EXPECT_EQ(pathCellList[1].flags, 0x240u);
    EXPECT_EQ(pathCellList[2].flags, 0x08u);
    EXPECT_STREQ(pathCellList[0].name, "Start");
    EXPECT_STREQ(pathCellList[2].name, "");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pathCellList[i].mark, 0);
    // The bounds reach 100 past the outermost cells on each axis: the lowest z is -2, giving -102,
    // and the highest x and y are 3 and 4, giving 103 and 104.
    expectNear(pathGraphSize.min, CVector(-100, -100, -102), 0);
    expectNear(pathGraphSize.max, CVector(103, 104, 100), 0);
    // The counter restarts at 1 while the cells' marks are 0, so straight after a load no cell
    // carries the current mark.
    EXPECT_EQ(revolvingMark, 1);
    EXPECT_EQ(findClosestPathCellIgnoreMark, -1);
    EXPECT_TRUE(cacheIsEmpty());
}

TEST_F(PathGraphLoad, NeighbourListsEndAtTheFirstNegativeEntryOrAfterEight) {
    Cells cells;
    // All eight entries are in use, so this list has no -1 to end it and the reader has to stop at
    // the eighth by itself.
    cells.push_back(cell(0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}));
    for (int i = 1; i <= 8; ++i) cells.push_back(cell(float(i), 0, 0));
    // After the terminator nothing is read: not even an index past the cells.
    cells[1].neighbours = {3, -1, 999, 5};
    loadBytes(pathgraph::writePathGraph(cells));

    ASSERT_EQ(pathCellNeighbourCount(pathCellList[0]), 8);
    // Cell i stands at x = i and entry k names cell k + 1, so the distance from cell 0 is k + 1.
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(pathCellList[0].neighbourDistance[k], float(k + 1)) << k;
    ASSERT_EQ(pathCellNeighbourCount(pathCellList[1]), 1);
    // Only the 3 before the terminator counts: from x = 1 to x = 3 is 2.
    EXPECT_FLOAT_EQ(pathCellList[1].neighbourDistance[0], 2.0f);
    EXPECT_EQ(pathCellNeighbourCount(pathCellList[2]), 0);
}

TEST_F(PathGraphLoad, AnEmptyBlockGivesAGraphThatAnswersNothing) {
    // A graph with one named cell goes in first, so the empty block has to replace it; a stale
    // cell would still answer to "Old" or to the search at its own position.
    loadGraph({cell(1, 2, 3, {}, 0x40, "Old")});
    loadBytes(pathgraph::writePathGraph({}));
    EXPECT_EQ(pathCellCount, 0);
    EXPECT_EQ(pathCellList, nullptr);
    EXPECT_TRUE(pathGraphSize.isEmpty());
    EXPECT_EQ(gPortalSet->findPathPointByName("Old"), -1);
    EXPECT_EQ(gPortalSet->findClosestPathPointOfThisType(CVector(1, 2, 3), kPathPointAny, 0x7fffffff, 0, 1e6f, 0, 0),
              nullptr);
    // The marker value shows whether an entry was written: with no cells the list must leave the
    // array as it was.
    CVector out[2] = {CVector(99999.9f, 0, 0), CVector(99999.9f, 0, 0)};
    gPortalSet->buildPatrolList(out, "*", 2, -1);
    EXPECT_FLOAT_EQ(out[0].x, 99999.9f);
    gPortalSet->enablePathPoint(0, false);  // no cell: nothing
    CPathfindingQuery q;
    level.addWall(5, -10, 5, 10, -10, 10);  // the straight way is blocked
    q.start = CVector(0, 0, 0);
    q.dest = CVector(10, 0, 0);
    int result = 0;
    // With the wall across the straight line the query has to turn to the graph. The lambda
    // captures result by reference so that the return value can be checked as well as the captured
    // text.
    EXPECT_EQ(debugOutputOf([&] { result = q.pathFind(); }), "WARNING: Pathfinding failed (no path graph)\n");
    EXPECT_EQ(result, kPathFindFailed);
}

TEST_F(PathGraphLoad, BadBlocksAreFatal) {
    auto block = [](const Cells& cells) { return pathgraph::writePathGraph(cells); };
    // Overwrites the leading four-byte count and leaves the rest alone, so the count can disagree
    // with the records that follow. The bytes are taken by value, which keeps the caller's block
    // unchanged.
    auto withCount = [](std::vector<uint8_t> bytes, uint32_t count) {
        byteorder::writeLE32(bytes.data(), count);
        return bytes;
    };
    const Cells three = {cell(0, 0, 0, {1}), cell(1, 0, 0, {0, 2}), cell(2, 0, 0, {1})};
    // Each copy of the valid three-cell graph gets one spoilt neighbour list, so only that entry
    // can cause the refusal.
    Cells pastTheEnd = three, belowMinusOne = three, afterAValidOne = three, eightThenBad = three;
    pastTheEnd[1].neighbours = {0, 3};
    belowMinusOne[2].neighbours = {-2};
    // Only -1 ends a list. A lower value is refused even after a valid entry; -32768 is the lowest
    // a 16-bit index can hold.
    afterAValidOne[0].neighbours = {1, -32768};
    // Seven valid entries come first, so the check has to cover the last slot too.
    eightThenBad[0].neighbours = {1, 2, 1, 2, 1, 2, 1, 7};
    // The count still says three cells, but the last record is one byte short.
    std::vector<uint8_t> truncated = block(three);
    truncated.resize(truncated.size() - 1);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The blocks with a bad count hold no records, yet the message is about the count, so it must
    // be checked before any record is read. A signed 16-bit index ends at 32767 and so can name
    // 32768 cells; 32769 is one too many.
    const Case cases[] = {
        {"negative count", withCount(block({}), uint32_t(-1)),
         "CPortalSet::loadPathGraphBinary - Bad cell count -1 in path graph"},
        {"huge count", withCount(block({}), 0x7fffffffu), "Bad cell count 2147483647 in path graph"},
        {"more cells than 16-bit neighbours reach", withCount(block({}), 32769), "Bad cell count 32769 in path graph"},
        {"neighbour past the cells", block(pastTheEnd), "Cell 1 of the path graph names neighbour 3 of 3 cells"},
        {"neighbour below -1", block(belowMinusOne), "Cell 2 of the path graph names neighbour -2 of 3 cells"},
        {"negative neighbour after a valid one", block(afterAValidOne),
         "Cell 0 of the path graph names neighbour -32768 of 3 cells"},
        {"eighth neighbour past the cells", block(eightThenBad), "Cell 0 of the path graph names neighbour 7 of 3 cells"},
        {"truncated record", truncated, "CPortalSet::loadPathGraphBinary - Unexpected end of path graph"},
        {"no count", {1, 0}, "Unexpected end of path graph"},
    };
    // EXPECT_EXIT runs the load in a child process, so the exit with code 10 does not end the test
    // run and leaves this process's globals alone. The message is matched as a pattern against the
    // child's stderr, so a part of the text is enough.
    for (const Case& c : cases)
        EXPECT_EXIT(loadBytes(c.bytes), testing::ExitedWithCode(10), c.message) << c.what;
}

TEST_F(PathGraphNames, ANameFillingItsFieldKeepsSevenCharacters) {
    Cells cells = {cell(0, 0, 0, {}, 0x40, "ABCDEFGH"), cell(1, 0, 0, {}, 0x40, "SEVEN77")};
    loadBytes(pathgraph::writePathGraph(cells));
    EXPECT_STREQ(pathCellList[0].name, "ABCDEFG");
    EXPECT_STREQ(pathCellList[1].name, "SEVEN77");
    // The search compares with the stored seven characters, so the shortened name is found and the
    // full eight-letter one, checked next, is not.
    EXPECT_EQ(gPortalSet->findPathPointByName("abcdefg"), 0);
    EXPECT_EQ(gPortalSet->findPathPointByName("ABCDEFGH"), -1);
    CVector out[2] = {vzero, vzero};
    gPortalSet->buildPatrolList(out, "*G", 2, -1);
    expectNear(out[0], CVector(0, 0, 0), 0);
}

TEST_F(PathGraphNames, LookupIgnoresCaseAndTakesTheFirstInArrayOrder) {
    loadBytes(pathgraph::writePathGraph({cell(0, 0, 0, {}, 0x40, "A"), cell(1, 0, 0, {}, 0x40, "PT1"),
                                         cell(2, 0, 0, {}, 0x40, "pt1"), cell(3, 0, 0, {}, 0x40, "PT10")}));
    // Names must match as a whole: "PT" is not taken as a prefix and "PT1 " is not trimmed. "PT1"
    // and "pt1" are equal without case, so index 1 wins over index 2. A null name finds nothing.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"Pt1", 1}, {"pt1", 1}, {"PT10", 3}, {"a", 0}, {"PT", -1}, {"PT1 ", -1}, {nullptr, -1}};
    for (const auto& c : cases) EXPECT_EQ(gPortalSet->findPathPointByName(c.name), c.index) << (c.name ? c.name : "null");
}

TEST_F(PathGraphState, EnablingAndDisablingClearTheCacheOnlyOnAChange) {
    loadGraph({cell(0, 0, 0), cell(10, 0, 0)});
    // The array order after loadGraph need not be the order given, so the assertion below first
    // confirms that index 0 is the cell at x = 0.
    const int near = 0;
    ASSERT_EQ(gPortalSet->findClosestPathPointOfThisType(CVector(1, 0, 0), kPathPointAny, 0x40, 0, 100, 0, 0),
              &pathCellList[near]);

    fillCacheSlot(3);
    gPortalSet->enablePathPoint(near, true);  // already enabled: the cache survives
    EXPECT_FALSE(cacheIsEmpty());
    gPortalSet->enablePathPoint(near, false);
    EXPECT_TRUE(pathCellList[near].flags & kPathPointFlagDisabled);
    EXPECT_TRUE(cacheIsEmpty());
    // A disabled cell is not found.
    EXPECT_EQ(gPortalSet->findClosestPathPointOfThisType(CVector(1, 0, 0), kPathPointAny, 0x40, 0, 100, 0, 0),
              &pathCellList[1]);

    // The change above emptied the cache, so it must be filled again before the next call can show
    // that it leaves the cache alone.
    fillCacheSlot(3);
    gPortalSet->enablePathPoint(near, false);  // the second time: no change
    EXPECT_FALSE(cacheIsEmpty());
    gPortalSet->enablePathPoint(near, true);
    EXPECT_FALSE(pathCellList[near].flags & kPathPointFlagDisabled);
    EXPECT_TRUE(cacheIsEmpty());

    fillCacheSlot(3);
    // With two cells the valid indexes are 0 and 1. The value 2 is the first one past the end; an
    // index out of range must change neither a cell nor the cache.
    for (int index : {-1, 2, 1 << 20}) gPortalSet->enablePathPoint(index, false);
    EXPECT_FALSE(cacheIsEmpty());
    EXPECT_FALSE(pathCellList[1].flags & kPathPointFlagDisabled);
}

TEST_F(PathGraphState, AResetEnablesAndUnmarksEveryCell) {
    loadGraph({cell(0, 0, 0), cell(10, 0, 0), cell(20, 0, 0)});
    gPortalSet->enablePathPoint(0, false);
    gPortalSet->enablePathPoint(2, false);
    pathCellList[1].mark = 9;
    revolvingMark = 40;
    findClosestPathCellIgnoreMark = 9;
    // A slot far from the start, so that clearing only the first few would be noticed.
    fillCacheSlot(63);
    gPortalSet->resetPathGraphState();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pathCellList[i].flags, 0x40u) << i;
        EXPECT_EQ(pathCellList[i].mark, 0) << i;
    }
    EXPECT_EQ(revolvingMark, 1);
    EXPECT_EQ(findClosestPathCellIgnoreMark, -1);
    EXPECT_TRUE(cacheIsEmpty());
}

TEST_F(PathGraphNearest, TheRangeIncludesItsMinimumAndExcludesItsMaximum) {
    // The distances from the origin are 1.5, 10, 6 and 2, in the order given. Since loadGraph may
    // reorder the cells, at[i] gives the array index of the i-th one.
    const std::vector<int> at = loadGraph({cell(1.5f, 0, 0), cell(0, 0, 10), cell(0, 6, 0), cell(0, 0, -2)});
    const CVector o(0, 0, 0);
    EXPECT_EQ(gPortalSet->findClosestPathPointOfThisType(o, kPathPointAny, 0x40, 2, 10, 0, 0), &pathCellList[at[3]]);
    gPortalSet->enablePathPoint(at[3], false);
    EXPECT_EQ(gPortalSet->findClosestPathPointOfThisType(o, kPathPointAny, 0x40, 2, 10, 0, 0), &pathCellList[at[2]]);
    gPortalSet->enablePathPoint(at[2], false);
    // With the cells at 2 and 6 disabled, 1.5 is below the minimum and 10 equals the maximum, so
    // nothing is left. The next call raises the maximum slightly and lets the cell at 10 in.
    EXPECT_EQ(gPortalSet->findClosestPathPointOfThisType(o, kPathPointAny, 0x40, 2, 10, 0, 0), nullptr);
    EXPECT_EQ(gPortalSet->findClosestPathPointOfThisType(o, kPathPointAny, 0x40, 2, 10.001f, 0, 0),
              &pathCellList[at[1]]);
    EXPECT_EQ(gPortalSet->findClosestPathPointOfThisType(o, kPathPointAny, 0x40, 0, 10, 0, 0), &pathCellList[at[0]]);
}

TEST_F(PathGraphNearest, TheTypeAsksForItsBitAndOtherValuesForAnyCell) {
    // Farther out with each kind of point; the plain cell is nearest.
    const std::vector<int> at = loadGraph({cell(0.5f, 0, 0, {}, 0x40), cell(1, 0, 0, {}, 0x42), cell(2, 0, 0, {}, 0x44),
                                           cell(3, 0, 0, {}, 0x08), cell(4, 0, 0, {}, 0x240),
                                           cell(5, 0, 0, {}, 0x440)});
    // Types 1 to 5 each require one flag: 0x02, 0x04, 0x08, 0x200 and 0x400. Type 3 passes over
    // the cells at 0.5, 1 and 2 and takes the one at 3. The other values accept any cell and so
    // get the nearest.
    const struct {
        int type;
        int cell;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0}, {9, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(gPortalSet->findClosestPathPointOfThisType(CVector(0, 0, 0), EPathPointType(c.type), 0x248, 0, 100, 0,
                                                             0),
                  &pathCellList[at[c.cell]])
            << "type " << c.type;
}

TEST_F(PathGraphNearest, AKeyMustHoldEveryFlagButTheTypeOnlyOnes) {
    // The flags 0x02, 0x04 and 0x400 need no key. For 0x446 that leaves 0x40, which key 0x40
    // holds; for 0x240 it leaves 0x200 as well, which key 0x40 lacks. For 0x406 nothing is left,
    // so even key 0 will do.
    const struct {
        u32 flags;
        int key;
        bool usable;
    } cases[] = {
        {0x40, 0x40, true},   {0x08, 0x40, false},  {0x48, 0x48, true},  {0x48, 0x40, false},
        {0x446, 0x40, true},  {0x406, 0, true},     {0x240, 0x40, false}, {0x240, 0x240, true},
        {0x20 | 0x40, -1, false},  // disabled at run time below: never found
    };
    for (const auto& c : cases) {
        loadGraph({cell(1, 0, 0, {}, c.flags)});
        // Loading clears the disabled bit, so it has to be set again here. Key -1 holds every bit,
        // which leaves the disabling as the only reason for that row to be refused.
        if (c.flags & kPathPointFlagDisabled) gPortalSet->enablePathPoint(0, false);
        const bool found =
            gPortalSet->findClosestPathPointOfThisType(CVector(0, 0, 0), kPathPointAny, c.key, 0, 100, 0, 0) != nullptr;
        EXPECT_EQ(found, c.usable) << std::hex << "flags 0x" << c.flags << " key 0x" << c.key;
    }
}

TEST_F(PathGraphNearest, TheSearchSkipsNoCellByAMarkLeftByPathFinding) {
    loadGraph({cell(1, 0, 0)});
    // If the search honoured this mark it would skip the only cell. It has to set the mark back to
    // -1 before looking.
    findClosestPathCellIgnoreMark = 0;  // every cell's mark after the load
    EXPECT_NE(gPortalSet->findClosestPathPointOfThisType(CVector(0, 0, 0), kPathPointAny, 0x40, 0, 100, 0, 0), nullptr);
    EXPECT_EQ(findClosestPathCellIgnoreMark, -1);
}

// The k-d search against every cell looked at in turn, over random graphs in
// k-d order: the same distance (and the same cell where it is unique).
TEST_F(PathGraphNearest, TheKdSearchFindsWhatABruteForceSearchFinds) {
    // A fixed seed repeats the same cases from run to run with one build. Another standard library
    // may draw other values from uniform_real_distribution.
    std::mt19937 rng(1234);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const u32 flagChoices[] = {0x40, 0x42, 0x44, 0x08, 0x48, 0x240, 0x440, 0x406, 0x4c};
    const int keyChoices[] = {0x40, 0x08, 0x48, 0x248, 0x7fffffff, 0};
    int compared = 0, found = 0;
    for (int graph = 0; graph < 60; ++graph) {
        // The first six graphs have 1 to 6 cells, to cover the smallest trees; the rest have 1 to
        // 300.
        const int n = graph < 6 ? graph + 1 : int(rng() % 300) + 1;
        // Half the graphs on a coarse lattice, with many equal coordinates.
        const bool lattice = graph % 2 == 1;
        Cells cells;
        for (int i = 0; i < n; ++i) {
            pathgraph::Cell c;
            // The lattice has only 7 * 3 * 7 = 147 places, so larger graphs must put several cells
            // on one spot. Its small whole numbers are exact in a float, which makes ties in
            // distance exact too.
            if (lattice) {
                c.x = float(rng() % 7) * 2.0f;
                c.y = float(rng() % 3);
                c.z = float(rng() % 7) * 2.0f;
            } else {
                c.x = uniform(-150, 150);
                c.y = uniform(-20, 20);
                c.z = uniform(-150, 150);
            }
            // The 9 here and the 6 used for the keys must stay equal to the lengths of the two
            // arrays above.
            c.flags = flagChoices[rng() % 9];
            cells.push_back(c);
        }
        loadGraph(cells);
        // Disabling has to wait until after the load, which clears that bit. About one cell in
        // eight is taken out, and i is an index into the loaded array, not into cells.
        for (int i = 0; i < n; ++i)
            if (rng() % 8 == 0) gPortalSet->enablePathPoint(i, false);

        for (int query = 0; query < 100; ++query) {
            // The query points spread wider than the cells, so some lie outside the whole graph.
            // On the lattice an odd x or z falls midway between two columns, which gives many
            // ties.
            const CVector p = lattice ? CVector(float(rng() % 15), float(rng() % 4), float(rng() % 15))
                                      : CVector(uniform(-170, 170), uniform(-30, 30), uniform(-170, 170));
            const EPathPointType type = EPathPointType(rng() % 7);
            const int key = keyChoices[rng() % 6];
            const float minDist = rng() % 3 == 0 ? uniform(0, 20) : 0.0f;
            // The minimum can exceed the maximum, for example 15 and 5. The range is then empty
            // and both searches must find nothing.
            const float maxDist = rng() % 2 ? uniform(1, 120) : 1e6f;

            const float minSq = minDist * minDist, maxSq = maxDist * maxDist;
            float bruteSq = maxSq;
            int brute = -1, ties = 0;
            for (int i = 0; i < n; ++i) {
                const SPathCell& c = pathCellList[i];
                if ((c.flags & kPathPointFlagDisabled) || !isPathCellOfType(c.flags, type) ||
                    !isPathCellUsableByKey(c.flags, key))
                    continue;
                const CVector d = p - c.pos;
                const float dSq = d * d;
                // The same half-open range as the search under test: the minimum counts, the
                // maximum does not. It also means that the first cell to pass is nearer than
                // bruteSq, which starts at maxSq.
                if (dSq < minSq || dSq >= maxSq) continue;
                if (dSq < bruteSq) {
                    bruteSq = dSq;
                    brute = i;
                    // Ties with a farther cell no longer matter once a nearer one turns up.
                    ties = 0;
                } else if (dSq == bruteSq) {
                    ++ties;
                }
            }
            const SPathCell* got = gPortalSet->findClosestPathPointOfThisType(p, type, key, minDist, maxDist, 0, 0);
            ++compared;
            if (brute < 0) {
                EXPECT_EQ(got, nullptr) << "graph " << graph << " query " << query;
                continue;
            }
            ++found;
            ASSERT_NE(got, nullptr) << "graph " << graph << " query " << query;
            const CVector d = p - got->pos;
            // Exact equality is fair here, because both sides come from the same expression on the
            // same stored position.
            EXPECT_EQ(d * d, bruteSq) << "graph " << graph << " query " << query;
            // When several cells are equally near, the search may return any of them, so only the
            // distance is compared.
            if (ties == 0) {
                EXPECT_EQ(got, &pathCellList[brute]) << "graph " << graph << " query " << query;
            }
        }
    }
    // Both outcomes were exercised often.
    EXPECT_GT(found, compared / 4);
    // There are 60 * 100 = 6000 queries. More than 1500 must find a cell and at least one must
    // not, or the comparison would prove little.
    EXPECT_LT(found, compared);
}

TEST_F(PatrolList, TakesTheFirstMaxMatchesAndWritesThemSortedByName) {
    // Array order as written: P3, Q1, P1, p0 (no shared flag), P2.
    loadBytes(pathgraph::writePathGraph({cell(3, 0, 0, {}, 0x40, "P3"), cell(9, 0, 0, {}, 0x40, "Q1"),
                                         cell(1, 0, 0, {}, 0x40, "P1"), cell(0, 0, 0, {}, 0x08, "p0"),
                                         cell(2, 0, 0, {}, 0x40, "P2")}));
    const CVector marker(99999.9f, 0, 0);
    CVector out[10];
    for (CVector& v : out) v = marker;
    // The limit applies in array order, before the sorting: P3 and P1 fill the two places, so P2
    // is dropped although it sorts ahead of P3. Q1 fails the pattern, and p0 with flags 0x08
    // shares nothing with the mask 0x40.
    std::string report = debugOutputOf([&] { gPortalSet->buildPatrolList(out, "P*", 2, 0x40); });
    EXPECT_EQ(report, "Ignoring patrol point 'P2' - too many!");
    expectNear(out[0], CVector(1, 0, 0), 0);
    expectNear(out[1], CVector(3, 0, 0), 0);
    // Entries after the last match are left untouched, so a marker set beforehand shows where the
    // list ends.
    for (int i = 2; i < 10; ++i) expectNear(out[i], marker, 0);

    // Ignoring case in the pattern and the order; the type mask lets p0 in.
    for (CVector& v : out) v = marker;
    gPortalSet->buildPatrolList(out, "p?", 10, 0x48);
    // Each cell's x is the digit in its name, so sorted names give 0, 1, 2, 3. The mask 0x48
    // shares 0x08 with p0 and 0x40 with the others.
    const float expected[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i].x, expected[i]) << i;
    expectNear(out[4], marker, 0);
}

TEST_F(PatrolList, EqualNamesKeepTheirArrayOrder) {
    Cells cells;
    const char* names[] = {"b", "A", "B", "a", "c", "b", "A"};
    // The x of each cell records its array index, so the output shows which of several equal names
    // came first. A sort that is not stable could put 3 ahead of 1 among the A names.
    for (int i = 0; i < 7; ++i) cells.push_back(cell(float(i), 0, 0, {}, 0x40, names[i]));
    loadBytes(pathgraph::writePathGraph(cells));
    CVector out[7];
    gPortalSet->buildPatrolList(out, "*", 7, -1);
    const float expected[] = {1, 3, 6, 0, 2, 5, 4};  // A a A, b B b, c
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(out[i].x, expected[i]) << i;
}

}  // namespace
