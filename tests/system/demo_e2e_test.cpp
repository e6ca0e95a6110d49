// End to end: build/quillor, headless, starts the demo mission after the
// legal notice and shows the hero on the terrace's walkway through the
// hero's camera, then the script's flight along the camera path, with the
// mission's ambient music and the set's wind in the sound output; once the
// rain sets in the script walks the hero to the way point "post" and he
// speaks his line there, his mouth moving with its lip-sync track; the run
// fits a 24 MiB arena and presents the same frames and the same sound
// whatever the arena, byte for byte. A second pair of runs drives the hero
// with recorded input (tests/system/demo_hero_run.txt): it runs, drops,
// jets, turns, aims and fires the machine gun past its overheating, then
// fires at the walkway's east wall: sparks off the wall, spent shells
// tumbling onto the ground.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e_output.h"
#include "tests/support/frame_region.h"
#include "tests/support/game_run.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"
#include "tests/support/stream_fixture.h"

namespace fs = std::filesystem;

namespace {

using e2e::kWavRate;
using e2e::quarterFrame;
using e2e::readFile;
using e2e::toneAmplitude;

constexpr int kFrames = 760;
// The legal notice takes three seconds (about 90 frames), loading and the
// loop's three black frames a few more, and the script's fade from black
// two seconds (60 frames); from here on the mission shows.
constexpr int kFirstMissionFrame = 170;
// About seven seconds into the mission: the hero's camera has settled and
// the subtitle has gone.
constexpr int kHeroCameraFrame = 300;
// The flight's start, low over the courtyard: the basin below with the
// lilly pads lying on its water.
constexpr int kCameraBasinFrame = 343;
// About three seconds into the script's flight along the path "flyby".
constexpr int kCameraPathFrame = 420;
// Twenty seconds into the mission the rain sets in and the script walks the
// hero off the platform to the post, where he says "HERO-demo-01" (a 740 Hz
// tone of 1.5 s, data/sounds.txt) with its mouth track
// (data/lips/HERO-demo-01.txt): a frame of the line with the mouth open.
constexpr int kMouthOpenFrame = 706;
// The line's three words, twelve frames each from frame 699.
constexpr int kMouthWindowStart = 699;
constexpr int kMouthWindow = 12;
constexpr double kLineHz = 740.0;
constexpr double kRainHz = 1200.0;
// Two fields of the sound output (one presented frame at the NTSC field
// rate) and the output's grain, the mixer's 5 ms audio frame.
constexpr double kTwoFields = 2.0 * kWavRate * 1001.0 / 60000.0;
constexpr long kAudioFrame = 240;
// The set's wind loop, a 150 Hz tone (data/sounds.txt), which nothing else
// in the run plays.
constexpr double kWindHz = 150.0;

// A run of the demo's mission (its stderr in SCRATCH/stderr.txt).
GameRun runGame(const std::string& args, const std::string& scratch) {
    return runHeadlessGame(args, scratch + "/stderr.txt");
}

// The dumped frame of a frame of mission time.
std::string frameName(const std::string& dir, int frame) { return menuprefix::frameFile(dir, frame); }

// The height in pixels of the hero's head (the rows of the band where it is
// while he speaks at the post that show his skin colour): his jaw drops
// below his chin as his mouth opens, and the head grows by it. -1 when no
// row does.
int headHeight(const std::vector<unsigned char>& rgb) {
    int top = -1, bottom = -1;
    for (int y = 90; y < 220; ++y) {
        int skin = 0;
        for (int x = 290; x < 345; ++x) {
            const unsigned char* p = &rgb[size_t((y * 640 + x) * 3)];
            skin += p[0] > 150 && p[0] - p[2] > 50 && p[1] > 90;
        }
        if (skin < 3) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    return top < 0 ? -1 : bottom - top;
}

// The first sample from which a frequency is heard above a level; -1 when
// it never is.
long onsetOf(const std::vector<s16>& x, double hz, double level, long from = 0) {
    for (long at = from; at + kAudioFrame <= long(x.size()); at += kAudioFrame / 4)
        if (toneAmplitude(x, at, kAudioFrame, hz) > level) return at;
    return -1;
}

// The level of a frequency over `n` samples from `at`, seen through a Hann
// window: a tone a few tens of hertz away (a note of the menu music, a
// confirm sound's start and end) adds almost nothing to it, where the short
// window of onsetOf lets a loud confirm tone seven times higher leak past
// its threshold.
double windowedLevel(const std::vector<s16>& x, long at, long n, double hz) {
    const double w = 2.0 * 3.14159265358979 * hz / kWavRate, c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (long i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * double(i) / double(n - 1));
        const double s = x[size_t(at + i)] * hann + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2) / double(n));
}

// A frame shows something when most of its quarter-size pixels are lit
// and they are not all one colour.
bool showsAPicture(const std::vector<unsigned char>& q) {
    int lit = 0, lo = 255 * 3, hi = 0;
    for (size_t i = 0; i + 2 < q.size(); i += 3) {
        const int v = q[i] + q[i + 1] + q[i + 2];
        lit += v > 30;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return lit > 160 * 120 / 2 && hi - lo > 60;
}

class DemoEndToEnd : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/quillor-demo-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir + "/a");
        fs::create_directories(dir + "/b");
        fs::create_directories(dir + "/b-err");
        fs::create_directories(dir + "/plain");
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(DemoEndToEnd, TheDemoMissionShowsThroughTheHerosCameraAndTheCameraPathThenTheHeroWalksAndSpeaks) {
    const std::string frames = " " + menuprefix::runOptions(kFrames, "", dir) + " --dump-frames ";
    // The second run, in a 24 MiB arena, goes on beside the first (each
    // process is a whole game of its own).
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return runGame("--arena-mb 24 --audio-out " + dir + "/b.wav" + frames + dir + "/b", dir + "/b-err");
    });
    const GameRun a = runGame("--debug-output --audio-out " + dir + "/a.wav" + frames + dir + "/a", dir);
    const GameRun b = second.get();
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;
    // The front end starts the demo mission after the notice and the menus.
    const size_t notice = a.err.find("start-up: displayLicenseMessage\n");
    const size_t mission = a.err.find("GAME: starting mission '01_airlock_port'\n");
    ASSERT_NE(mission, std::string::npos) << a.err;
    EXPECT_LT(notice, mission);
    EXPECT_NE(a.err.find("SCRIPT: Loaded '01_airlock_port.scb' OK\n"), std::string::npos);
    // Every sound the mission and its weather start is on the disc.
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("matching 'music_AMB"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("matching 'wind_demo"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("not a multiple of packet size"), std::string::npos) << a.err;

    // The mission is heard: from its first seconds to the end of the run
    // every half second of the output holds sound (the music and the wind
    // loop never pause together); the menu prefix's frames come first.
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    EXPECT_EQ(rate, u32(kWavRate));
    ASSERT_GT(long(left.size()), 10 * kWavRate) << "the sound output is shorter than ten seconds";
    for (long at = menuprefix::kSamples + kWavRate; at + kWavRate / 2 <= long(left.size()); at += kWavRate / 2) {
        double sum = 0;
        for (long i = at; i < at + kWavRate / 2; ++i) sum += double(left[size_t(i)]) * left[size_t(i)];
        EXPECT_GT(sum / (kWavRate / 2), 500.0 * 500.0) << "silence at " << double(at) / kWavRate << " s";
    }

    // The output starts with the menu prefix's frames, kSamples before the
    // mission's first frame F, two fields a frame from then on, so F follows
    // from its length. The weather starts
    // the set's wind loop in F's simulation step; the game's sound start
    // after F's present stops the effects channel it plays on, and the
    // weather starts it again in the next frame, F + 1, whose audio begins
    // one frame into the output. The wind is heard from within two fields of
    // that (to the output's grain), never before.
    const long firstFrame =
        kFrames - std::lround((double(left.size()) - double(menuprefix::kSamples)) / kTwoFields);
    EXPECT_GT(firstFrame, 0);
    EXPECT_LT(firstFrame, kFirstMissionFrame);
    // The onset is looked for from F's audio on; before it, the movies', the
    // menus' and the loading screen's sounds (the confirm tones at 1047 Hz
    // among them) are no part of the mission, and the wind is not among them:
    // in every tenth of a second of the output up to the audio of F + 1 the
    // wind's tone stays under a twentieth of its level in the mission.
    const long windOnset = onsetOf(left, kWindHz, 2000.0, menuprefix::kSamples);
    ASSERT_GE(windOnset, 0) << "the wind is not heard";
    const double startAt = double(menuprefix::kSamples) + kTwoFields;  // the audio of frame F + 1
    EXPECT_GE(double(windOnset), startAt - kAudioFrame) << "heard before it starts: " << windOnset << " against " << startAt;
    EXPECT_LE(double(windOnset), startAt + kTwoFields + kAudioFrame)
        << "heard " << (windOnset - startAt) / (kTwoFields / 2) << " fields after it starts";
    const long tenth = kWavRate / 10;
    ASSERT_GT(long(left.size()), long(startAt) + kWavRate + tenth);
    const double windLevel = windowedLevel(left, long(startAt) + kWavRate, tenth, kWindHz);
    for (long at = 0; at + tenth <= long(startAt) - kAudioFrame; at += tenth / 2)
        EXPECT_LT(windowedLevel(left, at, tenth, kWindHz), windLevel / 20.0)
            << "the wind is heard before the mission, at sample " << at;

    // Every frame from the mission's start on shows the level.
    for (int f = kFirstMissionFrame; f <= kFrames; ++f) {
        const std::vector<unsigned char> q = quarterFrame(frameName(dir + "/a", f));
        ASSERT_FALSE(q.empty()) << "frame " << f << " was not dumped";
        ASSERT_TRUE(showsAPicture(q)) << "frame " << f << " is blank";
    }
    std::string why;
    EXPECT_TRUE(matchesReference(quarterFrame(frameName(dir + "/a", kHeroCameraFrame)), "demo_hero_camera.png", &why))
        << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterFrame(frameName(dir + "/a", kCameraBasinFrame)), "demo_camera_basin.png", &why))
        << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterFrame(frameName(dir + "/a", kCameraPathFrame)), "demo_camera_path.png", &why))
        << why;

    // The hero's line is heard once he has walked to the post: it starts a
    // walk after the rain (the script waits for him to arrive) and lasts
    // its 1.5 seconds (looked for in the mission's part of the output).
    const long rainOnset = onsetOf(left, kRainHz, 20000.0, menuprefix::kSamples);
    ASSERT_GE(rainOnset, 0) << "the rain is not heard";
    const long lineOnset = onsetOf(left, kLineHz, 50000.0, rainOnset);
    ASSERT_GE(lineOnset, 0) << "the hero's line is not heard";
    EXPECT_GT(double(lineOnset - rainOnset) / kWavRate, 0.2) << "the line does not wait for the walk";
    EXPECT_LT(double(lineOnset - rainOnset) / kWavRate, 1.0) << "the walk takes too long";
    long lineEnd = lineOnset;
    while (lineEnd + kAudioFrame <= long(left.size()) && toneAmplitude(left, lineEnd, kAudioFrame, kLineHz) > 50000.0)
        lineEnd += kAudioFrame / 4;
    EXPECT_NEAR(double(lineEnd - lineOnset) / kWavRate, 1.5, 0.1);
    EXPECT_EQ(onsetOf(left, kLineHz, 50000.0, lineEnd + kWavRate / 10), -1) << "the line is heard twice";
    // There, speaking, with his mouth open; it opens and shuts with the track.
    why.clear();
    EXPECT_TRUE(matchesReference(quarterFrame(frameName(dir + "/a", kMouthOpenFrame)), "demo_hero_speaks.png", &why))
        << why;
    // Over each of the line's three words (a word and its rest to each of
    // the windows from frame kMouthWindowStart) the head is at least two rows
    // taller at its tallest than at its shortest: the jaw drops 3 or 4 rows
    // below the chin and shuts again with the track, where the camera's own
    // settling moves the head by a row at most.
    for (int word = 0; word < 3; ++word) {
        int tallest = -1, shortest = 1 << 30;
        for (int f = kMouthWindowStart + word * kMouthWindow; f < kMouthWindowStart + (word + 1) * kMouthWindow; ++f) {
            std::vector<unsigned char> rgb;
            unsigned w = 0, h = 0;
            ASSERT_TRUE(readPngRgb(frameName(dir + "/a", f), &rgb, &w, &h)) << f;
            const int height = headHeight(rgb);
            tallest = std::max(tallest, height);
            shortest = std::min(shortest, height);
        }
        EXPECT_GE(tallest, shortest + 2) << "the mouth does not open and shut over word " << word + 1;
    }

    // In a 24 MiB arena the run is the same, frame for frame and byte for byte.
    ASSERT_EQ(b.status, 0) << b.err;
    for (int f = 1; f <= kFrames; ++f) {
        const std::string fa = readFile(frameName(dir + "/a", f)), fb = readFile(frameName(dir + "/b", f));
        ASSERT_FALSE(fa.empty()) << f;
        ASSERT_TRUE(fa == fb) << "frame " << f << " differs between the runs";
    }
    EXPECT_FALSE(fs::exists(frameName(dir + "/b", kFrames + 1)));
    for (int f = 1; f <= menuprefix::kFrames; ++f)
        ASSERT_TRUE(readFile(e2e::frameName(dir + "/a", f)) == readFile(e2e::frameName(dir + "/b", f)))
            << "the menu prefix's frame " << f << " differs between the runs";
    EXPECT_TRUE(readFile(dir + "/a.wav") == readFile(dir + "/b.wav")) << "the sound differs between the runs";
}

constexpr int kRunFrames = 900;
// Frames of the recorded run: the hero in the air over the ledge, the
// trigger held from 400 to 614 (the machine gun overheats after five
// seconds, about 150 frames, and fires again 12 frames later).
constexpr int kJetFrame = 262;
// "Jet Pack" held from 248 to 257.
constexpr int kJetStartFrame = 248;
constexpr int kJetEndFrame = 257;
constexpr int kFireStartFrame = 400;
constexpr int kFireEndFrame = 614;
// The stick runs west from 300 to 319 and east from 660: the hero's
// footsteps are heard.
constexpr int kRunWestFrame = 300;
constexpr int kRunWestEndFrame = 319;
constexpr int kRunEastFrame = 660;
constexpr int kPlainFrames = 680;
// Past the frames checked above the hero turns to the walkway's east wall
// and holds the trigger from 760 to 860: sparks fly off the wall where the
// bullets strike, and the spent shells tumble down and bounce on the ground
// before him, in the rectangle kShellArea of the picture, where nothing
// else in the view is of their brass.
constexpr int kWallFireStartFrame = 760;
constexpr int kWallFireEndFrame = 860;
constexpr int kWallSparksFrame = 820;
constexpr SFrameRegion kShellArea{380, 320, 468, 376};
// The wall where the bullets strike it, right of the gun's muzzle: dull grey
// until they do.
constexpr SFrameRegion kWallArea{550, 170, 640, 330};

// The pixels of a 640 x 480 frame within an area whose colour passes a
// test; -1 when the frame cannot be read.
template <typename Test>
int pixelsIn(const std::string& path, const SFrameRegion& area, Test passes) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (!readPngRgb(path, &rgb, &w, &h) || w != 640 || h != 480) return -1;
    return countRegionPixels(rgb, area, passes);
}

// The spent shells' brass: a warm yellow, red well over blue, green between
// two thirds and most of red.
bool brass(const unsigned char* p) {
    return p[0] > 110 && p[0] - p[2] > 50 && p[1] * 100 > p[0] * 65 && p[1] * 100 < p[0] * 85;
}

// Near white: the sparks' warm white and the flashes of the impacts.
bool nearWhite(const unsigned char* p) { return p[0] > 180 && p[1] > 160 && p[2] > 130; }

TEST_F(DemoEndToEnd, TheHeroRunsJetsAimsAndFiresFromRecordedInput) {
    const std::string input = std::string(QUILLOR_SOURCE_DIR) + "/tests/system/demo_hero_run.txt";
    const std::string frames = " " + menuprefix::runOptions(kRunFrames, input, dir) + " --dump-frames ";
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return runGame("--arena-mb 24 --audio-out " + dir + "/b.wav" + frames + dir + "/b", dir + "/b-err");
    });
    // The same mission without input, for its sound only.
    std::future<GameRun> quiet = std::async(std::launch::async, [&] {
        return runGame("--audio-out " + dir + "/plain.wav " + menuprefix::runOptions(kPlainFrames, "", dir, "plain"),
                       dir + "/plain");
    });
    const GameRun a = runGame("--audio-out " + dir + "/a.wav" + frames + dir + "/a", dir);
    const GameRun b = second.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err.find("GTFO"), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find("not found in the sample table"), std::string::npos) << a.err;

    std::string why;
    EXPECT_TRUE(matchesReference(quarterFrame(frameName(dir + "/a", kJetFrame)), "demo_hero_jet.png", &why)) << why;
    why.clear();
    EXPECT_TRUE(matchesReference(quarterFrame(frameName(dir + "/a", 560)), "demo_hero_firing.png", &why)) << why;
    // At the walkway's east wall, seen at full size: the sparks flying off
    // it where the bullets strike, and the spent shells on the ground below
    // the hero.
    why.clear();
    EXPECT_TRUE(matchesReference(fullSizeWindow(frameName(dir + "/a", kWallSparksFrame), 480, 170),
                                 "demo_hero_wall_sparks.png", &why))
        << why;
    why.clear();
    EXPECT_TRUE(matchesReference(fullSizeWindow(frameName(dir + "/a", kWallSparksFrame), 340, 280),
                                 "demo_hero_shells.png", &why))
        << why;
    // Nothing lights the wall before the first bullet strikes it; from the
    // second frame of fire on, nearly every frame shows the impacts there.
    int wallBefore = 0, dullFrames = 0;
    for (int f = kWallFireStartFrame - 30; f <= kWallFireStartFrame; ++f)
        wallBefore += pixelsIn(frameName(dir + "/a", f), kWallArea, nearWhite);
    for (int f = kWallFireStartFrame + 2; f <= kWallFireEndFrame; ++f)
        dullFrames += pixelsIn(frameName(dir + "/a", f), kWallArea, nearWhite) < 100;
    EXPECT_EQ(wallBefore, 0) << "the wall is lit before the hero fires at it";
    EXPECT_LE(dullFrames, 20) << "frames of fire without impacts on the wall";
    // The spent shells: none in their area of the ground while the hero
    // turns to the wall; once he fires, shells there in many frames, thrown
    // in turn, falling and bouncing, each seen in a few frames of its
    // tumble (a shell is a few pixels across at this distance).
    int before = 0, framesWithShells = 0;
    for (int f = kWallFireStartFrame - 30; f < kWallFireStartFrame; ++f) {
        const int n = pixelsIn(frameName(dir + "/a", f), kShellArea, brass);
        ASSERT_GE(n, 0) << f;
        before += n;
    }
    for (int f = kWallFireStartFrame; f <= kWallFireEndFrame + 20; ++f) {
        const int n = pixelsIn(frameName(dir + "/a", f), kShellArea, brass);
        ASSERT_GE(n, 0) << f;
        framesWithShells += n > 0;
    }
    EXPECT_EQ(before, 0) << "brass on the ground before the hero fires at the wall";
    EXPECT_GE(framesWithShells, 20) << "too few frames show the spent shells";

    // The jet pack and the gun are heard: while their buttons are held the
    // output differs from that of the same mission left alone, and once they
    // are let go (and their tails have played) the two are the same again,
    // but for the hero's footsteps while he runs.
    const GameRun plain = quiet.get();
    ASSERT_EQ(plain.status, 0) << plain.err;
    u32 rate = 0;
    const std::vector<s16> left = readWavLeft(dir + "/a.wav", &rate);
    const std::vector<s16> alone = readWavLeft(dir + "/plain.wav", &rate);
    // The output holds a thirtieth of a second a presented frame once the
    // game is up; the frames before that (start-up and loading) have none.
    const double perFrame = kWavRate / 30.0;
    const double lead = kPlainFrames - double(alone.size()) / perFrame;
    auto difference = [&](int from, int to) {
        const long x = std::max(0L, long((from - lead) * perFrame)), y = long((to - lead) * perFrame);
        double sum = 0;
        for (long i = x; i < y && i < long(alone.size()) && i < long(left.size()); ++i) {
            const double d = double(left[size_t(i)]) - double(alone[size_t(i)]);
            sum += d * d;
        }
        return std::sqrt(sum / double(y > x ? y - x : 1));
    };
    // The jet pack's start and loop while "Jet Pack" is held, its tail once
    // it is let go, then nothing of the hero until the trigger but his
    // footsteps while he runs west.
    EXPECT_GT(difference(kJetStartFrame + 2, kJetEndFrame), 1000.0) << "the jet pack is not heard";
    EXPECT_GT(difference(kJetEndFrame + 4, kJetEndFrame + 12), 300.0) << "the jet pack's tail is not heard";
    EXPECT_EQ(difference(kJetEndFrame + 30, kRunWestFrame), 0.0) << "a jet sound outlives its tail";
    EXPECT_GT(difference(kRunWestFrame, kRunWestEndFrame + 4), 300.0) << "the footsteps of the run west are not heard";
    EXPECT_EQ(difference(kRunWestEndFrame + 8, kFireStartFrame - 5), 0.0) << "a sound outlives the run";
    EXPECT_GT(difference(kFireStartFrame + 40, kFireEndFrame - 20), 1000.0) << "the gun is not heard";
    // The gun's own sounds (its start, loop, tail and overheating, 480 to
    // 900 Hz) end with the trigger; its bullets, still flying, go on passing
    // and ricocheting off the walls (their samples sit from 1600 Hz up).
    auto added = [&](int from, int to) {
        std::vector<s16> d;
        const long x = std::max(0L, long((from - lead) * perFrame)), y = long((to - lead) * perFrame);
        for (long i = x; i < y && i < long(alone.size()) && i < long(left.size()); ++i)
            d.push_back(s16(std::clamp(int(left[size_t(i)]) - int(alone[size_t(i)]), -32768, 32767)));
        return d;
    };
    const std::vector<s16> firing = added(kFireStartFrame + 40, kFireEndFrame);
    const std::vector<s16> afterTrigger = added(kFireEndFrame + 20, kRunEastFrame);
    const auto level = [](const std::vector<s16>& x, double hz) { return toneAmplitude(x, 0, long(x.size()), hz); };
    EXPECT_LT(level(afterTrigger, 500.0), 0.01 * level(firing, 500.0)) << "the gun's loop outlives its trigger";
    double bullets = 0;
    for (double hz : {1600.0, 1800.0, 2200.0, 2300.0, 2400.0, 2500.0, 2600.0, 2700.0, 2800.0, 2900.0, 3000.0})
        bullets += level(afterTrigger, hz);
    EXPECT_GT(bullets, 100.0 * level(afterTrigger, 500.0)) << "no bullet is heard passing or ricocheting";
    EXPECT_GT(difference(kRunEastFrame, kPlainFrames), 300.0) << "the footsteps of the run east are not heard";

    // Twice the same run, frame for frame and sound for sound.
    for (int f = 1; f <= kRunFrames; ++f) {
        const std::string fa = readFile(frameName(dir + "/a", f)), fb = readFile(frameName(dir + "/b", f));
        ASSERT_FALSE(fa.empty()) << f;
        ASSERT_TRUE(fa == fb) << "frame " << f << " differs between the runs";
    }
    EXPECT_TRUE(readFile(dir + "/a.wav") == readFile(dir + "/b.wav")) << "the sound differs between the runs";
}

}  // namespace
