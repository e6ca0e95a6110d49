// End to end: build/quillor, headless, plays the gore's mission "gore_burst"
// (data/missions/gore_burst.txt) on a scratch copy of the demo disc whose
// world/01_airlock_port.msn is that mission, driven by tests/effects/gore/gore_burst_run.txt:
// its script hurts the hero, then bursts it, so its pieces fly in its pose,
// thud on the walkway's metal (heard) and bleed splats onto it, and lie
// there; two runs give the same frames and the same sound, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/game_environment.h"
#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kRunFrames = 330;
// The hurt comes at about frame 152, the burst at about frame 212; by 236
// the pieces are in the air, by 330 they lie among the splats.
constexpr int kFlightFrame = 236;
constexpr int kRestFrame = 330;

class GoreBurstEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("gore-burst", "gore_burst"); }
    int run(const std::string& name) {
        return runNamed(name, "effects/gore/gore_burst_run.txt", kRunFrames, "--debug-output").status;
    }
};

TEST_F(GoreBurstEndToEnd, TheBurstHerosPiecesFlyThudAndBleedTheSameTwice) {
    ASSERT_EQ(run("a"), 0) << readWholeFile(dir + "/a-stderr.txt");
    ASSERT_EQ(run("b"), 0) << readWholeFile(dir + "/b-stderr.txt");
    const std::string log = readWholeFile(dir + "/a-stderr.txt");
    EXPECT_EQ(log.find("GTFO"), std::string::npos);
    // The gore's four textures load in order between its caching's brackets,
    // but for those the fire's debris (which shares the strips) loaded before
    // it; the cache names files without case.
    std::string lower = log;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const size_t open = lower.find("cgore::cachetextures() {\n"), close = lower.find("} cgore::cachetextures()\n");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    size_t at = open;
    for (const char* name : {"'gutstrip1.tif'", "'duststrip1.tif'", "'blood.tif'", "'blood_pool.tif'"}) {
        const size_t found = lower.find(name, at);
        if (found != std::string::npos && found < close) {
            at = found;
            continue;
        }
        EXPECT_LT(lower.find(name), open) << name << " is neither loaded by the gore nor before it";
    }
    EXPECT_EQ(log.find("BODYPART WARNING"), std::string::npos);
    EXPECT_NE(log.find("'bodypart-mt'"), std::string::npos) << "no thud on the walkway's metal";

    expectFrameMatches(kFlightFrame, "gore_burst_pieces.png");
    expectFrameMatches(kRestFrame, "gore_burst_rest.png");

    // The burst and the pieces' thuds are heard: the sound after the burst
    // is far louder than before the hurt.
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    ASSERT_GT(rate, 0u);
    const double perFrame = double(rate) / 30.0;
    const double lead = kRunFrames - double(left.size()) / perFrame;
    auto loudness = [&](int from, int to) {
        const long x = long((from - lead) * perFrame), y = long((to - lead) * perFrame);
        double sum = 0;
        for (long i = std::max(0L, x); i < y && i < long(left.size()); ++i) sum += double(left[size_t(i)]) * left[size_t(i)];
        return std::sqrt(sum / double(y > x ? y - x : 1));
    };
    EXPECT_GT(loudness(kFlightFrame - 20, kRunFrames), 2.0 * loudness(110, 150));

    // Mission time only: the menu prefix's frames are not compared.
    expectSameRuns(kRunFrames, 1 - menuprefix::kFrames, 1);
}

}  // namespace
