// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the beasts' hunt (data/missions/8_beasts.txt: the
// beasts' mission with the hero's guns, its index being 8), driven by
// recorded input (tests/enemies/beasts_hunt_run.txt). The beast in front
// claws the hero: his hurt lines are heard, the HUD's health gauge flashes
// and ends shorter. He takes the Zeus and blasts the beast in front, turns
// and blasts the one behind: both die with their death cries and lie still.
// The frames match their references, the cries are heard in the mission's
// part of the sound output (and not in the same mission left alone), and two
// runs are the same, frame for frame and byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 420;
// Before any blow; the hero clawed (the health gauge's flash); the blast on
// the beast in front; both beasts lying dead.
constexpr int kBeforeFrame = 190;
constexpr int kClawedFrame = 212;
constexpr int kBlastFrame = 235;
constexpr int kDeadFrame = 400;
// The beast's death cry (data/sounds.txt, ene_beast-die-a-01): 130 Hz.
const std::vector<double> kDieHz = {130.0};

// The health gauge's bar in the lower right corner of a full-size frame:
// its plainly pink pixels.
int healthBarPixels(const std::string& png) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (!readPngRgb(png, &rgb, &w, &h) || w != 640 || h != 480) return -1;
    int n = 0;
    for (unsigned y = 340; y < 430; ++y)
        for (unsigned x = 440; x < 620; ++x) {
            const unsigned char* p = &rgb[(y * w + x) * 3];
            n += p[0] > 180 && p[1] < 150 && p[2] > 110;
        }
    return n;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class BeastsHuntEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("hunt", "8_beasts"); }
};

TEST_F(BeastsHuntEndToEnd, ABeastClawsTheHeroAndHisBlastsKillBothWithTheirCries) {
    const SRuns runs = runThreeWays("enemies/beasts_hunt_run.txt", kFrames, "--arena-mb 24", true);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission '8_beasts'\n"), std::string::npos) << a.err;

    // Each line said is looked up for its mouth track as it starts: the
    // hero's hurt lines, and one death cry for each beast.
    EXPECT_GE(count(a.err, "sound\\hero-hurt-a-0"), 1u) << "the hero's hurt line is not said";
    EXPECT_EQ(count(a.err, "sound\\ene_beast-die-a-01.lip"), 2u) << "not two death cries";

    // The health gauge flashes while the claws land and is shorter after.
    const int before = healthBarPixels(menuprefix::frameFile(dir + "/a", kBeforeFrame));
    const int clawed = healthBarPixels(menuprefix::frameFile(dir + "/a", kClawedFrame));
    const int after = healthBarPixels(menuprefix::frameFile(dir + "/a", kDeadFrame));
    EXPECT_GT(before, 1000);
    EXPECT_LT(clawed, before / 10) << "the gauge does not flash";
    EXPECT_LT(after, before * 9 / 10) << "the health does not fall: " << before << " then " << after;

    struct Shot {
        int frame;
        const char* reference;
    };
    for (const Shot& s : {Shot{kClawedFrame, "beasts_hunt_clawed.png"}, Shot{kBlastFrame, "beasts_hunt_blast.png"},
                          Shot{kDeadFrame, "beasts_hunt_both_dead.png"}}) {
        std::string why;
        EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", s.frame)), s.reference, &why)) << why;
    }

    const std::vector<s16> hunt = menuprefix::missionSound(dir + "/a.wav");
    const std::vector<s16> alone = menuprefix::missionSound(dir + "/plain.wav");
    ASSERT_FALSE(hunt.empty());
    ASSERT_FALSE(alone.empty());
    const double cry = loudestTone(hunt, kDieHz), cryAlone = loudestTone(alone, kDieHz);
    EXPECT_GT(cry, 2.0 * cryAlone + 50.0) << "the death cries are not heard: " << cry << " against " << cryAlone;

    expectSameRuns(kFrames);
}

}  // namespace
