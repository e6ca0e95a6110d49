// End to end: build/quillor, headless, plays the HUD's mission on a scratch
// copy of the demo disc (its files linked, world/demo.msn the HUD mission)
// with recorded input (tests/frontend/hud/hud_run.txt). The script hurts the
// hero, shows a boss bar over him and drops it, gives over-health and starts
// the self-destruct count-down while the machine gun is fired past its
// overheating; the HUD's corners match their references, and two runs
// present the same frames and sound, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_environment.h"
#include "tests/support/png_frame.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 1500;
// The boss bar shows from about frame 260 to 410 (stage 3 of the script),
// while the hero is down to 30: the bar in the upper left, the health in
// the lower right.
constexpr int kBossBarFrame = 370;
// The bar has gone, the count-down runs in its corner, the hero has
// over-health and the gun has overheated (the trigger is held from 400).
constexpr int kCountDownFrame = 560;

struct GameRun {
    int status = -1;
    std::string err;
};

GameRun runGame(const std::string& args, const std::string& errFile) {
    const std::string cmd = gameEnvironment() + std::string(QUILLOR_BINARY_DIR) + "/quillor --headless " + args +
                            " >/dev/null 2>" + errFile;
    GameRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    std::stringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string frameName(const std::string& dir, int frame) {
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", frame);
    return dir + name;
}

std::vector<unsigned char> quarterFrame(const std::string& path) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (!readPngRgb(path, &rgb, &w, &h) || w != 640 || h != 480) return {};
    return quarterSize(rgb);
}

class HudEndToEnd : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-hud-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The built disc, linked file by file; the HUD mission as demo.msn.
        const fs::path built = fs::path(QUILLOR_BINARY_DIR) / "disc";
        fs::create_directories(dir + "/disc/world");
        for (const auto& e : fs::directory_iterator(built))
            if (e.path().filename() != "world") fs::create_symlink(e.path(), dir + "/disc/" + e.path().filename().string());
        for (const auto& e : fs::directory_iterator(built / "world"))
            if (e.path().filename() != "demo.msn")
                fs::create_symlink(e.path(), dir + "/disc/world/" + e.path().filename().string());
        fs::create_symlink(built / "world" / "hud.msn", dir + "/disc/world/demo.msn");
        for (const char* d : {"/a", "/b"}) fs::create_directories(dir + d);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(HudEndToEnd, TheHudShowsHealthTheBossBarAndTheCountDownInPlay) {
    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/frontend/hud/hud_run.txt";
    const std::string args = "--disc " + dir + "/disc --input " + input + " --frames " + std::to_string(kFrames);
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return runGame(args + " --dump-frames " + dir + "/b --audio-out " + dir + "/b.wav", dir + "/b-err.txt");
    });
    const GameRun a = runGame(args + " --debug-output --dump-frames " + dir + "/a --audio-out " + dir + "/a.wav",
                          dir + "/a-err.txt");
    const GameRun b = second.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("GAME: starting mission 'hud'\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("SCRIPT: Loaded 'hud.scb' OK\n"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("Too many health bars"), std::string::npos);

    std::string why;
    EXPECT_TRUE(matchesReference(quarterFrame(frameName(dir + "/a", kBossBarFrame)), "hud_boss_bar.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterFrame(frameName(dir + "/a", kCountDownFrame)), "hud_count_down.png", &why))
        << why;

    for (int f = 1; f <= kFrames; ++f) {
        const std::string fa = readFile(frameName(dir + "/a", f)), fb = readFile(frameName(dir + "/b", f));
        ASSERT_FALSE(fa.empty()) << f;
        ASSERT_TRUE(fa == fb) << "frame " << f << " differs between the runs";
    }
    EXPECT_TRUE(readFile(dir + "/a.wav") == readFile(dir + "/b.wav")) << "the sound differs between the runs";
}

}  // namespace
