// Throughput of the collision queries of each kind against one collision
// part of 3,000 triangles (a rolling terrain), the way an actor's model is
// tested: the part's box rejected first, then its triangles, each rejected
// by the box of what the query can still touch (the ray's segment, the
// sphere's box, the particle's path) or by the sweep bounds before its full
// test. Each kind also runs the same queries through a brute-force loop
// (every triangle, its normal, the full test, nothing rejected early); the
// counter vs_brute is how many times faster the first way is, both timed in
// turn in the same process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "render/model/collmesh.h"
#include "world/collision/collisioninfo.h"

namespace {

constexpr int kGridX = 50, kGridZ = 30;  // 2 * 50 * 30 = 3,000 triangles
constexpr float kCell = 2.0f;
constexpr int kQueries = 256;

float terrainHeight(float x, float z) {
    return 2.0f * std::sin(x * 0.21f) + 1.5f * std::cos(z * 0.17f + 0.5f) + 0.5f * std::sin((x + z) * 0.6f);
}

struct Terrain {
    CCollisionMesh mesh;
    Terrain() {
        mesh.vertexCount = (kGridX + 1) * (kGridZ + 1);
        mesh.vertices = new CVector[mesh.vertexCount];
        for (int j = 0; j <= kGridZ; ++j)
            for (int i = 0; i <= kGridX; ++i) {
                const float x = i * kCell, z = j * kCell;
                mesh.vertices[j * (kGridX + 1) + i] = CVector(x, terrainHeight(x, z), z);
            }
        mesh.triangleCount = 2 * kGridX * kGridZ;
        mesh.triangleIndices = new u16[3 * mesh.triangleCount];
        u16* t = mesh.triangleIndices;
        for (int j = 0; j < kGridZ; ++j)
            for (int i = 0; i < kGridX; ++i) {
                const u16 a = u16(j * (kGridX + 1) + i), b = u16(a + 1), c = u16(a + kGridX + 1), d = u16(c + 1);
                // Both facing up: (a, c, b) and (b, c, d).
                *t++ = a;
                *t++ = c;
                *t++ = b;
                *t++ = b;
                *t++ = c;
                *t++ = d;
            }
        mesh.boundingBox.empty();
        for (int i = 0; i < mesh.vertexCount; ++i) mesh.boundingBox.add(mesh.vertices[i]);
    }
};

const Terrain& terrain() {
    static Terrain t;
    return t;
}

// A repeatable stream of numbers in 0 .. 1.
struct Lcg {
    unsigned state = 12345;
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) * (1.0f / 16777216.0f);
    }
};

enum Kind { kRay, kSphere, kMovingSphere, kParticle, kCapsule, kMovingMesh, kStillMesh };

void setupMesh(CCollisionInfo& q, const CVector* points, int pointCount, const int (*faces)[3], int faceCount,
               const CVector& motion, bool still) {
    q.kind = still ? kCollisionStillMesh : kCollisionMovingMesh;
    q.meshPointCount = pointCount;
    for (int i = 0; i < pointCount; ++i) q.meshPoints[i] = points[i];
    q.meshFaceCount = faceCount;
    for (int k = 0; k < faceCount; ++k) {
        q.meshFaces[k].index0 = faces[k][0];
        q.meshFaces[k].index1 = faces[k][1];
        q.meshFaces[k].index2 = faces[k][2];
    }
    q.meshMotion = motion;
    q.precomputeMesh();
}

std::vector<CCollisionInfo> makeQueries(Kind kind) {
    std::vector<CCollisionInfo> out(kQueries);
    Lcg rng;
    const float w = kGridX * kCell, d = kGridZ * kCell;
    for (CCollisionInfo& q : out) {
        const float x = 2 + rng.next() * (w - 4), z = 2 + rng.next() * (d - 4);
        const float h = terrainHeight(x, z);
        const float dx = rng.next() * 4 - 2, dz = rng.next() * 4 - 2;
        switch (kind) {
        case kRay: q.setupRay(CVector(x, 20, z), CVector(x + dx, -20, z + dz)); break;
        case kSphere: q.setupSphere(CVector(x, h + rng.next() * 2 - 0.5f, z), 0.5f + rng.next() * 1.5f); break;
        case kMovingSphere: q.setupMovingSphere(CVector(x, 10, z), 0.5f, CVector(dx, -15, dz)); break;
        case kParticle:
            q.setupParticle(CVector(x, 10, z), CVector(dx * 4, 0, dz * 4), CVector(0, -20, 0), 1.0f);
            break;
        case kCapsule: q.setupCapsule(CVector(x, 10, z), CVector(x + 1, 11, z), 0.4f, CVector(dx, -15, dz)); break;
        case kMovingMesh: {
            const CVector p[4] = {{x - 0.5f, 10, z - 0.5f}, {x + 0.5f, 10, z - 0.5f}, {x + 0.5f, 10, z + 0.5f},
                                  {x - 0.5f, 10, z + 0.5f}};
            const int faces[2][3] = {{0, 1, 3}, {1, 2, 3}};
            setupMesh(q, p, 4, faces, 2, CVector(0, -30, 0), false);
            break;
        }
        case kStillMesh: {
            CVector p[8];
            for (int i = 0; i < 8; ++i)
                p[i] = CVector(x + ((i & 1) ? 0.5f : -0.5f), h + ((i & 2) ? 0.5f : -0.5f), z + ((i & 4) ? 0.5f : -0.5f));
            const int faces[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                      {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
            setupMesh(q, p, 8, faces, 12, CVector(0, 0, 0), true);
            break;
        }
        }
    }
    return out;
}

// The part's box, then its triangles.
int runFast(const std::vector<CCollisionInfo>& queries) {
    const CCollisionMesh& mesh = terrain().mesh;
    int hits = 0;
    for (const CCollisionInfo& query : queries) {
        CCollisionInfo q = query;
        if (!q.trivialRejectBox(mesh.boundingBox) && q.intersectCollisionMesh(&mesh)) ++hits;
    }
    return hits;
}

// Every triangle, with the sweep bounds opened so that no test rejects a
// triangle before its full test.
int runBrute(const std::vector<CCollisionInfo>& queries) {
    const CCollisionMesh& mesh = terrain().mesh;
    int hits = 0;
    for (const CCollisionInfo& query : queries) {
        CCollisionInfo q = query;
        bool hit = false;
        for (int i = 0; i < mesh.triangleCount; ++i) {
            SCollisionTri tri;
            tri.v0 = mesh.vertices[mesh.triangleIndices[3 * i]];
            tri.v1 = mesh.vertices[mesh.triangleIndices[3 * i + 1]];
            tri.v2 = mesh.vertices[mesh.triangleIndices[3 * i + 2]];
            tri.computeNormal();
            q.sweepBounds.min = CVector(-1e30f, -1e30f, -1e30f);
            q.sweepBounds.max = CVector(1e30f, 1e30f, 1e30f);
            hit |= q.intersectTriangle(tri);
        }
        hits += hit;
    }
    return hits;
}

double secondsOf(int (*run)(const std::vector<CCollisionInfo>&), const std::vector<CCollisionInfo>& queries) {
    const auto start = std::chrono::steady_clock::now();
    int hits = 0;
    for (int r = 0; r < 3; ++r) hits += run(queries);
    benchmark::DoNotOptimize(hits);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Collision(benchmark::State& state, Kind kind) {
    const std::vector<CCollisionInfo> queries = makeQueries(kind);
    int hits = 0;
    for (auto _ : state) {
        hits = runFast(queries);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["hits"] = hits;
    state.counters["brute_hits"] = runBrute(queries);
    state.counters["vs_brute"] = secondsOf(runBrute, queries) / secondsOf(runFast, queries);
}

void BM_CollisionBrute(benchmark::State& state, Kind kind) {
    const std::vector<CCollisionInfo> queries = makeQueries(kind);
    int hits = 0;
    for (auto _ : state) {
        hits = runBrute(queries);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["hits"] = hits;
}

#define COLLISION_BENCH(name, kind)                      \
    BENCHMARK_CAPTURE(BM_Collision, name, kind);         \
    BENCHMARK_CAPTURE(BM_CollisionBrute, name, kind)

COLLISION_BENCH(ray, kRay);
COLLISION_BENCH(sphere, kSphere);
COLLISION_BENCH(moving_sphere, kMovingSphere);
COLLISION_BENCH(particle, kParticle);
COLLISION_BENCH(capsule, kCapsule);
COLLISION_BENCH(moving_mesh, kMovingMesh);
COLLISION_BENCH(still_mesh, kStillMesh);

}  // namespace
