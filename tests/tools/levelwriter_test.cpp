// The level writer and makelevel: every written level is read back here
// block by block to its last byte; the capacities are tried at and one past
// their limits; the path cells' k-d order, the BSP (walked from the written
// nodes), the doorways' node images, the material order, the derived room
// lists and the packed collision parts are checked on small levels; and the
// demo level compiles into the file the demo disc carries.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/byteorder.h"
#include "tools/lib/levelwriter.h"

namespace {

// Returns an empty string when the file cannot be opened. Binary mode matters for the compiled
// level, which is compared byte for byte.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------------------
// The level file read back, block by block.

struct ReadCollision {
    std::string name;
    int triCount = 0, vertexCount = 0, groundType = 0, flags = 0;
    // Flat triples: x, y, z of vertex i start at 3 * i. The values are sixteenths of a unit from
    // the room's origin, so a world position is origin + value / 16.
    std::vector<int16_t> vertices;
    // Flat triples of vertex indices, one triple for each triangle.
    std::vector<uint16_t> triangles;
    float box[6] = {};
};

// Holds either of two kinds of part. With flag 0x20000 it is an instance of a brush, and brush,
// position and orientation are filled; without it the part has a mesh of its own, brush stays -1,
// and the box and the counts are filled.
struct ReadRenderPart {
    int material = 0, flags = 0, brush = -1;
    std::string name;
    float box[6] = {}, position[3] = {}, orientation[9] = {};
    int dataSize = 0, kind = 0, vertexCount = 0, triangleCount = 0;
};

struct ReadRoom {
    std::string name, texture;
    int outdoors = 0;
    std::vector<ReadRenderPart> parts;
    std::vector<ReadCollision> collisions;
    // Indices into the level's rooms and lights. In visible, an entry with the top bit set is a
    // doorway index instead of a room index.
    std::vector<int32_t> visible, lights, connected;
    float origin[3] = {};
};

struct ReadLight {
    std::string name;
    float position[3], orientation[3], focal, far, opacity;
    int omni, actor, colour, vertices, reserved, materials;
    std::vector<int32_t> rooms;
};

struct ReadDoorway {
    // Where the record starts in the file, kept so that a test can look at the raw bytes as well
    // as the decoded values.
    size_t offset = 0;
    int cornerCount = 0, roomA = -1, roomB = -1;
    float corners[8][3] = {};
};

struct ReadPiece {
    int type, renderPart, stage, hasCollision;
    // Filled only when hasCollision is not 0; the file has no collision block for the piece
    // otherwise.
    ReadCollision collision;
};

struct ReadBreaker {
    int version = 0, room = -1;
    std::string name, event, sound;
    float strength, reserved1, reserved2, box[6], origin[3];
    std::vector<ReadPiece> pieces;
};

// One record serves for two kinds of node. With room below 0 it is a split plane, and front and
// back are its children, -1 where there is nothing. With room at 0 or above it is a leaf naming
// that room, and nextLeaf leads to the next room at the same place, or is -1.
struct ReadNode {
    float normal[3], distance;
    int room, front, back, nextLeaf;
};

struct ReadCell {
    float p[3];
    // Indices into the written cell order, not the source order. Unused places at the end hold -1.
    int16_t neighbours[8];
    uint32_t flags;
    std::string name;
};

struct ReadLevel {
    int version = 0;
    float ambient = 0, sun[3] = {}, fogNear = 0, fogFar = 0;
    std::string skyBox;
    int fogEnabled = 0, fogColour[3] = {};
    // One byte for each of the 300 possible rooms, whatever the number of rooms in the level.
    std::vector<uint8_t> roomHasWater;
    std::vector<int> blendModes;
    std::vector<std::string> textures;
    std::vector<ReadRoom> rooms;
    std::vector<ReadLight> lights;
    std::vector<ReadDoorway> doorways;
    std::vector<ReadBreaker> breakers;
    int brushCount = 0;
    // -1 when no room has geometry, in which case there are no nodes.
    int bspRoot = -1;
    std::vector<ReadNode> nodes;
    std::vector<ReadCell> cells;
};

// A cursor over the file's bytes. Running past the end does not stop the reader: ok() turns false
// for good, the position jumps to the end, and zeros are handed out, so counts read from then on
// are 0. The vector is held by reference and has to outlive the cursor.
class CBytes {
public:
    explicit CBytes(const std::vector<uint8_t>& b) : b_(b) {}
    bool ok() const { return ok_; }
    size_t at() const { return at_; }
    const uint8_t* take(size_t n) {
        if (at_ + n > b_.size()) {
            ok_ = false;
            at_ = b_.size();
            // Larger than any single block whose bytes the reader looks at, the biggest being a
            // material of 356 bytes, so decoding after an overrun stays inside it.
            static const uint8_t zeros[512] = {};
            return zeros;
        }
        at_ += n;
        return b_.data() + at_ - n;
    }
    int32_t i32() { return int32_t(byteorder::readLE32(take(4))); }
    float f32() { return byteorder::readLEFloat(take(4)); }
    // Reads a field of n bytes and cuts it at the first zero; a field filled to its last byte
    // without a zero is taken whole.
    std::string name(size_t n) {
        const uint8_t* p = take(n);
        return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
    }
    std::vector<int32_t> list() {
        // A negative count is read as an empty list, since its conversion to size_t would
        // otherwise ask for an enormous vector.
        std::vector<int32_t> v(size_t(std::max(0, i32())));
        for (int32_t& x : v) x = i32();
        return v;
    }

private:
    const std::vector<uint8_t>& b_;
    size_t at_ = 0;
    bool ok_ = true;
};

ReadCollision readCollision(CBytes& in) {
    ReadCollision c;
    c.name = in.name(32);
    c.triCount = in.i32();
    c.vertexCount = in.i32();
    // The two arrays are present only when there are triangles; the ground type, flags and box
    // follow in either case. A box of 8 vertices and 12 triangles has 48 bytes of vertices and
    // then 72 bytes of indices.
    if (c.triCount > 0) {
        for (int i = 0; i < 3 * c.vertexCount; ++i) c.vertices.push_back(int16_t(byteorder::readLE16(in.take(2))));
        for (int i = 0; i < 3 * c.triCount; ++i) c.triangles.push_back(byteorder::readLE16(in.take(2)));
    }
    c.groundType = in.i32();
    c.flags = in.i32();
    for (float& f : c.box) f = in.f32();
    return c;
}

// Reads the whole file; fails the test unless every block reads and the
// file ends with the last room's last mesh.
void readLevel(const std::vector<uint8_t>& bytes, ReadLevel* L) {
    CBytes in(bytes);
    L->version = in.i32();
    L->ambient = in.f32();
    L->skyBox = in.name(128);
    for (float& f : L->sun) f = in.f32();
    in.take(12);
    L->fogEnabled = in.i32();
    for (int& c : L->fogColour) c = in.i32();
    L->fogNear = in.f32();
    L->fogFar = in.f32();
    // The fields read so far end at byte 184, and this skips to byte 236, where the water flags
    // start. With their 300 bytes and 4 more the header is 540 bytes long, as the assertion below
    // checks.
    in.take(236 - 184);
    const uint8_t* water = in.take(300);
    L->roomHasWater.assign(water, water + 300);
    in.take(4);
    ASSERT_EQ(in.at(), 540u);

    const int materials = in.i32();
    for (int i = 0; i < materials; ++i) {
        // A material is a block of fixed size: the blend mode is its first integer and the texture
        // name starts at byte 12.
        const uint8_t* m = in.take(356);
        L->blendModes.push_back(int32_t(byteorder::readLE32(m)));
        L->textures.push_back(reinterpret_cast<const char*>(m + 4 + 8));
    }
    const int rooms = in.i32();
    // The loops over counted blocks also stop when the cursor has overrun, so a wrong count ends
    // the reading early instead of piling up empty records. The assertions at the end then report
    // it.
    for (int r = 0; r < rooms && in.ok(); ++r) {
        ReadRoom room;
        room.name = in.name(64);
        room.outdoors = in.i32();
        in.i32();
        room.texture = reinterpret_cast<const char*>(in.take(72) + 8);
        // Both counts stand before the first part. The two reads happen from left to right because
        // each declarator is complete before the next one starts.
        const int parts = in.i32(), collisions = in.i32();
        for (int i = 0; i < parts && in.ok(); ++i) {
            ReadRenderPart p;
            p.material = in.i32();
            p.name = in.name(32);
            p.flags = in.i32();
            // The flag decides the layout of the rest of the record, so it has to be tested before
            // anything more is read.
            if (p.flags & 0x20000) {
                p.brush = in.i32();
                for (float& f : p.position) f = in.f32();
                for (float& f : p.orientation) f = in.f32();
            } else {
                EXPECT_EQ(in.i32(), 2) << "mesh version of " << p.name;
                for (float& f : p.box) f = in.f32();
                EXPECT_EQ(in.i32(), 2) << "packet version of " << p.name;
                // Only the size is here. The mesh data itself comes at the very end of the file,
                // so dataSize is kept for the last loop.
                p.dataSize = in.i32();
                p.kind = in.i32();
                p.vertexCount = in.i32();
                p.triangleCount = in.i32();
                in.i32();
            }
            room.parts.push_back(p);
        }
        for (int i = 0; i < collisions && in.ok(); ++i) room.collisions.push_back(readCollision(in));
        room.visible = in.list();
        room.lights = in.list();
        room.connected = in.list();
        in.i32();
        in.i32();
        for (float& f : room.origin) f = in.f32();
        L->rooms.push_back(room);
    }
    const int lights = in.i32();
    for (int i = 0; i < lights && in.ok(); ++i) {
        ReadLight l;
        l.name = in.name(32);
        for (float& f : l.position) f = in.f32();
        for (float& f : l.orientation) f = in.f32();
        l.focal = in.f32();
        l.omni = in.i32();
        l.actor = in.i32();
        l.colour = in.i32();
        l.far = in.f32();
        l.vertices = in.i32();
        l.reserved = in.i32();
        l.materials = in.i32();
        l.opacity = in.f32();
        l.rooms = in.list();
        L->lights.push_back(l);
    }
    const int doorways = in.i32();
    for (int i = 0; i < doorways && in.ok(); ++i) {
        ReadDoorway d;
        // Taken before the image is read, so that it is the start of the record and not its end.
        d.offset = in.at();
        const uint8_t* image = in.take(284);
        // The image is big-endian, unlike the rest of the file. The corner count is at byte 84 and
        // the eight corners of twelve bytes fill bytes 88 to 183. The two room indices after the
        // image are little-endian again.
        d.cornerCount = int32_t(byteorder::readBE32(image + 84));
        for (int k = 0; k < 8; ++k)
            for (int a = 0; a < 3; ++a) d.corners[k][a] = byteorder::readBEFloat(image + 88 + 12 * k + 4 * a);
        d.roomA = in.i32();
        d.roomB = in.i32();
        L->doorways.push_back(d);
    }
    const int breakers = in.i32();
    for (int i = 0; i < breakers && in.ok(); ++i) {
        ReadBreaker b;
        b.version = in.i32();
        b.name = in.name(32);
        b.strength = in.f32();
        b.reserved1 = in.f32();
        b.reserved2 = in.f32();
        b.event = in.name(100);
        b.sound = in.name(100);
        b.room = in.i32();
        for (float& f : b.box) f = in.f32();
        for (float& f : b.origin) f = in.f32();
        const int pieces = in.i32();
        for (int k = 0; k < pieces && in.ok(); ++k) {
            ReadPiece p;
            p.type = in.i32();
            p.renderPart = in.i32();
            p.stage = in.i32();
            p.hasCollision = in.i32();
            if (p.hasCollision) p.collision = readCollision(in);
            b.pieces.push_back(p);
        }
        L->breakers.push_back(b);
    }
    L->brushCount = in.i32();
    for (int i = 0; i < L->brushCount && in.ok(); ++i) {
        EXPECT_EQ(in.i32(), 2);
        // The same header as a render part's mesh, read without keeping it: box and packet
        // version, then the data size, then four integers. A brush's data follows its header at
        // once, while a render part's waits until the end of the file.
        in.take(24 + 4);
        const int size = in.i32();
        in.take(16);
        in.take(size_t(std::max(0, size)));
    }
    const int nodes = in.i32();
    L->bspRoot = in.i32();
    for (int i = 0; i < nodes && in.ok(); ++i) {
        ReadNode n;
        for (float& f : n.normal) f = in.f32();
        n.distance = in.f32();
        n.room = in.i32();
        n.front = in.i32();
        n.back = in.i32();
        n.nextLeaf = in.i32();
        L->nodes.push_back(n);
    }
    const int cells = in.i32();
    for (int i = 0; i < cells && in.ok(); ++i) {
        ReadCell c;
        for (float& f : c.p) f = in.f32();
        for (int16_t& n : c.neighbours) n = int16_t(byteorder::readLE16(in.take(2)));
        c.flags = uint32_t(in.i32());
        c.name = in.name(8);
        L->cells.push_back(c);
    }
    // The meshes follow in the order of the rooms and of the parts within them, without any
    // header. Brush instances have none and are passed over; counting one in would shift all that
    // follow.
    for (const ReadRoom& room : L->rooms)
        for (const ReadRenderPart& p : room.parts)
            if (p.brush < 0) in.take(size_t(std::max(0, p.dataSize)));
    // This check must come first: an overrun leaves the cursor at the end of the file, so the
    // position check below would pass on its own.
    ASSERT_TRUE(in.ok()) << "the file ends inside a block";
    ASSERT_EQ(in.at(), bytes.size()) << "bytes after the last mesh";
}

// A fatal failure in here returns to the caller, not out of the test. Callers therefore wrap the
// call in ASSERT_NO_FATAL_FAILURE, so that they do not go on with a half-read level.
void compileAndRead(const std::string& text, std::vector<uint8_t>* bytes, ReadLevel* L,
                    level::Layout* layout = nullptr) {
    std::string error;
    ASSERT_TRUE(level::compileLevel(text, bytes, &error, layout)) << error;
    readLevel(*bytes, L);
}

// The rooms of the chain of leaves a point descends to, walking the written
// BSP as the game does: front when normal times point is at least distance.
std::vector<int> roomsAt(const ReadLevel& L, float x, float y, float z) {
    std::vector<int> rooms;
    int node = L.bspRoot;
    // Goes down from split to split until a leaf, or until a child of -1, which means the point is
    // in no room. A point exactly on a plane goes to the front. The size test keeps a bad index
    // from reading past the nodes.
    while (node >= 0 && size_t(node) < L.nodes.size() && L.nodes[node].room < 0) {
        const ReadNode& n = L.nodes[node];
        node = n.normal[0] * x + n.normal[1] * y + n.normal[2] * z >= n.distance ? n.front : n.back;
    }
    // The limit stops a chain that loops. It is above the 300 rooms a level can have, so it does
    // not cut short a chain that names each room once.
    for (int guard = 0; node >= 0 && size_t(node) < L.nodes.size() && guard < 400; ++guard) {
        rooms.push_back(L.nodes[node].room);
        node = L.nodes[node].nextLeaf;
    }
    return rooms;
}

// The first room of that chain (the one the game names), -1 outside.
int roomAt(const ReadLevel& L, float x, float y, float z) {
    // The chain runs from the smallest room to the largest, as checkBsp verifies, so its first
    // entry is the innermost room: the kiosk and not the yard around it.
    const std::vector<int> rooms = roomsAt(L, x, y, z);
    return rooms.empty() ? -1 : rooms.front();
}

// ---------------------------------------------------------------------------
// Capacities: each row builds a level with n of the counted thing; at the
// limit it compiles (unless something else binds first), one past it is
// refused naming the line of the thing at fault and the limit.

struct CapacityCase {
    const char* what;
    int limit;
    // False only for the doorways of one room: a hub with 24 doorways to 24 rooms already has more
    // than the 20 graph neighbours allowed, so no such level compiles.
    bool compilesAtLimit;
    // Has to occur somewhere in the error; the line number is checked apart from it.
    const char* limitText;
    // The source with n of the thing, and the line the error names.
    std::function<std::pair<std::string, int>(int n)> make;
};

std::string name(const char* prefix, int i) { return prefix + std::to_string(i); }

// A room of its own with a floor at x = 4 i, so that rooms do not overlap.
std::string floorRoom(int i) {
    const float x = 4.0f * float(i);
    std::ostringstream s;
    s << "room r" << i << "\n    collision f 2 box " << x << " 0 0 " << x + 1 << " 1 1\n";
    return s.str();
}

// Built once, on the first call. The line each function returns is the one expected in the error
// for the n it was given, so it only matters for the row's run past the limit.
const std::vector<CapacityCase>& capacityCases() {
    static const std::vector<CapacityCase> cases = {
        {"materials", 400, true, "at most 400 materials", [](int n) {
             std::string t;
             for (int i = 0; i < n; ++i) t += "material " + name("m", i) + " -\n";
             return std::make_pair(t, n);
         }},
        {"rooms", 300, true, "at most 300 rooms", [](int n) {
             std::string t;
             for (int i = 0; i < n; ++i) t += floorRoom(i);
             return std::make_pair(t, 2 * n - 1);
         }},
        {"adjacent doorways", 24, false, "at most 24 doorways", [](int n) {
             // One line for the hub, n for the rooms and n for the doorways, so the doorway that
             // is one too many is the last line, 2n + 1.
             std::string t = "room hub\n";
             for (int i = 0; i < n; ++i) t += "room " + name("r", i) + "\n";
             for (int i = 0; i < n; ++i) t += "doorway " + name("d", i) + " hub " + name("r", i) + " quad 0 0 0 1 0 0 1 1 0 0 1 0\n";
             return std::make_pair(t, 2 * n + 1);
         }},
        {"graph neighbours", 20, true, "at most 20", [](int n) {
             std::string t = "room hub outdoors\nroom out outdoors\n    connect hub\n";
             for (int i = 0; i + 1 < n; ++i) t += "room " + name("r", i) + "\n";
             // n - 1 doorways, and the outdoor room next door.
             for (int i = 0; i + 1 < n; ++i) t += "doorway " + name("d", i) + " hub " + name("r", i) + " quad 0 0 0 1 0 0 1 1 0 0 1 0\n";
             return std::make_pair(t, 1);
         }},
        {"connected rooms", 32, true, "at most 32", [](int n) {
             // The error names the line of the room that has the connections, not the connect line
             // that was one too many.
             std::string t = "room hub\n";
             for (int i = 0; i < n; ++i) t += "    connect " + name("r", i) + "\n";
             for (int i = 0; i < n; ++i) t += "room " + name("r", i) + "\n";
             return std::make_pair(t, 1);
         }},
        {"visible set", 200, true, "at most 200", [](int n) {
             std::string t = "room hub\n    visible";
             for (int i = 0; i < n; ++i) t += " " + name("r", i);
             t += "\n";
             for (int i = 0; i < n; ++i) t += "room " + name("r", i) + "\n";
             return std::make_pair(t, 1);
         }},
        {"derived visible set", 200, true, "at most 200", [](int n) {
             // A chain of rooms joined by doorways (and for an odd n a
             // doorway from the last room to itself): the first room sees
             // the others and every doorway, n in all.
             std::string t;
             // With n = 200 there are 101 rooms and 100 doorways, so the first room sees 100 other
             // rooms and 100 doorways. With 201 the division gives the same 101 rooms, and the
             // extra doorway makes the difference.
             const int rooms = n / 2 + 1;
             for (int i = 0; i < rooms; ++i) t += "room " + name("r", i) + "\n";
             for (int i = 0; i + 1 < rooms; ++i)
                 t += "doorway " + name("d", i) + " " + name("r", i) + " " + name("r", i + 1) + " quad 0 0 0 1 0 0 1 1 0 0 1 0\n";
             if (n % 2) t += "doorway self " + name("r", rooms - 1) + " " + name("r", rooms - 1) + " quad 0 0 0 1 0 0 1 1 0 0 1 0\n";
             return std::make_pair(t, 1);
         }},
        {"room lights", 128, true, "at most 128 lights", [](int n) {
             std::string t = "room hub\n";
             for (int i = 0; i < n; ++i) t += "light " + name("l", i) + " 0 0 0 rooms=hub\n";
             return std::make_pair(t, n + 1);
         }},
        {"light rooms", 64, true, "at most 64", [](int n) {
             // The light names its rooms itself here and the limit falls on the light, on line n +
             // 1. The row after next reaches the same limit through the light's distance.
             std::string t, rooms;
             for (int i = 0; i < n; ++i) {
                 t += "room " + name("r", i) + "\n";
                 rooms += (i ? "," : "") + name("r", i);
             }
             t += "light l 0 0 0 rooms=" + rooms + "\n";
             return std::make_pair(t, n + 1);
         }},
        {"derived light rooms", 64, true, "at most 64", [](int n) {
             std::string t;
             for (int i = 0; i < n; ++i) t += floorRoom(i);
             // The distance is far more than the chain of rooms is long; the 65th floor ends at x
             // = 257. All the rooms are therefore within reach without being named.
             t += "light l 0 0 0 far=10000\n";
             return std::make_pair(t, 2 * n + 1);
         }},
        {"collision triangles", 3000, true, "at most 3000", [](int n) {
             std::string t = "room a\n";
             for (int i = 0; i < n / 2; ++i)
                 t += "    collision c 2 quad 0 0 " + std::to_string(i) + "  1 0 " + std::to_string(i) + "  1 1 " +
                      std::to_string(i) + "  0 1 " + std::to_string(i) + "\n";
             return std::make_pair(t, 2);
         }},
        {"plain parts of one material in a room", 2048, true, "at most 2048", [](int n) {
             std::string t = "material m -\nroom a\n";
             for (int i = 0; i < n; ++i) t += "    render " + name("p", i) + " m quad 0 0 0 1 0 0 1 1 0 0 1 0\n";
             return std::make_pair(t, n + 2);
         }},
        {"cell neighbours", 8, true, "at most 8", [](int n) {
             std::string t = "cell hub 0 0 0 floor\n", link = "link hub";
             for (int i = 0; i < n; ++i) {
                 t += "cell " + name("c", i) + " " + std::to_string(i + 1) + " 0 0 floor\n";
                 link += " " + name("c", i);
             }
             return std::make_pair(t + link + "\n", 1);
         }},
        {"cells", 32767, true, "at most 32767 cells", [](int n) {
             // Neighbours are 16-bit indices.
             std::string t;
             // Lays the cells out on a grid 181 wide, so that no two share a position. At the
             // limit the last index is 32766, which a signed 16-bit neighbour can hold beside the
             // -1 for none.
             for (int i = 0; i < n; ++i)
                 t += "cell " + name("c", i) + " " + std::to_string(i % 181) + " 0 " + std::to_string(i / 181) + "\n";
             return std::make_pair(t, n);
         }},
        {"cell name", 7, true, "longer than 7 characters", [](int n) {
             // The limits on names are one less than the fields they are written to, which leaves
             // a byte for the terminator: 7 characters in 8 bytes here, 63 in 64 for a room, 99 in
             // 100 for an event.
             return std::make_pair("cell c 0 0 0 name=" + std::string(size_t(n), 'n') + "\n", 1);
         }},
        {"room name", 63, true, "longer than 63 characters", [](int n) {
             return std::make_pair("\nroom " + std::string(size_t(n), 'r') + "\n", 2);
         }},
        {"render part name", 31, true, "longer than 31 characters", [](int n) {
             return std::make_pair("material m -\nroom a\n    render " + std::string(size_t(n), 'p') +
                                       " m box 0 0 0 1 1 1\n",
                                   3);
         }},
        {"light name", 31, true, "longer than 31 characters", [](int n) {
             return std::make_pair("light " + std::string(size_t(n), 'l') + " 0 0 0\n", 1);
         }},
        {"breaker event", 99, true, "longer than 99 characters", [](int n) {
             return std::make_pair("material m -\nroom a\n    render p m box 0 0 0 1 1 1\nbreaker b a\n    event " +
                                       std::string(size_t(n), 'e') + "\n    piece 1 p\n",
                                   4);
         }},
        {"sky box name", 127, true, "longer than 127 characters", [](int n) {
             return std::make_pair("skybox " + std::string(size_t(n), 's') + "\n", 1);
         }},
        {"texture name", 63, true, "longer than 63 characters", [](int n) {
             return std::make_pair("material m " + std::string(size_t(n), 't') + "\n", 1);
         }},
        {"rubbish pieces", 250, true, "at most 250", [](int n) {
             // The count is given as a number instead of by repeating lines, so there is one line
             // whatever n is.
             return std::make_pair("rubbish " + std::to_string(n) + "\n", 1);
         }},
    };
    return cases;
}

TEST(LevelWriter, EveryCapacityHoldsAtItsLimitAndRefusesOneMore) {
    for (const CapacityCase& c : capacityCases()) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        std::string error;
        if (c.compilesAtLimit) {
            // The level at the limit is not only compiled but read back to its last byte, so a
            // count that the compiler accepts and writes wrongly fails too.
            const auto [text, line] = c.make(c.limit);
            ReadLevel L;
            ASSERT_NO_FATAL_FAILURE(compileAndRead(text, &bytes, &L));
        }
        // The collision case counts triangles in pairs.
        const int over = std::string(c.what) == "collision triangles" ? c.limit + 2 : c.limit + 1;
        // The text is made anew for the larger count, because the expected line depends on it. For
        // the collision row that count is two more, as one more would halve back to the same
        // number of quads.
        const auto [text, line] = c.make(over);
        EXPECT_FALSE(level::compileLevel(text, &bytes, &error));
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // message begins with the line.
        EXPECT_EQ(error.rfind("line " + std::to_string(line) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.limitText), std::string::npos) << error;
    }
}

TEST(LevelWriter, CollisionVerticesFitTwoThousandAndFortyEightUnitsFromTheOrigin) {
    // Packed in sixteenths into 16 bits: 2047.9375 on the high side and
    // 2048 on the low side fit; a sixteenth more does not.
    const auto source = [](const char* x0, const char* x1) {
        // The origin is given, so that it is not derived from the geometry. Otherwise the box
        // would be measured from its own centre and its corners would not reach the limits.
        return std::string("room a\n    origin 0 0 0\n    collision c 2 box ") + x0 + " 0 0 " + x1 + " 1 1\n";
    };
    std::vector<uint8_t> bytes;
    ReadLevel L;
    ASSERT_NO_FATAL_FAILURE(compileAndRead(source("-2048", "2047.9375"), &bytes, &L));
    const std::vector<int16_t>& v = L.rooms[0].collisions[0].vertices;
    // -2048 * 16 is -32768 and 2047.9375 * 16 is 32767, the two ends of a signed 16-bit value.
    EXPECT_EQ(*std::min_element(v.begin(), v.end()), -32768);
    EXPECT_EQ(*std::max_element(v.begin(), v.end()), 32767);
    std::string error;
    // One sixteenth further gives -32769 and 32768, each just outside 16 bits. The other side is 0
    // in both, so only the side under test can be at fault.
    for (const auto& [x0, x1] : {std::make_pair("-2048.0625", "0"), std::make_pair("0", "2048")}) {
        EXPECT_FALSE(level::compileLevel(source(x0, x1), &bytes, &error)) << x0 << " " << x1;
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
        EXPECT_NE(error.find("2047.9375"), std::string::npos) << error;
    }
}

// ---------------------------------------------------------------------------
// Bad lines and unknown names.

TEST(LevelWriter, RefusesBadLinesAndUnknownNamesWithTheirLine) {
    const std::string room = "material m -\nroom a\n";  // lines 1 and 2
    const struct {
        std::string text, error;
    } cases[] = {
        {"bogus 1\n", "line 1: unknown statement: bogus"},
        {"# a comment\n\nambient\n", "line 3: ambient LEVEL"},
        {"ambient 0.5\nambient 0.4\n", "line 2: ambient is given twice"},
        {"ambient 0.5 0.4\n", "line 1: unexpected 0.4"},
        {"ambient 1e99\n", "line 1: ambient LEVEL"},
        {"fog 1 2 3 4\n", "line 1: fog R G B NEAR FAR, or fog off"},
        {"fog 300 0 0 1 2\n", "line 1: a colour channel is outside 0..255"},
        {"fog 0 0 0 9 2\n", "line 1: fog FAR is nearer than NEAR"},
        {"sun 0 0 0 1 1 1\n", "line 1: the sun direction is zero"},
        {"material m - blend=x\n", "line 1: bad number: blend=x"},
        {"material m - shiny=1\n", "line 1: unknown material key: shiny"},
        {"render p m box 0 0 0 1 1 1\n", "line 1: render outside a room"},
        {"piece 1 p\n", "line 1: piece outside a breaker"},
        {"origin 0 0 0\n", "line 1: origin outside a room or breaker"},
        {room + "material n -\nrender p m box 0 0 0 1 1 1\n", "line 4: render outside a room"},
        {room + "    render p nomat box 0 0 0 1 1 1\n", "line 3: unknown material: nomat"},
        {room + "    render p m box 0 0 0 1 1\n", "line 3: box needs six numbers"},
        {room + "    render p m box 1 0 0 0 1 1\n", "line 3: box needs X0 < X1, Y0 < Y1 and Z0 < Z1"},
        {room + "    render p m quad 0 0 0 1 1 1 2 2 2 3 3 3\n", "line 3: the quad has no area"},
        {room + "    render p m sphere 1\n", "line 3: unknown option: sphere"},
        {room + "    render p m tile=0 box 0 0 0 1 1 1\n", "line 3: tile takes a size above 0"},
        {room + "    render p m box 0 0 0 1 1 1 extra\n", "line 3: unexpected extra"},
        {room + "    render p m box 0 0 0 1 1 1\nmaterial n -\nroom b\n    render x n box 0 0 0 1 1 1\n"
                "room c\n    render y m box 0 0 0 1 1 1\n    render y n box 0 0 0 1 1 1\n",
         "line 9: render part y is already given with another material, flags or kind"},
        {room + "    collision c soft box 0 0 0 1 1 1\n", "line 3: collision NAME GROUND [flags=N] SHAPE"},
        {room + "    render p m brush=nobrush at=0,0,0\n", "line 3: unknown brush: nobrush"},
        {"brush b box 0 0 0 1 1 1\n" + room + "    render p m brush=b\n",
         "line 4: render NAME MATERIAL [flags=N] brush=BRUSH at=X,Y,Z [orient=P,H,B]"},
        {room + "    render p m brush=b at=0,0\nbrush b box 0 0 0 1 1 1\n", "line 3: at=X,Y,Z"},
        {room + "    connect nowhere\n", "line 3: unknown room: nowhere"},
        {room + "    visible nowhere\n", "line 3: unknown room or doorway: nowhere"},
        {"room a\nroom a\n", "line 2: room a is already declared at line 1"},
        {"room a\nroom A\n", "line 2: room A is already declared at line 1"},
        {"room a\ndoorway a a a quad 0 0 0 1 0 0 1 1 0 0 1 0\n", "line 2: a is both a room and a doorway"},
        {"room a\nroom b flat\n", "line 2: unknown room option: flat"},
        {"room a\ndoorway d a b quad 0 0 0 1 0 0 1 1 0 0 1 0\n", "line 2: unknown room: b"},
        {"room a\ndoorway d a a tri 0 0 0\n", "line 2: unknown shape: tri"},
        {"light l 0 0 0 colour=12345\n", "line 1: colour=RRGGBB"},
        {"light l 0 0 0 far=0\n", "line 1: a light's far distance must be above 0"},
        {"light l 0 0 0 rooms=hall\n", "line 1: unknown room: hall"},
        {"light l 0 0\n", "line 1: light NAME X Y Z [OPTIONS]"},
        {"breaker b nowhere\n", "line 1: unknown room: nowhere"},
        {room + "breaker b a strength=-1\n", "line 3: strength takes a number above 0"},
        {room + "    render p m box 0 0 0 1 1 1\nbreaker b a\n    piece 1 nope\n",
         "line 5: unknown render part of room a: nope"},
        {room + "    render p m box 0 0 0 1 1 1\nbreaker b a\n    piece 7 p\n",
         "line 5: breaker 'b': a piece's type is 7, not 0 to 6"},
        {room + "    render p m box 0 0 0 1 1 1\nbreaker b a\n    piece 2 p\n",
         "line 5: breaker 'b': a piece of type 2 needs a stage of 1 or more"},
        {room + "breaker b a\n    collision c 2 box 0 0 0 1 1 1\n",
         "line 4: collision before the breaker's first piece"},
        {room + "breaker b a\n    piece 1 -\n", "line 3: breaker 'b' has no piece with geometry"},
        {"cell c 0 0 0 floor\nlink c d\n", "line 2: unknown cell: d"},
        {"cell c 0 0 0 floor\nlink c c\n", "line 2: cell c is linked to itself"},
        {"cell c 0 0 0 wet\n", "line 1: unknown cell option: wet"},
        {"cell c 0 0 0\ncell c 1 1 1\n", "line 2: cell c is already declared at line 1"},
    };
    for (const auto& c : cases) {
        // Filled with known bytes, so that the last check can tell whether a refused source left
        // the caller's output as it was.
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string error;
        EXPECT_FALSE(level::compileLevel(c.text, &bytes, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3})) << c.text;
    }
}

TEST(MakeLevel, RefusesABadSourceWithItsLineAndWritesNothing) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("makelevel-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream bad(dir / "bad.txt");
        bad << "room a\n    render p nomat box 0 0 0 1 1 1\n";
    }
    const std::string tool = std::string(QUILLOR_BINARY_DIR) + "/tools/makelevel ";
    const std::string command = tool + (dir / "bad.txt").string() + " " + (dir / "bad.bst").string() + " 2>" +
                                (dir / "err.txt").string();
    // The exit status tells the two failures apart: 1 for a source that does not compile, 2 for a
    // command line with too few arguments. The message repeats the source path as it was given.
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(readFile((dir / "err.txt").string()),
              "makelevel: " + (dir / "bad.txt").string() + ": line 2: unknown material: nomat\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.bst"));
    status = std::system((tool + "only-one 2>/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------
// Path cells.

TEST(LevelWriter, WritesPathCellsInBalancedKdOrderWithTheirNeighboursRenumbered) {
    // 45 cells on a coarse lattice (many equal coordinates), each linked to
    // a few others; cell c0 has the full eight.
    std::string text;
    std::vector<std::set<std::string>> links(45);
    uint32_t seed = 12345;
    // A generator with a fixed seed, so the lattice and the links are the same on each run.
    // Unsigned overflow wraps by definition, and the shift uses the upper 16 bits.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 45; ++i) {
        // There are 105 possible places for 45 cells and only 7, 3 and 5 values on the axes, so
        // many cells tie on a coordinate, which is the hard case for the median split.
        const int x = int(next() % 7), y = int(next() % 3), z = int(next() % 5);
        // The source number goes into the written name, which is how a cell is recognised after
        // sorting. Cells whose number divides by three get other flags than the rest, so a mix-up
        // of flags shows as well.
        text += "cell c" + std::to_string(i) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(z) + (i % 3 ? " floor" : " air type4") + " name=c" + std::to_string(i) + "\n";
    }
    // Adds a link to the source and to the expected sets on both sides, since one link line joins
    // both cells. A cell linked to itself, a repeated pair, or a cell that has eight neighbours
    // already is skipped, so the source stays valid.
    auto link = [&](int a, int b) {
        if (a == b || links[a].size() >= 8 || links[b].size() >= 8 || links[a].count("c" + std::to_string(b))) return;
        text += "link c" + std::to_string(a) + " c" + std::to_string(b) + "\n";
        links[a].insert("c" + std::to_string(b));
        links[b].insert("c" + std::to_string(a));
    };
    // Cell c0 gets its eight links before the random ones, which then pass over it because it is
    // full.
    for (int k = 1; k <= 8; ++k) link(0, k);
    for (int i = 9; i < 45; ++i) link(i, int(next() % 45));
    ASSERT_EQ(links[0].size(), 8u);

    std::vector<uint8_t> bytes;
    ReadLevel L;
    level::Layout layout;
    ASSERT_NO_FATAL_FAILURE(compileAndRead(text, &bytes, &L, &layout));
    ASSERT_EQ(L.cells.size(), 45u);

    // The k-d property of every range, down from the whole array.
    std::function<void(int, int, int)> check = [&](int lo, int hi, int axis) {
        if (lo > hi) return;
        // The tree has no stored child links: the middle of a range is its root and the halves are
        // its subtrees. For 0 to 44 the root is cell 22, split on x; the left half, 0 to 21, has
        // its root at 10, split on y. Equal coordinates may fall on either side, hence LE and GE.
        const int mid = (lo + hi) / 2;
        for (int i = lo; i <= hi; ++i) {
            if (i < mid) {
                EXPECT_LE(L.cells[i].p[axis], L.cells[mid].p[axis]) << i << " below " << mid;
            } else if (i > mid) {
                EXPECT_GE(L.cells[i].p[axis], L.cells[mid].p[axis]) << i << " above " << mid;
            }
        }
        check(lo, mid - 1, (axis + 1) % 3);
        check(mid + 1, hi, (axis + 1) % 3);
    };
    check(0, 44, 0);

    // Each written cell is its source cell, with the same neighbours by name.
    std::set<std::string> names;
    for (const ReadCell& c : L.cells) {
        names.insert(c.name);
        // Recovers the source number, "c12" giving 12, so that flags and links can be compared
        // although the cells have moved.
        const int src = std::stoi(c.name.substr(1));
        EXPECT_EQ(c.flags, src % 3 ? 0x40u : 0x208u) << c.name;
        std::set<std::string> neighbours;
        int count = 0;
        // The neighbours in use come first. The loop stops at the first -1, and the one after it
        // requires that nothing follows the gap.
        while (count < 8 && c.neighbours[count] >= 0) {
            ASSERT_LT(c.neighbours[count], 45);
            neighbours.insert(L.cells[c.neighbours[count]].name);
            ++count;
        }
        for (int k = count; k < 8; ++k) EXPECT_EQ(c.neighbours[k], -1) << c.name;
        // Compared by name, because the indices were renumbered with the sorting; an index still
        // in source order would lead to a cell with another name.
        EXPECT_EQ(neighbours, links[src]) << c.name;
    }
    // Each name appears once, so no cell was dropped or written twice.
    EXPECT_EQ(names.size(), 45u);
}

// ---------------------------------------------------------------------------
// The BSP.

// Rooms of awkward shapes: a courtyard holding a kiosk, two halls sharing
// a wall, a shed touching a hall only along an edge, a tower apart, and a
// room with no geometry.
const char* const kBspLevel = R"(
room yard outdoors
    collision ground 2 box -20 -1 -20  20 0 20
    collision sky 2 box -20 30 -20  20 31 20
room kiosk
    collision k 2 box -2 0 -2  2 3 2
room west
    collision w 2 box -40 0 -10  -20 8 10
room west2
    collision w 2 box -60 0 -10  -40 8 10
room shed
    collision s 2 box -70 8 10  -60 12 14
room tower
    origin 100 0 100
    collision t 2 box 90 0 90  110 50 110
room empty
)";

// Both ends belong to the box, so a point on the wall shared by two rooms is in both.
struct RoomBox {
    float min[3], max[3];
};

// The box at index r must be that of room r. A room without geometry can be left out only if it
// comes after the others, or the indices would no longer agree.
void checkBsp(const ReadLevel& L, const std::vector<RoomBox>& boxes) {
    // A tree in the written order: children after their parents, every
    // node reached once from the root.
    ASSERT_GE(L.bspRoot, 0);
    // Counts visits to each node. A count of 0 is a node the tree does not use, and 2 or more is
    // one reached along two ways.
    std::vector<int> reached(L.nodes.size(), 0);
    std::function<void(int)> visit = [&](int n) {
        ASSERT_LT(size_t(n), L.nodes.size());
        ++reached[n];
        const ReadNode& node = L.nodes[n];
        // A leaf has no children, but it can be followed by the leaves of other rooms that cover
        // the same place. Those are nodes too and are counted on the way.
        if (node.room >= 0) {
            EXPECT_EQ(node.front, -1);
            EXPECT_EQ(node.back, -1);
            if (node.nextLeaf >= 0) {
                EXPECT_GT(node.nextLeaf, n);
                visit(node.nextLeaf);
            }
            return;
        }
        for (int child : {node.front, node.back})
            if (child >= 0) {
                EXPECT_GT(child, n) << "child " << child << " of node " << n;
                visit(child);
            }
    };
    visit(L.bspRoot);
    for (size_t i = 0; i < reached.size(); ++i) EXPECT_EQ(reached[i], 1) << "node " << i;

    // On a lattice over the level (box faces included), each point
    // descends to exactly the rooms whose boxes hold it, the smallest first.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const RoomBox& b : boxes)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], b.min[a]);
            hi[a] = std::max(hi[a], b.max[a]);
        }
    // The sample coordinates of each axis: both faces of each box, a quarter unit to either side
    // of them, the middle of each box, and a place 5 units beyond the level at both ends. For a
    // face at 20 that is 19.75, 20 and 20.25, so a plane set slightly off or a wrong side for a
    // point on the plane is found.
    std::vector<float> values[3];
    for (int a = 0; a < 3; ++a) {
        for (const RoomBox& b : boxes) {
            for (float v : {b.min[a], b.max[a]}) {
                values[a].push_back(v);
                values[a].push_back(v - 0.25f);
                values[a].push_back(v + 0.25f);
            }
            values[a].push_back(0.5f * (b.min[a] + b.max[a]));
        }
        values[a].push_back(lo[a] - 5);
        values[a].push_back(hi[a] + 5);
        // Rooms that share walls give the same values several times. Dropping these keeps the
        // number of points down, which grows with the product of the three lists.
        std::sort(values[a].begin(), values[a].end());
        values[a].erase(std::unique(values[a].begin(), values[a].end()), values[a].end());
    }
    int inside = 0;
    for (float x : values[0])
        for (float y : values[1])
            for (float z : values[2]) {
                std::vector<int> expected;
                for (size_t r = 0; r < boxes.size(); ++r) {
                    const RoomBox& b = boxes[r];
                    if (x >= b.min[0] && x <= b.max[0] && y >= b.min[1] && y <= b.max[1] && z >= b.min[2] &&
                        z <= b.max[2])
                        expected.push_back(int(r));
                }
                // The order of the chain is checked first, by volume, with equal volumes in either
                // order. Only then is it sorted by room number, the order in which expected was
                // built, to compare the sets.
                std::vector<int> got = roomsAt(L, x, y, z);
                if (!expected.empty()) ++inside;
                auto volume = [&](int r) {
                    const RoomBox& b = boxes[r];
                    return (b.max[0] - b.min[0]) * (b.max[1] - b.min[1]) * (b.max[2] - b.min[2]);
                };
                for (size_t k = 1; k < got.size(); ++k)
                    EXPECT_LE(volume(got[k - 1]), volume(got[k])) << x << " " << y << " " << z;
                std::sort(got.begin(), got.end());
                // Fatal, so that a wrong tree reports its first bad point and not thousands.
                ASSERT_EQ(got, expected) << "at " << x << " " << y << " " << z;
            }
    // Shows that the lattice had points inside rooms; the comparison would also hold if both lists
    // were empty everywhere.
    EXPECT_GT(inside, 0);
}

TEST(LevelWriter, BspLeadsEveryPointOfARoomsBoxToThatRoomAndOtherPointsNowhere) {
    std::vector<uint8_t> bytes;
    ReadLevel L;
    ASSERT_NO_FATAL_FAILURE(compileAndRead(kBspLevel, &bytes, &L));
    // Room boxes by hand; the empty room has none and is in no leaf. The
    // yard is open to the sky: its region reaches up to the sky's height.
    std::vector<RoomBox> boxes = {
        {{-20, -1, -20}, {20, level::kSkyHeight, 20}}, {{-2, 0, -2}, {2, 3, 2}}, {{-40, 0, -10}, {-20, 8, 10}},
        {{-60, 0, -10}, {-40, 8, 10}},  {{-70, 8, 10}, {-60, 12, 14}}, {{90, 0, 90}, {110, 50, 110}},
    };
    checkBsp(L, boxes);
    // The room without geometry is the seventh declared, index 6.
    for (const ReadNode& n : L.nodes) EXPECT_NE(n.room, 6);
    // The kiosk inside the yard: its region lists the kiosk, then the yard.
    EXPECT_EQ(roomsAt(L, 0, 1, 0), (std::vector<int>{1, 0}));
    // Above the yard's highest geometry a point is still in the yard; above
    // the halls and the tower, indoors, it is in no room.
    EXPECT_EQ(roomsAt(L, 0, 500, 0), (std::vector<int>{0}));
    // One unit above the west hall, whose box ends at y = 8, and then one above the tower, which
    // ends at 50.
    EXPECT_TRUE(roomsAt(L, -30, 9, 0).empty());
    EXPECT_TRUE(roomsAt(L, 100, 51, 100).empty());
}

TEST(LevelWriter, ALevelWithoutGeometryHasNoBsp) {
    std::vector<uint8_t> bytes;
    ReadLevel L;
    ASSERT_NO_FATAL_FAILURE(compileAndRead("room a\nroom b\n", &bytes, &L));
    EXPECT_EQ(L.bspRoot, -1);
    EXPECT_TRUE(L.nodes.empty());
    EXPECT_TRUE(roomsAt(L, 0, 0, 0).empty());
}

// ---------------------------------------------------------------------------
// Doorways, materials, derived lists and packed parts.

TEST(LevelWriter, DoorwaysCarryTheirNodeImageInTheConsolesByteOrder) {
    std::vector<uint8_t> bytes;
    ReadLevel L;
    ASSERT_NO_FATAL_FAILURE(compileAndRead("room a\nroom b\nroom c\n"
                                           "doorway box b c box 1.5 -2.25 3  4 5 6.125\n"
                                           "doorway flat a b quad 1.5 0 0  2.5 0 0  2.5 7 0  1.5 7 0\n",
                                           &bytes, &L));
    ASSERT_EQ(L.doorways.size(), 2u);
    const ReadDoorway& box = L.doorways[0];
    EXPECT_EQ(box.cornerCount, 8);
    // The bits of the corner number choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner
    // 5 is therefore (4, -2.25, 6.125).
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(box.corners[i][0], i & 1 ? 4.0f : 1.5f) << i;
        EXPECT_EQ(box.corners[i][1], i & 2 ? 5.0f : -2.25f) << i;
        EXPECT_EQ(box.corners[i][2], i & 4 ? 6.125f : 3.0f) << i;
    }
    EXPECT_EQ(box.roomA, 1);
    EXPECT_EQ(box.roomB, 2);
    // The bytes themselves: the corner count and the first corner's x
    // most significant byte first, the rooms least significant first.
    const uint8_t* rec = bytes.data() + box.offset;
    // The float 1.5 is 0x3FC00000, so its first byte in this order is 0x3F.
    EXPECT_EQ(std::vector<uint8_t>(rec + 84, rec + 92), (std::vector<uint8_t>{0, 0, 0, 8, 0x3F, 0xC0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(rec + 284, rec + 292), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
    // Nothing but the corners is set in the image.
    for (int i = 0; i < 84; ++i) EXPECT_EQ(rec[i], 0) << i;
    for (int i = 184; i < 284; ++i) EXPECT_EQ(rec[i], 0) << i;

    const ReadDoorway& flat = L.doorways[1];
    EXPECT_EQ(flat.cornerCount, 4);
    // A quad keeps its corners in the order of the source: the third is (2.5, 7, 0). The four
    // places after them stay 0.
    EXPECT_EQ(flat.corners[2][0], 2.5f);
    EXPECT_EQ(flat.corners[2][1], 7.0f);
    for (int i = 4; i < 8; ++i)
        for (int a = 0; a < 3; ++a) EXPECT_EQ(flat.corners[i][a], 0.0f);
    EXPECT_EQ(std::vector<uint8_t>(bytes.data() + flat.offset + 284, bytes.data() + flat.offset + 292),
              (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(LevelWriter, OpaqueMaterialsComeFirstAndPartsKeepTheirMaterial) {
    // Blend modes above 1 draw in the blended pass; 0 and 1 (alpha tested)
    // in the opaque one, which stops at the first blended material.
    std::vector<uint8_t> bytes;
    ReadLevel L;
    ASSERT_NO_FATAL_FAILURE(compileAndRead("material glass glass.tga blend=8\n"
                                           "material stone stone.tga\n"
                                           "material leaves leaves.tga blend=1\n"
                                           "material haze haze.tga blend=2\n"
                                           "material wood wood.tga\n"
                                           "room a\n"
                                           "    render p_haze haze box 0 0 0 1 1 1\n"
                                           "    render p_wood wood box 0 0 0 1 1 1\n"
                                           "    render p_glass glass box 0 0 0 1 1 1\n"
                                           "room b\n"
                                           "    render p_stone stone box 0 0 0 1 1 1\n"
                                           "    render p_leaves leaves box 0 0 0 1 1 1\n"
                                           "    render p_wood2 wood brush=pillar at=1,2,3\n"
                                           "brush pillar box 0 0 0 1 2 1\n",
                                           &bytes, &L));
    // Within each group the source order is kept: glass with blend 8 stays ahead of haze with
    // blend 2. The materials are divided into two groups, not sorted by mode.
    EXPECT_EQ(L.textures, (std::vector<std::string>{"stone.tga", "leaves.tga", "wood.tga", "glass.tga", "haze.tga"}));
    EXPECT_EQ(L.blendModes, (std::vector<int>{0, 1, 0, 8, 2}));
    for (const ReadRoom& room : L.rooms)
        for (const ReadRenderPart& p : room.parts) {
            ASSERT_LT(size_t(p.material), L.textures.size());
            // Part names are "p_" and the name of their material, so the expected texture follows
            // from the name; p_wood2 is the exception. A part whose index was not changed along
            // with the materials would show a texture of another name.
            std::string texture = p.name.substr(2) + ".tga";
            if (p.name == "p_wood2") texture = "wood.tga";
            EXPECT_EQ(L.textures[p.material], texture) << p.name;
        }
    // The brush is declared after the part that uses it, so the name is looked up once the whole
    // source has been read.
    EXPECT_EQ(L.rooms[1].parts[2].brush, 0);
    EXPECT_EQ(L.rooms[1].parts[2].flags, 0x20000);
}

TEST(LevelWriter, ConnectedRoomsVisibleSetsAndLightListsComeFromDoorwaysAndReach) {
    // a - b - c by doorways, c - d by a doorway, d and e outdoors and
    // connected, f alone, g with a visible set of its own.
    const char* text = R"(
room a
    collision f 2 box 0 0 0 10 5 10
room b
    collision f 2 box 10 0 0 20 5 10
room c
    collision f 2 box 20 0 0 30 5 10
room d outdoors
    connect e
    collision f 2 box 30 0 0 40 5 10
room e outdoors
    collision f 2 box 40 0 0 50 5 10
room f
    collision f 2 box 0 0 50 10 5 60
room g
    visible ab f
doorway ab a b quad 10 0 4  10 0 6  10 3 6  10 3 4
doorway bc b c quad 20 0 4  20 0 6  20 3 6  20 3 4
doorway cd c d quad 30 0 4  30 0 6  30 3 6  30 3 4
light lamp 5 2 5 far=8
light sun 45 20 5 far=1
light given 0 0 0 rooms=f,a
)";
    std::vector<uint8_t> bytes;
    ReadLevel L;
    ASSERT_NO_FATAL_FAILURE(compileAndRead(text, &bytes, &L));
    ASSERT_EQ(L.rooms.size(), 7u);
    // The top bit, which marks an entry of a visible set as a doorway.
    const int32_t D = int32_t(0x80000000u);
    using V = std::vector<int32_t>;
    EXPECT_EQ(L.rooms[0].connected, (V{1}));
    EXPECT_EQ(L.rooms[1].connected, (V{0, 2}));
    EXPECT_EQ(L.rooms[3].connected, (V{2, 4}));
    // Only d has a connect line, yet e lists d as well: the connection holds in both directions.
    EXPECT_EQ(L.rooms[4].connected, (V{3}));
    EXPECT_EQ(L.rooms[5].connected, (V{}));
    // Breadth first through doorways and the outdoor link.
    EXPECT_EQ(L.rooms[0].visible, (V{0 | D, 1, 1 | D, 2, 2 | D, 3, 4}));
    EXPECT_EQ(L.rooms[4].visible, (V{3, 2 | D, 2, 1 | D, 1, 0 | D, 0}));
    EXPECT_EQ(L.rooms[5].visible, (V{}));
    // A visible line replaces the derived set, and its order is kept: the doorway ab and then room
    // f.
    EXPECT_EQ(L.rooms[6].visible, (V{0 | D, 5}));
    // The lamp reaches a and b (8 from x = 5 is x = 13); the sun, 15 above
    // e, none; the given light its two rooms.
    EXPECT_EQ(L.lights[0].rooms, (V{0, 1}));
    EXPECT_EQ(L.lights[1].rooms, (V{}));
    // In the order given on the light's line, f before a, and not by room number.
    EXPECT_EQ(L.lights[2].rooms, (V{5, 0}));
    // The rooms' lists are the lights' lists turned round: a is reached by the lamp and named by
    // the third light.
    EXPECT_EQ(L.rooms[0].lights, (V{0, 2}));
    EXPECT_EQ(L.rooms[1].lights, (V{0}));
    EXPECT_EQ(L.rooms[4].lights, (V{}));
    EXPECT_EQ(L.rooms[5].lights, (V{2}));
}

TEST(LevelWriter, PartsMoveIntoTheirRoomsFrameAndCollisionPacksInSixteenths) {
    // Without an origin line the room's origin is the centre of its
    // geometry to whole units: (3, 1, -2) for x 0.5..5.5, y 0..2.5,
    // z -4..0. The box's eight corners are shared by its twelve triangles.
    const char* text = R"(
material m -
room a
    collision crate 7 flags=0x4000 box 0.5 0 -4  5.5 2.5 -0.0625
    render top m box 1 0 -4  5 2 0
room b nowater
    origin 10 0 0
    collision c 2 quad 10 0 1  11 0 1  11 0 0  10 0 0
)";
    std::vector<uint8_t> bytes;
    ReadLevel L;
    ASSERT_NO_FATAL_FAILURE(compileAndRead(text, &bytes, &L));
    const ReadRoom& a = L.rooms[0];
    EXPECT_EQ(a.origin[0], 3.0f);
    EXPECT_EQ(a.origin[1], 1.0f);
    EXPECT_EQ(a.origin[2], -2.0f);
    const ReadCollision& c = a.collisions[0];
    EXPECT_EQ(c.name, "crate");
    EXPECT_EQ(c.groundType, 7);
    EXPECT_EQ(c.flags, 0x4000);
    EXPECT_EQ(c.triCount, 12);
    ASSERT_EQ(c.vertexCount, 8);
    std::set<std::vector<int16_t>> corners;
    // Collected as a set, so the test does not depend on the order of the vertices, while a
    // doubled corner would leave one of the eight missing.
    for (int i = 0; i < 8; ++i) corners.insert({c.vertices[3 * i], c.vertices[3 * i + 1], c.vertices[3 * i + 2]});
    // From the origin (3, 1, -2): x gives (0.5 - 3) * 16 = -40 and (5.5 - 3) * 16 = 40, y gives
    // -16 and (2.5 - 1) * 16 = 24, and z gives -32 and (-0.0625 + 2) * 16 = 31.
    for (int16_t x : {-40, 40})
        for (int16_t y : {-16, 24})
            for (int16_t z : {-32, 31}) EXPECT_TRUE(corners.count({x, y, z})) << x << " " << y << " " << z;
    for (uint16_t t : c.triangles) EXPECT_LT(t, 8);
    // The collision part's box stays in world units and coordinates, unlike its vertices.
    const float box[6] = {0.5f, 0, -4, 5.5f, 2.5f, -0.0625f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.box[i], box[i]) << i;
    // The render part's mesh box is relative to the origin.
    const float mesh[6] = {-2, -1, -2, 2, 1, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.parts[0].box[i], mesh[i]) << i;
    EXPECT_EQ(a.parts[0].triangleCount, 12);

    EXPECT_EQ(L.rooms[1].origin[0], 10.0f);
    // The origin at x = 10 is taken off first, so the corner (11, 0, 1) packs to 16, 0, 16.
    EXPECT_EQ(L.rooms[1].collisions[0].vertices, (std::vector<int16_t>{0, 0, 16, 16, 0, 16, 16, 0, 0, 0, 0, 0}));
    EXPECT_EQ(L.roomHasWater[0], 1);
    EXPECT_EQ(L.roomHasWater[1], 0);
    // Index 2 is past the two rooms of this level; such entries hold 1, the same as a room without
    // the nowater option.
    EXPECT_EQ(L.roomHasWater[2], 1);
}

// ---------------------------------------------------------------------------
// The demo level.

TEST(LevelWriter, TheDemoLevelCompilesIntoTheDiscsFile) {
    const std::string text = readFile(std::string(QUILLOR_SOURCE_DIR) + "/data/levels/demo.txt");
    ASSERT_FALSE(text.empty());
    std::vector<uint8_t> bytes;
    ReadLevel L;
    level::Layout layout;
    ASSERT_NO_FATAL_FAILURE(compileAndRead(text, &bytes, &L, &layout));
    const std::string disc = std::string(QUILLOR_BINARY_DIR) + "/disc/";
    const std::string onDisc = readFile(disc + "models/demo.bst");
    // Compared inside EXPECT_TRUE, so that a difference prints this message and not two binary
    // files.
    EXPECT_TRUE(onDisc == std::string(bytes.begin(), bytes.end())) << "the disc's demo.bst is not the source's";

    EXPECT_EQ(L.version, 30);
    EXPECT_EQ(L.skyBox, "skybox.smf");
    // The level names the sky box with the extension smf, while the file on the disc has smb. The
    // textures below are looked up in the same way, with tex in place of their extension.
    EXPECT_TRUE(std::filesystem::exists(disc + "models/skybox.smb"));
    EXPECT_EQ(L.fogEnabled, 1);
    EXPECT_LT(L.fogNear, L.fogFar);
    for (const std::string& t : L.textures) {
        const std::string base = t.substr(0, t.rfind('.'));
        EXPECT_TRUE(std::filesystem::exists(disc + "art/" + base + ".tex")) << t;
    }

    // Gives -1 and records a failure for a name the level lacks. The assertion after the four
    // lookups must stay ahead of the indexing that uses them.
    auto room = [&](const std::string& name) {
        for (size_t i = 0; i < L.rooms.size(); ++i)
            if (L.rooms[i].name == name) return int(i);
        ADD_FAILURE() << "no room " << name;
        return -1;
    };
    ASSERT_GE(L.rooms.size(), 4u);
    const int hall = room("hall"), store = room("store"), yard = room("courtyard"), garden = room("garden");
    ASSERT_TRUE(hall >= 0 && store >= 0 && yard >= 0 && garden >= 0);
    EXPECT_TRUE(L.rooms[yard].outdoors && L.rooms[garden].outdoors && !L.rooms[hall].outdoors);
    auto lists = [](const std::vector<int32_t>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    EXPECT_TRUE(lists(L.rooms[yard].connected, garden));
    EXPECT_TRUE(lists(L.rooms[garden].connected, yard));
    EXPECT_GE(L.doorways.size(), 3u);
    EXPECT_GE(L.lights.size(), 3u);
    EXPECT_GE(L.brushCount, 1);
    for (const ReadRoom& r : L.rooms) {
        EXPECT_FALSE(r.parts.empty()) << r.name;
        EXPECT_FALSE(r.collisions.empty()) << r.name;
        EXPECT_FALSE(r.lights.empty()) << r.name;
    }

    // The mission's places lie in the rooms meant for them.
    EXPECT_EQ(roomAt(L, 0, 0, 0), hall);           // start
    EXPECT_EQ(roomAt(L, 6, 0, -4), hall);          // crate
    EXPECT_EQ(roomAt(L, 2, 6.5f, 3), hall);        // lamp
    EXPECT_EQ(roomAt(L, -8.5f, 0, 12.25f), yard);  // kiosk
    // The boxes come from the compiler's layout, because the file itself has no box for a room as
    // a whole.
    std::vector<RoomBox> boxes;
    for (size_t r = 0; r < L.rooms.size(); ++r)
        boxes.push_back({{layout.roomMin[r].x, layout.roomMin[r].y, layout.roomMin[r].z},
                         {layout.roomMax[r].x, layout.roomMax[r].y, layout.roomMax[r].z}});
    // The tree's regions of the rooms open to the sky reach up to it.
    std::vector<RoomBox> regions = boxes;
    for (size_t r = 0; r < L.rooms.size(); ++r)
        if (L.rooms[r].outdoors) regions[r].max[1] = level::kSkyHeight;
    checkBsp(L, regions);

    // Indoor rooms are closed by collision triangles facing inwards.
    for (size_t r = 0; r < L.rooms.size(); ++r) {
        // Outdoor rooms have no ceiling to close them and are left out.
        if (L.rooms[r].outdoors) continue;
        const RoomBox& b = boxes[r];
        const float centre[3] = {0.5f * (b.min[0] + b.max[0]), 0.5f * (b.min[1] + b.max[1]), 0.5f * (b.min[2] + b.max[2])};
        for (const ReadCollision& c : L.rooms[r].collisions)
            for (size_t t = 0; t + 2 < c.triangles.size(); t += 3) {
                float p[3][3];
                for (int k = 0; k < 3; ++k)
                    for (int a = 0; a < 3; ++a)
                        p[k][a] = L.rooms[r].origin[a] + 0.0625f * float(c.vertices[3 * c.triangles[t + k] + a]);
                const float u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
                const float v[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
                // The cross product of two successive edges, so the direction follows from the
                // order of the triangle's corners.
                const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                float in = 0;
                // The dot product of the normal with the way from the triangle's middle to the
                // room's middle. Above 0 the triangle faces inwards. All the collision triangles
                // of an indoor room are tested, so an object standing in one, with faces turned
                // away from the centre, would fail here.
                for (int a = 0; a < 3; ++a) in += n[a] * (centre[a] - (p[0][a] + p[1][a] + p[2][a]) / 3);
                EXPECT_GT(in, 0) << L.rooms[r].name << " " << c.name << " triangle " << t / 3;
            }
    }

    // The crate: its pieces show the store's crate parts in stages.
    ASSERT_EQ(L.breakers.size(), 1u);
    const ReadBreaker& crate = L.breakers[0];
    EXPECT_EQ(crate.version, 6);
    EXPECT_EQ(crate.room, store);
    EXPECT_EQ(crate.event, "CRATEBROKEN");
    EXPECT_EQ(crate.reserved2, 50.0f);
    std::vector<std::string> shown;
    for (const ReadPiece& p : crate.pieces) {
        ASSERT_GE(p.renderPart, 0);
        ASSERT_LT(size_t(p.renderPart), L.rooms[store].parts.size());
        // Type, stage and part name in one string, so that a failure shows the whole sequence at
        // once. The render part index counts within the breaker's own room, so it is looked up in
        // the store.
        shown.push_back(std::to_string(p.type) + ":" + std::to_string(p.stage) + ":" +
                        L.rooms[store].parts[p.renderPart].name);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1:-1:crate_whole", "2:1:crate_cracked", "2:2:crate_split",
                                               "3:-1:crate_debris"}));
    EXPECT_TRUE(crate.pieces[0].hasCollision && !crate.pieces[3].hasCollision);
    const float box[6] = {2.5f, 0, -42.5f, 6, 2.5f, -39};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(crate.box[i], box[i]) << i;
    // The breaker's origin equals that of its room.
    for (int a = 0; a < 3; ++a) EXPECT_EQ(crate.origin[a], L.rooms[store].origin[a]);

    // Path cells: a dozen or more, on the floors, some named.
    EXPECT_GE(L.cells.size(), 12u);
    int named = 0, floors = 0;
    for (const ReadCell& c : L.cells) {
        named += !c.name.empty();
        floors += (c.flags & 0x40) != 0;
        // Only cells with the floor flag have to lie in a room; the others may be anywhere.
        if (c.flags & 0x40) {
            EXPECT_NE(roomAt(L, c.p[0], c.p[1], c.p[2]), -1) << c.name;
        }
    }
    EXPECT_GE(named, 4);
    EXPECT_GE(floors, 12);
}

}  // namespace
