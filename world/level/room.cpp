// Rooms, their render and collision parts, and the collision triangle cache.
#include "world/level/room.h"

#include <climits>
#include <cstring>
#include <new>

#include "platform/os/byteorder.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/memory/heap.h"
#include "world/level/levelio.h"
#include "world/level/portalset.h"

// Fills rooms from the level stream, works out their boxes, switches their parts on and off by
// name and expands packed collision triangles for queries and debug drawing. loadBinaryBasic
// empties the room and passes the stream to each part in turn, so the order of reads must match
// the record exactly. computeBoundingBox needs the parts loaded and the portal set's brushes in
// place. Collision parts own their packed lists but only borrow room in collisionTriCache: unpack
// hands it out from collisionTriCachePtr, and a change of currentCollisionTag makes every earlier
// loan stale. Bad counts and failed allocations end in GTFO.
SCollisionTri collisionTriCache[kCollisionTriCacheSize];
int collisionTriCachePtr = 0;
int currentCollisionTag = 0;
int CRoom::renderCollisionPartsFlag = 0;

namespace {

constexpr const char* kRoomWho = "CRoom::loadBinaryBasic";
constexpr const char* kPartWho = "CRoom::CCollisionPart::loadBinary";

// A list length of the room record, within 0..max.
int readListCount(CInStream& s, const CRoom& room, int max, const char* what) {
    // Checked before any entry is read, since readList writes straight into the room's fixed
    // arrays and does no bounds check of its own.
    const int count = levelio::readS32(s, kRoomWho);
    if (count < 0 || count > max)
        GTFO("CRoom::loadBinaryBasic - Room %s lists %d %s (0 to %d allowed)", room.name, count, what, max);
    return count;
}

void readList(CInStream& s, int* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = levelio::readS32(s, kRoomWho);
}

}  // namespace

// --- scene-graph nodes ------------------------------------------------------------------

bool SSceneGraphNode::addNeighbour(int node) {
    // A node already listed counts as success, even when the list is full.
    for (int i = 0; i < neighbourCount; ++i)
        if (neighbours[i] == node) return true;
    if (neighbourCount >= kMaxGraphNeighbours) return false;
    neighbours[neighbourCount++] = node;
    return true;
}

// --- render parts ---------------------------------------------------------------------

CRoom::CRenderPart::CRenderPart()
    : material(-1), flags(0), brush(-1), position(0.0f, 0.0f, 0.0f), nextInList(nullptr), roomIndex(-1) {
    name[0] = 0;
    box.empty();
    orientation.identity();
}

void CRoom::CRenderPart::loadBinaryBasic(CInStream& s) {
    static const char* const who = "CRoom::CRenderPart::loadBinaryBasic";
    material = levelio::readS32(s, who);
    levelio::readName(s, name, kRoomPartNameSize, who);
    flags = levelio::readS32(s, who);
    // The test reads the flags loaded just above, so they must come first: they decide whether the
    // record goes on with a brush index and placement or with a mesh header.
    if (isBrushInstance()) {
        brush = levelio::readS32(s, who);
        position = levelio::readVector(s, who);
        orientation = levelio::readMatrix(s, who);
    } else {
        loadHeader(s);
    }
}

// --- collision parts ----------------------------------------------------------------

CRoom::CCollisionPart::CCollisionPart()
    : triCount(0),
      tris(nullptr),
      vertexCount(0),
      packedVertices(nullptr),
      packedTris(nullptr),
      cacheTag(0),
      groundType(0),
      flags(0) {
    name[0] = 0;
    box.empty();
}

CRoom::CCollisionPart::~CCollisionPart() { freeMemory(); }

// Clears tris along with the packed lists, because triangles expanded from the old lists must not
// pass for those of a newly loaded part. Their cache entries are not given back; they are reused
// when the cache wraps.
void CRoom::CCollisionPart::freeMemory() {
    if (packedVertices) ourFree(packedVertices);
    if (packedTris) ourFree(packedTris);
    packedVertices = nullptr;
    packedTris = nullptr;
    tris = nullptr;
    triCount = 0;
    vertexCount = 0;
}

void CRoom::CCollisionPart::loadBinary(CInStream& s) {
    // Lets a part be loaded again without leaking the lists of the earlier load.
    freeMemory();
    levelio::readName(s, name, kRoomPartNameSize, kPartWho);
    const int fileTris = levelio::readS32(s, kPartWho);
    const int vertices = levelio::readS32(s, kPartWho);
    if (fileTris < 0 || vertices < 0)
        GTFO("CRoom::CCollisionPart::loadBinary - Part %s has %d triangles and %d vertices", name, fileTris,
             vertices);
    // With no triangles neither list is read, and vertexCount stays 0 whatever count the record
    // gave.
    if (fileTris > 0) {
        // Six bytes per vertex and per triangle; a list that would not fit
        // an allocation is refused like a failed one.
        const long long vertexBytes = 6LL * vertices, triBytes = 6LL * fileTris;
        // The size is worked out in 64 bits because 6 times a large int would overflow: the limit
        // is reached at 357,913,941 vertices. Triangles with no vertices at all are refused here
        // too.
        if (vertexBytes <= 0 || vertexBytes > INT_MAX ||
            !(packedVertices = static_cast<s16*>(ourMalloc(int(vertexBytes)))))
            GTFO("CRoom::CCollisionPart::loadBinary - Out of memory or null vertex list");
        vertexCount = vertices;
        if (triBytes > INT_MAX || !(packedTris = static_cast<u16*>(ourMalloc(int(triBytes)))))
            GTFO("CRoom::CCollisionPart::loadBinary - Out of memory or null tri list");
        triCount = fileTris;
        u8 b[6];
        for (int v = 0; v < vertexCount; ++v) {
            levelio::readExact(s, b, 6, kPartWho);
            for (int k = 0; k < 3; ++k) packedVertices[3 * v + k] = s16(byteorder::readLE16(b + 2 * k));
        }
        for (int t = 0; t < triCount; ++t) {
            levelio::readExact(s, b, 6, kPartWho);
            for (int k = 0; k < 3; ++k) {
                const u16 index = byteorder::readLE16(b + 2 * k);
                // Checking every index here lets unpack use them later without a test.
                if (index >= vertexCount)
                    GTFO("CRoom::CCollisionPart::loadBinary - Part %s: triangle %d uses vertex %d of %d", name, t,
                         index, vertexCount);
                packedTris[3 * t + k] = index;
            }
        }
    }
    groundType = levelio::readS32(s, kPartWho);
    flags = levelio::readS32(s, kPartWho);
    box.min = levelio::readVector(s, kPartWho);
    box.max = levelio::readVector(s, kPartWho);
}

void CRoom::CCollisionPart::unpack(const CVector& origin) {
    // The null test matters for a fresh part, whose tag of 0 equals the cache's first generation.
    // The origin is not compared, so a part must be given the same origin for as long as its
    // expansion is current.
    if (tris && cacheTag == currentCollisionTag) return;
    if (triCount > kCollisionTriCacheSize) GTFO("CRoom::CCollisionPart::unpack - Part %s too big", name);
    // With the pointer at 2,900, a part of 200 triangles would end at 3,100, past 3,000, so it
    // starts again at 0 under a new tag. All parts expanded earlier then unpack afresh at their
    // next use, even those not yet overwritten.
    if (collisionTriCachePtr + triCount > kCollisionTriCacheSize) {
        collisionTriCachePtr = 0;
        // Goes through unsigned arithmetic so that stepping past the largest int wraps instead of
        // being undefined.
        currentCollisionTag = int(u32(currentCollisionTag) + 1u);
        debugPrint("Collision cache wrapped\n");
    }
    tris = &collisionTriCache[collisionTriCachePtr];
    collisionTriCachePtr += triCount;
    cacheTag = currentCollisionTag;
    for (int t = 0; t < triCount; ++t) {
        CVector* corner[3] = {&tris[t].v0, &tris[t].v1, &tris[t].v2};
        for (int k = 0; k < 3; ++k) {
            // Each coordinate is a signed count of sixteenths: a packed 24 lands 1.5 units from
            // the origin, and a part can reach from -2048 to just under 2048 units along an axis.
            const s16* p = packedVertices + 3 * packedTris[3 * t + k];
            *corner[k] = CVector(origin.x + kPackedCoordinateUnit * float(p[0]),
                                 origin.y + kPackedCoordinateUnit * float(p[1]),
                                 origin.z + kPackedCoordinateUnit * float(p[2]));
        }
        tris[t].computeNormal();
    }
}

void CRoom::CCollisionPart::render() {
    constexpr int kBatch = 256;
    static SVertex vertices[3 * kBatch];
    static unsigned short indices[3 * kBatch];
    if (!tris || triCount <= 0) return;
    CMini3D::selectWhiteTexture(0);
    // The expanded triangles already include the room's origin, so drawing must not add one.
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    int batch = 0;
    for (int t = 0; t < triCount; ++t) {
        const SCollisionTri& tri = tris[t];
        const CVector* corner[3] = {&tri.v0, &tri.v1, &tri.v2};
        // Corners are not shared between triangles, because each carries its own triangle's normal
        // and the surface is drawn flat.
        for (int k = 0; k < 3; ++k) {
            SVertex& v = vertices[3 * batch + k];
            v.x = corner[k]->x;
            v.y = corner[k]->y;
            v.z = corner[k]->z;
            v.nx = tri.nx;
            v.ny = tri.ny;
            v.nz = tri.nz;
            v.u = v.v = 0.5f;
            indices[3 * batch + k] = (unsigned short)(3 * batch + k);
        }
        // A full batch is drawn and the arrays reused; 256 triangles need indices up to 767. What
        // remains after the loop is drawn by the last line.
        if (++batch == kBatch) {
            CMini3D::polyList(vertices, 3 * batch, indices, batch);
            batch = 0;
        }
    }
    if (batch) CMini3D::polyList(vertices, 3 * batch, indices, batch);
}

// --- rooms ----------------------------------------------------------------------------

CRoom::CRoom() : renderParts(nullptr), collisionParts(nullptr) {
    // Zeroes the node fields that reset leaves alone, such as the corners and clip planes. It must
    // run before reset, which then sets the node fields it cares about.
    memset(static_cast<SSceneGraphNode*>(this), 0, sizeof(SSceneGraphNode));
    reset();
}

CRoom::~CRoom() { reset(); }

void CRoom::reset() {
    // Deleting the collision parts below also frees their packed lists through their destructor.
    // The pointers are cleared because loadBinaryBasic and the destructor both come through here
    // and may find nothing to free.
    delete[] renderParts;
    renderParts = nullptr;
    renderPartCount = 0;
    delete[] collisionParts;
    collisionParts = nullptr;
    collisionPartCount = 0;
    neighbourCount = 0;
    cornerCount = 0;
    visibility = kNodeHidden;
    name[0] = 0;
    memset(&roomTexture, 0, sizeof roomTexture);
    outdoors = false;
    box.empty();
    origin = CVector(0.0f, 0.0f, 0.0f);
    simulationDistance = 0.0f;
    adjacentDoorwayCount = 0;
    connectedRoomCount = 0;
    visibleSetCount = 0;
    roomLightCount = 0;
    firstBreaker = -1;
    geometryLoaded = false;
}

void CRoom::loadBinaryBasic(CInStream& s) {
    reset();
    levelio::readName(s, name, kRoomNameSize, kRoomWho);
    outdoors = levelio::readS32(s, kRoomWho) != 0;
    (void)levelio::readS32(s, kRoomWho);
    // The room's second texture, kept as the console stored it: its mode and
    // slot words in the console's order, its name from byte 8.
    u8 texture[72];
    levelio::readExact(s, texture, sizeof texture, kRoomWho);
    // Only the mode and the name are taken from the 72 bytes. The slot and generation start at 0
    // instead of using stored values, and the name is cut to end in a zero.
    roomTexture.mode = int(byteorder::readBE32(texture));
    roomTexture.slot = 0;
    memcpy(roomTexture.name, texture + 8, kTextureNameSize);
    roomTexture.name[kTextureNameSize - 1] = 0;
    roomTexture.generation = 0;

    const int renders = levelio::readS32(s, kRoomWho);
    const int collisions = levelio::readS32(s, kRoomWho);
    if (renders < 0 || collisions < 0)
        GTFO("CRoom::loadBinaryBasic - Room %s has %d render parts and %d collision parts", name, renders,
             collisions);
    if (renders > 0) {
        renderParts = new (std::nothrow) CRenderPart[renders];
        if (!renderParts) GTFO("Out of memory");
        // The count is set only once the array exists, so it never promises parts that are not
        // there.
        renderPartCount = renders;
    }
    if (collisions > 0) {
        collisionParts = new (std::nothrow) CCollisionPart[collisions];
        if (!collisionParts) GTFO("Out of memory");
        collisionPartCount = collisions;
    }
    for (int p = 0; p < renderPartCount; ++p) renderParts[p].loadBinaryBasic(s);
    for (int p = 0; p < collisionPartCount; ++p) collisionParts[p].loadBinary(s);

    visibleSetCount = readListCount(s, *this, kMaxVisibleSet, "visible rooms and doorways");
    readList(s, visibleSet, visibleSetCount);
    roomLightCount = readListCount(s, *this, kMaxRoomLights, "lights");
    readList(s, roomLights, roomLightCount);
    connectedRoomCount = readListCount(s, *this, kMaxConnectedRooms, "connected rooms");
    readList(s, connectedRooms, connectedRoomCount);
    (void)levelio::readS32(s, kRoomWho);
    (void)levelio::readS32(s, kRoomWho);
    origin = levelio::readVector(s, kRoomWho);

    // Every part starts enabled, whatever the file says; from then on enableParts owns this flag.
    for (int p = 0; p < renderPartCount; ++p) renderParts[p].flags &= ~kRoomPartFlagDisabled;
    for (int p = 0; p < collisionPartCount; ++p) collisionParts[p].flags &= ~kRoomPartFlagDisabled;
    simulationDistance = 0.0f;
}

void CRoom::computeBoundingBox() {
    box.empty();
    for (int p = 0; p < renderPartCount; ++p) {
        CRenderPart& part = renderParts[p];
        if (part.isBrushInstance()) {
            part.box.empty();
            const CPortalSet& set = *gPortalSet;
            if (part.brush >= 0 && part.brush < set.hardwareBrushCount) {
                const CBoundingBox3D& mesh = set.hardwareBrushes[part.brush].boundingBox;
                // The brush may be turned, so all eight corners of its box are rotated and moved
                // into the world and a new upright box is drawn around them. Turning only min and
                // max could give a box that misses part of the mesh.
                for (int c = 0; c < 8; ++c) part.box.add(part.orientation.xformB2I(mesh.corner(c)) + part.position);
            } else {
                // A brush index outside the list still leaves a usable box, shrunk to the part's
                // position.
                part.box.add(part.position);
            }
        } else {
            // Mesh boxes are relative to the room, so the origin is added; the collision part
            // boxes below are in world space already and go in as they are.
            part.box.min = part.boundingBox.min + origin;
            part.box.max = part.boundingBox.max + origin;
        }
        box.add(part.box);
    }
    for (int p = 0; p < collisionPartCount; ++p) box.add(collisionParts[p].box);
    cornerCount = kMaxNodeCorners;
    for (int c = 0; c < kMaxNodeCorners; ++c) corners[c] = box.corner(c);
}

void CRoom::enableParts(const char* pattern, int enable) {
    if (!pattern || (enable != 0 && enable != 1)) return;
    for (int p = 0; p < renderPartCount; ++p) {
        CRenderPart& part = renderParts[p];
        if (!simplePatternMatch(pattern, part.name, false)) continue;
        if (enable) part.flags &= ~kRoomPartFlagDisabled;
        else part.flags |= kRoomPartFlagDisabled;
    }
    for (int p = 0; p < collisionPartCount; ++p) {
        CCollisionPart& part = collisionParts[p];
        if (!simplePatternMatch(pattern, part.name, false)) continue;
        const int flags = enable ? part.flags & ~kRoomPartFlagDisabled : part.flags | kRoomPartFlagDisabled;
        // A part already in the wanted state is passed over, so actors are told only about real
        // changes. Render parts change without notice, since they have no bearing on collision.
        if (flags == part.flags) continue;
        part.flags = flags;
        // Called after the new flags are stored, so an actor that tests the world in answer meets
        // the part in its new state.
        gPortalSet->notifyActorsGeometryChanged((part.box.min + part.box.max) * 0.5f,
                                                part.box.computeBoundingSphereRadiusFromCenter());
    }
}
