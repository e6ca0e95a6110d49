// The demo disc's script (data/scripts/01_airlock_port.txt, compiled by makescb into
// world/01_airlock_port.scb): readying the demo mission loads it and runs its init
// section, and frame by frame it runs its timed steps: the subtitle's time,
// the camera's flight along the path "flyby", its return to the hero and the
// rain that sets in some seconds later.
#include <gtest/gtest.h>

#include <vector>

#include "characters/character/character.h"
#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "game/script/script.h"
#include "game/views/camerapath.h"
#include "game/views/gameview.h"
#include "runtime/base/frametime.h"
#include "runtime/memory/aram.h"
#include "world/weather/weather.h"
#include "tests/game/mission/mission_fixture.h"
#include "world/scene/vorakset.h"

namespace {

using missiontest::MissionTest;

class DemoScript : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // The rain places its drops on the floor through scratch queries.
        if (!gScratchMemory) initScratchMemory();
    }
    void TearDown() override {
        gMainView->reset(nullptr);
        gWeather->reset();
        gScript->freeMemory();
        gSet->unload();
        frameSeconds = videoDeltaT = 1.0f / 30.0f;
        MissionTest::TearDown();
    }
};

TEST_F(DemoScript, RunsItsTimedStepsFromTheDisc) {
    gSit->load("01_airlock_port.msn", 0);
    gSit->reset();
    ASSERT_GT(gScript->lineCount, 0) << "world/01_airlock_port.scb was not loaded";
    // The init section has run: stage 1.
    EXPECT_EQ(gEventList->getCounter("demoStage"), 1);
    CVorakActor* flyby = gSit->findActorByName("flyby");
    ASSERT_NE(flyby, nullptr);

    // The loop's frames as far as the script, the event list and the main
    // view go, at 30 frames a second; the frame at which each stage began.
    gMainView->reset(gHeroList[0]);
    const float dt = 1.0f / 30.0f;
    frameSeconds = videoDeltaT = dt;
    std::vector<int> stageFrames(6, -1);
    stageFrames[1] = 0;
    int onPathFrom = -1, backFrom = -1;
    int blackFrames = 0, clearFrom = -1, subtitleFrom = -1, subtitleUntil = -1;
    int rainFrom = -1;
    ASSERT_EQ(gWeather->type, kWeatherNone);
    for (int frame = 1; frame <= 25 * 30; ++frame) {
        gScript->process();
        gEventList->process();
        gMainView->processView(dt);
        // The fade's target and its seconds (the drawing moves towards it).
        if (gScript->fadeTarget[3] == 1.0f && gScript->fadeTimeLeft == 0.0f) ++blackFrames;
        if (blackFrames > 0 && clearFrom < 0 && gScript->fadeTarget[3] == 0.0f) {
            clearFrom = frame;
            EXPECT_FLOAT_EQ(gScript->fadeTimeLeft, 2.0f);
        }
        const bool subtitle = std::string(gScript->currentMessage) == "Welcome to the demo garden.";
        if (subtitle && subtitleFrom < 0) subtitleFrom = frame;
        if (!subtitle && subtitleFrom >= 0 && subtitleUntil < 0) subtitleUntil = frame;
        const int stage = gEventList->getCounter("demoStage");
        ASSERT_GE(stage, 1);
        ASSERT_LE(stage, 5);
        if (stageFrames[stage] < 0) stageFrames[stage] = frame;
        if (rainFrom < 0 && gWeather->type != kWeatherNone) {
            rainFrom = frame;
            EXPECT_EQ(gWeather->type, kWeatherRain);
        }
        if (onPathFrom < 0 && gMainView->cinematicMode == kCinematicPath) onPathFrom = frame;
        if (onPathFrom >= 0 && backFrom < 0 && gMainView->cinematicMode == kCinematicNone) backFrom = frame;
        if (gMainView->cinematicMode == kCinematicPath) {
            EXPECT_EQ(gMainView->cinematicTarget, flyby);
        }
    }
    EXPECT_EQ(gScript->haltState, 0) << "the script stopped on an error";
    // It rests without ending the mission.
    EXPECT_EQ(gScript->scriptEnded, 0);
    // Each timer of four seconds lasts 120 frames, the next step running a
    // frame or two after it has gone; the first one starts after the frame
    // the fade's black is drawn in.
    EXPECT_NEAR(stageFrames[2], 1 + 4 * 30, 3);
    EXPECT_NEAR(stageFrames[3] - stageFrames[2], 4 * 30, 2);
    EXPECT_NEAR(stageFrames[4] - stageFrames[3], 4 * 30, 2);
    // Eight seconds after the camera is back on the hero, rain sets in with
    // the last stage, and stays.
    EXPECT_NEAR(stageFrames[5] - stageFrames[4], 8 * 30, 2);
    EXPECT_EQ(rainFrom, stageFrames[5]);
    EXPECT_EQ(gWeather->type, kWeatherRain);
    // The camera flies the path from stage 3 and is back on the hero with stage 4.
    EXPECT_EQ(onPathFrom, stageFrames[3]);
    EXPECT_EQ(backFrom, stageFrames[4]);
    // The fade in: black at once for a frame, then clearing over two seconds.
    EXPECT_EQ(blackFrames, 1);
    EXPECT_EQ(clearFrom, 2);
    // The subtitle shows from the start until the first timer has gone.
    EXPECT_LE(subtitleFrom, 2);
    EXPECT_EQ(subtitleUntil, stageFrames[2]);
    // The path's time ran with the frames and stopped at its end.
    EXPECT_FLOAT_EQ(gMainView->pathTime, static_cast<CCameraPathActor*>(flyby)->path.getTotalTime());
}

TEST_F(DemoScript, EveryLinePassesTheCheckingPass) {
    gSit->load("01_airlock_port.msn", 0);
    gSit->reset();
    ASSERT_GT(gScript->lineCount, 0);
    // Each line stepped once without effects, as the level's caching does;
    // an error would leave its text.
    CScript::syntaxCheckMode = 1;
    for (int i = 0; i < gScript->lineCount; ++i) {
        gScript->nextCmd = i;
        float budget = 0.25f;
        const int result = gScript->singleStep(budget);
        EXPECT_GE(result, 0) << "line " << gScript->lines[i].lineNumber << ": " << gScript->lines[i].text << ": "
                             << CScript::syntaxError;
    }
    CScript::syntaxCheckMode = 0;
    gScript->restart();
}

}  // namespace
