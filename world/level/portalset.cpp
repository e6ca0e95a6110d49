// The portal set's level file and lifecycle: the blocks of the file in
// order, the checks that tie the blocks together, post-load linking, reset,
// unload and the name and memory queries.
#include "world/level/portalset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/os/byteorder.h"
#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "render/model/mesh.h"
#include "runtime/base/gtfo.h"
#include "runtime/debug/edtools.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "world/level/breaker.h"
#include "world/level/levelio.h"
#include "world/level/portallight.h"
#include "world/level/room.h"

// Holds one level: reads it from a stream, ties its blocks together by index and frees it again.
// loadBinary drops the old level, then loadBinaryBasic reads the blocks in file order and checks
// the indices between blocks once the block they point into is there, so that the linking can use
// them untested. finishedLoading derives what the linking needs: each room's first breaker and
// adjacent doorways, the boxes and the scene graph. The mesh data of the room parts is read last,
// after the linking.
CPortalSet thePortalSet;
CPortalSet* gPortalSet = &thePortalSet;

namespace {

constexpr const char* kWho = "CPortalSet::loadBinary";

// A count of the file that must lie within 0..max.
int readCount(CInStream& s, int max, const char* what) {
    const int count = levelio::readS32(s, kWho);
    // The bound is inclusive: a count of exactly max passes.
    if (count < 0 || count > max) GTFO("CPortalSet::loadBinary - %d %s (0 to %d allowed)", count, what, max);
    return count;
}

// A count of the file without a fixed bound: it must not be negative.
int readUnboundedCount(CInStream& s, const char* what) {
    const int count = levelio::readS32(s, kWho);
    if (count < 0) GTFO("CPortalSet::loadBinary - Bad %s count %d", what, count);
    return count;
}

// Breakers of no room have a negative number and sort to the front. The order within one room is
// left open, as qsort is not stable.
int cmpBreakerByRoomIndex(const void* a, const void* b) {
    const int ra = static_cast<const CBreaker*>(a)->room;
    const int rb = static_cast<const CBreaker*>(b)->room;
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

}  // namespace

// Null pointers and zero counts let unload run on a set that has not loaded a level yet.
CPortalSet::CPortalSet()
    : roomCount(0),
      doorwayCount(0),
      doorways(nullptr),
      lightCount(0),
      lights(nullptr),
      materialCount(0),
      breakerCount(0),
      breakers(nullptr),
      hardwareBrushCount(0),
      hardwareBrushes(nullptr),
      viewRoom(-1),
      visibleRoomCount(0),
      potentiallyVisibleRoomCount(0),
      potentiallyVisibleLightCount(0),
      potentiallyVisibleLights(nullptr),
      visibleLightCount(0),
      firstStreamingPass(true),
      allRoomsVisible(0),
      fogAllowed(1),
      levelPolygonCount(0),
      levelVertexCount(0),
      volumetricFogOff(0),
      ambientLight(0.25f),
      ambientTarget(0.25f),
      ambientFadeTime(0.0f),
      sunDirection(-1.0f, -1.0f, -1.0f),
      fogEnabled(1),
      fogNear(0.0f),
      fogFar(255.0f),
      volumetricFog(0),
      fogParticleCount(1000),
      fogParticleSize(40.0f),
      fogParticleOpacity(32.0f),
      fogDrift(0.0f, 0.0f, 0.0f),
      fogTargetNear(0.0f),
      fogTargetFar(255.0f),
      fogFadeTime(0.0f),
      waterEnabled(0),
      waterHeight(0.0f),
      waterOpacity(0.75f),
      rubbishCount(0) {
    // freeRooms deletes every slot, used or not, so each must start as null.
    memset(rooms, 0, sizeof rooms);
    levelBox.empty();
    memset(visibleRooms, 0, sizeof visibleRooms);
    memset(potentiallyVisibleRooms, 0, sizeof potentiallyVisibleRooms);
    memset(visibleLights, 0, sizeof visibleLights);
    memset(roomStreamMarks, 0, sizeof roomStreamMarks);
    skyBoxModelName[0] = 0;
    // Brought to unit length, about -0.577 on each axis, because getLightOnVertex uses its product
    // with the normal directly as a brightness.
    sunDirection.normalize();
    for (int i = 0; i < 3; ++i) {
        sunColour[i] = 0;
        fogColour[i] = 0;
        fogTargetColour[i] = 0;
    }
    waterColour[0] = 2;
    waterColour[1] = 136;
    waterColour[2] = 130;
    memset(roomHasWater, 1, sizeof roomHasWater);
}

// thePortalSet is a global, so this runs at program exit. After kill it finds only null pointers
// and zero counts.
CPortalSet::~CPortalSet() { unload(); }

void CPortalSet::init() {}

void CPortalSet::kill() { unload(); }

// --- loading ------------------------------------------------------------------------

void CPortalSet::load(const char* name) {
    char file[kSetFileNameSize];
    // A null name becomes an empty one. strncpy writes no terminator when the name fills the
    // space, hence the explicit one on the next line.
    strncpy(file, name ? name : "", kSetFileNameSize - 1);
    file[kSetFileNameSize - 1] = 0;
    changeExtension(file, "bst");
    CMini3D::resetTextureCache();
    CInStreamFile in;
    if (!in.open("models", file, FILE_MODE_BINARY)) GTFO("Can't load %s\n", file);
    loadBinary(in);
}

void CPortalSet::loadBinary(CInStream& s) {
    // The light block further on relies on this: it neither frees an old array nor clears
    // lightCount, so with no lights in the file the old ones would stay.
    unload();
    if (levelio::readS32(s, kWho) != kBstVersion) GTFO("Wrong .BST version");
    loadBinaryBasic(s);
    // The mesh data of the rooms' own parts closes the file (a brush
    // instance draws a hardware brush and has none).
    for (int r = 0; r < roomCount; ++r) {
        // Parts must be read room by room in index order, since each loadData continues where the
        // one before it stopped.
        CRoom* room = rooms[r];
        for (int p = 0; p < room->renderPartCount; ++p)
            if (!room->renderParts[p].isBrushInstance()) room->renderParts[p].loadData(s);
        room->geometryLoaded = true;
    }
}

void CPortalSet::loadBinaryBasic(CInStream& s) {
    // Header.
    u8 h[kBstHeaderSize];
    // The header is read whole and then decoded at fixed byte offsets, so the order of the
    // assignments below does not matter, only the offsets do.
    levelio::readExact(s, h, kBstHeaderSize, "CPortalSet::loadBinary - header");
    auto i32 = [&](int at) { return int(byteorder::readLE32(h + at)); };
    auto f32 = [&](int at) { return byteorder::readLEFloat(h + at); };
    auto vec = [&](int at) { return CVector(f32(at), f32(at + 4), f32(at + 8)); };
    ambientLight = f32(0);
    memcpy(skyBoxModelName, h + 4, kSkyBoxNameSize);
    // The name fills a fixed field that may come without a terminator.
    skyBoxModelName[kSkyBoxNameSize - 1] = 0;
    sunDirection = vec(132);
    // Each channel is a 32-bit word of its own: c = 2 reads offset 152.
    for (int c = 0; c < 3; ++c) sunColour[c] = i32(144 + 4 * c);
    fogEnabled = i32(156);
    for (int c = 0; c < 3; ++c) fogColour[c] = i32(160 + 4 * c);
    fogNear = f32(172);
    fogFar = f32(176);
    volumetricFog = i32(180);
    fogParticleCount = i32(184);
    fogParticleSize = f32(188);
    fogParticleOpacity = f32(192);
    fogDrift = vec(196);
    waterEnabled = i32(208);
    waterHeight = f32(212);
    for (int c = 0; c < 3; ++c) waterColour[c] = i32(216 + 4 * c);
    waterOpacity = f32(228);
    // One byte a room from offset 232. The next field starts at 532, so the copy has space for 300
    // rooms before it would run into that field.
    memcpy(roomHasWater, h + 232, kMaxPortalRooms);
    rubbishCount = i32(532);
    // The fog particles are allocated to this count when the scene starts
    // (which limits it to 4000).
    if (fogParticleCount < 0) GTFO("CPortalSet::loadBinary - Bad fog particle count %d in the header", fogParticleCount);
    // The target follows the level's own ambient light and the fade time is zero, so no fade from
    // before carries over.
    ambientTarget = ambientLight;
    ambientFadeTime = 0.0f;
    setFog(fogColour[0], fogColour[1], fogColour[2], fogNear, fogFar, 0.0f);

    // Materials: records without their version word.
    const int materialsInFile = readCount(s, kMaxPortalMaterials, "materials");
    for (int m = 0; m < materialsInFile; ++m) {
        u8 record[CMaterial::kRecordSize];
        levelio::readExact(s, record, CMaterial::kRecordSize, "CPortalSet::loadBinary - materials");
        materials[m].decodeRecord(record);
        // Counts only decoded records. The materials come before the rooms because checkRoomLinks
        // measures every part's material against this count.
        materialCount = m + 1;
    }

    // Rooms.
    allocRoomMemory(readCount(s, kMaxPortalRooms, "rooms"));
    for (int r = 0; r < roomCount; ++r) {
        rooms[r]->loadBinaryBasic(s);
        // All rooms are allocated before the loop, so roomCount is already final and a room may
        // name one that is read after it.
        checkRoomLinks(r);
    }

    // Lights.
    {
        const int count = readUnboundedCount(s, "light");
        if (count > 0) {
            lights = new (std::nothrow) CPortalLight[count];
            // One entry a light, enough for a view that lists them all.
            potentiallyVisibleLights = new (std::nothrow) int[count];
            if (!lights || !potentiallyVisibleLights) GTFO("CPortalSet::allocLightMemory - Out of memory");
            lightCount = count;
        }
        for (int l = 0; l < lightCount; ++l) lights[l].loadBinary(s);
        // The rooms name their lights but come earlier in the file, so those numbers can be
        // checked only now.
        checkRoomLights();
    }

    // Doorways: the node image in the console's order, then two rooms.
    {
        const int count = readUnboundedCount(s, "doorway");
        if (count > 0) {
            doorways = new (std::nothrow) SDoorway[count];
            if (!doorways) GTFO("CPortalSet::allocDoorwayMemory - Out of memory");
            // Corners past cornerCount stay zero this way. The cast to void marks the plain byte
            // fill of a structure with class members as intended.
            memset(static_cast<void*>(doorways), 0, sizeof(SDoorway) * size_t(count));
            doorwayCount = count;
        }
        for (int d = 0; d < doorwayCount; ++d) {
            u8 record[kDoorwayRecordSize];
            levelio::readExact(s, record, kDoorwayRecordSize, "CPortalSet::loadBinary - doorways");
            SDoorway& door = doorways[d];
            door.cornerCount = int(byteorder::readBE32(record + 84));
            // Checked before the corners are copied, as the count drives writes into the fixed
            // array door.corners.
            if (door.cornerCount < 0 || door.cornerCount > kMaxNodeCorners)
                GTFO("CPortalSet::loadBinary - Doorway %d has %d corners (0 to %d allowed)", d, door.cornerCount,
                     kMaxNodeCorners);
            for (int c = 0; c < door.cornerCount; ++c) {
                // Each corner is three floats: corner 2 starts at 88 + 24 = 112. At 12 bytes each,
                // 16 corners end at offset 280, before the room numbers at 284.
                const u8* p = record + 88 + 12 * c;
                door.corners[c] =
                    CVector(byteorder::readBEFloat(p), byteorder::readBEFloat(p + 4), byteorder::readBEFloat(p + 8));
            }
            // Unlike the corner data, the two room numbers are little-endian.
            door.roomA = int(byteorder::readLE32(record + 284));
            door.roomB = int(byteorder::readLE32(record + 288));
            // finishedLoading and computeSceneGraph index rooms with both numbers without a
            // further test.
            if (door.roomA < 0 || door.roomA >= roomCount || door.roomB < 0 || door.roomB >= roomCount)
                GTFO("CPortalSet::loadBinary - Doorway %d joins rooms %d and %d of %d", d, door.roomA, door.roomB,
                     roomCount);
        }
        // Completes the check of the visible sets, which checkRoomLinks could do only for their
        // room entries.
        checkVisibleSets();
    }

    // Breakable pieces.
    {
        const int count = readUnboundedCount(s, "breaker");
        delete[] breakers;
        breakers = nullptr;
        breakerCount = 0;
        if (count > 0) {
            breakers = new (std::nothrow) CBreaker[count];
            if (!breakers) GTFO("CPortalSet::allocBreakerMemory - Out of memory");
            breakerCount = count;
        }
        for (int b = 0; b < breakerCount; ++b) {
            breakers[b].loadBinary(s);
            // A breaker of no room (negative) switches nothing.
            if (breakers[b].room >= roomCount)
                GTFO("CPortalSet::loadBinary - Breaker %s is in room %d of %d", breakers[b].name, breakers[b].room,
                     roomCount);
        }
    }

    // Hardware brushes: a mesh header and its data each.
    {
        const int count = readUnboundedCount(s, "hardware brush");
        delete[] hardwareBrushes;
        hardwareBrushes = nullptr;
        hardwareBrushCount = 0;
        if (count > 0) {
            hardwareBrushes = new (std::nothrow) CMesh[count];
            if (!hardwareBrushes) GTFO("CPortalSet::allocHardwareBrushMemory - Out of memory");
            hardwareBrushCount = count;
        }
        for (int b = 0; b < hardwareBrushCount; ++b) {
            // A brush's data follows its header directly, unlike the room parts, whose data waits
            // until the end of the file.
            hardwareBrushes[b].loadHeader(s);
            hardwareBrushes[b].loadData(s);
        }
        checkBrushInstances();
    }

    loadBspBinary(s);
    loadPathGraphBinary(s);
    // Runs before loadBinary has read the mesh data of the room parts, so nothing in the linking
    // may depend on that data.
    finishedLoading();
}

// --- checks across the blocks ------------------------------------------------------

void CPortalSet::checkRoomLinks(int r) {
    const CRoom* room = rooms[r];
    for (int p = 0; p < room->renderPartCount; ++p) {
        const CRoom::CRenderPart& part = room->renderParts[p];
        // Every part needs a valid material; a negative number is refused as well and does not
        // stand for none.
        if (part.material < 0 || part.material >= materialCount)
            GTFO("CPortalSet::loadBinary - Room %s: part %s uses material %d of %d", room->name, part.name,
                 part.material, materialCount);
    }
    for (int i = 0; i < room->connectedRoomCount; ++i)
        if (room->connectedRooms[i] < 0 || room->connectedRooms[i] >= roomCount)
            GTFO("CPortalSet::loadBinary - Room %s lists connected room %d of %d", room->name, room->connectedRooms[i],
                 roomCount);
    for (int i = 0; i < room->visibleSetCount; ++i) {
        const int entry = room->visibleSet[i];
        // The set mixes room numbers with doorway references. The references are passed over here
        // because the doorways have not been read yet when this runs.
        if (!isDoorwayReference(entry) && entry >= roomCount)
            GTFO("CPortalSet::loadBinary - Room %s: visible set entry %d names room %d of %d", room->name, i, entry,
                 roomCount);
    }
}

void CPortalSet::checkRoomLights() {
    for (int r = 0; r < roomCount; ++r) {
        const CRoom* room = rooms[r];
        for (int i = 0; i < room->roomLightCount; ++i)
            if (room->roomLights[i] < 0 || room->roomLights[i] >= lightCount)
                GTFO("CPortalSet::loadBinary - Room %s lists light %d of %d", room->name, room->roomLights[i],
                     lightCount);
    }
}

void CPortalSet::checkVisibleSets() {
    for (int r = 0; r < roomCount; ++r) {
        const CRoom* room = rooms[r];
        for (int i = 0; i < room->visibleSetCount; ++i) {
            const int entry = room->visibleSet[i];
            // The counterpart of the test in checkRoomLinks: room entries were covered there, so
            // only doorway references are measured here.
            if (isDoorwayReference(entry) && doorwayOfReference(entry) >= doorwayCount)
                GTFO("CPortalSet::loadBinary - Room %s: visible set entry %d names doorway %d of %d", room->name, i,
                     doorwayOfReference(entry), doorwayCount);
        }
    }
}

void CPortalSet::checkBrushInstances() {
    for (int r = 0; r < roomCount; ++r) {
        const CRoom* room = rooms[r];
        for (int p = 0; p < room->renderPartCount; ++p) {
            const CRoom::CRenderPart& part = room->renderParts[p];
            // brush is tested only for parts that draw a shared brush; for other parts its value
            // is ignored.
            if (part.isBrushInstance() && (part.brush < 0 || part.brush >= hardwareBrushCount))
                GTFO("CPortalSet::loadBinary - Room %s: part %s draws hardware brush %d of %d", room->name, part.name,
                     part.brush, hardwareBrushCount);
        }
    }
}

// --- linking and lifecycle ---------------------------------------------------------

// Frees the scene's resources and every room, and empties the view lists,
// which name rooms of the level that goes.
void CPortalSet::freeRooms() {
    // Comes before the rooms are deleted, while the scene can still refer to them.
    killScene();
    // Covers every slot and not just the first roomCount; deleting a null pointer does nothing.
    for (int r = 0; r < kMaxPortalRooms; ++r) {
        delete rooms[r];
        rooms[r] = nullptr;
    }
    roomCount = 0;
    viewRoom = -1;
    visibleRoomCount = 0;
    visibleLightCount = 0;
    potentiallyVisibleRoomCount = 0;
    potentiallyVisibleLightCount = 0;
}

void CPortalSet::allocRoomMemory(int count) {
    // Repeats part of unload, so that a call on its own also starts without the old rooms.
    freeRooms();
    // The doorways join rooms of the level that goes.
    delete[] doorways;
    doorways = nullptr;
    doorwayCount = 0;
    if (count < 0 || count > kMaxPortalRooms) GTFO("CPortalSet::allocRoomMemory - %d rooms (0 to %d allowed)", count, kMaxPortalRooms);
    for (int r = 0; r < count; ++r) {
        rooms[r] = new (std::nothrow) CRoom;
        if (!rooms[r]) GTFO("CPortalSet::allocMemory - out of it");
        // Raised with each room, so it never counts a slot that is still null.
        roomCount = r + 1;
    }
}

void CPortalSet::finishedLoading() {
    // Sorting puts the breakers of one room side by side, so firstBreaker is enough to find the
    // whole run. It also changes their indices, so none may be kept from before this point.
    if (breakerCount > 1) qsort(breakers, size_t(breakerCount), sizeof(CBreaker), cmpBreakerByRoomIndex);
    for (int r = 0; r < roomCount; ++r) rooms[r]->firstBreaker = -1;
    // Only the first breaker of each run is recorded. With breakers in rooms -1, 2, 2 and 5, room
    // 2 gets 1 and room 5 gets 3; a room without any keeps -1.
    for (int b = 0; b < breakerCount; ++b) {
        const int r = breakers[b].room;
        if (r >= 0 && r < roomCount && rooms[r]->firstBreaker < 0) rooms[r]->firstBreaker = b;
    }

    for (int r = 0; r < roomCount; ++r) rooms[r]->adjacentDoorwayCount = 0;
    for (int d = 0; d < doorwayCount; ++d) {
        for (int side = 0; side < 2; ++side) {
            CRoom* room = rooms[side == 0 ? doorways[d].roomA : doorways[d].roomB];
            bool listed = false;
            // A doorway with the same room on both sides would otherwise be entered twice.
            for (int i = 0; i < room->adjacentDoorwayCount; ++i) listed |= room->adjacentDoorways[i] == d;
            if (listed) continue;
            // Tested after the duplicate check, so a full list stops the load only when a new
            // doorway has to go in.
            if (room->adjacentDoorwayCount >= kMaxAdjacentDoorways)
                GTFO("Too many adjacent doorways in room %s", room->name);
            room->adjacentDoorways[room->adjacentDoorwayCount++] = d;
        }
    }

    // The box only grows as corners are added, so it must be emptied first.
    levelBox.empty();
    for (int r = 0; r < roomCount; ++r) {
        CRoom* room = rooms[r];
        room->computeBoundingBox();
        // A room without any parts has no geometry to bound and is kept out of the level's box.
        if (room->renderPartCount > 0 || room->collisionPartCount > 0) {
            levelBox.add(room->box.min);
            levelBox.add(room->box.max);
        }
    }

    computeSceneGraph();
    resetState();
}

void CPortalSet::computeSceneGraph() {
    // All neighbour counts return to zero first, since the loops below only append; a second run
    // would otherwise double the lists.
    for (int d = 0; d < doorwayCount; ++d) doorways[d].neighbourCount = 0;
    for (int r = 0; r < roomCount; ++r) rooms[r]->neighbourCount = 0;
    for (int d = 0; d < doorwayCount; ++d) {
        // Doorways and rooms are both nodes of the graph. A doorway lists its two rooms by number,
        // and each room lists the doorway by its reference, which keeps it apart from a room
        // number.
        SDoorway& door = doorways[d];
        door.addNeighbour(door.roomA);
        door.addNeighbour(door.roomB);
        for (int room : {door.roomA, door.roomB})
            if (!rooms[room]->addNeighbour(doorwayReference(d)))
                GTFO("Too many graph neighbours in room %s", rooms[room]->name);
    }
    for (int r = 0; r < roomCount; ++r) {
        CRoom* room = rooms[r];
        // Outdoor rooms may also link to each other without a doorway. Both ends must be outdoors,
        // and the link runs one way: the other room links back only if its own list names this
        // one.
        if (!room->outdoors) continue;
        for (int i = 0; i < room->connectedRoomCount; ++i) {
            const int k = room->connectedRooms[i];
            if (rooms[k]->outdoors && !room->addNeighbour(k))
                GTFO("Too many graph neighbours in room %s", room->name);
        }
    }
}

void CPortalSet::unload() {
    // loadBinary, kill and the destructor all end up here. Each array pointer is set to null after
    // its delete, so a second call does no harm.
    clearChunkables(chunkables);
    freeRooms();
    delete[] lights;
    lights = nullptr;
    lightCount = 0;
    delete[] potentiallyVisibleLights;
    potentiallyVisibleLights = nullptr;
    delete[] doorways;
    doorways = nullptr;
    doorwayCount = 0;
    delete[] breakers;
    breakers = nullptr;
    breakerCount = 0;
    delete[] hardwareBrushes;
    hardwareBrushes = nullptr;
    hardwareBrushCount = 0;
    // Only the count is cleared; the material entries stay in place and are overwritten by the
    // next level.
    materialCount = 0;
    resetPathGraph();
    resetBsp();
    skyBoxModelName[0] = 0;
}

void CPortalSet::resetState() {
    for (int r = 0; r < roomCount; ++r) {
        CRoom* room = rooms[r];
        // Clears just the disabled bit and keeps the part's other flags, so parts that were
        // switched off are drawn and collide again.
        for (int p = 0; p < room->renderPartCount; ++p) room->renderParts[p].flags &= ~kRoomPartFlagDisabled;
        for (int p = 0; p < room->collisionPartCount; ++p) room->collisionParts[p].flags &= ~kRoomPartFlagDisabled;
        room->simulationDistance = 0.0f;
    }
    // Every light comes back on, whatever its state was during play.
    for (int l = 0; l < lightCount; ++l) lights[l].enabled = 1;
    for (int b = 0; b < breakerCount; ++b) breakers[b].resetState();
    clearChunkables(chunkables);
    resetPathGraphState();
}

// --- names and memory -----------------------------------------------------------------

int CPortalSet::findRoomByName(const char* name) {
    if (!name) return -1;
    // Case is ignored and the lowest index wins when two rooms share a name.
    for (int r = 0; r < roomCount; ++r)
        if (stricmp(rooms[r]->name, name) == 0) return r;
    return -1;
}

// The index refers to the order after finishedLoading has sorted the breakers, not to the order of
// the file.
int CPortalSet::findBreakerByName(const char* name) {
    if (!name) return -1;
    for (int b = 0; b < breakerCount; ++b)
        if (stricmp(breakers[b].name, name) == 0) return b;
    return -1;
}

const char* CPortalSet::getRoomName(int index) {
    // Gives null for an index out of range, so the caller must test before printing.
    return index >= 0 && index < roomCount ? rooms[index]->name : nullptr;
}

const char* CPortalSet::getViewRoomName() {
    // Always gives text to print, also without a level, when viewRoom is -1.
    return viewRoom >= 0 && viewRoom < roomCount ? rooms[viewRoom]->name : "(Outside all rooms)";
}

namespace {

// Bytes of a room, its render parts with their meshes and its collision parts
// with their packed lists. The program streams nothing, so every part counts
// as static.
double roomStaticBytes(const CRoom& room) {
    double bytes = double(sizeof(CRoom));
    // getMemoryUsage stands for the mesh inside the part, so the size of CMesh is taken off the
    // part's own size to keep it from counting twice.
    for (int p = 0; p < room.renderPartCount; ++p)
        bytes += double(room.renderParts[p].getMemoryUsage()) + double(sizeof(CRoom::CRenderPart) - sizeof(CMesh));
    for (int p = 0; p < room.collisionPartCount; ++p) {
        const CRoom::CCollisionPart& c = room.collisionParts[p];
        // Six bytes for each packed vertex and each triangle: 100 vertices and 150 triangles add
        // 600 + 900 = 1500 bytes to the part itself.
        bytes += double(sizeof c) + 6.0 * c.vertexCount + 6.0 * c.triCount;
    }
    return bytes;
}

}  // namespace

void CPortalSet::getMemoryUsageReport(COutStream& s) {
    char staticText[kMemorySizeStringSize], streamedText[kMemorySizeStringSize], totalText[kMemorySizeStringSize];
    // The column widths match those of the rows and the total below; change them together.
    s.printf("%-40s %12s %12s %12s  RP  CD\n", "Room", "Static", "Streamed", "Total");
    double allStatic = 0;
    int allRender = 0, allCollision = 0;
    for (int r = 0; r < roomCount; ++r) {
        const CRoom& room = *rooms[r];
        const double bytes = roomStaticBytes(room);
        allStatic += bytes;
        allRender += room.renderPartCount;
        allCollision += room.collisionPartCount;
        // The three text buffers are reused for every room, so each line has to be printed before
        // the next room is formatted.
        CEditorTools::formatMemorySizeStringApprox(bytes, staticText);
        CEditorTools::formatMemorySizeStringApprox(0, streamedText);
        CEditorTools::formatMemorySizeStringApprox(bytes, totalText);
        s.printf("%-40s %12s %12s %12s %3d %3d\n", room.name, staticText, streamedText, totalText,
                 room.renderPartCount, room.collisionPartCount);
    }
    s.printf("-----------------------\n");
    // The total is formatted from the exact sum, not from the rounded texts of the rows.
    CEditorTools::formatMemorySizeStringApprox(allStatic, staticText);
    CEditorTools::formatMemorySizeStringApprox(0, streamedText);
    CEditorTools::formatMemorySizeStringApprox(allStatic, totalText);
    s.printf("%-40s %12s %12s %12s %3d %3d\n", "total", staticText, streamedText, totalText, allRender,
             allCollision);
}

void CPortalSet::getMemoryUsageSummary(char* out) {
    double allStatic = 0;
    for (int r = 0; r < roomCount; ++r) allStatic += roomStaticBytes(*rooms[r]);
    char staticText[kMemorySizeStringSize], streamedText[kMemorySizeStringSize];
    CEditorTools::formatMemorySizeStringApprox(0, streamedText);
    CEditorTools::formatMemorySizeStringApprox(allStatic, staticText);
    // The caller's buffer must hold two size texts of up to kMemorySizeStringSize and about 40
    // characters more.
    sprintf(out, "%d rooms, %s streamed, %s static", roomCount, streamedText, staticText);
}
