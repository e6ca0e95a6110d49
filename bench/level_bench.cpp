// The level's static world: loading a level of 256 rooms (a 16 x 16 square
// of rooms with doorways, lights, floors and pillars, written by the
// test-side level writer) from memory, rooms of points through its BSP, and
// lines of sight between random points of the level at eye height: those
// between rooms that cannot see each other answer from the potentially
// visible sets, the others walk the BSP to the rooms' triangles (the
// counter blocked is the share of lines found blocked either way). The
// same three on the demo level, compiled by the level writer from
// data/levels/demo.txt: its load, rooms of points over it and lines of
// sight between points of its five rooms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/files/stream.h"
#include "runtime/math/vector.h"
#include "tests/support/bst_builder.h"
#include "tools/lib/levelwriter.h"
#include "world/collision/collisioninfo.h"
#include "world/level/portalset.h"

namespace {

constexpr int kGrid = 16;
constexpr float kRoomSize = 20.0f;
constexpr int kPoints = 1024;

const bst::Bytes& gridFile() {
    static const bst::Bytes bytes = bst::write(bst::gridLevel(kGrid, kRoomSize));
    return bytes;
}

void loadGrid() {
    CInStreamMemory in(gridFile().data(), int(gridFile().size()));
    gPortalSet->loadBinary(in);
}

// Points spread over the level (and a little beyond it), the same every run.
std::vector<CVector> points(float height, uint32_t seed) {
    std::vector<CVector> out;
    uint32_t s = seed;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24);
    };
    const float extent = kGrid * kRoomSize;
    for (int i = 0; i < kPoints; ++i) out.push_back(CVector(-5 + (extent + 10) * next(), height, -5 + (extent + 10) * next()));
    return out;
}

void BM_LevelLoad(benchmark::State& state) {
    for (auto _ : state) loadGrid();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gridFile().size()));
    state.counters["rooms"] = gPortalSet->roomCount;
    gPortalSet->unload();
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

void BM_FindRoomForPoint(benchmark::State& state) {
    loadGrid();
    const std::vector<CVector> p = points(1.0f, 12345);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gPortalSet->findRoomForPoint(p[i]));
        i = (i + 1) % p.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    gPortalSet->unload();
}
BENCHMARK(BM_FindRoomForPoint);

void BM_LineOfSight(benchmark::State& state) {
    loadGrid();
    const std::vector<CVector> from = points(1.5f, 12345);
    // Every other point looks at a point up to a room and a half away in x
    // and z, mostly in a room it can see; the others at any point of the
    // level, mostly in a room it cannot.
    std::vector<CVector> to = points(1.5f, 777);
    for (size_t k = 0; k < to.size(); k += 2) {
        const CVector offset = (to[k] - to[(k + 1) % to.size()]) * (1.5f * kRoomSize / (kGrid * kRoomSize + 10));
        to[k] = from[k] + CVector(offset.x, 0, offset.z);
    }
    size_t i = 0;
    int64_t blocked = 0;
    for (auto _ : state) {
        CCollisionInfo q;
        q.purpose = 1;
        q.stopAtFirstHit = true;
        q.setupRay(from[i], to[i]);
        blocked += gPortalSet->collisionDetection(q) ? 1 : 0;
        i = (i + 1) % from.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["blocked"] = double(blocked) / double(state.iterations());
    gPortalSet->unload();
}
BENCHMARK(BM_LineOfSight);

// --- the demo level ---------------------------------------------------------------

const std::vector<uint8_t>& demoFile() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/data/levels/demo.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::vector<uint8_t> out;
        std::string error;
        if (!level::compileLevel(text.str(), &out, &error)) out.clear();
        return out;
    }();
    return bytes;
}

bool loadDemo(benchmark::State& state) {
    if (demoFile().empty()) {
        state.SkipWithError("the demo level does not compile");
        return false;
    }
    CInStreamMemory in(demoFile().data(), int(demoFile().size()));
    gPortalSet->loadBinary(in);
    return true;
}

// Points over the demo level's extent (x -20..50, z -46..40) and a little
// beyond, at a height; about half lie in a room.
std::vector<CVector> demoPoints(float height, uint32_t seed) {
    std::vector<CVector> out;
    uint32_t s = seed;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24);
    };
    for (int i = 0; i < kPoints; ++i) out.push_back(CVector(-22 + 74 * next(), height, -48 + 90 * next()));
    return out;
}

// Points inside the demo level's rooms only.
std::vector<CVector> demoRoomPoints(float height, uint32_t seed) {
    std::vector<CVector> out;
    for (const CVector& p : demoPoints(height, seed))
        if (gPortalSet->findRoomForPoint(p) >= 0) out.push_back(p);
    return out;
}

void BM_DemoLevelLoad(benchmark::State& state) {
    for (auto _ : state)
        if (!loadDemo(state)) return;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(demoFile().size()));
    state.counters["rooms"] = gPortalSet->roomCount;
    gPortalSet->unload();
}
BENCHMARK(BM_DemoLevelLoad)->Unit(benchmark::kMicrosecond);

void BM_DemoFindRoomForPoint(benchmark::State& state) {
    if (!loadDemo(state)) return;
    const std::vector<CVector> p = demoPoints(3.0f, 12345);
    size_t i = 0;
    int64_t inside = 0;
    for (auto _ : state) {
        const int room = gPortalSet->findRoomForPoint(p[i]);
        benchmark::DoNotOptimize(room);
        inside += room >= 0;
        i = (i + 1) % p.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["inside"] = double(inside) / double(state.iterations());
    gPortalSet->unload();
}
BENCHMARK(BM_DemoFindRoomForPoint);

// Lines of sight at eye height between points of the rooms: within a room,
// through the doorways, or into the walls around them.
void BM_DemoLineOfSight(benchmark::State& state) {
    if (!loadDemo(state)) return;
    const std::vector<CVector> from = demoRoomPoints(5.0f, 12345), to = demoRoomPoints(5.0f, 777);
    const size_t n = from.size() < to.size() ? from.size() : to.size();
    size_t i = 0;
    int64_t blocked = 0;
    for (auto _ : state) {
        CCollisionInfo q;
        q.purpose = 1;
        q.stopAtFirstHit = true;
        q.setupRay(from[i], to[i]);
        blocked += gPortalSet->collisionDetection(q) ? 1 : 0;
        i = (i + 1) % n;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["blocked"] = double(blocked) / double(state.iterations());
    gPortalSet->unload();
}
BENCHMARK(BM_DemoLineOfSight);

}  // namespace
