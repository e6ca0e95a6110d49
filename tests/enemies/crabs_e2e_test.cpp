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
    int shownFrame;        // the frame checked against its reference
    const char* reference;
    std::vector<const char*> sounds;  // each loaded as it first plays
};

class CrabsEndToEnd : public testing::TestWithParam<int> {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-crabs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
};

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
    const SMissionRun& run = kRuns[GetParam()];
    SCOPED_TRACE(run.mission);
    for (const char* sub : {"/a", "/b", "/b-err"}) fs::create_directories(dir + sub);
    makeScratchDisc(dir + "/disc", run.mission);
    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/enemies/" + run.input;
    const std::string common = "--disc " + dir + "/disc " + menuprefix::runOptions(run.frames, input, dir);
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
    ASSERT_TRUE(readPngRgb(menuprefix::frameFile(dir + "/a", run.shownFrame), &rgb, &w, &h));
    std::string why;
    EXPECT_TRUE(matchesReference(quarterSize(rgb), run.reference, &why)) << why;

    for (const char* sound : run.sounds)
        EXPECT_NE(a.err.find("Starting initial fill '" + std::string(sound)), std::string::npos) << sound;
    EXPECT_EQ(a.err.find("No sound files found matching 'ene_cra"), std::string::npos);
    EXPECT_EQ(a.err.find("No sound files found matching 'boss_cra"), std::string::npos);

    for (int f = 1 - menuprefix::kFrames; f <= run.frames; ++f) {
        const std::string fa = readWholeFile(menuprefix::frameFile(dir + "/a", f)), fb = readWholeFile(menuprefix::frameFile(dir + "/b", f));
        ASSERT_FALSE(fa.empty()) << f;
        ASSERT_TRUE(fa == fb) << "frame " << f << " differs between the runs";
    }
    EXPECT_TRUE(readWholeFile(dir + "/a.wav") == readWholeFile(dir + "/b.wav")) << "the sound differs between the runs";
}

INSTANTIATE_TEST_SUITE_P(Missions, CrabsEndToEnd, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kRuns[info.param].mission + 2); });

}  // namespace
