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
#include <vector>

#include "tests/support/game_environment.h"
#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

struct SMissionRun {
    const char* mission;
    const char* input;
    int frames;
    int shownFrame;  // the frame checked against its reference
    const char* reference;
    std::vector<const char*> sounds;  // each loaded as it first plays
};

class ParasitesEndToEnd : public ScratchMissionRun, public testing::WithParamInterface<int> {};

const SMissionRun kRuns[] = {
    {"8_parasites", "parasites_run.txt", 600, 330, "parasites_ragdoll.png",
     {"ene_parasite-needle-attack-0", "ene_parasite-hurt-a-01", "ene_parasite-die-a-01", "powerup_bounce"}},
    {"8_parasiteboss", "parasiteboss_run.txt", 600, 290, "parasiteboss_risen.png",
     {"projectile-0", "boss_parasite-attacksuccess-a-0", "boss_parasite-die-a-0", "boss_parasite-ressurect",
      "boss_parasite-spit", "boss_crab-spit-sizzle"}},
};

TEST_P(ParasitesEndToEnd, TheMissionPlaysItsFightTheSameTwice) {
    const SMissionRun& run = kRuns[GetParam()];
    SCOPED_TRACE(run.mission);
    makeScratch("parasites", run.mission);
    const SRuns runs = runThreeWays(std::string("enemies/") + run.input, run.frames, "", false);
    const GameRun& a = runs.a;

    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(readPngRgb(menuprefix::frameFile(dir + "/a", run.shownFrame), &rgb, &w, &h));
    std::string why;
    EXPECT_TRUE(matchesReference(quarterSize(rgb), run.reference, &why)) << why;

    for (const char* sound : run.sounds)
        EXPECT_NE(a.err.find("Starting initial fill '" + std::string(sound)), std::string::npos) << sound;
    EXPECT_EQ(a.err.find("No sound files found matching 'ene_para"), std::string::npos);
    EXPECT_EQ(a.err.find("No sound files found matching 'boss_para"), std::string::npos);

    expectSameRuns(run.frames);
}

INSTANTIATE_TEST_SUITE_P(Missions, ParasitesEndToEnd, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kRuns[info.param].mission + 2); });

}  // namespace
