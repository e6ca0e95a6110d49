// makelip: writes a lip-sync track (".lip") from a list of mouth codes.
//   makelip INPUT.txt OUTPUT.lip
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/lipwriter.h"

// Parses a text list into mouth codes, then wraps those codes as a track and saves it. Usage
// errors exit with 2, other reported failures with 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makelip INPUT.txt OUTPUT.lip\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "makelip: can't open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> value;
    std::string error;
    if (!lip::parseLipSyncText(text.str(), &value, &error)) {
        fprintf(stderr, "makelip: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // value holds only the parsed codes; the file's bytes come from this second step.
    const std::vector<uint8_t> bytes = lip::writeLipSync(value);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        // One test covers both a failed open and a failed write.
        fprintf(stderr, "makelip: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
