// Doorways and visibility: the view outside all rooms, the doorway walk and
// its limits, the visible lights, the streaming pass, adjacency and the
// simulation distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/facade/mini3d.h"
#include "tests/world/level/level_fixture.h"
#include "world/level/camerajump.h"
#include "world/level/portallight.h"
#include "world/level/room.h"

namespace {

using leveltest::loadLevel;
using leveltest::twoRooms;
using Visibility = leveltest::LevelTest;

constexpr float kEast = 1.5707963f;  // heading toward +x
constexpr float kWest = -1.5707963f;

CPortalSet& set() { return *gPortalSet; }

std::vector<int> visibleRooms() { return std::vector<int>(set().visibleRooms, set().visibleRooms + set().visibleRoomCount); }

// twoRooms() with nothing beyond x = -20, so that points there lie outside
// all rooms; and Annex, a third room at x -40..-20 (beyond West's far wall,
// in West's visible set) whose only doorway lies in the plane x = 0.
bst::Level boundedRooms() {
    bst::Level level = twoRooms();
    level.bsp[2] = bst::plane({1, 0, 0}, -20, 3, -1);
    level.bsp.push_back(bst::leaf(0));
    return level;
}

bst::Level withAnnex() {
    bst::Level level = twoRooms();
    bst::Room annex;
    annex.name = "Annex";
    annex.origin = {-30, 0, 0};
    annex.renderParts.push_back(bst::boxPart("AnnexBox", {-10, -10, -10}, {10, 10, 10}));
    level.rooms.push_back(annex);
    bst::Doorway door;
    door.corners = {{0, -1, 8}, {0, 1, 8}, {0, -1, 9}, {0, 1, 9}};
    door.roomA = 0;
    door.roomB = 2;
    level.doorways.push_back(door);
    level.rooms[0].visibleSet = {1, 2, int32_t(0x80000000u), int32_t(0x80000001u)};
    level.bsp[2] = bst::plane({1, 0, 0}, -20, 3, 4);
    level.bsp.push_back(bst::leaf(0));
    level.bsp.push_back(bst::leaf(2));
    return level;
}

TEST_F(Visibility, OutsideAllRoomsEveryRoomOnScreenIsVisibleThroughTheWholeWindow) {
    loadLevel(boundedRooms());
    look(CVector(-100, 0, 0), CVector(0, kEast, 0));
    set().computeVis(nullptr);
    EXPECT_EQ(set().viewRoom, -1);
    EXPECT_EQ(visibleRooms(), (std::vector<int>{0, 1}));
    const CRoom& east = *set().rooms[1];
    EXPECT_EQ(east.visibility, kNodeVisible);
    EXPECT_FLOAT_EQ(east.visibleRect[0], 0);
    EXPECT_FLOAT_EQ(east.visibleRect[2], 640);
    EXPECT_FLOAT_EQ(east.screenRect[3], 480);
    // Facing away, nothing passes the box test; the rectangles are emptied.
    look(CVector(-100, 0, 0), CVector(0, kWest, 0));
    set().computeVis(nullptr);
    EXPECT_EQ(set().visibleRoomCount, 0);
    EXPECT_EQ(east.visibility, kNodeHidden);
    EXPECT_GT(east.visibleRect[0], east.visibleRect[2]);
}

TEST_F(Visibility, TheDoorwayWalkReachesRoomsThroughDoorwaysOnScreen) {
    loadLevel(twoRooms());
    look(CVector(-5, 0, 0), CVector(0, kEast, 0));
    set().computeVis(nullptr);
    EXPECT_EQ(set().viewRoom, 0);
    EXPECT_EQ(visibleRooms(), (std::vector<int>{0, 1}));
    EXPECT_EQ(set().doorways[0].visibility, kNodeVisible);
    // Looking away, the doorway is behind the eye: East is not reached.
    look(CVector(-5, 0, 0), CVector(0, kWest, 0));
    set().computeVis(nullptr);
    EXPECT_EQ(visibleRooms(), (std::vector<int>{0}));
    EXPECT_EQ(set().doorways[0].visibility, kNodeHidden);
    EXPECT_FALSE(set().isRoomPotentiallyVisible(1));
}

TEST_F(Visibility, ARoomOnScreenWhoseOnlyDoorwayIsBehindTheEyeIsNotVisible) {
    loadLevel(withAnnex());
    look(CVector(-5, 0, 0), CVector(0, kWest, 0));
    set().computeVis(nullptr);
    EXPECT_EQ(visibleRooms(), (std::vector<int>{0}));
    // Once every view takes every room on screen, Annex shows, as it does
    // from outside all rooms.
    set().allRoomsVisible = 1;
    set().computeVis(nullptr);
    EXPECT_EQ(visibleRooms(), (std::vector<int>{0, 2}));
    EXPECT_EQ(set().viewRoom, 0);
}

TEST_F(Visibility, ARoomOutsideThePotentiallyVisibleSetIsNeverVisible) {
    bst::Level level = twoRooms();
    level.rooms[0].visibleSet = {int32_t(0x80000000u)};  // the doorway, not East
    loadLevel(level);
    look(CVector(-5, 0, 0), CVector(0, kEast, 0));
    set().computeVis(nullptr);
    EXPECT_EQ(set().doorways[0].visibility, kNodeVisible);
    EXPECT_EQ(visibleRooms(), (std::vector<int>{0}));
    // Nor through a doorway the set leaves out.
    level.rooms[0].visibleSet = {1};
    loadLevel(level);
    set().computeVis(nullptr);
    EXPECT_EQ(visibleRooms(), (std::vector<int>{0}));
}

TEST_F(Visibility, ClipPlanesPassSpheresInsideTheNodesRectangle) {
    loadLevel(twoRooms());
    look(CVector(-5, 0, 0), CVector(0, kEast, 0));
    set().computeVis(nullptr);
    const CRoom& west = *set().rooms[0];
    EXPECT_TRUE(west.isSphereVisibleThroughMe(CVector(5, 0, 0), 0.5f));
    EXPECT_FALSE(west.isSphereVisibleThroughMe(CVector(5, 0, 20), 0.5f));   // off to the side
    EXPECT_TRUE(west.isSphereVisibleThroughMe(CVector(5, 0, 20), 10.0f));   // reaching in
    EXPECT_FALSE(west.isSphereVisibleThroughMe(CVector(5, 12, 0), 0.5f));   // above
    look(CVector(-5, 0, 0), CVector(0, kWest, 0));
    set().computeVis(nullptr);
    EXPECT_FALSE(set().rooms[1]->isSphereVisibleThroughMe(CVector(5, 0, 0), 100.0f));  // not visible
}

TEST_F(Visibility, VisibleLightsAreListedOnceEnabledAndAtMost128) {
    bst::Level level = twoRooms();
    level.lights.resize(129);
    for (int l = 0; l < 100; ++l) level.rooms[0].lights.push_back(l);
    level.rooms[1].lights.push_back(0);  // in both rooms
    for (int l = 100; l < 129; ++l) level.rooms[1].lights.push_back(l);
    loadLevel(level);
    look(CVector(-5, 0, 0), CVector(0, kEast, 0));
    set().computeVis(nullptr);
    ASSERT_EQ(set().visibleLightCount, 128);
    std::vector<CPortalLight*> listed(set().visibleLights, set().visibleLights + 128);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), &set().lights[0]), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), &set().lights[128]), 0);  // the 129th
    EXPECT_EQ(listed[127], &set().lights[127]);
    set().lights[5].enabled = 0;
    set().computeVis(nullptr);
    listed.assign(set().visibleLights, set().visibleLights + set().visibleLightCount);
    EXPECT_EQ(set().visibleLightCount, 128);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), &set().lights[5]), 0);
    EXPECT_EQ(listed[127], &set().lights[128]);
    // Only East's lights while East alone is visible.
    look(CVector(5, 0, 0), CVector(0, kEast, 0));
    set().computeVis(nullptr);
    EXPECT_EQ(set().visibleLightCount, 30);
}

TEST_F(Visibility, TheStreamingPassTakesEveryRoomAndTheLightsTheyList) {
    bst::Level level = twoRooms();
    level.lights.resize(4);
    level.rooms[0].lights = {3, 1};
    level.rooms[1].lights = {1};
    loadLevel(level);
    CVector east(5, 0, 0);
    EXPECT_FALSE(set().isPointPotentiallyVisible(east));
    EXPECT_TRUE(set().firstStreamingPass);
    set().processStreamingGeometry(0, nullptr);
    EXPECT_FALSE(set().firstStreamingPass);
    EXPECT_EQ(set().potentiallyVisibleRoomCount, 2);
    ASSERT_EQ(set().potentiallyVisibleLightCount, 2);
    EXPECT_EQ(set().potentiallyVisibleLights[0], 1);
    EXPECT_EQ(set().potentiallyVisibleLights[1], 3);
    EXPECT_TRUE(set().isPointPotentiallyVisible(east));
    set().processStreamingGeometry(0, nullptr);
    EXPECT_EQ(set().roomStreamMarks[1], 1);
    // A camera jump (a view reset or cut) makes the next pass a first pass
    // again, which reads and clears it.
    setPortalSetCameraJump();
    EXPECT_TRUE(set().firstStreamingPass);
    set().processStreamingGeometry(0, nullptr);
    EXPECT_FALSE(set().firstStreamingPass);
    EXPECT_EQ(set().potentiallyVisibleRoomCount, 2);
}

TEST_F(Visibility, RoomAdjacencyAndSightFollowTheFilesLists) {
    loadLevel(twoRooms());
    EXPECT_TRUE(set().canPossiblySeeRoomFromOtherRoom(1, 1));
    EXPECT_TRUE(set().canPossiblySeeRoomFromOtherRoom(0, 1));
    EXPECT_FALSE(set().canPossiblySeeRoomFromOtherRoom(-1, 0));
    EXPECT_FALSE(set().canPossiblySeeRoomFromOtherRoom(2, 2));
    EXPECT_TRUE(set().areRoomsAdjacent(0, 1));
    EXPECT_FALSE(set().areRoomsAdjacent(0, 0));
    EXPECT_FALSE(set().areRoomsAdjacent(7, 0));
    EXPECT_FALSE(set().isRoomPotentiallyVisible(-1));
}

TEST_F(Visibility, SimulationDistancesSpreadAlongConnectedRooms) {
    bst::Level level;
    level.rooms.resize(4);
    const float xs[4] = {0, 10, 30, 60};
    for (int r = 0; r < 4; ++r) level.rooms[size_t(r)].origin = {xs[r], 0, 0};
    level.rooms[0].connected = {1};
    level.rooms[1].connected = {0, 2};
    level.rooms[2].connected = {1};  // room 3 is connected to nothing
    level.bspRoot = 0;
    level.bsp = {bst::plane({1, 0, 0}, 20, 1, 4), bst::plane({1, 0, 0}, 45, 2, 3), bst::leaf(3), bst::leaf(2),
                 bst::plane({1, 0, 0}, 5, 5, 6), bst::leaf(1), bst::leaf(0)};
    loadLevel(level);
    auto distances = [] {
        std::vector<float> d;
        for (int r = 0; r < 4; ++r) d.push_back(set().rooms[r]->simulationDistance);
        return d;
    };
    // After the load every room is at 0, so no point changes anything.
    set().updateSimDistancesFromPoint(CVector(0, 0, 0));
    EXPECT_EQ(distances(), (std::vector<float>{0, 0, 0, 0}));
    set().resetSimDistances();
    set().updateSimDistancesFromPoint(CVector(0, 0, 0));
    EXPECT_EQ(distances(), (std::vector<float>{0, 10, 30, 9000}));
    // From the third room: each room keeps the smaller distance.
    set().updateSimDistancesFromPoint(CVector(30, 0, 0));
    EXPECT_EQ(distances(), (std::vector<float>{0, 10, 0, 9000}));
    set().updateSimDistancesFromPoint(CVector(1, 0, 0));  // already 0 there: nothing
    EXPECT_EQ(distances(), (std::vector<float>{0, 10, 0, 9000}));
}

}  // namespace
