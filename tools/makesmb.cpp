// makesmb: writes a static-model file (".smb") from a model description.
//   makesmb INPUT.txt OUTPUT.smb
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/smbwriter.h"

// Parses a text description into a Model and writes its binary form, reporting the parser's own
// message when the text is rejected. Nothing touches the output path before the parse has
// succeeded.
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makesmb INPUT.txt OUTPUT.smb\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "makesmb: can't open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    smb::Model model;
    std::string error;
    if (!smb::parseModelText(text.str(), &model, &error)) {
        fprintf(stderr, "makesmb: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes = smb::writeModel(model);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // This one test covers a failed open too: a stream that did not open already has its fail bit
    // set, and the write leaves it set.
    if (!out) {
        fprintf(stderr, "makesmb: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
