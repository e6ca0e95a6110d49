// makelevel: writes a level file (".bst") from a level description (format
// in tools/lib/levelwriter.h).
//   makelevel INPUT.txt OUTPUT.bst
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/levelwriter.h"

// Hands the whole description to the level compiler and saves the bytes it returns. Usage errors
// exit with 2, other reported failures with 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makelevel INPUT.txt OUTPUT.bst\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "makelevel: can't open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    // An empty input inserts nothing and reaches the compiler as an empty string.
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!level::compileLevel(text.str(), &bytes, &error)) {
        fprintf(stderr, "makelevel: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Opened only after compiling, so a rejected description leaves an older level file as it was.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        fprintf(stderr, "makelevel: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
