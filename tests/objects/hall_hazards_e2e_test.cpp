// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the first area itself (data/missions/
// 01_airlock_port.txt, written again by makemission) but for the hero, who
// starts in the hall in place of the terrace.
//
// On the hall's lift car, driven by recorded input (tests/objects/
// hall_hazards_run.txt), he runs east off the car into the trigger just past
// it: the hazards asleep beyond wake, the near mine leaps and blasts, the
// sentry turret fires at him, the lightning drone strikes and the laser
// drone sweeps its beam. Left alone on the car he wakes nothing: none of
// their sounds is heard then.
//
// In the middle of the hall, past the trigger (tests/objects/
// hall_mirror_run.txt), he turns west: the mirror by the hall's south-west
// corner comes into view, showing the hall with its curtain and the lift car.
//
// The frames match their references, and two runs are the same, byte for
// byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 330;
// The near mine's blast, the hero just past the lift.
constexpr int kBlastFrame = 163;
// The hazards at work around the hero: the laser turret's beams slant
// down from the ceiling, the laser drone hangs beside it, the sentry fires.
constexpr int kAwakeFrame = 273;
// The samples (data/sounds.txt): the mine's beeps 1800 and 2000 Hz, its
// blast 60 and 70 Hz, the sentry's start 900 Hz, the lightning drone's
// strike 1400 Hz.
const std::vector<double> kBeepHz = {1800.0, 2000.0};
const std::vector<double> kBlastHz = {60.0, 70.0};
const std::vector<double> kSentryHz = {900.0};
const std::vector<double> kStrikeHz = {1400.0};

// Where the first area's hero stands in the mission text and where these
// runs put him, facing east as there: on the lift car at the hall's west
// wall; or in the middle of the hall, east of the trigger past the car.
constexpr const char* kTerraceHero = "actor CMainCharacter \"hero\"\n    location 44 2 4 0";
constexpr const char* kLiftHero = "actor CMainCharacter \"hero\"\n    location -7 0.5 4 0";
constexpr const char* kHallHero = "actor CMainCharacter \"hero\"\n    location 3 0 4 0";

// The mirror run: the hero has turned west and the camera has come round
// behind him, the mirror at the left of the view.
constexpr int kMirrorFrames = 260;
constexpr int kMirrorFrame = 250;

class HallHazardsEndToEnd : public ScratchMissionRun {
protected:
    // The mission text's hero line as this run has it.
    virtual const char* heroLine() const { return kLiftHero; }
    void SetUp() override {
        makeScratch("hallhazards", "01_airlock_port");
        if (HasFatalFailure()) return;
        std::string text = readWholeFile(std::string(QUILLOR_SOURCE_DIR) + "/data/missions/01_airlock_port.txt");
        const size_t at = text.find(kTerraceHero);
        ASSERT_NE(at, std::string::npos) << "the first area's hero is not where this run expects him";
        text.replace(at, std::string(kTerraceHero).size(), heroLine());
        {
            std::ofstream out(dir + "/hall.txt", std::ios::trunc);
            out << text;
        }
        const std::string msn = dir + "/disc/world/01_airlock_port.msn";
        std::filesystem::remove(msn);
        const std::string command = gameEnvironment() + std::string(QUILLOR_BINARY_DIR) + "/tools/makemission " + dir +
                                    "/hall.txt " + msn + " 2>" + dir + "/makemission.txt";
        ASSERT_EQ(std::system(command.c_str()), 0) << readWholeFile(dir + "/makemission.txt");
    }
};

class HallMirrorEndToEnd : public HallHazardsEndToEnd {
protected:
    const char* heroLine() const override { return kHallHero; }
};

TEST_F(HallHazardsEndToEnd, PastTheLiftTheHazardsWakeTheMineBlastsTheTurretFiresAndTheDroneStrikes) {
    const SRuns runs = runThreeWays("objects/hall_hazards_run.txt", kFrames, "", true);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission '01_airlock_port'\n"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;

    expectFrameMatches(kBlastFrame, "hall_hazards_blast.png");
    expectFrameMatches(kAwakeFrame, "hall_hazards_awake.png");

    const std::vector<s16> played = menuprefix::missionSound(dir + "/a.wav"),
                            alone = menuprefix::missionSound(dir + "/plain.wav");
    ASSERT_FALSE(played.empty());
    ASSERT_FALSE(alone.empty());
    const struct {
        const std::vector<double>& hz;
        const char* what;
    } sounds[] = {{kBeepHz, "the mine's beep"},
                  {kBlastHz, "the mine's blast"},
                  {kSentryHz, "the sentry's fire"},
                  {kStrikeHz, "the drone's strike"}};
    for (const auto& s : sounds) {
        const double heard = loudestTone(played, s.hz), quiet = loudestTone(alone, s.hz);
        EXPECT_GT(heard, 4.0 * quiet + 50.0) << s.what << " is not heard: " << heard << " against " << quiet;
    }

    expectSameRuns(kFrames);
}

TEST_F(HallMirrorEndToEnd, FacingWestTheHeroSeesTheHallInTheMirror) {
    const SRuns runs = runThreeWays("objects/hall_mirror_run.txt", kMirrorFrames, "", false);
    if (HasFailure()) return;
    EXPECT_NE(runs.a.err.find("GAME: starting mission '01_airlock_port'\n"), std::string::npos) << runs.a.err;
    expectFrameMatches(kMirrorFrame, "hall_mirror.png");
    expectSameRuns(kMirrorFrames);
}

}  // namespace
