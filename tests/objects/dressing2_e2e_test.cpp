// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the second dressing mission (data/missions/
// dressing2.txt), driven by recorded input (tests/objects/dressing2_run.txt).
// The hero walks into the curtain, which gathers over him, then fires
// through the cloth at the steam pipe beyond the platform, which bursts. The
// vent's hiss and the torch's crackle are heard from the start, the pipe's
// burst only when it is shot (not in the same mission left alone); the
// frames of the parted curtain and of the burst pipe match their references,
// and two runs are the same, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 320;
// The hero stands in the curtain, the cloth gathered over him.
constexpr int kPartedFrame = 230;
// The pipe shows its broken look, its steam at its foot.
constexpr int kBurstFrame = 300;
// The samples' tones (data/sounds.txt): the torch, the steam's hiss and a
// steam pipe's burst.
constexpr double kTorchHz = 500.0;
constexpr double kSteamHz = 3300.0;
const std::vector<double> kBurstHz = {3600.0};

class Dressing2EndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("dressing2", "dressing2"); }
};

TEST_F(Dressing2EndToEnd, TheHeroPartsTheCurtainAndShootsThroughItBurstingThePipe) {
    const SRuns runs = runThreeWays("objects/dressing2_run.txt", kFrames, "", true);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    ASSERT_NE(a.err.find("GAME: starting mission 'dressing2'\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("TEXTURE: Loading 'cloth.tif'"), std::string::npos);
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;

    const std::vector<s16> shot = menuprefix::missionSound(dir + "/a.wav"),
                            alone = menuprefix::missionSound(dir + "/plain.wav");
    ASSERT_FALSE(shot.empty());
    ASSERT_FALSE(alone.empty());
    const double hissBefore = toneAtFrame(shot, kFrames, 40, kSteamHz, 0.5);
    const double hiss = toneAtFrame(shot, kFrames, 180, kSteamHz, 0.5);
    EXPECT_GT(hiss, 4.0 * hissBefore + 50.0) << "the vent's hiss: " << hiss << " against " << hissBefore;
    const double crackle = toneAtFrame(shot, kFrames, 180, kTorchHz, 0.5);
    EXPECT_GT(crackle, 50.0) << "the torch's crackle";
    const double burst = loudestTone(shot, kBurstHz), burstAlone = loudestTone(alone, kBurstHz);
    EXPECT_GT(burst, 4.0 * burstAlone + 50.0) << "the pipe's burst: " << burst << " against " << burstAlone;

    std::string why;
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kPartedFrame)), "dressing2_parted.png",
                                 &why))
        << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kBurstFrame)), "dressing2_burst.png", &why))
        << why;
    expectSameRuns(kFrames);
}

}  // namespace
