// End to end: the front end's music on the demo disc is streamed from the
// sound pod while the game runs headless, and the WAV of the audio output
// holds it sample for sample; the same command writes the same WAV. The run
// boots and waits on the title, where the menu music starts once the
// opening movies have played.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/files/DOSIO.h"
#include "runtime/files/pod.h"
#include "runtime/files/stream.h"
#include "tests/support/game_run.h"
#include "tests/support/stream_fixture.h"

namespace fs = std::filesystem;

namespace {

// A run of the game; its exit status.
int runGame(const std::string& args, const std::string& dir) {
    return runHeadlessGame(args, dir + "/stderr.txt").status;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The music as the demo disc's sound pod holds it.
std::vector<uint8_t> menuMusicOnTheDisc() {
    installLookupHooks();
    char reason[kPodErrorTextSize];
    EXPECT_EQ(gPod->mountPodVolume("VIZSOUND.POD", reason), 1) << reason;
    std::vector<uint8_t> bytes;
    int length = dosFileLength("sound", "temp_music_ambient1.gca");
    CInStreamFile in;
    if (length > 0 && in.open("sound", "temp_music_ambient1.gca", FILE_MODE_BINARY)) {
        bytes.resize(size_t(length));
        bytes.resize(size_t(in.read(bytes.data(), length)));
    }
    gPod->unmountPodVolume("VIZSOUND.POD");
    return bytes;
}

TEST(StreamEndToEnd, TheMenuMusicStreamsFromTheDiscIntoTheWav) {
    char pattern[] = "/tmp/quillor-stream-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string disc = std::string(QUILLOR_BINARY_DIR) + "/disc";
    // The title comes at frame 227 (after the movies, which present frames
    // at their own pace); from there a frame lasts two fields. The run ends
    // within the title's 30 seconds before the attract movie.
    constexpr int kFrames = 900, kTitleFrame = 227;
    const std::string frames = " --frames " + std::to_string(kFrames);
    ASSERT_EQ(runGame("--disc " + disc + frames + " --audio-out " + dir + "/a.wav", dir), 0);
    ASSERT_EQ(runGame("--disc " + disc + frames + " --audio-out " + dir + "/b.wav", dir), 0);
    EXPECT_TRUE(fileBytes(dir + "/a.wav") == fileBytes(dir + "/b.wav"));

    std::vector<uint8_t> gca = menuMusicOnTheDisc();
    ASSERT_GT(gca.size(), 64u);
    std::vector<s16> src = decodeGca(gca);
    ASSERT_EQ(src.size(), 384048u);  // twelve seconds in whole 14-sample frames
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    EXPECT_EQ(rate, 48000u);
    Heard heard = heardAt32k(left);
    // Looked for from the title on (the movies' own sound comes before it).
    const long title = long(heard.at.size()) - long((kFrames - kTitleFrame) * 2.0 * 32000.0 * 1001.0 / 60000.0);
    long t0 = firstLoud(heard, title, 200);
    ASSERT_GE(t0, 0);
    long s0 = 0;
    while (std::abs(src[size_t(s0)]) <= 200 / 0.4) ++s0;
    Alignment start = alignWithSource(heard, t0 + 3200, t0 + 32000, src, true, t0 - s0, 400);
    // Channel 1 at the menu's 0.201 with the music's own 2.0.
    EXPECT_NEAR(start.gain, 0.402, 0.01);
    // Through the loop of the track (twelve seconds) and five passes of the
    // four-second buffer, each pass slipping by one sample.
    long end = t0 + 20 * 32000;
    ASSERT_LT(end, long(heard.at.size()));
    std::vector<Alignment> windows = followSource(heard, t0 + 3200, end, src, true, start.offset);
    int clean = 0;
    for (const Alignment& w : windows) clean += w.matching > 0.99;
    EXPECT_GE(clean, int(windows.size()) - 5);
    EXPECT_LE(windows.back().offset - start.offset, 5);
    EXPECT_GE(windows.back().offset - start.offset, 0);
    fs::remove_all(dir);
}

}  // namespace
