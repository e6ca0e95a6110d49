// The weather: switching, the particles' fall, floors and wrapping around
// the camera, the lightning and its flash, and the sound loops it keeps
// playing through the sound manager (fakes in the world's import record).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "tests/support/random_draws.h"
#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "world/weather/weather.h"

namespace {

using leveltest::LevelTest;

// steppedDraws() multiplies this counter by 7919 and keeps the low 15 bits, so a fixture reset to
// 0 repeats the same sequence in each test: 0, 7919, 15838, 23757, 31676, 6827 and so on.
int drawIndex = 0;
int steppedDraws() { return (drawIndex++ * 7919) & 32767; }
int fixedDrawValue = 0;
// Gives every draw the same value, so a test can work out exactly where a random placement must
// land.
int fixedDraw() { return fixedDrawValue; }

// The sound manager and event list as the weather sees them.
struct Recorded {
    std::vector<std::string> started;
    // Handles the fakes treat as still sounding. Nothing removes them by itself; a test clears the
    // set to make a loop look stopped.
    std::set<int> playing;
    std::vector<std::string> cached;
    std::set<std::string> active;
    std::string setName = "demo";
    // Starts at 1 so that no started sound gets handle 0, the value SetUp() gives the ambient and
    // rain handles for "none yet".
    int nextHandle = 1;
} recorded;
bool isActive(const char* c) { return recorded.active.count(c) != 0; }
// Each start is noted by name and gets a fresh handle that isSfxActive() then reports as playing.
// The weather must pass itself as the owner.
int startSfx(void* owner, const char* sfx) {
    EXPECT_EQ(owner, gWeather);
    recorded.started.emplace_back(sfx);
    recorded.playing.insert(recorded.nextHandle);
    return recorded.nextHandle++;
}
bool isSfxActive(int handle) { return recorded.playing.count(handle) != 0; }
void cacheSample(const char* pattern) { recorded.cached.emplace_back(pattern); }
const char* missionSetName() { return recorded.setName.c_str(); }

// Runs the one global weather against recorded sounds and predictable draws. Much of the state
// lies in globals outside the object, so SetUp() and TearDown() clear it piece by piece.
class WeatherTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        drawIndex = 0;
        useRandomDraws(steppedDraws);
        savedFrameSeconds_ = frameSeconds;
        recorded = Recorded();
        // Starts from the record in force, so the entries not replaced below stay bound as they
        // were.
        SWorldImports fakes = worldImports();
        fakes.conditionActive = isActive;
        fakes.startSfx = startSfx;
        fakes.isSfxActive = isSfxActive;
        fakes.cacheSfxSample = cacheSample;
        fakes.missionSetName = missionSetName;
        setWorldImports(fakes);
        // The step most tests count with: at rain's speed of 40 a drop falls 4 units per process()
        // call.
        frameSeconds = 0.1f;
        weather().reset();
        // reset() leaves a running flash, the bolt and the wind alone, so they are cleared
        // separately here; otherwise one test's strike would run on into the next.
        weather().flashOn = 0;
        weather().flashLevel = 0.0f;
        boltTimer = 0.0f;
        ambientSound[0] = 0;
        ambientSoundHandle = rainSoundHandle = 0;
        // The point the particles are placed around. With nothing below, a camera height of 10
        // puts the floors at -15.
        prevViewPos = CVector(0.0f, 10.0f, 0.0f);
    }
    void TearDown() override {
        weather().reset();
        weather().flashOn = 0;
        boltTimer = 0.0f;
        ambientSound[0] = 0;
        frameSeconds = savedFrameSeconds_;
        LevelTest::TearDown();
    }
    static CWeather& weather() { return *gWeather; }
    // Copies the positions so they can be compared after a later step. Call it only while a
    // weather has its buffers; after reset() rainLoc is null.
    static std::vector<CVector> particles() { return std::vector<CVector>(rainLoc, rainLoc + kWeatherParticles); }
    // rfind with position 0 can match only at the start, so this counts names beginning with the
    // thunder pattern, whatever volume follows.
    static int thunders() {
        int n = 0;
        for (const std::string& s : recorded.started) n += s.rfind("light-thunder?.wav", 0) == 0;
        return n;
    }
    // Both are made before SetUp() and destroyed after TearDown(), so the imports are put back
    // even when a test fails.
    ScopedWorldImports imports_;
    ScopedRuntimeImports randomDraws_;
    float savedFrameSeconds_ = 0.0f;
};

// Compares exactly, without tolerance: an untouched particle keeps its very bits. b must be at
// least as long as a.
bool samePlaces(const std::vector<CVector>& a, const std::vector<CVector>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
}

TEST_F(WeatherTest, SwitchingPlacesTheParticlesAndTheSameWeatherAgainDoesNothing) {
    weather().setWeather(kWeatherSnow);
    ASSERT_NE(rainLoc, nullptr);
    EXPECT_EQ(weather().fallSpeed, 10.0f);
    EXPECT_EQ(maxRainZone, 40.0f);
    for (int i = 0; i < kWeatherParticles; ++i) {
        EXPECT_LE(std::fabs(rainLoc[i].x - prevViewPos.x), 40.0f);
        EXPECT_LE(std::fabs(rainLoc[i].z - prevViewPos.z), 40.0f);
        // Nothing below: the floor lies 25 under the camera.
        EXPECT_EQ(groundHeight[i], prevViewPos.y - 25.0f);
        // Heights start anywhere in the 50 units above the floor, here from -15 to 35, so the fall
        // is spread out from the first frame.
        EXPECT_GE(rainLoc[i].y, groundHeight[i]);
        EXPECT_LE(rainLoc[i].y, groundHeight[i] + 50.0f);
    }
    const std::vector<CVector> snow = particles();
    // A second placement or a new strike delay would use later values of the stepped draws and
    // show up as a difference.
    const float timer = weather().lightningTimer;
    weather().setWeather(kWeatherSnow);
    EXPECT_TRUE(samePlaces(particles(), snow));
    EXPECT_EQ(weather().lightningTimer, timer);

    weather().setWeather(kWeatherRain);
    EXPECT_EQ(weather().fallSpeed, 40.0f);
    EXPECT_EQ(maxRainZone, 50.0f);
    EXPECT_FALSE(samePlaces(particles(), snow)) << "rain places its drops afresh";
    // Switching off keeps the buffers; reset frees them.
    weather().setWeather(kWeatherNone);
    EXPECT_NE(rainLoc, nullptr);
    weather().reset();
    EXPECT_EQ(rainLoc, nullptr);
    EXPECT_EQ(weather().type, kWeatherNone);
}

// The drop starts 1 above its floor and falls 4, ending 3 below. It returns at a height counted
// from the floor, not from where it ended: draws of 0, 16384 and 32767 give about 50, 56.25 and
// 62.5 above it.
TEST_F(WeatherTest, ADropBelowItsFloorComesBackFiftyToSixtyTwoAndAHalfAboveIt) {
    weather().setWeather(kWeatherRain);
    for (int draw : {0, 16384, 32767}) {
        SCOPED_TRACE(draw);
        rainLoc[7] = CVector(3.0f, groundHeight[7] + 1.0f, -4.0f);  // 4 units fall in 0.1 s
        fixedDrawValue = draw;
        useRandomDraws(fixedDraw);
        // Keeps the next strike far off, so the step holds only the fall.
        weather().lightningTimer = 100.0f;
        weather().process();
        EXPECT_EQ(rainLoc[7].x, 3.0f);
        EXPECT_EQ(rainLoc[7].z, -4.0f);
        EXPECT_FLOAT_EQ(rainLoc[7].y, groundHeight[7] + 50.0f + 12.5f * float(draw) / 32767.0f);
    }
}

TEST_F(WeatherTest, ACameraMoveWrapsTheParticlesLeftBehindToTheFarSide) {
    weather().setWeather(kWeatherRain);
    const std::vector<CVector> before = particles();
    // Rain reaches 50 to each side. After this move a drop at x = -20 lies 80 behind the camera
    // and wraps by 100 to x = 80, 20 ahead of it; one at x = 30 lies 30 behind and stays.
    prevViewPos.x += 60.0f;
    weather().lightningTimer = 100.0f;
    weather().process();
    int wrapped = 0;
    for (int i = 0; i < kWeatherParticles; ++i) {
        const CVector& p = rainLoc[i];
        if (before[size_t(i)].x - prevViewPos.x < -50.0f) {
            ++wrapped;
            EXPECT_FLOAT_EQ(p.x, before[size_t(i)].x + 100.0f);
            // A new floor, found with the drop's own height as reference.
            EXPECT_FLOAT_EQ(groundHeight[i], before[size_t(i)].y - 4.0f - 25.0f);
        } else {
            EXPECT_EQ(p.x, before[size_t(i)].x);
        }
        EXPECT_EQ(p.z, before[size_t(i)].z);
    }
    // Makes sure the wrapping branch above was really exercised.
    EXPECT_GT(wrapped, 50);
}

TEST_F(WeatherTest, AFlashStartsAtItsGreyAndFadesOverItsOwnSeconds) {
    weather().setWeather(kWeatherPrestorm);
    weather().lightningTimer = 100.0f;
    // The level is both brightness and duration: 0.6 * 255 gives grey 153, and fading by 1 per
    // second lasts 0.6 seconds.
    weather().lightningNow(0.6f, 0);
    EXPECT_EQ(boltTimer, 0.0f) << "no thunder, no bolt";
    EXPECT_TRUE(recorded.started.empty());
    bindFake();
    weather().render();
    ASSERT_EQ(fake().polyListCounts.size(), 1u) << "the flash alone: prestorm has no particles";
    const SD3DTLVertex* quad = static_cast<const SD3DTLVertex*>(CMini3D::tempVertexBuffer);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(quad[i].color, 0xFF999999u) << "grey 153";
    // Vertex 2 is the corner opposite the origin, so the quad reaches across the whole screen.
    EXPECT_EQ(quad[2].x, float(PIXX));
    EXPECT_EQ(quad[2].y, float(PIXY));

    frameSeconds = 0.1f;
    for (int i = 0; i < 5; ++i) weather().process();
    EXPECT_EQ(weather().flashOn, 1) << "on after 0.5 s";
    // Two steps rather than one, since repeated subtraction of 0.1 may leave a tiny remainder at
    // 0.6 seconds.
    weather().process();
    weather().process();
    EXPECT_EQ(weather().flashOn, 0) << "gone after 0.7 s";
    EXPECT_EQ(weather().flashLevel, 0.0f);
    // A level past 1 is white; one below 0 black.
    for (const auto& [level, colour] : {std::pair<float, unsigned>{2.0f, 0xFFFFFFFFu}, {-0.5f, 0xFF000000u}}) {
        weather().lightningNow(level, 0);
        weather().render();
        EXPECT_EQ(static_cast<const SD3DTLVertex*>(CMini3D::tempVertexBuffer)[0].color, colour) << level;
    }
}

TEST_F(WeatherTest, NoLightningFlashEndsAStrikesFlashOnTheNextFrameButNotItsBoltOrThunder) {
    weather().setWeather(kWeatherRain);
    weather().lightningNow(0.1f, 1);
    EXPECT_EQ(weather().flashOn, 1);
    EXPECT_EQ(boltTimer, 1.0f);
    ASSERT_EQ(recorded.started.size(), 1u);
    EXPECT_EQ(recorded.started[0], "light-thunder?.wav @ 5.0");
    EXPECT_GE(weather().lightningTimer, 10.0f);
    EXPECT_LE(weather().lightningTimer, 20.0f);
    recorded.active = {"noLightningFlash"};
    // Short enough that an ordinary fade would leave the flash at 0.09 and still on; only the
    // condition can have ended it. The bolt timer loses 10 per second, so it goes from 1 to 0.9.
    frameSeconds = 0.01f;
    weather().process();
    EXPECT_EQ(weather().flashOn, 0);
    EXPECT_FLOAT_EQ(boltTimer, 0.9f);
    frameSeconds = 0.1f;
    weather().process();
    EXPECT_EQ(boltTimer, 0.0f) << "the bolt lasts a tenth of a second and stops at 0";
}

TEST_F(WeatherTest, RainAndTheStormThunderSnowNeverDoes) {
    struct Case {
        EWeather type;
        bool thunders;
        const char* loop;  // the loop it keeps playing
    } cases[] = {{kWeatherRain, true, "rain.wav"}, {kWeatherPrestorm, true, nullptr}, {kWeatherSnow, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        weather().reset();
        recorded.started.clear();
        weather().setWeather(c.type);
        frameSeconds = 0.5f;
        // Strikes are 10 to 20 seconds apart, which leaves room for at least five in this time.
        for (int i = 0; i < 260; ++i) weather().process();  // 130 seconds: five strikes or more
        EXPECT_EQ(thunders() >= 5, c.thunders) << thunders();
        int loops = 0;
        for (const std::string& s : recorded.started) loops += s == "rain.wav";
        EXPECT_EQ(loops, c.loop ? 1 : 0) << "started once and kept while it plays";
        recorded.playing.clear();  // the loop stopped: it is started again
        weather().process();
        loops = 0;
        for (const std::string& s : recorded.started) loops += s == "rain.wav";
        EXPECT_EQ(loops, c.loop ? 2 : 0);
    }
}

TEST_F(WeatherTest, AfterAResetNothingFallsButTheFlashBoltAndWindStillRun) {
    weather().setWeather(kWeatherRain);
    weather().cache();
    EXPECT_STREQ(ambientSound, "wind_demo.wav");
    ASSERT_EQ(recorded.cached.size(), 1u);
    EXPECT_EQ(recorded.cached[0], "wind_demo.wav");
    // Starts a flash and a bolt before the reset, to show that process() still runs both down: the
    // flash to 0.4, the bolt from 1 to 0.
    weather().lightningNow(0.5f, 1);
    weather().reset();
    recorded.started.clear();
    weather().process();
    EXPECT_EQ(rainLoc, nullptr);
    EXPECT_FLOAT_EQ(weather().flashLevel, 0.4f);
    EXPECT_EQ(boltTimer, 0.0f);
    // Only the wind is started; the rain loop must not come back once the weather is gone.
    ASSERT_EQ(recorded.started.size(), 1u);
    EXPECT_EQ(recorded.started[0], "wind_demo.wav");
    bindFake();
    weather().render();
    EXPECT_TRUE(fake().polyListCounts.empty()) << "no weather, nothing drawn";

    // A set without a row plays no wind.
    recorded.setName = "elsewhere";
    // The name must become empty, not keep the previous set's wind.
    weather().cache();
    EXPECT_STREQ(ambientSound, "");
}

}  // namespace
