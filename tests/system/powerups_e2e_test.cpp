// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose mission is the powerups mission (data/missions/powerups.txt, with
// its script), driven by recorded input (tests/system/powerups_run.txt): a
// beast claws the hero until his shots bring it down; he runs west over the
// shotgun shells and the health, is refused by the door that wants the red
// key, runs east for the key card and back west to the door as it opens,
// shoots the weapon canister's glass beyond it and goes down for the
// shotgun it frees. The frames at the locked door (the pickup messages with
// their icons) and at the broken canister match their references, each
// pickup's sound is heard when it is taken and not before, every powerup's
// icon is cached with the level, and two runs give the same frames and
// sound byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e_output.h"
#include "tests/support/game_environment.h"
#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 450;
// The hero against the locked door, the key card in view at the walkway's
// east end and the pickup messages of the shells and the health in the
// corner; and by the broken canister, the shotgun's message shown.
constexpr int kLockedDoorFrame = 215;
constexpr int kCanisterFrame = 380;
// Taken about frame 184 (the health, once the beast has hurt the hero), 239
// (the key card) and 356 (the shotgun, once the canister is shot open).
constexpr int kHealthFrame = 184;
constexpr int kKeyFrame = 239;
constexpr int kShotgunFrame = 356;
// Their sounds' tones (data/sounds.txt): powerup_health, powerup_key_red,
// weapSfxshotgun-load.
constexpr double kHealthHz = 523.0;
constexpr double kKeyHz = 988.0;
constexpr double kShotgunHz = 200.0;
using e2e::kWavRate;
using e2e::quarterFrame;
using e2e::toneAmplitude;

class PowerupsEndToEnd : public ScratchMissionRun {
protected:
    // The built disc, but for the mission the game starts: the powerups'.
    void SetUp() override { makeScratch("powerups", "powerups"); }
};

TEST_F(PowerupsEndToEnd, HurtByABeastTheHeroTakesHealthAndTheKeyPassesTheDoorAndShootsTheCanisterOpen) {
    const SRuns runs = runThreeWays("system/powerups_run.txt", kFrames, "", false);
    ASSERT_EQ(runs.a.status, 0);
    ASSERT_EQ(runs.b.status, 0);
    const std::string& errA = runs.a.err;
    EXPECT_EQ(errA.find("not found in the sample table"), std::string::npos) << errA;
    // The beast's blows land (their cries are loaded as they first play),
    // and the icons the powerups draw were cached with the level.
    EXPECT_NE(errA.find("'ene_beast-attacksuccess-a-0"), std::string::npos) << "no claw";
    EXPECT_EQ(errA.find("texture 'powerup_"), std::string::npos) << errA;

    std::string why;
    EXPECT_TRUE(matchesReference(quarterFrame(menuprefix::frameFile(dir + "/a", kLockedDoorFrame)), "powerups_locked_door.png",
                                 &why))
        << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterFrame(menuprefix::frameFile(dir + "/a", kCanisterFrame)), "powerups_canister.png", &why))
        << why;

    // Each pickup's tone is heard once its powerup is taken, not before.
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    ASSERT_EQ(rate, u32(kWavRate));
    const double perFrame = kWavRate / 30.0;
    const double lead = kFrames - double(left.size()) / perFrame;
    auto at = [&](int frame) { return long((frame - lead) * perFrame); };
    const long window = long(6 * perFrame);
    const double healthBefore = toneAmplitude(left, at(kHealthFrame - 14), window, kHealthHz);
    const double healthAfter = toneAmplitude(left, at(kHealthFrame + 2), window, kHealthHz);
    EXPECT_GT(healthAfter, 4.0 * healthBefore + 50.0) << healthBefore << " then " << healthAfter;
    const double keyBefore = toneAmplitude(left, at(kKeyFrame - 20), window, kKeyHz);
    const double keyAfter = toneAmplitude(left, at(kKeyFrame + 2), window, kKeyHz);
    EXPECT_GT(keyAfter, 4.0 * keyBefore + 50.0) << keyBefore << " then " << keyAfter;
    const double shotgunBefore = toneAmplitude(left, at(kShotgunFrame - 14), window, kShotgunHz);
    const double shotgunAfter = toneAmplitude(left, at(kShotgunFrame + 2), window, kShotgunHz);
    EXPECT_GT(shotgunAfter, 4.0 * shotgunBefore + 50.0) << shotgunBefore << " then " << shotgunAfter;

    // Mission time only: the menu prefix's frames are not compared.
    expectSameRuns(kFrames, 1 - menuprefix::kFrames, 1);
}

}  // namespace
