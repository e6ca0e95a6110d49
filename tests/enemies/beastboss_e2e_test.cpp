// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the beast boss's fight (data/missions/
// 8_beastboss.txt), driven by recorded input (tests/enemies/beastboss_run.txt).
// The hero blasts the boss with the Zeus: it flashes white and cries out;
// it fires its volley at him, whose shots are seen in flight and heard (in
// the mission's part of the sound output their tones stand far above a tone
// no sample of the run has). The frames match their references and two runs
// are the same, frame for frame and byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 500;
// The boss's hurt flash under a blast; the volley's shots in flight.
constexpr int kHurtFrame = 333;
constexpr int kVolleyFrame = 345;
// The volley's shots (data/sounds.txt, projectile-04 to -08).
const std::vector<double> kShotHz = {900.0, 950.0, 1000.0, 1050.0, 1100.0};
// A tone between the run's samples.
const std::vector<double> kNoSampleHz = {1700.0};

class BeastBossEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("boss", "8_beastboss"); }
};

TEST_F(BeastBossEndToEnd, BlastsHurtTheBossAndItsVolleyFliesAtTheHero) {
    const SRuns runs = runThreeWays("enemies/beastboss_run.txt", kFrames, "--arena-mb 24", false);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission '8_beastboss'\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("Starting initial fill 'boss_beast-hurt-a-0"), std::string::npos) << "the boss's hurt cry";
    EXPECT_NE(a.err.find("Starting initial fill 'projectile-0"), std::string::npos) << "the volley's shots";

    std::string why;
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kHurtFrame)), "beastboss_hurt_flash.png", &why))
        << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kVolleyFrame)), "beastboss_volley.png", &why))
        << why;

    const std::vector<s16> fight = menuprefix::missionSound(dir + "/a.wav");
    ASSERT_FALSE(fight.empty());
    const double shots = loudestTone(fight, kShotHz), none = loudestTone(fight, kNoSampleHz);
    EXPECT_GT(shots, 4.0 * none + 50.0) << "the volley is not heard: " << shots << " against " << none;

    expectSameRuns(kFrames);
}

}  // namespace
