// makeskb: writes a skeleton file (".skb") from a skeleton description.
//   makeskb INPUT.txt OUTPUT.skb
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/skbwriter.h"

// Loads the whole description into memory, has skb::parseSkeletonText fill a Skeleton from it and
// writes the bytes skb::writeSkeleton makes of that. The output is opened only once the parse has
// succeeded, so a bad description leaves an existing output file untouched. Wrong usage exits with
// 2, a failed step with 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makeskb INPUT.txt OUTPUT.skb\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "makeskb: can't open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    skb::Skeleton value;
    std::string error;
    if (!skb::parseSkeletonText(text.str(), &value, &error)) {
        fprintf(stderr, "makeskb: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = skb::writeSkeleton(value);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        fprintf(stderr, "makeskb: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
