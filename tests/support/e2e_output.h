// What the end-to-end tests read of a headless run's output: a whole file,
// a dumped frame's name and its quarter-size picture, and the amplitude of a
// tone in the sound output.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/types.h"
#include "tests/support/png_frame.h"

namespace e2e {

// The sound output's rate.
constexpr long kWavRate = 48000;

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file a run's --dump-frames writes for a presented frame.
inline std::string frameName(const std::string& dir, int frame) {
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", frame);
    return dir + name;
}

// A 640 x 480 frame at quarter size; empty when it cannot be read.
inline std::vector<unsigned char> quarterFrame(const std::string& path) {
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (!readPngRgb(path, &rgb, &w, &h) || w != 640 || h != 480) return {};
    return quarterSize(rgb);
}

// The amplitude of one frequency in samples [at, at + n) (Goertzel); the
// samples outside the output count as silence.
inline double toneAmplitude(const std::vector<s16>& x, long at, long n, double hz) {
    const double w = 2.0 * 3.14159265358979 * hz / kWavRate, c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (long i = std::max(0L, at); i < at + n && i < long(x.size()); ++i) {
        const double s = x[size_t(i)] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2) / double(n));
}

}  // namespace e2e
