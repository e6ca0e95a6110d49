// The one place that says how a recorded run of the game reaches its
// mission's first frame of play: the input the front end needs on the way
// (the prefix's lines) and the frames it presents before the mission plays.
//
// The end-to-end tests write their input files and name their checked frames
// in mission time: a frame number as a run counts it when the front end
// starts the first area at once and the mission plays as soon as it is
// loaded (the legal notice, then the mission). A run on the way the game
// really goes presents kFrames more frames first (the opening movies, the
// title and the menu pages on the way to the first area, then the loading
// screen's picture and its five steps of ten frames), so each test's input goes
// through writeInput, its --frames through framesOption and its dumped frames
// through frameFile, and when the way to the mission changes only this file
// does.
#pragma once
#include <stdio.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/stream_fixture.h"

namespace menuprefix {

// The recorded input that leads from the start of the program to the
// mission, in the run's own frames: START on the title once the opening
// movies have played, then A on "New Game", on "Yes", on "Next Mission" and
// on "Start Mission". The presses are 30 frames apart, longer than the
// slowest page change (a press made during a change is not taken).
inline const std::vector<std::string>& inputLines() {
    static const std::vector<std::string> lines = {
        "240-241 pad0 buttons=START", "270-271 pad0 buttons=A", "300-301 pad0 buttons=A",
        "330-331 pad0 buttons=A",     "360-361 pad0 buttons=A",
    };
    return lines;
}

// The frames presented before the mission's first frame of play beyond those
// of mission time: 271 for the movies and the menu pages (the last press on
// "Start Mission" comes at 360, where mission time has the loading screen
// start at 95), then the loading screen's: it shows its picture (its own
// frames and a tenth of a second) and presents ten frames for each of the
// five steps of a first load. It is the same for every mission a scratch disc
// starts: the picture is chosen by the mission file's name, which a scratch
// disc keeps, and the first load always reports its five steps.
constexpr int kMenuFrames = 271, kLoadingFrames = 56;
constexpr int kFrames = kMenuFrames + kLoadingFrames;

// A presented frame lasts two fields (NTSC): the sound output holds about
// this many samples a frame at 48 kHz.
constexpr double kSamplesPerFrame = 2.0 * 48000.0 * 1001.0 / 60000.0;

// The samples of the sound output before the mission's first frame beyond
// those of mission time, measured on the virtual clock (the same for every
// mission a scratch disc starts): the loading screen's 56 two-field frames and
// a third of a millisecond of its disc reads (89,705 samples), and the
// movies' and menus' 271 frames (419,520 samples: the movies present their
// own frames at their own pace, so these are not two fields each).
// The mixer sets sounds going on its 5 ms grain (240 samples), so a sound's
// first sample lies within that grain of where this puts it.
constexpr long kMenuSamples = 419520, kLoadingSamples = 89705;
constexpr long kSamples = kMenuSamples + kLoadingSamples;

// A run's own frame number for a frame of mission time.
constexpr int runFrame(int missionFrame) { return missionFrame + kFrames; }

// "--frames N" for a run that plays `missionFrames` frames of mission time.
inline std::string framesOption(int missionFrames) { return "--frames " + std::to_string(runFrame(missionFrames)); }

// The file --dump-frames DIR writes for a frame of mission time.
inline std::string frameFile(const std::string& dir, int missionFrame) {
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", runFrame(missionFrame));
    return dir + name;
}

// A line of recorded input with the frame or frame range it starts with
// moved by kFrames; any other line as it is.
inline std::string shiftedLine(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
    if (j == i) return line;
    std::string out = line.substr(0, i) + std::to_string(std::stol(line.substr(i, j - i)) + kFrames);
    if (j < line.size() && line[j] == '-') {
        size_t k = j + 1;
        while (k < line.size() && std::isdigit(static_cast<unsigned char>(line[k]))) ++k;
        if (k == j + 1) return line;
        out += "-" + std::to_string(std::stol(line.substr(j + 1, k - j - 1)) + kFrames);
        j = k;
    }
    return out + line.substr(j);
}

// Writes `path`: the prefix's lines, then the lines of the recorded input
// `missionInput` (a file in mission time; none when empty) moved into the
// run's frames. The file is written whole under another name and then
// renamed, so that a run started beside another never reads half of it.
// False when the input cannot be read or the file not written.
inline bool writeInput(const std::string& missionInput, const std::string& path) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        if (!out) return false;
        for (const std::string& line : inputLines()) out << line << "\n";
        if (!missionInput.empty()) {
            std::ifstream in(missionInput);
            if (!in) return false;
            for (std::string line; std::getline(in, line);) out << shiftedLine(line) << "\n";
        }
        if (!out) return false;
    }
    std::error_code failed;
    std::filesystem::rename(part, path, failed);
    return !failed;
}

// "--frames N --input FILE" for a run of `missionFrames` frames of mission
// time with the recorded input `missionInput` (mission time; none when
// empty), the run's input written into the folder `scratch` under a name
// taken from `tag`. When the input cannot be written the file is missing
// and the run stops at once on its command line (exit status 2).
inline std::string runOptions(int missionFrames, const std::string& missionInput, const std::string& scratch,
                              const std::string& tag = "input") {
    const std::string path = scratch + "/" + tag + "-prefixed.txt";
    if (!writeInput(missionInput, path)) std::filesystem::remove(path);
    return framesOption(missionFrames) + " --input " + path;
}

// One channel (0 left, 1 right) of a run's sound output (a WAV at 48 kHz)
// from the mission's first frame of play on, and the output's rate: the
// movies and the menus before it are left out, so a tone looked for over the
// whole mission is not met in them. Empty when the output cannot be read or
// ends before the mission.
inline std::vector<s16> missionSound(const std::string& wav, int channel = 0, u32* rate = nullptr) {
    std::vector<s16> all = readWavChannel(wav, channel, rate);
    if (long(all.size()) <= kSamples) return {};
    return std::vector<s16>(all.begin() + kSamples, all.end());
}

}  // namespace menuprefix
