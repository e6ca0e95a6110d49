// End to end: build/quillor, headless, on scratch copies of the demo disc
// whose world/01_airlock_port.msn is one of the crabs' and crawlers' missions, each
// driven by recorded input: on the walkway (data/missions/8_crabs.txt,
// tests/enemies/crabs_run.txt) the crawler's swipe lands and, the hero
// stepped back beside the crab at its post, the crawler breathes fire at
// him; the crab bites, and the hero kills both with the sonic cannon (a
// second crab walks its patrol round south of the ledge, out of the
// camera's view and of the blasts' reach); in
// its arena (8_crabboss.txt, crabboss_run.txt) the crab boss strikes with
// its claws, is stunned through its weak spot and, below three quarters of
// its health, spits acid that sizzles where it lands; in its own
// (8_crawlerboss.txt, crawlerboss_run.txt) the crawler boss throws its
// charged rock and slams the floor, dropping the three rubble rocks over
// the walkway. Each mission runs twice and shows and sounds the same, byte
// for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/enemies/fight_run.h"

namespace {

class CrabsEndToEnd : public FightRun {};

const SMissionRun kRuns[] = {
    {"8_crabs", "crabs_run.txt", 480, 145, "crabs_walkway_breath.png",
     {"ene_crab-attacksuccess-a-0", "ene_crawler-attacksuccess-a-0", "ene_crawler-attacksuccess-a-03",
      "ene_crab-die-a-01", "ene_crawler-die-a-01"}},
    // The crab boss chooses its blows at random, the spit only below three
    // quarters of its health (from about frame 640 on): its first spit
    // comes at about 1005 and the glob lands at the hero's feet, sizzling,
    // at about 1033.
    {"8_crabboss", "crabboss_run.txt", 1050, 250, "crabboss_arena_blast.png",
     {"boss_crab_clawimpact-a-0", "boss_crab_hitimpact-a-0", "boss_crab-hurt-a-0", "boss_crab-spitattack-a-01",
      "boss_crab-spit-sizzle"}},
    {"8_crawlerboss", "crawlerboss_run.txt", 400, 300, "crawlerboss_rock_throw.png",
     {"projectile-0", "boss_crawler-attacksuccess-a-0", "boss_crab_clawimpact-a-0", "boss_crawler-ambient-a-0"}},
};

// A sound of a run heard at its frame (mission time) over `seconds`, at
// least five times as loud as at the frame `before`, at any of its tones.
struct SHeard {
    int run;
    const char* what;
    int frame, before;
    std::vector<double> hz;
    double seconds;
};
const SHeard kHeard[] = {
    // The breath's cry ("ene_crawler-attacksuccess-a-03") as the flames start.
    {0, "the fire breath's cry", 124, 112, {480.0}, 0.2},
    // The slam's impact ("boss_crab_clawimpact-a-01" to "-05") as the dust
    // rises where the rubble drops from, against the quiet before the rock
    // the boss throws just before the slam: the throw's cry (its ambient
    // line, 90 to 100 Hz) fills the second between.
    {2, "the slam's impact", 226, 190, {80.0, 90.0, 100.0, 110.0, 120.0}, 0.2},
};

// Further frames of a run against their references: the crawler boss's
// first slam with its rubble falling over the walkway under the dust.
struct SShown {
    int run;
    int frame;
    const char* reference;
};
const SShown kShown[] = {{2, 236, "crawlerboss_slam_rubble.png"}};

double loudestAt(const std::vector<s16>& heard, int frames, int frame, const std::vector<double>& hz, double seconds) {
    double best = 0.0;
    for (double f : hz) best = std::max(best, toneAtFrame(heard, frames, frame, f, seconds));
    return best;
}

TEST_P(CrabsEndToEnd, TheMissionPlaysItsFightTheSameTwice) {
    const SMissionRun& run = kRuns[GetParam()];
    playsItsFightTheSameTwice("crabs", run, {"ene_cra", "boss_cra"});
    if (HasFatalFailure()) return;
    for (const SShown& s : kShown)
        if (s.run == GetParam()) expectFrameMatches(s.frame, s.reference);
    const std::vector<s16> heard = menuprefix::missionSound(dir + "/a.wav");
    ASSERT_FALSE(heard.empty());
    for (const SHeard& h : kHeard) {
        if (h.run != GetParam()) continue;
        const double at = loudestAt(heard, run.frames, h.frame, h.hz, h.seconds);
        const double before = loudestAt(heard, run.frames, h.before, h.hz, h.seconds);
        EXPECT_GT(at, 5.0 * before + 50.0) << h.what << " is not heard: " << at << " against " << before;
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, CrabsEndToEnd, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kRuns[info.param].mission + 2); });

}  // namespace
