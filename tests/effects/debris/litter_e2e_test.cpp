// End to end: build/quillor, headless, plays the litter mission
// (data/missions/litter.txt on its own level, data/levels/litter.txt, whose
// rubbish count is 200) on a scratch copy of the demo disc whose
// world/01_airlock_port.msn is that mission, driven by tests/effects/debris/litter_run.txt:
// the hero holds the machine gun's trigger, its spent shells tumble onto
// the lawn, and newspaper blows about the view; two runs give the same
// frames and the same sound, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kRunFrames = 300;
constexpr int kFiringFrame = 230;  // a second into the trigger: shells on the lawn
constexpr int kTurnedFrame = 298;  // turned about: the rubbish behind the hero

class LitterEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("litter", "litter"); }
    GameRun run(const std::string& name) { return runNamed(name, "effects/debris/litter_run.txt", kRunFrames); }
    bool matches(int frame, const char* reference) {
        std::vector<unsigned char> rgb;
        unsigned w = 0, h = 0;
        if (!readPngRgb(menuprefix::frameFile(dir + "/a", frame), &rgb, &w, &h)) return false;
        std::string why;
        const bool ok = matchesReference(quarterSize(rgb), reference, &why);
        if (!ok) ADD_FAILURE() << why;
        return ok;
    }
};

TEST_F(LitterEndToEnd, ShellsTumbleOntoTheLawnAndRubbishBlowsTheSameTwice) {
    const GameRun a = run("a");
    ASSERT_EQ(a.status, 0) << a.err;
    const GameRun b = run("b");
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos);
    EXPECT_TRUE(matches(kFiringFrame, "litter_shells.png"));
    EXPECT_TRUE(matches(kTurnedFrame, "litter_rubbish.png"));
    // Mission time only: the menu prefix's frames are not compared.
    expectSameRuns(kRunFrames, 1 - menuprefix::kFrames, 1);
}

}  // namespace
