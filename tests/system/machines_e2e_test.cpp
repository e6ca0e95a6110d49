// End to end: the machines mission (data/missions/demo_machines.txt on the
// "machines" set) run headless on a scratch copy of the demo disc whose
// world/demo.msn is that mission, driven by recorded input
// (tests/system/machines_walk.txt): the hero bumps the hinged gate open, is
// held by a sliding door locked from his side until he presses the keypad
// before it, crosses the entry trigger the script answers with a subtitle,
// presses the event keypad that throws the linked levers whose on event
// opens the store door, and walks on through it past the barrier. Frames at
// each step match their references; the doors and keypads are heard in
// order; two runs give the same frames and sound, byte for byte. A second
// run (data/missions/demo_lift.txt, tests/system/machines_lift.txt) calls
// the elevator car down with its keypad, sends the ferry platform over the
// basin under a turning fan, and passes a pendulum whose swing dies away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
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

// The first window from `from` on where the tone is above level; -1 if none.
long onsetOf(const std::vector<s16>& x, double hz, double level, long from = 0) {
    for (long at = from; at + kWindow <= long(x.size()); at += kWindow / 4)
        if (toneAmplitude(x, at, kWindow, hz) > level) return at;
    return -1;
}

class MachinesEndToEnd : public testing::Test {
protected:
    std::string dir;
    GameRun a, b;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-machines-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char* sub : {"a", "b"}) fs::create_directories(dir + "/" + sub);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Two runs of the mission with the input side by side, the first with
    // the debug output; both must end well and start the mission.
    void runTwice(const std::string& mission, const char* input) {
        makeScratchDisc(dir + "/disc", mission);
        const std::string args = "--disc " + dir + "/disc --input " + std::string(QUILLOR_SOURCE_DIR) +
                                 "/tests/system/" + input + " --frames " + std::to_string(kFrames) + " --dump-frames ";
        std::future<GameRun> second = std::async(std::launch::async, [&] {
            return runHeadlessGame(args + dir + "/b --audio-out " + dir + "/b.wav", dir + "/b-err.txt");
        });
        a = runHeadlessGame("--debug-output " + args + dir + "/a --audio-out " + dir + "/a.wav", dir + "/a-err.txt");
        b = second.get();
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;
        EXPECT_NE(a.err.find("GAME: starting mission '" + mission + "'\n"), std::string::npos) << a.err;
        EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;
        EXPECT_EQ(a.err.find("Can't find actor"), std::string::npos) << a.err;
    }

    void expectFrames(const Step* steps, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            std::string why;
            EXPECT_TRUE(matchesReference(quarterOfFrame(dumpedFrameName(dir + "/a", steps[i].frame)), steps[i].reference, &why))
                << steps[i].reference << "\n" << why;
        }
    }

    // Twice the same run, frame for frame and sound for sound.
    void expectTheSameTwice() {
        for (int f = 1; f <= kFrames; ++f) {
            const std::string fa = readWholeFile(dumpedFrameName(dir + "/a", f)), fb = readWholeFile(dumpedFrameName(dir + "/b", f));
            ASSERT_FALSE(fa.empty()) << f;
            ASSERT_TRUE(fa == fb) << "frame " << f << " differs between the runs";
        }
        EXPECT_TRUE(readWholeFile(dir + "/a.wav") == readWholeFile(dir + "/b.wav")) << "the sound differs between the runs";
    }
};

TEST_F(MachinesEndToEnd, TheHeroOpensTheWayThroughDoorsKeypadsLeversAndATrigger) {
    runTwice("demo_machines", "machines_walk.txt");
    if (HasFatalFailure()) return;
    EXPECT_NE(a.err.find("SCRIPT: Loaded 'demo_machines.scb' OK\n"), std::string::npos);
    expectFrames(kSteps, std::size(kSteps));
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
    expectTheSameTwice();
}

// The lift mission's steps.
constexpr Step kLiftSteps[] = {
    {175, "machines_lift_descending.png"},  // the called car on its way down
    {215, "machines_lift_landed.png"},      // landed round the hero, gate down
    {300, "machines_ferry_crossing.png"},   // the ferry over the basin, its wake, the fan
    {440, "machines_pendulum_swinging.png"},
    {590, "machines_pendulum_still.png"},   // its swing has died away
};
// data/sounds.txt: the car's start, loop and the level it announces
// ("elevator-level-01", base level 1 at floor 0), the ferry's loop, the
// pendulum's swoosh.
constexpr double kCarStartHz = 470.0;
constexpr double kCarLoopHz = 1220.0;
constexpr double kAnnounceHz = 840.0;
constexpr double kFerryLoopHz = 190.0;
constexpr double kSwooshHz = 1700.0;

TEST_F(MachinesEndToEnd, AKeypadCallsTheCarDownTheFerryCrossesAndThePendulumSwingsToRest) {
    runTwice("demo_lift", "machines_lift.txt");
    if (HasFatalFailure()) return;
    expectFrames(kLiftSteps, std::size(kLiftSteps));

    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    // The keypad's call, at once the car's start and its loop, then the
    // announcement as it lands by the hero a floor (1.5 s) later.
    const long call = onsetOf(left, kKeypadHz, 50000.0);
    ASSERT_GE(call, 0) << "the keypad is not heard";
    const long start = onsetOf(left, kCarStartHz, 30000.0, call);
    ASSERT_GE(start, 0) << "the car's start is not heard";
    EXPECT_LT(double(start - call) / kWavRate, 0.2);
    const long loop = onsetOf(left, kCarLoopHz, 30000.0, call);
    ASSERT_GE(loop, 0) << "the car's loop is not heard";
    EXPECT_LT(double(loop - start) / kWavRate, 0.2) << "the loop does not start with the car";
    const long announce = onsetOf(left, kAnnounceHz, 30000.0, call);
    ASSERT_GE(announce, 0) << "the level is not announced";
    EXPECT_NEAR(double(announce - start) / kWavRate, 1.5, 0.2);
    // The ferry loops its sound while it moves, after the landing.
    EXPECT_GE(onsetOf(left, kFerryLoopHz, 30000.0, announce), 0) << "the ferry is not heard";
    // The pendulum swooshes as the hero nears it, and no more once still.
    const long swoosh = onsetOf(left, kSwooshHz, 30000.0, announce);
    ASSERT_GE(swoosh, 0) << "the pendulum is not heard";
    EXPECT_EQ(onsetOf(left, kSwooshHz, 30000.0, long(left.size()) - 3 * kWavRate / 2), -1)
        << "the pendulum still swings at the end";
    expectTheSameTwice();
}

}  // namespace
