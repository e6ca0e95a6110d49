// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the beast boss's fight (data/missions/
// 8_beastboss.txt), driven by recorded input (tests/enemies/beastboss_run.txt).
// The hero blasts the boss with the Zeus while it swipes its tail (the
// tail's strip is seen); he jets up and it leaps to its ceiling and fires its
// volley from the air; then he nails it down: it flashes under each nail,
// fires its volley from the chest (its shots in flight over him), cries out
// and dies, and lies dead. Its cries and its volley are heard (in
// the mission's part of the sound output their tones stand far above a tone
// no sample of the run has; the death cry's tone comes with the death, not
// before). The frames match their references and two runs, the second in an
// arena of 24 MiB, are the same, frame for frame and byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 720;
// The tail swipe's strip; the boss at its ceiling with the air volley's shot
// leaving its tail; its hurt flash under a nail; the chest volley's shots over
// the hero; the boss lying dead.
constexpr int kStripFrame = 300;
constexpr int kCeilingFrame = 385;
constexpr int kHurtFrame = 488;
constexpr int kVolleyFrame = 649;
constexpr int kDeadFrame = 710;
// The boss standing, a moment before that swipe.
constexpr int kStandingFrame = 286;
// The death cry (data/sounds.txt, boss_beast-die-a-01, 1.2 s) starts with the
// death, at about frame 655; a second before it the boss is still fighting.
constexpr int kDeathCryFrame = 659, kBeforeDeathFrame = 620;
constexpr double kDieHz = 60.0;
// The volley's shots (data/sounds.txt, projectile-04 to -08).
const std::vector<double> kShotHz = {900.0, 950.0, 1000.0, 1050.0, 1100.0};
// A tone between the run's samples.
const std::vector<double> kNoSampleHz = {1700.0};

// The pixels of the tail's strip (its pale, yellowish grey over the dark
// ground and the boss's dark body) in the box behind the boss's hind legs
// where the tail sweeps, in a full-size dumped frame; -1 when it cannot be read.
int stripPixels(const std::string& path) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (!readPngRgb(path, &rgb, &w, &h) || w != 640 || h != 480) return -1;
    int n = 0;
    for (unsigned y = 300; y < 380; ++y)
        for (unsigned x = 300; x < 345; ++x) {
            const unsigned char* p = &rgb[3 * (y * w + x)];
            if (p[0] > 120 && p[1] > 120 && p[2] > 90 && p[0] - p[2] > 8) ++n;
        }
    return n;
}

class BeastBossEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("boss", "8_beastboss"); }
};

TEST_F(BeastBossEndToEnd, SwipesFiresLeapsToItsCeilingAndDiesUnderTheHerosGuns) {
    const SRuns runs = runThreeWays("enemies/beastboss_run.txt", kFrames, "--arena-mb 24", false);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission '8_beastboss'\n"), std::string::npos) << a.err;
    const size_t dies = a.err.find("Starting initial fill 'boss_beast-die-a-01'");
    EXPECT_NE(dies, std::string::npos) << "the boss's death cry";
    EXPECT_NE(a.err.find("Starting initial fill 'boss_beast-hurt-a-0"), std::string::npos) << "the boss's hurt cry";
    EXPECT_NE(a.err.find("Starting initial fill 'boss_beast-attacksuccess-a-0"), std::string::npos)
        << "the boss's attack cries";
    EXPECT_NE(a.err.find("Starting initial fill 'projectile-0"), std::string::npos) << "the volley's shots";
    // Dead, it says nothing more.
    if (dies != std::string::npos) {
        EXPECT_EQ(a.err.find("Starting initial fill 'boss_beast-", dies + 1), std::string::npos) << a.err.substr(dies);
    }

    const struct {
        int frame;
        const char* reference;
    } kMoments[] = {
        {kStripFrame, "beastboss_tail_strip.png"},       {kVolleyFrame, "beastboss_volley.png"},
        {kCeilingFrame, "beastboss_ceiling_volley.png"}, {kHurtFrame, "beastboss_hurt_flash.png"},
        {kDeadFrame, "beastboss_dead.png"},
    };
    for (const auto& m : kMoments) {
        std::string why;
        EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", m.frame)), m.reference, &why))
            << m.reference << ": " << why;
    }

    // The strip comes with the swipe: none while the boss stands.
    EXPECT_GT(stripPixels(menuprefix::frameFile(dir + "/a", kStripFrame)), 20);
    EXPECT_EQ(stripPixels(menuprefix::frameFile(dir + "/a", kStandingFrame)), 0);

    const std::vector<s16> fight = menuprefix::missionSound(dir + "/a.wav");
    ASSERT_FALSE(fight.empty());
    const double shots = loudestTone(fight, kShotHz), none = loudestTone(fight, kNoSampleHz);
    EXPECT_GT(shots, 4.0 * none + 50.0) << "the volley is not heard: " << shots << " against " << none;
    const std::vector<s16> whole = readWavChannel(dir + "/a.wav", 0);
    const int last = menuprefix::runFrame(kFrames);
    const double cry = toneAtFrame(whole, last, menuprefix::runFrame(kDeathCryFrame), kDieHz, 0.8);
    const double before = toneAtFrame(whole, last, menuprefix::runFrame(kBeforeDeathFrame), kDieHz, 0.8);
    EXPECT_GT(cry, 5.0 * before + 50.0) << "the death cry is not heard: " << cry << " against " << before;

    expectSameRuns(kFrames);
}

}  // namespace
