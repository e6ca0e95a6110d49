// Writer of level files (".bst", version 30): a level described in memory
// (settings, materials, rooms with their render and collision parts,
// doorways, lights, breakable pieces, hardware brushes and path cells) laid
// out the way the game's portal set reads it. The writer derives what the
// file stores but a level's author should not have to keep by hand: the
// rooms' connected rooms and potentially visible sets (from the doorways),
// the lights' room lists and the rooms' light lists (from the lights'
// reach), the BSP (from the rooms' boxes), the path cells' order (a balanced
// k-d tree over their positions, with the neighbours renumbered), opaque
// materials ahead of blended ones, and the packed collision vertices. It
// refuses a level that passes any capacity of the portal set, naming the
// description line of the thing at fault.
//
// Positions are world coordinates throughout; the writer moves render and
// collision geometry into its room's frame (the room origin).
//
// parseLevelText reads the level description (text, textdesc conventions);
// its format is given above that function below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/smbwriter.h"

namespace level {

// Capacities of the game's portal set, and the limits of the fields.
constexpr int kMaxMaterials = 400;
constexpr int kMaxRooms = 300;
constexpr int kMaxAdjacentDoorways = 24;   // doorways touching one room
constexpr int kMaxGraphNeighbours = 20;    // doorways and outdoor rooms next to one room
constexpr int kMaxConnectedRooms = 32;
constexpr int kMaxVisibleSet = 200;
constexpr int kMaxRoomLights = 128;
constexpr int kMaxLightRooms = 64;
constexpr int kMaxDoorwayCorners = 8;
constexpr int kMaxCollisionTriangles = 3000;  // one part must fit the triangle cache
constexpr int kMaxBatchParts = 2048;          // plain parts of one room with one material
constexpr int kMaxCellNeighbours = 8;
constexpr int kMaxCells = 32767;              // neighbours are 16-bit indices
constexpr size_t kRoomNameSize = 64, kPartNameSize = 32, kLightNameSize = 32, kBreakerNameSize = 32,
                 kBreakerTextSize = 100, kSkyBoxNameSize = 128, kTextureNameSize = 64, kCellNameSize = 8;

constexpr int32_t kDoorwayReference = int32_t(0x80000000u);  // visible-set entry bit of a doorway
constexpr int32_t kPartFlagBrush = 0x20000;                  // render part drawing a hardware brush
constexpr int32_t kPartFlagsBatched = 0x40000 | 0x8000 | 0x2000 | kPartFlagBrush;  // none: the plain list
constexpr uint32_t kCellFloor = 0x040, kCellAir = 0x008, kCellType1 = 0x002, kCellType2 = 0x004,
                   kCellType4 = 0x200, kCellType5 = 0x400;
constexpr int kBreakerVersion = 6;
// The height an outdoor room's region in the BSP reaches, open to the sky.
constexpr float kSkyHeight = 4096.0f;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// Level-wide settings; the defaults are the portal set's own.
struct Header {
    float ambientLight = 0.25f;
    std::string skyBox;  // sky box model name; empty for none
    Vec3 sunDirection{-1, -1, -1};  // written normalised
    int32_t sunColour[3] = {0, 0, 0};
    int32_t fogEnabled = 1;
    int32_t fogColour[3] = {0, 0, 0};
    float fogNear = 0, fogFar = 255;
    int32_t volumetricFog = 0, fogParticleCount = 1000;
    float fogParticleSize = 40, fogParticleOpacity = 32;
    Vec3 fogDrift;
    int32_t waterEnabled = 0;
    float waterHeight = 0;
    int32_t waterColour[3] = {2, 136, 130};
    float waterOpacity = 0.75f;
    int32_t rubbishCount = 0;
    // The description lines of the sky box, sun, fog and water (0: none).
    int skyBoxLine = 0, sunLine = 0, fogLine = 0, waterLine = 0;
};

struct Material {
    std::string name;  // the description's handle, not written
    smb::Material record;
    int line = 0;
};

// Geometry of one part: quads or triangles in world coordinates (a brush's
// in its own frame).
struct Mesh {
    std::vector<smb::Vertex> vertices;
    std::vector<uint16_t> triangles;  // three indices per triangle
    smb::PacketKind kind = smb::PacketKind::DisplayList;
};

struct RenderPart {
    std::string name;
    int material = 0;  // index into Level::materials
    int32_t flags = 0;
    Mesh mesh;          // not for brush instances
    int brush = -1;     // index into Level::brushes: the part draws that brush
    Vec3 position;      // brush instances: where, and turned by orientation
    float orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows, body to world
    int line = 0;
};

struct CollisionPart {
    std::string name;
    int32_t groundType = 0, flags = 0;
    std::vector<Vec3> vertices;       // world coordinates
    std::vector<uint16_t> triangles;  // three indices per triangle
    int line = 0;
};

struct Room {
    std::string name;
    bool outdoors = false;
    bool hasWater = true;
    std::string texture;  // the room's second texture; empty for none
    bool originGiven = false;
    Vec3 origin;  // without originGiven: the centre of the room's geometry to whole units
    std::vector<RenderPart> renderParts;
    std::vector<CollisionPart> collisionParts;
    std::vector<int> connect;  // connected rooms besides those through doorways, both ways
    bool visibleGiven = false;
    std::vector<int32_t> visible;  // given visible set: room indices, doorways | kDoorwayReference
    int line = 0;
};

struct Doorway {
    std::string name;  // the description's handle, not written
    int roomA = -1, roomB = -1;
    std::vector<Vec3> corners;  // 1 to 8
    int line = 0;
};

struct Light {
    std::string name;
    Vec3 position, orientation;  // orientation: pitch, heading, bank
    float focalLength = 28, farDistance = 128, opacity = 0.25f;
    int32_t omni = 1, actorLightFlag = 0, lightsVertices = 1, reserved = 1, useMaterials = 0;
    int32_t colour = 0xFFFFFF;
    bool roomsGiven = false;
    std::vector<int> rooms;  // without roomsGiven: the rooms whose boxes its reach touches
    int line = 0;
};

struct BreakerPiece {
    int32_t type = 0;
    int renderPart = -1;  // index into the breaker room's render parts, -1 none
    int32_t stage = -1;
    bool hasCollision = false;
    CollisionPart collision;
    int line = 0;
};

struct Breaker {
    std::string name, breakEvent, breakSound;
    float strength = 100, reserved1 = 0, reserved2 = 50;
    int room = -1;
    bool originGiven = false;
    Vec3 origin;  // without originGiven: the room's origin
    std::vector<BreakerPiece> pieces;
    int line = 0;
};

struct Brush {
    std::string name;  // the description's handle, not written
    Mesh mesh;
    int line = 0;
};

struct PathCell {
    std::string id;    // the description's handle, not written
    std::string name;  // written, at most 7 characters
    Vec3 position;
    uint32_t flags = 0;
    std::vector<int> neighbours;  // indices into Level::cells
    int line = 0;
};

struct Level {
    Header header;
    std::vector<Material> materials;
    std::vector<Room> rooms;
    std::vector<Light> lights;
    std::vector<Doorway> doorways;
    std::vector<Breaker> breakers;
    std::vector<Brush> brushes;
    std::vector<PathCell> cells;
};

// What the writer derived, and where the blocks start, for tests.
struct Layout {
    size_t header = 4, materials = 0, rooms = 0, lights = 0, doorways = 0, breakers = 0, brushes = 0, bsp = 0,
           pathGraph = 0, meshData = 0;
    std::vector<size_t> roomRecords, doorwayRecords;
    std::vector<int> materialOrder;          // written position -> index in Level::materials
    std::vector<int> cellOrder;              // written position -> index in Level::cells
    std::vector<Vec3> roomOrigins;
    std::vector<Vec3> roomMin, roomMax;      // each room's box as the game computes it (min > max: empty)
    std::vector<std::vector<int>> connectedRooms, roomLights, lightRooms;
    std::vector<std::vector<int32_t>> visibleSets;
};

// The level file; false with the reason (and the description line of the
// part, room or other thing at fault) in error, and nothing in out.
bool writeLevel(const Level& level, std::vector<uint8_t>* out, std::string* error, Layout* layout = nullptr);

// Level description, one statement a line ('#' starts a comment). Names are
// single words, compared without regard to case; a statement may name
// things declared further down. GROUND is a ground type number (the
// surface's sounds), FLAGS words as the game reads them.
//
// Settings (each optional, the game's defaults otherwise):
//   ambient LEVEL                      ambient light, a fraction of full bright
//   skybox MODEL                       the sky box model's name ("sky.smf")
//   sun DX DY DZ R G B                 sun direction and colour (0..255)
//   fog R G B NEAR FAR | fog off       fog colour and distances
//   volumetricfog COUNT SIZE OPACITY DX DY DZ    fog particles and their drift
//   water HEIGHT R G B OPACITY         the level's water surface
//   rubbish COUNT                      ambient trash pieces, at most 250
//
// Things of the level:
//   material NAME TEXTURE|- [KEY=VALUE...]   keys as in the model descriptions
//                                            (blend, flags, clamp, columns, rows,
//                                            frame, rotate, scaleu, scalev,
//                                            scrollu, scrollv)
//   brush NAME [indexed] SHAPE         a hardware brush, in its own frame
//   room NAME [outdoors] [nowater] [texture=TEXTURE]
//   doorway NAME ROOM_A ROOM_B SHAPE   its corners: a quad's four or a box's eight
//   light NAME X Y Z [spot=PITCH,HEADING,BANK] [colour=RRGGBB] [far=D]
//         [focal=F] [opacity=O] [actor=0|1] [vertices=0|1] [materials=0|1]
//         [rooms=ROOM,ROOM...]         an omni light unless spot is given;
//                                      rooms: those its reach (far) touches
//   breaker NAME ROOM [strength=S]
//   cell ID X Y Z [floor] [air] [type1] [type2] [type4] [type5] [name=NAME]
//   link ID ID...                      the first cell and each other become
//                                      neighbours, both ways
//
// Statements of the room above them (up to the next room, breaker or other
// statement of the level):
//   origin X Y Z                       the room origin
//   connect ROOM...                    more connected rooms, both ways (two
//                                      outdoor rooms that connect see each other)
//   visible NAME...                    the potentially visible set: rooms and
//                                      doorways, instead of the derived one
//   render NAME MATERIAL [flags=N] [tile=T] [indexed] SHAPE
//   render NAME MATERIAL [flags=N] brush=BRUSH at=X,Y,Z [orient=P,H,B]
//   collision NAME GROUND [flags=N] SHAPE
//   solid NAME MATERIAL GROUND [tile=T] [indexed] SHAPE
//                                      a render and a collision part alike
// A render, collision or solid line naming a part the room already has adds
// its shape to that part.
//
// Statements of the breaker above them:
//   event TEXT...                      raised when it breaks (the rest of the line)
//   sound TEXT...                      played when it breaks
//   origin X Y Z                       origin of its collision geometry (the room's)
//   piece TYPE RENDERPART|- [stage=N]  a piece showing one of the room's render parts
//   collision NAME GROUND [flags=N] SHAPE    the last piece's collision geometry
//
// Shapes:
//   quad X Y Z  X Y Z  X Y Z  X Y Z    four corners, clockwise seen from the
//                                      front (the normal is (B - A) x (C - A))
//   box X0 Y0 Z0 X1 Y1 Z1              six faces, facing out
// tile=T maps a texture repeat to every T units of a face (default: the
// texture once across each face).
//
// The BSP comes from the rooms' boxes: splits along box faces until each
// region lies inside every box that reaches it; a region shared by rooms
// lists them smallest first. The potentially visible set of a room is every
// room and doorway reachable from it through doorways and outdoor links.
//
// False with "line N: why" in error.
bool parseLevelText(const std::string& text, Level* level, std::string* error);

// parseLevelText then writeLevel.
bool compileLevel(const std::string& text, std::vector<uint8_t>* out, std::string* error,
                  Layout* layout = nullptr);

}  // namespace level
