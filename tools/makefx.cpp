// makefx: writes an effect file (".fx", current or legacy form) from a
// description (see tools/lib/fxwriter.h).
//   makefx INPUT.txt OUTPUT.fx
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/fxwriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: makefx INPUT.txt OUTPUT.fx\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "makefx: can't open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    fx::Effect effect;
    std::string error;
    if (!fx::parseEffectText(text.str(), &effect, &error)) {
        fprintf(stderr, "makefx: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << fx::write(effect);
    if (!out) {
        fprintf(stderr, "makefx: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
