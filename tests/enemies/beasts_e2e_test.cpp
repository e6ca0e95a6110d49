// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the beasts' mission (data/missions/beasts.txt),
// driven by recorded input (tests/enemies/beasts_run.txt). The two beasts on
// the terrace's platform find the hero at once: the one in front claws, the
// one behind leaps, both back off and come again, crying out at every blow;
// the boss behind the east wall waits beyond its guard distance. The run
// fits a 24 MiB arena and shows and sounds the same whatever the arena, byte
// for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 300;
// The beasts' blows under way: the one in front rears its claws, the one
// behind is in the air.
constexpr int kBlowFrame = 215;

class BeastsEndToEnd : public ScratchMissionRun {
protected:
    // The built disc, file for file, but for the mission the game starts.
    void SetUp() override { makeScratch("beasts", "beasts"); }
};

TEST_F(BeastsEndToEnd, TwoBeastsClawAndLeapAtTheHeroCryingOutAtEveryBlow) {
    const SRuns r = runThreeWays("enemies/beasts_run.txt", kFrames, "--arena-mb 24", false);
    ASSERT_EQ(r.a.status, 0);
    ASSERT_EQ(r.b.status, 0);
    const GameRun& a = r.a;

    expectFrameMatches(kBlowFrame, "beasts_platform_blows.png");

    // The cries of both blows are loaded into the sound cache as they first
    // play: the claw's (1 to 4) and the leap's (5 and 6).
    bool claw = false, leap = false;
    for (int n = 1; n <= 6; ++n) {
        const std::string cry = "'ene_beast-attacksuccess-a-0" + std::to_string(n) + "'";
        if (a.err.find(cry) != std::string::npos) (n <= 4 ? claw : leap) = true;
    }
    EXPECT_TRUE(claw) << "no claw cry";
    EXPECT_TRUE(leap) << "no leap cry";
    EXPECT_EQ(a.err.find("No sound files found matching 'ene_beast"), std::string::npos) << a.err;

    // Mission time only: the menu prefix's frames are not compared.
    expectSameRuns(kFrames, 1 - menuprefix::kFrames, 1);
}

}  // namespace
