// End to end: the arsenal's mission ("8_arsenal", on the demo level) played
// in place of the demo mission from a scratch copy of the disc, with
// recorded input (tests/system/arsenal_run.txt). The hero runs past three
// drones, which join him with their messages and orbit him; he burns the
// flamethrower for two seconds, blasts the sonic cannon at full charge, its
// beam and the screen's warp, then fires a rocket that trails smoke and
// explodes in front of the walkway's pillar, glowing on the walls. Then he
// burns the flamethrower again until its first unit of fuel is spent: the
// spent canister tumbles out onto the walkway. The
// frames match their references, the drones, the flame, the blast and the
// explosion are heard, and two runs are the same, frame for frame and byte
// for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 700;
// The last drone has joined and the three orbit the hero (its message shows).
constexpr int kDronesFrame = 200;
// The flame, held from 220 to 279, has reached out.
constexpr int kFlameFrame = 260;
constexpr int kFlameStart = 220, kFlameEnd = 279;
// The cannon, held from 330 and let go at 380 at full charge: its beam and
// warp ten frames after.
constexpr int kBlastFrame = 390;
constexpr int kBlastRelease = 380;
// The rocket, fired at 470: in flight with its trail, then its explosion
// (from frame 485) with its glow.
constexpr int kRocketFrame = 480;
constexpr int kRocketBlast = 485;
constexpr int kRocketBlastFrame = 490;
constexpr int kRunStart = 180, kRunEnd = 191;
// Back to the flamethrower, the trigger held again from 560 to 680: the
// first unit of fuel (five seconds of flame, two of them burnt before) runs
// out at 648 and the spent canister is thrown back out of the gun: it
// tumbles down past the hero (660) and, having bounced on the walkway,
// goes on along it (676). At this distance it is a few pixels across, so
// its references are windows of the frames at full size.
constexpr int kFlameAgainStart = 560;
constexpr int kCanisterFrame = 648;
constexpr int kCanisterTumblingFrame = 660;
constexpr int kCanisterLandedFrame = 676;
constexpr long kWavRate = 48000;

class ArsenalEndToEnd : public ScratchMissionRun {
protected:
    // A frame of the first run at quarter size.
    std::vector<unsigned char> frameAt(int frame) const { return quarterOfFrame(menuprefix::frameFile(dir + "/a", frame)); }
    // The built disc, but for the mission the game starts: the arsenal's.
    void SetUp() override { makeScratch("arsenal", "8_arsenal"); }
};

TEST_F(ArsenalEndToEnd, DronesJoinTheHeroAndTheFlameTheSonicBlastAndARocketAreSeenAndHeard) {
    // The third run is the same mission left alone, for its sound only.
    const SRuns runs = runThreeWays("system/arsenal_run.txt", kFrames, "", true);
    const GameRun& a = runs.a;
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(runs.b.status, 0);
    ASSERT_EQ(runs.plain.status, 0);
    EXPECT_NE(a.err.find("GAME: starting mission '8_arsenal'\n"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("TEXTURE FAIL"), std::string::npos) << a.err;
    // The flame, the charge and the blast are the effect system's: each was
    // cached before it started.
    EXPECT_EQ(a.err.find("effect must be cache with cacheEffect"), std::string::npos) << a.err;

    std::string why;
    EXPECT_TRUE(matchesReference(frameAt(kDronesFrame), "arsenal_drones.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(frameAt(kFlameFrame), "arsenal_flame.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(frameAt(kBlastFrame), "arsenal_sonic_blast.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(frameAt(kRocketFrame), "arsenal_rocket.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(frameAt(kRocketBlastFrame), "arsenal_rocket_explosion.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(fullSizeWindow(menuprefix::frameFile(dir + "/a", kCanisterTumblingFrame), 40, 240),
                                 "arsenal_canister_tumbling.png", &why))
        << why;
    why.clear();
    EXPECT_TRUE(matchesReference(fullSizeWindow(menuprefix::frameFile(dir + "/a", kCanisterLandedFrame), 40, 240),
                                 "arsenal_canister_landed.png", &why))
        << why;

    // Heard: the output differs from the mission left alone while the hero
    // runs past the drones (their pickups), while the flame burns and after
    // the blast.
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    const std::vector<s16> alone = readWavLeft(dir + "/plain.wav", &rate);
    EXPECT_EQ(rate, u32(kWavRate));
    const double perFrame = kWavRate / 30.0;
    const double lead = kFrames - double(alone.size()) / perFrame;
    auto difference = [&](int from, int to) {
        const long x = std::max(0L, long((from - lead) * perFrame)), y = long((to - lead) * perFrame);
        double sum = 0;
        for (long i = x; i < y && i < long(alone.size()) && i < long(left.size()); ++i) {
            const double d = double(left[size_t(i)]) - double(alone[size_t(i)]);
            sum += d * d;
        }
        return std::sqrt(sum / double(y > x ? y - x : 1));
    };
    EXPECT_GT(difference(kRunStart, kRunEnd + 10), 300.0) << "the pickups are not heard";
    EXPECT_GT(difference(kFlameStart + 5, kFlameEnd), 1000.0) << "the flame is not heard";
    EXPECT_GT(difference(kBlastRelease + 2, kBlastRelease + 40), 1000.0) << "the blast is not heard";
    EXPECT_GT(difference(kFlameAgainStart + 5, kCanisterFrame), 1000.0) << "the flame is not heard again";
    // The explosion: its tone (one of "explode?.wav", 60 or 70 Hz) in the
    // quarter second from a tenth of a second after it, against the quarter
    // second that ends with it (the low tail of the launch dies away just
    // before).
    auto explosionTone = [&](int frame) {
        return std::max(toneAtFrame(left, kFrames, frame, 60.0, 0.25), toneAtFrame(left, kFrames, frame, 70.0, 0.25));
    };
    EXPECT_GT(explosionTone(kRocketBlast + 3), 10.0 * explosionTone(kRocketBlast - 9)) << "the explosion is not heard";

    EXPECT_EQ(differenceBetweenRuns(dir + "/a", dir + "/b", kFrames, dir + "/a.wav", dir + "/b.wav"), "");
}

}  // namespace
