// End to end: the drones' fight ("drone_attack", on the demo level) played
// in place of the demo mission from a scratch copy of the disc, with no
// input. The hero picks up a drone of each type at once; they fly out at
// the beast on the walkway ahead and attack it, the laser sweeping, the
// lightning striking and the plasma streaming, each with its weapon sound;
// the mission's script then kills the hero, and every drone dies with him
// in its "dronekaput.fx" and its death sound, and is gone. The frames match
// their references, and two runs are the same, frame for frame and byte
// for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace {

constexpr int kFrames = 470;
// The three drones attack the beast: the plasma's stream, the lightning's
// strike, the laser drones' firing colour.
constexpr int kAttackFrame = 205;
// The hero is dead and the drones go down in their sparks and smoke.
constexpr int kDyingFrame = 375;
// The drones are gone.
constexpr int kGoneFrame = 465;
constexpr long kWavRate = 48000;

// One weapon or death sound: its tone, where it plays and a quiet time
// before the second round of attacks.
struct SToneCase {
    const char* what;
    double hz;
    int playing;
};
constexpr int kQuietFrame = 246;
const SToneCase kTones[] = {
    {"the laser's loop", 1480.0, 180},
    {"the lightning's loop", 800.0, 211},
    {"the plasma's loop", 400.0, 210},
    {"the drones' death", 110.0, 366},
};

class DroneAttackEndToEnd : public ScratchMissionRun {
protected:
    std::vector<unsigned char> frameAt(int frame) const { return quarterOfFrame(menuprefix::frameFile(dir + "/a", frame)); }
    void SetUp() override { makeScratch("drones", "drone_attack"); }
};

TEST_F(DroneAttackEndToEnd, TheDronesAttackTheBeastAndDieWithTheHero) {
    // No recorded input past the menus: the hero stands still.
    const SRuns runs = runThreeWays("", kFrames, "", false);
    const GameRun& a = runs.a;
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(runs.b.status, 0);
    EXPECT_NE(a.err.find("GAME: starting mission 'drone_attack'\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("SCRIPT: Loaded 'drone_attack.scb' OK"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("TEXTURE FAIL"), std::string::npos) << a.err;

    std::string why;
    EXPECT_TRUE(matchesReference(frameAt(kAttackFrame), "drone_attack.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(frameAt(kDyingFrame), "drone_attack_dying.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(frameAt(kGoneFrame), "drone_attack_gone.png", &why)) << why;

    // Heard: each tone an eighth of a second long, many times louder while
    // it plays than in the quiet between the rounds.
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    EXPECT_EQ(rate, u32(kWavRate));
    for (const SToneCase& c : kTones)
        EXPECT_GT(toneAtFrame(left, kFrames, c.playing, c.hz, 0.125),
                  10.0 * toneAtFrame(left, kFrames, kQuietFrame, c.hz, 0.125))
            << c.what << " is not heard";

    EXPECT_EQ(differenceBetweenRuns(dir + "/a", dir + "/b", kFrames, dir + "/a.wav", dir + "/b.wav"), "");
}

}  // namespace
