// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the hazards' mission (data/missions/hazards.txt),
// driven by recorded input (tests/objects/hazards_run.txt): the mine ahead
// of the hero leaps and blasts, stunning the lightning drone over it; the
// sentry turret fires at the hero and reloads; the laser turret above and
// the laser drone beyond sweep their beams; the hero's shots blow the
// turret apart. The mission's frames match their references, the turret's,
// the mine's and the drones' sounds are heard in the sound output, and two
// runs are the same, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 460;
// The turret firing at the hero after the mine's blast.
constexpr int kFiringFrame = 200;
// The turret in pieces, its base standing, the laser turret's beams out
// (they flicker: a frame that shows them both).
constexpr int kDestroyedFrame = 438;
// The samples (data/sounds.txt): the sentry's start 900 Hz and reload
// 300 Hz, the mine's beeps 1800 and 2000 Hz, the drone's stun 330 Hz.
const std::vector<double> kSentryHz = {900.0};
const std::vector<double> kReloadHz = {300.0};
const std::vector<double> kBeepHz = {1800.0, 2000.0};
const std::vector<double> kStunHz = {330.0};

class HazardsEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("hazards", "hazards"); }
};

TEST_F(HazardsEndToEnd, TheMineLeapsTheTurretFiresAndBlowsApartAndTheDronesStrikeSeenAndHeard) {
    const SRuns runs = runThreeWays("objects/hazards_run.txt", kFrames, "", false);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission 'hazards'\n"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;

    std::string why;
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kFiringFrame)), "hazards_firing.png", &why))
        << why;
    why.clear();
    EXPECT_TRUE(
        matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kDestroyedFrame)), "hazards_destroyed.png", &why))
        << why;

    const std::vector<s16> heard = menuprefix::missionSound(dir + "/a.wav");
    ASSERT_FALSE(heard.empty());
    EXPECT_GT(loudestTone(heard, kSentryHz), 50.0) << "the sentry's fire is not heard";
    EXPECT_GT(loudestTone(heard, kBeepHz), 50.0) << "the mine's beep is not heard";
    EXPECT_GT(loudestTone(heard, kReloadHz), 50.0) << "the sentry's reload is not heard";
    EXPECT_GT(loudestTone(heard, kStunHz), 50.0) << "the stunned drone is not heard";

    expectSameRuns(kFrames);
}

}  // namespace
