// The frame time: measured from a scripted clock, the minimum length, the
// cap, a clock that runs backwards or wraps, the time factor's scaling with
// its truncation to whole units, and the factor tween stepped in real time.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "render/model/material.h"
#include "runtime/base/frametime.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"

namespace {

// The clock: each reading returns the next scripted value, then the last
// one again.
std::vector<u32> clockReadings;
size_t nextReading = 0;
u32 scriptedClock() {
    const u32 v = clockReadings[nextReading < clockReadings.size() ? nextReading : clockReadings.size() - 1];
    if (nextReading < clockReadings.size()) ++nextReading;
    return v;
}

class FrameTime : public testing::Test {
protected:
    void SetUp() override {
        savedGame = ourGame;
        savedMaterialTime = CMaterial::currentTime;
        SGameImports scripted = gameImports();
        scripted.frameTimeClock = scriptedClock;
        setGameImports(scripted);
        ourGame.resetTimeFactor();
        start(1000000u);
    }
    void TearDown() override {
        ourGame = savedGame;
        CMaterial::currentTime = savedMaterialTime;
    }
    // initFrameTime at clock value t.
    void start(u32 t) {
        clockReadings = {t};
        nextReading = 0;
        ourGame.initFrameTime();
        now = t;
    }
    // One frame whose clock readings are the given tick offsets from the
    // end of the last frame.
    void frame(std::vector<long long> offsets) {
        clockReadings.clear();
        for (long long o : offsets) clockReadings.push_back((u32)(now + o));
        nextReading = 0;
        ourGame.computeFrameTime(0);
        now = ourGame.lastTime;
    }
    // One frame of exactly n units.
    void frameOf(int n) { frame({18LL * n}); }

    u32 now = 0;
    ScopedImports<SGameImports, gameImports, setGameImports> imports;
    CGame savedGame;
    ScopedFrameClock savedClock;
    float savedMaterialTime;
};

TEST_F(FrameTime, InitStartsFromOneThirtiethOfASecond) {
    deltaT = 7;
    videoDeltaT = frameSeconds = 7.0f;
    start(123456u);
    EXPECT_EQ(ourGame.lastTime, 123456u);
    EXPECT_EQ(deltaT, 2184);
    EXPECT_FLOAT_EQ(frameSeconds, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(videoDeltaT, 1.0f / 30.0f);
}

struct SClockCase {
    const char* name;
    std::vector<long long> readings;  // tick offsets from the last frame's end
    float factor;
    int realUnits;  // after the cap
    int units;      // after the factor
};

class FrameTimeTable : public FrameTime, public testing::WithParamInterface<SClockCase> {};

TEST_P(FrameTimeTable, MeasuresClampsAndScales) {
    const SClockCase& c = GetParam();
    ourGame.setTimeFactor(c.factor, 0.0f);
    const u32 before = now;
    const float materialTime = CMaterial::currentTime;
    frame(c.readings);
    EXPECT_FLOAT_EQ(videoDeltaT, c.realUnits / 65536.0f) << c.name;
    EXPECT_EQ(deltaT, c.units) << c.name;
    EXPECT_FLOAT_EQ(frameSeconds, c.units / 65536.0f) << c.name;
    EXPECT_FLOAT_EQ(frameTimeFactor, c.factor) << c.name;
    EXPECT_FLOAT_EQ(CMaterial::currentTime, materialTime + frameSeconds) << c.name;
    EXPECT_EQ(ourGame.lastTime, (u32)(before + c.readings.back())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Clock, FrameTimeTable,
    testing::Values(SClockCase{"one thirtieth", {18 * 2184}, 1.0f, 2184, 2184},
                    SClockCase{"part units truncate", {18 * 100 + 17}, 1.0f, 100, 100},
                    SClockCase{"minimum waited for", {18 * 10, 18 * 64 + 17, 18 * 70}, 1.0f, 70, 70},
                    SClockCase{"exactly the minimum", {18 * 65}, 1.0f, 65, 65},
                    SClockCase{"two seconds capped", {2 * 1191176}, 1.0f, 16384, 16384},
                    SClockCase{"exactly the cap", {18 * 16384}, 1.0f, 16384, 16384},
                    SClockCase{"backwards restarts", {-5000, -5000 + 18 * 64, -5000 + 18 * 65}, 1.0f, 65, 65},
                    SClockCase{"half speed", {18 * 2184}, 0.5f, 2184, 1092},
                    SClockCase{"factor truncates", {18 * 2184}, 0.3f, 2184, 655},
                    SClockCase{"frozen", {18 * 2184}, 0.0f, 2184, 0},
                    SClockCase{"double speed", {2 * 1191176}, 2.0f, 16384, 32768}));

TEST_F(FrameTime, TheClockWrapsWithoutAGlitch) {
    start(0xFFFFFF00u);
    frame({18 * 2184});  // past 2^32
    EXPECT_EQ(deltaT, 2184);
}

TEST_F(FrameTime, AFactorThatIsNotANumberFreezesTheFrame) {
    ourGame.setTimeFactor(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    frameOf(2184);
    EXPECT_EQ(deltaT, 0);
    EXPECT_FLOAT_EQ(frameSeconds, 0.0f);
    EXPECT_FLOAT_EQ(videoDeltaT, 2184 / 65536.0f);
}

TEST_F(FrameTime, TheTweenReachesItsTargetLinearlyInRealTime) {
    ourGame.setTimeFactor(0.5f, 2.0f);
    EXPECT_FLOAT_EQ(frameTimeFactor, 1.0f);  // left where it was
    EXPECT_FLOAT_EQ(ourGame.timeFactorTarget, 0.5f);
    for (int i = 0; i < 16; ++i) frameOf(4096);  // one second in sixteenths
    EXPECT_NEAR(frameTimeFactor, 0.75f, 1e-5f);
    EXPECT_EQ(deltaT, int(4096 * frameTimeFactor));  // the factor that scaled the frame
    EXPECT_NEAR(ourGame.timeFactorTweenLeft, 1.0f, 1e-5f);
    for (int i = 0; i < 16; ++i) frameOf(4096);
    EXPECT_FLOAT_EQ(frameTimeFactor, 0.5f);
    EXPECT_FLOAT_EQ(ourGame.timeFactorTweenLeft, 0.0f);
    EXPECT_EQ(deltaT, 2048);
}

TEST_F(FrameTime, FrozenTimeDoesNotSlowTheTween) {
    ourGame.setTimeFactor(0.0f, 0.0f);
    frameOf(2184);
    EXPECT_EQ(deltaT, 0);
    ourGame.setTimeFactor(1.0f, 1.0f);
    float scaled = 0.0f;
    for (int i = 0; i < 16; ++i) {
        frameOf(4096);
        scaled += frameSeconds;
    }
    EXPECT_FLOAT_EQ(frameTimeFactor, 1.0f);
    // The tween steps before the frame is scaled: the i-th sixteenth runs
    // at i / 16, so the game sees 136 / 256 of a second.
    EXPECT_NEAR(scaled, 136.0f / 256.0f, 1e-4f);
    EXPECT_EQ(deltaT, 4096);
}

TEST_F(FrameTime, AnImmediateFactorAppliesToTheNextFrameAndResetBringsItBack) {
    ourGame.setTimeFactor(0.5f, 2.0f);
    frameOf(4096);
    ourGame.setTimeFactor(0.25f, 0.0f);  // at once, ending the tween
    EXPECT_FLOAT_EQ(ourGame.timeFactorTweenLeft, 0.0f);
    frameOf(4096);
    EXPECT_EQ(deltaT, 1024);
    ourGame.resetTimeFactor();
    frameOf(4096);
    EXPECT_EQ(deltaT, 4096);
    EXPECT_FLOAT_EQ(ourGame.timeFactorTarget, 1.0f);
}

}  // namespace
