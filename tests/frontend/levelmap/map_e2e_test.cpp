// End to end: build/quillor, headless, through the real front end into the
// first area on the built demo disc, with recorded input
// (tests/frontend/levelmap/map_walk_run.txt, in mission time). The loading screen shows its picture, "Loading..." and
// its five-step bar (at two steps and at five, against references, with the
// "LOADBAR:" lines of the debug output); the HUD's mini-map in the upper
// right follows the hero on a walk; the map button opens the map page in
// play, with the hero's marker on the cell he cleared. Two runs present the
// same frames and sound, byte for byte. A second run opens the drive's cover
// during the load: the disc-status screen covers the loading screen, and
// once the cover is shut the next step of the bar draws the picture again
// before its text and bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace fs = std::filesystem;

namespace {

// Mission time (tests/support/menu_prefix.h): the loading screen shows its
// picture from about frame 36, its bar's steps from 42, ten frames each; the
// mission plays from about 93.
constexpr int kTwoStepsFrame = 57, kFiveStepsFrame = 87;
// The walk west ends at 1019; the mini-map in the upper right just after.
constexpr int kAfterWalkFrame = 1025;
// The map button at 1053: the page shows from about 1056.
constexpr int kMapPageFrame = 1075;
constexpr int kFrames = 1090;
// The drive's read during the load's fourth step (setting up the actors)
// at which the cover opens, and the polls it stays open.
constexpr int kCoverRead = 300, kCoverPolls = 30;

class MapEndToEnd : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-map-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char* d : {"/a", "/b"}) fs::create_directories(dir + d);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string disc() const { return "--disc " + std::string(QUILLOR_BINARY_DIR) + "/disc "; }
    std::vector<unsigned char> frame(const char* run, int f) const {
        return quarterOfFrame(menuprefix::frameFile(dir + run, f));
    }
    std::vector<unsigned char> fullFrame(const char* run, int f) const {
        std::vector<unsigned char> rgb;
        unsigned w = 0, h = 0;
        if (!readPngRgb(menuprefix::frameFile(dir + run, f), &rgb, &w, &h) || w != 640 || h != 480) rgb.clear();
        return rgb;
    }
    bool matches(const char* run, int f, const char* reference) const {
        std::string why;
        const bool ok = matchesReference(frame(run, f), reference, &why);
        if (!ok) ADD_FAILURE() << "frame " << f << ": " << why;
        return ok;
    }
};

// The length of the loading bar's lit part: the most pixels of its light
// colour (0xDCD2B4) in a row near the screen's foot.
int barLength(const std::vector<unsigned char>& rgb) {
    int best = 0;
    for (int y = 400; y < 440 && !rgb.empty(); ++y) {
        int n = 0;
        for (int x = 0; x < 640; ++x) {
            const unsigned char* p = &rgb[size_t(y * 640 + x) * 3];
            n += std::abs(p[0] - 0xDC) < 24 && std::abs(p[1] - 0xD2) < 24 && std::abs(p[2] - 0xB4) < 24;
        }
        best = std::max(best, n);
    }
    return best;
}

// The count of lines of the debug output that start with `prefix`.
int linesStartingWith(const std::string& text, const std::string& prefix) {
    int n = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        if (text.compare(at, prefix.size(), prefix) == 0) ++n;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}


TEST_F(MapEndToEnd, TheLoadingBarTheMiniMapAfterAWalkAndTheMapPageInPlay) {
    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/frontend/levelmap/map_walk_run.txt";
    const std::string args = disc() + menuprefix::runOptions(kFrames, input, dir);
    GameRun a, b;
    runTwiceSideBySide(args, dir, &a, &b);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;

    // The loading screen: started once, five steps, finished with five.
    EXPECT_EQ(linesStartingWith(a.err, "LOADBAR: Started\n"), 1);
    EXPECT_EQ(linesStartingWith(a.err, "LOADBAR: Updated to "), 5);
    EXPECT_NE(a.err.find("LOADBAR: Updated to 'Loading set geometry' at "), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("LOADBAR: Updated to 'Loading script' at "), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("LOADBAR: Finished, used 5 calls, "), std::string::npos) << a.err;
    EXPECT_LT(a.err.find("LOADBAR: Started"), a.err.find("LOADBAR: Finished"));
    // Its bar at two steps is two fifths of the bar at five.
    const int two = barLength(fullFrame("/a", kTwoStepsFrame)), five = barLength(fullFrame("/a", kFiveStepsFrame));
    EXPECT_GT(five, 400);
    EXPECT_NEAR(double(two) / double(std::max(five, 1)), 0.4, 0.02) << two << " of " << five;
    matches("/a", kTwoStepsFrame, "map_loading_two_steps.png");
    matches("/a", kFiveStepsFrame, "map_loading_five_steps.png");

    // The mini-map after the walk, and the page opened in play.
    matches("/a", kAfterWalkFrame, "map_mini_after_walk.png");
    matches("/a", kMapPageFrame, "map_page_in_play.png");

    EXPECT_EQ(differenceBetweenRuns(dir + "/a", dir + "/b", kFrames, dir + "/a.wav", dir + "/b.wav"), "");
}

// The disc-status screen's blue box in the middle of the screen.
bool showsCoverBox(const std::vector<unsigned char>& rgb) {
    if (rgb.empty()) return false;
    const unsigned char* p = &rgb[size_t(150 * 640 + 320) * 3];
    return p[0] < 20 && p[1] < 20 && p[2] > 100;
}

TEST_F(MapEndToEnd, ACoverOpenedDuringTheLoadIsFollowedByThePictureDrawnAgain) {
    {
        std::ofstream drive(dir + "/drive.txt");
        drive << "read " << kCoverRead << " cover-open " << kCoverPolls << "\n";
    }
    constexpr int kLoadFrames = 160;
    const GameRun cover = runHeadlessGame(disc() + menuprefix::runOptions(kLoadFrames, "", dir) + " --drive " + dir +
                                              "/drive.txt --debug-output --dump-frames " + dir + "/a",
                                          dir + "/a-err.txt");
    ASSERT_EQ(cover.status, 0) << cover.err;
    const std::string& err = cover.err;
    EXPECT_EQ(err.find("GTFO"), std::string::npos) << err;

    // The cover opens during the fourth step and the fifth follows it (the
    // read the drive script names would have to move if this fails).
    const size_t paused = err.find("disc problem: sounds paused\n");
    const size_t fourth = err.find("LOADBAR: Updated to 'Setting up actors'");
    const size_t fifth = err.find("LOADBAR: Updated to 'Loading script'");
    ASSERT_NE(paused, std::string::npos) << err;
    ASSERT_NE(fifth, std::string::npos) << err;
    EXPECT_LT(fourth, paused);
    EXPECT_LT(paused, fifth);
    EXPECT_EQ(linesStartingWith(err, "LOADBAR: Updated to "), 5);
    EXPECT_NE(err.find("LOADBAR: Finished, used 5 calls, "), std::string::npos) << err;
    // The picture is read again for the redraw after the cover-open screen.
    const std::string pictureLine = "TEXTURE: Loading 'loadscreen_01_airlock_port.tex'";
    EXPECT_EQ(linesStartingWith(err, pictureLine), 2) << err;
    EXPECT_GT(err.find(pictureLine, paused), fifth);

    // The frames: the cover's box for about as many frames as polls, then the
    // picture alone, then the last step's text and full bar over the
    // picture, as the load without the cover shows them.
    int firstBox = 0, boxes = 0;
    for (int f = 1; f <= kLoadFrames; ++f)
        if (showsCoverBox(fullFrame("/a", f))) {
            if (!firstBox) firstBox = f;
            ++boxes;
        }
    ASSERT_GT(firstBox, 0) << "no cover-open screen";
    EXPECT_NEAR(boxes, kCoverPolls, 2);
    int lit = 0;
    for (int f = firstBox + boxes; f <= kLoadFrames && !lit; ++f)
        if (barLength(fullFrame("/a", f)) > 0) lit = f;
    ASSERT_GT(lit, 0) << "no bar after the cover-open screen";
    EXPECT_FALSE(showsCoverBox(fullFrame("/a", lit - 1)));
    EXPECT_EQ(barLength(fullFrame("/a", lit - 1)), 0) << "the picture alone before the bar";
    matches("/a", lit + 2, "map_loading_five_steps.png");
}

}  // namespace
