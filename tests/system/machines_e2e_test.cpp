// End to end: the machines mission (data/missions/demo_machines.txt on the
// "machines" set) run headless on a scratch copy of the demo disc whose
// world/demo.msn is that mission, driven by recorded input
// (tests/system/machines_walk.txt): the hero bumps the hinged gate open, is
// held by a sliding door locked from his side until he presses the keypad
// before it, crosses the entry trigger the script answers with a subtitle,
// presses the event keypad that throws the linked levers whose on event
// opens the store door, and walks on through it past the barrier. Frames at
// each step match their references; the doors and keypads are heard in
// order; two runs give the same frames and sound, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_environment.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 600;
// The steps of the walk and the frames that show them.
struct Step {
    int frame;
    const char* reference;
};
constexpr Step kSteps[] = {
    {190, "machines_gate_open.png"},       // the gate swung open behind the hero
    {300, "machines_slider_locked.png"},   // held at the sliding door, closed
    {360, "machines_slider_open.png"},     // the keypad has slid it open
    {420, "machines_entry_subtitle.png"},  // the trigger's subtitle, at the store door
    {470, "machines_store_open.png"},      // keypad used up (green), store door up
};
constexpr long kWavRate = 48000;
constexpr long kWindow = 2400;  // 50 ms: 20 Hz apart is told apart
// data/sounds.txt: the gate opening, the doors' keypad (it plays the call),
// the sliding doors, the event keypad.
constexpr double kGateOpenHz = 415.0;
constexpr double kKeypadHz = 1300.0;
constexpr double kSlideHz = 455.0;
constexpr double kPowerHz = 1100.0;

double toneAmplitude(const std::vector<s16>& x, long at, long n, double hz) {
    const double w = 2.0 * 3.14159265358979 * hz / kWavRate, c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (long i = at; i < at + n; ++i) {
        const double s = x[size_t(i)] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2) / double(n));
}

// The first window from `from` on where the tone is above level; -1 if none.
long onsetOf(const std::vector<s16>& x, double hz, double level, long from = 0) {
    for (long at = from; at + kWindow <= long(x.size()); at += kWindow / 4)
        if (toneAmplitude(x, at, kWindow, hz) > level) return at;
    return -1;
}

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

std::string frameName(const std::string& dir, int frame) {
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", frame);
    return dir + name;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<unsigned char> quarterFrame(const std::string& path) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (!readPngRgb(path, &rgb, &w, &h) || w != 640 || h != 480) return {};
    return quarterSize(rgb);
}

// A scratch disc: the built disc's files as links, but world/demo.msn is
// the named mission of the built disc.
void makeScratchDisc(const fs::path& disc, const std::string& mission) {
    const fs::path built = fs::path(QUILLOR_BINARY_DIR) / "disc";
    fs::create_directories(disc / "world");
    for (const fs::directory_entry& e : fs::directory_iterator(built))
        if (e.path().filename() != "world") fs::create_symlink(e.path(), disc / e.path().filename());
    for (const fs::directory_entry& e : fs::directory_iterator(built / "world"))
        if (e.path().filename() != "demo.msn") fs::create_symlink(e.path(), disc / "world" / e.path().filename());
    fs::create_symlink(built / "world" / (mission + ".msn"), disc / "world" / "demo.msn");
}

class MachinesEndToEnd : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-machines-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char* sub : {"a", "b"}) fs::create_directories(dir + "/" + sub);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(MachinesEndToEnd, TheHeroOpensTheWayThroughDoorsKeypadsLeversAndATrigger) {
    makeScratchDisc(dir + "/disc", "demo_machines");
    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/system/machines_walk.txt";
    const std::string args =
        "--disc " + dir + "/disc --input " + input + " --frames " + std::to_string(kFrames) + " --dump-frames ";
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return runGame(args + dir + "/b --audio-out " + dir + "/b.wav", dir + "/b-err.txt");
    });
    const GameRun a = runGame("--debug-output " + args + dir + "/a --audio-out " + dir + "/a.wav", dir + "/a-err.txt");
    const GameRun b = second.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("GAME: starting mission 'demo_machines'\n"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("SCRIPT: Loaded 'demo_machines.scb' OK\n"), std::string::npos);
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("Can't find actor"), std::string::npos) << a.err;

    for (const Step& s : kSteps) {
        std::string why;
        EXPECT_TRUE(matchesReference(quarterFrame(frameName(dir + "/a", s.frame)), s.reference, &why))
            << s.reference << "\n" << why;
    }

    // Heard in the order of the walk: the gate opening as he bumps it; the
    // keypad and then the sliding door it opens; the event keypad and then
    // the store door the levers open.
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    EXPECT_EQ(rate, u32(kWavRate));
    const long gate = onsetOf(left, kGateOpenHz, 50000.0);
    ASSERT_GE(gate, 0) << "the gate is not heard";
    const long keypad = onsetOf(left, kKeypadHz, 50000.0, gate);
    ASSERT_GE(keypad, 0) << "the keypad is not heard after the gate";
    const long slider = onsetOf(left, kSlideHz, 30000.0, keypad);
    ASSERT_GE(slider, 0) << "the sliding door is not heard after the keypad";
    EXPECT_LT(double(slider - keypad) / kWavRate, 0.5);
    const long power = onsetOf(left, kPowerHz, 50000.0, slider);
    ASSERT_GE(power, 0) << "the event keypad is not heard";
    EXPECT_GT(double(power - keypad) / kWavRate, 2.0) << "the two keypads are pressed apart";
    const long store = onsetOf(left, kSlideHz, 30000.0, power);
    ASSERT_GE(store, 0) << "the store door is not heard after the levers";
    EXPECT_LT(double(store - power) / kWavRate, 0.5);
    // Each keypad is used once: neither is heard again.
    EXPECT_EQ(onsetOf(left, kKeypadHz, 50000.0, keypad + kWavRate), -1);
    EXPECT_EQ(onsetOf(left, kPowerHz, 50000.0, power + kWavRate), -1);

    // Twice the same run, frame for frame and sound for sound.
    for (int f = 1; f <= kFrames; ++f) {
        const std::string fa = readFile(frameName(dir + "/a", f)), fb = readFile(frameName(dir + "/b", f));
        ASSERT_FALSE(fa.empty()) << f;
        ASSERT_TRUE(fa == fb) << "frame " << f << " differs between the runs";
    }
    EXPECT_TRUE(readFile(dir + "/a.wav") == readFile(dir + "/b.wav")) << "the sound differs between the runs";
}

}  // namespace
