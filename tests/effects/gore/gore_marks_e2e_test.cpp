// End to end: build/quillor, headless, plays the marks' mission "gore_marks"
// (data/missions/gore_marks.txt) on a scratch copy of the demo disc whose
// world/01_airlock_port.msn is that mission, driven by
// tests/effects/gore/gore_marks_run.txt: the hero's machine gun brings the
// roach down on the walkway's platform, its hurt spraying its green blood
// over the ground, the ledge and the terrace's wall behind, its hurt line
// heard at each hit; it dies in a pool that grows; the shots that pass it hole
// the wall at the walkway's east end (dark marks); the hero runs through the
// pool and his feet print the blood onto the platform. Two runs give the
// same frames and the same sound, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/frame_region.h"
#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kRunFrames = 470;
// The roach cries its death at about 260 and lies still by 285, where its
// pool starts; by 300 it lies in its young pool among the splats and the
// first holes (the shots go on to 330); by 470 the hero has run through the
// pool and back.
constexpr int kShotFrame = 300, kPrintsFrame = 470;

// Regions of the full 640 x 480 frame, with the camera where it stands over
// the hero on the platform: the terrace's wall behind the walkway, the
// platform's top west of the roach, the roach's body and its pool, and the
// face of the wall at the walkway's east end where the shots land.
constexpr SFrameRegion kBackWall{300, 140, 540, 300}, kPlatformTop{40, 318, 200, 345}, kPool{180, 320, 300, 350},
    kEndWall{560, 240, 600, 300};

class GoreMarksEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("gore-marks", "gore_marks"); }
};

// Pixels of the region whose green stands clear of their red and blue: the
// roach's blood.
int greenPixels(const std::vector<unsigned char>& rgb, const SFrameRegion& r) {
    return countRegionPixels(rgb, r, [](const unsigned char* p) { return p[1] > p[0] + 12 && p[1] > p[2] + 12; });
}

// Pixels of the region darker than 0.88 of its median brightness: marks on
// an even face.
int darkPixels(const std::vector<unsigned char>& rgb, const SFrameRegion& r) {
    std::vector<int> sums;
    forEachRegionPixel(rgb, r, [&](const unsigned char* p) { sums.push_back(p[0] + p[1] + p[2]); });
    std::vector<int> sorted = sums;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    return int(std::count_if(sums.begin(), sums.end(), [&](int s) { return s < 0.88 * median; }));
}

TEST_F(GoreMarksEndToEnd, TheRoachsBloodMarksWallsAndGroundItsPoolGrowsAndTheHerosShotsAndFeetLeaveTheirMarks) {
    const SRuns r = runThreeWays("effects/gore/gore_marks_run.txt", kRunFrames, "", false);
    expectSoundsLoaded(r.a.err, {"bodyhit-bullet", "ene_roach-hurt-a-01", "ene_roach-die-a-01"}, {"bodyhit-bullet"});

    const std::vector<unsigned char> before = fullFrame(160), shot = fullFrame(kShotFrame),
                                     prints = fullFrame(kPrintsFrame);
    ASSERT_FALSE(before.empty() || shot.empty() || prints.empty());
    // The hurt's blood: nothing green on the wall behind before the shots,
    // its splats there after them.
    EXPECT_EQ(greenPixels(before, kBackWall), 0);
    EXPECT_GE(greenPixels(shot, kBackWall), 60);
    // The pool grows under the dead roach.
    EXPECT_GT(greenPixels(prints, kPool), 3 * std::max(1, greenPixels(shot, kPool)));
    // The platform west of the roach is clean until the hero's feet bring
    // the blood there.
    EXPECT_EQ(greenPixels(shot, kPlatformTop), 0);
    EXPECT_GE(greenPixels(prints, kPlatformTop), 15);
    // The holes darken the end wall's face.
    EXPECT_GE(darkPixels(prints, kEndWall), 20);

    expectFrameMatches(kShotFrame, "gore_marks_shot.png");
    expectFrameMatches(kPrintsFrame, "gore_marks_prints.png");

    // The hits are heard: the roach's hurt line (740 Hz) while the shots
    // land, silent before them, and its death cry (130 Hz) once it falls;
    // the body hits' own tones lie under the terrace's wind (150 Hz), so
    // the log shows them played.
    const std::vector<s16> left = menuprefix::missionSound(dir + "/a.wav");
    ASSERT_FALSE(left.empty());
    auto loudest = [&](int from, int to, double hz, double seconds) {
        double best = 0.0;
        for (int f = from; f < to; f += 2) best = std::max(best, toneAtFrame(left, kRunFrames, f, hz, seconds));
        return best;
    };
    EXPECT_GT(loudest(170, 255, 740.0, 0.1), 20.0 * loudest(100, 168, 740.0, 0.1));
    EXPECT_GT(loudest(240, 300, 130.0, 0.25), 20.0 * loudest(100, 168, 130.0, 0.25));

    expectSameRuns(kRunFrames);
}

}  // namespace
