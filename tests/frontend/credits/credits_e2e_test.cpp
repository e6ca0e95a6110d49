// End to end: build/quillor, headless, on a scratch copy of the demo disc.
// One mission's script starts the special credits a second in, and the
// lines rise over the running game; another queues the credits as its movie
// and ends, and the credits screen rolls over its backdrop until A, held
// from a recorded frame, ends it. Frames match their references, and two
// runs present the same frames and sound, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 600;
// The credits screen's run.
constexpr int kRollFrames = 800;
// The special credits well up the screen over the walkway.
constexpr int kSpecialFrame = 450;
// The credits screen's lines rising over its backdrop, before A is held
// (the roll starts once the pages after the level are walked and the save
// is made, about frame 445).
constexpr int kRollFrame = 715;
// After A: the credits screen has ended and the front end's frames follow.
constexpr int kAfterRollFrame = 780;

class CreditsEndToEnd : public ScratchMissionRun {};

TEST_F(CreditsEndToEnd, TheScriptsSpecialCreditsRiseOverTheGame) {
    makeScratch("credits-special", "credits_special");
    const GameRun a = runThreeWays("", kFrames, "", false).a;
    EXPECT_NE(a.err.find("SCRIPT: Loaded 'credits_special.scb' OK\n"), std::string::npos) << a.err;
    expectFrameMatches(kSpecialFrame, "credits_special.png");
    EXPECT_EQ(differenceBetweenRuns(dir + "/a", dir + "/b", kFrames, dir + "/a.wav", dir + "/b.wav"), "");
}

TEST_F(CreditsEndToEnd, AQueuedCreditsMovieRollsTheCreditsScreenUntilAIsHeld) {
    makeScratch("credits-roll", "credits_roll");
    const GameRun a = runThreeWays("frontend/credits/credits_roll_input.txt", kRollFrames, "", false).a;
    EXPECT_NE(a.err.find("GAME: video queued 'video\\credits'\n"), std::string::npos) << a.err;
    expectFrameMatches(kRollFrame, "credits_screen.png");
    const std::vector<unsigned char> during = quarterOfFrame(menuprefix::frameFile(dir + "/a", kRollFrame));
    const std::vector<unsigned char> after = quarterOfFrame(menuprefix::frameFile(dir + "/a", kAfterRollFrame));
    EXPECT_NE(during, after) << "the credits screen ended when A was held";
    EXPECT_EQ(differenceBetweenRuns(dir + "/a", dir + "/b", kRollFrames, dir + "/a.wav", dir + "/b.wav"), "");
}

}  // namespace
