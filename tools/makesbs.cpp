// makesbs: writes a soft-body list file (".sbs") and the values files it
// names from a description (see tools/lib/sbswriter.h).
//   makesbs INPUT.txt OUTDIR
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/sbswriter.h"

namespace {

// Parses one description and writes several files from it: the list first, then a values file for
// each state. This helper prints its own error, so main only has to stop with 1.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        fprintf(stderr, "makesbs: can't write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makesbs INPUT.txt OUTDIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "makesbs: can't open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    sbs::SoftBody body;
    std::string error;
    if (!sbs::parseSoftBodyText(text.str(), &body, &error)) {
        fprintf(stderr, "makesbs: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // File names come from the description and are joined to this directory, which is not created
    // here.
    const std::string dir = argv[2];
    if (!writeFile(dir + "/" + body.list, sbs::writeList(body))) return 1;
    // The first failure ends the run, leaving the files written before it in place.
    for (const sbs::State& s : body.states)
        if (!writeFile(dir + "/" + s.file, sbs::writeValues(s.values))) return 1;
    return 0;
}
