// End to end: build/quillor, headless, on the demo disc with recorded input
// (tests/frontend/menu/pause_run.txt). START pauses the first area: the
// game's sounds stop (the set's wind loop, 150 Hz) and the world stands on
// the pause page, while the level's streamed ambient music plays on over it
// (the pause holds effects and dialogue, not the music); START resumes and
// the wind is heard again. The map button
// opens the map page, whose opening sound (1320 Hz) is heard while the world
// stands behind it (the page stays still but for its map's picture, where
// the hero's marker pulses), and the map button again closes it with its closing
// sound (990 Hz), after which the world moves on. Two runs present the same
// frames and sound, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 1200;
constexpr int kPauseFrame = 300, kResumeFrame = 500, kMapOpenFrame = 700, kMapCloseFrame = 900;
constexpr double kWindHz = 150.0, kMapOpenHz = 1320.0, kMapCloseHz = 990.0;
// The notes of the demo mission's ambient music ("music_AMB_L02", a loop of
// twelve seconds).
constexpr double kAmbientNotesHz[] = {196.0, 220.0, 247.0, 262.0, 294.0, 330.0};

class PauseEndToEnd : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-pause-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char* d : {"/a", "/b"}) fs::create_directories(dir + d);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string frame(const char* run, int f) const { return readWholeFile(menuprefix::frameFile(dir + run, f)); }
    // A presented frame (640 x 480) with the map page's picture, where the
    // hero's marker pulses, painted black; empty when it cannot be read.
    std::vector<unsigned char> pageAroundTheMap(int f) const {
        constexpr unsigned kLeft = 196, kRight = 484, kTop = 56, kBottom = 326;
        std::vector<unsigned char> rgb;
        unsigned w = 0, h = 0;
        if (!readPngRgb(menuprefix::frameFile(dir + "/a", f), &rgb, &w, &h) || w != 640 || h != 480) return {};
        for (unsigned y = kTop; y < kBottom; ++y)
            std::fill(rgb.begin() + (y * w + kLeft) * 3, rgb.begin() + (y * w + kRight) * 3, 0);
        return rgb;
    }
};

TEST_F(PauseEndToEnd, StartPausesAndResumesAndTheMapButtonOpensAndClosesTheMap) {
    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/frontend/menu/pause_run.txt";
    const std::string args =
        "--disc " + std::string(QUILLOR_BINARY_DIR) + "/disc " + menuprefix::runOptions(kFrames, input, dir);
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return runHeadlessGame(args + " --audio-out " + dir + "/b.wav --dump-frames " + dir + "/b", dir + "/b-err.txt");
    });
    const GameRun a = runHeadlessGame(args + " --audio-out " + dir + "/a.wav --dump-frames " + dir + "/a", dir + "/a-err.txt");
    const GameRun b = second.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;

    const std::vector<s16> left = readWavLeft(dir + "/a.wav");
    ASSERT_FALSE(left.empty());
    auto tone = [&](int f, double hz, double seconds) { return toneAtFrame(left, kFrames, f, hz, seconds); };
    const double windBefore = tone(kPauseFrame - 100, kWindHz, 1.0);
    EXPECT_GT(windBefore, 1000.0);
    EXPECT_LT(tone(kPauseFrame + 50, kWindHz, 3.0), windBefore * 0.02);
    EXPECT_GT(tone(kResumeFrame + 50, kWindHz, 1.0), windBefore * 0.5);
    // The ambient music over six seconds (half its loop) before and during
    // the pause: its loudest note is heard at much the same level in both.
    auto loudestNote = [&](int f) {
        double most = 0.0;
        for (double hz : kAmbientNotesHz) most = std::max(most, tone(f, hz, 6.0));
        return most;
    };
    const double musicBefore = loudestNote(kPauseFrame - 190);
    EXPECT_GT(musicBefore, 1000.0);
    EXPECT_GT(loudestNote(kPauseFrame + 10), musicBefore * 0.3);
    // The map page: its sounds, and the world standing behind it.
    const double opening = tone(kMapOpenFrame + 3, kMapOpenHz, 0.3);
    EXPECT_GT(opening, 1000.0);
    EXPECT_GT(opening, 5.0 * tone(kMapOpenFrame - 60, kMapOpenHz, 0.3));
    EXPECT_GT(tone(kMapCloseFrame + 3, kMapCloseHz, 0.3), 1000.0);
    // Closing does not open it again.
    EXPECT_LT(tone(kMapCloseFrame + 3, kMapOpenHz, 0.3), 0.2 * opening);
    const std::vector<unsigned char> standing = pageAroundTheMap(kMapOpenFrame + 20);
    ASSERT_FALSE(standing.empty());
    EXPECT_TRUE(pageAroundTheMap(kMapCloseFrame - 20) == standing);
    EXPECT_FALSE(frame("/a", kMapCloseFrame + 60) == frame("/a", kMapCloseFrame + 120));

    EXPECT_EQ(differenceBetweenRuns(dir + "/a", dir + "/b", kFrames, dir + "/a.wav", dir + "/b.wav"), "");
}

}  // namespace
