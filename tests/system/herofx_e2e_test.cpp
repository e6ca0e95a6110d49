// End to end: build/quillor, headless, on a copy of the demo disc whose
// mission shows the hero's effects (data/missions/herofx.txt on the demo
// level, its script data/scripts/herofx.txt), driven by recorded input
// (tests/system/herofx_input.txt, the hero standing still). The script
// burns a beast to death: fires burn on its bones ("onfire.fx") with the
// burning sound and go out. The hero has taken a bounce shield: its glows
// ("bounce.fx") circle him. Once the idle camera has come close, the smoke
// of his cigar rises ("cigarSmoke.fx") and a puff is breathed out
// ("cigarExhale.fx"). Two runs are the same, frame for frame and byte for
// byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 720;
// Presented frames: before the fire, the beast's bones burning, the
// shield's glows after the fires are out, and the cigar's smoke in the idle
// view (the camera is there from about frame 680).
constexpr int kBeforeFrame = 100;
constexpr int kFireFrame = 130;
constexpr int kShieldFrame = 450;
constexpr int kSmokeFrame = 700;

struct SGlowCount {
    int fire = 0;    // flame orange
    int shield = 0;  // the shield's pale blue
};

// The glows' pixels in the frame: flame orange left of the HUD's gauges
// (rows 0..399, columns 0..459 of the full-size frame, where the beast burns
// on the walkway), the shield's blue above them (rows 0..299, clear of the
// pale floor panel in front of the hero).
SGlowCount glowPixels(const std::string& path) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    SGlowCount n;
    if (!readPngRgb(path, &rgb, &w, &h)) return {-1, -1};
    for (unsigned y = 0; y < 400 && y < h; ++y)
        for (unsigned x = 0; x < 460 && x < w; ++x) {
            const int r = rgb[(y * w + x) * 3], g = rgb[(y * w + x) * 3 + 1], b = rgb[(y * w + x) * 3 + 2];
            n.fire += r > 200 && g > 60 && g < 210 && b < 90;
            n.shield += y < 300 && b > 200 && r < 150 && g > 150 && b > r + 80;
        }
    return n;
}

class HeroEffectsEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("herofx", "herofx"); }
};

TEST_F(HeroEffectsEndToEnd, ABeastBurnsOnItsBonesTheBounceShieldCirclesTheHeroAndHisCigarSmokes) {
    const SRuns runs = runThreeWays("system/herofx_input.txt", kFrames, "", false);
    const GameRun &a = runs.a, &b = runs.b;
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_NE(a.err.find("GAME: starting mission 'herofx'\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("SCRIPT: Loaded 'herofx.scb' OK\n"), std::string::npos);
    EXPECT_EQ(a.err.find("Error loading"), std::string::npos) << "an effect is missing from the disc";
    // The beast's death, its bones' burning sound and the shield's pickup.
    EXPECT_NE(a.err.find("Starting initial fill 'ene_beast-die-a-01'"), std::string::npos);
    EXPECT_NE(a.err.find("Starting initial fill 'torch'"), std::string::npos) << "no bone fire burns";
    EXPECT_NE(a.err.find("Starting initial fill 'powerup_bounce'"), std::string::npos);

    const SGlowCount before = glowPixels(menuprefix::frameFile(dir + "/a", kBeforeFrame));
    const SGlowCount fire = glowPixels(menuprefix::frameFile(dir + "/a", kFireFrame));
    const SGlowCount shield = glowPixels(menuprefix::frameFile(dir + "/a", kShieldFrame));
    EXPECT_EQ(before.fire, 0);
    EXPECT_EQ(before.shield, 0);
    EXPECT_GT(fire.fire, 40) << "the beast's bones burn";
    EXPECT_EQ(fire.shield, 0) << "the shield is not yet taken";
    EXPECT_EQ(shield.fire, 0) << "the bone fires last seven seconds";
    EXPECT_GT(shield.shield, 300) << "the shield's glows";
    expectFrameMatches(kFireFrame, "herofx_bone_fire.png");
    expectFrameMatches(kShieldFrame, "herofx_bounce_shield.png");
    expectFrameMatches(kSmokeFrame, "herofx_cigar_smoke.png");

    // Twice the same run.
    ASSERT_EQ(b.status, 0) << b.err;
    // Mission time only: the menu prefix's frames are not compared.
    expectSameRuns(kFrames, 1 - menuprefix::kFrames, 1);
}

}  // namespace
