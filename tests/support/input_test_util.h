// Shared set-up of the controller tests: scripted pads, frames, the motor
// command log, and the values of the game in progress that the input code
// reads (the frame clock, and the playing port through the runtime's
// import record, which the program fills).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/pad/pad.h"
#include "runtime/input/controls.h"
#include "game/loop/game.h"
#include "runtime/base/console.h"
#include "runtime/base/frametime.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "runtime/input/rumble.h"
#include "tests/support/frameclock_fixture.h"

namespace input_test {

// One NTSC field.
constexpr float kFieldSeconds = 1001.0f / 60000.0f;
constexpr int kFieldUnits = 1093;  // the same in 1/65536 s

// Puts every piece of input state back to its start-up values.
inline void resetInputState() {
    dvdErrorOccured = 0;
    deltaT = kFieldUnits;
    videoDeltaT = kFieldSeconds;
    frameSeconds = 0.0f;
    frameTimeFactor = 1.0f;
    gGame->controllerPort[0] = 0;  // player 0 plays on port 0
    ourForceFeedbackManager = CForceFeedbackManager();
    gVibrationEnabled = 1;
    vibrationActive = 0;
    setMenuControlMode(0);
    clearInput();
    memset(gController, 0, sizeof gController);
    resetIdleControlTimers();
    gLastControllerToPushMenuControls = -1;
}

// Puts back, when it goes, the game values a test changed (the frame clock
// and the players' ports); a fixture member, so that it is made before SetUp
// and goes after TearDown.
class SavedGameValues {
public:
    SavedGameValues() : ports_{gGame->controllerPort[0], gGame->controllerPort[1]} {}
    ~SavedGameValues() {
        gGame->controllerPort[0] = ports_[0];
        gGame->controllerPort[1] = ports_[1];
    }
    SavedGameValues(const SavedGameValues&) = delete;
    SavedGameValues& operator=(const SavedGameValues&) = delete;

private:
    ScopedFrameClock clock_;
    int ports_[2];
};

// Tests with pads driven by an input script. Script lines are written with
// frames relative to the first poll (frame 0 is the poll of initControls).
class ScriptedInput : public testing::Test {
protected:
    void SetUp() override { resetInputState(); }

    // Loads the script, then brings the controls up (first poll at frame 0).
    void start(const std::vector<std::string>& lines) {
        base_ = hostPresentedFrameCount();
        std::string text;
        for (const std::string& line : lines) {
            // "N rest" or "N-M rest", N and M relative to the first poll.
            size_t space = line.find(' ');
            std::string frames = line.substr(0, space);
            size_t dash = frames.find('-');
            text += std::to_string(base_ + std::stoull(frames.substr(0, dash)));
            if (dash != std::string::npos)
                text += "-" + std::to_string(base_ + std::stoull(frames.substr(dash + 1)));
            text += line.substr(space) + "\n";
        }
        std::string error;
        ASSERT_TRUE(inputScriptParse(text, &error)) << error;
        initControls();
        seen_ = PADHostMotorCommandTotal();
    }

    // Presents one frame and polls the pads, as the frame presentation does.
    void frame() {
        // A whole external frame buffer (640 x 576, 16 bits a pixel, with
        // room to spare), in case a present hook reads it.
        alignas(32) static u8 xfb[640 * 576 * 4];
        hostFramePresented(xfb);
        pollControls();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The current frame, relative to the first poll.
    int now() const { return static_cast<int>(hostPresentedFrameCount() - base_); }

    // Motor commands sent since the last call (or since start).
    std::vector<PADHostMotorCommand> newMotorCommands() {
        std::vector<PADHostMotorCommand> out;
        const u64 total = PADHostMotorCommandTotal();
        const u32 held = PADHostMotorLogCount();
        u64 fresh = total - seen_;
        if (fresh > held) fresh = held;
        for (u32 i = held - static_cast<u32>(fresh); i < held; ++i) out.push_back(PADHostMotorLogEntry(i));
        seen_ = total;
        return out;
    }

    u64 base_ = 0;
    u64 seen_ = 0;
    SavedGameValues savedGame_;
};

}  // namespace input_test
