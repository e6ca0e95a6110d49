// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the store's mission (data/missions/store.txt),
// driven by recorded input (tests/objects/store_run.txt). The hero walks
// over the spawn trigger and the alarm's trip wire: the alarm rings and the
// two disabled beasts come in at the two spawn points. A short burst hurts
// the alarm into its damaged look; it sparks and, untouched, blows up five
// seconds later. Walking on, the hero throws the lever that lights the
// bulbs over the walkway. The frames of each step match their references,
// the whistle, the hum and the explosion are heard (the whistle and the
// explosion not in the same mission left alone), and two runs are the same,
// byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 560;
// The alarm rings and the two beasts have come in; the bulbs are dark.
constexpr int kRingingFrame = 215;
// Hurt into its damaged look, the alarm sparks.
constexpr int kSparkingFrame = 300;
// Five seconds on, it blows up.
constexpr int kBlowUpFrame = 398;
// The lever has lit the bulbs over the walkway; the alarm's back plate is
// all that is left of it.
constexpr int kLitFrame = 470;
// The store's samples (data/sounds.txt): the whistle at 3100 Hz, the hum
// loop at 120 Hz, the explosion at 60 and 70 Hz.
const std::vector<double> kWhistleHz = {3100.0};
const std::vector<double> kHumHz = {120.0};
const std::vector<double> kExplosionHz = {60.0, 70.0};

class StoreEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("store", "store"); }
};

TEST_F(StoreEndToEnd, TheAlarmRingsCallsTheBeastsSparksAndBlowsUpAndALeverLightsTheBulbs) {
    const SRuns runs = runThreeWays("objects/store_run.txt", kFrames, "", true);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission 'store'\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("Spawning a new enemy named beastA\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("Spawning a new enemy named beastB\n"), std::string::npos) << a.err;
    for (const char* sample : {"w_mortarwhistle", "spark1", "cattle-prod", "bulb_hum", "bulb_on", "store_drone"})
        EXPECT_EQ(a.err.find("'" + std::string(sample) + "' not found in the sample table"), std::string::npos)
            << sample;

    const struct {
        int frame;
        const char* reference;
    } steps[] = {{kRingingFrame, "store_ringing.png"},
                 {kSparkingFrame, "store_sparking.png"},
                 {kBlowUpFrame, "store_blowup.png"},
                 {kLitFrame, "store_lit.png"}};
    for (const auto& s : steps) {
        std::string why;
        EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", s.frame)), s.reference, &why))
            << s.reference << "\n" << why;
    }

    const std::vector<s16> played = menuprefix::missionSound(dir + "/a.wav"),
                            alone = menuprefix::missionSound(dir + "/plain.wav");
    ASSERT_FALSE(played.empty());
    ASSERT_FALSE(alone.empty());
    const double whistle = loudestTone(played, kWhistleHz), whistleAlone = loudestTone(alone, kWhistleHz);
    const double boom = loudestTone(played, kExplosionHz), boomAlone = loudestTone(alone, kExplosionHz);
    EXPECT_GT(whistle, 4.0 * whistleAlone + 50.0) << "the whistle is not heard: " << whistle << " against "
                                                  << whistleAlone;
    EXPECT_GT(boom, 4.0 * boomAlone + 50.0) << "the explosion is not heard: " << boom << " against " << boomAlone;
    EXPECT_GT(loudestTone(played, kHumHz), 1000.0) << "the bulb's hum is not heard";

    expectSameRuns(kFrames);
}

}  // namespace
