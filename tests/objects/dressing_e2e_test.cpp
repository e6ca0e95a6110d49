// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the dressing's mission (data/missions/
// dressing.txt): two torches burn on the terrace with their crackle, a sign
// hangs on the back wall beside a stain. The torch's crackle is heard once
// the mission shows and not before, the frame matches its reference, and
// two runs are the same, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 240;
constexpr int kDressedFrame = 230;
// The torch sample's tone (data/sounds.txt).
constexpr double kTorchHz = 500.0;

class DressingEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("dressing", "dressing"); }
};

TEST_F(DressingEndToEnd, TorchesBurnAndCrackleAndTheSignHangsOnTheWall) {
    const SRuns runs = runThreeWays("objects/dressing_run.txt", kFrames, "", false);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    ASSERT_NE(a.err.find("GAME: starting mission 'dressing'\n"), std::string::npos) << a.err;
    for (const char* texture : {"'FLAMESTRIP1.TIF'", "'FLAMESTRIP2.TIF'", "'FLAMESTRIP3.TIF'", "'sign.tif'"})
        EXPECT_NE(a.err.find(std::string("TEXTURE: Loading ") + texture), std::string::npos) << texture;
    EXPECT_NE(a.err.find("Starting initial fill 'torch'"), std::string::npos) << "no torch crackles";

    const std::vector<s16> left = readWavLeft(dir + "/a.wav");
    ASSERT_FALSE(left.empty());
    const double before = toneAtFrame(left, kFrames, 40, kTorchHz, 0.5);
    const double burning = toneAtFrame(left, kFrames, 180, kTorchHz, 0.5);
    EXPECT_GT(burning, 4.0 * before + 50.0) << "the crackle: " << burning << " against " << before;

    std::string why;
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kDressedFrame)), "dressing_torches.png", &why))
        << why;
    expectSameRuns(kFrames);
}

}  // namespace
