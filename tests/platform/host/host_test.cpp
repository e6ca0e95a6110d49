// The command line of the stand-in, the poll points and the exit paths.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"

namespace {

// Parses the test run's own command line again (tests/support/main.cpp).
void restoreTestOptions() {
    // The options are process-wide, so a test that parses its own words must put these back before
    // another test uses the disc folder or opens a window. ASSERT_TRUE needs a function returning
    // void.
    std::string disc = std::string(QUILLOR_BINARY_DIR) + "/disc";
    const char* args[] = {"quillor_tests", "--headless", "--disc", disc.c_str()};
    std::string error;
    ASSERT_TRUE(hostParseCommandLine(4, const_cast<char**>(args), &error)) << error;
}

// Takes the words by value: the parser wants writable char pointers, and these copies supply them.
// The program name goes in before any pointer is taken, because inserting moves the strings. The
// pointers die on return, so checks afterwards read hostOptions() instead.
bool parse(std::vector<std::string> words, std::string* error) {
    words.insert(words.begin(), "quillor");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return hostParseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
}

// Returns the path of a new file holding the text, or an empty string if it cannot be created.
// mkstemp writes the final name over the X's, hence a local array and not a literal. fclose
// flushes the text and closes fd too, so the parser can read it at once. The caller removes the
// file.
std::string writeTemp(const char* text) {
    char path[] = "/tmp/quillor-host-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "";
    FILE* f = fdopen(fd, "w");
    fputs(text, f);
    fclose(f);
    return path;
}

// gtest runs TearDown even after a failed assertion, so no case here leaves its options to the
// tests that follow.
class CommandLineTest : public testing::Test {
protected:
    void TearDown() override { restoreTestOptions(); }
};

TEST_F(CommandLineTest, GoodValues) {
    std::string tmp = testing::TempDir();
    struct Case {
        std::vector<std::string> args;
        // A plain function pointer, so the lambdas cannot capture; the --disc row calls
        // testing::TempDir() again for that reason.
        bool (*check)(const HostOptions&);
    };
    // One row with no arguments pins the defaults; the others check just the fields they set. "ja"
    // yields OS_LANG_ENGLISH, so Japanese text shows only in the font encoding, which its row sets
    // as well.
    const Case cases[] = {
        {{}, [](const HostOptions& o) {
             // The length test comes first because size() - 5 would wrap round on a shorter path
             // and make compare throw.
             return o.frames == -1 && o.language == OS_LANG_ENGLISH && o.fontEncoding == OS_FONT_ENCODE_ANSI &&
                    o.tvFormat == VI_NTSC && o.arenaMB == 64.0 && !o.debugOutput && o.inputFile.empty() &&
                    o.discDir.size() > 5 && o.discDir.compare(o.discDir.size() - 5, 5, "/disc") == 0;
         }},
        {{"--frames", "5"}, [](const HostOptions& o) { return o.frames == 5; }},
        {{"--headless", "--debug-output"}, [](const HostOptions& o) { return o.headless && o.debugOutput; }},
        {{"--language", "fr"}, [](const HostOptions& o) { return o.language == OS_LANG_FRENCH; }},
        {{"--language", "it"}, [](const HostOptions& o) { return o.language == OS_LANG_ITALIAN; }},
        {{"--language", "es"}, [](const HostOptions& o) { return o.language == OS_LANG_SPANISH; }},
        {{"--language", "de"}, [](const HostOptions& o) { return o.language == OS_LANG_GERMAN; }},
        {{"--language", "nl"}, [](const HostOptions& o) { return o.language == OS_LANG_DUTCH; }},
        {{"--language", "ja", "--font-encoding", "sjis"},
         [](const HostOptions& o) { return o.language == OS_LANG_ENGLISH && o.fontEncoding == OS_FONT_ENCODE_SJIS; }},
        {{"--tv", "pal"}, [](const HostOptions& o) { return o.tvFormat == VI_PAL; }},
        {{"--tv", "mpal"}, [](const HostOptions& o) { return o.tvFormat == VI_MPAL; }},
        {{"--arena-mb", "0.5"}, [](const HostOptions& o) { return o.arenaMB == 0.5; }},
        {{"--arena-mb", "24"}, [](const HostOptions& o) { return o.arenaMB == 24.0; }},
        {{"--disc", tmp}, [](const HostOptions& o) { return o.discDir == testing::TempDir(); }},
        {{"--card-a", "none", "--card-b", "/x/b"}, [](const HostOptions& o) { return o.cardA == "none" && o.cardB == "/x/b"; }},
        {{"--dump-frames", "out", "--audio-out", "a.wav"},
         [](const HostOptions& o) { return o.dumpFramesDir == "out" && o.audioOut == "a.wav"; }},
    };
    for (const Case& c : cases) {
        std::string error, shown;
        for (const std::string& a : c.args) shown += a + " ";
        // EXPECT rather than ASSERT, so one bad row does not hide the rest.
        EXPECT_TRUE(parse(c.args, &error)) << shown << ": " << error;
        EXPECT_TRUE(c.check(hostOptions())) << shown;
    }
}

TEST_F(CommandLineTest, BadValuesNameTheOption) {
    struct Case {
        std::vector<std::string> args;
        // Only the start of the error has to match, so a row may stop early, as the overlong
        // --frames number does.
        const char* message;
    };
    // A number must use up its whole word ("5x" fails) and fit its type. An empty value counts as
    // a missing one, and "--frames=5" is an unknown option because values come as separate words.
    // "nan" has its own row since every ordered comparison with NaN is false, so a test for too
    // small or too large alone would let it through.
    const Case cases[] = {
        {{"--frames", "0"}, "--frames: bad value '0'"},
        {{"--frames", "-3"}, "--frames: bad value '-3'"},
        {{"--frames", "5x"}, "--frames: bad value '5x'"},
        {{"--frames", "99999999999999999999999"}, "--frames: bad value"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", ""}, "--frames needs a value"},
        {{"--language", "xx"}, "--language: bad value 'xx'"},
        {{"--language", "EN"}, "--language: bad value 'EN'"},
        {{"--font-encoding", "utf8"}, "--font-encoding: bad value 'utf8'"},
        {{"--tv", "secam"}, "--tv: bad value 'secam'"},
        {{"--arena-mb", "0"}, "--arena-mb: bad value '0'"},
        {{"--arena-mb", "-1"}, "--arena-mb: bad value '-1'"},
        {{"--arena-mb", "nan"}, "--arena-mb: bad value 'nan'"},
        {{"--arena-mb", "inf"}, "--arena-mb: bad value 'inf'"},
        {{"--arena-mb", "5000"}, "--arena-mb: bad value '5000'"},
        {{"--arena-mb", "1e999"}, "--arena-mb: bad value '1e999'"},
        {{"--disc", "/no/such/folder"}, "--disc: '/no/such/folder' is not a folder"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"--frames=5"}, "unknown option '--frames=5'"},
        {{"extra"}, "unknown option 'extra'"},
        {{"--input", "/no/such/script"}, "--input: /no/such/script: cannot open"},
        {{"--drive", "/no/such/script"}, "--drive: /no/such/script: cannot open"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, &error)) << c.message;
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
    }
}

TEST_F(CommandLineTest, HelpReturnsFalseWithoutAnError) {
    // Starts non-empty so that the check below proves the parser cleared it. False with an empty
    // error is how a caller tells a request for help from a mistake.
    std::string error = "x";
    EXPECT_FALSE(parse({"--frames", "3", "--help"}, &error));
    EXPECT_TRUE(error.empty());
    EXPECT_NE(std::string(hostUsage()).find("--drive FILE"), std::string::npos);
}

TEST_F(CommandLineTest, ScriptsLoadWithTheCommandLineAndReportTheirLine) {
    // The input script is good and the drive script fails on its second line, so the error must
    // name the right option, file and line.
    std::string input = writeTemp("4 pad0 buttons=B\n");
    std::string drive = writeTemp("read 1 retry 2\nread 2 sideways\n");
    std::string error;
    EXPECT_FALSE(parse({"--input", input, "--drive", drive}, &error));
    EXPECT_EQ(error, "--drive: " + drive + ":2: unknown drive state 'sideways' "
                     "(no-disc, cover-open, wrong-disc, retry or fatal)");

    std::string badInput = writeTemp("4 pad9 buttons=B\n");
    EXPECT_FALSE(parse({"--input", badInput}, &error));
    EXPECT_EQ(error.rfind("--input: " + badInput + ":1: unknown target 'pad9'", 0), 0u) << error;

    EXPECT_TRUE(parse({"--input", input}, &error)) << error;
    EXPECT_TRUE(inputScriptActive());
    // Each parse starts from the defaults: the script goes with the option.
    EXPECT_TRUE(parse({}, &error));
    EXPECT_FALSE(inputScriptActive());
    for (const std::string& p : {input, drive, badInput}) remove(p.c_str());
}

TEST_F(CommandLineTest, EnvironmentDefaults) {
    const char* oldCi = getenv("CI");
    const char* oldXdg = getenv("XDG_DATA_HOME");
    const char* oldDisplay = getenv("DISPLAY");
    // Copied at once, because setenv and unsetenv may invalidate what getenv returned. The old
    // pointers serve afterwards only to tell unset from set.
    std::string savedCi = oldCi ? oldCi : "", savedXdg = oldXdg ? oldXdg : "",
                savedDisplay = oldDisplay ? oldDisplay : "";
    std::string error;

    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("DISPLAY", ":0", 1);
    // CI alone forces headless, so it must be out of the way before the display can decide.
    unsetenv("CI");
    ASSERT_TRUE(parse({}, &error));
    EXPECT_EQ(hostOptions().cardA, "/data/home/quillor/card-a");
    EXPECT_EQ(hostOptions().cardB, "/data/home/quillor/card-b");
    EXPECT_FALSE(hostOptions().headless);
    setenv("CI", "true", 1);
    ASSERT_TRUE(parse({}, &error));
    EXPECT_TRUE(hostOptions().headless);
    unsetenv("CI");
    unsetenv("DISPLAY");
    // Left as the machine has it, so the expected result is worked out from it: without DISPLAY, a
    // non-empty WAYLAND_DISPLAY still means a window.
    const char* wayland = getenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(parse({}, &error));
    EXPECT_EQ(hostOptions().headless, !(wayland && *wayland));
    unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(parse({}, &error));
    EXPECT_NE(hostOptions().cardA.find("/.local/share/quillor/card-a"), std::string::npos);

    // A variable that was unset is removed again, not set to an empty string, which getenv would
    // report as present.
    auto put = [](const char* name, const char* old, const std::string& value) {
        if (old) setenv(name, value.c_str(), 1);
        else unsetenv(name);
    };
    put("CI", oldCi, savedCi);
    put("XDG_DATA_HOME", oldXdg, savedXdg);
    put("DISPLAY", oldDisplay, savedDisplay);
}

// --- poll points -------------------------------------------------------------

int runCount = 0;
// Starts TRUE, so a FALSE afterwards can only come from a callback that ran with interrupts off.
BOOL enabledInside = TRUE;
void countRun(void*) {
    ++runCount;
    // OSDisableInterrupts returns the previous state, which makes it a way to read the mask; the
    // next line puts that state back.
    enabledInside = OSDisableInterrupts();
    OSRestoreInterrupts(enabledInside);
}
// Counts itself and leaves countRun to add the second count, so the total shows which poll ran
// what.
void queueAnother(void*) {
    ++runCount;
    hostQueueCallback(countRun, nullptr);
}

TEST(PollPoint, QueuedCallbacksRunOnceWithInterruptsMasked) {
    runCount = 0;
    hostQueueCallback(countRun, nullptr);
    BOOL level = OSDisableInterrupts();
    hostPoll();
    EXPECT_EQ(runCount, 0) << "ran while interrupts were disabled";
    OSRestoreInterrupts(level);
    hostPoll();
    EXPECT_EQ(runCount, 1);
    EXPECT_FALSE(enabledInside) << "a callback runs as an interrupt handler";
    // A further poll must find nothing: a callback leaves the queue when it runs.
    hostPoll();
    EXPECT_EQ(runCount, 1);

    // A callback queued by a callback waits for the next poll point.
    runCount = 0;
    hostQueueCallback(queueAnother, nullptr);
    hostPoll();
    EXPECT_EQ(runCount, 1);
    hostPoll();
    EXPECT_EQ(runCount, 2);
}

// Each call returns the state before it, so every line checks what the line above left behind.
// Restoring sets the saved state and does not count levels: after two disables, one restore with
// TRUE turns interrupts on. The sequence ends enabled, as it began.
TEST(PollPoint, InterruptMasksNest) {
    ASSERT_EQ(OSEnableInterrupts(), TRUE);  // enabled outside every test
    EXPECT_EQ(OSDisableInterrupts(), TRUE);
    EXPECT_EQ(OSDisableInterrupts(), FALSE);
    EXPECT_EQ(OSRestoreInterrupts(FALSE), FALSE);  // inner restore keeps them off
    EXPECT_EQ(OSRestoreInterrupts(TRUE), FALSE);
    EXPECT_EQ(OSDisableInterrupts(), TRUE);
    EXPECT_EQ(OSEnableInterrupts(), FALSE);
    EXPECT_EQ(OSRestoreInterrupts(TRUE), TRUE);
}

TEST(HostScope, GameHeapOnlyOnTheMainThreadOutsideScopes) {
    OSInit();
    EXPECT_TRUE(hostGameHeapAllowed());
    {
        HostScope outer;
        EXPECT_FALSE(hostGameHeapAllowed());
        {
            HostScope inner;
            EXPECT_FALSE(hostGameHeapAllowed());
        }
        // Leaving the inner scope must not allow the heap again while the outer one is open.
        EXPECT_FALSE(hostGameHeapAllowed());
    }
    EXPECT_TRUE(hostGameHeapAllowed());
    // Starts true so that only the thread can make it false; join makes the read below safe from a
    // race.
    bool onOtherThread = true;
    std::thread t([&] { onOtherThread = hostGameHeapAllowed(); });
    t.join();
    EXPECT_FALSE(onOtherThread);
}

// --- exit paths --------------------------------------------------------------

void firstHandler() { fputs("first handler\n", stderr); }
// Registered second and expected first: handlers run in reverse order. They write to stderr
// because that is the stream EXPECT_EXIT matches.
void secondHandler() { fputs("second handler\n", stderr); }

// EXPECT_EXIT runs its statement in a child process, so neither the exit nor the registered
// handlers touch the test run. The status is 10 for a restart with FALSE as last argument, and 11
// for a hot reset or for a restart with TRUE, though that one still prints kind=0.
TEST(HostExit, ResetsExitWithTheirStatusAfterTheHandlers) {
    EXPECT_EXIT(
        {
            hostAtExit(firstHandler);
            hostAtExit(secondHandler);
            OSResetSystem(OS_RESET_RESTART, 0, FALSE);
        },
        testing::ExitedWithCode(10), "RESET kind=0\nsecond handler\nfirst handler\n");
    EXPECT_EXIT(OSResetSystem(OS_RESET_HOTRESET, 0, FALSE), testing::ExitedWithCode(11), "RESET kind=1\n");
    EXPECT_EXIT(OSResetSystem(OS_RESET_RESTART, 0, TRUE), testing::ExitedWithCode(11), "RESET kind=0\n");
}

// The limit counts from the frames already presented: with 7 shown it becomes 9, the first call
// makes 8 and returns, the second makes 9 and exits inside the call. If it returned, the extra
// text would break the match at "$" and the status would be 1.
TEST(HostExit, FrameLimitExitsWithZero) {
    EXPECT_EXIT(
        {
            hostOptions().frames = static_cast<long>(hostPresentedFrameCount()) + 2;
            hostFramePresented(nullptr);
            fputs("one frame shown\n", stderr);
            hostFramePresented(nullptr);
            fputs("still running\n", stderr);
            exit(1);
        },
        testing::ExitedWithCode(0), "one frame shown\n$");
}

}  // namespace
