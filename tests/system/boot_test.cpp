// End to end: build/quillor boots headless through the start-up order into
// the front end, stops at the frame limit, resets from the reset button and
// reports a fatal error when the arena is too small.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace {

struct RunResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string err;
};

std::string tempPath(const char* what) {
    const char* dir = getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/quillor-e2e-" + what + "-XXXXXX";
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd >= 0) close(fd);
    return buffer.data();
}

std::string writeTemp(const char* what, const std::string& text) {
    const std::string path = tempPath(what);
    std::ofstream(path) << text;
    return path;
}

// Runs the game with the given options (each one word) in a scratch data
// folder of its own; standard error goes to a temp file.
RunResult runQuillor(const std::vector<std::string>& options) {
    std::string args;
    for (const std::string& o : options) args += (args.empty() ? "" : " ") + o;
    const std::string errPath = tempPath("stderr");
    const GameRun run = runHeadlessGame(args, errPath);
    unlink(errPath.c_str());
    RunResult result;
    result.exitCode = run.status;
    result.err = run.err;
    return result;
}

TEST(EndToEnd, StopsWithStatusZeroAtTheFrameLimit) {
    const RunResult r = runQuillor({"--frames", "5"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("RESET"), std::string::npos) << r.err;
}

TEST(EndToEnd, BootsThroughTheStartUpOrderIntoTheFrontEnd) {
    // The legal notice takes three seconds (about 90 frames) before the front end.
    const RunResult r = runQuillor({"--frames", "150", "--debug-output", "--language", "fr"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The root announces every start-up step as it begins, in this order,
    // and the front end last.
    const std::vector<std::string> order = {
        "OSInit",                "DVDInit",              "VIInit",
        "CARDInit",              "setupScreen",          "srand",
        "OSSetResetCallback",    "assumeGtfoIsBadDisk",  "initScratchMemory",
        "initStreams",           "initTexture",          "CMini3D::init",
        "init2d",                "initControls",         "CMini3D::setAcceleration",
        "displayLicenseMessage", "CPod::init",           "initInt",
        "addGetFileInfoHook",    "initMessage",          "initUIColors",
        "initAsyncIO",           "initFonts",            "initSkeletalSystem",
        "CSound::init",          "CGame::init",          "CVorakMission::init",
        "CVcr::init",            "resetEffectCache",     "addPackageLoadHandler",
        "CGame::installController", "CGore::init",       "CPortalSet::init",
        "vorakMenu",
    };
    std::vector<std::string> steps;
    const std::string prefix = "start-up: ";
    for (size_t at = r.err.find(prefix); at != std::string::npos; at = r.err.find(prefix, at + 1)) {
        if (at > 0 && r.err[at - 1] != '\n') continue;  // only at the start of a line
        const size_t end = r.err.find('\n', at);
        steps.push_back(r.err.substr(at + prefix.size(), end - at - prefix.size()));
    }
    EXPECT_EQ(steps, order) << r.err;
    // The pods are mounted by their own step, after the legal notice.
    const size_t mounting = r.err.find("POD: Mounting ");
    ASSERT_NE(mounting, std::string::npos) << r.err;
    EXPECT_GT(mounting, r.err.find("start-up: CPod::init\n"));
    EXPECT_LT(mounting, r.err.find("start-up: initInt\n"));
    // The French console mounts the French pods.
    EXPECT_NE(r.err.find("POD: Mounting 'VIZFRPKG.POD'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("GTFO"), std::string::npos) << r.err;
}

TEST(EndToEnd, TheResetButtonRestartsOnRelease) {
    const std::string input = writeTemp("input", "# press at frame 10, release at 14\n10 reset down\n14 reset up\n");
    const RunResult r = runQuillor({"--frames", "200", "--input", input});
    EXPECT_EQ(r.exitCode, 10) << r.err;
    EXPECT_NE(r.err.find("RESET kind=0\n"), std::string::npos) << r.err;
    unlink(input.c_str());
}

TEST(EndToEnd, WithoutADiscTheResetGoesBackToTheConsoleMenu) {
    const std::string input = writeTemp("input", "10 reset down\n14 reset up\n");
    const std::string drive = writeTemp("drive", "always no-disc\n");
    const RunResult r = runQuillor({"--frames", "200", "--input", input, "--drive", drive});
    EXPECT_EQ(r.exitCode, 11) << r.err;
    EXPECT_NE(r.err.find("RESET kind=1\n"), std::string::npos) << r.err;
    unlink(input.c_str());
    unlink(drive.c_str());
}

TEST(EndToEnd, AnArenaTooSmallForStartUpEndsInTheFatalReport) {
    const RunResult r = runQuillor({"--frames", "200", "--arena-mb", "0.25"});
    EXPECT_EQ(r.exitCode, 10) << r.err;
    // The first service to run out reports: its message, then the bare
    // source-file name (no folder, no extension) and line.
    const size_t report = r.err.find("\n*****\nGTFO:\n*****\n");
    ASSERT_NE(report, std::string::npos) << r.err;
    const size_t file = r.err.find("\n\nFile: ", report);
    ASSERT_NE(file, std::string::npos) << r.err;
    const std::string where = r.err.substr(file + 9, r.err.find('\n', file + 9) - (file + 9));
    EXPECT_TRUE(std::regex_match(where, std::regex("[A-Za-z0-9_]+ line [0-9]+"))) << where;
    const size_t reset = r.err.find("RESET kind=0\n");
    ASSERT_NE(reset, std::string::npos) << r.err;
    EXPECT_LT(report, reset);
}

}  // namespace
