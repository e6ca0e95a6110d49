// Fuzz target of the path-graph reader (the level file's path-graph block):
// any bytes are loaded as the block; a graph that loads is then looked up by
// each cell's name, searched for the nearest cell of every kind, switched
// on and off, listed as patrol points, and walked by path finding between
// pairs of its cells, over a level where only short straight steps pass
// (so the routes go through the graph). Bad input must end in the reader's
// own fatal report (which returns here through the fatal-screen hook),
// never in a crash, a hang or a read outside the data.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "runtime/files/stream.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/pathfind.h"
#include "world/level/pathgraph.h"
#include "world/level/portalset.h"

namespace {

constexpr float kShortStep = 5.0f;

int noRoom(const CVector&) { return -1; }
bool indoors(int) { return false; }
bool notAdjacent(int, int) { return false; }
// Hits anything that moves farther than a short step.
bool farHits(CCollisionInfo& q) {
    const float length = q.kind == kCollisionRay            ? q.rayLength
                         : q.kind == kCollisionMovingMesh   ? q.meshMotion.length()
                         : q.kind == kCollisionMovingSphere ? q.motionLength
                                                            : 0.0f;
    return !(length <= kShortStep);
}

void exercise() {
    const int n = pathCellCount;
    const int step = n > 48 ? n / 48 : 1;
    for (int i = 0; i < n; i += step) {
        const SPathCell& cell = pathCellList[i];
        gPortalSet->findPathPointByName(cell.name);
        for (int type = 0; type <= 6; ++type)
            gPortalSet->findClosestPathPointOfThisType(cell.pos, EPathPointType(type), int(cell.flags) | 0x48, 0.5f,
                                                       50.0f, 0, 0);
    }
    CVector patrol[10];
    gPortalSet->buildPatrolList(patrol, "*", 10, -1);
    gPortalSet->buildPatrolList(patrol, "?1*", 3, 0x40);

    if (n > 0) {
        CPathfindingQuery walker, flier;
        flier.setPathKey(0x48);
        for (int k = 0; k < 8; ++k) {
            const int a = (k * 7919) % n, b = (k * 104729 + n / 2) % n;
            if (k == 4) gPortalSet->enablePathPoint(n / 3, false);
            for (CPathfindingQuery* q : {&walker, &flier}) {
                q->start = pathCellList[a].pos;
                q->dest = pathCellList[b].pos;
                q->pathFind();
                q->findNextPathCellICanWalkTo(a, b, nullptr);
            }
        }
        gPortalSet->enablePathPoint(n / 3, true);
    }
    gPortalSet->resetPathGraphState();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    SWorldImports level = worldImports();
    level.findRoomForPoint = noRoom;
    level.isRoomOutdoors = indoors;
    level.areRoomsAdjacent = notAdjacent;
    level.levelCollision = farHits;
    level.sceneCollision = farHits;
    setWorldImports(level);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (2u << 20)) return 0;
    const bool loaded = fuzz::run([&] {
        CInStreamMemory in(data, int(size));
        gPortalSet->loadPathGraphBinary(in);
    });
    if (loaded) exercise();
    gPortalSet->resetPathGraph();
    return 0;
}
