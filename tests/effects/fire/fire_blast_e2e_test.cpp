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
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_environment.h"
#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kRunFrames = 240;
// The explosion goes off three seconds into the mission, at about frame 182;
// four frames later its fireball and glow are at their brightest.
constexpr int kBlastFrame = 186;
constexpr long kWavRate = 48000;

class FireBlastEndToEnd : public ScratchMissionRun {
protected:
    // The built disc, file for file, with the fire's mission as the demo.
    void SetUp() override { makeScratch("fire-blast", "fire_blast"); }
    int run(const std::string& name) { return runNamed(name, "effects/fire/fire_blast_run.txt", kRunFrames).status; }
};

TEST_F(FireBlastEndToEnd, TheExplosionShowsGlowsShakesAndIsHeardTheSameTwice) {
    ASSERT_EQ(run("a"), 0) << readWholeFile(dir + "/a-stderr.txt");
    ASSERT_EQ(run("b"), 0) << readWholeFile(dir + "/b-stderr.txt");
    EXPECT_EQ(readWholeFile(dir + "/a-stderr.txt").find("GTFO"), std::string::npos);

    expectFrameMatches(kBlastFrame, "fire_blast_explosion.png");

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

    // Mission time only: the menu prefix's frames are not compared.
    expectSameRuns(kRunFrames, 1 - menuprefix::kFrames, 1);
}

}  // namespace
