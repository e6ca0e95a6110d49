// The level map: its header with the values no divisor can take, the fog of
// war's cells and saved states, the objective list and the page's sticks.
#include "frontend/levelmap/levelmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "characters/character/character.h"
#include "game/mission/mission.h"
#include "objects/waypoint/waypoint.h"
#include "runtime/files/stream.h"
#include "runtime/input/controls.h"
#include "runtime/input/menucontrols.h"
#include "tests/support/debug_text.h"
#include "tests/support/files_fixture.h"
#include "tests/support/frameclock_fixture.h"
#include "world/scene/vorakset.h"

namespace {

// A header as the game's first area has it, one value line changed by a
// (line, text) pair.
std::string header(int changedLine = 0, const std::string& text = "") {
    std::vector<std::string> lines = {"pixxMin 16",   "pixyMin 96",   "pixxMax 496", "pixyMax 416",
                                      "",             "worldXMax 100", "worldYMax 40", "",
                                      "xMaxRez 512",  "yMaxRez 256",  "baseTextureSize 256", "",
                                      "negativeLegoX 4", "negativeLegoY 1", "", "legoX 20", "legoY 8"};
    // changedLine counts from 1, and 0 leaves the header as it is. Nothing checks the upper end,
    // so a caller must stay within the 17 lines.
    if (changedLine > 0) lines[size_t(changedLine - 1)] = text;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Parses the text straight from memory, so these cases need no file on a disc. The size leaves out
// the string's terminating null.
void readInto(CLevelMap& m, const std::string& text) {
    CInStreamMemory in;
    in.open(text.data(), int(text.size()));
    m.readHeader(in);
}

// Puts back the mission's name, the hero and the map, however a test ends.
class LevelMap : public testing::Test {
protected:
    ScopedFrameClock clock;
    char savedName[kMissionNameSize];
    // Member initialisers run when the fixture is constructed, before SetUp empties the slot, so
    // this is the hero from before the test.
    CCharacter* savedHero = gHeroList[0];
    // A full copy and not a pointer to the live map, since some tests run initMap on theLevelMap
    // itself and TearDown has to assign the old values back.
    std::unique_ptr<CLevelMap> savedMap = std::make_unique<CLevelMap>(theLevelMap);
    CLevelMap m;
    void SetUp() override {
        memcpy(savedName, gSit->missionName, sizeof savedName);
        gHeroList[0] = nullptr;
        // Time is in 65536ths, so this is a thirtieth: 65536 / 30 in whole numbers is 2184. The
        // zoom test below depends on this step.
        deltaT = 65536 / 30;
    }
    void TearDown() override {
        memcpy(gSit->missionName, savedName, sizeof savedName);
        gHeroList[0] = savedHero;
        theLevelMap = *savedMap;
        // Static members are not carried by the assignment above, so they are set by hand. The
        // zoom test relies on justLeftMiniMap being true at its first processMap.
        CLevelMap::justLeftMiniMap = true;
        CLevelMap::inMiniMapMode = CLevelMap::newInfoAdded = false;
    }
    void setMission(const char* name) { snprintf(gSit->missionName, sizeof gSit->missionName, "%s", name); }
};

TEST_F(LevelMap, AHeaderTakesEachValueOnlyUnderItsOwnKey) {
    readInto(m, header(3, "pixMax 700"));  // the third key misspelt
    // The misspelt line is passed over and pixxMax keeps its default of 971, while the lines after
    // it still land in their own fields.
    EXPECT_EQ(m.pixxMax, 971.0f);
    EXPECT_EQ(m.pixxMin, 16.0f);
    EXPECT_EQ(m.pixyMax, 416.0f);
    EXPECT_EQ(m.worldXMax, 100.0f);
    EXPECT_EQ(m.yMaxRez, 256.0f);
    EXPECT_EQ(m.baseTextureSize, 256.0f);
    EXPECT_EQ(m.negativeLegoX, 4);
    EXPECT_EQ(m.legoX, 22);  // stored plus 2
    EXPECT_EQ(m.legoY, 10);

    CLevelMap keys;
    readInto(keys, header(1, "PIXXMIN 3") + "");  // keys are case-sensitive
    EXPECT_EQ(keys.pixxMin, 9.0f);
    CLevelMap longKey;
    readInto(longKey, header(1, std::string(200, 'p') + " 3"));  // a key past the buffer's width
    EXPECT_EQ(longKey.pixxMin, 9.0f);
    // The line after the overlong key must still be read as a line of its own, so the rest of the
    // long one may not spill into it.
    EXPECT_EQ(longKey.pixyMin, 96.0f);
    CLevelMap shortFile;
    readInto(shortFile, "pixxMin 20\n");  // the rest missing
    EXPECT_EQ(shortFile.pixxMin, 20.0f);
    // The default is 29 as it stands; the 2 is added only to a value read from a header.
    EXPECT_EQ(shortFile.legoX, 29);
}

// A value that would make a size or a cell count zero or negative keeps its
// default, with a debug line, and the rest of the header still reads.
TEST_F(LevelMap, ValuesThatCannotDivideKeepTheirDefaults) {
    struct SCase {
        int line;
        const char* text;
        // A pointer to member lets one loop check a different field in each row.
        float CLevelMap::*field;
        float expected;
    };
    const SCase floats[] = {
        {6, "worldXMax 0", &CLevelMap::worldXMax, 854},      {6, "worldXMax -3", &CLevelMap::worldXMax, 854},
        {7, "worldYMax nan", &CLevelMap::worldYMax, 278},    {7, "worldYMax inf", &CLevelMap::worldYMax, 278},
        {9, "xMaxRez 0", &CLevelMap::xMaxRez, 1024},         {10, "yMaxRez -512", &CLevelMap::yMaxRez, 512},
        {11, "baseTextureSize 0", &CLevelMap::baseTextureSize, 512},
    };
    for (const SCase& c : floats) {
        CLevelMap map;
        const std::string seen = debugTextOf([&] { readInto(map, header(c.line, c.text)); });
        EXPECT_EQ(map.*c.field, c.expected) << c.text;
        EXPECT_NE(seen.find("LEVELMAP:"), std::string::npos) << c.text;
        EXPECT_EQ(map.legoX, 22) << c.text;
    }
    struct SCells {
        int line;
        const char* text;
        int legoX, negativeLegoX, legoY, negativeLegoY;
    };
    // The two counts of an axis are judged together, and a bad pair sends both to their defaults.
    // With legoX 4 and negativeLegoX 4, 4 - 4 leaves no cell right of the origin, so X becomes 29
    // and 0, while Y keeps 8 + 2 = 10 and 1.
    const SCells cells[] = {
        {16, "legoX 4", 29, 0, 10, 1},          // 4 cells, 4 of them left of the origin
        {16, "legoX -2147483648", 29, 0, 10, 1},
        {13, "negativeLegoX 99", 29, 0, 10, 1},
        {17, "legoY 1", 22, 4, 12, 0},
        {14, "negativeLegoY 2147483647", 22, 4, 12, 0},
    };
    for (const SCells& c : cells) {
        CLevelMap map;
        readInto(map, header(c.line, c.text));
        EXPECT_EQ(map.legoX, c.legoX) << c.text;
        EXPECT_EQ(map.negativeLegoX, c.negativeLegoX) << c.text;
        EXPECT_EQ(map.legoY, c.legoY) << c.text;
        EXPECT_EQ(map.negativeLegoY, c.negativeLegoY) << c.text;
        // Starting at -1 makes the range check below fail if cellOf leaves either result
        // unwritten.
        int column = -1, row = -1;
        map.cellOf(CVector(10, 10, 0), &column, &row);
        EXPECT_TRUE(column >= 0 && column < kMapFogColumns && row >= 0 && row < kMapFogRows) << c.text;
    }
}

TEST_F(LevelMap, AMissionWithoutAHeaderFallsBackToTheFirstAreasThenToTheDefaults) {
    ScratchDisc disc;
    setMission("lab");
    EXPECT_FALSE(theLevelMap.readHeaderFile());
    theLevelMap.initMap();
    // The pictures take the first area's names even when no header is found at all, and the
    // numbers then stay at their defaults.
    EXPECT_STREQ(theLevelMap.leftImage.name, "01_airlock_port_map_left.tif");
    EXPECT_STREQ(theLevelMap.rightImage.name, "01_airlock_port_map_right.tif");
    EXPECT_EQ(theLevelMap.legoX, 29);
    EXPECT_EQ(theLevelMap.pixyMax, 468.0f);

    disc.put("data\\01_airlock_port_map.inf", header());
    theLevelMap.initMap();
    // Still false although the first area's header now exists: the result tells whether the
    // mission's own header was read, and initMap is what turns to the fallback.
    EXPECT_FALSE(theLevelMap.readHeaderFile());
    EXPECT_EQ(theLevelMap.legoX, 22);  // the fallback's values
    EXPECT_STREQ(theLevelMap.leftImage.name, "01_airlock_port_map_left.tif");

    disc.put("data\\lab_map.inf", header(16, "legoX 10"));
    theLevelMap.initMap();
    EXPECT_TRUE(theLevelMap.readHeaderFile());
    // The mission's own header wins over the fallback, which is still on the disc: 10 + 2 = 12,
    // not 22.
    EXPECT_EQ(theLevelMap.legoX, 12);
    EXPECT_STREQ(theLevelMap.leftImage.name, "lab_map_left.tif");
    EXPECT_STREQ(theLevelMap.rightImage.name, "lab_map_right.tif");
    EXPECT_EQ(theLevelMap.zoom, 1.0f);
}

// The map of the fog tests: cells of 10 units, two columns left of x = 0.
class LevelMapFog : public LevelMap {
protected:
    void SetUp() override {
        LevelMap::SetUp();
        // The cell size follows from these values: 14 less the added 2 is 12 cells, 2 of them left
        // of the origin, so 10 cells share 100 units and each is 10 wide.
        m.worldXMax = 100;
        m.legoX = 14;  // 12 cells of the file
        m.negativeLegoX = 2;
        m.negativeLegoY = 0;
    }
    int count(int state) const {
        int n = 0;
        for (int i = 0; i < kMapFogColumns; ++i)
            for (int j = 0; j < kMapFogRows; ++j) n += m.fogAt(i, j) == state;
        return n;
    }
};

TEST_F(LevelMapFog, PositionsFallIntoTheirCellsAndOutsideOnesOnTheBorder) {
    struct SCase {
        float x, y;
        int column, row;
    };
    // C++ leaves the conversion of an infinity, a NaN or a huge float to int undefined, so cellOf
    // has to settle such values before it converts. The rows below fix the result: the border cell
    // on that side, and 0 for NaN.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const SCase cases[] = {
        {-5.0f, -10.0f, 2, 0},   // x = -0.5 c: floor(-0.5) + 2 + 1; y raised by 5 first
        {0.0f, -5.0f, 3, 1},     {0.0f, 4.9f, 3, 1},      {25.0f, 15.0f, 5, 3},
        {1e9f, 1e9f, 29, 15},    {-1e9f, -1e9f, 0, 0},
        {inf, -inf, 29, 0},      {nan, nan, 0, 0},
    };
    for (const SCase& c : cases) {
        int column = -1, row = -1;
        // For (25, 15), the column is floor(2.5) + 2 + 1 = 5, and the row is floor((15 + 5) / 10)
        // + 0 + 1 = 3.
        m.cellOf(CVector(c.x, c.y, 0), &column, &row);
        EXPECT_EQ(column, c.column) << c.x << ", " << c.y;
        EXPECT_EQ(row, c.row) << c.x << ", " << c.y;
    }
}

TEST_F(LevelMapFog, AVisitMarksItsCellAndOnlyTheNeighboursInTheGrid) {
    m.processMapFog(CVector(-1e9f, -1e9f, 0));  // the corner cell (0, 0)
    EXPECT_EQ(m.fogAt(0, 0), kMapFogVisited);
    EXPECT_EQ(m.fogAt(1, 0), kMapFogSeen);
    EXPECT_EQ(m.fogAt(0, 1), kMapFogSeen);
    EXPECT_EQ(m.fogAt(1, 1), kMapFogSeen);
    EXPECT_EQ(count(kMapFogSeen), 3);
    // A corner has three neighbours inside the grid, so one visit changes four cells in all.
    EXPECT_EQ(count(kMapFogUnexplored), kMapFogColumns * kMapFogRows - 4);

    m.processMapFog(CVector(1e9f, 1e9f, 0));  // the opposite corner
    EXPECT_EQ(m.fogAt(29, 15), kMapFogVisited);
    EXPECT_EQ(count(kMapFogSeen), 6);

    // A revisit changes nothing around it, not even a cell set back since.
    m.fog[1][1] = kMapFogUnexplored;
    m.processMapFog(CVector(-1e9f, -1e9f, 0));
    EXPECT_EQ(m.fogAt(1, 1), kMapFogUnexplored);
    // A visited neighbour stays visited.
    m.processMapFog(CVector(-5.0f, -10.0f, 0));   // cell (2, 0), next to (1, 0)
    // x = -15 gives floor(-1.5) + 2 + 1 = 1. Cells (0, 0) and (2, 0) on either side were both
    // visited before, so this visit must not lower them to seen.
    m.processMapFog(CVector(-15.0f, -10.0f, 0));  // cell (1, 0)
    EXPECT_EQ(m.fogAt(2, 0), kMapFogVisited);
    EXPECT_EQ(m.fogAt(0, 0), kMapFogVisited);
}

TEST_F(LevelMapFog, TheSavedStateComesBackAndADeletedOneDrawsUnexplored) {
    m.processMapFog(CVector(25, 15, 0));
    m.clearDarkFog();  // every 3 becomes 2; the visited cell stays
    EXPECT_EQ(count(kMapFogUnexplored), 0);
    EXPECT_EQ(m.fogAt(5, 3), kMapFogVisited);
    // The pattern is kept apart from the map because initMap resets the live cells before the load
    // is checked.
    uint8_t pattern[kMapFogColumns][kMapFogRows];
    for (int i = 0; i < kMapFogColumns; ++i)
        for (int j = 0; j < kMapFogRows; ++j) pattern[i][j] = uint8_t(m.fogAt(i, j));
    m.saveMapFog();
    m.initMap();  // a new level start keeps the saved nibble
    EXPECT_EQ(count(kMapFogUnexplored), kMapFogColumns * kMapFogRows);
    // Marks cell (0, 1) as visited, where the saved pattern holds an unvisited one. The load must
    // therefore replace the cells and not merge with them.
    m.processMapFog(CVector(-1e9f, 0, 0));
    m.loadMapFog();
    // ASSERT stops at the first cell that differs, so a bad load does not report the whole grid.
    for (int i = 0; i < kMapFogColumns; ++i)
        for (int j = 0; j < kMapFogRows; ++j) ASSERT_EQ(m.fogAt(i, j), pattern[i][j]) << i << ", " << j;

    m.deleteSavedFog();
    m.loadMapFog();
    // After the deletion a load gives a state of its own, kMapFogSaved0, and not
    // kMapFogUnexplored, so code that compares states has to treat both as dark.
    EXPECT_EQ(count(kMapFogSaved0), kMapFogColumns * kMapFogRows);  // drawn as unexplored
}

// Way points named "Obj..." in the scene, in its order, up to twenty.
class LevelMapObjectives : public LevelMap {
protected:
    int savedCount = gSet->actorCount;
    // The arguments are pointers to the list's entries and cannot be elements themselves, so the
    // braces pick the range constructor and copy the scene's pointers.
    std::vector<CVorakActor*> savedActors{gSet->actorList, gSet->actorList + gSet->actorCount};
    // Owns the actors that place() makes; the scene's list has only raw pointers to them. TearDown
    // puts the old list back before this member is destroyed.
    std::vector<std::unique_ptr<CVorakActor>> actors;
    void TearDown() override {
        gSet->actorCount = savedCount;
        for (int i = 0; i < savedCount; ++i) gSet->actorList[i] = savedActors[size_t(i)];
        LevelMap::TearDown();
    }
    void place(const std::vector<std::pair<const char*, bool>>& named) {
        // The count drops to 0 before the old actors are destroyed, so the scene's list never
        // counts a dead one. Pointers taken from an earlier place() are invalid after the clear.
        gSet->actorCount = 0;
        actors.clear();
        for (const auto& [name, wayPoint] : named) {
            // Both branches must give one type, so the first is spelled as a pointer to the base
            // class and the second converts to it.
            actors.push_back(wayPoint ? std::unique_ptr<CVorakActor>(new CWayPoint) : std::make_unique<CCharacter>());
            snprintf(actors.back()->name, sizeof actors.back()->name, "%s", name);
            gSet->actorList[gSet->actorCount++] = actors.back().get();
        }
    }
};

TEST_F(LevelMapObjectives, WayPointsNamedObjAreListedInSceneOrderUpToTwenty) {
    place({{"post", true}, {"Obj_RedKey", true}, {"ObjCharacter", false}, {"ObjX", true}, {"obj_lower", true}});
    m.updateObjectives();
    // Two of five remain: "post" lacks the prefix, "ObjCharacter" is not a way point, and
    // "obj_lower" fails because case counts.
    ASSERT_EQ(m.objectiveCount, 2);
    EXPECT_STREQ(m.objectives[0]->name, "Obj_RedKey");
    EXPECT_STREQ(m.objectives[1]->name, "ObjX");
    EXPECT_TRUE(CLevelMap::newInfoAdded);
    EXPECT_STREQ(CLevelMap::objectiveDescription(m.objectives[0]->name), "Find the Red Key Card.");
    // A way point with the prefix but an unknown name is still listed, and its description is this
    // message and not null.
    EXPECT_STREQ(CLevelMap::objectiveDescription(m.objectives[1]->name), "Objective Name Invalid in LevelMap");

    std::vector<std::pair<const char*, bool>> many;
    // `many` stores pointers into these buffers, so they must live until place() has copied the
    // names. There are 21, one more than the list takes.
    static char names[21][16];
    for (int i = 0; i < 21; ++i) {
        snprintf(names[i], sizeof names[i], "Obj_%d", i);
        many.push_back({names[i], true});
    }
    place(many);
    m.updateObjectives();
    EXPECT_EQ(m.objectiveCount, 20);
    // Index 19 is the last of the twenty places, so the scene's first twenty are kept and "Obj_20"
    // is left out.
    EXPECT_STREQ(m.objectives[19]->name, "Obj_19");
    place({{"Obj_Network", true}});
    m.updateObjectives();  // fewer than before: nothing new
    EXPECT_FALSE(CLevelMap::newInfoAdded);
}

TEST_F(LevelMap, TheLegendNamesItsCellsAndOutOfRangeElements) {
    float u0, u1, v0, v1;
    CLevelMap::getElementUV(kLegendGreenDoor, &u0, &u1, &v0, &v1);
    EXPECT_EQ(u0, 0.5f);
    EXPECT_EQ(v1, 31.0f / 128.0f);
    // The two sides differ: 9 gives all zeros and an empty description, while -1 still gives
    // coordinates, with u0 at 0.75, and the text "Bogus Element".
    CLevelMap::getElementUV(9, &u0, &u1, &v0, &v1);
    EXPECT_EQ(u0 + u1 + v0 + v1, 0.0f);
    CLevelMap::getElementUV(-1, &u0, &u1, &v0, &v1);
    EXPECT_EQ(u0, 0.75f);
    EXPECT_STREQ(CLevelMap::getLegendDescription(-1), "Bogus Element");
    EXPECT_STREQ(CLevelMap::getLegendDescription(9), "");
    EXPECT_STREQ(CLevelMap::getLegendDescription(kLegendTeleporter), "Teleporter");
}

TEST_F(LevelMap, TheSticksHaveADeadZoneAndTheZoomStopsAtItsLimit) {
    struct SCase {
        float in, out;
    };
    // The zone reaches to 0.5 inclusive, and the rest is stretched to the full range: (0.75 - 0.5)
    // / 0.5 = 0.5. Movement so starts from 0 at the zone's edge and still reaches 1.
    for (const SCase& c : {SCase{0.4f, 0.0f}, SCase{-0.5f, 0.0f}, SCase{0.75f, 0.5f}, SCase{-0.75f, -0.5f},
                           SCase{1.0f, 1.0f}, SCase{-1.0f, -1.0f}})
        EXPECT_FLOAT_EQ(CLevelMap::deadZone(c.in), c.out) << c.in;

    // The pad is put back at the end of the body and not in TearDown. An ASSERT in between would
    // leave the test early and skip that, so the checks here are EXPECTs.
    const SController saved = gController[0];
    const int savedPort = gLastControllerToPushMenuControls;
    gLastControllerToPushMenuControls = 0;
    gController[0].stickX = gController[0].stickY = 0.0f;
    gController[0].cStickY = -1.0f;  // held up: zooming in
    m.processMap();
    EXPECT_FLOAT_EQ(m.zoom, 65536 / 30 / 65536.0f);  // zoomed out after the mini-map, then one frame in
    // The bound of 60 ends the loop even if the zoom never reaches its limit; the exact comparison
    // after it then fails.
    for (int i = 0; i < 60 && m.zoom < 0.7f; ++i) m.processMap();
    EXPECT_EQ(m.zoom, 0.7f);
    EXPECT_EQ(m.scrollSpeedZoom, 0.0f);
    for (int h : m.scrollSounds) EXPECT_EQ(h, 0);  // the zoom's sound stopped with it
    gController[0].cStickY = 0.0f;
    gController[0].stickX = 1.0f;  // right, beyond the map's right edge
    for (int i = 0; i < 400 && m.mapX < 1.0f; ++i) m.processMap();
    // Compared exactly, since the position is held at the edge and not left wherever the last step
    // took it.
    EXPECT_EQ(m.mapX, 1.0f);
    EXPECT_EQ(m.scrollSpeedX, 0.0f);
    gController[0] = saved;
    gLastControllerToPushMenuControls = savedPort;
}

}  // namespace
