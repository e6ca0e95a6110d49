// Throughput of the path graph on levels of 400 cells (a 20 x 20 grid 4
// units apart) and 1,000 cells (40 x 25), each cell joined to its eight
// neighbours, written in k-d order by the path-graph writer (the argument
// of each case is the cell count): nearest-cell searches (and the same
// answers by looking at every cell, for comparison), the backward route
// search between far cells, and whole path finds between far points over a
// level where only straight steps of up to 6 units pass, so that every find
// goes through the graph.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "runtime/files/stream.h"
#include "tests/support/imports_fixture.h"
#include "tools/lib/pathgraphwriter.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/pathfind.h"
#include "world/level/pathgraph.h"
#include "world/level/portalset.h"

namespace {

constexpr float kSpacing = 4.0f;
constexpr int kPoints = 1024;
constexpr float kShortStep = 6.0f;

int noRoom(const CVector&) { return -1; }
bool indoors(int) { return false; }
bool notAdjacent(int, int) { return false; }
bool farHits(CCollisionInfo& q) {
    const float length = q.kind == kCollisionRay            ? q.rayLength
                         : q.kind == kCollisionMovingMesh   ? q.meshMotion.length()
                         : q.kind == kCollisionMovingSphere ? q.motionLength
                                                            : 0.0f;
    return length > kShortStep;
}

// Loads the grid of the given cell count (400: 20 x 20, 1000: 40 x 25)
// and binds the short-step level; puts both back when done.
struct GridLevel {
    ScopedImports<SWorldImports, worldImports, setWorldImports> saved;
    std::vector<CVector> points;
    std::vector<int> indexOf;  // grid index (j * across + i) -> index in the graph
    int across, down;

    explicit GridLevel(int cellCount) : across(cellCount == 1000 ? 40 : 20), down(cellCount / across) {
        std::vector<pathgraph::Cell> cells;
        for (int j = 0; j < down; ++j)
            for (int i = 0; i < across; ++i) {
                pathgraph::Cell c;
                c.x = kSpacing * i;
                c.z = kSpacing * j;
                c.flags = 0x40;
                for (int dj = -1; dj <= 1; ++dj)
                    for (int di = -1; di <= 1; ++di) {
                        const int ni = i + di, nj = j + dj;
                        if ((di || dj) && ni >= 0 && nj >= 0 && ni < across && nj < down)
                            c.neighbours.push_back(nj * across + ni);
                    }
                cells.push_back(c);
            }
        std::vector<int> order;
        const std::vector<uint8_t> block = pathgraph::writePathGraph(pathgraph::kdOrder(cells, &order));
        indexOf.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i) indexOf[order[i]] = int(i);
        CInStreamMemory in(block.data(), int(block.size()));
        gPortalSet->loadPathGraphBinary(in);
        SWorldImports level = worldImports();
        level.findRoomForPoint = noRoom;
        level.isRoomOutdoors = indoors;
        level.areRoomsAdjacent = notAdjacent;
        level.levelCollision = farHits;
        level.sceneCollision = farHits;
        setWorldImports(level);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> alongX(0.0f, kSpacing * (across - 1));
        std::uniform_real_distribution<float> alongZ(0.0f, kSpacing * (down - 1));
        for (int k = 0; k < kPoints; ++k) {
            const float x = alongX(rng);
            points.emplace_back(x, 0.0f, alongZ(rng));
        }
    }
    ~GridLevel() { gPortalSet->resetPathGraph(); }
};

void BM_NearestCell(benchmark::State& state) {
    GridLevel level(int(state.range(0)));
    int k = 0;
    for (auto _ : state) {
        const CVector& p = level.points[k++ % kPoints];
        benchmark::DoNotOptimize(gPortalSet->findClosestPathPointOfThisType(p, kPathPointAny, 0x40, 0, 1e6f, 0, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestCell)->Arg(400)->Arg(1000);

void BM_NearestCellByLookingAtEveryCell(benchmark::State& state) {
    GridLevel level(int(state.range(0)));
    int k = 0;
    for (auto _ : state) {
        const CVector& p = level.points[k++ % kPoints];
        float bestSq = 1e30f;
        int best = -1;
        for (int i = 0; i < pathCellCount; ++i) {
            const CVector d = p - pathCellList[i].pos;
            if (d * d < bestSq) {
                bestSq = d * d;
                best = i;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestCellByLookingAtEveryCell)->Arg(400)->Arg(1000);

// From one corner region to the opposite one: most of the graph is visited.
void BM_RouteSearch(benchmark::State& state) {
    GridLevel level(int(state.range(0)));
    CPathfindingQuery q;
    std::mt19937 rng(11);
    std::vector<std::pair<int, int>> pairs;
    for (int k = 0; k < kPoints; ++k) {
        const int a = int(rng() % 5) * level.across + int(rng() % 5);
        const int b = (level.down - 1 - int(rng() % 5)) * level.across + (level.across - 1 - int(rng() % 5));
        pairs.emplace_back(level.indexOf[a], level.indexOf[b]);
    }
    int k = 0;
    for (auto _ : state) {
        const auto& pr = pairs[k++ % kPoints];
        benchmark::DoNotOptimize(q.findNextPathCellICanWalkTo(pr.first, pr.second, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteSearch)->Arg(400)->Arg(1000);

// A new start and destination each time (no remembered answer), at least 30
// units apart; the closest-cell cache fills as it would in play.
void BM_PathFind(benchmark::State& state) {
    GridLevel level(int(state.range(0)));
    std::vector<std::pair<CVector, CVector>> trips;
    for (int k = 0; k + 1 < kPoints; ++k) {
        const CVector& a = level.points[k];
        const CVector& b = level.points[(k * 37 + 11) % kPoints];
        const CVector d = b - a;
        if (d * d > 900.0f) trips.emplace_back(a, b);
    }
    CPathfindingQuery q;
    size_t k = 0;
    int found = 0;
    for (auto _ : state) {
        const auto& t = trips[k++ % trips.size()];
        q.start = t.first;
        q.dest = t.second;
        found += q.pathFind() == kPathFindSteer;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = benchmark::Counter(double(found) / double(state.iterations()));
}
BENCHMARK(BM_PathFind)->Arg(400)->Arg(1000);

}  // namespace
