// End to end: build/quillor, headless, on scratch copies of the demo disc
// whose world/demo.msn is one of the parasites' missions, each driven by
// recorded input: on their terrace (data/missions/8_parasites.txt,
// tests/enemies/parasites_run.txt) the parasites fly the air routes over the
// walkway, shoot their needles at the hero under his bounce shield and fall
// as rag dolls to his gun; in its arena (8_parasiteboss.txt,
// parasiteboss_run.txt) the parasite boss volleys and spits, collapses under
// the script's first blow, rises under its effect and dies at the second.
// Each mission runs twice and shows and sounds the same, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/support/game_environment.h"
#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace fs = std::filesystem;

namespace {

struct SMissionRun {
    const char* mission;
    const char* input;
    int frames;
    int shownFrame;  // the frame checked against its reference
    const char* reference;
    std::vector<const char*> sounds;  // each loaded as it first plays
};

class ParasitesEndToEnd : public testing::TestWithParam<int> {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-parasites-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
};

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
    for (const char* sub : {"/a", "/b", "/b-err"}) fs::create_directories(dir + sub);
    makeScratchDisc(dir + "/disc", run.mission);
    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/enemies/" + run.input;
    const std::string common = "--disc " + dir + "/disc --input " + input + " --frames " + std::to_string(run.frames);
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return runHeadlessGame(common + " --audio-out " + dir + "/b.wav --dump-frames " + dir + "/b",
                               dir + "/b-err/stderr.txt");
    });
    const GameRun a = runHeadlessGame(common + " --debug-output --audio-out " + dir + "/a.wav --dump-frames " + dir + "/a",
                                      dir + "/stderr.txt");
    const GameRun b = second.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;

    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(readPngRgb(dumpedFrameName(dir + "/a", run.shownFrame), &rgb, &w, &h));
    std::string why;
    EXPECT_TRUE(matchesReference(quarterSize(rgb), run.reference, &why)) << why;

    for (const char* sound : run.sounds)
        EXPECT_NE(a.err.find("Starting initial fill '" + std::string(sound)), std::string::npos) << sound;
    EXPECT_EQ(a.err.find("No sound files found matching 'ene_para"), std::string::npos);
    EXPECT_EQ(a.err.find("No sound files found matching 'boss_para"), std::string::npos);

    EXPECT_EQ(differenceBetweenRuns(dir + "/a", dir + "/b", run.frames, dir + "/a.wav", dir + "/b.wav"), "");
}

INSTANTIATE_TEST_SUITE_P(Missions, ParasitesEndToEnd, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kRuns[info.param].mission + 2); });

}  // namespace
