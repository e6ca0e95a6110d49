// End to end: build/quillor, headless, plays the fire's mission "fire_blast"
// (data/missions/fire_blast.txt) on a scratch copy of the demo disc whose
// world/01_airlock_port.msn is that mission, driven by tests/effects/fire/fire_blast_run.txt:
// its script sets off an explosion on the walkway's ledge, which shows its
// fireball, lights the walls with its glow, shakes the view and is heard;
// two runs give the same frames and the same sound, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_environment.h"
#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRunFrames = 240;
// The explosion goes off three seconds into the mission, at about frame 182;
// four frames later its fireball and glow are at their brightest.
constexpr int kBlastFrame = 186;
constexpr long kWavRate = 48000;

class FireBlastEndToEnd : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-fire-blast-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The built disc, file for file, with the fire's mission as the demo.
        makeScratchDisc(dir + "/disc", "fire_blast");
        for (const char* run : {"/a", "/b"}) fs::create_directories(dir + run);
    }
    void TearDown() override { fs::remove_all(dir); }

    int run(const std::string& name) {
        const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/effects/fire/fire_blast_run.txt";
        return runHeadlessGame("--disc " + dir + "/disc " + menuprefix::runOptions(kRunFrames, input, dir, name) +
                                   " --dump-frames " + dir + "/" + name + " --audio-out " + dir + "/" + name + ".wav",
                               dir + "/" + name + "-stderr.txt")
            .status;
    }
};

TEST_F(FireBlastEndToEnd, TheExplosionShowsGlowsShakesAndIsHeardTheSameTwice) {
    ASSERT_EQ(run("a"), 0) << readWholeFile(dir + "/a-stderr.txt");
    ASSERT_EQ(run("b"), 0) << readWholeFile(dir + "/b-stderr.txt");
    EXPECT_EQ(readWholeFile(dir + "/a-stderr.txt").find("GTFO"), std::string::npos);

    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(readPngRgb(menuprefix::frameFile(dir + "/a", kBlastFrame), &rgb, &w, &h));
    std::string why;
    EXPECT_TRUE(matchesReference(quarterSize(rgb), "fire_blast_explosion.png", &why)) << why;

    // The explosion is heard: the output is far louder in the half second
    // after it than in the half second before.
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    const double perFrame = kWavRate / 30.0;
    const double lead = kRunFrames - double(left.size()) / perFrame;
    auto loudness = [&](int from, int to) {
        const long x = long((from - lead) * perFrame), y = long((to - lead) * perFrame);
        double sum = 0;
        for (long i = std::max(0L, x); i < y && i < long(left.size()); ++i) sum += double(left[size_t(i)]) * left[size_t(i)];
        return std::sqrt(sum / double(y > x ? y - x : 1));
    };
    EXPECT_GT(loudness(kBlastFrame - 2, kBlastFrame + 13), 2.0 * loudness(kBlastFrame - 22, kBlastFrame - 7));

    for (int f = 1; f <= kRunFrames; ++f)
        ASSERT_TRUE(readWholeFile(menuprefix::frameFile(dir + "/a", f)) == readWholeFile(menuprefix::frameFile(dir + "/b", f))) << "frame " << f;
    EXPECT_TRUE(readWholeFile(dir + "/a.wav") == readWholeFile(dir + "/b.wav")) << "the sound differs between the runs";
}

}  // namespace
