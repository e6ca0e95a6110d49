// Levels compiled by the level writer (tools/lib) and loaded by the portal
// set: every header value, material, room (name, outdoors, origin, box,
// render and collision parts, visible set, lights, connected rooms),
// doorway, light, breaker, hardware brush, BSP node and path cell reads back
// as the source gave it or as the writer's layout says it derived it. The
// levels are a small one that uses every statement and option of the
// description, the demo level compiled from data/levels/demo.txt, and the
// demo disc's own demo.bst.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/byteorder.h"
#include "runtime/files/stream.h"
#include "tests/world/level/level_fixture.h"
#include "tools/lib/levelwriter.h"
#include "world/level/breaker.h"
#include "world/level/pathgraph.h"
#include "world/level/portallight.h"
#include "world/level/portbsp.h"
#include "world/level/room.h"

namespace {

using RoundTrip = leveltest::LevelTest;

CPortalSet& set() { return *gPortalSet; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string demoText() { return readFile(std::string(QUILLOR_SOURCE_DIR) + "/data/levels/demo.txt"); }

// A small level that uses every statement: settings, a blended material
// ahead of opaque ones in the source, a brush drawn turned, a room with its
// own texture and no water, parts with flags, a collision-only part, two
// outdoor rooms that connect, a room joined only by a connect line, a given
// visible set, lights omni and spot with their options, a breaker with its
// own origin and pieces with and without render parts and collision, and
// path cells of every flag, one of them with eight neighbours.
const char* const kEveryStatement = R"(
ambient 0.4
skybox sky.smf
sun 0 -2 0  10 20 30
fog 1 2 3  5 500
volumetricfog 200 3 40  1 0 -1
water -2  4 5 6  0.5
rubbish 7

material glass glass.tga blend=8
material rock rock.tga flags=0x01
material moss moss.tga
material post -
brush post box -0.5 0 -0.5  0.5 4 0.5

room cave texture=caustic.tga nowater
    origin 1 0 -1
    solid floor rock 3 tile=2 quad -10 0 10  10 0 10  10 0 -10  -10 0 -10
    render window glass flags=0x8000 quad -2 6 9.9  2 6 9.9  2 2 9.9  -2 2 9.9
    collision rail 9 flags=0x200 box -10 0 9  10 1 10
    render post1 post brush=post at=5,0,5 orient=0,0.5,0
    render crack moss box 5 0 -9  7 2 -8
    render rubble moss box 5 0 -9  7 0.5 -8
    render sign moss indexed tile=1 quad -9.9 5 -3  -9.9 5 3  -9.9 2 3  -9.9 2 -3
room tunnel
    solid floor moss 4 box -2 -1 -30  2 0 -10
room yard outdoors
    connect meadow
    visible yard meadow cave_yard
    solid ground moss 13 quad -10 0 30  10 0 30  10 0 10  -10 0 10
room meadow outdoors
    solid grass moss 13 quad 10 0 30  30 0 30  30 0 10  10 0 10
room vault
    connect tunnel
    collision vaultfloor 5 quad -2 -3 -40  2 -3 -40  2 -3 -30  -2 -3 -30

doorway cave_tunnel cave tunnel quad -2 5 -10  2 5 -10  2 0 -10  -2 0 -10
doorway cave_yard cave yard box -2 0 9.5  2 5 10.5

light lamp 0 5 0 colour=102030 far=12 focal=30 opacity=0.5 actor=1 vertices=0 materials=1
light beam 3 4 -2 spot=0.5,1.0,0.25 far=40 rooms=tunnel,yard

breaker wall cave strength=40
    event WALL DOWN
    sound crash
    origin 6 0 -8.5
    piece 1 crack
    collision wallpart 6 flags=4 box 5 0 -9  7 2 -8
    piece 0 -
    collision stump 7 box 5 0 -9  6 0.25 -8
    piece 2 rubble stage=2
    piece 3 -

cell hub 0 0 0 floor name=HUB
cell a 1 0 1 floor type1
cell b -1 0 1 floor type2
cell c 1 0 -1 floor type4
cell d -1 0 -1 floor type5
cell e 2 0 0 air
cell f -2 0 0 floor air
cell g 0 0 2 floor name=G7CHARS
cell h 0 0 -2 floor
cell loner 0 0 -20 floor
link hub a b c d e f g h
link loner h
)";

struct Compiled {
    level::Level source;
    level::Layout layout;
    std::vector<uint8_t> bytes;
};

void compile(const std::string& text, Compiled* out) {
    std::string error;
    ASSERT_TRUE(level::parseLevelText(text, &out->source, &error)) << error;
    ASSERT_TRUE(level::writeLevel(out->source, &out->bytes, &error, &out->layout)) << error;
}

void load(const std::vector<uint8_t>& bytes) {
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    gPortalSet->loadBinary(in);
}

CVector vec(const level::Vec3& v) { return CVector(v.x, v.y, v.z); }

void expectNear(const CVector& got, const CVector& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

template <class T>
std::vector<int> listOf(const T* values, int count) {
    return std::vector<int>(values, values + count);
}

// The world box of some vertices.
CBoundingBox3D boxOf(const std::vector<level::Vec3>& vertices) {
    CBoundingBox3D b;
    b.empty();
    for (const level::Vec3& v : vertices) b.add(vec(v));
    return b;
}
CBoundingBox3D boxOf(const level::Mesh& mesh) {
    std::vector<level::Vec3> v;
    for (const smb::Vertex& m : mesh.vertices) v.push_back({m.x, m.y, m.z});
    return boxOf(v);
}

// A collision part as the game unpacks it against its source: the same
// triangles, in order, each corner within half a sixteenth of the source's.
void expectCollision(CRoom::CCollisionPart& got, const level::CollisionPart& want, const CVector& origin,
                     const std::string& what) {
    EXPECT_STREQ(got.name, want.name.c_str()) << what;
    EXPECT_EQ(got.groundType, want.groundType) << what;
    EXPECT_EQ(got.flags, want.flags) << what;
    ASSERT_EQ(got.triCount, int(want.triangles.size() / 3)) << what;
    got.unpack(origin);
    for (int t = 0; t < got.triCount; ++t) {
        const CVector corner[3] = {got.tris[t].v0, got.tris[t].v1, got.tris[t].v2};
        for (int k = 0; k < 3; ++k)
            expectNear(corner[k], vec(want.vertices[want.triangles[size_t(3 * t + k)]]), 1.0f / 32.0f,
                       what + " triangle " + std::to_string(t));
    }
    // The part's box is that of its unpacked corners.
    const CBoundingBox3D box = boxOf(want.vertices);
    expectNear(got.box.min, box.min, 1.0f / 32.0f, what + " box");
    expectNear(got.box.max, box.max, 1.0f / 32.0f, what + " box");
}

// Everything of a compiled level against the portal set it loaded into.
void expectLoaded(const Compiled& c) {
    const level::Level& L = c.source;
    const level::Layout& lay = c.layout;

    // Header.
    const level::Header& h = L.header;
    EXPECT_FLOAT_EQ(set().ambientLight, h.ambientLight);
    EXPECT_STREQ(set().skyBoxModelName, h.skyBox.c_str());
    CVector sun = vec(h.sunDirection);
    sun.normalize();
    expectNear(set().sunDirection, sun, 1e-6f, "sun");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set().sunColour[i], h.sunColour[i]);
        EXPECT_EQ(set().fogColour[i], h.fogColour[i]);
        EXPECT_EQ(set().waterColour[i], h.waterColour[i]);
    }
    EXPECT_EQ(set().fogEnabled, h.fogEnabled);
    EXPECT_FLOAT_EQ(set().fogNear, h.fogNear);
    EXPECT_FLOAT_EQ(set().fogFar, h.fogFar);
    EXPECT_EQ(set().volumetricFog, h.volumetricFog);
    EXPECT_EQ(set().fogParticleCount, h.fogParticleCount);
    EXPECT_FLOAT_EQ(set().fogParticleSize, h.fogParticleSize);
    EXPECT_FLOAT_EQ(set().fogParticleOpacity, h.fogParticleOpacity);
    EXPECT_EQ(set().fogDrift, vec(h.fogDrift));
    EXPECT_EQ(set().waterEnabled, h.waterEnabled);
    EXPECT_FLOAT_EQ(set().waterHeight, h.waterHeight);
    EXPECT_FLOAT_EQ(set().waterOpacity, h.waterOpacity);
    EXPECT_EQ(set().rubbishCount, h.rubbishCount);
    for (size_t r = 0; r < size_t(kMaxPortalRooms); ++r)
        EXPECT_EQ(set().roomHasWater[r], r < L.rooms.size() && !L.rooms[r].hasWater ? 0 : 1) << r;

    // Materials, in the writer's order.
    ASSERT_EQ(set().materialCount, int(L.materials.size()));
    std::vector<int> materialIndex(L.materials.size());
    for (size_t i = 0; i < lay.materialOrder.size(); ++i) {
        const smb::Material& m = L.materials[size_t(lay.materialOrder[i])].record;
        materialIndex[size_t(lay.materialOrder[i])] = int(i);
        const CMaterial& got = set().materials[i];
        EXPECT_EQ(got.blendMode, m.blendMode) << i;
        EXPECT_EQ(got.flags, m.flags) << i;
        EXPECT_STREQ(got.diffuseTexture.name, m.diffuse.c_str()) << i;
        if (i > 0) {
            EXPECT_LE(set().materials[i - 1].blendMode > 1, got.blendMode > 1) << "opaque materials first";
        }
    }

    // Hardware brushes: their meshes, boxes as the source drew them.
    ASSERT_EQ(set().hardwareBrushCount, int(L.brushes.size()));
    for (size_t b = 0; b < L.brushes.size(); ++b) {
        const CBoundingBox3D want = boxOf(L.brushes[b].mesh);
        expectNear(set().hardwareBrushes[b].boundingBox.min, want.min, 1e-3f, "brush " + L.brushes[b].name);
        expectNear(set().hardwareBrushes[b].boundingBox.max, want.max, 1e-3f, "brush " + L.brushes[b].name);
        EXPECT_EQ(set().hardwareBrushes[b].triangleCount, int(L.brushes[b].mesh.triangles.size() / 3));
        EXPECT_NE(set().hardwareBrushes[b].data, nullptr);
    }

    // Rooms.
    ASSERT_EQ(set().roomCount, int(L.rooms.size()));
    for (size_t r = 0; r < L.rooms.size(); ++r) {
        const level::Room& want = L.rooms[r];
        CRoom& got = *set().rooms[r];
        const std::string what = "room " + want.name;
        SCOPED_TRACE(what);
        EXPECT_STREQ(got.name, want.name.c_str());
        EXPECT_EQ(got.outdoors, want.outdoors);
        EXPECT_STREQ(got.roomTexture.name, want.texture.c_str());
        EXPECT_EQ(got.roomTexture.mode, 13) << "the texture record's mode word, in the console's order";
        EXPECT_EQ(got.origin, vec(lay.roomOrigins[r]));
        if (want.originGiven) {
            EXPECT_EQ(got.origin, vec(want.origin));
        }
        EXPECT_TRUE(got.geometryLoaded);
        // The box the game computes is the writer's.
        expectNear(got.box.min, vec(lay.roomMin[r]), 1e-4f, "box");
        expectNear(got.box.max, vec(lay.roomMax[r]), 1e-4f, "box");
        EXPECT_EQ(got.cornerCount, 8);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(got.corners[k], got.box.corner(k));
        EXPECT_EQ(listOf(got.visibleSet, got.visibleSetCount), std::vector<int>(lay.visibleSets[r].begin(), lay.visibleSets[r].end()));
        EXPECT_EQ(listOf(got.roomLights, got.roomLightCount), lay.roomLights[r]);
        EXPECT_EQ(listOf(got.connectedRooms, got.connectedRoomCount), lay.connectedRooms[r]);

        // Render parts: material (renumbered), name, flags, brush instance or mesh.
        ASSERT_EQ(got.renderPartCount, int(want.renderParts.size()));
        for (size_t p = 0; p < want.renderParts.size(); ++p) {
            const level::RenderPart& wp = want.renderParts[p];
            const CRoom::CRenderPart& gp = got.renderParts[p];
            const std::string pw = what + " render part " + wp.name;
            EXPECT_EQ(gp.material, materialIndex[size_t(wp.material)]) << pw;
            EXPECT_STREQ(gp.name, wp.name.c_str()) << pw;
            if (wp.brush >= 0) {
                EXPECT_EQ(gp.flags, wp.flags | kRoomPartFlagBrush) << pw;
                EXPECT_TRUE(gp.isBrushInstance()) << pw;
                EXPECT_EQ(gp.brush, wp.brush) << pw;
                EXPECT_EQ(gp.position, vec(wp.position)) << pw;
                for (int i = 0; i < 9; ++i) EXPECT_EQ(gp.orientation.m[i / 3][i % 3], wp.orientation[i]) << pw;
                // Its box: the brush's corners turned and placed.
                const CBoundingBox3D& brush = set().hardwareBrushes[wp.brush].boundingBox;
                for (int k = 0; k < 8; ++k) {
                    const CVector corner = gp.orientation.xformB2I(brush.corner(k)) + gp.position;
                    EXPECT_EQ(gp.box.codePoint(corner), 0) << pw << " corner " << k;
                }
            } else {
                // The disabled bit is run-time state: a breaker hides the
                // looks of its later stages once the level is loaded.
                EXPECT_EQ(gp.flags & ~kRoomPartFlagDisabled, wp.flags) << pw;
                EXPECT_FALSE(gp.isBrushInstance()) << pw;
                EXPECT_EQ(gp.triangleCount, int(wp.mesh.triangles.size() / 3)) << pw;
                EXPECT_EQ(gp.kind, wp.mesh.kind == smb::PacketKind::Indexed ? CRenderPacket::kPackedVertexList : 0)
                    << pw;
                EXPECT_NE(gp.data, nullptr) << pw;
                // The mesh lies in the room's frame: its world box is the source's.
                const CBoundingBox3D box = boxOf(wp.mesh);
                expectNear(gp.box.min, box.min, 1e-3f, pw);
                expectNear(gp.box.max, box.max, 1e-3f, pw);
            }
        }
        ASSERT_EQ(got.collisionPartCount, int(want.collisionParts.size()));
        for (size_t p = 0; p < want.collisionParts.size(); ++p)
            expectCollision(got.collisionParts[p], want.collisionParts[p], got.origin,
                            what + " collision part " + want.collisionParts[p].name);

        // Adjacent doorways and graph neighbours, from the doorways and the
        // outdoor connections.
        std::vector<int> doors, neighbours;
        for (size_t d = 0; d < L.doorways.size(); ++d)
            if (L.doorways[d].roomA == int(r) || L.doorways[d].roomB == int(r)) {
                doors.push_back(int(d));
                neighbours.push_back(doorwayReference(int(d)));
            }
        if (want.outdoors)
            for (int k : lay.connectedRooms[r])
                if (L.rooms[size_t(k)].outdoors) neighbours.push_back(k);
        EXPECT_EQ(listOf(got.adjacentDoorways, got.adjacentDoorwayCount), doors);
        EXPECT_EQ(listOf(got.neighbours, got.neighbourCount), neighbours);
    }

    // Doorways: the two rooms and the corners of the big-endian node image.
    ASSERT_EQ(set().doorwayCount, int(L.doorways.size()));
    for (size_t d = 0; d < L.doorways.size(); ++d) {
        const level::Doorway& want = L.doorways[d];
        const SDoorway& got = set().doorways[d];
        SCOPED_TRACE("doorway " + want.name);
        EXPECT_EQ(got.roomA, want.roomA);
        EXPECT_EQ(got.roomB, want.roomB);
        ASSERT_EQ(got.cornerCount, int(want.corners.size()));
        for (size_t k = 0; k < want.corners.size(); ++k) EXPECT_EQ(got.corners[k], vec(want.corners[k])) << k;
        const std::vector<int> sides =
            want.roomA == want.roomB ? std::vector<int>{want.roomA} : std::vector<int>{want.roomA, want.roomB};
        EXPECT_EQ(listOf(got.neighbours, got.neighbourCount), sides);
    }

    // Lights: every field of the record.
    ASSERT_EQ(set().lightCount, int(L.lights.size()));
    for (size_t l = 0; l < L.lights.size(); ++l) {
        const level::Light& want = L.lights[l];
        const CPortalLight& got = set().lights[l];
        SCOPED_TRACE("light " + want.name);
        EXPECT_STREQ(got.name, want.name.c_str());
        EXPECT_EQ(got.position, vec(want.position));
        EXPECT_EQ(got.orientation, vec(want.orientation));
        EXPECT_EQ(got.focalLength, want.focalLength);
        EXPECT_EQ(got.farDistance, want.farDistance);
        EXPECT_EQ(got.omni, want.omni);
        EXPECT_EQ(got.actorLightFlag, want.actorLightFlag);
        EXPECT_EQ(got.colour, want.colour);
        EXPECT_EQ(got.lightsVertices, want.lightsVertices);
        EXPECT_EQ(got.reserved, want.reserved);
        EXPECT_EQ(got.useMaterials, want.useMaterials);
        EXPECT_EQ(got.opacity, want.opacity);
        EXPECT_EQ(got.enabled, 1);
        EXPECT_EQ(listOf(got.rooms, got.roomCount), lay.lightRooms[l]);
    }

    // Breakers (sorted by room once loaded: found by name).
    ASSERT_EQ(set().breakerCount, int(L.breakers.size()));
    for (int b = 1; b < set().breakerCount; ++b) EXPECT_LE(set().breakers[b - 1].room, set().breakers[b].room);
    for (const level::Breaker& want : L.breakers) {
        SCOPED_TRACE("breaker " + want.name);
        const int index = set().findBreakerByName(want.name.c_str());
        ASSERT_GE(index, 0);
        CBreaker& got = set().breakers[index];
        EXPECT_EQ(got.strength, want.strength);
        EXPECT_EQ(got.reserved1, want.reserved1);
        EXPECT_EQ(got.reserved2, want.reserved2);
        EXPECT_STREQ(got.breakEvent, want.breakEvent.c_str());
        EXPECT_STREQ(got.breakSound, want.breakSound.c_str());
        EXPECT_EQ(got.room, want.room);
        EXPECT_GE(set().rooms[want.room]->firstBreaker, 0);
        EXPECT_LE(set().rooms[want.room]->firstBreaker, index);
        EXPECT_EQ(got.origin, want.originGiven ? vec(want.origin) : vec(lay.roomOrigins[size_t(want.room)]));
        // Its box holds what its pieces show and collide with, and no more.
        CBoundingBox3D box;
        box.empty();
        ASSERT_EQ(got.partCount, int(want.pieces.size()));
        int highestStage = 0;
        for (size_t p = 0; p < want.pieces.size(); ++p) {
            const level::BreakerPiece& wp = want.pieces[p];
            const CBreaker::SPart& gp = got.parts[p];
            EXPECT_EQ(gp.type, wp.type) << p;
            EXPECT_EQ(gp.renderPart, wp.renderPart) << p;
            EXPECT_EQ(gp.stage, wp.stage) << p;
            if (wp.type == 2) highestStage = std::max(highestStage, wp.stage);
            if (wp.renderPart >= 0) box.add(set().rooms[want.room]->renderParts[wp.renderPart].box);
            if (wp.hasCollision) {
                expectCollision(got.parts[p].collision, wp.collision, got.origin, "piece " + std::to_string(p));
                box.add(boxOf(wp.collision.vertices));
            } else {
                EXPECT_EQ(gp.collision.triCount, 0) << p;
            }
        }
        EXPECT_EQ(got.stageCount, highestStage);
        expectNear(got.box.min, box.min, 1.0f / 32.0f, "box");
        expectNear(got.box.max, box.max, 1.0f / 32.0f, "box");
    }

    // BSP: the nodes as the block holds them.
    {
        const uint8_t* p = c.bytes.data() + lay.bsp;
        const int count = int(byteorder::readLE32(p)), root = int(byteorder::readLE32(p + 4));
        ASSERT_EQ(bspNodeCount, count);
        EXPECT_EQ(bspRoot, root);
        for (int n = 0; n < count; ++n) {
            const uint8_t* r = p + 8 + 32 * n;
            const SBspNode& got = bspNodeList[n];
            EXPECT_EQ(got.normal, CVector(byteorder::readLEFloat(r), byteorder::readLEFloat(r + 4),
                                          byteorder::readLEFloat(r + 8)))
                << n;
            EXPECT_EQ(got.distance, byteorder::readLEFloat(r + 12)) << n;
            EXPECT_EQ(got.room, int(byteorder::readLE32(r + 16))) << n;
            EXPECT_EQ(got.front, int(byteorder::readLE32(r + 20))) << n;
            EXPECT_EQ(got.back, int(byteorder::readLE32(r + 24))) << n;
            EXPECT_EQ(got.nextLeaf, int(byteorder::readLE32(r + 28))) << n;
            EXPECT_EQ(got.actors, nullptr) << n;
            // Children come after their parents.
            if (!got.isLeaf()) {
                if (got.front >= 0) {
                    EXPECT_GT(got.front, n);
                }
                if (got.back >= 0) {
                    EXPECT_GT(got.back, n);
                }
            }
        }
        // Every room with geometry is reached by its box's centre.
        for (size_t r = 0; r < L.rooms.size(); ++r) {
            if (set().rooms[r]->box.min.x > set().rooms[r]->box.max.x) continue;
            const CVector centre = (set().rooms[r]->box.min + set().rooms[r]->box.max) * 0.5f;
            const int found = set().findRoomForPoint(centre);
            ASSERT_GE(found, 0) << L.rooms[r].name;
            EXPECT_EQ(set().rooms[found]->box.codePoint(centre), 0) << L.rooms[r].name;
        }
    }

    // Path cells, in the writer's k-d order with their neighbours renumbered.
    ASSERT_EQ(pathCellCount, int(L.cells.size()));
    std::vector<int> position(L.cells.size());
    for (size_t i = 0; i < lay.cellOrder.size(); ++i) position[size_t(lay.cellOrder[i])] = int(i);
    for (int i = 0; i < pathCellCount; ++i) {
        const level::PathCell& want = L.cells[size_t(lay.cellOrder[size_t(i)])];
        const SPathCell& got = pathCellList[i];
        SCOPED_TRACE("cell " + want.id);
        EXPECT_EQ(got.pos, vec(want.position));
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_STREQ(got.name, want.name.c_str());
        ASSERT_EQ(pathCellNeighbourCount(got), int(want.neighbours.size()));
        for (size_t k = 0; k < want.neighbours.size(); ++k) {
            EXPECT_EQ(got.neighbours[k], position[size_t(want.neighbours[k])]) << k;
            EXPECT_FLOAT_EQ(got.neighbourDistance[k], (got.pos - pathCellList[got.neighbours[k]].pos).length()) << k;
        }
        if (want.neighbours.size() < 8) {
            EXPECT_EQ(got.neighbours[want.neighbours.size()], -1);
        }
    }
}

TEST_F(RoundTrip, ALevelOfEveryStatementReadsBackAsWritten) {
    Compiled c;
    ASSERT_NO_FATAL_FAILURE(compile(kEveryStatement, &c));
    // The source uses what it sets out to: the blended material moves back,
    // a spot light, an eight-neighbour cell, a breaker with its own origin.
    ASSERT_EQ(c.layout.materialOrder.front(), 1);
    ASSERT_EQ(c.layout.materialOrder.back(), 0);
    ASSERT_EQ(c.source.lights[1].omni, 0);
    ASSERT_EQ(c.source.cells[0].neighbours.size(), 8u);
    ASSERT_TRUE(c.source.breakers[0].originGiven);
    load(c.bytes);
    expectLoaded(c);
    // Named checks of what the source said outright.
    EXPECT_STREQ(set().rooms[0]->roomTexture.name, "caustic.tga");
    EXPECT_EQ(set().roomHasWater[0], 0);
    EXPECT_EQ(set().rooms[0]->collisionParts[1].flags, 0x200);
    EXPECT_EQ(set().rooms[0]->renderParts[1].flags, 0x8000);
    EXPECT_EQ(set().rooms[0]->renderParts[5].kind, CRenderPacket::kPackedVertexList);
    EXPECT_EQ(set().lights[0].colour, 0x102030);
    EXPECT_EQ(set().lights[0].useMaterials, 1);
    EXPECT_EQ(set().lights[0].lightsVertices, 0);
    EXPECT_EQ(set().lights[1].roomCount, 2);
    EXPECT_STREQ(set().breakers[0].breakEvent, "WALL DOWN");
    EXPECT_EQ(set().breakers[0].stageCount, 2);
    EXPECT_STREQ(pathCellList[gPortalSet->findPathPointByName("g7chars")].name, "G7CHARS");
    // The vault joins the tunnel by its connect line alone, both ways.
    EXPECT_TRUE(set().areRoomsAdjacent(4, 1));
    EXPECT_TRUE(set().areRoomsAdjacent(1, 4));
    // The yard's given visible set, as given.
    EXPECT_EQ(listOf(set().rooms[2]->visibleSet, set().rooms[2]->visibleSetCount),
              (std::vector<int>{2, 3, doorwayReference(1)}));
}

TEST_F(RoundTrip, TheDemoLevelReadsBackAsWritten) {
    Compiled c;
    ASSERT_NO_FATAL_FAILURE(compile(demoText(), &c));
    load(c.bytes);
    expectLoaded(c);
    EXPECT_EQ(set().roomCount, 6);
    EXPECT_EQ(set().doorwayCount, 3);
    EXPECT_EQ(set().lightCount, 5);
    EXPECT_EQ(set().breakerCount, 1);
    EXPECT_EQ(set().hardwareBrushCount, 1);
    EXPECT_EQ(pathCellCount, 29);
}

// The disc's file loads through the portal set's own file path and reads
// back as the source compiles (the writer's test checks the bytes agree).
TEST_F(RoundTrip, TheDiscsDemoLevelLoadsByNameAndReadsBackAsTheSource) {
    const std::string file = std::string(QUILLOR_BINARY_DIR) + "/disc/models/demo.bst";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no demo disc at " << file;
    Compiled c;
    ASSERT_NO_FATAL_FAILURE(compile(demoText(), &c));
    const std::string onDisc = readFile(file);
    ASSERT_EQ(onDisc.size(), c.bytes.size());
    // The scene names the set with any extension.
    set().load("demo.smf");
    expectLoaded(c);
}

}  // namespace
