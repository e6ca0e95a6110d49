// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the beasts' mission (data/missions/beasts.txt),
// driven by recorded input (tests/enemies/beasts_run.txt). The two beasts on
// the terrace's platform find the hero at once: the one in front claws, the
// one behind leaps, both back off and come again, crying out at every blow;
// the boss behind the east wall waits beyond its guard distance. The run
// fits a 24 MiB arena and shows and sounds the same whatever the arena, byte
// for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_environment.h"
#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 300;
// The beasts' blows under way: the one in front rears its claws, the one
// behind is in the air.
constexpr int kBlowFrame = 215;

class BeastsEndToEnd : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-beasts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char* sub : {"/a", "/b", "/b-err", "/disc/world"}) fs::create_directories(dir + sub);
        // The built disc, file for file, but for the mission the game starts.
        makeScratchDisc(dir + "/disc", "beasts");
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(BeastsEndToEnd, TwoBeastsClawAndLeapAtTheHeroCryingOutAtEveryBlow) {
    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/enemies/beasts_run.txt";
    const std::string common = "--disc " + dir + "/disc " + menuprefix::runOptions(kFrames, input, dir);
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return runHeadlessGame(common + " --arena-mb 24 --audio-out " + dir + "/b.wav --dump-frames " + dir + "/b",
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
    ASSERT_TRUE(readPngRgb(menuprefix::frameFile(dir + "/a", kBlowFrame), &rgb, &w, &h));
    std::string why;
    EXPECT_TRUE(matchesReference(quarterSize(rgb), "beasts_platform_blows.png", &why)) << why;

    // The cries of both blows are loaded into the sound cache as they first
    // play: the claw's (1 to 4) and the leap's (5 and 6).
    bool claw = false, leap = false;
    for (int n = 1; n <= 6; ++n) {
        const std::string cry = "'ene_beast-attacksuccess-a-0" + std::to_string(n) + "'";
        if (a.err.find(cry) != std::string::npos) (n <= 4 ? claw : leap) = true;
    }
    EXPECT_TRUE(claw) << "no claw cry";
    EXPECT_TRUE(leap) << "no leap cry";
    EXPECT_EQ(a.err.find("No sound files found matching 'ene_beast"), std::string::npos) << a.err;

    for (int f = 1; f <= kFrames; ++f) {
        const std::string fa = readWholeFile(menuprefix::frameFile(dir + "/a", f)), fb = readWholeFile(menuprefix::frameFile(dir + "/b", f));
        ASSERT_FALSE(fa.empty()) << f;
        ASSERT_TRUE(fa == fb) << "frame " << f << " differs between the runs";
    }
    EXPECT_TRUE(readWholeFile(dir + "/a.wav") == readWholeFile(dir + "/b.wav")) << "the sound differs between the runs";
}

}  // namespace
