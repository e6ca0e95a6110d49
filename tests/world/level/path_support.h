// Helpers of the path-graph and path-finding tests: graphs written by the
// path-graph writer in k-d order and loaded from memory, a fake level
// (rooms from boxes, walls as two-sided quads answered by the collision
// record's own triangle tests) that records every query, and the debug
// output of a call.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "tests/support/random_draws.h"
#include "tests/world/world_imports.h"
#include "tools/lib/pathgraphwriter.h"
#include "world/collision/collisioninfo.h"
#include "world/level/pathfind.h"
#include "world/level/pathgraph.h"
#include "world/level/portalset.h"

namespace pathtest {

using Cells = std::vector<pathgraph::Cell>;

inline pathgraph::Cell cell(float x, float y, float z, std::vector<int> neighbours = {}, uint32_t flags = 0x40,
                            std::string name = "") {
    pathgraph::Cell c;
    c.x = x;
    c.y = y;
    c.z = z;
    c.neighbours = std::move(neighbours);
    c.flags = flags;
    c.name = std::move(name);
    return c;
}

inline void loadBytes(const std::vector<uint8_t>& bytes) {
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    gPortalSet->loadPathGraphBinary(in);
}

// Loads the cells in k-d order; returns, for each input cell, its index in
// the loaded graph.
inline std::vector<int> loadGraph(const Cells& cells) {
    std::vector<int> order;
    const Cells placed = pathgraph::kdOrder(cells, &order);
    loadBytes(pathgraph::writePathGraph(placed));
    std::vector<int> indexOf(cells.size());
    for (size_t i = 0; i < order.size(); ++i) indexOf[order[i]] = int(i);
    return indexOf;
}

// The debug output of body.
inline std::string debugOutputOf(const std::function<void()>& body) {
    HostOptions saved = hostOptions();
    hostOptions().debugOutput = true;
    testing::internal::CaptureStderr();
    body();
    std::string text = testing::internal::GetCapturedStderr();
    hostOptions() = saved;
    return text;
}

inline void expectNear(const CVector& a, const CVector& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A level of boxes and walls. Every query that reaches it is recorded with
// the path it came through.
struct FakeLevel {
    struct Room {
        CVector min, max;
        bool outdoors;
    };
    struct Query {
        bool scene;  // through the scene (the flight test) rather than the level
        CCollisionInfo q;
    };
    std::vector<Room> rooms;
    std::vector<std::pair<int, int>> adjacent;  // one way: b is listed by a
    std::vector<SCollisionTri> walls;
    std::vector<Query> queries;

    static FakeLevel*& current() {
        static FakeLevel* level = nullptr;
        return level;
    }

    int addRoom(const CVector& min, const CVector& max, bool outdoors) {
        rooms.push_back({min, max, outdoors});
        return int(rooms.size()) - 1;
    }
    // A vertical quad from (x0, y0, z0) to (x1, y1, z1) (x0, z0 and x1, z1
    // its bottom corners' ground positions), blocking from both sides.
    void addWall(float x0, float z0, float x1, float z1, float y0, float y1) {
        const CVector a(x0, y0, z0), b(x1, y0, z1), c(x1, y1, z1), d(x0, y1, z0);
        addTri(a, b, c);
        addTri(a, c, d);
        addTri(a, c, b);
        addTri(a, d, c);
    }
    void addTri(const CVector& a, const CVector& b, const CVector& c) {
        SCollisionTri t;
        t.v0 = a;
        t.v1 = b;
        t.v2 = c;
        t.computeNormal();
        walls.push_back(t);
    }

    int countOf(int kind, bool scene) const {
        int n = 0;
        for (const Query& r : queries) n += r.q.kind == kind && r.scene == scene;
        return n;
    }

    static int findRoom(const CVector& p) {
        const FakeLevel& l = *current();
        for (size_t i = 0; i < l.rooms.size(); ++i) {
            const Room& r = l.rooms[i];
            if (p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y && p.z >= r.min.z &&
                p.z <= r.max.z)
                return int(i);
        }
        return -1;
    }
    static bool outdoors(int room) { return current()->rooms.at(room).outdoors; }
    static bool isAdjacent(int a, int b) {
        const FakeLevel& l = *current();
        if (a < 0 || a >= int(l.rooms.size())) return false;
        for (const auto& e : l.adjacent)
            if (e.first == a && e.second == b) return true;
        return false;
    }
    static bool collide(CCollisionInfo& q, bool scene) {
        FakeLevel& l = *current();
        l.queries.push_back({scene, q});
        bool hit = false;
        for (const SCollisionTri& t : l.walls)
            if (q.intersectTriangle(t)) {
                hit = true;
                if (q.stopAtFirstHit) break;
            }
        return hit;
    }
    static bool levelCollide(CCollisionInfo& q) { return collide(q, false); }
    static bool sceneCollide(CCollisionInfo& q) { return collide(q, true); }
};

// Binds a fake level (empty: nothing is hit, there are no rooms) into the
// world record's path-finding seams and a fixed random draw, and restores
// both records and an empty graph afterwards.
class PathTest : public testing::Test {
protected:
    FakeLevel level;

    void SetUp() override {
        FakeLevel::current() = &level;
        SWorldImports fake = worldImports();
        fake.findRoomForPoint = &FakeLevel::findRoom;
        fake.isRoomOutdoors = &FakeLevel::outdoors;
        fake.areRoomsAdjacent = &FakeLevel::isAdjacent;
        fake.levelCollision = &FakeLevel::levelCollide;
        fake.sceneCollision = &FakeLevel::sceneCollide;
        setWorldImports(fake);
        setRandomDraw(0);
        gPortalSet->resetPathGraph();
    }
    void TearDown() override {
        gPortalSet->resetPathGraph();
        gPortalSet->resetPathGraphState();
        FakeLevel::current() = nullptr;
    }

    // Every random draw returns value (0..32767).
    static void setRandomDraw(int value) {
        drawValue() = value;
        useRandomDraws([] { return drawValue(); });
    }
    static int& drawValue() {
        static int v = 0;
        return v;
    }

private:
    ScopedWorldImports worldRecord_;
    ScopedRuntimeImports runtimeRecord_;
};

}  // namespace pathtest
