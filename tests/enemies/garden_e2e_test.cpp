// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the spiders' and swarms' mission
// (data/missions/8_garden.txt), driven by recorded input
// (tests/enemies/garden_run.txt): on the terrace's platform the swarm
// lunges at the hero and is shot down member by member, each falling with
// a spray of green blood, while the spider on guard strikes him with its
// claws and backs off the platform; he blasts it with the sonic cannon
// and, three seconds later, it dies and lies in its pool. The frames match
// their references, the cries, hurts and deaths are heard, and two runs are
// the same, frame for frame and byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 520;
// Members of the swarm falling in their blood, the spider beside the hero.
constexpr int kSwarmFrame = 190;
// The spider dead on its back in its pool behind the hero.
constexpr int kDeadFrame = 500;

class GardenEndToEnd : public ScratchMissionRun {};

}  // namespace

TEST_F(GardenEndToEnd, TheHeroShootsTheSwarmDownAndKillsTheSpiderTheSameTwice) {
    makeScratch("garden", "8_garden");
    const SRuns r = runThreeWays("enemies/garden_run.txt", kFrames, "", false);
    ASSERT_EQ(r.a.status, 0);

    expectFrameMatches(kSwarmFrame, "garden_swarm_shot.png");
    expectFrameMatches(kDeadFrame, "garden_spider_dead.png");
    // The spider's claw cry, hurt and death, the swarm's hurt buzz and death
    // buzz, the hero hurt, the bullets' hits and the sonic blast.
    expectSoundsLoaded(r.a.err,
                       {"ene_spiderdog-attacksuccess-a-0", "ene_spiderdog-hurt-a-0", "ene_spiderdog-die-a-01",
                        "ene_swarm-hurt-a-01", "ene_swarm-die-a-01", "hero-hurt-a-0", "bodyhit-bullet",
                        "weap-sonic-fire-a-01"},
                       {"ene_sp", "ene_sw"});

    expectSameRuns(kFrames);
}
