// makevcr: writes a recording of controller input from its text form (one
// frame a line: duration move turn look strafe buttons; tools/lib/vcrwriter.h).
//   makevcr INPUT.txt OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/vcrwriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makevcr INPUT.txt OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "makevcr: can't open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<vcr::Frame> frames;
    std::string error;
    if (!vcr::parseRecordingText(text.str(), &frames, &error)) {
        fprintf(stderr, "makevcr: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (frames.empty()) {
        fprintf(stderr, "makevcr: %s: no frames\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> bytes = vcr::writeRecording(frames);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        fprintf(stderr, "makevcr: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
