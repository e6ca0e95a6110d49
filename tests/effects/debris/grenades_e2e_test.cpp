// End to end: build/quillor, headless, plays the grenades' mission
// (data/missions/8_grenades.txt on the litter level) on a scratch copy of the
// demo disc whose world/01_airlock_port.msn is that mission, driven by
// tests/effects/debris/grenades_run.txt. The hero takes the grenade launcher:
// his first grenade, trailing smoke, goes off as it touches the crate, whose
// pieces fly as chunks; his second bounces off the wall, is heard bouncing,
// lies smoking at its foot and goes off when its fuse burns out; then he
// wades into the basin and the water splashes. The frames match their
// references, the blasts, the bounces and the wading are heard (and the
// bounces and the wading not in the same mission left alone), and two runs
// are the same, frame for frame and byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 420;
// The first grenade, fired at 220, meets the crate a third of a second later
// and goes off at once, long before its three-second fuse would burn out.
constexpr int kContactFrame = 233;
constexpr int kBeforeContactFrame = 224;
// The crate's pieces in the air above the lawn.
constexpr int kChunksFrame = 250;
// The second grenade, fired at 285, lies smoking at the foot of the wall...
constexpr int kLyingFrame = 340;
// ...until its fuse burns out, three seconds after the shot.
constexpr int kFuseFrame = 378;
// The hero wades into the basin (from 380): the water splashes at his feet.
constexpr int kSplashFrame = 392;
// The samples (data/sounds.txt): the blasts at 60 and 70 Hz, the two bounces
// at 300 and 260 Hz, the steps in water at 200 and 210 Hz.
const std::vector<double> kBlastHz = {60.0, 70.0};
const std::vector<double> kBounceHz = {300.0, 260.0};
const std::vector<double> kWadeHz = {200.0, 210.0};

class GrenadesEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("grenades", "8_grenades"); }
};

TEST_F(GrenadesEndToEnd, GrenadesBounceTrailAndExplodeOnContactOrFuseChunksFlyAndTheBasinSplashes) {
    const SRuns runs = runThreeWays("effects/debris/grenades_run.txt", kFrames, "", true);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission '8_grenades'\n"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("TEXTURE FAIL"), std::string::npos) << a.err;
    expectSoundsLoaded(a.err, {"GREND-BOUNCE-CT-", "explode", "footstep-boot-WT-"}, {"grend-bounce-ct-"});

    expectFrameMatches(kContactFrame, "grenades_contact.png");
    expectFrameMatches(kChunksFrame, "grenades_chunks.png");
    expectFrameMatches(kLyingFrame, "grenades_lying.png");
    expectFrameMatches(kFuseFrame, "grenades_fuse.png");
    expectFrameMatches(kSplashFrame, "grenades_splash.png");

    // Heard against the same mission left alone, whose music (that of the
    // mission's index) plays the same notes at the same times: the loudest
    // that a tone of the run rises above the same tone of the lone mission
    // over frames [from, to) of mission time, and the loudest of that tone
    // in the lone mission there.
    const int runFrames = menuprefix::runFrame(kFrames);
    const std::vector<s16> shot = readWavLeft(dir + "/a.wav"), alone = readWavLeft(dir + "/plain.wav");
    ASSERT_FALSE(shot.empty());
    ASSERT_FALSE(alone.empty());
    auto tone = [&](const std::vector<s16>& x, int frame, double hz) {
        return toneAtFrame(x, runFrames, menuprefix::runFrame(frame), hz, 0.1);
    };
    auto added = [&](const std::vector<double>& hz, int from, int to) {
        return toneAddedOver(shot, alone, kFrames, hz, from, to);
    };
    auto lone = [&](const std::vector<double>& hz, int from, int to) {
        double most = 0.0;
        for (int f = from; f < to; ++f)
            for (double h : hz) most = std::max(most, tone(alone, f, h));
        return most;
    };
    // The contact blast as it shows, and none before it.
    EXPECT_GT(added(kBlastHz, kContactFrame - 4, kContactFrame + 8), lone(kBlastHz, 200, 260) + 50.0);
    EXPECT_GT(added(kBlastHz, kContactFrame - 4, kContactFrame + 8),
              4.0 * added(kBlastHz, kBeforeContactFrame - 20, kBeforeContactFrame));
    // The second grenade's bounces off the wall and the lawn.
    EXPECT_GT(added(kBounceHz, 290, 325), lone(kBounceHz, 290, 325) + 50.0) << "the bounces are not heard";
    // The steps into the basin.
    EXPECT_GT(added(kWadeHz, 384, 402), lone(kWadeHz, 384, 402) + 50.0) << "the wading is not heard";

    expectSameRuns(kFrames);
}

}  // namespace
