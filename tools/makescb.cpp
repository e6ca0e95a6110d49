// makescb: compiles a mission script from its text (one statement a line;
// tools/lib/scbwriter.h) into the ".scb" file the game loads.
//   makescb INPUT.txt OUTPUT.scb
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/scbwriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makescb INPUT.txt OUTPUT.scb\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "makescb: can't open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<scb::Line> lines;
    std::string error;
    if (!scb::compileScriptText(text.str(), &lines, &error)) {
        fprintf(stderr, "makescb: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = scb::writeScript(lines);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        fprintf(stderr, "makescb: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
