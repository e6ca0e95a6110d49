// End to end: build/quillor, headless, on a copy of the demo disc whose
// mission is the hero's death (data/missions/herodeath.txt on the demo
// level, its script data/scripts/herodeath.txt), driven by recorded input
// (tests/system/herodeath_input.txt). The script hurts the hero: it flashes
// red for half a second. Three seconds later it kills it: the rag doll
// falls and lies still on the terrace, the die line and then the death cry
// are heard, and four seconds after the cry the game is over (the sounds
// pause: the set's wind loop stops). Two runs are the same, frame for frame
// and byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 540;
// Presented frames of the run: just before the hurt, during the red flash,
// after it, and the rag doll at rest.
constexpr int kBeforeHurtFrame = 176;
constexpr int kHurtFrame = 184;
constexpr int kAfterFlashFrame = 205;
constexpr int kRestFrame = 400;
constexpr long kWavRate = 48000;
// The death cry ("red-dead-01", a 120 Hz tone of 1.5 s, data/sounds.txt)
// follows the die line; the set's wind loop is 150 Hz. Times in seconds of
// the sound output from the mission's first frame (the output starts
// menuprefix::kSamples before it).
constexpr double kCryHz = 120.0, kWindHz = 150.0;

// The amplitude of a frequency between two times of the output; -1 when
// the output is shorter.
double toneBetween(const std::vector<s16>& x, double from, double to, double hz) {
    const long at = menuprefix::kSamples + long(from * kWavRate), n = long((to - from) * kWavRate);
    if (at < 0 || n <= 0 || at + n > long(x.size())) return -1.0;
    return toneAmplitude(x, at, n, hz);
}

// Pixels of a quarter-size frame (160 x 120) that are plainly red (the hurt
// glow; the terrace and the hero's suit have none), the HUD's upper right
// corner left out: the mini-map's hero marker there is reddish.
int redPixels(const std::vector<unsigned char>& q) {
    constexpr size_t kWidth = 160, kCornerX = 110, kCornerY = 40;
    int n = 0;
    for (size_t i = 0; i + 2 < q.size(); i += 3) {
        const size_t x = (i / 3) % kWidth, y = (i / 3) / kWidth;
        if (x >= kCornerX && y <= kCornerY) continue;
        n += q[i] > 120 && q[i] > q[i + 1] + 60 && q[i] > q[i + 2] + 60;
    }
    return n;
}

class HeroDeathEndToEnd : public ScratchMissionRun {
protected:
    // The built disc's files through links, the hero's death mission as the
    // one the game starts.
    void SetUp() override { makeScratch("herodeath", "herodeath"); }
};

TEST_F(HeroDeathEndToEnd, TheScriptHurtsThenKillsTheHeroAndTheGameIsOver) {
    const SRuns runs = runThreeWays("system/herodeath_input.txt", kFrames, "", false);
    const GameRun &a = runs.a, &b = runs.b;
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_NE(a.err.find("GAME: starting mission 'herodeath'\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("SCRIPT: Loaded 'herodeath.scb' OK\n"), std::string::npos);
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;
    // The hurt line, then the die line, then the death cry.
    const size_t hurt = a.err.find("Starting initial fill 'hero-hurt-a-0");
    const size_t die = a.err.find("Starting initial fill 'hero-die-a-01'");
    const size_t cry = a.err.find("Starting initial fill 'red-dead-01'");
    ASSERT_NE(hurt, std::string::npos);
    ASSERT_NE(die, std::string::npos);
    ASSERT_NE(cry, std::string::npos);
    EXPECT_LT(hurt, die);
    EXPECT_LT(die, cry);
    EXPECT_EQ(a.err.find("Starting initial fill 'red-dead-01'", cry + 1), std::string::npos) << "the cry starts once";

    // The red flash: none just before the hit, the hero glowing red during
    // it, gone half a second later.
    const std::vector<unsigned char> before = quarterOfFrame(menuprefix::frameFile(dir + "/a", kBeforeHurtFrame));
    const std::vector<unsigned char> flash = quarterOfFrame(menuprefix::frameFile(dir + "/a", kHurtFrame));
    const std::vector<unsigned char> after = quarterOfFrame(menuprefix::frameFile(dir + "/a", kAfterFlashFrame));
    ASSERT_FALSE(before.empty() || flash.empty() || after.empty());
    EXPECT_EQ(redPixels(before), 0);
    EXPECT_GT(redPixels(flash), 4);
    EXPECT_EQ(redPixels(after), 0);
    std::string why;
    EXPECT_TRUE(matchesReference(flash, "herodeath_hurt_flash.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kRestFrame)), "herodeath_rag_doll.png", &why))
        << why;

    // The death cry is heard after the die line and not before the death;
    // the wind plays until the game is over, four seconds after the cry.
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    ASSERT_EQ(rate, u32(kWavRate));
    ASSERT_GT(long(left.size()), 14 * kWavRate);
    const double cryLoud = toneBetween(left, 7.0, 8.0, kCryHz);
    EXPECT_GT(cryLoud, 100000.0) << "the death cry is not heard";
    EXPECT_LT(toneBetween(left, 0.5, 5.5, kCryHz), 0.05 * cryLoud) << "a cry before the death";
    EXPECT_LT(toneBetween(left, 9.0, 11.0, kCryHz), 0.05 * cryLoud) << "the cry outlives its 1.5 s";
    const double wind = toneBetween(left, 9.0, 11.5, kWindHz);
    EXPECT_GT(wind, 100000.0) << "the wind stopped before the game was over";
    EXPECT_LT(toneBetween(left, 13.0, 14.0, kWindHz), 0.01 * wind) << "the game over did not pause the sounds";

    // Twice the same run.
    ASSERT_EQ(b.status, 0) << b.err;
    // Mission time only: the menu prefix's frames are not compared.
    expectSameRuns(kFrames, 1 - menuprefix::kFrames, 1);
}

}  // namespace
