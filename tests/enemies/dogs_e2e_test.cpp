// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the dogs' mission (data/missions/8_dogs.txt),
// driven by recorded input (tests/enemies/dogs_run.txt): on the walkway's
// platform the piranha rushes the hero and bites, the dog spits at him from
// the platform's end and bites, and the hero brings both down with the
// sonic cannon. The mission runs twice and shows and sounds the same, byte
// for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/enemies/fight_run.h"

namespace {

class DogsEndToEnd : public FightRun {};

const SMissionRun kRuns[] = {
    {"8_dogs", "dogs_run.txt", 480, 120, "dogs_walkway_spit.png",
     {"ene_piranha-bite-attack", "ene_dog-attacksuccess-a-0", "ene_dog-die-a-01", "ene_piranha-die-a-01"}},
};

TEST_P(DogsEndToEnd, TheMissionPlaysItsFightTheSameTwice) {
    playsItsFightTheSameTwice("dogs", kRuns[GetParam()], {"ene_dog", "ene_piranha"}, true);
}

INSTANTIATE_TEST_SUITE_P(Missions, DogsEndToEnd, testing::Values(0),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kRuns[info.param].mission + 2); });

}  // namespace
