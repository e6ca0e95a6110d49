// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the roaches' mission (data/missions/8_roaches.txt,
// on the arena's yard), driven by recorded input
// (tests/enemies/roaches_run.txt): two roaches feed around a skull far
// ahead of the hero; he walks toward them until they notice him and come at
// him breathing fire; he burns the first with the flamethrower and shoots
// the second with the machine gun. The frames match their references, the
// roaches' roar, hurt and death are heard, and two runs are the same, frame
// for frame and byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 720;
// The roaches feeding around the skull, the hero far off.
constexpr int kFeedFrame = 190;
// Both roaches dead before the hero.
constexpr int kDeadFrame = 700;

class RoachesEndToEnd : public ScratchMissionRun {};

}  // namespace

TEST_F(RoachesEndToEnd, TheHeroBurnsOneFeedingRoachAndShootsTheOtherTheSameTwice) {
    makeScratch("roaches", "8_roaches");
    const SRuns r = runThreeWays("enemies/roaches_run.txt", kFrames, "", false);
    ASSERT_EQ(r.a.status, 0);

    expectFrameMatches(kFeedFrame, "roaches_feeding.png");
    expectFrameMatches(kDeadFrame, "roaches_dead.png");
    expectSoundsLoaded(r.a.err,
                       {"ene_roach-ambient-a-0", "ene_roach-fireattack", "ene_roach-hurt-a-01", "ene_roach-die-a-01",
                        "bodyhit-bullet", "torch"},
                       {"ene_ro"});

    expectSameRuns(kFrames);
}
