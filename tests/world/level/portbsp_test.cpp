// The BSP: point location, filing actors across planes, the view test of an
// actor, the render list's order, the vicinity search and geometry notices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/facade/mini3d.h"
#include "tests/world/level/level_fixture.h"
#include "world/level/portbsp.h"
#include "world/level/room.h"

namespace {

using leveltest::loadLevel;
using leveltest::place;
using leveltest::twoRooms;
using Bsp = leveltest::LevelTest;

CPortalSet& set() { return *gPortalSet; }

// One room, a box 2000 wide around the origin, in a BSP of one leaf.
bst::Level bigRoom() {
    bst::Level level;
    bst::Room hall;
    hall.name = "Hall";
    hall.renderParts.push_back(bst::boxPart("Walls", {-1000, -1000, -1000}, {1000, 1000, 1000}));
    level.rooms = {hall};
    level.bspRoot = 0;
    level.bsp = {bst::leaf(0)};
    return level;
}

// Nine rooms side by side along x, split at x = 1, 2, ... 8.
bst::Level nineRooms() {
    bst::Level level;
    level.rooms.resize(9);
    level.bspRoot = 0;
    for (int k = 0; k < 8; ++k) {
        level.bsp.push_back(bst::plane({1, 0, 0}, float(k + 1), 2 * k + 2, 2 * k + 1));
        level.bsp.push_back(bst::leaf(k));
    }
    level.bsp.push_back(bst::leaf(8));
    return level;
}

TEST_F(Bsp, PointsFindTheirRoom) {
    EXPECT_EQ(set().findRoomForPoint(CVector(0, 0, 0)), -1);  // no BSP
    bst::Level level = twoRooms();
    level.bsp[2] = bst::plane({1, 0, 0}, -20, 3, -1);  // nothing beyond x = -20
    level.bsp.push_back(bst::leaf(0));
    loadLevel(level);
    const struct {
        CVector p;
        int room;
    } cases[] = {{{-5, 0, 0}, 0}, {{5, 3, -2}, 1}, {{0, 0, 0}, 1}, {{-20, 0, 0}, 0}, {{-20.5f, 0, 0}, -1}};
    for (const auto& c : cases) EXPECT_EQ(set().findRoomForPoint(c.p), c.room) << c.p.x;
    loadLevel(nineRooms());
    EXPECT_EQ(set().findRoomForPoint(CVector(4.5f, 0, 0)), 4);
    EXPECT_EQ(set().findRoomForPoint(CVector(100, 0, 0)), 8);
}

TEST_F(Bsp, EveryRoomOfASquareOfRoomsHoldsItsOwnCentre) {
    loadLevel(bst::gridLevel(5));
    ASSERT_EQ(set().roomCount, 25);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            const CVector centre((float(i) + 0.5f) * 20, 1, (float(j) + 0.5f) * 20);
            EXPECT_EQ(set().findRoomForPoint(centre), j * 5 + i) << i << "," << j;
            EXPECT_STREQ(set().getRoomName(j * 5 + i), ("cell_" + std::to_string(i) + "_" + std::to_string(j)).c_str());
        }
    // The middle room's neighbours are its four doorways.
    EXPECT_EQ(set().rooms[12]->neighbourCount, 4);
    EXPECT_EQ(set().rooms[12]->adjacentDoorwayCount, 4);
}

TEST_F(Bsp, AnActorAcrossAPlaneIsFiledAtItAndListsBothRooms) {
    loadLevel(twoRooms());
    LevelProbe across, east, sphereOnly;
    place(across, CVector(0.5f, 0, 0), 1);
    EXPECT_EQ(across.bspNode, 0);
    ASSERT_EQ(across.roomCount, 2);
    EXPECT_EQ(across.rooms[0], 0);
    EXPECT_EQ(across.rooms[1], 1);
    EXPECT_EQ(across.centreRoom, 1);
    place(east, CVector(5, 0, 0), 1);
    EXPECT_EQ(east.bspNode, 1);
    EXPECT_EQ(east.roomCount, 1);
    EXPECT_EQ(east.rooms[0], 1);
    // Its sphere (radius 1.73) crosses the plane, its box (from x = 0.5) does not.
    place(sphereOnly, CVector(1.5f, 0, 0), 1);
    EXPECT_EQ(sphereOnly.bspNode, 1);
    EXPECT_EQ(sphereOnly.roomCount, 1);

    // Moving refiles; the node lists follow.
    const CVector west(-5, 0, 0);
    east.setPos(&west, nullptr);
    EXPECT_EQ(east.bspNode, 2);
    EXPECT_EQ(east.rooms[0], 0);
    EXPECT_EQ(bspNodeList[2].actors, &east);
    EXPECT_EQ(bspNodeList[1].actors, &sphereOnly);
    EXPECT_EQ(sphereOnly.bspNext, nullptr);

    // An actor being set up is taken out and not filed.
    across.createStatus = kCreateStatusSettingUp;
    set().putActorIntoBsp(&across);
    EXPECT_EQ(across.bspNode, -1);
    EXPECT_EQ(bspNodeList[0].actors, nullptr);
    set().putActorIntoBsp(nullptr);

    // A new level unfiles everyone.
    loadLevel(twoRooms());
    EXPECT_EQ(east.bspNode, -1);
    EXPECT_EQ(east.roomCount, 0);
    EXPECT_EQ(east.bspPrevLink, nullptr);
}

TEST_F(Bsp, AnActorTouchesAtMostEightRooms) {
    loadLevel(nineRooms());
    LevelProbe wide;
    place(wide, CVector(4.5f, 0, 0), 6);
    EXPECT_EQ(wide.bspNode, 0);
    ASSERT_EQ(wide.roomCount, 8);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(wide.rooms[r], r);
    EXPECT_EQ(wide.centreRoom, 4);
}

TEST_F(Bsp, AnActorIsVisibleThroughTheClipPlanesOfItsRooms) {
    loadLevel(twoRooms());
    look(CVector(-15, 0, 0), CVector(0, 1.5707963f, 0));
    LevelProbe centre, aside, behind, unfiled;
    place(centre, CVector(5, 0, 0), 0.2f);
    // Inside the view (40 degrees off its axis) and in East's BSP region,
    // but outside what East shows (33.7 degrees at most).
    place(aside, CVector(5, 0, 16.8f), 0.2f);
    place(behind, CVector(-19, 0, 0), 0.2f);
    set().computeVis(nullptr);
    ASSERT_TRUE(set().isRoomPotentiallyVisible(1));
    EXPECT_TRUE(set().isActorVisible(&centre));
    EXPECT_FALSE(set().isActorVisible(&aside));
    EXPECT_FALSE(set().isActorVisible(&behind));
    EXPECT_FALSE(set().isActorVisible(&unfiled));  // no rooms
    EXPECT_FALSE(set().isActorVisible(nullptr));
    // The visible marks of the tree follow the rooms.
    EXPECT_TRUE(bspNodeList[0].visible && bspNodeList[1].visible && bspNodeList[2].visible);
    // Seen through the whole window, East shows the actor aside too.
    set().allRoomsVisible = 1;
    set().computeVis(nullptr);
    EXPECT_TRUE(set().isActorVisible(&aside));
}

TEST_F(Bsp, AnActorOfFourPixelsIsCulledUnlessItRendersTransparent) {
    loadLevel(bigRoom());
    look(CVector(0, 0, 0), CVector(0, 1.5707963f, 0));
    set().computeVis(nullptr);
    const float r = std::sqrt(3.0f);  // a box of half-size 1
    LevelProbe four, six;
    place(four, CVector(240.0f * 2 * r / 4, 0, 0), 1);  // 4 pixels high
    place(six, CVector(240.0f * 2 * r / 6, 0, 0), 1);
    EXPECT_FALSE(set().isActorVisible(&four));
    EXPECT_TRUE(set().isActorVisible(&six));
    four.renderTransparentFlag = 1;
    EXPECT_TRUE(set().isActorVisible(&four));
}

TEST_F(Bsp, AnActorInEightRoomsNeedsOnlyTheSphereTest) {
    loadLevel(nineRooms());
    look(CVector(-20, 0, 0), CVector(0, 1.5707963f, 0));
    set().computeVis(nullptr);  // room 4 is not in the view room's visible set
    LevelProbe wide, narrow;
    place(wide, CVector(4.5f, 0, 0), 6);
    place(narrow, CVector(4.5f, 0, 0), 0.4f);
    EXPECT_TRUE(set().isActorVisible(&wide));
    EXPECT_FALSE(set().isActorVisible(&narrow));
}

TEST_F(Bsp, TheRenderListPutsGlassThenWaterBeforeNearerActors) {
    loadLevel(bigRoom());
    look(CVector(0, 0, 0), CVector(0, 1.5707963f, 0));
    set().computeVis(nullptr);
    LevelProbe plain, behindTheEye;
    LevelWater water;
    LevelGlass glass;
    place(plain, CVector(50, 0, 0), 2, "plain");                      // 2500
    place(water, CVector(std::sqrt(12000.0f), 0, 0), 2, "water");     // 12000 - 10000
    place(glass, CVector(std::sqrt(6000.0f), 0, 0), 2, "glass");      // 6000 - 5000
    place(behindTheEye, CVector(-50, 0, 0), 2, "behind");
    CVorakActor* out[kMaxActorRenderList];
    ASSERT_EQ(set().getActorRenderList(out), 3);
    EXPECT_EQ(out[0], &glass);
    EXPECT_EQ(out[1], &water);
    EXPECT_EQ(out[2], &plain);
    EXPECT_NEAR(actorRenderList[1].key, 2000.0f, 0.5f);
    // Nodes whose region shows nothing are skipped.
    bspNodeList[0].visible = false;
    EXPECT_EQ(set().getActorRenderList(out), 0);
}

TEST_F(Bsp, TheVicinitySearchTakesTouchingSpheresOfTheAskedClasses) {
    loadLevel(twoRooms());
    LevelProbe a, b;
    LevelWater w;
    place(a, CVector(-5, 0, 0), 1);
    place(b, CVector(5, 0, 0), 1);
    place(w, CVector(8, 0, 0), 1);
    CVorakActor* out[8];
    EXPECT_EQ(set().findActorsInVicinity(CVector(0, 0, 0), 10, out, 8, nullptr), 3);
    EXPECT_EQ(set().findActorsInVicinity(CVector(0, 0, 0), 10, out, 1, nullptr), 1);
    EXPECT_EQ(set().findActorsInVicinity(CVector(0, 0, 0), 10, out, 8, "CWaterActor"), 1);
    EXPECT_EQ(out[0], &w);
    EXPECT_EQ(set().findActorsInVicinity(CVector(0, 0, 0), 10, out, 8, "!LevelWater"), 2);
    // (radius + bounding radius) squared against the squared distance: touching counts.
    a.boundingRadius = b.boundingRadius = 2;
    EXPECT_EQ(set().findActorsInVicinity(CVector(0, 0, 0), 3, out, 8, "LevelProbe"), 2);
    EXPECT_EQ(set().findActorsInVicinity(CVector(0, 0, 0), 2.99f, out, 8, "LevelProbe"), 0);
    EXPECT_EQ(set().findActorsInVicinity(CVector(0, 0, 0), 10, out, 0, nullptr), 0);
}

TEST_F(Bsp, GeometryNoticesReachTheActorsNearTheChange) {
    loadLevel(twoRooms());
    LevelProbe near, edge, far;
    const float r = std::sqrt(3.0f);
    place(near, CVector(-5, 0, 0), 1);
    place(edge, CVector(5 + 60 - r - 0.01f, 0, 0), 1);  // just inside 10 + 50 - r of (5, 0, 0)
    place(far, CVector(5 + 60 - r + 0.01f, 0, 0), 1);
    set().notifyActorsGeometryChanged(CVector(5, 0, 0), 10);
    ASSERT_EQ(near.notices.size(), 1u);
    EXPECT_EQ(near.notices[0].centre, CVector(5, 0, 0));
    EXPECT_FLOAT_EQ(near.notices[0].radius, 10);
    EXPECT_EQ(edge.notices.size(), 1u);
    EXPECT_TRUE(far.notices.empty());
}

}  // namespace
