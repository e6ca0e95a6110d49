// The path graph: loading the level file's block, enabling cells, lookup by
// name, the nearest-cell search and patrol lists.
#include "world/level/pathgraph.h"

#include <cstring>
#include <new>

#include "platform/os/byteorder.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/debug/edtools.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "world/level/portalset.h"

namespace {

// Holds the path graph in module globals: the loader reads and checks the cells, derives neighbour
// distances and bounds, and publishes the count last. The cell array doubles as a k-d tree, so its
// order must not change after loading, and neighbour lists and cached answers refer to cells by
// index. Nearest-cell searches skip cells carrying the current ignore mark, which path finding
// sets and the search by type turns off. Changing whether a cell is enabled empties the shared
// cache, because its answers are reused without checking the cell again.
CBoundingBox3D emptyBox() {
    CBoundingBox3D b;
    b.empty();
    return b;
}

void readExact(CInStream& s, void* dst, int n) {
    if (s.read(dst, n) != n) GTFO("CPortalSet::loadPathGraphBinary - Unexpected end of path graph");
}

float coordinate(const CVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

int pathCellCount = 0;
SPathCell* pathCellList = nullptr;
CBoundingBox3D pathGraphSize = emptyBox();
int revolvingMark = 0;
int findClosestPathCellIgnoreMark = -1;
SClosestCellCacheSlot closestCellCacheList[kClosestCellCacheSize];
float maxWalkBetweenDistanceOutside = 100.0f;
float maxWalkBetweenDistanceInside = 30.0f;

int pathCellNeighbourCount(const SPathCell& cell) {
    int n = 0;
    while (n < kPathCellMaxNeighbours && cell.neighbours[n] >= 0) ++n;
    return n;
}

// A cell flagged 0x242 needs 0x240 once the type-only 0x002 is dropped: key 0x040 is refused and
// key 0x240 accepted. A cell with type-only flags alone needs nothing and suits any key.
bool isPathCellUsableByKey(u32 flags, int key) {
    const u32 needed = flags & ~kPathPointTypeOnlyFlags;
    return (needed & u32(key)) == needed;
}

bool isPathCellOfType(u32 flags, EPathPointType type) {
    switch (type) {
    case kPathPointType1: return (flags & kPathPointFlagType1) != 0;
    case kPathPointType2: return (flags & kPathPointFlagType2) != 0;
    case kPathPointType3: return (flags & kPathfindingCapabilitiesAir) != 0;
    case kPathPointType4: return (flags & kPathPointFlagLink) != 0;
    case kPathPointType5: return (flags & kPathPointFlagType5) != 0;
    default: return true;
    }
}

void clearClosestCellCache() { memset(closestCellCacheList, 0, sizeof closestCellCacheList); }

void findClosestPathPointRecursive(int lo, int hi, int axis, const CVector& p, float minSq, float& bestSq,
                                   int& best, EPathPointType type, int key) {
    // This also ends the search of an empty graph, which is called with the range 0 to -1. For
    // seven cells the first node is 3, and its halves 0 to 2 and 4 to 6 have nodes 1 and 5.
    if (lo > hi) return;
    const int mid = (lo + hi) / 2;
    const SPathCell& cell = pathCellList[mid];
    const float d = coordinate(p, axis) - coordinate(cell.pos, axis);
    const float planeSq = d * d;
    // The distance along one axis never exceeds the full distance, so a plane already too far away
    // rules the node out before the costlier tests. A rejected node still splits its range, and
    // both halves can hold the answer.
    if (cell.mark != findClosestPathCellIgnoreMark && planeSq < bestSq && !(cell.flags & kPathPointFlagDisabled) &&
        isPathCellOfType(cell.flags, type) && isPathCellUsableByKey(cell.flags, key)) {
        const CVector off = p - cell.pos;
        const float distSq = off * off;
        // The lower limit is inclusive and the upper exclusive, so of two equally distant cells
        // the first one visited stays.
        if (distSq < bestSq && distSq >= minSq) {
            bestSq = distSq;
            best = mid;
        }
    }
    const int next = axis == 2 ? 0 : axis + 1;
    // The side containing p goes first so that bestSq shrinks early. If the plane is 5 units away
    // and a cell at squared distance 16 has been found, 25 > 16 and the whole far side is skipped.
    if (d < 0.0f) {
        findClosestPathPointRecursive(lo, mid - 1, next, p, minSq, bestSq, best, type, key);
        if (planeSq <= bestSq) findClosestPathPointRecursive(mid + 1, hi, next, p, minSq, bestSq, best, type, key);
    } else {
        findClosestPathPointRecursive(mid + 1, hi, next, p, minSq, bestSq, best, type, key);
        if (planeSq <= bestSq) findClosestPathPointRecursive(lo, mid - 1, next, p, minSq, bestSq, best, type, key);
    }
}

void CPortalSet::loadPathGraphBinary(CInStream& s) {
    // The graph reads as empty until the whole block has been taken.
    resetPathGraph();

    u8 word[4];
    readExact(s, word, 4);
    const int count = int(byteorder::readLE32(word));
    // The count is checked before it sizes the allocation; the upper limit keeps the highest
    // index, 32767, within a signed 16-bit neighbour.
    if (count < 0 || count > kMaxPathCells)
        GTFO("CPortalSet::loadPathGraphBinary - Bad cell count %d in path graph", count);

    if (count > 0) {
        pathCellList = new (std::nothrow) SPathCell[count];
        if (!pathCellList) GTFO("Out of memory for path graph");
    }
    for (int i = 0; i < count; ++i) {
        u8 record[kPathCellRecordSize];
        readExact(s, record, kPathCellRecordSize);
        SPathCell& cell = pathCellList[i];
        cell.pos = CVector(byteorder::readLEFloat(record), byteorder::readLEFloat(record + 4),
                           byteorder::readLEFloat(record + 8));
        for (int k = 0; k < kPathCellMaxNeighbours; ++k) {
            // The cast turns a stored 0xFFFF into -1, the end of the list. The eight entries fill
            // bytes 12 to 27, just before the flags.
            cell.neighbours[k] = s16(byteorder::readLE16(record + 12 + 2 * k));
            cell.neighbourDistance[k] = 0.0f;
        }
        cell.flags = byteorder::readLE32(record + 28);
        // A name that fills its field keeps its first seven characters.
        memcpy(cell.name, record + 32, kPathCellNameSize);
        cell.name[kPathCellNameSize - 1] = 0;
        cell.link = -1;
        const int n = pathCellNeighbourCount(cell);
        // Later code indexes pathCellList with these values without checking them, so an index
        // outside the graph has to be stopped here.
        for (int k = 0; k < n; ++k)
            if (cell.neighbours[k] >= count)
                GTFO("CPortalSet::loadPathGraphBinary - Cell %d of the path graph names neighbour %d of %d cells", i,
                     cell.neighbours[k], count);
        // The count stops at any negative value, so this makes sure the list ended with a real -1
        // and not with some other negative number.
        if (n < kPathCellMaxNeighbours && cell.neighbours[n] != -1)
            GTFO("CPortalSet::loadPathGraphBinary - Cell %d of the path graph names neighbour %d of %d cells", i,
                 cell.neighbours[n], count);
    }

    pathGraphSize.empty();
    // Distances need a second pass because a cell may name neighbours that come later in the
    // block.
    for (int i = 0; i < count; ++i) {
        SPathCell& cell = pathCellList[i];
        const int n = pathCellNeighbourCount(cell);
        for (int k = 0; k < n; ++k) cell.neighbourDistance[k] = (pathCellList[cell.neighbours[k]].pos - cell.pos).length();
        pathGraphSize.add(cell.pos);
    }
    // Cells spanning x from 10 to 50 give bounds from -90 to 150; pathFind refuses starts and
    // destinations outside them.
    const CVector margin(kPathGraphMargin, kPathGraphMargin, kPathGraphMargin);
    pathGraphSize.min -= margin;
    pathGraphSize.max += margin;

    // The count has to be set before the reset below, which loops over pathCellCount to clear
    // marks and disabled flags.
    pathCellCount = count;
    resetPathGraphState();
}

void CPortalSet::resetPathGraph() {
    delete[] pathCellList;
    pathCellList = nullptr;
    pathCellCount = 0;
}

void CPortalSet::resetPathGraphState() {
    for (int i = 0; i < pathCellCount; ++i) {
        pathCellList[i].flags &= ~u32(kPathPointFlagDisabled);
        pathCellList[i].mark = 0;
    }
    // Cells carry mark 0 and the next mark handed out is 2, so no cell looks visited or rejected
    // to the first search.
    revolvingMark = 1;
    findClosestPathCellIgnoreMark = -1;
    clearClosestCellCache();
}

// Acts only on a real change, so repeated calls with the same state do not throw away the cache.
// Enabling clears it too, since the cell may now be nearer than a remembered one.
void CPortalSet::enablePathPoint(int index, bool enable) {
    if (index < 0 || index >= pathCellCount) return;
    SPathCell& cell = pathCellList[index];
    const bool disabled = (cell.flags & kPathPointFlagDisabled) != 0;
    if (enable && disabled) {
        cell.flags &= ~u32(kPathPointFlagDisabled);
        clearClosestCellCache();
    } else if (!enable && !disabled) {
        cell.flags |= kPathPointFlagDisabled;
        clearClosestCellCache();
    }
}

int CPortalSet::findPathPointByName(const char* name) {
    if (!name) return -1;
    // When names repeat, ignoring case, the lowest index wins.
    for (int i = 0; i < pathCellCount; ++i)
        if (stricmp(pathCellList[i].name, name) == 0) return i;
    return -1;
}

SPathCell* CPortalSet::findClosestPathPointOfThisType(const CVector& p, EPathPointType type, int key, float minDist,
                                                      float maxDist, float, float) {
    // Turns the ignore mark off, so cells rejected by an earlier path-finding lookup are
    // considered again.
    findClosestPathCellIgnoreMark = -1;
    // With minDist 5 and maxDist 20 a cell qualifies from squared distance 25 up to but not
    // including 400. This is straight-line distance, with no test that the cell can be reached.
    float bestSq = maxDist * maxDist;
    int best = -1;
    findClosestPathPointRecursive(0, pathCellCount - 1, 0, p, minDist * minDist, bestSq, best, type, key);
    // The pointer leads into the graph's own array and is valid until the graph is reset or loaded
    // again.
    return best < 0 ? nullptr : &pathCellList[best];
}

void CPortalSet::buildPatrolList(CVector* out, const char* pattern, int max, int typeMask) {
    if (!pattern) return;
    constexpr int kLocalEntries = 16;
    int local[kLocalEntries];
    int* taken = local;
    if (max > kLocalEntries) {
        taken = new (std::nothrow) int[max];
        if (!taken) GTFO("CPortalSet::buildPatrolList - Out of memory for %d patrol points", max);
    }
    int count = 0;
    for (int i = 0; i < pathCellCount; ++i) {
        const SPathCell& cell = pathCellList[i];
        // One shared bit between typeMask and the flags is enough, so a mask of several types
        // accepts cells of each.
        if (!(cell.flags & u32(typeMask)) || !simplePatternMatch(pattern, cell.name, false)) continue;
        // The limit applies in array order, before sorting, so the points kept are the first ones
        // found rather than the first by name.
        if (count >= max) {
            gEd->error("Ignoring patrol point '%s' - too many!", cell.name);
            continue;
        }
        taken[count++] = i;
    }
    // Ascending by name ignoring case; equal names keep their array order.
    for (int i = 1; i < count; ++i) {
        const int t = taken[i];
        int j = i;
        for (; j > 0 && stricmp(pathCellList[t].name, pathCellList[taken[j - 1]].name) < 0; --j) taken[j] = taken[j - 1];
        taken[j] = t;
    }
    // Entries of out beyond the matches are left untouched, and the number written is not
    // returned.
    for (int i = 0; i < count; ++i) out[i] = pathCellList[taken[i]].pos;
    if (taken != local) delete[] taken;
}
