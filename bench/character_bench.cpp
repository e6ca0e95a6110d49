// The hero's capsule (radius 1.2, 5.5 high) swept through the demo level
// along the terrace's walkway and around it, the way the capsule step sweeps
// it: through the level's BSP and its rooms' collision parts. The same
// sweeps also run through a brute-force loop over every triangle of every
// room's collision parts (each triangle's full test, nothing rejected
// early); the counter vs_brute is how many times faster the level's way is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include "bench/demolevel.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

namespace {

constexpr int kSweeps = 256;

// Every collision triangle of the level, in the world.
std::vector<SCollisionTri> levelTriangles() {
    std::vector<SCollisionTri> out;
    for (int r = 0; r < gPortalSet->roomCount; ++r) {
        CRoom* room = gPortalSet->rooms[r];
        for (int p = 0; p < room->collisionPartCount; ++p) {
            CRoom::CCollisionPart& part = room->collisionParts[p];
            part.unpack(room->origin);
            out.insert(out.end(), part.tris, part.tris + part.triCount);
        }
    }
    return out;
}

// Capsule sweeps on the play plane: the walkway's length, standing to jet
// height, each moved up to a unit and a half along x and up or down.
std::vector<CCollisionInfo> sweeps() {
    std::vector<CCollisionInfo> out;
    uint32_t s = 777;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kSweeps; ++i) {
        const float x = 31 + 48 * next(), y = 6 * next();
        const CVector move(3 * next() - 1.5f, 2 * next() - 1.2f, 0.2f * next() - 0.1f);
        CCollisionInfo q;
        q.setupCapsule(CVector(x, y + 1.21f, 4), CVector(x, y + 4.3f, 4), 1.2f, move);
        q.ignoreAllActors();
        out.push_back(q);
    }
    return out;
}

int runLevel(const std::vector<CCollisionInfo>& queries, const std::vector<SCollisionTri>&) {
    int hits = 0;
    for (const CCollisionInfo& query : queries) {
        CCollisionInfo q = query;
        hits += gPortalSet->collisionDetection(q);
    }
    return hits;
}

int runBrute(const std::vector<CCollisionInfo>& queries, const std::vector<SCollisionTri>& tris) {
    int hits = 0;
    for (const CCollisionInfo& query : queries) {
        CCollisionInfo q = query;
        bool hit = false;
        for (const SCollisionTri& tri : tris) {
            q.sweepBounds.min = CVector(-1e30f, -1e30f, -1e30f);
            q.sweepBounds.max = CVector(1e30f, 1e30f, 1e30f);
            hit |= q.intersectTriangle(tri);
        }
        hits += hit;
    }
    return hits;
}

double secondsOf(int (*run)(const std::vector<CCollisionInfo>&, const std::vector<SCollisionTri>&),
                 const std::vector<CCollisionInfo>& queries, const std::vector<SCollisionTri>& tris) {
    const auto start = std::chrono::steady_clock::now();
    int hits = 0;
    for (int r = 0; r < 5; ++r) hits += run(queries, tris);
    benchmark::DoNotOptimize(hits);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the sweeps one way for the benchmark's iterations; false (the
// benchmark skipped) when the level does not load.
bool measure(benchmark::State& state, int (*run)(const std::vector<CCollisionInfo>&, const std::vector<SCollisionTri>&),
             std::vector<CCollisionInfo>* queries, std::vector<SCollisionTri>* tris) {
    if (!bench::loadDemoLevel()) {
        state.SkipWithError("the demo level does not load");
        return false;
    }
    *queries = sweeps();
    *tris = levelTriangles();
    int hits = 0;
    for (auto _ : state) {
        hits = run(*queries, *tris);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kSweeps);
    state.counters["hits"] = hits;
    return true;
}

void BM_HeroCapsuleSweep(benchmark::State& state) {
    std::vector<CCollisionInfo> queries;
    std::vector<SCollisionTri> tris;
    if (!measure(state, runLevel, &queries, &tris)) return;
    state.counters["brute_hits"] = runBrute(queries, tris);
    state.counters["triangles"] = double(tris.size());
    state.counters["vs_brute"] = secondsOf(runBrute, queries, tris) / secondsOf(runLevel, queries, tris);
    gPortalSet->unload();
}
BENCHMARK(BM_HeroCapsuleSweep);

void BM_HeroCapsuleSweepBrute(benchmark::State& state) {
    std::vector<CCollisionInfo> queries;
    std::vector<SCollisionTri> tris;
    if (measure(state, runBrute, &queries, &tris)) gPortalSet->unload();
}
BENCHMARK(BM_HeroCapsuleSweepBrute);

}  // namespace
