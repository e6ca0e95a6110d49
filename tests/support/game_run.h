// Runs of the game as a program of its own, for the end-to-end tests: the
// headless game with its command line, its exit status and standard error;
// the files it dumps (a frame by its number, at quarter size) read back, and
// the amplitude of a tone in its sound output; a scratch disc that starts
// another mission in place of the demo's.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/types.h"
#include "tests/support/game_environment.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"

struct GameRun {
    int status = -1;  // the exit status; -1 when the game did not exit
    std::string err;  // its standard error
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// build/quillor --headless ARGS, its standard error kept in errFile. The
// run's data folder (where the memory cards live unless ARGS names them) is
// a fresh scratch folder of its own, removed afterwards, so that no run
// reads or writes the user's cards or what an earlier run saved.
inline GameRun runHeadlessGame(const std::string& args, const std::string& errFile) {
    char data[] = "/tmp/quillor-data-XXXXXX";
    GameRun r;
    if (!mkdtemp(data)) return r;
    const std::string cmd = gameEnvironment() + "XDG_DATA_HOME=" + data + " " + std::string(QUILLOR_BINARY_DIR) +
                            "/quillor --headless " + args + " >/dev/null 2>" + errFile;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = readWholeFile(errFile);
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return r;
}

// Two runs of build/quillor --headless ARGS side by side: the first (with
// the debug output) dumps its frames into DIR/a and its sound into DIR/a.wav,
// the second into DIR/b and DIR/b.wav; their standard errors are kept in
// DIR/a-err.txt and DIR/b-err.txt. The folders DIR/a and DIR/b must exist.
inline void runTwiceSideBySide(const std::string& args, const std::string& dir, GameRun* a, GameRun* b) {
    std::future<GameRun> second = std::async(std::launch::async, [&] {
        return runHeadlessGame(args + " --dump-frames " + dir + "/b --audio-out " + dir + "/b.wav", dir + "/b-err.txt");
    });
    *a = runHeadlessGame(args + " --debug-output --dump-frames " + dir + "/a --audio-out " + dir + "/a.wav",
                         dir + "/a-err.txt");
    *b = second.get();
}

// DIR/frame-NNNNN.png, as --dump-frames names it.
inline std::string dumpedFrameName(const std::string& dir, int frame) {
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", frame);
    return dir + name;
}

// A dumped frame at quarter size; empty when it cannot be read.
inline std::vector<unsigned char> quarterOfFrame(const std::string& path) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (!readPngRgb(path, &rgb, &w, &h) || w != 640 || h != 480) return {};
    return quarterSize(rgb);
}

// The amplitude of one frequency in samples [at, at + n) of a sound output
// at `rate` (Goertzel).
inline double toneAmplitude(const std::vector<s16>& x, long at, long n, double hz, double rate = 48000.0) {
    const double w = 2.0 * 3.14159265358979 * hz / rate, c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (long i = at; i < at + n; ++i) {
        const double s = x[size_t(i)] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2) / double(n));
}

// The loudest tenth of a second of any of the tones anywhere in a sound
// output at 48 kHz (windows half overlapping).
inline double loudestTone(const std::vector<s16>& x, const std::vector<double>& hz) {
    constexpr long kWindow = 4800, kStep = 2400;
    double best = 0.0;
    for (long at = 0; at + kWindow <= long(x.size()); at += kStep)
        for (double f : hz) best = std::max(best, toneAmplitude(x, at, kWindow, f));
    return best;
}

// DISC made a copy of the built disc through links, file for file, but for
// world/01_airlock_port.msn, which is the built disc's world/MISSION.msn, so
// that the game starts that mission in place of the demo's (a mission names
// its own script, which stays found by its name). The demo's script is left
// out.
inline void makeScratchDisc(const std::filesystem::path& disc, const std::string& mission) {
    namespace fs = std::filesystem;
    const fs::path built = fs::path(QUILLOR_BINARY_DIR) / "disc";
    fs::create_directories(disc / "world");
    for (const fs::directory_entry& e : fs::directory_iterator(built))
        if (e.path().filename() != "world") fs::create_symlink(e.path(), disc / e.path().filename());
    for (const fs::directory_entry& e : fs::directory_iterator(built / "world"))
        if (e.path().filename() != "01_airlock_port.msn" && e.path().filename() != "01_airlock_port.scb")
            fs::create_symlink(e.path(), disc / "world" / e.path().filename());
    fs::create_symlink(built / "world" / (mission + ".msn"), disc / "world" / "01_airlock_port.msn");
}

// The amplitude of one frequency over `seconds` of a run's sound output from
// its presented frame `frame` on (30 frames a second, the output ending with
// the run's last frame of `frames`); 0 outside the output.
inline double toneAtFrame(const std::vector<s16>& left, int frames, int frame, double hz, double seconds,
                          double rate = 48000.0) {
    const double perFrame = rate / 30.0;
    const double lead = frames - double(left.size()) / perFrame;
    const long at = long((frame - lead) * perFrame), n = long(rate * seconds);
    if (at < 0 || at + n > long(left.size())) return 0.0;
    return toneAmplitude(left, at, n, hz, rate);
}

// The loudest that any tone of HZ in the sound SHOT of a run of `frames`
// frames of mission time rises above the same tone in ALONE (the same
// mission left alone) over frames [from, to) of mission time, each tone
// measured over a tenth of a second from the frame on.
inline double toneAddedOver(const std::vector<s16>& shot, const std::vector<s16>& alone, int frames,
                            const std::vector<double>& hz, int from, int to) {
    const int runFrames = menuprefix::runFrame(frames);
    double most = 0.0;
    for (int f = from; f < to; ++f) {
        const int at = menuprefix::runFrame(f);
        for (double h : hz)
            most = std::max(most, toneAtFrame(shot, runFrames, at, h, 0.1) - toneAtFrame(alone, runFrames, at, h, 0.1));
    }
    return most;
}

// Empty when two runs of `frames` frames of mission time dumped the same
// frames into dirA and dirB (the menu prefix's frames too) and the same sound
// into wavA and wavB, byte for byte; else the first difference (a frame by
// the run's own number).
inline std::string differenceBetweenRuns(const std::string& dirA, const std::string& dirB, int frames,
                                         const std::string& wavA, const std::string& wavB) {
    for (int f = 1; f <= menuprefix::runFrame(frames); ++f) {
        const std::string fa = readWholeFile(dumpedFrameName(dirA, f));
        if (fa.empty()) return "frame " + std::to_string(f) + " is missing";
        if (fa != readWholeFile(dumpedFrameName(dirB, f))) return "frame " + std::to_string(f) + " differs";
    }
    if (readWholeFile(wavA) != readWholeFile(wavB)) return "the sound differs";
    return "";
}
// An end-to-end test's scratch folder, /tmp/quillor-TAG-XXXXXX with a/, b/,
// b-err/ and plain/ for the runs' frames and output, and disc/, a scratch disc
// that starts MISSION; removed when the test ends.
class ScratchMissionRun : public testing::Test {
protected:
    std::string dir;
    void makeScratch(const std::string& tag, const std::string& mission) {
        std::string pattern = "/tmp/quillor-" + tag + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        for (const char* sub : {"/a", "/b", "/b-err", "/plain"}) std::filesystem::create_directories(dir + sub);
        makeScratchDisc(dir + "/disc", mission);
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // The mission run at once three ways for FRAMES frames of mission time
    // (tests/support/menu_prefix.h): a with its recorded INPUT (a file of
    // tests/, in mission time; none when empty, the menu prefix's presses
    // alone), --debug-output, its frames and sound in a/
    // and a.wav; b the same without the debug output but with B_OPTIONS, in
    // b/ and b.wav; and, with `plain`, the mission left alone for its sound
    // only (plain.wav). Each run's exit status is expected 0 and none reports
    // a fatal error.
    struct SRuns {
        GameRun a, b, plain;
    };
    SRuns runThreeWays(const std::string& input, int frames, const std::string& bOptions, bool plain) const {
        const std::string disc = "--disc " + dir + "/disc ";
        const std::string inputFile = input.empty() ? "" : std::string(QUILLOR_SOURCE_DIR) + "/tests/" + input;
        const std::string common = disc + menuprefix::runOptions(frames, inputFile, dir, "input");
        std::future<GameRun> second = std::async(std::launch::async, [&] {
            return runHeadlessGame(common + " " + bOptions + " --audio-out " + dir + "/b.wav --dump-frames " + dir + "/b",
                                   dir + "/b-err/stderr.txt");
        });
        std::future<GameRun> quiet = std::async(std::launch::async, [&] {
            GameRun none;
            none.status = 0;
            return plain ? runHeadlessGame(disc + menuprefix::runOptions(frames, "", dir, "plain") + " --audio-out " + dir +
                                               "/plain.wav",
                                           dir + "/plain/stderr.txt")
                         : none;
        });
        SRuns r;
        r.a = runHeadlessGame(common + " --debug-output --audio-out " + dir + "/a.wav --dump-frames " + dir + "/a",
                              dir + "/stderr.txt");
        r.b = second.get();
        r.plain = quiet.get();
        EXPECT_EQ(r.a.status, 0) << r.a.err;
        EXPECT_EQ(r.b.status, 0) << r.b.err;
        EXPECT_EQ(r.plain.status, 0) << r.plain.err;
        EXPECT_EQ(r.a.err.find("GTFO"), std::string::npos) << r.a.err;
        return r;
    }
    // One run of the mission for FRAMES frames of mission time on its own,
    // with its recorded INPUT (a file of tests/, in mission time): its frames
    // in NAME/, its sound in NAME.wav and its standard error in
    // NAME-stderr.txt, OPTIONS added to its command line.
    GameRun runNamed(const std::string& name, const std::string& input, int frames,
                     const std::string& options = "") const {
        return runHeadlessGame("--disc " + dir + "/disc " +
                                   menuprefix::runOptions(frames, std::string(QUILLOR_SOURCE_DIR) + "/tests/" + input,
                                                          dir, name) +
                                   " --dump-frames " + dir + "/" + name + " --audio-out " + dir + "/" + name + ".wav" +
                                   (options.empty() ? "" : " " + options),
                               dir + "/" + name + "-stderr.txt");
    }
    // The pixels (RGB, 640 x 480) of frame FRAME of mission time of run a
    // (a/); empty when it is missing or of another size.
    std::vector<unsigned char> fullFrame(int frame) const {
        std::vector<unsigned char> rgb;
        unsigned w = 0, h = 0;
        if (!readPngRgb(menuprefix::frameFile(dir + "/a", frame), &rgb, &w, &h) || w != 640 || h != 480) return {};
        return rgb;
    }
    // Frame FRAME of mission time of run a (a/) matches REFERENCE, at
    // quarter size (tests/support/png_frame.h).
    void expectFrameMatches(int frame, const char* reference) const {
        SCOPED_TRACE(reference);
        const std::vector<unsigned char> quarter = quarterOfFrame(menuprefix::frameFile(dir + "/a", frame));
        ASSERT_FALSE(quarter.empty()) << "frame " << frame << " is missing or not 640 x 480";
        std::string why;
        EXPECT_TRUE(matchesReference(quarter, reference, &why)) << why;
    }
    // Each of SOUNDS (the start of a sound file's name) was loaded as it first
    // played, by the standard error ERR of a run with the debug output, and no
    // sound of the name prefixes UNFOUND was missing from the disc.
    static void expectSoundsLoaded(const std::string& err, const std::vector<const char*>& sounds,
                                   const std::vector<const char*>& unfound) {
        for (const char* sound : sounds)
            EXPECT_NE(err.find("Starting initial fill '" + std::string(sound)), std::string::npos) << sound;
        for (const char* prefix : unfound)
            EXPECT_EQ(err.find("No sound files found matching '" + std::string(prefix)), std::string::npos) << prefix;
    }
    // The two runs dumped into a/ and b/ (the frames of the menu prefix and
    // frames 1 to FRAMES of mission time, but for those in [skipFrom, skipTo)
    // of mission time) and their sound, a.wav and b.wav, are the same byte
    // for byte.
    void expectSameRuns(int frames, int skipFrom = 0, int skipTo = 0) const {
        for (int f = 1 - menuprefix::kFrames; f <= frames; ++f) {
            if (f >= skipFrom && f < skipTo) continue;
            const std::string fa = readWholeFile(menuprefix::frameFile(dir + "/a", f));
            const std::string fb = readWholeFile(menuprefix::frameFile(dir + "/b", f));
            ASSERT_FALSE(fa.empty()) << f;
            ASSERT_TRUE(fa == fb) << "frame " << f << " differs between the runs";
        }
        EXPECT_TRUE(readWholeFile(dir + "/a.wav") == readWholeFile(dir + "/b.wav")) << "the sound differs between the runs";
    }
};
