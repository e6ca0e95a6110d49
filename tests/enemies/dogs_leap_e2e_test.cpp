// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the dogs' perch mission
// (data/missions/8_dogs_leap.txt, on the dogs' own terrace), driven by
// recorded input (tests/enemies/dogs_leap_run.txt): the hero stands on the
// perch 7 above the ground under his bounce shield; the dog on the step, 4
// below him, spits and the shield sends the spit back past the dog; the dog
// runs off the step, finds him more than 4 above and leaps onto the perch
// beside him; he blasts it with the sonic cannon and it dies. The mission
// runs twice and shows and sounds the same, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 360;

class DogsLeapEndToEnd : public ScratchMissionRun {
protected:
    bool loaded(const std::string& err, const char* sound) const {
        return err.find("Starting initial fill '" + std::string(sound)) != std::string::npos;
    }
};

TEST_F(DogsLeapEndToEnd, TheShieldReturnsTheSpitAndTheDogLeapsOntoThePerch) {
    makeScratch("dogsleap", "8_dogs_leap");
    const SRuns runs = runThreeWays("enemies/dogs_leap_run.txt", kFrames, "", false);
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission '8_dogs_leap'\n"), std::string::npos) << a.err;

    // The dog's cries tell its attacks apart: the leap cries one of the first
    // two lines, the spit one of the next two; then the shield's pick-up, the
    // sonic cannon's blast and the dog's death.
    EXPECT_TRUE(loaded(a.err, "ene_dog-attacksuccess-a-01") || loaded(a.err, "ene_dog-attacksuccess-a-02"));
    EXPECT_TRUE(loaded(a.err, "ene_dog-attacksuccess-a-03") || loaded(a.err, "ene_dog-attacksuccess-a-04"));
    for (const char* sound : {"powerup_bounce", "weap-sonic-fire-a-01", "ene_dog-die-a-01"})
        EXPECT_TRUE(loaded(a.err, sound)) << sound;
    EXPECT_EQ(a.err.find("No sound files found matching 'ene_dog"), std::string::npos);

    // The spit turned back by the shield, flying away from the hero while the
    // dog runs off the step; the dog on the perch beside him.
    expectFrameMatches(122, "dogs_spit_returned.png");
    expectFrameMatches(150, "dogs_leap_perch.png");

    expectSameRuns(kFrames);
}

}  // namespace
