// makebfm: writes a skinned-model file (".bfm") from a skinned-model description.
//   makebfm INPUT.txt OUTPUT.bfm
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/bfmwriter.h"

// Reads the whole description, parses it into a model and writes the model's bytes. Wrong usage
// exits with 2, other reported failures with 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makebfm INPUT.txt OUTPUT.bfm\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "makebfm: can't open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    bfm::Model value;
    std::string error;
    if (!bfm::parseModelText(text.str(), &value, &error)) {
        fprintf(stderr, "makebfm: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Reached only after a successful parse, so a bad description does not touch an existing
    // output file.
    const std::vector<uint8_t> bytes = bfm::writeModel(value);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state.
    if (!out) {
        fprintf(stderr, "makebfm: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
