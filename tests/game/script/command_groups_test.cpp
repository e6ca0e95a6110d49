// A script that uses a command of each group (events, timers, counters,
// camera, sound, messages, objectives, cinematics and orders) runs headless
// on the demo level and mission through the interpreter: the checking pass
// finds nothing, the init section runs, and frame by frame (the script, then
// the event list, as the game loop orders them) it runs to its end without
// an error and leaves the state it set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/views/gameview.h"
#include "runtime/base/frametime.h"
#include "sound/manager/sound.h"
#include "tests/game/script/script_fixture.h"
#include "tools/lib/levelwriter.h"
#include "world/scene/vorakset.h"

namespace scripttest {
namespace {

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}

const char kDemoScript[] =
    ":initSection\n"
    "flagOn(demoReady)\n"
    "setAmbientSound(amb_demo)\n"
    ":initSectionEnd\n"
    "// the events: a raised name and a flag\n"
    "waitFor(demoReady)\n"
    "raise(demoStarted)\n"
    "waitFor(demoStarted)\n"
    "// a cinematic with a skip label, a fade and the camera\n"
    "letterbox(true)\n"
    "setSkipLabel(afterIntro)\n"
    "fade(255, 0, 0, 0, 0.5)\n"
    "setCameraModeFollow(basin, 20, 0.5)\n"
    "shakeCamera(1, 0.25)\n"
    "say(none, 0.3, Welcome to the hall.)\n"
    "dbTimedDisplay(welcome, 0.8)\n"
    ":afterIntro\n"
    "setCameraModeNormal()\n"
    "fade(0, 0, 0, 0, 0.2)\n"
    "letterbox(false)\n"
    "// the hero's orders and a turning prop\n"
    "walkTo($, basin)\n"
    "turnToFace(flyby, basin, 45)\n"
    "// a timer and a counter\n"
    "setTimer(demoTimer, 0.5)\n"
    "waitFor(!demoTimer)\n"
    "incCounter(visits)\n"
    "incCounter(visits)\n"
    "if (cmp(visits == 2))\n"
    "{\n"
    "  display(Two visits)\n"
    "  addObjective(find_basin)\n"
    "}\n"
    "else\n"
    "  gtfo(the counter did not count)\n"
    "// sound and messages\n"
    "fadeAmbientSound(0.5, 1)\n"
    "timedDisplay(1.5,The demo hall)\n"
    "wait(0.2)\n"
    "idle\n"
    "end\n";

const char kDemoDialogue[] =
    "welcome, none, Welcome, traveller, to the demo.\n"
    "find_basin, , Find the basin\n";

class DemoScriptTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        disc.put("world\\01_airlock_port.msn", fileBytes(std::string(QUILLOR_BINARY_DIR) + "/disc/world/01_airlock_port.msn"));
        const std::vector<unsigned char> level = fileBytes(std::string(QUILLOR_SOURCE_DIR) + "/data/levels/demo.txt");
        std::vector<uint8_t> bst;
        std::string error;
        ASSERT_TRUE(level::compileLevel(std::string(level.begin(), level.end()), &bst, &error)) << error;
        disc.put("models\\demo.bst", std::vector<unsigned char>(bst.begin(), bst.end()));
        disc.put("world\\EN\\demoscript.txt", std::string(kDemoDialogue));
        debugOutputOf([] { gSit->load("01_airlock_port.msn", 0); });
        char setError[256] = "";
        ASSERT_TRUE(gSet->load("levels\\Demo.mis", setError)) << setError;
        ASSERT_NE(gSit->findActorByName("basin"), nullptr);
        ASSERT_NE(gSit->findActorByName("flyby"), nullptr);
        // The script's hero stands where the mission's hero starts.
        CVorakActor* start = gSit->findActorByName("hero");
        ASSERT_NE(start, nullptr);
        place(hero, "hero", start->location.pos());
        makeHero(hero);
    }
    void TearDown() override {
        gSet->actorCount = 0;
        gSet->unload();
        gSit->freeMemory();
        ScriptTest::TearDown();
    }
    EvHero hero;
};

TEST_F(DemoScriptTest, RunsToItsEndOnTheDemoMissionWithoutAnError) {
    // Compiled and put on the disc as the mission's script.
    disc.put("world\\demoscript.scb", compile(kDemoScript));
    debugOutputOf([] { gScript->load("demoscript.scr"); });
    ASSERT_GT(gScript->lineCount, 30);
    ASSERT_EQ(gScript->dialogueCount, 2);

    const std::string checked = debugOutputOf([] { gScript->cacheLipSyncFiles(); });
    EXPECT_EQ(checked.find("Error checking script"), std::string::npos) << checked;
    gScript->runInitSection();
    EXPECT_GE(gEventList->findPersistentEvent("demoReady"), 0);
    EXPECT_STREQ(CSound::ambientSoundName, "amb_demo");

    frameSeconds = videoDeltaT = 0.1f;
    std::string run;
    int frames = 0;
    bool sawLetterbox = false, sawSubtitle = false;
    for (; frames < 200 && !gScript->scriptEnded; ++frames) {
        run += debugOutputOf([] {
            gScript->process();
            gEventList->process();
        });
        sawLetterbox |= ourGame.letterboxMode == 1;
        sawSubtitle |= std::string(gScript->currentMessage) == "Welcome to the hall.";
        ASSERT_EQ(gScript->haltState, 0) << run;
    }
    EXPECT_EQ(gScript->scriptEnded, 1);
    EXPECT_EQ(run.find("Error processing script"), std::string::npos) << run;
    EXPECT_EQ(run.find("EVENT: **WARNING**"), std::string::npos) << run;
    EXPECT_EQ(run.find("GTFO"), std::string::npos) << run;
    // The waits took their time: the line said, the timer and the last wait
    // make a second, in frames of 0.1 s, and idle one frame more.
    EXPECT_GE(frames, 11);
    EXPECT_TRUE(sawLetterbox);
    EXPECT_TRUE(sawSubtitle);
    // What the script left.
    EXPECT_EQ(ourGame.letterboxMode, 0);
    EXPECT_EQ(ourGame.heroControlsOff, 0);
    EXPECT_EQ(gEventList->getCounter("visits"), 2);
    EXPECT_EQ(gEventList->findTimerEvent("demoTimer"), -1);
    ASSERT_EQ(gScript->objectiveCount, 1);
    EXPECT_STREQ(gScript->objectives[0], "find_basin");
    EXPECT_STREQ(gScript->currentMessage, "Two visits");
    EXPECT_STREQ(ourGame.messageText, "The demo hall");
    EXPECT_FLOAT_EQ(gScript->fadeTarget[3], 0.0f);
    EXPECT_EQ(gMainView->cinematicMode, 0);
    EXPECT_EQ(gScript->skipLabelLine, -1);
}

}  // namespace
}  // namespace scripttest
