// The level's environment: the ambient and fog fades reaching their targets
// over the frame clock, the fog setter's kept targets, the scene resources
// (stars, fog particles, at most 4000 of them, from the seeded generator)
// set up at initScene and freed at killScene, the stars and moon of
// outdoor rooms, the fog particles' fade with distance, and the sky box and
// fog-colour backgrounds of a mirror view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "tests/support/random_draws.h"
#include "tests/world/level/level_fixture.h"
#include "world/level/levelrender.h"
#include "world/level/portalset.h"
#include "world/level/room.h"
#include "world/weather/weather.h"

namespace {

using leveltest::LevelTest;

int drawIndex = 0;
int countingDraws() { return (drawIndex++ * 7919) & 32767; }

class EnvironmentTest : public LevelTest {
protected:
    ScopedRuntimeImports randomDraws_;

    void SetUp() override {
        LevelTest::SetUp();
        savedDeltaT_ = deltaT;
        drawIndex = 0;
        useRandomDraws(countingDraws);
    }
    void TearDown() override {
        gPortalSet->killScene();
        deltaT = savedDeltaT_;
        gWeather->type = kWeatherNone;
        LevelTest::TearDown();
    }
    static void step(float seconds) {
        deltaT = int(seconds * 65536.0f);
        gPortalSet->process();
    }
    // twoRooms with the West room outdoors and both visible.
    static void loadOutdoor(bool outdoors, const bst::Header& header = bst::Header{}) {
        bst::Level level = bst::twoRooms();
        level.header = header;
        level.rooms[0].outdoors = outdoors;
        leveltest::loadLevel(level);
        gPortalSet->visibleRoomCount = 2;
        gPortalSet->visibleRooms[0] = 0;
        gPortalSet->visibleRooms[1] = 1;
    }
    int savedDeltaT_ = 0;
};

}  // namespace

TEST_F(EnvironmentTest, FogFadesMoveTheSameFractionEachStepAndReachTheirTargets) {
    loadOutdoor(false);
    CPortalSet& set = *gPortalSet;
    set.setFog(0, 0, 0, 0, 100, 0);
    set.setFog(10, 20, 30, 5, 50, 2);
    step(1.0f);
    EXPECT_EQ(set.fogColour[0], 5);
    EXPECT_EQ(set.fogColour[1], 10);
    EXPECT_EQ(set.fogColour[2], 15);
    EXPECT_FLOAT_EQ(set.fogNear, 2.5f);
    EXPECT_FLOAT_EQ(set.fogFar, 75.0f);
    EXPECT_FLOAT_EQ(set.fogFadeTime, 1.0f);
    for (int i = 0; i < 40; ++i) step(1.0f / 30.0f);
    EXPECT_EQ(set.fogColour[0], 10);
    EXPECT_EQ(set.fogColour[1], 20);
    EXPECT_EQ(set.fogColour[2], 30);
    EXPECT_FLOAT_EQ(set.fogNear, 5.0f);
    EXPECT_FLOAT_EQ(set.fogFar, 50.0f);
    EXPECT_FLOAT_EQ(set.fogFadeTime, 0.0f);
    // Negative values keep every target; no time means at once.
    set.setFog(-1, -1, -1, -1, -1, 0);
    EXPECT_EQ(set.fogColour[1], 20);
    EXPECT_FLOAT_EQ(set.fogFar, 50.0f);
    set.setFog(-1, 200, -1, -1, 20, 0);
    EXPECT_EQ(set.fogColour[0], 10);
    EXPECT_EQ(set.fogColour[1], 200);
    EXPECT_FLOAT_EQ(set.fogFar, 20.0f);
    // The far distance never falls below the near one, channels stay 0..255.
    set.setFog(300, 0, 0, 60, -1, 0);
    step(0.1f);
    EXPECT_FLOAT_EQ(set.fogFar, 60.0f);
    EXPECT_EQ(set.fogColour[0], 255);
}

TEST_F(EnvironmentTest, AmbientFadesReachTheirTargetOverTime) {
    loadOutdoor(false);
    CPortalSet& set = *gPortalSet;
    set.setAmbientLight(0, 0);
    set.setAmbientLight(1, 2);
    step(1.0f);
    EXPECT_FLOAT_EQ(set.ambientLight, 0.5f);
    for (int i = 0; i < 31; ++i) step(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(set.ambientLight, 1.0f);
    EXPECT_FLOAT_EQ(set.ambientFadeTime, 0.0f);
    set.setAmbientLight(0.2f, 0);
    EXPECT_FLOAT_EQ(set.ambientLight, 0.2f);
    set.setAmbientLight(-1, 0);
    step(0.1f);
    EXPECT_FLOAT_EQ(set.ambientLight, 0.0f);
}

TEST_F(EnvironmentTest, SceneInitSetsUpStarsAndFogParticlesAndKillFreesThem) {
    bst::Header h;
    h.volumetricFog = 1;
    h.fogParticleCount = 5000;
    h.fogFar = 800;
    loadOutdoor(true, h);
    CPortalSet& set = *gPortalSet;
    set.volumetricFogOff = 1;
    set.initScene();
    EXPECT_EQ(set.fogParticleCount, kMaxFogParticles);
    ASSERT_NE(fogPos, nullptr);
    EXPECT_EQ(set.volumetricFogOff, 0);
    for (int i = 0; i < set.fogParticleCount; ++i) {
        EXPECT_GE(fogPos[i].x, set.levelBox.min.x);
        EXPECT_LE(fogPos[i].x, set.levelBox.max.x);
        EXPECT_GE(fogPos[i].y, set.levelBox.min.y);
        EXPECT_LE(fogPos[i].z, set.levelBox.max.z);
    }
    // Stars on the sphere just inside the fog, above the horizon.
    for (int v = 0; v < kStarCount * 4; ++v) {
        const SD3DLVertex& s = starVertexList[v];
        EXPECT_NEAR(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), 799.0f, 0.1f);
        EXPECT_GT(s.y, 0.0f);
        EXPECT_EQ(s.color & 0xFF000000u, 0xFF000000u);
    }
    EXPECT_EQ(starFaceList[6 * 7 + 5], 7 * 4 + 3);
    // The same seed gives the same sky and fog.
    const CVector first = fogPos[17];
    const SD3DLVertex star = starVertexList[33];
    drawIndex = 0;
    set.initScene();
    EXPECT_TRUE(fogPos[17] == first);
    EXPECT_EQ(starVertexList[33].x, star.x);
    EXPECT_EQ(starVertexList[33].color, star.color);
    set.killScene();
    EXPECT_EQ(fogPos, nullptr);
}

TEST_F(EnvironmentTest, FogCountsBelowOneNeverAllocate) {
    bst::Header h;
    h.volumetricFog = 1;
    h.fogParticleCount = 0;
    loadOutdoor(true, h);
    gPortalSet->initScene();
    EXPECT_EQ(fogPos, nullptr);
    gPortalSet->fogParticleCount = -20;
    gPortalSet->initScene();
    EXPECT_EQ(fogPos, nullptr);
    EXPECT_EQ(gPortalSet->fogParticleCount, 0);
    gPortalSet->renderFog();  // nothing to draw, nothing read
    step(0.1f);
}

TEST_F(EnvironmentTest, StarsAndMoonOnlyOverAVisibleOutdoorRoomWithoutWeather) {
    struct Case {
        bool outdoors;
        EWeather weather;
        size_t lists;  // moon and stars
    } cases[] = {{true, kWeatherNone, 2}, {false, kWeatherNone, 0}, {true, kWeatherRain, 0}, {true, kWeatherSnow, 0}};
    for (const Case& c : cases) {
        loadOutdoor(c.outdoors);
        gPortalSet->initScene();
        gWeather->type = c.weather;
        bindFake();
        fake() = FakeBackEnd();
        gPortalSet->renderFog();
        EXPECT_EQ(fake().polyListCounts.size(), c.lists) << c.outdoors << " " << c.weather;
        if (c.lists == 2) {
            EXPECT_EQ(fake().polyListCounts[0], 4);
            EXPECT_EQ(fake().polyListCounts[1], kStarCount * 4);
        }
        gPortalSet->killScene();
    }
}

TEST_F(EnvironmentTest, FogParticlesFadeInAndOutWithDistanceWithinTheFog) {
    bst::Header h;
    h.volumetricFog = 1;
    h.fogParticleCount = 4;
    h.fogParticleOpacity = 64;
    loadOutdoor(false, h);
    CPortalSet& set = *gPortalSet;
    set.initScene();
    CMini3D::fogMax = 100.0f;
    // The view is at (-5, 0, 0) looking along +x.
    fogPos[0] = CVector(-5, 0, 0);    // at the eye: not drawn
    fogPos[1] = CVector(45, 0, 0);    // half the fog away: full opacity
    fogPos[2] = CVector(95, 0, 0);    // at the fog's end: not drawn
    fogPos[3] = CVector(-30, 0, 0);   // behind the eye: not drawn
    bindFake();
    fake() = FakeBackEnd();
    set.renderFog();
    ASSERT_EQ(fake().polyListCounts.size(), 1u);
    EXPECT_EQ(fake().polyListCounts[0], 4);
    const SD3DLVertex* v = static_cast<const SD3DLVertex*>(CMini3D::tempVertexBuffer);
    EXPECT_EQ(v[0].color, 64u << 24 | 0xFFFFFFu);
    // Switched off by the event command, or with the fog off: nothing.
    fake() = FakeBackEnd();
    set.volumetricFogOff = 1;
    set.renderFog();
    EXPECT_TRUE(fake().polyListCounts.empty());
}

TEST_F(EnvironmentTest, FogParticlesDriftAndWrapInsideTheLevelBox) {
    bst::Header h;
    h.volumetricFog = 1;
    h.fogParticleCount = 1;
    h.fogDrift = {4, 0, 0};
    loadOutdoor(false, h);
    CPortalSet& set = *gPortalSet;
    set.initScene();
    const CBoundingBox3D box = set.levelBox;
    fogPos[0] = CVector(box.max.x - 1, 0, 0);
    step(0.5f);
    EXPECT_NEAR(fogPos[0].x, box.min.x + 1, 1e-3f);  // two past the top: one above the bottom
}

TEST_F(EnvironmentTest, TheSkyBoxIsDrawnOnlyWhenAnOutdoorRoomIsVisible) {
    loadOutdoor(false);
    CPortalSet& set = *gPortalSet;
    snprintf(set.skyBoxModelName, sizeof set.skyBoxModelName, "%s", "sky.smf");
    bindFake();
    fake() = FakeBackEnd();
    set.clear();
    EXPECT_TRUE(fake().polyListCounts.empty());
    EXPECT_TRUE(fake().clears.empty());
    gPortalSet->rooms[0]->outdoors = true;
    set.clear();
    ASSERT_EQ(fake().polyListCounts.size(), 1u);  // the moon over the (empty) sky box
    EXPECT_TRUE(fake().clears.empty());
    EXPECT_EQ(CMini3D::iptr, 0);  // the sky box's instance is restored
    // Without a sky box the fog colour fills the background.
    set.skyBoxModelName[0] = 0;
    fake() = FakeBackEnd();
    set.clear();
    ASSERT_EQ(fake().clears.size(), 1u);
    EXPECT_EQ(fake().clears[0].first & 1, 1);
}

TEST_F(EnvironmentTest, AppliedFogFollowsTheLevelSwitches) {
    loadOutdoor(false);
    CPortalSet& set = *gPortalSet;
    set.setFog(40, 80, 120, 10, 300, 0);
    set.applyFog();
    EXPECT_EQ(CMini3D::fogFlag, 1);
    EXPECT_FLOAT_EQ(CMini3D::fogMax, 300.0f);
    set.fogAllowed = 0;
    set.applyFog();
    EXPECT_EQ(CMini3D::fogFlag, 0);
    EXPECT_FLOAT_EQ(CMini3D::fogMax, 9999.9f);
    set.fogAllowed = 1;
}
