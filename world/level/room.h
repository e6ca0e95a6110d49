// Rooms: the cells of the level. A room is a named volume with an origin, a
// box, render parts (meshes, or instances of the level's hardware brushes),
// collision parts (packed triangles expanded on demand) and the index lists
// that tie it to other rooms, doorways and lights. Rooms and doorways are the
// nodes of one scene graph, through which each view finds what it can see
// (world/level/visibility.cpp).
//
// Collision parts stay packed (a 16-bit offset from the origin per vertex
// coordinate, in units of 1/16, and three 16-bit vertex indices per
// triangle) and are expanded only when a query reaches them, into one shared
// cache of 3,000 triangles reused in rotation: a generation tag tells a part
// whether its expanded triangles are still there.
#pragma once
#include "platform/os/types.h"
#include "render/model/mesh.h"
#include "render/texture/texture.h"
#include "runtime/math/bbox.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"
#include "world/collision/collisioninfo.h"

class CInStream;

constexpr int kMaxGraphNeighbours = 20;
constexpr int kMaxNodeCorners = 8;
constexpr int kMaxAdjacentDoorways = 24;
constexpr int kMaxConnectedRooms = 32;
constexpr int kMaxVisibleSet = 200;
constexpr int kMaxRoomLights = 128;
constexpr int kRoomNameSize = 64;
constexpr int kRoomPartNameSize = 32;
// A graph neighbour or visible-set entry with bit 31 set names a doorway.
constexpr u32 kDoorwayReferenceBit = 0x80000000u;
inline int doorwayReference(int doorway) { return int(u32(doorway) | kDoorwayReferenceBit); }
inline bool isDoorwayReference(int node) { return (u32(node) & kDoorwayReferenceBit) != 0; }
inline int doorwayOfReference(int node) { return int(u32(node) & ~kDoorwayReferenceBit); }

// Render and collision part flags.
constexpr int kRoomPartFlagDisabled = 0x1000;       // not drawn, not collided with
constexpr int kRoomPartFlagNoRoomTexture = 0x2000;  // drawn without the room's texture
constexpr int kRoomPartFlagUnlit = 0x8000;          // drawn with the lights off
constexpr int kRoomPartFlagBrush = 0x20000;         // an instance of a hardware brush
constexpr int kRoomPartFlagMultiTexture = 0x40000;  // drawn with multi-texture blend

// The shared collision triangle cache.
constexpr int kCollisionTriCacheSize = 3000;
constexpr float kPackedCoordinateUnit = 0.0625f;
extern SCollisionTri collisionTriCache[kCollisionTriCacheSize];
extern int collisionTriCachePtr;   // the next free entry
extern int currentCollisionTag;    // the cache generation

// Visibility of a node in the current view.
enum { kNodeHidden = 0, kNodeCandidate = 1, kNodeVisible = 2 };

// The scene-graph node that begins every room and every doorway.
struct SSceneGraphNode {
    int neighbourCount;
    // Rooms: doorway references and outdoor room indices; doorways: the
    // indices of its two rooms.
    int neighbours[kMaxGraphNeighbours];
    int cornerCount;  // 8 for rooms
    CVector corners[kMaxNodeCorners];
    int visibility;  // kNodeHidden, kNodeCandidate or kNodeVisible
    // x0, y0, x1, y1: the projected rectangle this view, not yet computed
    // while x0 > x1; and the union of the rectangles it was reached through.
    float screenRect[4];
    float visibleRect[4];
    CVector clipPlaneNormals[4];
    float clipPlaneDistances[4];

    // The four planes through the view position and the edges of
    // visibleRect (renderer's current view). Cannot fail.
    void computeClipPlanes();
    // True when the node is visible and the sphere reaches inside all four
    // clip planes.
    bool isSphereVisibleThroughMe(const CVector& centre, float radius) const;
    // Appends a neighbour unless listed; false (nothing written) when the
    // list is full.
    bool addNeighbour(int node);
};
static_assert(sizeof(SSceneGraphNode) == 284, "a scene-graph node is 284 bytes, as the level file stores it");

// A doorway: a node whose corners come from the level file, joining two rooms.
struct SDoorway : SSceneGraphNode {
    int roomA;
    int roomB;
};

class CRoom : public SSceneGraphNode {
public:
    // A drawn piece of the room: a mesh relative to the room origin, or an
    // instance of a hardware brush placed in the world.
    class CRenderPart : public CMesh {
    public:
        int material;  // index into the portal set's materials
        char name[kRoomPartNameSize];
        CBoundingBox3D box;  // world box of a brush instance
        int flags;
        int brush;  // brush instances: the hardware brush drawn
        CVector position;
        CMatrix orientation;
        CRenderPart* nextInList;  // per-material draw lists
        int roomIndex;

        // An empty mesh; material, brush and room -1; identity orientation.
        CRenderPart();
        // Reads one render part record (the mesh header, for a part that is
        // no brush instance). Fatal on a short read or a bad mesh header.
        void loadBinaryBasic(CInStream& s);
        bool isBrushInstance() const { return (flags & kRoomPartFlagBrush) != 0; }
    };

    // An invisible triangle surface of the room (or of a breakable piece).
    class CCollisionPart {
    public:
        int triCount;
        SCollisionTri* tris;  // in the cache, valid while cacheTag is current
        int vertexCount;
        s16* packedVertices;  // x, y, z per vertex, 1/16 units from the origin
        u16* packedTris;      // three vertex indices per triangle
        int cacheTag;
        int groundType;
        char name[kRoomPartNameSize];
        CBoundingBox3D box;  // world box, from the file
        int flags;

        CCollisionPart();
        ~CCollisionPart();
        CCollisionPart(const CCollisionPart&) = delete;
        CCollisionPart& operator=(const CCollisionPart&) = delete;

        // Frees the packed lists and reads one collision part record. Fatal
        // on a negative count, a triangle naming a vertex past the list, a
        // short read or a failed allocation.
        void loadBinary(CInStream& s);
        // Releases the packed lists; counts 0.
        void freeMemory();
        // Makes tris valid, expanded at origin. Fatal "CRoom::CCollisionPart::
        // unpack - Part %s too big" past 3,000 triangles.
        void unpack(const CVector& origin);
        // Debug drawing of the unpacked triangles (unpack first).
        void render();
        // The query against the part at origin: rejected by its box, else
        // its triangles; a hit gives the query the part's ground type.
        bool collisionDetection(CCollisionInfo& q, const CVector& origin);
    };

    char name[kRoomNameSize];
    textureStruct roomTexture;
    bool outdoors;
    int renderPartCount;
    CRenderPart* renderParts;
    int collisionPartCount;
    CCollisionPart* collisionParts;
    CBoundingBox3D box;
    CVector origin;
    float simulationDistance;
    int adjacentDoorwayCount;
    int adjacentDoorways[kMaxAdjacentDoorways];
    int connectedRoomCount;
    int connectedRooms[kMaxConnectedRooms];
    int visibleSetCount;
    int visibleSet[kMaxVisibleSet];  // room indices and doorway references
    int roomLightCount;
    int roomLights[kMaxRoomLights];
    int firstBreaker;  // -1 none
    bool geometryLoaded;

    // Nonzero draws the collision parts instead of the level (2: a colour per
    // room).
    static int renderCollisionPartsFlag;

    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Empties the room and reads its record. Fatal on a list longer than the
    // room holds, a negative part count, a short read or a failed allocation.
    void loadBinaryBasic(CInStream& s);
    // Parts destroyed, lists emptied, names cleared, origin zero.
    void reset();
    // The part boxes, the room box and the node's eight corners.
    void computeBoundingBox();
    // enable 1 shows, 0 hides every part whose name matches the pattern
    // (ignoring case); any other value changes nothing.
    void enableParts(const char* pattern, int enable);
    bool isStreamingGeometryLoaded() const { return true; }
    // The room's collision parts (by the query's purpose), then its breakers.
    bool collisionDetection(CCollisionInfo& q);
};
