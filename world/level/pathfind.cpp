// Path finding: the straight walk and flight tests, the nearest reachable
// cell and its cache, the backward cheapest-first search, and the query
// that puts them together.
#include "world/level/pathfind.h"

#include <cmath>

#include "runtime/base/gtfo.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/pathgraph.h"

// Picks the next point a mover should steer to, trying a direct collision test before any graph
// work. When the direct way is blocked, pathFind turns start and dest into graph cells, searches
// backward from the destination cell, and then decides which of the first few points on that route
// to aim at. The backward search leaves a link in each cell it queues, and pathFind reads those
// links straight afterwards, before another search can overwrite them. Both cell lookups and the
// search take fresh values from revolvingMark, so old marks need no clearing between searches.
SPathQueueEntry queueList[kPathfindQueueSize];
int queueCount = 0;

namespace {

// Squared distance below which a mover has reached a cell (1.5 units).
constexpr float kReachedSq = 2.25f;
// Coordinate difference within which a remembered answer or a cached cell
// still serves.
constexpr float kNearby = 1.5f;
// A remembered next point this near its destination (squared) is not handed
// out again: the destination is.
constexpr float kRememberedNextSq = 1.5f;
// Starts a nearest-cell search with no upper distance limit; its negative serves as the lower
// limit, so even a cell exactly at the point (squared distance 0) qualifies.
constexpr float kNoBest = 1e30f;
// The walk test's ray and cross-section run this far above the floor; the
// flight test's sphere is centred this far above its points.
constexpr float kWalkLift = 2.0f;
// Used both as the radius and as the upward offset, so the sphere's lowest point starts level with
// the point being tested.
constexpr float kFlyRadius = 1.5f;
constexpr float kMaxStepUp = 3.0f;
constexpr int kClosestCellTries = 4;

float distSq(const CVector& a, const CVector& b) {
    const CVector d = b - a;
    return d * d;
}

// Every coordinate of a and b differs by less than kNearby.
bool isNearby(const CVector& a, const CVector& b) {
    return std::fabs(a.x - b.x) < kNearby && std::fabs(a.y - b.y) < kNearby && std::fabs(a.z - b.z) < kNearby;
}

// Pushes onto the heap; false when it is full. An entry rises past parents
// of equal cost.
bool queuePush(int cell, float cost) {
    // The sifting moves parents down into the gap and writes the new entry once at the end. With
    // costs 5 and 8 queued, pushing 3 starts at slot 2, moves the 5 down from slot 0 and stores 3
    // at the root.
    if (queueCount >= kPathfindQueueSize) return false;
    int i = queueCount++;
    while (i > 0) {
        const int parent = (i - 1) / 2;
        if (queueList[parent].cost < cost) break;
        queueList[i] = queueList[parent];
        i = parent;
    }
    queueList[i].cell = cell;
    queueList[i].cost = cost;
    return true;
}

// Takes the entry of least cost off a heap that is not empty. Sifting down
// takes the right child only when it is strictly cheaper than the left, and
// stops above a child of equal cost.
SPathQueueEntry queuePop() {
    // The last entry fills the gap left at the root. From costs 1, 4, 2, 7 the 1 is returned and 7
    // is the entry to place: the right child 2 is cheaper than 4 and moves up, leaving 2, 4, 7.
    const SPathQueueEntry top = queueList[0];
    const SPathQueueEntry moving = queueList[--queueCount];
    int i = 0;
    for (;;) {
        int child = 2 * i + 1;
        if (child >= queueCount) break;
        if (child + 1 < queueCount && queueList[child + 1].cost < queueList[child].cost) ++child;
        if (!(queueList[child].cost < moving.cost)) break;
        queueList[i] = queueList[child];
        i = child;
    }
    if (queueCount > 0) queueList[i] = moving;
    return top;
}

// The walk or flight test between two points, by the kind of cell at the
// far end.
bool canReach(CPathfindingQuery& q, const CVector& a, const CVector& b, const SPathCell& cell) {
    // The choice follows the cell's own air flag rather than the query's pathKey, so a mover able
    // to fly is still given the walk test towards a floor cell.
    if (cell.flags & kPathfindingCapabilitiesAir) return canFlyBetweenTheseTwoPoints(a, b);
    return q.canIWalkBetweenTheseTwoPoints(a, b);
}

}  // namespace

// The remembered start and destination lie far outside any level, so the first pathFind cannot
// mistake them for a nearby earlier question and computes a real answer.
CPathfindingQuery::CPathfindingQuery()
    : start(vzero),
      dest(vzero),
      next(vzero),
      nextFlags(0),
      linkPoint(vzero),
      linkFlags(0),
      pathKey(kPathfindingCapabilitiesFloor),
      lastStart(-1e30f, -1e30f, -1e30f),
      lastDest(-1e30f, -1e30f, -1e30f),
      lastNext(vzero),
      lastResult(kPathFindFailed),
      startCell(-1),
      destCell(-1),
      nextCell(-1),
      reachedCell(-1) {}

bool CPathfindingQuery::canIWalkBetweenTheseTwoPoints(const CVector& a, const CVector& b) {
    const CVector d = b - a;
    const float dSq = d * d;
    // The longer outdoor limit is checked first because it needs no room lookup; the indoor limit
    // has to wait until both rooms are known.
    if (dSq > maxWalkBetweenDistanceOutside * maxWalkBetweenDistanceOutside) return false;
    // Points less than 0.2 units apart (0.2 squared is 0.04) pass without any room or collision
    // test.
    if (dSq < 0.04f) return true;

    const SWorldImports& level = worldImports();
    const int ra = level.findRoomForPoint(a);
    const int rb = level.findRoomForPoint(b);
    const bool outdoors = (ra >= 0 && level.isRoomOutdoors(ra)) || (rb >= 0 && level.isRoomOutdoors(rb));
    if (!outdoors && dSq > maxWalkBetweenDistanceInside * maxWalkBetweenDistanceInside) return false;
    // Crossing from one room to another needs the two to be adjacent. Two points that get the same
    // answer from the room lookup skip this test, including two that are both in no room.
    if (ra != rb && !level.areRoomsAdjacent(ra, rb)) return false;

    const CVector lift(0.0f, kWalkLift, 0.0f);
    // The single ray is a cheap early rejection; the swept cross-section below runs only for moves
    // the ray did not rule out.
    CCollisionInfo ray;
    ray.stopAtFirstHit = true;
    ray.ignoreAllActors();
    ray.setupRay(a + lift, b + lift);
    if (level.levelCollision(ray)) return false;

    // A nearly vertical move has no usable heading to turn the cross-section to, so height alone
    // decides: a difference of 2.5 passes and one of 3.5 fails, upward or downward.
    if (std::fabs(d.x) < 0.01f && std::fabs(d.z) < 0.01f) return std::fabs(d.y) <= kMaxStepUp;

    // A cross-section 3 wide and 3.5 high, standing across the direction of
    // travel, swept along it.
    CVector orient = delta2Orient(d);
    // Clearing x keeps a sloping move from tipping the cross-section; the slope still enters the
    // test through meshMotion.
    orient.x = 0.0f;
    CMatrix m;
    m.genMatrix(orient);
    static const CVector kCorners[4] = {
        CVector(-1.5f, 0.0f, 0.0f), CVector(1.5f, 0.0f, 0.0f), CVector(1.5f, 3.5f, 0.0f), CVector(-1.5f, 3.5f, 0.0f)};
    CCollisionInfo mesh;
    mesh.ignoreAllActors();
    mesh.kind = kCollisionMovingMesh;
    mesh.meshPointCount = 4;
    for (int i = 0; i < 4; ++i) mesh.meshPoints[i] = a + lift + m.xformB2I(kCorners[i]);
    mesh.meshFaceCount = 2;
    // The two triangles share the diagonal from corner 1 to corner 3 and wind the same way, so
    // together they cover the rectangle with both faces turned to the same side.
    const int faces[2][3] = {{0, 1, 3}, {3, 1, 2}};
    for (int k = 0; k < 2; ++k) {
        mesh.meshFaces[k].index0 = faces[k][0];
        mesh.meshFaces[k].index1 = faces[k][1];
        mesh.meshFaces[k].index2 = faces[k][2];
    }
    mesh.meshMotion = d;
    mesh.precomputeMesh();
    return !level.levelCollision(mesh);
}

// Unlike the walk test, this has no distance limit or room check, and it asks sceneCollision
// rather than levelCollision.
bool canFlyBetweenTheseTwoPoints(CVector a, CVector b) {
    CCollisionInfo q;
    q.stopAtFirstHit = true;
    q.ignoreAllActors();
    q.setupMovingSphere(a + CVector(0.0f, kFlyRadius, 0.0f), kFlyRadius, b - a);
    return !worldImports().sceneCollision(q);
}

int CPathfindingQuery::findClosestPathCellICanWalkTo(const CVector& p, bool fromHere) {
    // A hit returns the cell without repeating the reach test or looking at its flags, which is
    // why enabling or disabling a cell has to clear this cache. The direction is part of the match
    // because reaching a cell from p and reaching p from it are tested separately.
    for (const SClosestCellCacheSlot& slot : closestCellCacheList)
        if (slot.key == pathKey && slot.fromHere == fromHere && isNearby(slot.pos, p)) return slot.cell;

    // A fresh mark for each lookup means that cells rejected for the start can still be tried for
    // the destination.
    findClosestPathCellIgnoreMark = ++revolvingMark;
    for (int attempt = 0; attempt < kClosestCellTries; ++attempt) {
        float bestSq = kNoBest;
        int best = -1;
        findClosestPathPointRecursive(0, pathCellCount - 1, 0, p, -kNoBest, bestSq, best, kPathPointAny, pathKey);
        if (best < 0) return -1;
        SPathCell& cell = pathCellList[best];
        // The points are passed in the direction of travel, since the test need not give the same
        // answer both ways.
        const bool ok = fromHere ? canReach(*this, p, cell.pos, cell) : canReach(*this, cell.pos, p, cell);
        if (ok) {
            // Only successes are stored, each overwriting a randomly drawn slot, so a failed
            // lookup runs all its tests again next time.
            SClosestCellCacheSlot& slot = closestCellCacheList[iRand(0, kClosestCellCacheSize - 1)];
            slot.pos = p;
            slot.key = pathKey;
            slot.cell = best;
            slot.fromHere = fromHere;
            return best;
        }
        // Marking the unreachable cell hides it from the next attempt, which then finds the next
        // nearest one.
        cell.mark = findClosestPathCellIgnoreMark;
    }
    return -1;
}

int CPathfindingQuery::findNextPathCellICanWalkTo(int from, int to, int* flagsOut) {
    if (from < 0 || from >= pathCellCount || to < 0 || to >= pathCellCount) return -1;
    // No search runs here, so links are left as they were and flagsOut is not written.
    if (from == to) return to;

    const int mark = ++revolvingMark;
    queueCount = 0;
    // Marking the destination keeps it from being queued again. Linking it to itself gives the
    // route an end that can be followed safely: stepping on from the destination stays there.
    pathCellList[to].mark = mark;
    pathCellList[to].link = to;
    queuePush(to, 0.0f);
    while (queueCount > 0) {
        const SPathQueueEntry entry = queuePop();
        const SPathCell& cell = pathCellList[entry.cell];
        const int n = pathCellNeighbourCount(cell);
        for (int k = 0; k < n; ++k) {
            const int other = cell.neighbours[k];
            // The start is recognised before the disabled and capability checks, so those apply to
            // the cells on the way and not to it. The match comes from the neighbour list of the
            // cell nearer the destination, so that cell must name the start for the route to be
            // found.
            if (other == from) {
                if (flagsOut) *flagsOut = int(cell.flags);
                return entry.cell;
            }
            SPathCell& next = pathCellList[other];
            if (next.mark == mark || (next.flags & kPathPointFlagDisabled) || !isPathCellUsableByKey(next.flags, pathKey))
                continue;
            // A cell is marked when it is queued, not when it is taken off, so it enters the queue
            // at most once and keeps the link of the cell that first found it. A graph of up to
            // 666 cells therefore cannot fill the queue.
            next.link = entry.cell;
            next.mark = mark;
            // Costs add up from the destination: a neighbour 12 units from it is queued at 12, and
            // one 5 units beyond that at 17.
            if (!queuePush(other, entry.cost + cell.neighbourDistance[k])) {
                debugPrintf("queuePush - queue full?!\n");
                queueCount = 0;
                return -1;
            }
        }
    }
    return -1;
}

int CPathfindingQuery::pathFind() {
    linkFlags = 0;
    next = dest;
    if (distSq(start, dest) < 0.25f) return kPathFindArrived;

    // The remembered answer, while the mover has not reached its point yet.
    if (isNearby(start, lastStart) && isNearby(dest, lastDest) &&
        (std::fabs(lastNext.x - start.x) > kNearby || std::fabs(lastNext.y - start.y) > kNearby ||
         std::fabs(lastNext.z - start.z) > kNearby)) {
        // Otherwise next keeps the current dest set above, so a slightly moved destination is
        // followed exactly.
        if (distSq(lastDest, lastNext) > kRememberedNextSq) next = lastNext;
        return lastResult;
    }

    int result = kPathFindFailed;
    const bool straight = (pathKey & kPathfindingCapabilitiesAir) ? canFlyBetweenTheseTwoPoints(start, dest)
                                                                  : canIWalkBetweenTheseTwoPoints(start, dest);
    if (straight) {
        next = dest;
        startCell = destCell = -1;
        result = kPathFindSteer;
    } else if (pathCellCount < 1) {
        debugPrintf("WARNING: Pathfinding failed (no path graph)\n");
    } else if (pathGraphSize.codePoint(start) != 0) {
        debugPrintf("WARNING: Pathfinding start location ( %.1f %.1f %.1f) is outside of path graph\n", start.x,
                    start.y, start.z);
    } else if (pathGraphSize.codePoint(dest) != 0) {
        debugPrintf("WARNING: Pathfinding destination ( %.1f %.1f %.1f) is outside of path graph\n", dest.x, dest.y,
                    dest.z);
    } else {
        const int s = findClosestPathCellICanWalkTo(start, true);
        // A failed start lookup skips the destination lookup and its collision tests; s is checked
        // first below, so the warning names the right end.
        const int d = s < 0 ? -1 : findClosestPathCellICanWalkTo(dest, false);
        if (s < 0) {
            debugPrintf("WARNING: Can't find the closest path point that I can walk from start (%.f %.1f %.1f) - "
                        "pathfinding failed\n",
                        start.x, start.y, start.z);
        } else if (d < 0) {
            debugPrintf("WARNING: Can't find the closest path point that I can walk to dest (%.f %.1f %.1f) - "
                        "pathfinding failed\n",
                        dest.x, dest.y, dest.z);
        } else {
            startCell = s;
            destCell = d;
            int target = s;
            bool found = true;
            if (s == d) {
                nextCell = s;
            } else {
                int n = findNextPathCellICanWalkTo(s, d, &nextFlags);
                nextCell = n;
                if (n < 0) {
                    found = false;
                } else {
                    if ((pathCellList[s].flags & kPathPointFlagLink) && (pathCellList[n].flags & kPathPointFlagLink)) {
                        // The mover first goes to s, then crosses the link.
                        linkFlags = int(pathCellList[n].flags);
                        linkPoint = pathCellList[n].pos;
                        nextCell = s;
                        // With n equal to s the two distances below are equal, so the mover is not
                        // sent past s while it still has to cross the link.
                        n = s;
                    }
                    int cur = s;
                    target = n;
                    float ds = distSq(start, pathCellList[cur].pos);
                    const float dn = distSq(start, pathCellList[target].pos);
                    // A mover 3 units from s and 1 from n gives 1 < 9 and 1 < 2.25, so n counts as
                    // reached and the aim moves on to n's link, which the search has just set.
                    if (dn < ds && dn < kReachedSq) {
                        cur = target;
                        ds = dn;
                        target = pathCellList[cur].link;
                    }
                    if (ds < kReachedSq) {
                        reachedCell = cur;
                    } else if (!(cur == reachedCell && cur == startCell && target == nextCell) &&
                               !canReach(*this, start, pathCellList[target].pos, pathCellList[target])) {
                        target = cur;
                    }
                }
            }
            if (found) {
                next = pathCellList[target].pos;
                result = kPathFindSteer;
            }
        }
    }

    if (result == kPathFindFailed) {
        next = dest;
        reachedCell = destCell = startCell = -1;
    }
    // Failures are stored too, so a stuck mover does not repeat the searches and warnings each
    // frame.
    lastStart = start;
    lastDest = dest;
    lastNext = next;
    lastResult = result;
    return result;
}
