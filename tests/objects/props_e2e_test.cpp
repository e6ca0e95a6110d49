// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the props' mission (data/missions/props.txt),
// driven by recorded input (tests/objects/props_run.txt). The hero holds the
// machine gun's trigger: his shots break the crate in front of him, then
// burst the barrel behind it, then shatter the glass pane beyond the
// platform. The frames of the break and the shatter match their references,
// the wood's and the glass's shatter sounds are heard in the sound output
// (and not in the same mission left alone), and two runs are the same,
// byte for byte in their sound and in every frame but those of the flying
// shards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 320;
// The crate on top has broken (its base stands), the barrel still stands
// and the pane is whole.
constexpr int kCrateBrokenFrame = 214;
// The barrel is gone and the pane's shards are flying.
constexpr int kPaneShatteredFrame = 232;
// The shatter samples (data/sounds.txt): wood at 200 and 230 Hz, glass at
// 2400 and 2600 Hz; the gun's own sounds lie between 300 and 1400 Hz.
const std::vector<double> kWoodHz = {200.0, 230.0};
const std::vector<double> kGlassHz = {2400.0, 2600.0};

class PropsEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("props", "props"); }
};

TEST_F(PropsEndToEnd, ShotsBreakTheCrateAndTheBarrelAndShatterThePaneSeenAndHeard) {
    const SRuns runs = runThreeWays("objects/props_run.txt", kFrames, "", true);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission 'props'\n"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;

    std::string why;
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kCrateBrokenFrame)), "props_crate_broken.png",
                                 &why))
        << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kPaneShatteredFrame)),
                                 "props_pane_shattered.png", &why))
        << why;

    // Heard: the crate's and the barrel's wood, the pane's glass; neither
    // sounds while nothing is shot.
    const std::vector<s16> shot = menuprefix::missionSound(dir + "/a.wav"), alone = menuprefix::missionSound(dir + "/plain.wav");
    ASSERT_FALSE(shot.empty());
    ASSERT_FALSE(alone.empty());
    const double wood = loudestTone(shot, kWoodHz), glass = loudestTone(shot, kGlassHz);
    const double woodAlone = loudestTone(alone, kWoodHz), glassAlone = loudestTone(alone, kGlassHz);
    EXPECT_GT(wood, 4.0 * woodAlone + 50.0) << "the wood's shatter is not heard: " << wood << " against " << woodAlone;
    EXPECT_GT(glass, 4.0 * glassAlone + 50.0) << "the glass's shatter is not heard: " << glass << " against " << glassAlone;

    expectSameRuns(kFrames);
}

}  // namespace
