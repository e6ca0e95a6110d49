// The file modules end to end through the game executable: the default pod
// list on a French console without its package pod, and a disc without
// "COMMON.POD".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace fs = std::filesystem;

namespace {

// A copy of the demo disc without the named files.
std::string discWithout(const std::vector<std::string>& missing) {
    char pattern[] = "/tmp/quillor-e2e-XXXXXX";
    std::string root = mkdtemp(pattern) ? pattern : "/tmp/quillor-e2e";
    fs::copy(std::string(QUILLOR_BINARY_DIR) + "/disc", root, fs::copy_options::recursive);
    for (const std::string& m : missing) fs::remove(fs::path(root) / m);
    return root;
}

// A run of the game (its standard error in SCRATCH/stderr.txt).
GameRun runGame(const std::string& args, const std::string& scratch) {
    return runHeadlessGame(args, scratch + "/stderr.txt");
}

// The bright pixels of a dumped frame: their count and bounding box.
struct Ink {
    int count = 0, x1 = 99999, y1 = 99999, x2 = -1, y2 = -1;
};
bool inkOf(const std::string& file, Ink* ink) {
    std::vector<unsigned char> rgb;
    unsigned width = 0, height = 0;
    if (!readPngRgb(file, &rgb, &width, &height)) return false;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const unsigned char* p = &rgb[(y * width + x) * 3];
            if (p[0] > 160 && p[1] > 160 && p[2] > 160) {
                ++ink->count;
                ink->x1 = std::min(ink->x1, (int)x);
                ink->x2 = std::max(ink->x2, (int)x);
                ink->y1 = std::min(ink->y1, (int)y);
                ink->y2 = std::max(ink->y2, (int)y);
            }
        }
    return true;
}

// True when a dumped frame shows the disc-status screen: its dark-blue box.
bool showsDiscStatusBox(const std::string& file) {
    std::vector<unsigned char> rgb;
    unsigned width = 0, height = 0;
    if (!readPngRgb(file, &rgb, &width, &height)) return false;
    const unsigned char* p = &rgb[(120 * width + 80) * 3];
    return p[0] < 40 && p[1] < 40 && p[2] > 90;
}

std::vector<std::string> dumpedFrames(const std::string& dir) {
    std::vector<std::string> dumped;
    for (const auto& e : fs::directory_iterator(dir)) dumped.push_back(e.path().string());
    std::sort(dumped.begin(), dumped.end());
    return dumped;
}

// The "mounted OK" lines of a run, in order.
std::string mountLines(const std::string& err) {
    std::string out;
    for (size_t at = err.find(" mounted OK"); at != std::string::npos; at = err.find(" mounted OK", at + 1)) {
        const size_t start = err.rfind('\'', err.rfind('\'', at - 1) - 1);
        out += err.substr(start, err.find('\n', at) - start) + "\n";
    }
    return out;
}

}  // namespace

TEST(FilesEndToEnd, CoverHeldOpenShowsItsScreenThenTheReadCompletes) {
    const int polls = 12;
    char pattern[] = "/tmp/quillor-cover-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    fs::create_directories(dir + "/plain");
    fs::create_directories(dir + "/cover");
    {
        std::ofstream drive(dir + "/drive.txt");
        drive << "# the cover opens during the first read, for " << polls << " polls\n"
              << "read 1 cover-open " << polls << "\n";
    }
    const std::string frames = menuprefix::runOptions(115, "", dir);
    GameRun plain = runGame("--debug-output " + frames + " --dump-frames " + dir + "/plain", dir);
    GameRun cover =
        runGame("--debug-output " + frames + " --dump-frames " + dir + "/cover --drive " + dir + "/drive.txt", dir);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(cover.status, 0) << cover.err;

    // One frame of the cover-open screen for every poll the cover is open.
    int screens = 0;
    for (const std::string& f : dumpedFrames(dir + "/cover")) screens += showsDiscStatusBox(f);
    EXPECT_NEAR(screens, polls, 1);
    int plainScreens = 0;
    for (const std::string& f : dumpedFrames(dir + "/plain")) plainScreens += showsDiscStatusBox(f);
    EXPECT_EQ(plainScreens, 0);

    // The sounds pause once when the problem starts and resume once when it
    // ends, as the program's own wiring notes in the debug output.
    const std::string pausedLine = "disc problem: sounds paused\n";
    const std::string resumedLine = "disc problem over: sounds resumed\n";
    auto count = [](const std::string& text, const std::string& line) {
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(cover.err, pausedLine), 1) << cover.err;
    EXPECT_EQ(count(cover.err, resumedLine), 1) << cover.err;
    EXPECT_LT(cover.err.find(pausedLine), cover.err.find(resumedLine));
    EXPECT_EQ(plain.err.find("disc problem"), std::string::npos);

    // The load then completes as it does with the cover shut: the same pods
    // with the same files.
    EXPECT_FALSE(mountLines(plain.err).empty());
    EXPECT_EQ(mountLines(cover.err), mountLines(plain.err));
    fs::remove_all(dir);
}

TEST(FilesEndToEnd, FrenchConsoleWithoutFrenchPackagePod) {
    std::string disc = discWithout({"VIZFRPKG.POD"});
    GameRun r = runGame("--debug-output --language fr " + menuprefix::runOptions(400, "", disc) + " --disc " + disc, disc);
    EXPECT_NE(r.err.find("WARNING: Can't mount VIZFRPKG.POD.  Trying English version\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("'VIZENPKG.POD' mounted OK"), std::string::npos);
    EXPECT_EQ(r.err.find("Can't mount VIZENPKG.POD"), std::string::npos);
    EXPECT_NE(r.err.find("'COMMON.POD' mounted OK"), std::string::npos);
    fs::remove_all(disc);
}

TEST(FilesEndToEnd, MissingCommonPodShowsTheDiscProblemAndResets) {
    std::string disc = discWithout({"COMMON.POD"});
    std::string frames = disc + "/frames";
    fs::create_directories(frames);
    // The start-up stops before the front end: no menu prefix.
    GameRun r = runGame("--debug-output --dump-frames " + frames + " --disc " + disc, disc);
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_NE(r.err.find("Can't mount COMMON.POD: File not found"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("RESET kind=0"), std::string::npos);
    std::vector<std::string> dumped;
    for (const auto& e : fs::directory_iterator(frames)) dumped.push_back(e.path().string());
    std::sort(dumped.begin(), dumped.end());
    ASSERT_GE(dumped.size(), 3u);
    // The last frames with text on them are the three of the fatal report,
    // at the very end (the reset may still present a blank frame or two):
    // the disc-problem text, centred on the screen.
    std::vector<size_t> inked;
    std::vector<Ink> inks(dumped.size());
    for (size_t i = 0; i < dumped.size(); ++i) {
        ASSERT_TRUE(inkOf(dumped[i], &inks[i])) << dumped[i];
        if (inks[i].count > 200) inked.push_back(i);
    }
    ASSERT_GE(inked.size(), 3u);
    EXPECT_GE(inked[inked.size() - 3] + 6, dumped.size());
    for (size_t k = inked.size() - 3; k < inked.size(); ++k) {
        const Ink& ink = inks[inked[k]];
        SCOPED_TRACE(dumped[inked[k]]);
        EXPECT_NEAR((ink.x1 + ink.x2) / 2.0, 320, 40);
        EXPECT_NEAR((ink.y1 + ink.y2) / 2.0, 240, 60);
    }
    fs::remove_all(disc);
}
