// End to end: build/quillor, headless, plays the HUD's mission on a scratch
// copy of the demo disc (its files linked, world/01_airlock_port.msn the HUD mission)
// with recorded input (tests/frontend/hud/hud_run.txt). The script hurts the
// hero, who takes the health powerup at his feet, shows the beast boss's bar
// while three blows bring the boss down and drops it at the boss's death,
// gives over-health and starts the self-destruct count-down while the
// machine gun is fired past its overheating; the pickup message with its
// icon and the HUD's corners match their references, and two runs present
// the same frames and sound, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 1500;
// The health's pickup message with its icon in the upper left, the hero
// healed again in the lower right.
constexpr int kPickupFrame = 200;
// The boss's bar shows from about frame 260 until the boss dies, before
// frame 480; the blows, two seconds apart, shorten it: here it is partly
// spent.
constexpr int kBossBarFrame = 370;
// The bar has gone with the boss, the count-down runs in its corner, the
// hero has over-health and the gun has overheated (the trigger is held from
// 400).
constexpr int kCountDownFrame = 560;

class HudEndToEnd : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-hud-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The built disc, linked file by file; the HUD mission as 01_airlock_port.msn,
        // which runs its own script, hud.scb.
        makeScratchDisc(dir + "/disc", "hud");
        for (const char* d : {"/a", "/b"}) fs::create_directories(dir + d);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(HudEndToEnd, TheHudShowsAPickupTheBossBarUntilTheBossDiesAndTheCountDownInPlay) {
    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/frontend/hud/hud_run.txt";
    const std::string args = "--disc " + dir + "/disc " + menuprefix::runOptions(kFrames, input, dir);
    GameRun a, b;
    runTwiceSideBySide(args, dir, &a, &b);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("GAME: starting mission 'hud'\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("SCRIPT: Loaded 'hud.scb' OK\n"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("Too many health bars"), std::string::npos);
    // The boss is struck and dies (its cries are loaded as they first play).
    EXPECT_NE(a.err.find("'boss_beast-hurt-a-0"), std::string::npos) << "no hurt cry";
    EXPECT_NE(a.err.find("'boss_beast-die-a-0"), std::string::npos) << "no death cry";

    std::string why;
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kPickupFrame)), "hud_pickup_message.png", &why))
        << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kBossBarFrame)), "hud_boss_bar.png", &why))
        << why;
    why.clear();
    EXPECT_TRUE(
        matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kCountDownFrame)), "hud_count_down.png", &why))
        << why;

    for (int f = 1; f <= kFrames; ++f) {
        const std::string fa = readWholeFile(menuprefix::frameFile(dir + "/a", f));
        const std::string fb = readWholeFile(menuprefix::frameFile(dir + "/b", f));
        ASSERT_FALSE(fa.empty()) << f;
        ASSERT_TRUE(fa == fb) << "frame " << f << " differs between the runs";
    }
    EXPECT_TRUE(readWholeFile(dir + "/a.wav") == readWholeFile(dir + "/b.wav")) << "the sound differs between the runs";
}

}  // namespace
