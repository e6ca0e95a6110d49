// End to end: the machines mission (data/missions/demo_machines.txt on the
// "machines" set) run headless on a scratch copy of the demo disc whose
// world/01_airlock_port.msn is that mission, driven by recorded input
// (tests/system/machines_walk.txt): the hero bumps the hinged gate open, is
// held by a sliding door locked from his side until he presses the keypad
// before it, crosses the entry trigger the script answers with a subtitle,
// presses the event keypad that throws the linked levers whose on event
// opens the store door, and walks on through it past the barrier. Frames at
// each step match their references; the doors and keypads are heard in
// order; two runs give the same frames and sound, byte for byte. A second
// run (data/missions/demo_lift.txt, tests/system/machines_lift.txt) calls
// the elevator car down with its keypad; the hero rides it up, reverses it
// on the way, rides it up and down again, rides the ferry platform over the
// basin with the turning fan the script attaches to it, and passes a
// pendulum whose swing has died away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 600;
constexpr int kLiftFrames = 640;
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
    int frames = kFrames;
    void runTwice(const std::string& mission, const char* input, int frameCount = kFrames) {
        frames = frameCount;
        makeScratchDisc(dir + "/disc", mission);
        runTwiceSideBySide("--disc " + dir + "/disc " +
                               menuprefix::runOptions(frames, std::string(QUILLOR_SOURCE_DIR) + "/tests/system/" + input, dir),
                           dir, &a, &b);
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
            EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", steps[i].frame)), steps[i].reference, &why))
                << steps[i].reference << "\n" << why;
        }
    }

    // Twice the same run, frame for frame and sound for sound.
    void expectTheSameTwice() {
        for (int f = 1; f <= frames; ++f) {
            const std::string fa = readWholeFile(menuprefix::frameFile(dir + "/a", f)), fb = readWholeFile(menuprefix::frameFile(dir + "/b", f));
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
    const std::vector<s16> left = menuprefix::missionSound(dir + "/a.wav", 0, &rate);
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
    {180, "machines_lift_descending.png"},  // the called car on its way down
    {245, "machines_lift_riding_up.png"},   // the hero on the car, rising
    {335, "machines_lift_upper_stop.png"},  // carried up to the upper stop
    {480, "machines_ferry_crossing.png"},   // the hero on the ferry over the basin, the fan it carries
    {578, "machines_pendulum_still.png"},   // its swing has died away as he passes
};
// data/sounds.txt: the car's start, loop and the level it announces
// ("elevator-level-01", base level 1), the ferry's loop, the pendulum's
// swoosh.
constexpr double kCarStartHz = 470.0;
constexpr double kCarLoopHz = 1220.0;
constexpr double kAnnounceHz = 840.0;
constexpr double kFerryLoopHz = 190.0;
constexpr double kSwooshHz = 1700.0;

// Every onset of the tone: the windows where it rises above level after
// at least `gap` samples below it.
std::vector<long> onsetsOf(const std::vector<s16>& x, double hz, double level, long gap) {
    std::vector<long> out;
    long lastAbove = -gap - 1;
    for (long at = 0; at + kWindow <= long(x.size()); at += kWindow / 4) {
        if (toneAmplitude(x, at, kWindow, hz) <= level) continue;
        if (at - lastAbove > gap) out.push_back(at);
        lastAbove = at;
    }
    return out;
}

TEST_F(MachinesEndToEnd, TheHeroCallsTheCarRidesItUpAndBackRidesTheFerryAndPassesTheStilledPendulum) {
    runTwice("demo_lift", "machines_lift.txt", kLiftFrames);
    if (HasFatalFailure()) return;
    expectFrames(kLiftSteps, std::size(kLiftSteps));

    u32 rate = 0;
    const std::vector<s16> left = menuprefix::missionSound(dir + "/a.wav", 0, &rate);
    // The keypad's call, at once the car's start and its loop.
    const long call = onsetOf(left, kKeypadHz, 50000.0);
    ASSERT_GE(call, 0) << "the keypad is not heard";
    const long start = onsetOf(left, kCarStartHz, 30000.0, call);
    ASSERT_GE(start, 0) << "the car's start is not heard";
    EXPECT_LT(double(start - call) / kWavRate, 0.2);
    const long loop = onsetOf(left, kCarLoopHz, 30000.0, call);
    ASSERT_GE(loop, 0) << "the car's loop is not heard";
    EXPECT_LT(double(loop - start) / kWavRate, 0.2) << "the loop does not start with the car";
    // Only landings with the hero aboard announce the level (the called car
    // lands more than 10 units from him): his three rides, pressed 2 s apart
    // (tests/system/machines_lift.txt, frames 230, 290, 350). The last two
    // go a whole floor (1.5 s) and land 2 s apart; the first, reversed
    // 20 frames into its rise, lands back 2 x 0.67 s after its press, which
    // came 2 s before the second's.
    const std::vector<long> announced = onsetsOf(left, kAnnounceHz, 30000.0, kWavRate / 2);
    ASSERT_EQ(announced.size(), 3u) << "the hero's three rides each announce the level once";
    const auto seconds = [](long samples) { return double(samples) / kWavRate; };
    EXPECT_NEAR(seconds(announced[2] - announced[1]), 2.0, 0.1) << "the ride down after the ride up";
    const double secondPress = seconds(announced[1]) - 1.5;
    EXPECT_NEAR(seconds(announced[0]) - (secondPress - 2.0), 4.0 / 3.0, 0.15) << "the reversed ride";
    // On each ride the car starts and loops for the whole trip. The hero's
    // ear (5 up, 4 back along z) then lies level in z with the car's
    // position, the corner east of him, so he hears the car straight to his
    // side: all of it in the right channel, none in the left.
    const std::vector<s16> right = menuprefix::missionSound(dir + "/a.wav", 1);
    const long early = kWavRate / 10;  // the press is known from the landings to a window or two
    for (double press : {secondPress - 2.0, secondPress, secondPress + 2.0}) {
        const long p = long(press * kWavRate);
        const long rideStart = onsetOf(right, kCarStartHz, 30000.0, p - early);
        ASSERT_GE(rideStart, 0) << "the car's start is not heard on the ride pressed at " << press << " s";
        EXPECT_NEAR(seconds(rideStart), press, 0.2) << "the car starts with the press";
        const long rideLoop = onsetOf(right, kCarLoopHz, 30000.0, p - early);
        ASSERT_GE(rideLoop, 0) << "the car's loop is not heard on the ride pressed at " << press << " s";
        EXPECT_LT(seconds(rideLoop - rideStart), 0.2) << "the loop does not start with the ride";
        EXPECT_GT(toneAmplitude(right, p + kWavRate, kWindow, kCarLoopHz), 30000.0) << "the loop stops during the ride";
        EXPECT_LT(toneAmplitude(left, p + kWavRate, kWindow, kCarLoopHz), 30000.0) << "the ride is heard on the left";
    }
    // The ferry loops its sound while it carries him, after the rides.
    EXPECT_GE(onsetOf(left, kFerryLoopHz, 30000.0, announced[2]), 0) << "the ferry is not heard";
    // The pendulum swooshes early on (faint, far from the hero), and no more
    // once still.
    EXPECT_GE(onsetOf(left, kSwooshHz, 2000.0), 0) << "the pendulum is not heard";
    EXPECT_EQ(onsetOf(left, kSwooshHz, 2000.0, long(left.size()) - 2 * kWavRate), -1)
        << "the pendulum still swings at the end";
    expectTheSameTwice();
}

}  // namespace
