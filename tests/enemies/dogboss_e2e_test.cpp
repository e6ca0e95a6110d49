// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the dog boss's fight in the arena
// (data/missions/8_dogboss.txt), driven by recorded input
// (tests/enemies/dogboss_run.txt). The boss waits at home behind the play
// plane, throws its projectiles at the hero, charges up to him and strikes,
// walks back, runs its tail bolt to him, and falls to his fifth sonic blast;
// its two guardians step in at its death, unhurt by the blast that felled
// it. The frames match their references, its cries and its bolt's cry are
// heard in the sound output, and two runs are the same, frame for frame and
// byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 650;
// Its first throw: a projectile in flight from the boss to the hero.
constexpr int kThrowFrame = 176;
// The end of a charge, 7 behind the hero: the boss rears for its claw.
constexpr int kStrikeFrame = 212;
// The tail bolt run from its tail down to the hero's feet.
constexpr int kBoltFrame = 425;
// The boss dead at home, both guardians in, striding at the hero.
constexpr int kGuardiansFrame = 640;
// The bolt's cry (data/sounds.txt, boss_dog-attacksuccess-a-03 or -04) as
// the bolt starts, and the boss's other attack cries.
constexpr int kBoltCryFrame = 410;
const std::vector<double> kBoltCryHz = {210.0, 225.0};
const std::vector<double> kOtherCryHz = {180.0, 195.0, 240.0, 255.0};
// A tone between the run's samples.
const std::vector<double> kNoSampleHz = {1700.0};

class DogBossEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("dogboss", "8_dogboss"); }
};

double loudestAt(const std::vector<s16>& fight, int frame, const std::vector<double>& hz, double seconds) {
    double best = 0.0;
    for (double f : hz) best = std::max(best, toneAtFrame(fight, kFrames, frame, f, seconds));
    return best;
}

TEST_F(DogBossEndToEnd, TheBossThrowsChargesBoltsAndFallsAndItsGuardiansStepIn) {
    const SRuns runs = runThreeWays("enemies/dogboss_run.txt", kFrames, "", false);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission '8_dogboss'\n"), std::string::npos) << a.err;
    // Its throws, steps, cries, hurt and death; the guardians' cries once in.
    for (const char* sound : {"projectile-08", "Footstep-bossdog", "boss_dog-attacksuccess-a-0", "boss_dog-hurt-a-0",
                              "boss_dog-die-a-01", "ene_beast-attacksuccess-a-0"})
        EXPECT_NE(a.err.find("Starting initial fill '" + std::string(sound)), std::string::npos) << sound;
    EXPECT_EQ(a.err.find("No sound files found matching 'boss_dog"), std::string::npos);
    EXPECT_EQ(a.err.find("ene_beast-die"), std::string::npos) << "a guardian died";

    for (const auto& [frame, reference] :
         {std::pair{kThrowFrame, "dogboss_throw.png"}, std::pair{kStrikeFrame, "dogboss_strike.png"},
          std::pair{kBoltFrame, "dogboss_bolt.png"}, std::pair{kGuardiansFrame, "dogboss_guardians.png"}}) {
        SCOPED_TRACE(reference);
        std::string why;
        EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", frame)), reference, &why)) << why;
    }

    const std::vector<s16> fight = menuprefix::missionSound(dir + "/a.wav");
    ASSERT_FALSE(fight.empty());
    std::vector<double> cries = kBoltCryHz;
    cries.insert(cries.end(), kOtherCryHz.begin(), kOtherCryHz.end());
    const double heard = loudestTone(fight, cries), none = loudestTone(fight, kNoSampleHz);
    EXPECT_GT(heard, 4.0 * none + 50.0) << "its cries are not heard: " << heard << " against " << none;
    const double bolt = loudestAt(fight, kBoltCryFrame, kBoltCryHz, 0.25);
    const double others = loudestAt(fight, kBoltCryFrame, kOtherCryHz, 0.25);
    EXPECT_GT(bolt, 4.0 * others + 50.0) << "the bolt's cry is not heard: " << bolt << " against " << others;

    expectSameRuns(kFrames);
}

}  // namespace
