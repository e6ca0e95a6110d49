// End to end: build/quillor, headless, on scratch copies of the demo disc
// whose world/01_airlock_port.msn is one of the parasites' missions, each driven by
// recorded input: on their terrace (data/missions/8_parasites.txt,
// tests/enemies/parasites_run.txt) the parasites fly the air routes over the
// walkway, shoot their needles at the hero under his bounce shield and fall
// as rag dolls to his gun; in its arena (8_parasiteboss.txt,
// parasiteboss_run.txt) the parasite boss collapses under the script's
// first blow, rises under its effect, volleys and spits at the hero and dies
// at the second blow.
// Each mission runs twice and shows and sounds the same, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/enemies/fight_run.h"

namespace {

class ParasitesEndToEnd : public FightRun {};

const SMissionRun kRuns[] = {
    {"8_parasites", "parasites_run.txt", 600, 330, "parasites_ragdoll.png",
     {"ene_parasite-needle-attack-0", "ene_parasite-hurt-a-01", "ene_parasite-die-a-01", "powerup_bounce"}},
    {"8_parasiteboss", "parasiteboss_run.txt", 600, 290, "parasiteboss_risen.png",
     {"projectile-0", "boss_parasite-attacksuccess-a-0", "boss_parasite-die-a-0", "boss_parasite-ressurect",
      "boss_parasite-spit", "boss_crab-spit-sizzle"}},
};

TEST_P(ParasitesEndToEnd, TheMissionPlaysItsFightTheSameTwice) {
    playsItsFightTheSameTwice("parasites", kRuns[GetParam()], {"ene_para", "boss_para"});
}

INSTANTIATE_TEST_SUITE_P(Missions, ParasitesEndToEnd, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kRuns[info.param].mission + 2); });

}  // namespace
