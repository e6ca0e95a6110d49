// The portal set: the level's static world of rooms and portals, brought up
// by the start-up order and freed by the shutdown order. Actors are filed
// into its BSP and tested against its views.
#pragma once

class CVorakActor;
class CVector;
class CCollisionInfo;
class CInStream;
struct SPathCell;
enum EPathPointType : int;

class CPortalSet {
public:
    // Sets up an empty world. Cannot fail.
    void init();
    // Frees the loaded world; safe without init.
    void kill();
    // Files the actor at its BSP node and lists the rooms it touches.
    void putActorIntoBsp(CVorakActor* actor);
    // True when the actor lies in a view of this frame.
    bool isActorVisible(CVorakActor* actor);
    // The index of the room that holds the point; -1 outside every room.
    int findRoomForPoint(const CVector& point);
    // The name of a room; null for an index outside the rooms.
    const char* getRoomName(int index);
    // The name of the room the view is in; "(Outside all rooms)" when none.
    const char* getViewRoomName();
    // Runs the query against the level's geometry and filed actors; true on
    // a hit, which the query then holds.
    bool collisionDetection(CCollisionInfo& q);

    // --- the path graph (world/level/pathgraph.cpp) ---------------------------
    // Reads the level file's path-graph block in place of the graph held.
    // Fatal on a short block, a negative count or more than kMaxPathCells
    // cells, a neighbour index outside the cells (or negative other than the
    // terminating -1), and "Out of memory for path graph".
    void loadPathGraphBinary(CInStream& s);
    // Frees the cells: no graph. Safe with none.
    void resetPathGraph();
    // Every cell enabled and unmarked, the marks started again, the
    // closest-cell cache emptied (a mission restart).
    void resetPathGraphState();
    // Switches the cell on or off; a change empties the closest-cell cache.
    // An index outside the cells does nothing.
    void enablePathPoint(int index, bool enable);
    // The first cell in array order with this name, ignoring case; -1 none.
    int findPathPointByName(const char* name);
    // The enabled cell of the type, usable by key, nearest to p at a distance
    // d with minDist <= d < maxDist; null when there is none. The last two
    // arguments are not used.
    SPathCell* findClosestPathPointOfThisType(const CVector& p, EPathPointType type, int key, float minDist,
                                              float maxDist, float, float);
    // Writes into out, sorted by name ignoring case, the positions of the
    // first max cells whose name matches pattern (ignoring case) and whose
    // flags share a bit with typeMask; later matches are reported as too
    // many and skipped. The slots after them are left as they were.
    void buildPatrolList(CVector* out, const char* pattern, int max, int typeMask);
};

extern CPortalSet thePortalSet;
extern CPortalSet* gPortalSet;  // &thePortalSet
