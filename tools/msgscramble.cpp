// msgscramble: prints the scrambled form of a text, as decryptMessage reads
// it (scheme in tools/lib/msgscramble.cpp).
//   msgscramble [--mask HEX] TEXT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/lib/podwriter.h"

int main(int argc, char** argv) {
    unsigned mask = 0x5A;
    int i = 1;
    if (argc > 2 && std::string(argv[1]) == "--mask") {
        mask = (unsigned)strtoul(argv[2], nullptr, 16);
        i = 3;
    }
    if (i != argc - 1 || mask == 0 || mask >= 0xFF) {
        fprintf(stderr, "usage: msgscramble [--mask HEX (01..FE)] TEXT\n");
        return 2;
    }
    printf("%s\n", podwriter::scrambleMessage(argv[i], mask).c_str());
    return 0;
}
