// Movie playback end to end: the demo disc's opening movie played through
// playVideo with every drawn frame checked against the writer's picture and
// the sound checked in the --audio-out WAV; skipping by the pad buttons; a
// missing movie; damaged movies failing with the player's fatal reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


#include "platform/audio/ai.h"
#include "platform/audio/audio_out.h"
#include "platform/host/drive_script.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/gx.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/os/byteorder.h"
#include "platform/os/os.h"
#include "platform/thp/thp.h"
#include "platform/vi/vi.h"
#include "runtime/movie/movie.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/console.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/input/controls.h"
#include "tools/lib/thpwriter.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/png_frame.h"

namespace fs = std::filesystem;

namespace {

// How data/disc.cmake makes video/LOGO.thp.
constexpr u32 kLogoFrames = 30, kLogoSeed = 0, kLogoWidth = 320, kLogoHeight = 240;
constexpr float kLogoRate = 29.97f;
constexpr double kLogoTone = 440.0;
constexpr s16 kLogoAmplitude = 8000;

struct DrawnFrame {
    s32 number;
    std::vector<u8> rgb;
    u32 width, height, drawWidth, drawHeight;
    s32 x, y;
};
std::vector<DrawnFrame> drawnFrames;

void captureDraw(const GXRenderModeObj*, const u8* rgb, u32 width, u32 height, s32 x, s32 y, u32 dw, u32 dh) {
    DrawnFrame f;
    f.number = THPSimpleGetCurrentFrame();
    f.rgb.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
    f.width = width;
    f.height = height;
    f.x = x;
    f.y = y;
    f.drawWidth = dw;
    f.drawHeight = dh;
    drawnFrames.push_back(std::move(f));
}

double meanAbsDiff(const std::vector<u8>& a, const std::vector<u8>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

std::vector<s16> readWavSamples(const std::string& path, u32* rate, u16* channels) {
    std::vector<s16> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    std::vector<u8> b;
    u8 buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    fclose(f);
    if (b.size() < 44 || memcmp(b.data(), "RIFF", 4) != 0) return out;
    *channels = byteorder::readLE16(&b[22]);
    *rate = byteorder::readLE32(&b[24]);
    for (size_t i = 44; i + 1 < b.size(); i += 2) out.push_back(static_cast<s16>(byteorder::readLE16(&b[i])));
    return out;
}

// The sound device's close and reopen around a movie, as a recording fake:
// the close hands out device 7, and every reopen records the device it got.
struct SoundDeviceCalls {
    int closes = 0;
    std::vector<int> reopened;
};
SoundDeviceCalls soundDevice;

class MovieTest : public testing::Test {
protected:
    static void SetUpTestSuite() { OSInit(); }  // the player's memory comes from the game heap
    void SetUp() override {
        // The renderer on the GX back end, as the game starts it: its
        // presentation paces the movie at the retraces.
        savedApiMode = APImode;
        if (!CMini3D::tempVertexBuffer) CMini3D::init();
        ASSERT_EQ(CMini3D::setAcceleration(), 1);
        drawnFrames.clear();
        THPHostSetDrawFunction(captureDraw);
        soundDevice = SoundDeviceCalls();
        SRuntimeImports fake = runtimeImports();
        fake.closeSoundDevice = [] {
            ++soundDevice.closes;
            return 7;
        };
        fake.openSoundDevice = [](int device) { soundDevice.reopened.push_back(device); };
        setRuntimeImports(fake);
        inputScriptClear();
        driveScriptClear();
        initControls();
        savedDisc = hostOptions().discDir;
        DVDInit();
    }
    void TearDown() override {
        APImode = savedApiMode;
        THPHostSetDrawFunction(nullptr);
        inputScriptClear();
        driveScriptClear();
        if (!root.empty()) {
            hostOptions().discDir = savedDisc;
            DVDInit();
            fs::remove_all(root);
        }
    }
    // A disc of our own holding the given movie as video/TEST.thp.
    void useDisc(const std::vector<u8>& movie) {
        char name[] = "/tmp/quillor-movie-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        fs::create_directories(root + "/video");
        std::ofstream out(root + "/video/TEST.thp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
        out.close();
        hostOptions().discDir = root;
        DVDInit();
    }
    // Presses from the given presented frame on, counted from now.
    void pressLater(int port, const char* buttons, u64 framesFromNow) {
        std::string text = std::to_string(hostPresentedFrameCount() + framesFromNow) + " pad" +
                           std::to_string(port) + " buttons=" + buttons + "\n";
        std::string error;
        ASSERT_TRUE(inputScriptParse(text, &error)) << error;
    }
    std::string root, savedDisc;
    ScopedImports<SRuntimeImports, runtimeImports, setRuntimeImports> imports_;
    int savedApiMode = 0;
};

std::vector<u8> smallMovie(u32 frames) {
    ThpMovieSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.numFrames = frames;
    std::vector<s16> audio = thpTone(1000.0, 48000, 2, thpAudioFramesBefore(frames, 48000, spec.frameRate), 8000);
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(thpBuildMovie(spec, [&](u32 i, std::vector<u8>& rgb) { thpTestPattern(1, i, 64, 48, rgb); },
                              audio, &bytes, &error));
    return bytes;
}

TEST_F(MovieTest, DemoMoviePlaysEveryFrameAndItsTone) {
    std::string wav = "/tmp/quillor-movie-" + std::to_string(getpid()) + ".wav";
    ASSERT_TRUE(audioOutOpenFile(wav.c_str()));
    u64 presentedBefore = hostPresentedFrameCount();
    ASSERT_EQ(playVideo("video\\LOGO"), 1);
    ASSERT_TRUE(audioOutCloseFile());

    // Every frame in order, each close to the writer's picture, full screen.
    ASSERT_GE(drawnFrames.size(), kLogoFrames);
    s32 expectedNext = 0;
    std::vector<u8> source;
    for (const DrawnFrame& f : drawnFrames) {
        ASSERT_TRUE(f.number == expectedNext || f.number == expectedNext - 1) << f.number;
        expectedNext = f.number + 1;
        ASSERT_EQ(f.width, kLogoWidth);
        ASSERT_EQ(f.height, kLogoHeight);
        EXPECT_EQ(f.x, 0);
        EXPECT_EQ(f.y, 0);
        EXPECT_EQ(f.drawWidth, getGCRenderModeObj()->fbWidth);
        EXPECT_EQ(f.drawHeight, getGCRenderModeObj()->efbHeight);
        thpTestPattern(kLogoSeed, static_cast<u32>(f.number), kLogoWidth, kLogoHeight, source);
        EXPECT_LT(meanAbsDiff(f.rgb, source), 4.0) << "frame " << f.number;
    }
    EXPECT_EQ(drawnFrames.back().number, static_cast<s32>(kLogoFrames - 1));
    // One presentation per loop pass and two blank frames after.
    EXPECT_GE(hostPresentedFrameCount() - presentedBefore, kLogoFrames + 2);

    // The sound device was closed once and the same device opened again; the
    // audio DMA is off.
    EXPECT_EQ(soundDevice.closes, 1);
    EXPECT_EQ(soundDevice.reopened, std::vector<int>{7});
    EXPECT_FALSE(AIGetDMAEnableFlag());

    // The WAV holds the movie's tone sample for sample after the silence
    // before the sound starts, up to the last frames cut off at the end.
    u32 rate = 0;
    u16 channels = 0;
    std::vector<s16> out = readWavSamples(wav, &rate, &channels);
    remove(wav.c_str());
    EXPECT_EQ(rate, 48000u);
    EXPECT_EQ(channels, 2);
    size_t start = 0;
    while (start < out.size() && out[start] == 0) ++start;
    ASSERT_LT(start, out.size());
    ASSERT_EQ(start % 2, 0u);
    const u32 total = thpAudioFramesBefore(kLogoFrames, 48000, kLogoRate);
    std::vector<s16> tone = thpTone(kLogoTone, 48000, 2, total, kLogoAmplitude);
    // The tone's first frame is 0, so the first sound heard is its second frame.
    size_t played = (out.size() - start) / 2;
    ASSERT_GE(played + 3 * 1602, total) << "sound was cut short";
    size_t compare = std::min<size_t>(played, total - 1);
    size_t matching = 0;
    while (matching < compare && out[start + 2 * matching] == tone[2 * (matching + 1)] &&
           out[start + 2 * matching + 1] == tone[2 * (matching + 1) + 1])
        ++matching;
    EXPECT_GE(matching + 3 * 1602, static_cast<size_t>(total)) << "sound differs at frame " << matching;
    // And the pitch, from the zero crossings of what matched.
    int crossings = 0, first = -1, last = -1;
    for (size_t i = 1; i < matching; ++i) {
        if (out[start + 2 * (i - 1)] < 0 && out[start + 2 * i] >= 0) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    ASSERT_GT(crossings, 10);
    EXPECT_NEAR((crossings - 1) * 48000.0 / (last - first), kLogoTone, 2.0);
}

// The picture of a dumped 640 x 480 frame (the external frame buffer of the
// render mode, centred on the screen), averaged down to 320 x 240 RGB bytes.
bool readPicture(const std::string& path, const GXRenderModeObj& m, std::vector<u8>* rgb) {
    std::vector<unsigned char> full;
    unsigned width = 0, height = 0;
    if (!readPngRgb(path, &full, &width, &height)) return false;
    if (width != 640 || height != 480 || m.xfbHeight < 240 || m.xfbHeight > 480) return false;
    const u32 top = (480 - m.xfbHeight) / 2, lines = m.xfbHeight;
    rgb->assign(320 * 240 * 3, 0);
    for (u32 y = 0; y < 240; ++y) {
        u32 y0 = top + y * lines / 240, y1 = top + (y + 1) * lines / 240;
        for (u32 x = 0; x < 320; ++x) {
            u32 x0 = 2 * x, x1 = 2 * x + 2;
            for (u32 c = 0; c < 3; ++c) {
                u32 sum = 0;
                for (u32 sy = y0; sy < y1; ++sy)
                    for (u32 sx = x0; sx < x1; ++sx) sum += full[(sy * 640 + sx) * 3 + c];
                u32 n = (y1 - y0) * (x1 - x0);
                (*rgb)[(y * 320 + x) * 3 + c] = static_cast<u8>((sum + n / 2) / n);
            }
        }
    }
    return true;
}

TEST_F(MovieTest, FramesReachTheScreenThroughGX) {
    // The stand-in's own drawing, and every presented frame dumped.
    THPHostSetDrawFunction(nullptr);
    char name[] = "/tmp/quillor-movie-frames-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string dir = name;
    std::string savedDump = hostOptions().dumpFramesDir;
    hostOptions().dumpFramesDir = dir;
    ASSERT_EQ(playVideo("video\\LOGO"), 1);
    VIWaitForRetrace();  // the last blank frame reaches the screen
    hostOptions().dumpFramesDir = savedDump;

    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), kLogoFrames);
    // Each dumped frame is one of the movie's pictures full screen (or, at
    // the end, the blank frames); the pictures come in order, all of them.
    std::vector<std::vector<u8>> pictures(kLogoFrames);
    for (u32 i = 0; i < kLogoFrames; ++i) thpTestPattern(kLogoSeed, i, kLogoWidth, kLogoHeight, pictures[i]);
    const std::vector<u8> black(320 * 240 * 3, 0);
    int previous = -1, distinct = 0;
    bool blankSeen = false;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::vector<u8> screen;
        ASSERT_TRUE(readPicture(file, *getGCRenderModeObj(), &screen));
        if (meanAbsDiff(screen, black) < 1.0) {
            if (previous >= 0) blankSeen = true;
            continue;
        }
        ASSERT_FALSE(blankSeen) << "a picture after the blank frames";
        int best = -1;
        double bestDiff = 1e9;
        for (u32 i = 0; i < kLogoFrames; ++i) {
            double d = meanAbsDiff(screen, pictures[i]);
            if (d < bestDiff) {
                bestDiff = d;
                best = static_cast<int>(i);
            }
        }
        EXPECT_LT(bestDiff, 6.0) << "closest to picture " << best;
        ASSERT_GE(best, previous);
        if (best != previous) ++distinct;
        previous = best;
    }
    EXPECT_EQ(previous, static_cast<int>(kLogoFrames - 1));
    EXPECT_EQ(distinct, static_cast<int>(kLogoFrames));
    EXPECT_TRUE(blankSeen);
    fs::remove_all(dir);
}

TEST_F(MovieTest, GXDrawScalesIntoTheRectangleInsideTheFrame) {
    // A 2 x 2 picture: red, green / blue, white.
    const u8 picture[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const GXRenderModeObj* m = getGCRenderModeObj();
    ASSERT_EQ(m->fbWidth, 512);
    std::vector<u8> before(size_t(GX_EFB_WIDTH) * GX_EFB_HEIGHT * 4), after(before.size());
    gxReadEfb(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, before.data());
    THPHostGXDraw(m, picture, 2, 2, 312, 10, 200, 100);
    // Over the frame's right edge: the render-texture squares beside it stay.
    THPHostGXDraw(m, picture, 2, 2, 450, 200, 200, 40);
    gxReadEfb(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, after.data());
    auto at = [&](int x, int y) { return &after[(size_t(y) * GX_EFB_WIDTH + x) * 4]; };
    struct Case {
        int x, y;
        u8 r, g, b;
    } cases[] = {
        {312, 10, 255, 0, 0}, {511, 10, 0, 255, 0}, {312, 109, 0, 0, 255}, {511, 109, 255, 255, 255},
        {412, 60, 128, 128, 128},  // the middle: all four alike
        {450, 200, 255, 0, 0},     // the clipped one's corner
    };
    for (const Case& c : cases) {
        const u8* p = at(c.x, c.y);
        EXPECT_NEAR(p[0], c.r, 6) << c.x << "," << c.y;
        EXPECT_NEAR(p[1], c.g, 6) << c.x << "," << c.y;
        EXPECT_NEAR(p[2], c.b, 6) << c.x << "," << c.y;
    }
    for (int y = 0; y < GX_EFB_HEIGHT; ++y)
        for (int x = 0; x < GX_EFB_WIDTH; ++x) {
            bool first = x >= 312 && x < 512 && y >= 10 && y < 110;
            bool second = x >= 450 && x < 512 && y >= 200 && y < 240;
            if (first || second) continue;
            ASSERT_EQ(memcmp(&before[(size_t(y) * GX_EFB_WIDTH + x) * 4], at(x, y), 4), 0) << x << "," << y;
        }
}

TEST_F(MovieTest, MissingMovieReturnsAtOnce) {
    u64 presentedBefore = hostPresentedFrameCount();
    EXPECT_EQ(playVideo("video\\NOTHERE"), 0);
    EXPECT_EQ(playVideo("nofolder"), 0);
    EXPECT_EQ(soundDevice.closes, 0);
    EXPECT_TRUE(soundDevice.reopened.empty());
    EXPECT_EQ(hostPresentedFrameCount(), presentedBefore);
    EXPECT_TRUE(drawnFrames.empty());
    EXPECT_FALSE(AIGetDMAEnableFlag());
}

TEST_F(MovieTest, SkipButtonsEndTheMovieAfterTheCurrentFrame) {
    useDisc(smallMovie(40));
    const char* skips[] = {"START", "A", "B", "X", "Y"};
    for (int port = 0; port < 4; ++port) {
        for (const char* button : skips) {
            SCOPED_TRACE(std::string(button) + " on pad " + std::to_string(port));
            initControls();
            drawnFrames.clear();
            inputScriptClear();
            pressLater(port, button, 5);
            ASSERT_EQ(playVideo("video\\TEST"), 1);
            ASSERT_FALSE(drawnFrames.empty());
            // The press is seen at the presentation of the sixth drawn frame.
            EXPECT_LE(drawnFrames.back().number, 6);
            EXPECT_GE(drawnFrames.back().number, 4);
        }
    }
}

TEST_F(MovieTest, OtherButtonsDoNotSkip) {
    useDisc(smallMovie(12));
    const char* others[] = {"Z", "L", "R", "UP", "DOWN", "LEFT", "RIGHT"};
    for (const char* button : others) {
        SCOPED_TRACE(button);
        initControls();
        drawnFrames.clear();
        inputScriptClear();
        pressLater(1, button, 3);
        ASSERT_EQ(playVideo("video\\TEST"), 1);
        ASSERT_FALSE(drawnFrames.empty());
        EXPECT_EQ(drawnFrames.back().number, 11);
    }
}

TEST_F(MovieTest, TheSkipTakesOnlyTheEventsItLooksAt) {
    useDisc(smallMovie(20));
    // A on pad 1 and Start on pad 2 at the same frame: pad 1 is looked at first.
    std::string text = std::to_string(hostPresentedFrameCount() + 3) + " pad1 buttons=A\n" +
                       std::to_string(hostPresentedFrameCount() + 3) + " pad2 buttons=START\n";
    std::string error;
    ASSERT_TRUE(inputScriptParse(text, &error)) << error;
    ASSERT_EQ(playVideo("video\\TEST"), 1);
    EXPECT_LT(drawnFrames.back().number, 19);
    EXPECT_EQ(gController[1].buttonEvents[0], 0);  // cleared by the skip
    EXPECT_EQ(gController[2].buttonEvents[5], 1);  // not looked at: left for the game
}

TEST_F(MovieTest, CoverOpenedDuringTheMovieWaitsAndGoesOn) {
    useDisc(smallMovie(24));
    // While the cover is open the ring's reads stall; the movie goes on after.
    std::string error;
    ASSERT_TRUE(driveScriptParse("read 14 cover-open 30\n", &error)) << error;
    bool savedDebug = hostOptions().debugOutput;
    hostOptions().debugOutput = true;
    u64 presentedBefore = hostPresentedFrameCount();
    testing::internal::CaptureStderr();
    int result = playVideo("video\\TEST");
    std::string debug = testing::internal::GetCapturedStderr();
    hostOptions().debugOutput = savedDebug;
    ASSERT_EQ(result, 1);
    EXPECT_EQ(drawnFrames.back().number, 23);
    EXPECT_EQ(dvdErrorOccured, 0);
    // The frames without data drew nothing and said so; the movie took longer.
    EXPECT_NE(debug.find("No Read buffer\n"), std::string::npos);
    EXPECT_GT(hostPresentedFrameCount() - presentedBefore, 24u + 2u + 10u);
}

// The GL driver runs threads: a fatal report's child starts afresh instead
// of forking them.
class MovieDeathTest : public MovieTest {
protected:
    void SetUp() override {
        savedStyle = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        MovieTest::SetUp();
    }
    void TearDown() override {
        MovieTest::TearDown();
        GTEST_FLAG_SET(death_test_style, savedStyle);
    }
    std::string savedStyle;
};

TEST_F(MovieDeathTest, TruncatedMovieFailsToOpen) {
    std::vector<u8> movie = smallMovie(6);
    movie.resize(movie.size() / 2);
    useDisc(movie);
    EXPECT_EXIT(playVideo("video\\TEST"), testing::ExitedWithCode(10), "THPSimpleOpen fail(.|\n)*gcvideo");
}

TEST_F(MovieDeathTest, UndecodableFrameIsFatal) {
    std::vector<u8> movie = smallMovie(6);
    // Spoil the image data of the first frame (after its 16-byte frame header
    // and the JPEG start marker).
    u32 first = byteorder::readBE32(&movie[40]);
    for (u32 i = first + 18; i < first + 400; ++i) movie[i] = 0x5A;
    useDisc(movie);
    EXPECT_EXIT(playVideo("video\\TEST"), testing::ExitedWithCode(10), "Fail to decode video data");
}

}  // namespace
