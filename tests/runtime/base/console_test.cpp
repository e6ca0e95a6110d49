// The console layer: time base, language mapping, reset rules, idle check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/drive_script.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "runtime/base/console.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/input/controls.h"
#include "tests/support/imports_fixture.h"

namespace {

// Checks the console layer against a virtual clock, scripted switch and drive input, and global
// state set by hand. A reset ends the process, so the reset tests run it in a child and recognise
// it by the exit code and the RESET line on standard error. The idle check is instead run frame by
// frame in the test process, with its sound calls sent to a recorder. Much of the state is global,
// so the fixtures put it into a known condition around each test.
TEST(TimeBase, TicksAreAboutOneOver1180000Second) {
    OSInit();
    VIInit();
    const u32 before = getTime();
    for (int i = 0; i < 60; ++i) VIWaitForRetrace();
    // Unsigned subtraction gives the right distance even if the counter wraps between the two
    // readings.
    const u32 elapsed = getTime() - before;
    // Headless, sixty NTSC fields are 60 / 59.94 s on the virtual clock; the
    // tick is 34 time-base ticks at 40.5 MHz, so a second holds 1,191,176.
    const double expected = 60.0 / 59.94 * 40500000.0 / 34.0;
    // The expected value is about 1,192,369 ticks; the tolerance of 20 is roughly 17 microseconds.
    EXPECT_NEAR((double)elapsed, expected, 20.0);
}

TEST(Language, ConsoleSettingsMapToTheGameLanguages) {
    // German and Dutch have no entry of their own among the expected results and fall back to
    // English.
    const struct {
        int language;
        int encoding;
        ELanguage expected;
    } cases[] = {
        {OS_LANG_ENGLISH, OS_FONT_ENCODE_ANSI, kLanguageEnglish},
        {OS_LANG_FRENCH, OS_FONT_ENCODE_ANSI, kLanguageFrench},
        {OS_LANG_SPANISH, OS_FONT_ENCODE_ANSI, kLanguageSpanish},
        {OS_LANG_ITALIAN, OS_FONT_ENCODE_ANSI, kLanguageItalian},
        {OS_LANG_GERMAN, OS_FONT_ENCODE_ANSI, kLanguageEnglish},
        {OS_LANG_DUTCH, OS_FONT_ENCODE_ANSI, kLanguageEnglish},
        {OS_LANG_FRENCH, OS_FONT_ENCODE_SJIS, kLanguageEnglish},  // the Japanese font wins
    };
    // The options are one shared object, so the whole of it is copied and put back. The loop uses
    // EXPECT, not ASSERT, so a failed case still reaches the restore.
    HostOptions saved = hostOptions();
    for (const auto& c : cases) {
        hostOptions().language = c.language;
        hostOptions().fontEncoding = c.encoding;
        EXPECT_EQ(getCurrentLanguage(), c.expected) << c.language << "/" << c.encoding;
    }
    hostOptions() = saved;
}

// --- Reset rules ------------------------------------------------------------------
// The reset itself ends the process, so every case that resets runs in a
// child process.

class ResetTest : public testing::Test {
protected:
    void SetUp() override {
        DVDInit();  // a disc in the drive: kind 0 resets
        // The latch and the two conditions that hold a reset back are globals; a value left by
        // another test would change the outcome.
        resetPressed = 0;
        cardReadWriteInProgress = 0;
        dvdErrorOccured = 0;
        inputScriptClear();
        driveScriptClear();
    }
    void TearDown() override {
        // Cleared again on the way out, so that tests outside this fixture do not inherit a
        // latched press or a script.
        resetPressed = 0;
        cardReadWriteInProgress = 0;
        dvdErrorOccured = 0;
        inputScriptClear();
        driveScriptClear();
    }
    // The reset switch held down from the current presented frame on.
    static void holdSwitch(bool down) {
        std::string error;
        // A script line starts with a frame number, as in "12 reset down". Using the current count
        // makes the change count from this very frame.
        const std::string line = std::to_string(hostPresentedFrameCount()) + (down ? " reset down\n" : " reset up\n");
        ASSERT_TRUE(inputScriptParse(line, &error)) << error;
    }
};

TEST_F(ResetTest, APressLatchesAndTheReleaseRestarts) {
    holdSwitch(true);
    checkTheDamnResetButton();
    EXPECT_EQ(resetPressed, 1);  // still down: nothing happens yet
    // The child starts with the press already latched. If no reset comes, it reaches exit(0) and
    // the expected code 10 is missed.
    EXPECT_EXIT(
        {
            holdSwitch(false);
            checkTheDamnResetButton();
            exit(0);
        },
        testing::ExitedWithCode(10), "RESET kind=0");
}

TEST_F(ResetTest, TheCallbackOnlyLatches) {
    // The switch is still up, so the callback must not latch: it looks at the switch itself.
    resetButtonPressedCallback();
    EXPECT_EQ(resetPressed, 0);
    holdSwitch(true);
    resetButtonPressedCallback();
    EXPECT_EQ(resetPressed, 1);
}

TEST_F(ResetTest, HeldBackWhileACardTransferRuns) {
    resetPressed = 1;
    cardReadWriteInProgress = 1;
    // These calls run in the test process itself, so a wrong reset would end the whole program
    // here.
    for (int i = 0; i < 3; ++i) checkTheDamnResetButton();  // no reset, still latched
    EXPECT_EQ(resetPressed, 1);
    EXPECT_EXIT(
        {
            cardReadWriteInProgress = 0;
            checkTheDamnResetButton();
            exit(0);
        },
        testing::ExitedWithCode(10), "RESET kind=0");
}

TEST_F(ResetTest, NeverWhileTheFatalDriveTextShows) {
    resetPressed = 1;
    // This value blocks both routes to a reset, the direct check and the one through idleCheck,
    // and the press stays latched.
    dvdErrorOccured = -1;
    for (int i = 0; i < 3; ++i) {
        checkTheDamnResetButton();
        idleCheck();
    }
    EXPECT_EQ(resetPressed, 1);
}

TEST_F(ResetTest, WithoutADiscItGoesBackToTheConsoleMenu) {
    EXPECT_EXIT(
        {
            std::string error;
            if (!driveScriptParse("always no-disc\n", &error)) {
                fprintf(stderr, "%s\n", error.c_str());
                // A separate code keeps a script that failed to parse apart from a missing or
                // wrong reset.
                exit(3);
            }
            resetPressed = 1;
            checkTheDamnResetButton();
            exit(0);
        },
        testing::ExitedWithCode(11), "RESET kind=1");
}

TEST_F(ResetTest, TheIdleCheckRunsTheSameRules) {
    EXPECT_EXIT(
        {
            resetPressed = 1;
            idleCheck();
            exit(0);
        },
        testing::ExitedWithCode(10), "RESET kind=0");
}

// The pattern asks for the display text first and the RESET line after it, so the order is checked
// as well as the call. The group (.|\n)* lets other lines stand between them.
TEST_F(ResetTest, TheDisplayShutsDownJustBeforeTheReset) {
    EXPECT_EXIT(
        {
            SRuntimeImports imports = runtimeImports();
            imports.shutDownDisplay = [] { fputs("display shut down\n", stderr); };
            setRuntimeImports(imports);
            consoleReset();
        },
        testing::ExitedWithCode(10), "display shut down\n(.|\n)*RESET kind=0");
}

// A default-built record supplies the entry for a program without a display; the change stays in
// the child.
TEST_F(ResetTest, WithoutADisplayTheResetStillHappens) {
    EXPECT_EXIT(
        {
            SRuntimeImports imports = runtimeImports();
            imports.shutDownDisplay = SRuntimeImports().shutDownDisplay;
            setRuntimeImports(imports);
            consoleReset();
        },
        testing::ExitedWithCode(10), "RESET kind=0");
}

TEST_F(ResetTest, ConsoleResetResetsUnconditionally) {
    // Both conditions that make checkTheDamnResetButton hold back are set, and consoleReset must
    // ignore them.
    cardReadWriteInProgress = 1;
    dvdErrorOccured = -1;
    EXPECT_EXIT(consoleReset(), testing::ExitedWithCode(10), "RESET kind=0");
}

// --- Idle check ---------------------------------------------------------------------
// The idle check's calls into the sound engine go to a recording fake.

struct SoundCalls {
    std::vector<std::string> pauses;  // "pause" and "resume", in call order
    int polls = 0;
};
// Global because the fakes are lambdas without captures and have no other way to reach their
// record.
SoundCalls soundCalls;

class IdleCheck : public testing::Test {
protected:
    void SetUp() override {
        dvdErrorOccured = 0;
        resetPressed = 0;
        initControls();
        // Runs with the drive error already cleared and before the fakes go in, so a resume left
        // over from an earlier test is not recorded.
        idleCheck();  // settle the private flag, with the program's own record
        // Starts from a copy of the current record, so only the two sound entries change.
        SRuntimeImports fake = runtimeImports();
        fake.pollSound = [] { ++soundCalls.polls; };
        fake.pauseAllSounds = [](bool pause) { soundCalls.pauses.push_back(pause ? "pause" : "resume"); };
        setRuntimeImports(fake);
        soundCalls = SoundCalls();
    }
    void TearDown() override {
        dvdErrorOccured = 0;
        refreshLevelInd = 0;
    }
    // One frame's idle check; counts the frames in which it read the pads.
    void idleFrame() {
        // The flag is cleared first, so what is added afterwards comes from this frame's idleCheck
        // alone.
        gController[0].polled = 0;
        idleCheck();
        padPolls += gController[0].polled;
    }
    int padPolls = 0;

private:
    ScopedImports<SRuntimeImports, runtimeImports, setRuntimeImports> imports_;
};

TEST_F(IdleCheck, SoundsPauseOnceAndResumeOncePerDiscProblem) {
    const std::vector<std::string> none, paused = {"pause"}, resumed = {"pause", "resume"};
    for (int problem = 0; problem < 2; ++problem) {
        SCOPED_TRACE(problem == 0 ? "cover open" : "no disc");
        soundCalls.pauses.clear();
        dvdErrorOccured = problem == 0 ? 5 : 4;
        // Seven frames of the same problem must add a single "pause", not one per frame.
        for (int frame = 0; frame < 7; ++frame) idleFrame();
        EXPECT_EQ(refreshLevelInd, 1);
        EXPECT_EQ(soundCalls.pauses, paused);
        // polls is not cleared between rounds: the first expects 0, the second the 4 left from the
        // good frames before it.
        EXPECT_EQ(soundCalls.polls, 4 * problem);  // not polled while paused

        dvdErrorOccured = 0;
        for (int frame = 0; frame < 4; ++frame) idleFrame();
        EXPECT_EQ(refreshLevelInd, 0);
        EXPECT_EQ(soundCalls.pauses, resumed);
        // Four good frames give four polls, so the frame that resumes the sound polls too. The
        // totals are 4 and then 8.
        EXPECT_EQ(soundCalls.polls, 4 * (problem + 1));
    }
    EXPECT_EQ(padPolls, 2 * (7 + 4));  // the pads are read every frame, problem or not
}

TEST_F(IdleCheck, WithoutTheSoundEngineThePadsAreStillRead) {
    // Default entries replace the fakes, so the recorder must stay empty while the pads are still
    // read in all 3 + 3 frames.
    setRuntimeImports(SRuntimeImports());
    dvdErrorOccured = 5;
    for (int frame = 0; frame < 3; ++frame) idleFrame();
    dvdErrorOccured = 0;
    for (int frame = 0; frame < 3; ++frame) idleFrame();
    EXPECT_EQ(padPolls, 6);
    EXPECT_EQ(refreshLevelInd, 0);
    EXPECT_TRUE(soundCalls.pauses.empty());
    EXPECT_EQ(soundCalls.polls, 0);
}

}  // namespace
