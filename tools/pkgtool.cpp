// pkgtool: writes a package from files.
//   pkgtool OUT.pkg TAG:NAME=FILE ...
// TAG is four characters ('1tex', '_smf', ...); the end chunk is appended.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/byteorder.h"
#include "tools/lib/podwriter.h"

// Each argument after the output name becomes one chunk, in command-line order, and the package is
// built in memory before the output is opened. A malformed argument or an unreadable input
// therefore ends the run with no output written.
int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: pkgtool OUT.pkg TAG:NAME=FILE ...\n");
        return 2;
    }
    std::vector<podwriter::PackageChunk> chunks;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        size_t colon = a.find(':'), equals = a.find('=');
        // The colon must be at index 4, which makes the tag exactly four characters. For
        // "1tex:wall=a.bin" the equals sign is at 9, so the name is the 4 characters from index 5,
        // "wall", and the path starts at 10.
        if (colon != 4 || equals == std::string::npos || equals < colon) {
            fprintf(stderr, "pkgtool: bad chunk '%s' (TAG:NAME=FILE)\n", argv[i]);
            return 2;
        }
        podwriter::PackageChunk c;
        c.tag = byteorder::readBE32(a.data());  // the first character in the most significant byte
        c.name = a.substr(colon + 1, equals - colon - 1);
        std::ifstream in(a.substr(equals + 1), std::ios::binary);
        if (!in) {
            fprintf(stderr, "pkgtool: can't read %s\n", a.substr(equals + 1).c_str());
            return 1;
        }
        c.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        chunks.push_back(std::move(c));
    }
    std::vector<uint8_t> bytes = podwriter::writePackage(chunks);
    FILE* f = fopen(argv[1], "wb");
    // fclose is part of the test because buffered bytes may reach the disk only then.
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "pkgtool: can't write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
