// A small writer of level files (".bst", version 30) for the tests, the fuzz
// seeds and the benchmarks: a level is described by the structures below and
// written block by block in the file's layout. Every count is written from
// its list unless an override asks for another value, so that hostile files
// (counts past a capacity, negative counts, indices outside their lists) are
// one field away from a valid one.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/bytevec.h"
#include "tools/lib/smbwriter.h"

namespace bst {

using Bytes = std::vector<uint8_t>;
using Vec3 = std::array<float, 3>;

struct RenderPart {
    int32_t material = 0;
    std::string name = "part";
    int32_t flags = 0;
    // A brush instance (flag 0x20000): the brush, its place and rotation.
    int32_t brush = 0;
    Vec3 position{0, 0, 0};
    std::array<float, 9> orientation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Any other part: its mesh, relative to the room origin.
    smb::Part mesh;
};

// Packed collision triangles: vertex offsets from the owner's origin in
// units of 1/16, three vertex indices per triangle.
struct CollisionPart {
    std::string name = "wall";
    std::vector<int16_t> vertices;  // x, y, z per vertex
    std::vector<uint16_t> triangles;
    std::optional<int32_t> triCount, vertexCount;  // override the list sizes
    int32_t groundType = 0;
    int32_t flags = 0;
    Vec3 boxMin{0, 0, 0}, boxMax{0, 0, 0};
};

struct Room {
    std::string name = "room";
    bool outdoors = false;
    std::string texture;  // the room's second texture
    std::vector<RenderPart> renderParts;
    std::vector<CollisionPart> collisionParts;
    std::vector<int32_t> visibleSet;  // room indices, doorways as (index | 0x80000000)
    std::vector<int32_t> lights;
    std::vector<int32_t> connected;
    std::optional<int32_t> visibleSetCount, lightCount, connectedCount, renderPartCount, collisionPartCount;
    Vec3 origin{0, 0, 0};
};

struct Light {
    std::string name = "light";
    Vec3 position{0, 0, 0}, orientation{0, 0, 0};
    float focalLength = 28, farDistance = 128, opacity = 0.25f;
    int32_t omni = 1, actorLightFlag = 0, colour = 0xFFFFFF, lightsVertices = 1, reserved = 1, useMaterials = 0;
    std::vector<int32_t> rooms;
    std::optional<int32_t> roomCount;
};

struct Doorway {
    std::vector<Vec3> corners;
    std::optional<int32_t> cornerCount;
    int32_t roomA = 0, roomB = 0;
};

struct BreakerPart {
    int32_t type = 1, renderPart = -1, stage = -1;
    bool hasCollision = false;
    CollisionPart collision;
};

struct Breaker {
    int32_t version = 6;
    std::string name = "breaker";
    float strength = 100, reserved1 = 0, reserved2 = 50;
    std::string breakEvent, breakSound;
    int32_t room = 0;
    Vec3 boxMin{0, 0, 0}, boxMax{0, 0, 0}, origin{0, 0, 0};
    std::vector<BreakerPart> parts;
    std::optional<int32_t> partCount;
};

struct BspNode {
    Vec3 normal{0, 0, 0};
    float distance = 0;
    int32_t room = -1, front = -1, back = -1, nextLeaf = -1;
};
inline BspNode leaf(int32_t room, int32_t nextLeaf = -1) {
    BspNode n;
    n.room = room;
    n.nextLeaf = nextLeaf;
    return n;
}
inline BspNode plane(Vec3 normal, float distance, int32_t front, int32_t back) {
    BspNode n;
    n.normal = normal;
    n.distance = distance;
    n.front = front;
    n.back = back;
    return n;
}

struct Header {
    float ambientLight = 0.25f;
    std::string skyBox;
    Vec3 sunDirection{0, -1, 0};
    std::array<int32_t, 3> sunColour{0, 0, 0};
    int32_t fogEnabled = 1;
    std::array<int32_t, 3> fogColour{0, 0, 0};
    float fogNear = 0, fogFar = 1000;
    int32_t volumetricFog = 0, fogParticleCount = 1000;
    float fogParticleSize = 40, fogParticleOpacity = 32;
    Vec3 fogDrift{0, 0, 0};
    int32_t waterEnabled = 0;
    float waterHeight = 0;
    std::array<int32_t, 3> waterColour{2, 136, 130};
    float waterOpacity = 0.75f;
    std::array<uint8_t, 300> roomHasWater = filledWater();
    int32_t rubbishCount = 0;

    static std::array<uint8_t, 300> filledWater() {
        std::array<uint8_t, 300> a{};
        a.fill(1);
        return a;
    }
};

struct Level {
    int32_t version = 30;
    Header header;
    std::vector<smb::Material> materials{smb::Material{}};
    std::vector<Room> rooms;
    std::vector<Light> lights;
    std::vector<Doorway> doorways;
    std::vector<Breaker> breakers;
    std::vector<smb::Part> brushes;
    int32_t bspRoot = -1;
    std::vector<BspNode> bsp;
    int32_t pathCellCount = 0;  // written as that many zeroed 40-byte cells
    std::optional<int32_t> materialCount, roomCount, lightCount, doorwayCount, breakerCount, brushCount, bspCount;
};

namespace detail {

inline void putName(Bytes& out, const std::string& s, size_t size) {
    for (size_t i = 0; i < size; ++i) out.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}
inline void putVec(Bytes& out, const Vec3& v) {
    for (float f : v) bytevec::putLEFloat(out, f);
}
inline void putS32(Bytes& out, int32_t v) { bytevec::putLE32(out, uint32_t(v)); }
inline int32_t countOf(const std::optional<int32_t>& o, size_t n) { return o ? *o : int32_t(n); }

// A mesh header (box relative to its owner, then the packet header) and the
// packet's data block.
inline void putMeshHeader(Bytes& out, const smb::Part& part, const smb::Packet& p) {
    float lo[3] = {1e37f, 1e37f, 1e37f}, hi[3] = {-1e37f, -1e37f, -1e37f};
    for (const smb::Vertex& v : part.vertices) {
        const float c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], c[k]);
            hi[k] = std::fmax(hi[k], c[k]);
        }
    }
    putS32(out, 2);
    for (float f : lo) bytevec::putLEFloat(out, f);
    for (float f : hi) bytevec::putLEFloat(out, f);
    putS32(out, 2);
    putS32(out, int32_t(p.data.size()));
    putS32(out, p.kind);
    putS32(out, p.vertexCount);
    putS32(out, p.triangleCount);
    putS32(out, 0);
}

inline void putCollisionPart(Bytes& out, const CollisionPart& c) {
    putName(out, c.name, 32);
    const int32_t tris = countOf(c.triCount, c.triangles.size() / 3);
    putS32(out, tris);
    putS32(out, countOf(c.vertexCount, c.vertices.size() / 3));
    if (tris > 0) {
        for (int16_t v : c.vertices) bytevec::putLE16(out, uint16_t(v));
        for (uint16_t t : c.triangles) bytevec::putLE16(out, t);
    }
    putS32(out, c.groundType);
    putS32(out, c.flags);
    putVec(out, c.boxMin);
    putVec(out, c.boxMax);
}

}  // namespace detail

// The level file of the description.
inline Bytes write(const Level& level) {
    using namespace detail;
    Bytes out;
    putS32(out, level.version);
    const Header& h = level.header;
    bytevec::putLEFloat(out, h.ambientLight);
    putName(out, h.skyBox, 128);
    putVec(out, h.sunDirection);
    for (int32_t c : h.sunColour) putS32(out, c);
    putS32(out, h.fogEnabled);
    for (int32_t c : h.fogColour) putS32(out, c);
    bytevec::putLEFloat(out, h.fogNear);
    bytevec::putLEFloat(out, h.fogFar);
    putS32(out, h.volumetricFog);
    putS32(out, h.fogParticleCount);
    bytevec::putLEFloat(out, h.fogParticleSize);
    bytevec::putLEFloat(out, h.fogParticleOpacity);
    putVec(out, h.fogDrift);
    putS32(out, h.waterEnabled);
    bytevec::putLEFloat(out, h.waterHeight);
    for (int32_t c : h.waterColour) putS32(out, c);
    bytevec::putLEFloat(out, h.waterOpacity);
    out.insert(out.end(), h.roomHasWater.begin(), h.roomHasWater.end());
    putS32(out, h.rubbishCount);

    putS32(out, countOf(level.materialCount, level.materials.size()));
    for (const smb::Material& m : level.materials) {
        const Bytes r = smb::materialRecord(m);
        out.insert(out.end(), r.begin(), r.end());
    }

    // Mesh data of the rooms' own parts goes at the end, in order.
    std::vector<Bytes> roomMeshData;
    putS32(out, countOf(level.roomCount, level.rooms.size()));
    for (const Room& room : level.rooms) {
        putName(out, room.name, 64);
        putS32(out, room.outdoors ? 1 : 0);
        putS32(out, 0);
        // The texture record as the console keeps it: mode and slot words
        // (most significant byte first), then the name.
        bytevec::putBE32(out, room.texture.empty() ? 0 : 13);
        bytevec::putBE32(out, 0);
        putName(out, room.texture, 64);
        putS32(out, countOf(room.renderPartCount, room.renderParts.size()));
        putS32(out, countOf(room.collisionPartCount, room.collisionParts.size()));
        for (const RenderPart& p : room.renderParts) {
            putS32(out, p.material);
            putName(out, p.name, 32);
            putS32(out, p.flags);
            if (p.flags & 0x20000) {
                putS32(out, p.brush);
                putVec(out, p.position);
                for (float f : p.orientation) bytevec::putLEFloat(out, f);
            } else {
                const smb::Packet packet = smb::buildPacket(p.mesh);
                putMeshHeader(out, p.mesh, packet);
                roomMeshData.push_back(packet.data);
            }
        }
        for (const CollisionPart& c : room.collisionParts) putCollisionPart(out, c);
        putS32(out, countOf(room.visibleSetCount, room.visibleSet.size()));
        for (int32_t v : room.visibleSet) putS32(out, v);
        putS32(out, countOf(room.lightCount, room.lights.size()));
        for (int32_t v : room.lights) putS32(out, v);
        putS32(out, countOf(room.connectedCount, room.connected.size()));
        for (int32_t v : room.connected) putS32(out, v);
        putS32(out, 0);
        putS32(out, 0);
        putVec(out, room.origin);
    }

    putS32(out, countOf(level.lightCount, level.lights.size()));
    for (const Light& l : level.lights) {
        putName(out, l.name, 32);
        putVec(out, l.position);
        putVec(out, l.orientation);
        bytevec::putLEFloat(out, l.focalLength);
        putS32(out, l.omni);
        putS32(out, l.actorLightFlag);
        putS32(out, l.colour);
        bytevec::putLEFloat(out, l.farDistance);
        putS32(out, l.lightsVertices);
        putS32(out, l.reserved);
        putS32(out, l.useMaterials);
        bytevec::putLEFloat(out, l.opacity);
        putS32(out, countOf(l.roomCount, l.rooms.size()));
        for (int32_t r : l.rooms) putS32(out, r);
    }

    putS32(out, countOf(level.doorwayCount, level.doorways.size()));
    for (const Doorway& d : level.doorways) {
        // The node image in the console's order: only the corners count.
        Bytes node(284, 0);
        byteorder::writeBE32(&node[84], uint32_t(countOf(d.cornerCount, d.corners.size())));
        for (size_t c = 0; c < d.corners.size() && c < 8; ++c)
            for (int k = 0; k < 3; ++k) byteorder::writeBEFloat(&node[88 + 12 * c + 4 * k], d.corners[c][k]);
        out.insert(out.end(), node.begin(), node.end());
        putS32(out, d.roomA);
        putS32(out, d.roomB);
    }

    putS32(out, countOf(level.breakerCount, level.breakers.size()));
    for (const Breaker& b : level.breakers) {
        putS32(out, b.version);
        putName(out, b.name, 32);
        bytevec::putLEFloat(out, b.strength);
        bytevec::putLEFloat(out, b.reserved1);
        bytevec::putLEFloat(out, b.reserved2);
        putName(out, b.breakEvent, 100);
        putName(out, b.breakSound, 100);
        putS32(out, b.room);
        putVec(out, b.boxMin);
        putVec(out, b.boxMax);
        putVec(out, b.origin);
        putS32(out, countOf(b.partCount, b.parts.size()));
        for (const BreakerPart& p : b.parts) {
            putS32(out, p.type);
            putS32(out, p.renderPart);
            putS32(out, p.stage);
            putS32(out, p.hasCollision ? 1 : 0);
            if (p.hasCollision) putCollisionPart(out, p.collision);
        }
    }

    putS32(out, countOf(level.brushCount, level.brushes.size()));
    for (const smb::Part& brush : level.brushes) {
        const smb::Packet packet = smb::buildPacket(brush);
        putMeshHeader(out, brush, packet);
        out.insert(out.end(), packet.data.begin(), packet.data.end());
    }

    putS32(out, countOf(level.bspCount, level.bsp.size()));
    putS32(out, level.bspRoot);
    for (const BspNode& n : level.bsp) {
        putVec(out, n.normal);
        bytevec::putLEFloat(out, n.distance);
        putS32(out, n.room);
        putS32(out, n.front);
        putS32(out, n.back);
        putS32(out, n.nextLeaf);
    }

    putS32(out, level.pathCellCount);
    for (int32_t i = 0; i < level.pathCellCount; ++i) {
        Bytes cell(40, 0);
        for (int k = 0; k < 8; ++k) byteorder::writeLE16(&cell[12 + 2 * k], 0xFFFF);
        out.insert(out.end(), cell.begin(), cell.end());
    }

    for (const Bytes& data : roomMeshData) out.insert(out.end(), data.begin(), data.end());
    return out;
}

// --- shapes ---------------------------------------------------------------------------

// A render part drawing a box (relative to the room origin).
inline RenderPart boxPart(const std::string& name, Vec3 lo, Vec3 hi, int32_t material = 0) {
    RenderPart p;
    p.name = name;
    p.material = material;
    smb::addBox(p.mesh, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    return p;
}

// A collision part of world-space triangles (three corners each), packed
// against origin; its box is the triangles' bounds.
inline CollisionPart collisionPart(const std::string& name, const std::vector<Vec3>& corners, Vec3 origin = {0, 0, 0}) {
    CollisionPart c;
    c.name = name;
    c.boxMin = {1e30f, 1e30f, 1e30f};
    c.boxMax = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < corners.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            c.vertices.push_back(int16_t(std::lround((corners[i][k] - origin[k]) * 16.0f)));
            c.boxMin[k] = std::fmin(c.boxMin[k], corners[i][k]);
            c.boxMax[k] = std::fmax(c.boxMax[k], corners[i][k]);
        }
        c.triangles.push_back(uint16_t(i));
    }
    return c;
}

// A square wall across the x axis at x, facing -x, spanning y and z in -size..size.
inline std::vector<Vec3> wallAtX(float x, float size) {
    return {{x, -size, -size}, {x, size, size}, {x, size, -size}, {x, -size, -size}, {x, -size, size}, {x, size, size}};
}

// A floor at height y over x and z in -size..size, facing up.
inline std::vector<Vec3> floorAtY(float y, float size, float cx = 0, float cz = 0) {
    return {{cx - size, y, cz - size}, {cx - size, y, cz + size}, {cx + size, y, cz + size},
            {cx - size, y, cz - size}, {cx + size, y, cz + size}, {cx + size, y, cz - size}};
}

// The eight corners of a box, in the order the room corners take.
inline std::vector<Vec3> boxCorners(Vec3 lo, Vec3 hi) {
    std::vector<Vec3> c;
    for (int i = 0; i < 8; ++i) c.push_back({(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]});
    return c;
}

// --- levels ---------------------------------------------------------------------------

// Two rooms split by the plane x = 0: "West" (room 0, x < 0) and "East"
// (room 1, x >= 0), each a box of render geometry 20 wide, a wall of collision
// at x = -10 (facing +x) and x = 10 (facing -x), one doorway in the plane
// x = 0, each in the other's visible set through it.
inline Level twoRooms() {
    Level level;
    Room west, east;
    west.name = "West";
    west.origin = {-10, 0, 0};
    west.renderParts.push_back(boxPart("WestFloor", {-10, -10, -10}, {10, 10, 10}));
    west.collisionParts.push_back(collisionPart("WestWall", wallAtX(-10, 10), west.origin));
    CollisionPart& wc = west.collisionParts.back();  // turned to face +x
    for (size_t t = 0; t < wc.triangles.size(); t += 3) std::swap(wc.triangles[t + 1], wc.triangles[t + 2]);
    west.visibleSet = {1, int32_t(0x80000000u)};
    west.connected = {1};
    east.name = "East";
    east.origin = {10, 0, 0};
    east.renderParts.push_back(boxPart("EastFloor", {-10, -10, -10}, {10, 10, 10}));
    east.collisionParts.push_back(collisionPart("EastWall", wallAtX(10, 10), east.origin));
    east.visibleSet = {0, int32_t(0x80000000u)};
    east.connected = {0};
    level.rooms = {west, east};
    Doorway door;
    door.corners = {{0, -5, -5}, {0, 5, -5}, {0, -5, 5}, {0, 5, 5}};
    door.roomA = 0;
    door.roomB = 1;
    level.doorways = {door};
    level.bspRoot = 0;
    level.bsp = {plane({1, 0, 0}, 0, 1, 2), leaf(1), leaf(0)};
    return level;
}

// A square of n x n rooms of `size` units in x and z (room (i, j) is index
// j n + i, centred at ((i + 0.5) size, 0, (j + 0.5) size)): each with a floor
// box, a floor and a pillar of collision at its centre, a light, doorways to
// its four neighbours, which are its connected rooms, and a visible set of
// the rooms (and their doorways) at most one step away in each direction.
// The BSP halves the square along its longer side down to one room a leaf.
inline Level gridLevel(int n, float size = 20) {
    Level level;
    level.rooms.resize(size_t(n) * size_t(n));
    auto index = [n](int i, int j) { return j * n + i; };
    const float h = size / 2;
    // Doorways between (i, j) and (i + 1, j), then (i, j) and (i, j + 1).
    std::vector<std::array<int, 4>> doors;  // room a, room b, then the doorway index
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (i + 1 < n) {
                Doorway d;
                const float x = float(i + 1) * size, z = float(j) * size + h;
                d.corners = {{x, 0, z - 2}, {x, 3, z - 2}, {x, 0, z + 2}, {x, 3, z + 2}};
                d.roomA = index(i, j);
                d.roomB = index(i + 1, j);
                level.doorways.push_back(d);
            }
            if (j + 1 < n) {
                Doorway d;
                const float x = float(i) * size + h, z = float(j + 1) * size;
                d.corners = {{x - 2, 0, z}, {x - 2, 3, z}, {x + 2, 0, z}, {x + 2, 3, z}};
                d.roomA = index(i, j);
                d.roomB = index(i, j + 1);
                level.doorways.push_back(d);
            }
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            Room& r = level.rooms[size_t(index(i, j))];
            r.name = "cell_" + std::to_string(i) + "_" + std::to_string(j);
            const float cx = (float(i) + 0.5f) * size, cz = (float(j) + 0.5f) * size;
            r.origin = {cx, 0, cz};
            r.renderParts.push_back(boxPart("floor", {-h, -1, -h}, {h, 0, h}));
            r.collisionParts.push_back(collisionPart("floor", floorAtY(0, h, cx, cz), r.origin));
            r.collisionParts.push_back(collisionPart(
                "pillar", {{cx, 0, cz - 1}, {cx, 3, cz + 1}, {cx, 3, cz - 1}, {cx, 0, cz - 1}, {cx, 0, cz + 1}, {cx, 3, cz + 1}},
                r.origin));
            const int me = index(i, j);
            Light light;
            light.name = "lamp_" + std::to_string(me);
            light.position = {cx, 5, cz};
            light.rooms = {me};
            level.lights.push_back(light);
            r.lights = {me};
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di)
                    if (i + di >= 0 && i + di < n && j + dj >= 0 && j + dj < n && (di || dj))
                        r.visibleSet.push_back(index(i + di, j + dj));
            if (i > 0) r.connected.push_back(index(i - 1, j));
            if (i + 1 < n) r.connected.push_back(index(i + 1, j));
            if (j > 0) r.connected.push_back(index(i, j - 1));
            if (j + 1 < n) r.connected.push_back(index(i, j + 1));
        }
    for (size_t d = 0; d < level.doorways.size(); ++d)
        for (int room : {level.doorways[d].roomA, level.doorways[d].roomB})
            level.rooms[size_t(room)].visibleSet.push_back(int32_t(uint32_t(d) | 0x80000000u));
    // The BSP, parents before their children.
    std::function<int(int, int, int, int)> build = [&](int i0, int i1, int j0, int j1) {
        const int at = int(level.bsp.size());
        level.bsp.push_back(BspNode{});
        if (i1 - i0 == 1 && j1 - j0 == 1) {
            level.bsp[size_t(at)] = leaf(index(i0, j0));
            return at;
        }
        BspNode split;
        int front, back;
        if (i1 - i0 >= j1 - j0) {
            const int mid = (i0 + i1) / 2;
            front = build(mid, i1, j0, j1);
            back = build(i0, mid, j0, j1);
            split = plane({1, 0, 0}, float(mid) * size, front, back);
        } else {
            const int mid = (j0 + j1) / 2;
            front = build(i0, i1, mid, j1);
            back = build(i0, i1, j0, mid);
            split = plane({0, 0, 1}, float(mid) * size, front, back);
        }
        level.bsp[size_t(at)] = split;
        return at;
    };
    if (n > 0) level.bspRoot = build(0, n, 0, n);
    return level;
}

}  // namespace bst
