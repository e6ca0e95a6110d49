// The water surface: the height move, where wakes land on the wrapping grid,
// the wave height it reports, and when it is simulated and drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/facade/mini3d.h"
#include "runtime/math/mathutil.h"
#include "tests/support/random_draws.h"
#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "world/water/water.h"

namespace {

using leveltest::LevelTest;

int drawIndex = 0;
int steppedDraws() { return (drawIndex++ * 7919) & 32767; }

class WaterTest : public LevelTest {
protected:
    ScopedRuntimeImports randomDraws_;

    void SetUp() override {
        LevelTest::SetUp();
        drawIndex = 0;
        useRandomDraws(steppedDraws);
        water().kill();
        water().height = water().targetHeight = 0.0f;
        water().moveTime = 0.0f;
        water().centreX = water().centreZ = 0;
    }
    void TearDown() override {
        water().kill();
        water().height = water().targetHeight = -33.5f;
        water().moveTime = 0.0f;
        LevelTest::TearDown();
    }
    static CWater& water() { return *gWater; }
    // The grid's values, row by row.
    static std::vector<float> grid() {
        std::vector<float> g;
        for (int z = 0; z < kWaterGridSize; ++z)
            for (int x = 0; x < kWaterGridSize; ++x) g.push_back(water().heightRows[z][x]);
        return g;
    }
};

TEST_F(WaterTest, ASetHeightGlidesOverItsSecondsOrMovesAtOnce) {
    // No grid yet: the move runs all the same and the step leaves the grid
    // alone.
    water().setHeight(10.0f, 2.0f);
    water().process(0.5f);
    EXPECT_FLOAT_EQ(water().height, 2.5f);
    EXPECT_FLOAT_EQ(water().moveTime, 1.5f);
    water().process(1.0f);
    EXPECT_FLOAT_EQ(water().height, 2.5f + 1.0f * (10.0f - 2.5f) / 1.5f);
    water().process(0.5f);  // the last step reaches the target
    EXPECT_FLOAT_EQ(water().height, 10.0f);
    EXPECT_FLOAT_EQ(water().moveTime, 0.0f);

    water().setHeight(-4.0f, 0.0f);
    EXPECT_FLOAT_EQ(water().height, -4.0f);
    EXPECT_FLOAT_EQ(water().targetHeight, -4.0f);
    EXPECT_FLOAT_EQ(water().moveTime, 0.0f);
    CVector p(3, 0, 3);
    EXPECT_EQ(water().getDynamicHeight(&p), -4.0f);
}

TEST_F(WaterTest, WakesLandInTheirWrappedCellAndRaiseTheReportedHeight) {
    water().init();
    struct Case {
        float x;
        int column;
    } cases[] = {{-1.0f, 0}, {-2.5f, 127}, {1.9f, 0}, {2.0f, 1}, {255.0f, 127}, {256.0f, 0}, {-256.5f, 0}, {-257.0f, 0},
                 {-258.0f, 127},
                 // Far past the int range the cell stops at its ends.
                 {1e12f, 127}, {-1e12f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        for (int z = 0; z < kWaterGridSize; ++z)
            for (int x = 0; x < kWaterGridSize; ++x) water().heightRows[z][x] = water().restHeight;
        CVector p(c.x, 0.0f, -1.0f);  // row 0, as -1 / 2 truncates to 0
        water().createWake(&p, 3.0f);
        int changed = 0;
        for (int z = 0; z < kWaterGridSize; ++z)
            for (int x = 0; x < kWaterGridSize; ++x) changed += water().heightRows[z][x] != water().restHeight;
        EXPECT_EQ(changed, 1);
        EXPECT_FLOAT_EQ(water().heightRows[0][c.column], water().restHeight - 3.0f);
        EXPECT_FLOAT_EQ(water().getDynamicHeight(&p), water().height - 0.75f);
    }
    // A crest of 4 over calm water shows a quarter of it.
    water().heightRows[5][7] = water().restHeight + 4.0f;
    CVector crest(15.0f, 0.0f, 11.0f);
    EXPECT_FLOAT_EQ(water().getDynamicHeight(&crest), water().height + 1.0f);
}

TEST_F(WaterTest, WavesSpreadAroundTheHeroAndStopBelowTheCutOff) {
    water().init();
    EXPECT_EQ(water().triangleCount, 256);
    for (int z = 0; z < kWaterGridSize; ++z)
        for (int x = 0; x < kWaterGridSize; ++x) water().heightRows[z][x] = water().previousRows[z][x] =
            water().olderRows[z][x] = water().restHeight;
    CVector p(0.5f, 0.0f, 0.5f);
    water().createWake(&p, 2.0f);
    water().simulate();
    EXPECT_LT(water().heightRows[0][1], water().restHeight) << "the neighbours feel the drop";
    EXPECT_LT(water().heightRows[1][0], water().restHeight);
    EXPECT_LT(water().heightRows[0][127], water().restHeight) << "across the wrapped edge too";

    // Below -900 neither the step nor the drawing runs.
    water().setHeight(-950.0f, 0.0f);
    const std::vector<float> before = grid();
    water().process(0.1f);
    EXPECT_EQ(grid(), before);
    bindFake();
    water().render();
    EXPECT_TRUE(fake().polyListCounts.empty());
}

CVector heroSpot;
bool heroAt(CVector* out) {
    *out = heroSpot;
    return true;
}

TEST_F(WaterTest, TheGridCentresOnTheHeroWhereverHeStands) {
    water().init();
    ScopedWorldImports saved;
    SWorldImports hero = worldImports();
    hero.heroPosition = heroAt;
    setWorldImports(hero);
    struct Case {
        CVector hero;
        int x, z;
    } cases[] = {{CVector(5.0f, 0.0f, -7.0f), 2, -3},
                 {CVector(1e12f, 0.0f, -1e12f), 1 << 30, -(1 << 30)},
                 {CVector(std::nanf(""), 0.0f, 0.0f), 0, 0}};
    for (const Case& c : cases) {
        heroSpot = c.hero;
        water().simulate();
        EXPECT_EQ(water().centreX, c.x);
        EXPECT_EQ(water().centreZ, c.z);
        bindFake();
        water().render();  // the patches around it are counted from the centre
    }
}

TEST_F(WaterTest, OnlyPatchesInViewAreDrawnBesideTheFarMesh) {
    water().init();
    water().setHeight(-2.0f, 0.0f);
    CMini3D::fogMax = 5000.0f;
    bindFake();
    // Looking level along +x from just above the water: the patches ahead
    // are drawn, the ones behind the camera are not, and the far mesh is one
    // list more.
    look(CVector(0.0f, 1.0f, 0.0f), CVector(0.0f, 1.5707963f, 0.0f));
    water().render();
    const size_t lookingEast = fake().polyListCounts.size();
    EXPECT_GT(lookingEast, 1u);
    EXPECT_LT(lookingEast, 1u + 16u * 16u);
    // Looking straight down from high up, every patch lies on screen.
    fake().polyListCounts.clear();
    look(CVector(0.0f, 400.0f, 0.0f), CVector(1.5707963f, 0.0f, 0.0f));
    water().render();
    EXPECT_GT(fake().polyListCounts.size(), lookingEast);
}

}  // namespace
