// The path graph: the cells over which creatures find their way through a
// level. Each cell is a point with up to eight neighbours, flags that say
// which movers may use it and what kind of point it is, and a short name
// that scripts and patrol routes refer to. The level file carries the graph
// as one block, its cells already in the order of a balanced k-d tree over
// their positions (the level tools write them so; the game never sorts
// them), which the nearest-cell search walks in place.
//
// The graph and its search state are globals of this module; the operations
// that scripts and characters call are members of CPortalSet (portalset.h).
// Path finding over the graph is pathfind.h.
//
// Path-graph block (little-endian): a cell count N (int32), then N records
// of 40 bytes: x, y, z (float32, y up), eight neighbour indices (int16, the
// list ends at the first -1; a cell with eight has no terminator), the flags
// (uint32) and the name (8 bytes, NUL-terminated, at most 7 characters).
//
// K-d order: for a range lo..hi of the array the node is the cell at
// mid = (lo + hi) / 2; lo..mid-1 lie on its low side (their coordinate on the
// axis at most the node's) and mid+1..hi on its high side (at least the
// node's); the axis is x for the whole array and cycles x, y, z one level
// down each time.
#pragma once
#include "platform/os/types.h"
#include "runtime/math/bbox.h"
#include "runtime/math/vector.h"

// Cell flags.
enum {
    kPathPointFlagType1 = 0x002,
    kPathPointFlagType2 = 0x004,
    kPathfindingCapabilitiesAir = 0x008,  // in the air: reached by flight; also type 3
    kPathPointFlagDisabled = 0x020,       // switched off at run time; cleared by the loader
    kPathfindingCapabilitiesFloor = 0x040,
    kPathPointFlagLink = 0x200,  // type 4; two neighbouring link cells form a link
    kPathPointFlagType5 = 0x400,
};
// The flags that say only what kind of point a cell is: a mover needs none
// of them to use the cell.
constexpr u32 kPathPointTypeOnlyFlags = kPathPointFlagType1 | kPathPointFlagType2 | kPathPointFlagType5;

// The kind of point the nearest-cell search asks for: 1 to 5 ask for the
// flags 0x002, 0x004, 0x008, 0x200 and 0x400; 0 and every other value ask
// for any cell.
enum EPathPointType : int {
    kPathPointAny = 0,
    kPathPointType1 = 1,
    kPathPointType2 = 2,
    kPathPointType3 = 3,
    kPathPointType4 = 4,
    kPathPointType5 = 5,
};

constexpr int kPathCellRecordSize = 40;
constexpr int kPathCellMaxNeighbours = 8;
constexpr int kPathCellNameSize = 8;  // 7 characters and the terminator
// Neighbours are 16-bit indices, so a graph holds at most this many cells;
// a block with more is refused.
constexpr int kMaxPathCells = 32768;
constexpr int kClosestCellCacheSize = 64;
// How far past the cells the graph's bounds reach on every side.
constexpr float kPathGraphMargin = 100.0f;

// One cell: the 40 bytes of its record, then its run-time state.
struct SPathCell {
    CVector pos;
    s16 neighbours[kPathCellMaxNeighbours];
    u32 flags;
    char name[kPathCellNameSize];  // always terminated within the field
    // Distance to each listed neighbour; entries past the list are not set.
    float neighbourDistance[kPathCellMaxNeighbours];
    // The nearest-cell search skips a cell whose mark is
    // findClosestPathCellIgnoreMark; path finding marks the cells it visits.
    int mark;
    // During path finding, the next cell toward the destination.
    int link;
};
static_assert(sizeof(SPathCell) == 80, "a cell is its 40-byte record and 40 bytes of state");

// One remembered nearest reachable cell (pathfind.h).
struct SClosestCellCacheSlot {
    CVector pos;
    int key;
    int cell;
    bool fromHere;
};

extern int pathCellCount;
extern SPathCell* pathCellList;
// Bounds of every cell position grown by kPathGraphMargin; empty with no cells.
extern CBoundingBox3D pathGraphSize;
// The last mark handed out.
extern int revolvingMark;
// The mark the nearest-cell search skips (-1: none).
extern int findClosestPathCellIgnoreMark;
extern SClosestCellCacheSlot closestCellCacheList[kClosestCellCacheSize];
// Longest step the walk test accepts when either end is outdoors, and when
// neither is.
extern float maxWalkBetweenDistanceOutside;
extern float maxWalkBetweenDistanceInside;

// The number of entries of a cell's neighbour list (up to the first
// negative one, at most eight).
int pathCellNeighbourCount(const SPathCell& cell);
// True when a mover with the capability key may use a cell of these flags:
// every flag other than the type-only ones is in the key.
bool isPathCellUsableByKey(u32 flags, int key);
// True when a cell of these flags is of the kind asked for.
bool isPathCellOfType(u32 flags, EPathPointType type);
// Empties closestCellCacheList (every slot zero).
void clearClosestCellCache();

// The nearest-cell search over the cells lo..hi (a k-d range) with the
// splitting axis (0 x, 1 y, 2 z): the enabled cell of the type, usable by
// key and not carrying findClosestPathCellIgnoreMark, whose squared distance
// to p is at least minSq and below bestSq becomes best (bestSq then holds
// its squared distance). best is left alone when no cell qualifies.
void findClosestPathPointRecursive(int lo, int hi, int axis, const CVector& p, float minSq, float& bestSq,
                                   int& best, EPathPointType type, int key);
