// makethp: writes a THP movie of generated frames and a tone.
//   makethp OUT.thp [--frames N] [--size WxH] [--fps F] [--tone HZ] [--seed S]
//                   [--channels 0|1|2] [--quality Q]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/lib/thpwriter.h"

// Collects the options into a ThpMovieSpec, generates the whole tone up front and hands both to
// thpWriteMovie, which gets its pictures from a callback that draws a frame from its index.
// Options that are not given keep the spec's own defaults. Wrong usage exits with 2, a movie that
// cannot be written with 1.
static int usage() {
    fprintf(stderr,
            "usage: makethp OUT.thp [--frames N] [--size WxH] [--fps F] [--tone HZ] [--seed S]\n"
            "                       [--channels 0|1|2] [--quality Q]\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    ThpMovieSpec spec;
    double tone = 440.0;
    unsigned seed = 0;
    std::string out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const char* opt = argv[i];
        // Each option takes a value, so a last word standing alone, such as a closing --fps, is a
        // usage error.
        if (i + 1 >= argc) return usage();
        const char* val = argv[++i];
        if (!strcmp(opt, "--frames")) {
            spec.numFrames = static_cast<uint32_t>(strtoul(val, nullptr, 10));
        } else if (!strcmp(opt, "--size")) {
            unsigned w = 0, h = 0;
            if (sscanf(val, "%ux%u", &w, &h) != 2) return usage();
            spec.width = w;
            spec.height = h;
        } else if (!strcmp(opt, "--fps")) {
            spec.frameRate = strtof(val, nullptr);
        } else if (!strcmp(opt, "--tone")) {
            tone = strtod(val, nullptr);
        } else if (!strcmp(opt, "--seed")) {
            seed = static_cast<unsigned>(strtoul(val, nullptr, 10));
        } else if (!strcmp(opt, "--channels")) {
            spec.channels = static_cast<uint32_t>(strtoul(val, nullptr, 10));
        } else if (!strcmp(opt, "--quality")) {
            spec.jpegQuality = atoi(val);
        } else {
            return usage();
        }
    }
    // Worked out after the loop because the length depends on both the frame count and the frame
    // rate, and the options may come in any order.
    uint32_t audioFrames = thpAudioFramesBefore(spec.numFrames, spec.sampleRate, spec.frameRate);
    std::vector<int16_t> audio;
    // With 0 channels the audio stays empty.
    if (spec.channels) audio = thpTone(tone, spec.sampleRate, spec.channels, audioFrames, 8000);
    auto frames = [&](uint32_t index, std::vector<uint8_t>& rgb) {
        thpTestPattern(seed, index, spec.width, spec.height, rgb);
    };
    std::string error;
    if (!thpWriteMovie(out, spec, frames, audio, &error)) {
        fprintf(stderr, "makethp: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
