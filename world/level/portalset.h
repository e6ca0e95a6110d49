// The portal set: the level's static world. It holds the rooms with their
// render and collision geometry (world/level/room.h), the doorways that join
// them, the level's lights, breakable pieces and hardware brushes, the BSP
// that locates points and actors in rooms (world/level/portbsp.h), the path
// graph, and the level-wide environment values of the level file's header.
// Exactly one exists, thePortalSet, reached through gPortalSet; every
// visibility, collision, damage and path query of the game goes through it.
//
// The whole world of a level comes from one little-endian level file
// ("bst", version 30), read by load; the next level unloads it. Where the
// code lives:
//   portalset.cpp   the file, its blocks, post-load linking, lifecycle
//   room.cpp        rooms, render parts, collision parts and their cache
//   visibility.cpp  doorways and visibility, simulation distances
//   portbsp.cpp     the BSP, actor filing, render list, vicinity, notices
//   portcollide.cpp world collision, area damage
//   portallight.cpp the lights and the baked colour of static vertices
//   breaker.cpp     the breakable pieces
//
// Every count and index the file holds is checked before it is used: a file
// that does not fit the containers below is refused with a fatal error that
// names the block, never read past an array.
#pragma once
#include "platform/os/types.h"
#include "render/model/material.h"
#include "runtime/math/bbox.h"
#include "runtime/math/vector.h"
#include "world/level/chunkable.h"
#include "world/level/portbsp.h"

class CVorakActor;
class CCollisionInfo;
class CInStream;
struct SPathCell;
enum EPathPointType : int;
class COutStream;
class CMesh;
class CRoom;
class CPortalLight;
class CBreaker;
struct SDoorway;
struct SVertex;
struct SDamageInfo;

constexpr int kBstVersion = 30;
constexpr int kBstHeaderSize = 536;
constexpr int kMaxPortalMaterials = 400;
constexpr int kMaxVisibleLights = 128;
constexpr int kDoorwayRecordSize = 292;
constexpr int kSkyBoxNameSize = 128;
constexpr int kSetFileNameSize = 260;
// Every room starts this far away before the simulation distances are set.
constexpr float kFarSimulationDistance = 9000.0f;

class CPortalSet {
public:
    int roomCount;
    CRoom* rooms[kMaxPortalRooms];
    int doorwayCount;
    SDoorway* doorways;
    int lightCount;
    CPortalLight* lights;
    int materialCount;
    CMaterial materials[kMaxPortalMaterials];
    int breakerCount;
    CBreaker* breakers;  // sorted by room after load
    int hardwareBrushCount;
    CMesh* hardwareBrushes;
    CBoundingBox3D levelBox;  // rooms that have parts
    int viewRoom;             // -1 outside all rooms
    int visibleRoomCount;
    int visibleRooms[kMaxPortalRooms];
    int potentiallyVisibleRoomCount;
    int potentiallyVisibleRooms[kMaxPortalRooms];
    int potentiallyVisibleLightCount;
    int* potentiallyVisibleLights;  // lightCount entries
    int visibleLightCount;
    CPortalLight* visibleLights[kMaxVisibleLights];
    u8 roomStreamMarks[kMaxPortalRooms];
    bool firstStreamingPass;
    int allRoomsVisible;  // every view takes every room that passes the box test
    int fogAllowed;
    int levelPolygonCount;
    int levelVertexCount;
    int volumetricFogOff;

    // The level header, with the fades of the ambient level and the fog.
    float ambientLight;
    float ambientTarget;
    float ambientFadeTime;
    char skyBoxModelName[kSkyBoxNameSize];
    CVector sunDirection;
    int sunColour[3];
    int fogEnabled;
    int fogColour[3];
    float fogNear;
    float fogFar;
    int volumetricFog;
    int fogParticleCount;
    float fogParticleSize;
    float fogParticleOpacity;
    CVector fogDrift;
    int fogTargetColour[3];
    float fogTargetNear;
    float fogTargetFar;
    float fogFadeTime;
    int waterEnabled;
    float waterHeight;
    int waterColour[3];
    float waterOpacity;
    u8 roomHasWater[kMaxPortalRooms];
    int rubbishCount;
    // The flying chunks of breaking pieces, processed and drawn each frame;
    // emptied at load, reset and unload.
    CChunkable chunkables[kMaxChunkables];

    // An empty world with the construction defaults.
    CPortalSet();
    ~CPortalSet();
    CPortalSet(const CPortalSet&) = delete;
    CPortalSet& operator=(const CPortalSet&) = delete;

    // --- the level file and the lifecycle (portalset.cpp) --------------------
    // Does nothing.
    void init();
    // unload.
    void kill();
    // Loads the set's level file: the name with the extension "bst", in
    // folder "models". Fatal "Can't load %s\n" when it cannot be opened, and
    // every fatal of loadBinary.
    void load(const char* name);
    // unload, then a whole level file. Fatal "Wrong .BST version" for any
    // version but 30, on a short read, and on any count or index the
    // containers cannot hold.
    void loadBinary(CInStream& s);
    // The blocks after the version, then finishedLoading.
    void loadBinaryBasic(CInStream& s);
    // Frees the rooms (and the scene resources) and makes count empty rooms.
    void allocRoomMemory(int count);
    // Links what the file loaded: breakers sorted by room, adjacent
    // doorways, boxes, the scene graph; every part, light and breaker reset.
    // Fatal "Too many adjacent doorways in room %s" past 24.
    void finishedLoading();
    // The graph neighbours of rooms and doorways. Fatal "Too many graph
    // neighbours in room %s" past 20.
    void computeSceneGraph();
    // Frees everything the level file made.
    void unload();
    // The level as loaded, for a mission restart: every part shown, every
    // simulation distance 0, every light on, every breaker intact.
    void resetState();
    // The first room or breaker of that name (ignoring case); -1 none.
    int findRoomByName(const char* name);
    int findBreakerByName(const char* name);
    // The name of a room; null for an index outside the rooms.
    const char* getRoomName(int index);
    // The name of the room the view is in; "(Outside all rooms)" when none.
    const char* getViewRoomName();
    // Debug tables of the memory the rooms take.
    void getMemoryUsageReport(COutStream& s);
    void getMemoryUsageSummary(char* out);

    // --- level drawing (world/level/levelrender.cpp) -------------------------
    // Draws the visible rooms' opaque geometry (or, while
    // CRoom::renderCollisionPartsFlag is set, their collision parts); from
    // then on every view takes every room that passes the box test. Forces
    // the ambient level to 0.3. Cannot fail.
    void render(int, bool);
    // Sorts the visible rooms' enabled, unculled render parts into the
    // per-material draw lists (world/level/levelrender.h). Cannot fail.
    void buildRenderPartList(int);
    // Draws the draw lists of every blended (transparent) or every opaque
    // material. Fatal "renderPacketCount list overflow" when one room gives
    // one material more than 2048 parts with the room texture.
    void renderPartList(bool transparent);
    // The blended materials of the lists the last render built.
    void renderTransparent();
    // Nothing is self-illuminated in the level.
    void renderSelfIlluminated();
    // Adds an omni light's glow to the opaque geometry within radius of the
    // position; whiteTexture nonzero draws it untextured. Cannot fail.
    void renderGlow(CVector* position, float radius, unsigned int colour, int, int whiteTexture);
    // The water surface, when the level has water in a visible room.
    void renderWater();
    // Selects the aura vision texture on stage 0.
    void selectAuraTexture();
    // The water surface's height at p; -999.9 for a level without water.
    float getWaterHeight(CVector& p);
    // Moves the water surface to height over seconds (with or without water).
    void setWaterHeight(float height, float seconds);

    // --- the environment's (world/level/environment.cpp) ---------------------
    // The stars and moon when an outdoor room is visible and there is no
    // weather, then the volumetric fog particles. Cannot fail.
    void renderFog();
    // The background of a mirror view: the sky box and moon when an outdoor
    // room is visible, else (no sky box) the fog colour. Cannot fail.
    void clear();
    // Once a frame: the ambient and fog fades, the fog drift, the water,
    // spinning and spot-casting lights. Cannot fail.
    void process();
    // The ambient level's target, reached at once when seconds <= 0.
    void setAmbientLight(float level, float seconds);
    // Fog targets (a negative value keeps its target); reached at once when
    // seconds <= 0.
    void setFog(int r, int g, int b, float fogNearTarget, float fogFarTarget, float seconds);
    // Hands the level's fog (or none) to the renderer for the view drawn.
    void applyFog();
    // Loads the textures and the sky box's materials the level draws with.
    void cache();
    // Sets up the scene resources: textures, fog particles (at most 4000),
    // stars, sky box, water, rubbish. Fatal "Out of memory for volumetric
    // fog" and every fatal of the sky box's load.
    void initScene();
    // Frees the fog particles, the sky box and the water surface.
    void killScene();

    // --- the lights (world/level/portallight.cpp) -------------------------------
    // The baked colour (0..255 a channel) of a static vertex: the ambient
    // level and the sun, then the vertex-lighting lights of the room that
    // holds it, clamped to 255. Outside all rooms the ambient and sun terms
    // are returned as they are, unclamped. Cannot fail.
    void getLightOnVertex(SVertex* v, float* r, float* g, float* b);

    // --- doorways and visibility (visibility.cpp) -----------------------------
    // One view's visible rooms, BSP marks and lights; null: the renderer's
    // view position.
    void computeVis(const CVector* viewPos);
    void computeVisibleRoomList(const CVector* viewPos);
    // node: a room index or a doorway reference; from: -1 at the start.
    void computeVisibleRoomListRecursive(int node, float x0, float y0, float x1, float y1, int from);
    // The enabled lights of the visible rooms, each once, at most 128.
    void computeVisibleLightList(int);
    // Every room and the lights they list become potentially visible.
    void processStreamingGeometry(int, const CVector*);
    bool isPointPotentiallyVisible(CVector& p);
    // False for an invalid a; true for a == b or b in a's visible set.
    bool canPossiblySeeRoomFromOtherRoom(int a, int b);
    // False for an invalid a; true when b is a connected room of a.
    bool areRoomsAdjacent(int a, int b);
    // True when r is a room that is visible in the current view.
    bool isRoomPotentiallyVisible(int r);
    // Every room 9000 away.
    void resetSimDistances();
    // Lowers the distances outward along connected rooms from p's room.
    void updateSimDistancesFromPoint(const CVector& p);

    // --- the BSP and actor filing (portbsp.cpp) ------------------------------
    // Reads the BSP block. Fatal on a negative count, a root, child, next
    // leaf or room outside the tree or the rooms, a child whose index is not
    // above its parent's, a nextLeaf chain that loops or names no leaf, a
    // short read or a failed allocation.
    void loadBspBinary(CInStream& s);
    // Unfiles every actor and frees the nodes.
    void resetBsp();
    // The index of the room that holds the point; -1 outside every room.
    int findRoomForPoint(const CVector& point);
    // Files the actor at its BSP node and lists the rooms it touches.
    void putActorIntoBsp(CVorakActor* actor);
    void findActorRoomsRecursive(CVorakActor* actor, int node);
    // Each node's visible mark from the visible rooms.
    void markVisibleBspNodes();
    // True when the actor lies in a view of this frame.
    bool isActorVisible(CVorakActor* actor);
    // The visible actors in draw order (out holds 2000); their count.
    int getActorRenderList(CVorakActor** out);
    // At most max actors whose bounding spheres touch the sphere and whose
    // class matches the type expression (null: any); their count.
    int findActorsInVicinity(const CVector& centre, float radius, CVorakActor** out, int max, const char* type);
    // Tells the actors near the centre that level geometry changed.
    void notifyActorsGeometryChanged(const CVector& centre, float radius);

    // --- world collision and area damage (portcollide.cpp) -------------------
    // Runs the query against the level's geometry and filed actors; true on
    // a hit, which the query then holds (a blocked line of sight is true
    // without a hit recorded).
    bool collisionDetection(CCollisionInfo& q);
    bool collideWithBspNode(int node, CCollisionInfo& q);
    // Hands damage to every actor and breaker the query's shape touches and
    // the filter accepts (null accepts all); the count damaged. The query
    // receives the hits with the level geometry.
    int damageWorld(CCollisionInfo& query, const SDamageInfo& damage,
                    bool (*filter)(const CCollisionInfo& hit, SDamageInfo* damage, void* user), void* user);
    int damageWorldRecursive(int node, CCollisionInfo* shape, CCollisionInfo& query, const SDamageInfo& damage,
                             bool (*filter)(const CCollisionInfo& hit, SDamageInfo* damage, void* user),
                             void* user);
    // Damages the actors near the query's shape; the count that took damage.
    // Fatal "CPortalSet::damageActors - bogus primitive type" for a kind
    // outside 1 to 7.
    int damageActors(CCollisionInfo& query, SDamageInfo& damage);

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

private:
    // Frees the scene's resources and the rooms and empties the view lists.
    void freeRooms();
    // Cross-block index checks, run once the block they refer to is read.
    void checkRoomLinks(int room);
    void checkRoomLights();
    void checkVisibleSets();
    void checkBrushInstances();
};

extern CPortalSet thePortalSet;
extern CPortalSet* gPortalSet;  // &thePortalSet
