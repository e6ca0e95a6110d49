// Path finding: how a creature gets from where it stands to where it wants
// to be. A CPathfindingQuery, owned by the mover, is asked once a frame for
// the next point to steer toward. It tries the straight way first (a walk or
// a flight test through the level's geometry); only when that fails does it
// go through the path graph (pathgraph.h): the nearest cell the mover can
// reach, the nearest cell from which the destination can be reached, and a
// cheapest-first search run backward from the destination cell that finds
// the start cell's neighbour on the cheapest route. Since movers ask every
// frame with nearly the same points, a query reuses its last answer while
// start and destination stay within 1.5 units, and nearest-cell answers are
// kept in a shared cache of 64 slots filled at slots the game's seeded
// random draw picks.
//
// The search queue, the marks and the cache are shared module state: the
// searches are not reentrant (main thread only).
//
// The level is reached through the path-finding seams of the world's import
// record (world/imports/worldimports.h: findRoomForPoint, isRoomOutdoors,
// areRoomsAdjacent, levelCollision, sceneCollision), which tests bind to a
// level of their own.
#pragma once
#include "runtime/math/vector.h"

class CCollisionInfo;

// Entries of the shared search queue: a search whose open list outgrows it
// ends without a route and warns "queuePush - queue full?!".
constexpr int kPathfindQueueSize = 666;

struct SPathQueueEntry {
    int cell;
    float cost;
};
// A binary min-heap on cost, shared by every query.
extern SPathQueueEntry queueList[kPathfindQueueSize];
extern int queueCount;

// Results of pathFind.
enum {
    kPathFindFailed = -1,  // no way found; next = dest
    kPathFindSteer = 0,    // next holds the point to steer toward
    kPathFindArrived = 1,  // already at the destination; next = dest
};

class CPathfindingQuery {
public:
    CVector start;       // set by the caller before each pathFind
    CVector dest;        // set by the caller
    CVector next;        // the point to steer toward
    int nextFlags;       // flags of the cell found next to the start cell
    CVector linkPoint;   // far end of a link, when linkFlags is not 0
    int linkFlags;       // flags of the far cell when the route starts across a link, else 0
    int pathKey;         // capability bits; kPathfindingCapabilitiesAir makes the straight test a flight
    CVector lastStart;   // the remembered answer
    CVector lastDest;
    CVector lastNext;
    int lastResult;
    int startCell;    // -1 none
    int destCell;     // -1 none
    int nextCell;     // -1 none
    int reachedCell;  // the last cell the mover came within 1.5 units of; -1 none

    // A walker (kPathfindingCapabilitiesFloor) with nothing remembered;
    // every field defined (points at the origin, cells -1).
    CPathfindingQuery();

    void setPathKey(int key) { pathKey = key; }
    int getPathKey() const { return pathKey; }

    // From start toward dest: kPathFindArrived within 0.5 units of dest,
    // kPathFindSteer with next set, or kPathFindFailed with a warning on the
    // debug output (no graph, start or destination outside the graph's
    // bounds, no reachable cell near either) or without one (no route);
    // next is dest in both of those cases. linkFlags and linkPoint report a
    // link at the start of the route.
    int pathFind();
    // The walk test: whether a walker gets from a to b in a straight line
    // (distance limits, rooms, then a ray and a walking cross-section
    // through the level). A point in no room counts as indoors.
    bool canIWalkBetweenTheseTwoPoints(const CVector& a, const CVector& b);
    // The nearest cell usable by pathKey that can be reached from p
    // (fromHere) or from which p can be reached; the four nearest are
    // tried. -1 when none of them passes.
    int findClosestPathCellICanWalkTo(const CVector& p, bool fromHere);
    // The neighbour of from on the cheapest route from from to to over cells
    // usable by pathKey (to itself when they are the same cell); *flagsOut
    // (when not null) receives its flags. -1 when there is no route, a cell
    // is outside the graph, or the queue fills.
    int findNextPathCellICanWalkTo(int from, int to, int* flagsOut);
};

// The flight test: whether a sphere of radius 1.5 gets from a to b (its
// centre 1.5 above each) through the scene without a hit.
bool canFlyBetweenTheseTwoPoints(CVector a, CVector b);
