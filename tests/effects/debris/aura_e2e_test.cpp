// End to end: build/quillor, headless, plays aura vision's mission
// (data/missions/8_aura.txt on the litter level) on a scratch copy of the
// demo disc whose world/01_airlock_port.msn is that mission, driven by
// tests/effects/debris/aura_run.txt. The mission's script makes the crate
// ahead of the hero and the skull by the wall its objectives. The hero
// turns aura vision on with "Elevator up": the objectives are marked, the
// roach that comes for him glows with its trails and both characters give
// off their aura puffs, over the black fog of the mode; the mode's loop
// plays. He turns it off again: the markers and glows are gone at once and
// the return to normal vision chimes. The frames match their references
// and two runs are the same, frame for frame and byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 250;
// The presses of "Elevator up" (aura_run.txt).
constexpr int kOnFrame = 130, kOffFrame = 215;
// Aura vision just on: the two markers, the hero's aura puff.
constexpr int kMarkersFrame = 150;
// The roach on its way to the hero, glowing green with its trails.
constexpr int kTrailsFrame = 180;
// Back in normal vision.
constexpr int kNormalFrame = 240;
// The samples (data/sounds.txt): the mode's loop at 1150 Hz, the chime of
// the return at 1350 Hz.
constexpr double kAuraHz = 1150.0, kChimeHz = 1350.0;

class AuraVisionEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("aura", "8_aura"); }
};

TEST_F(AuraVisionEndToEnd, ElevatorUpTurnsAuraVisionOnWithObjectiveMarkersAndGlowsAndOffAgain) {
    const SRuns runs = runThreeWays("effects/debris/aura_run.txt", kFrames, "", true);
    if (HasFailure()) return;
    const GameRun& a = runs.a;
    EXPECT_NE(a.err.find("GAME: starting mission '8_aura'\n"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("TEXTURE FAIL"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;
    expectSoundsLoaded(a.err, {"auraVision", "normal_activate"}, {"auraVision", "normal_activate"});

    expectFrameMatches(kMarkersFrame, "aura_markers.png");
    expectFrameMatches(kTrailsFrame, "aura_trails.png");
    expectFrameMatches(kNormalFrame, "aura_off.png");

    // Heard against the same mission left alone, over frames of mission time.
    const std::vector<s16> shot = readWavLeft(dir + "/a.wav"), alone = readWavLeft(dir + "/plain.wav");
    ASSERT_FALSE(shot.empty());
    ASSERT_FALSE(alone.empty());
    auto added = [&](double hz, int from, int to) { return toneAddedOver(shot, alone, kFrames, {hz}, from, to); };
    // The loop plays while the mode is on, and neither sound before it.
    const double loop = added(kAuraHz, kOnFrame + 4, kOffFrame - 4);
    EXPECT_GT(loop, 50.0) << "the aura loop is not heard";
    EXPECT_LT(added(kAuraHz, kOnFrame - 30, kOnFrame - 4), 0.1 * loop);
    EXPECT_LT(added(kChimeHz, kOnFrame - 30, kOffFrame - 4), 0.1 * loop);
    // The chime at the return, and the loop stopped with it.
    EXPECT_GT(added(kChimeHz, kOffFrame - 2, kOffFrame + 10), 50.0) << "the return is not heard";
    EXPECT_LT(added(kAuraHz, kOffFrame + 8, kFrames - 4), 0.1 * loop);

    expectSameRuns(kFrames);
}

}  // namespace
