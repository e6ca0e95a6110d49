// The fatal report and the debug output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/dvd.h"
#include "platform/host.h"
#include "runtime/gtfo.h"
#include "runtime/placeholders.h"

namespace {

// Exercises the debug output and the fatal report, which prints a message with its source file and
// line, draws a screen text and ends the process. Because a report does not return, each one runs
// in a child process: EXPECT_EXIT matches a pattern in what the child printed, and runChild
// returns the whole text where a test must count or rule out strings. The fixture clears the
// report's global flags before each test and restores the host options after it.
struct ChildResult {
    int exitCode;  // -1 when it did not exit normally
    std::string err;
};

// Runs body in a child process and collects its exit status and standard error.
ChildResult runChild(void (*body)()) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {-1, "pipe failed"};
    // Text still buffered at the fork could be written by both processes.
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 2);
        body();
        // A body that returns gives 0, distinct from the report's 10, and _exit keeps the child
        // from running the test program's exit handlers.
        _exit(0);
    }
    // The read below ends only when no write end is open, so the parent must drop its own.
    close(pipeFds[1]);
    std::string err;
    char buffer[4096];
    // Reading to the end comes before waitpid: a child that fills the pipe would block while the
    // parent waited for it.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, (size_t)n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// Counts matches that do not overlap; part must not be empty, or the search would never move on.
int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class GtfoTest : public testing::Test {
protected:
    void SetUp() override {
        DVDInit();  // a disc in the drive: kind 0 resets
        saved = hostOptions();
        gtfoCalled = 0;
        assumeGtfoIsBadDisk = 0;
    }
    void TearDown() override {
        hostOptions() = saved;
        assumeGtfoIsBadDisk = 0;
    }
    HostOptions saved;
};

TEST_F(GtfoTest, ReportsMessageBareFileAndLineThenResets) {
    hostOptions().debugOutput = false;  // the report shows regardless
    EXPECT_EXIT(GTFO("Too many %s: %d", "widgets", 42), testing::ExitedWithCode(10),
                "\n\\*\\*\\*\\*\\*\nGTFO:\n\\*\\*\\*\\*\\*\nToo many widgets: 42\n\nFile: runtime_gtfo_test line "
                "[0-9]+\n\n(.|\n)*RESET kind=0");
}

TEST_F(GtfoTest, BackslashFoldersAreStrippedFromTheSourceName) {
    EXPECT_EXIT(
        {
            gtfoSourceFile = "C:\\src\\engine\\remheap";
            gtfoSourceLine = 77;
            reallyGTFO("out of memory");
        },
        testing::ExitedWithCode(10), "File: remheap line 77\n");
}

TEST_F(GtfoTest, AMessageLongerThanTheBufferIsCutAndStillResets) {
    const std::string longText(10000, 'x');
    // The pattern wants exactly 4095 of the 10000 letters between the heading and the file line.
    EXPECT_EXIT(GTFO("%s", longText.c_str()), testing::ExitedWithCode(10),
                "GTFO:\n\\*\\*\\*\\*\\*\nx{4095}\n\nFile: runtime_gtfo_test line [0-9]+(.|\n)*RESET kind=0");
}

TEST_F(GtfoTest, AFatalErrorDuringTheReportAborts) {
    // Setting the flag by hand makes GTFO act as if a report were already under way.
    EXPECT_EXIT(
        {
            gtfoCalled = 1;
            GTFO("second");
        },
        testing::KilledBySignal(SIGABRT), "");
}

TEST_F(GtfoTest, DuringStartUpTheScreenShowsOnlyTheDiscProblem) {
    const ChildResult child = runChild([] {
        hostOptions().debugOutput = true;  // the placeholder font reports what it draws
        initFonts();
        assumeGtfoIsBadDisk = 1;
        GTFO("Can't open %s", "secret.txt");
    });
    EXPECT_EQ(child.exitCode, 10);
    const std::string shown =
        "centred at 320,240: There's a problem with the disc you're using.\nIt may be dirty or damaged.\n";
    EXPECT_EQ(countOf(child.err, shown), 3) << child.err;
    EXPECT_EQ(countOf(child.err, "FATAL ERROR"), 0) << child.err;
    // The full message still goes to standard error, though the screen shows the disc text.
    EXPECT_NE(child.err.find("GTFO:\n*****\nCan't open secret.txt\n"), std::string::npos);
    EXPECT_NE(child.err.find("RESET kind=0\n"), std::string::npos);
}

TEST_F(GtfoTest, AfterStartUpTheScreenShowsMessageFileAndLine) {
    EXPECT_EXIT(
        {
            hostOptions().debugOutput = true;
            initFonts();
            GTFO("Bad version number : %d", 7);
        },
        testing::ExitedWithCode(10),
        "at 30,240: FATAL ERROR:\nBad version number : 7\nruntime_gtfo_test [0-9]+\n");
}

TEST_F(GtfoTest, DebugOutputOnlyWithTheOption) {
    hostOptions().debugOutput = false;
    testing::internal::CaptureStderr();
    debugPrintf("hidden %d\n", 1);
    debugPrint("hidden too\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    hostOptions().debugOutput = true;
    testing::internal::CaptureStderr();
    debugPrintf("shown %d\n", 2);
    debugPrint("shown too\n");
    // Neither call adds anything of its own, so the text must match exactly.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown 2\nshown too\n");
}

}  // namespace
