// The ambient rubbish: its count and clamp, the count a level file stores
// reaching it as the game loads and starts the level, the scatter, the wrap
// about the view with its drop onto the floor, and the fade with depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/rubbish/rubbish.h"
#include "render/facade/mini3d.h"
#include "tests/effects/debris/debris_fixture.h"
#include "tests/support/debug_text.h"
#include "tests/support/files_fixture.h"
#include "tests/world/level/level_fixture.h"
#include "tools/lib/levelwriter.h"
#include "world/scene/vorakset.h"

namespace {

using debristest::drawn;

class RubbishTest : public debristest::DebrisTest {
protected:
    void TearDown() override {
        gRubbish->setCount(0);
        DebrisTest::TearDown();
    }
    // n pieces placed by the test, none in a gust.
    static void place(int n) {
        gRubbish->setCount(n);
        gRubbish->init();
        for (int i = 0; i < n; ++i) CRubbish::pieces()[i].gustTime = 0.0f;
    }
};

TEST_F(RubbishTest, CountsAboveThePoolAreHeldAtItAndNegativeOnesAreNone) {
    const int cases[][2] = {{400, 250}, {250, 250}, {12, 12}, {-3, 0}};
    for (const auto& c : cases) {
        gRubbish->setCount(c[0]);
        EXPECT_EQ(CRubbish::count(), c[1]) << c[0];
    }
}

// A yard of one room whose file stores the rubbish count given: the level
// writer lays out the description (with a count it accepts), then the
// count is set past the description's check of at most 250, as a file
// made by other means may hold it. The file is put on a scratch disc,
// loaded as the game loads a mission's set and its scene started, which
// hands the count to the rubbish.
class RubbishLevelTest : public leveltest::LevelTest {
protected:
    ScratchDisc disc;

    void TearDown() override {
        gSet->killScene();
        gSet->unload();
        gRubbish->setCount(0);
        LevelTest::TearDown();
    }
    // The debug output of starting the scene of a level that stores `count`.
    std::string startLevelStoring(int count) {
        level::Level yard;
        std::string error;
        EXPECT_TRUE(level::parseLevelText("rubbish 7\n"
                                          "room yard outdoors\n"
                                          "    collision ground 2 box -10 -1 -10 10 0 10\n",
                                          &yard, &error))
            << error;
        yard.header.rubbishCount = count;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(level::writeLevel(yard, &bytes, &error)) << error;
        disc.put("models/yard.bst", std::vector<unsigned char>(bytes.begin(), bytes.end()));
        char loadError[64] = "";
        EXPECT_TRUE(gSet->load("levels\\yard.msn", loadError)) << loadError;
        EXPECT_EQ(gPortalSet->rubbishCount, count);
        return debugTextOf([] { gSet->initScene(); });
    }
};

TEST_F(RubbishLevelTest, AStoredCountAboveThePoolIsHeldAtItWithAWarningAndANegativeOneIsNone) {
    const std::string kWarning = "WARNING: the level asks for 400 pieces of rubbish; 250 are used\n";
    const struct {
        int stored, used;
        bool warns;
    } cases[] = {{400, 250, true}, {-5, 0, false}, {250, 250, false}, {7, 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        gRubbish->setCount(99);
        const std::string text = startLevelStoring(c.stored);
        EXPECT_EQ(CRubbish::count(), c.used);
        EXPECT_EQ(text.find("WARNING: the level asks for") != std::string::npos, c.warns) << text;
        if (c.warns) {
            EXPECT_NE(text.find(kWarning), std::string::npos) << text;
        }
        gSet->killScene();
        gSet->unload();
    }
}

TEST_F(RubbishTest, ACountOfNoneNeitherStepsNorDraws) {
    recordDrawing();
    place(5);
    const STrash before = CRubbish::pieces()[0];
    gRubbish->setCount(0);
    CMini3D::setViewPosition(CVector(500, 0, 0));
    gRubbish->process(0.1f);
    gRubbish->render();
    EXPECT_FLOAT_EQ(CRubbish::pieces()[0].position.x, before.position.x);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(RubbishTest, ScatteredPiecesLieAboutTheOriginAtHeightNoughtUntilTheyMove) {
    place(kMaxTrash);
    for (int i = 0; i < kMaxTrash; ++i) {
        const STrash& t = CRubbish::pieces()[i];
        EXPECT_LE(std::fabs(t.position.x), kTrashRad);
        EXPECT_LE(std::fabs(t.position.z), kTrashRad);
        EXPECT_EQ(t.position.y, 0.0f);
        EXPECT_TRUE(t.u == 1.0f || t.u == 0.5f);
        EXPECT_EQ(t.colour >> 24, 0xFFu);
    }
}

TEST_F(RubbishTest, MovingTheViewSendsThePiecesBehindAheadOntoTheFloor) {
    level.floor = true;
    level.floorY = -2.0f;
    place(kMaxTrash);
    STrash* t = CRubbish::pieces();
    float before[kMaxTrash];
    for (int i = 0; i < kMaxTrash; ++i) before[i] = t[i].position.x;
    CMini3D::setViewPosition(CVector(60, 5, 0));
    gRubbish->process(0.0f);
    for (int i = 0; i < kMaxTrash; ++i) {
        if (t[i].gustTime > 0.0f) continue;  // the one the gust took
        if (before[i] < 10.0f) {
            EXPECT_FLOAT_EQ(t[i].position.x, before[i] + 100.0f) << i;
            EXPECT_NEAR(t[i].position.y, -2.0f, 1e-4f) << i;
        } else {
            EXPECT_FLOAT_EQ(t[i].position.x, before[i]) << i;
            EXPECT_EQ(t[i].position.y, 0.0f) << i;
        }
    }
}

TEST_F(RubbishTest, ADropFindingNoFloorWithinThirtyHidesThePiece) {
    level.floor = true;
    level.floorY = -40.0f;  // 45 below the view
    place(3);
    CMini3D::setViewPosition(CVector(200, 5, 0));
    gRubbish->process(0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(CRubbish::pieces()[i].position.y, kTrashNoFloor);
}

TEST_F(RubbishTest, PiecesFadeFromThreeQuartersOfTheRadiusToNoneAtIt) {
    recordDrawing();
    place(3);
    STrash* t = CRubbish::pieces();
    const float depths[3] = {10.0f, 43.75f, 49.0f};
    for (int i = 0; i < 3; ++i) {
        t[i].position = CVector(0, -1, depths[i]);
        t[i].colour = 0xFF777777u;
    }
    gRubbish->render();
    ASSERT_EQ(drawn().size(), 1u);
    const auto& v = drawn()[0].vertices;
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].color, 0xFF777777u);
    EXPECT_EQ(v[4].color >> 24, 127u);
    EXPECT_EQ(v[8].color >> 24, unsigned(int(255.0f * (1.0f - (49.0f - 37.5f) / 12.5f))));
    EXPECT_EQ(drawn()[0].indices.size(), 18u);
    EXPECT_EQ(t[0].visible, 1);
}

}  // namespace
