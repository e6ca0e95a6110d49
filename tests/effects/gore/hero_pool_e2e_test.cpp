// End to end: build/quillor, headless, plays the hero's pool mission
// "heropool" (data/missions/heropool.txt, its script data/scripts/heropool.txt)
// on a scratch copy of the demo disc whose world/01_airlock_port.msn is that
// mission, with no input past the menus: the script hurts the hero on the
// walkway's platform, where the camera stands over him, then kills him; his
// rag doll falls and comes to rest, and the pool of his blood spreads under
// it before the game over dims the screen. Two runs give the same frames and
// the same sound, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/frame_region.h"
#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kRunFrames = 320;
// The script hurts the hero at about 120 and kills him at about 180; by 210
// his rag doll rests in its young pool, by 310 the pool has spread, and at
// about 330 the game over dims the screen.
constexpr int kAliveFrame = 180, kYoungFrame = 210, kGrownFrame = 310;

// The rectangle of the full 640 x 480 frame that holds the platform's top
// under and around the hero's body while the camera settles over him.
constexpr SFrameRegion kUnderBody{100, 280, 260, 345};

class HeroPoolEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("hero-pool", "heropool"); }
};

// Pixels of the region tinted dark red over the grey platform: the pool of
// the hero's blood (the hero's skin is brighter, his suit blue).
int poolPixels(const std::vector<unsigned char>& rgb, const SFrameRegion& r) {
    return countRegionPixels(
        rgb, r, [](const unsigned char* p) { return p[0] < 130 && p[0] >= p[1] + 12 && p[0] >= p[2] + 15; });
}

TEST_F(HeroPoolEndToEnd, TheHerosRagDollRestsInAPoolThatGrows) {
    const SRuns r = runThreeWays("", kRunFrames, "", false);
    ASSERT_NE(r.a.err.find("GAME: starting mission 'heropool'\n"), std::string::npos) << r.a.err;
    EXPECT_NE(r.a.err.find("SCRIPT: Loaded 'heropool.scb' OK\n"), std::string::npos);

    const std::vector<unsigned char> alive = fullFrame(kAliveFrame), young = fullFrame(kYoungFrame),
                                     grown = fullFrame(kGrownFrame);
    ASSERT_FALSE(alive.empty() || young.empty() || grown.empty());
    // No blood on the platform while the hero lives; a young pool under the
    // resting body, and then one that has spread.
    EXPECT_EQ(poolPixels(alive, kUnderBody), 0);
    const int youngPool = poolPixels(young, kUnderBody);
    EXPECT_GE(youngPool, 20);
    EXPECT_GT(poolPixels(grown, kUnderBody), 2 * youngPool);
    expectFrameMatches(kGrownFrame, "hero_pool_grown.png");

    expectSameRuns(kRunFrames);
}

}  // namespace
