// End to end: build/quillor, headless, on scratch copies of the demo disc
// whose world/01_airlock_port.msn is one of the crabs' and crawlers' missions, each
// driven by recorded input: on the walkway (data/missions/8_crabs.txt,
// tests/enemies/crabs_run.txt) the crab bites and the crawler swipes at the
// hero, who kills both with the sonic cannon; in its arena
// (8_crabboss.txt, crabboss_run.txt) the crab boss strikes with its claws,
// is stunned through its weak spot and, below three quarters of its
// health, spits acid that sizzles where it lands; in its own
// (8_crawlerboss.txt, crawlerboss_run.txt) the crawler boss throws its
// charged rock and slams the floor. Each mission runs twice and shows and
// sounds the same, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/enemies/fight_run.h"

namespace {

class CrabsEndToEnd : public FightRun {};

const SMissionRun kRuns[] = {
    {"8_crabs", "crabs_run.txt", 480, 180, "crabs_walkway_swipe.png",
     {"ene_crab-attacksuccess-a-0", "ene_crawler-attacksuccess-a-0", "ene_crab-die-a-01", "ene_crawler-die-a-01"}},
    {"8_crabboss", "crabboss_run.txt", 850, 250, "crabboss_arena_blast.png",
     {"boss_crab_clawimpact-a-0", "boss_crab_hitimpact-a-0", "boss_crab-hurt-a-0", "boss_crab-spitattack-a-01",
      "boss_crab-spit-sizzle"}},
    {"8_crawlerboss", "crawlerboss_run.txt", 400, 300, "crawlerboss_rock_throw.png",
     {"projectile-0", "boss_crawler-attacksuccess-a-0", "boss_crab_clawimpact-a-0"}},
};

TEST_P(CrabsEndToEnd, TheMissionPlaysItsFightTheSameTwice) {
    playsItsFightTheSameTwice("crabs", kRuns[GetParam()], {"ene_cra", "boss_cra"});
}

INSTANTIATE_TEST_SUITE_P(Missions, CrabsEndToEnd, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kRuns[info.param].mission + 2); });

}  // namespace
