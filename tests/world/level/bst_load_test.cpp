// The level file and the portal set: versions, the header, the blocks and
// the links made after loading, the counts and indices a file may not
// exceed, short files, names without terminators, and the lifecycle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "runtime/files/stream.h"
#include "tests/support/files_fixture.h"
#include "tests/world/level/level_fixture.h"
#include "world/level/breaker.h"
#include "world/level/portallight.h"
#include "world/level/room.h"

namespace {

using leveltest::loadBytes;
using leveltest::loadLevel;
using leveltest::twoRooms;
using LevelFile = leveltest::LevelTest;
using LevelFileDeath = leveltest::LevelTest;

// Goes through the global pointer at each call, so a test needs the fixture to have made the
// portal set first.
CPortalSet& set() { return *gPortalSet; }

TEST_F(LevelFile, OnlyVersionThirtyLoads) {
    bst::Level level = twoRooms();
    loadLevel(level);
    EXPECT_EQ(set().roomCount, 2);
    // The values next to thirty on both sides, zero, and thirty with its sign turned are tried, so
    // neither a range check nor one on the absolute value would pass.
    for (int version : {29, 31, 0, -30}) {
        level.version = version;
        // EXPECT_EXIT runs the load in a child process, because a fatal error ends the program
        // with code 10. The parent keeps its loaded level and can go on to the next version.
        EXPECT_EXIT(loadLevel(level), testing::ExitedWithCode(10), "Wrong .BST version") << version;
    }
}

TEST_F(LevelFile, TheHeaderFillsTheEnvironmentAndTheFogTargets) {
    bst::Level level = twoRooms();
    bst::Header& h = level.header;
    h.ambientLight = 0.6f;
    h.skyBox = "sky\\stars.smf";
    h.sunDirection = {0, -1, 0};
    h.sunColour = {10, 20, 30};
    h.fogEnabled = 0;
    h.fogColour = {40, 50, 60};
    h.fogNear = 12;
    h.fogFar = 345;
    h.volumetricFog = 1;
    h.fogParticleCount = 5000;  // limited only when the scene starts
    h.fogParticleSize = 7;
    h.fogParticleOpacity = 99;
    h.fogDrift = {1, 2, 3};
    h.waterEnabled = 1;
    h.waterHeight = -4;
    h.waterColour = {7, 8, 9};
    h.waterOpacity = 0.5f;
    h.roomHasWater[1] = 0;
    h.rubbishCount = 17;
    loadLevel(level);
    EXPECT_FLOAT_EQ(set().ambientLight, 0.6f);
    // The header holds a single ambient value. Both the current value and the target take it and
    // the fade time is zero, so no fade is under way when the level starts.
    EXPECT_FLOAT_EQ(set().ambientTarget, 0.6f);
    EXPECT_FLOAT_EQ(set().ambientFadeTime, 0.0f);
    EXPECT_STREQ(set().skyBoxModelName, "sky\\stars.smf");
    EXPECT_EQ(set().sunDirection, CVector(0, -1, 0));
    EXPECT_EQ(set().sunColour[2], 30);
    EXPECT_EQ(set().fogEnabled, 0);
    for (int c = 0; c < 3; ++c) {
        // The loop index rebuilds the header colour {40, 50, 60}: component 2 gives 40 + 20 = 60.
        // Current and target colour must agree, or the fog would drift right after loading.
        EXPECT_EQ(set().fogColour[c], 40 + 10 * c);
        EXPECT_EQ(set().fogTargetColour[c], 40 + 10 * c);
    }
    EXPECT_FLOAT_EQ(set().fogTargetNear, 12);
    EXPECT_FLOAT_EQ(set().fogTargetFar, 345);
    EXPECT_FLOAT_EQ(set().fogFadeTime, 0);
    EXPECT_EQ(set().fogParticleCount, 5000);
    EXPECT_EQ(set().fogDrift, CVector(1, 2, 3));
    EXPECT_EQ(set().waterEnabled, 1);
    EXPECT_FLOAT_EQ(set().waterHeight, -4);
    EXPECT_EQ(set().waterColour[1], 8);
    EXPECT_FLOAT_EQ(set().waterOpacity, 0.5f);
    // Entry 0 was left alone above and entry 1 was cleared, so the pair shows that the water flags
    // are kept room by room.
    EXPECT_EQ(set().roomHasWater[0], 1);
    EXPECT_EQ(set().roomHasWater[1], 0);
    EXPECT_EQ(set().rubbishCount, 17);
    set().unload();
    // Unloading empties the name as well, so the sky of the old level can't be taken for that of
    // the next.
    EXPECT_STREQ(set().skyBoxModelName, "");
}

TEST_F(LevelFile, TheBlocksLoadAndLinkTogether) {
    bst::Level level = twoRooms();
    level.materials.resize(3);
    level.materials[2].blendMode = 8;
    // Material 2 is the last of the three made above, so the highest valid index is used.
    level.rooms[1].renderParts[0].material = 2;
    level.rooms[1].texture = "bricks.tif";
    level.lights.resize(2);
    level.lights[1].name = "Lamp";
    // The links between lights and rooms are stored twice, once in the light and once in the room.
    // The test fills both sides by hand.
    level.lights[1].rooms = {0, 1};
    level.rooms[0].lights = {1};
    // The cells themselves are not checked here, but a path block read at the wrong length would
    // shift the mesh data that closes the file.
    level.pathCellCount = 3;
    loadLevel(level);
    EXPECT_EQ(set().materialCount, 3);
    EXPECT_EQ(set().materials[2].blendMode, 8);
    EXPECT_EQ(set().lightCount, 2);
    EXPECT_STREQ(set().lights[1].name, "Lamp");
    EXPECT_EQ(set().lights[1].roomCount, 2);
    EXPECT_EQ(set().doorwayCount, 1);
    EXPECT_EQ(set().doorways[0].cornerCount, 4);
    EXPECT_EQ(set().doorways[0].corners[3], CVector(0, 5, 5));
    const CRoom& east = *set().rooms[1];
    EXPECT_STREQ(east.name, "East");
    EXPECT_STREQ(east.roomTexture.name, "bricks.tif");
    EXPECT_EQ(east.renderParts[0].material, 2);
    EXPECT_EQ(east.origin, CVector(10, 0, 0));
    // The mesh data at the end of the file is read into each part.
    EXPECT_TRUE(east.geometryLoaded);
    EXPECT_NE(east.renderParts[0].data, nullptr);
    // Boxes: the render box moved by the origin, the collision box as stored.
    EXPECT_EQ(east.box.min, CVector(0, -10, -10));
    EXPECT_EQ(east.box.max, CVector(20, 10, 10));
    // Corner 7 is the one with the maximum on all three axes.
    EXPECT_EQ(east.corners[7], CVector(20, 10, 10));
    // The level box is the union of the room boxes: East supplies the 20 and West the -20.
    EXPECT_EQ(set().levelBox.min, CVector(-20, -10, -10));
    EXPECT_EQ(set().levelBox.max, CVector(20, 10, 10));
    // Adjacency and the scene graph through the doorway.
    EXPECT_EQ(east.adjacentDoorwayCount, 1);
    ASSERT_EQ(east.neighbourCount, 1);
    // Neighbours hold rooms and doorways in one list of integers. The top bit marks a doorway and
    // the rest is its index, so this value is doorway 0; without the bit it would be room 0.
    EXPECT_EQ(east.neighbours[0], int(0x80000000u));
    // The graph runs both ways: the room lists the doorway, and the doorway lists the two rooms it
    // joins.
    EXPECT_EQ(set().doorways[0].neighbourCount, 2);
    // The search ignores case, and a name that isn't there gives -1 rather than room 0.
    EXPECT_EQ(set().findRoomByName("eAsT"), 1);
    EXPECT_EQ(set().findRoomByName("North"), -1);
    EXPECT_STREQ(set().getRoomName(0), "West");
    // Index 2 is one past the last room and gives null, so a caller has to test the result before
    // using it as a string.
    EXPECT_EQ(set().getRoomName(2), nullptr);
}

TEST_F(LevelFile, ARoomWithoutPartsStaysOutOfTheLevelBox) {
    bst::Level level = twoRooms();
    // Having no parts, this room has no extent of its own. Counting its origin would stretch the
    // level box to 500.
    bst::Room empty;
    empty.name = "Void";
    empty.origin = {500, 500, 500};
    level.rooms.push_back(empty);
    loadLevel(level);
    EXPECT_EQ(set().roomCount, 3);
    EXPECT_EQ(set().levelBox.max, CVector(20, 10, 10));
}

TEST_F(LevelFile, ADoorwayJoiningARoomToItselfIsListedOnce) {
    bst::Level level = twoRooms();
    // The fixture's doorway has room 0 on its other side already, so both sides now name West.
    // Linking side by side without a check would list the doorway twice in West, and West twice in
    // the doorway.
    level.doorways[0].roomB = 0;
    loadLevel(level);
    EXPECT_EQ(set().rooms[0]->adjacentDoorwayCount, 1);
    EXPECT_EQ(set().rooms[0]->neighbourCount, 1);
    EXPECT_EQ(set().rooms[1]->adjacentDoorwayCount, 0);
    EXPECT_EQ(set().doorways[0].neighbourCount, 1);
}

TEST_F(LevelFile, OutdoorRoomsThatListEachOtherAreNeighboursWithoutADoorway) {
    // Yard and Field are outdoors and list each other. Shed lists Yard and is listed by it but is
    // indoors, so the pair with Shed gets no graph link: both rooms have to be outdoors.
    bst::Level level;
    bst::Room yard, field, shed;
    yard.name = "Yard";
    yard.outdoors = true;
    yard.connected = {1, 2};
    field.name = "Field";
    field.outdoors = true;
    field.connected = {0};
    shed.name = "Shed";
    shed.connected = {0};
    level.rooms = {yard, field, shed};
    loadLevel(level);
    ASSERT_EQ(set().rooms[0]->neighbourCount, 1);
    // A plain 1, without the top bit, is a direct link to room 1 and passes through no doorway.
    EXPECT_EQ(set().rooms[0]->neighbours[0], 1);
    ASSERT_EQ(set().rooms[1]->neighbourCount, 1);
    EXPECT_EQ(set().rooms[1]->neighbours[0], 0);
    EXPECT_EQ(set().rooms[2]->neighbourCount, 0);
    // Adjacency follows the connected lists and not the graph, so Yard and Shed are adjacent
    // although neither is the other's neighbour. Field and Shed don't list each other.
    EXPECT_TRUE(set().areRoomsAdjacent(0, 2));
    EXPECT_FALSE(set().areRoomsAdjacent(1, 2));
}

TEST_F(LevelFile, TheViewRoomIsNoneBeforeAnyVisibilityPass) {
    EXPECT_STREQ(set().getViewRoomName(), "(Outside all rooms)");
    loadLevel(twoRooms());
    // Loading doesn't choose a view room. The name changes only after the visibility pass below
    // has run.
    EXPECT_STREQ(set().getViewRoomName(), "(Outside all rooms)");
    set().computeVis(nullptr);
    EXPECT_STREQ(set().getViewRoomName(), "West");
    // A new level starts outside again.
    loadLevel(twoRooms());
    // The second load has to clear the view room left by the pass, or an index into the old level
    // would survive.
    EXPECT_STREQ(set().getViewRoomName(), "(Outside all rooms)");
}

TEST_F(LevelFile, BreakersAreSortedByRoomAndEachRoomKnowsItsFirst) {
    bst::Level level = twoRooms();
    // Only the first element spells out std::pair. It fixes the element type of the list, and the
    // bare braces after it convert to that type.
    for (auto [name, room] : {std::pair{"b1", 1}, {"a0", 0}, {"c1", 1}, {"none", -1}}) {
        bst::Breaker b;
        b.name = name;
        b.room = room;
        level.breakers.push_back(b);
    }
    loadLevel(level);
    ASSERT_EQ(set().breakerCount, 4);
    for (int b = 1; b < 4; ++b) EXPECT_LE(set().breakers[b - 1].room, set().breakers[b].room);
    // Sorting gives none (-1), a0 (0), then b1 and c1 (1). Room 0 therefore starts at index 1 and
    // room 1 at index 2, while the breaker without a room takes index 0.
    EXPECT_EQ(set().rooms[0]->firstBreaker, 1);
    EXPECT_EQ(set().breakers[1].room, 0);
    EXPECT_EQ(set().rooms[1]->firstBreaker, 2);
    // The result is the index after sorting: a0 was second in the file only because of the order
    // above, and lands at 1 since one breaker has a lower room number.
    EXPECT_EQ(set().findBreakerByName("A0"), 1);
    EXPECT_EQ(set().findBreakerByName("zz"), -1);
}

TEST_F(LevelFile, CapacitiesAreReachable) {
    bst::Level level;
    // The counts here are the largest ones that load. The test of refused counts below goes one
    // past them, so a limit that is off by one shows in one of the two.
    level.materials.resize(400);
    level.rooms.resize(300);
    for (int r = 0; r < 300; ++r) level.rooms[r].name = "r" + std::to_string(r);
    bst::Room& full = level.rooms[0];
    // Entry 0 is the room itself, which the loader accepts in its connected list.
    for (int i = 0; i < 32; ++i) full.connected.push_back(i);
    for (int i = 0; i < 200; ++i) full.visibleSet.push_back(i);
    level.lights.resize(128);
    for (int i = 0; i < 128; ++i) full.lights.push_back(i);
    for (int i = 0; i < 64; ++i) level.lights[0].rooms.push_back(i);
    // Twenty doorways around one room fill its graph neighbours.
    for (int d = 0; d < 20; ++d) {
        // Each doorway leads from room 0 to a different room. The 20 that result are the limit for
        // graph neighbours, while 24 doorways would still fit.
        bst::Doorway door;
        door.roomA = 0;
        door.roomB = d + 1;
        level.doorways.push_back(door);
    }
    loadLevel(level);
    EXPECT_EQ(set().materialCount, 400);
    EXPECT_EQ(set().roomCount, 300);
    EXPECT_EQ(set().rooms[0]->connectedRoomCount, 32);
    EXPECT_EQ(set().rooms[0]->visibleSetCount, 200);
    EXPECT_EQ(set().rooms[0]->roomLightCount, 128);
    EXPECT_EQ(set().lights[0].roomCount, 64);
    EXPECT_EQ(set().rooms[0]->neighbourCount, 20);
}

// A change to the fixture of twoRooms() and the fatal message it must give.
struct Hostile {
    // Printed with a failed expectation, so that the case can be found in the table.
    const char* what;
    std::function<void(bst::Level&)> change;
    // This is a regular expression that may match part of the output, so brackets are escaped and
    // a message can be given in shortened form.
    const char* message;
};

void expectRefused(const Hostile& h) {
    bst::Level level = twoRooms();
    h.change(level);
    // The changed level is written and loaded in the child process, so one refused case leaves
    // nothing behind for the next.
    EXPECT_EXIT(loadLevel(level), testing::ExitedWithCode(10), h.message) << h.what;
}

TEST_F(LevelFileDeath, CountsOutsideTheirCapacityAreRefusedBeforeAnythingIsWritten) {
    // Most cases change only the stored count and leave the records as they are. The file then
    // doesn't hold what it claims, and the count has to be checked before the records are read, or
    // the error would be an early end of the data instead.
    const Hostile cases[] = {
        {"401 materials", [](bst::Level& l) { l.materials.resize(401); }, "401 materials \\(0 to 400 allowed\\)"},
        {"negative materials", [](bst::Level& l) { l.materialCount = -1; }, "-1 materials"},
        {"301 rooms", [](bst::Level& l) { l.roomCount = 301; }, "301 rooms \\(0 to 300 allowed\\)"},
        {"negative rooms", [](bst::Level& l) { l.roomCount = -2; }, "-2 rooms"},
        {"33 connected rooms", [](bst::Level& l) { l.rooms[1].connectedCount = 33; },
         "Room East lists 33 connected rooms \\(0 to 32 allowed\\)"},
        {"negative connected", [](bst::Level& l) { l.rooms[0].connectedCount = -1; }, "Room West lists -1 connected"},
        {"201 visible", [](bst::Level& l) { l.rooms[1].visibleSetCount = 201; },
         "Room East lists 201 visible rooms and doorways \\(0 to 200 allowed\\)"},
        {"129 room lights", [](bst::Level& l) { l.rooms[0].lightCount = 129; },
         "Room West lists 129 lights \\(0 to 128 allowed\\)"},
        {"65 rooms of a light", [](bst::Level& l) { l.lights.resize(1); l.lights[0].name = "Sun"; l.lights[0].roomCount = 65; },
         "Light Sun reaches 65 rooms \\(0 to 64 allowed\\)"},
        {"negative rooms of a light", [](bst::Level& l) { l.lights.resize(1); l.lights[0].roomCount = -1; },
         "reaches -1 rooms"},
        {"negative fog particles", [](bst::Level& l) { l.header.fogParticleCount = -5; },
         "Bad fog particle count -5 in the header"},
        {"negative lights", [](bst::Level& l) { l.lightCount = -1; }, "Bad light count -1"},
        {"negative doorways", [](bst::Level& l) { l.doorwayCount = -1; }, "Bad doorway count -1"},
        {"negative breakers", [](bst::Level& l) { l.breakerCount = -7; }, "Bad breaker count -7"},
        {"negative brushes", [](bst::Level& l) { l.brushCount = -1; }, "Bad hardware brush count -1"},
        {"negative BSP nodes", [](bst::Level& l) { l.bspCount = -1; }, "Bad node count -1"},
        {"negative path cells", [](bst::Level& l) { l.pathCellCount = -1; }, "Bad cell count -1 in path graph"},
        {"negative render parts", [](bst::Level& l) { l.rooms[0].renderPartCount = -1; },
         "Room West has -1 render parts"},
        {"negative collision triangles", [](bst::Level& l) { l.rooms[1].collisionParts[0].triCount = -3; },
         "Part EastWall has -3 triangles"},
        {"negative breaker parts",
         [](bst::Level& l) {
             l.breakers.resize(1);
             // The message reports the breaker by name, which means that the name is read before
             // the part count is checked.
             l.breakers[0].name = "Vase";
             l.breakers[0].partCount = -1;
         },
         "Breaker Vase has -1 parts"},
        {"nine doorway corners", [](bst::Level& l) { l.doorways[0].cornerCount = 9; },
         "Doorway 0 has 9 corners \\(0 to 8 allowed\\)"},
    };
    for (const Hostile& h : cases) expectRefused(h);
}

TEST_F(LevelFileDeath, IndicesOutsideTheirListsAreRefusedAtLoad) {
    // Positions in the messages count from zero: the pushed visible entry is number 2 after the
    // two already there, 0x80000003 is doorway 3, and corner 4 of the triangle list belongs to
    // triangle 1. In the tree a child must have a higher index than its parent, so a walk down
    // from the root can't loop.
    const Hostile cases[] = {
        {"doorway to room 2", [](bst::Level& l) { l.doorways[0].roomB = 2; }, "Doorway 0 joins rooms 0 and 2 of 2"},
        {"doorway to room -1", [](bst::Level& l) { l.doorways[0].roomA = -1; }, "Doorway 0 joins rooms -1 and 1 of 2"},
        {"visible room 5", [](bst::Level& l) { l.rooms[0].visibleSet.push_back(5); },
         "Room West: visible set entry 2 names room 5 of 2"},
        {"visible doorway 3", [](bst::Level& l) { l.rooms[1].visibleSet.push_back(int32_t(0x80000003u)); },
         "Room East: visible set entry 2 names doorway 3 of 1"},
        {"room light 0 of 0", [](bst::Level& l) { l.rooms[0].lights = {0}; }, "Room West lists light 0 of 0"},
        {"connected room 2", [](bst::Level& l) { l.rooms[1].connected = {2}; }, "Room East lists connected room 2 of 2"},
        {"part material 1", [](bst::Level& l) { l.rooms[1].renderParts[0].material = 1; },
         "Room East: part EastFloor uses material 1 of 1"},
        {"part material -1", [](bst::Level& l) { l.rooms[0].renderParts[0].material = -1; },
         "part WestFloor uses material -1 of 1"},
        {"brush 0 of 0",
         [](bst::Level& l) {
             bst::RenderPart p;
             p.name = "Crate";
             // This flag makes the part draw a shared hardware brush instead of a mesh of its own.
             // The brush index is then checked, and the fixture has no brushes, so even 0 is out
             // of range.
             p.flags = 0x20000;
             l.rooms[0].renderParts.push_back(p);
         },
         "Room West: part Crate draws hardware brush 0 of 0"},
        {"triangle past the vertices", [](bst::Level& l) { l.rooms[0].collisionParts[0].triangles[4] = 6; },
         "Part WestWall: triangle 1 uses vertex 6 of 6"},
        {"breaker in room 2",
         [](bst::Level& l) {
             l.breakers.resize(1);
             l.breakers[0].name = "Vase";
             l.breakers[0].room = 2;
         },
         "Breaker Vase is in room 2 of 2"},
        {"leaf of room 2", [](bst::Level& l) { l.bsp[1].room = 2; }, "Leaf 1 names room 2 of 2"},
        {"root past the nodes", [](bst::Level& l) { l.bspRoot = 3; }, "Root 3 of 3 nodes"},
        {"child pointing up (a cycle)", [](bst::Level& l) { l.bsp.push_back(bst::plane({0, 1, 0}, 0, 0, 1)); },
         "Node 3: child 0 is not a later node of the 4"},
        {"child past the nodes", [](bst::Level& l) { l.bsp[0].back = 3; }, "Node 0: child 3 is not a later node"},
        {"next leaf past the nodes", [](bst::Level& l) { l.bsp[2].nextLeaf = 7; },
         "Leaf 2: next leaf 7 is not a leaf of the 3 nodes"},
        {"next leaf naming a plane", [](bst::Level& l) { l.bsp[2].nextLeaf = 0; }, "Leaf 2: next leaf 0 is not a leaf"},
        {"next leaves in a loop",
         [](bst::Level& l) {
             // Both links name existing leaves and pass the range check. Only following the chain
             // 1, 2, 1 shows that it has no end.
             l.bsp[1].nextLeaf = 2;
             l.bsp[2].nextLeaf = 1;
         },
         "The next-leaf chain through leaf 1 loops"},
    };
    for (const Hostile& h : cases) expectRefused(h);
}

TEST_F(LevelFileDeath, RoomsPastTheirDoorwaysOrGraphNeighboursAreRefusedByName) {
    // Builds a star: the hub is room 0 and each doorway leads to a room of its own, so the number
    // of doorways is also the number of graph neighbours.
    auto hub = [](int doorways) {
        bst::Level level;
        level.rooms.resize(size_t(doorways) + 1);
        level.rooms[0].name = "Hub";
        for (int d = 0; d < doorways; ++d) {
            bst::Doorway door;
            door.roomA = 0;
            door.roomB = d + 1;
            level.doorways.push_back(door);
        }
        return level;
    };
    // 21 doorways fit the 24 adjacent doorways, not the 20 graph neighbours.
    EXPECT_EXIT(loadLevel(hub(21)), testing::ExitedWithCode(10), "Too many graph neighbours in room Hub");
    // With 25 both limits are passed. The message names the doorways, so that limit is met first.
    EXPECT_EXIT(loadLevel(hub(25)), testing::ExitedWithCode(10), "Too many adjacent doorways in room Hub");
    // Outdoor links count as neighbours too.
    bst::Level outdoor = hub(20);
    outdoor.rooms[0].outdoors = outdoor.rooms[20].outdoors = true;
    // Only the hub lists the link, and that is enough to count on its side: 20 doorways and one
    // outdoor room make 21 neighbours, one more than fit.
    outdoor.rooms[0].connected = {20};
    outdoor.rooms[20].name = "Meadow";
    EXPECT_EXIT(loadLevel(outdoor), testing::ExitedWithCode(10), "Too many graph neighbours in room Hub");
}

// Only breaker records of version 6 are read; the second of two breakers
// is checked as well as the first.
TEST_F(LevelFileDeath, ABreakerRecordOfAnotherVersionIsRefused) {
    // The version of each of the two breakers is set by itself. The last case has a good first
    // record, so checking only the first would let it through.
    const struct {
        int first, second;
        const char* message;
    } cases[] = {
        {5, 6, "CBreaker::loadBinary - Bad version 5"},
        {7, 6, "CBreaker::loadBinary - Bad version 7"},
        {0, 6, "CBreaker::loadBinary - Bad version 0"},
        {-6, 6, "CBreaker::loadBinary - Bad version -6"},
        {6, 30, "CBreaker::loadBinary - Bad version 30"},
    };
    for (const auto& c : cases) {
        bst::Level level = twoRooms();
        level.breakers.resize(2);
        level.breakers[0].version = c.first;
        level.breakers[1].version = c.second;
        EXPECT_EXIT(loadLevel(level), testing::ExitedWithCode(10), c.message) << c.first << " " << c.second;
    }
    // The same two breakers with their default version load, which shows that the version alone
    // caused the refusals above.
    bst::Level level = twoRooms();
    level.breakers.resize(2);
    loadLevel(level);
    EXPECT_EQ(set().breakerCount, 2);
}

TEST_F(LevelFileDeath, AFileThatEndsEarlyIsRefusedWhereverItEnds) {
    // The level gets a light, a breaker with a collision part, a brush and path cells, so that the
    // cuts can fall inside many kinds of record.
    bst::Level level = twoRooms();
    level.lights.resize(1);
    level.breakers.resize(1);
    level.breakers[0].parts.resize(1);
    level.breakers[0].parts[0].hasCollision = true;
    level.breakers[0].parts[0].collision = bst::collisionPart("Shard", bst::floorAtY(0, 1));
    level.brushes.resize(1);
    smb::addBox(level.brushes[0], 0, 0, 0, 1, 1, 1);
    level.pathCellCount = 2;
    const bst::Bytes whole = bst::write(level);
    // The cuts run from two bytes to one byte short of the whole. The last shows that even a
    // single missing byte at the very end is noticed.
    for (size_t cut : {size_t(2), size_t(300), size_t(700), whole.size() / 3, whole.size() / 2, whole.size() * 2 / 3,
                       whole.size() * 5 / 6, whole.size() - 1}) {
        const bst::Bytes part(whole.begin(), whole.begin() + long(cut));
        EXPECT_EXIT(loadBytes(part), testing::ExitedWithCode(10), "Unexpected end of data") << cut;
    }
    // The uncut file loads, so the refusals came from the missing bytes and not from the level
    // itself.
    loadBytes(whole);
    EXPECT_EQ(set().breakers[0].parts[0].collision.triCount, 2);
    EXPECT_EQ(set().hardwareBrushCount, 1);
}

TEST_F(LevelFile, NamesWithoutATerminatorAreCutToTheirField) {
    bst::Level level = twoRooms();
    // Two hundred characters are longer than the longest field tested here, so none of the stored
    // names has room for a terminator.
    const std::string longName(200, 'n');
    level.header.skyBox = longName;
    level.rooms[0].name = longName;
    level.rooms[0].texture = longName;
    level.rooms[0].renderParts[0].name = longName;
    level.rooms[0].collisionParts[0].name = longName;
    level.lights.resize(1);
    level.lights[0].name = longName;
    level.breakers.resize(1);
    level.breakers[0].name = longName;
    level.breakers[0].breakEvent = longName;
    level.breakers[0].breakSound = longName;
    loadLevel(level);
    // The expected length is one less than the field, as the last byte gives way to the
    // terminator: 127 of 128 here, and below 63 of 64, 31 of 32 and 99 of 100.
    EXPECT_EQ(strlen(set().skyBoxModelName), 127u);
    EXPECT_EQ(strlen(set().rooms[0]->name), 63u);
    EXPECT_EQ(strlen(set().rooms[0]->roomTexture.name), 63u);
    EXPECT_EQ(strlen(set().rooms[0]->renderParts[0].name), 31u);
    EXPECT_EQ(strlen(set().rooms[0]->collisionParts[0].name), 31u);
    EXPECT_EQ(strlen(set().lights[0].name), 31u);
    EXPECT_EQ(strlen(set().breakers[0].name), 31u);
    EXPECT_EQ(strlen(set().breakers[0].breakEvent), 99u);
    EXPECT_EQ(strlen(set().breakers[0].breakSound), 99u);
}

TEST_F(LevelFile, ALevelOfNothingLoads) {
    bst::Level level;
    level.materials.clear();
    loadLevel(level);
    EXPECT_EQ(set().roomCount, 0);
    // A list with no entries is a null pointer and not an array of length zero, so code that walks
    // it must go by the count.
    EXPECT_EQ(set().doorways, nullptr);
    EXPECT_EQ(set().breakers, nullptr);
    EXPECT_EQ(set().hardwareBrushes, nullptr);
    EXPECT_EQ(set().lights, nullptr);
    // With no rooms to search, the queries have to answer "none" without touching the null lists.
    EXPECT_EQ(set().findRoomForPoint(CVector(0, 0, 0)), -1);
    CCollisionInfo q;
    q.setupRay(CVector(0, 0, 0), CVector(1, 0, 0));
    EXPECT_FALSE(set().collisionDetection(q));
}

TEST_F(LevelFile, LoadByNameReadsTheBstOfTheSetFromTheModelsFolder) {
    ScratchDisc disc;
    // The name passed to load has another extension, which is replaced by .bst, and the folder is
    // put in front: lab.msn becomes models\\lab.bst.
    disc.put("models\\lab.bst", bst::write(twoRooms()));
    set().load("lab.msn");
    EXPECT_EQ(set().roomCount, 2);
    EXPECT_EXIT(set().load("missing.set"), testing::ExitedWithCode(10), "Can't load missing.bst");
}

TEST_F(LevelFile, ResetStateShowsEveryPartAndLightAgain) {
    bst::Level level = twoRooms();
    level.lights.resize(1);
    loadLevel(level);
    CRoom& east = *set().rooms[1];
    // The pattern ignores case and covers both lists, so it hides the render part EastFloor and
    // the collision part EastWall in one call.
    east.enableParts("east*", 0);
    EXPECT_TRUE(east.renderParts[0].flags & kRoomPartFlagDisabled);
    EXPECT_TRUE(east.collisionParts[0].flags & kRoomPartFlagDisabled);
    set().lights[0].enabled = 0;
    set().resetSimDistances();
    // A value other than zero is needed first, or the zero expected after the reset would prove
    // nothing.
    EXPECT_FLOAT_EQ(east.simulationDistance, 9000.0f);
    set().resetState();
    EXPECT_FALSE(east.renderParts[0].flags & kRoomPartFlagDisabled);
    EXPECT_FALSE(east.collisionParts[0].flags & kRoomPartFlagDisabled);
    EXPECT_EQ(set().lights[0].enabled, 1);
    EXPECT_FLOAT_EQ(east.simulationDistance, 0.0f);
}

TEST_F(LevelFile, EnablePartsSwitchesPartsByPatternAndNotifiesOnlyOnAChange) {
    bst::Level level = twoRooms();
    level.rooms[1].renderParts.push_back(bst::boxPart("Lamp", {0, 0, 0}, {1, 1, 1}));
    loadLevel(level);
    CRoom& east = *set().rooms[1];
    LevelProbe near, far;
    // The first probe stands at the centre of the wall. The second is 900 away along z, far
    // outside the radius of the notice.
    leveltest::place(near, CVector(10, 0, 0), 1);
    leveltest::place(far, CVector(10, 0, 900), 1);

    east.enableParts("EASTWALL", 2);  // neither on nor off
    EXPECT_FALSE(east.collisionParts[0].flags & kRoomPartFlagDisabled);
    // The question mark stands for one character: in EastWall it takes the W and "al" follows,
    // while in EastFloor it takes the F and "lo" follows, so the floor stays visible.
    east.enableParts("east?al*", 0);
    EXPECT_TRUE(east.collisionParts[0].flags & kRoomPartFlagDisabled);
    EXPECT_FALSE(east.renderParts[0].flags & kRoomPartFlagDisabled);
    ASSERT_EQ(near.notices.size(), 1u);
    EXPECT_EQ(near.notices[0].centre, CVector(10, 0, 0));
    // The wall reaches 10 from its centre in two directions and is flat in the third, so the
    // sphere around it has half the diagonal as its radius, about 14.14.
    EXPECT_FLOAT_EQ(near.notices[0].radius, std::sqrt(2.0f * 10 * 10));
    EXPECT_TRUE(far.notices.empty());
    east.enableParts("EastWall", 0);  // already hidden: no notice
    EXPECT_EQ(near.notices.size(), 1u);
    east.enableParts("*", 0);
    EXPECT_TRUE(east.renderParts[1].flags & kRoomPartFlagDisabled);
    east.enableParts("*", 1);
    // The two calls with "*" add one notice between them. Hiding changed only render parts, since
    // the wall was hidden already; showing brought the wall back.
    EXPECT_EQ(near.notices.size(), 2u);
    EXPECT_FALSE(east.renderParts[1].flags & kRoomPartFlagDisabled);
}

TEST_F(LevelFile, ABrushInstanceIsBoxedByItsRotatedBrushAndHasNoMeshData) {
    bst::Level level = twoRooms();
    level.brushes.resize(1);
    // The half sizes 1, 2 and 3 differ on each axis, so a box with swapped axes can't pass by
    // chance.
    smb::addBox(level.brushes[0], -1, -2, -3, 1, 2, 3);
    bst::RenderPart p;
    p.name = "Crate";
    p.flags = 0x20000;
    p.brush = 0;
    p.position = {5, 0, 0};
    // A quarter turn about y, a thousandth short of exact.
    p.orientation = {0.0005f, 0, 1, 0, 1, 0, -1, 0, 0.0005f};
    level.rooms[1].renderParts.push_back(p);
    loadLevel(level);
    const CRoom::CRenderPart& crate = set().rooms[1]->renderParts[1];
    // The shape comes from the shared brush, so the part has no mesh data of its own and code that
    // draws it must allow for null.
    EXPECT_EQ(crate.data, nullptr);
    // The half size in x is 0.0005 * 1 + 1 * 3 = 3.0005 and in z 1 * 1 + 0.0005 * 3 = 1.0015.
    // Rounding the turn to exact axes would miss by more than the tolerance. The box is centred on
    // the part's 5, without the room's origin of 10.
    EXPECT_NEAR(crate.box.min.x, 5 - 3.0005f, 1e-4f);
    EXPECT_NEAR(crate.box.max.x, 5 + 3.0005f, 1e-4f);
    EXPECT_NEAR(crate.box.min.z, -1.0015f, 1e-4f);
    EXPECT_NEAR(crate.box.max.y, 2.0f, 1e-6f);
}

TEST_F(LevelFile, TheMemoryReportListsEveryRoom) {
    loadLevel(twoRooms());
    COutStreamMemory out;
    set().getMemoryUsageReport(out);
    // The report is plain bytes in the stream, so a zero has to be added before the buffer can be
    // read as a C string.
    out.putChar(0);
    const std::string text(reinterpret_cast<const char*>(out.getBuffer()));
    char heading[128];
    snprintf(heading, sizeof heading, "%-40s %12s %12s %12s  RP  CD\n", "Room", "Static", "Streamed", "Total");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind(heading, 0), 0u) << text;
    EXPECT_NE(text.find("West"), std::string::npos);
    EXPECT_NE(text.find("-----------------------\ntotal"), std::string::npos);
    // The totals line ends with the render and collision parts: one of each in both rooms.
    EXPECT_NE(text.find("   2   2\n"), std::string::npos) << text;
    char summary[128];
    set().getMemoryUsageSummary(summary);
    // Only the first 20 characters are compared, which is exactly this text. What follows is left
    // out of the check.
    EXPECT_EQ(std::string(summary).substr(0, 20), "2 rooms, 0 streamed,");
}

// --- collision parts and their cache -------------------------------------------------------

// A collision part read from its record.
void loadPart(CRoom::CCollisionPart& part, const bst::CollisionPart& record) {
    // Encodes the single record into memory and reads it back, so a part can be tested without a
    // level around it.
    bst::Bytes bytes;
    bst::detail::putCollisionPart(bytes, record);
    CInStreamMemory in(bytes.data(), int(bytes.size()));
    part.loadBinary(in);
}

bst::CollisionPart strip(const std::string& name, int triangles) {
    bst::CollisionPart c;
    c.name = name;
    // Three corners in sixteenths: the origin, one unit along x and one unit along z. All
    // triangles use the same three, as only their number matters to the cache tests.
    for (int16_t v : {0, 0, 0, 16, 0, 0, 0, 0, 16}) c.vertices.push_back(v);
    for (int t = 0; t < triangles; ++t)
        for (uint16_t i : {0, 2, 1}) c.triangles.push_back(i);
    return c;
}

using CollisionCache = leveltest::LevelTest;

TEST_F(CollisionCache, PackedCoordinatesAreSixteenthsFromTheOrigin) {
    bst::CollisionPart c;
    c.name = "Edges";
    // In groups of three these are the corners (32767, -32768, 16), (-32768, 32767, 0) and (0, 0,
    // -1), which cover both ends of the 16-bit range and the smallest step.
    for (int16_t v : {32767, -32768, 16, -32768, 32767, 0, 0, 0, -1}) c.vertices.push_back(v);
    c.triangles = {0, 1, 2};
    CRoom::CCollisionPart part;
    loadPart(part, c);
    part.unpack(CVector(100, 200, 300));
    // 32767 / 16 = 2047.9375, -32768 / 16 = -2048, 16 / 16 = 1 and -1 / 16 = -0.0625, each added
    // to the origin passed to unpack.
    EXPECT_FLOAT_EQ(part.tris[0].v0.x, 100 + 2047.9375f);
    EXPECT_FLOAT_EQ(part.tris[0].v0.y, 200 - 2048.0f);
    EXPECT_FLOAT_EQ(part.tris[0].v0.z, 301.0f);
    EXPECT_FLOAT_EQ(part.tris[0].v1.y, 200 + 2047.9375f);
    EXPECT_FLOAT_EQ(part.tris[0].v2.z, 300 - 0.0625f);
    // The normal is computed with the triangle.
    EXPECT_NEAR(part.tris[0].normal().length(), 1.0f, 1e-5f);
}

TEST_F(CollisionCache, ThreeThousandTrianglesUnpackAndOneMoreIsFatal) {
    CRoom::CCollisionPart full, over;
    loadPart(full, strip("Full", 3000));
    loadPart(over, strip("Huge", 3001));
    collisionTriCachePtr = 1234;  // the full part wraps to fit
    const int tag = currentCollisionTag;
    full.unpack(CVector(0, 0, 0));
    EXPECT_EQ(full.tris, &collisionTriCache[0]);
    // The cache is now exactly full, so the next part that has to be unpacked must wrap.
    EXPECT_EQ(collisionTriCachePtr, 3000);
    // Wrapping raises the tag, which makes every part unpacked before it stale at once, without
    // visiting them.
    EXPECT_EQ(currentCollisionTag, tag + 1);
    // 3001 triangles don't fit even into an empty cache, so wrapping can't help and the part is
    // refused by name.
    EXPECT_EXIT(over.unpack(CVector(0, 0, 0)), testing::ExitedWithCode(10),
                "CRoom::CCollisionPart::unpack - Part Huge too big");
}

TEST_F(CollisionCache, APartThatDoesNotFitWrapsAndTheEarlierPartsUnpackAgain) {
    CRoom::CCollisionPart a, b, c;
    loadPart(a, strip("A", 2000));
    loadPart(b, strip("B", 900));
    loadPart(c, strip("C", 1500));
    // The cache and its position are global, so the position is set here to make the slots below
    // predictable.
    collisionTriCachePtr = 0;
    a.unpack(CVector(0, 0, 0));
    b.unpack(CVector(0, 0, 0));
    EXPECT_EQ(b.tris, &collisionTriCache[2000]);
    const int tag = currentCollisionTag;
    a.unpack(CVector(0, 0, 0));  // still valid: nothing moves
    // A and B take 2000 + 900 slots. A still carries the current tag, so the second call doesn't
    // copy it again.
    EXPECT_EQ(collisionTriCachePtr, 2900);
    c.unpack(CVector(0, 0, 0));
    // 2900 + 1500 is past 3000, so C starts at slot 0 and overwrites the first 1500 triangles of
    // A.
    EXPECT_EQ(c.tris, &collisionTriCache[0]);
    EXPECT_EQ(currentCollisionTag, tag + 1);
    // A still has its old pointer, but the tag no longer matches. That is how it learns that its
    // triangles are gone, so unpack must come before each use.
    EXPECT_NE(a.cacheTag, currentCollisionTag);
    a.unpack(CVector(0, 0, 0));  // unpacks again after c
    // A wraps once more (1500 + 2000 is past the end), which in turn
    // invalidates C.
    EXPECT_EQ(a.tris, &collisionTriCache[0]);
    EXPECT_EQ(a.cacheTag, currentCollisionTag);
    EXPECT_EQ(currentCollisionTag, tag + 2);
    EXPECT_NE(c.cacheTag, currentCollisionTag);
    EXPECT_EQ(collisionTriCachePtr, 2000);
}

TEST_F(CollisionCache, APartWithoutTrianglesHasNoListsAndNeverCollides) {
    bst::CollisionPart empty;
    empty.name = "Ghost";
    // The record claims vertices but no triangles. Neither list is made, since the vertices are of
    // no use without them.
    empty.vertexCount = 5;
    empty.boxMin = {-10, -10, -10};
    empty.boxMax = {10, 10, 10};
    CRoom::CCollisionPart part;
    loadPart(part, empty);
    EXPECT_EQ(part.packedVertices, nullptr);
    EXPECT_EQ(part.packedTris, nullptr);
    CCollisionInfo q;
    // The sphere lies well inside the box, so the box test can't be what rejects it. The query has
    // to cope with the missing lists.
    q.setupSphere(CVector(0, 0, 0), 5);
    EXPECT_FALSE(part.collisionDetection(q, CVector(0, 0, 0)));
}

}  // namespace
