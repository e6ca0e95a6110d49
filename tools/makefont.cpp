// makefont: rasterises a TrueType face into a bitmap font: the text metrics
// (".fnt"), the glyph page as TIFF and, with --tex, the page as an RGBA8
// optimized texture.
//
//   makefont --face FILE.ttf --size PIXELS --fnt OUT.fnt --tif OUT.tif
//            [--tex OUT.tex] [--first N] [--last N] [--spacing N]
//            [--line-gap N] [--line-height N] [--shadow X,Y]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/lib/fontbuilder.h"
#include "tools/lib/texwriter.h"

namespace {

// Gathers the options, builds one font from them and writes its outputs in turn: metrics, TIFF
// page and, if asked for, the texture. All of them come from the same Font, so glyph positions and
// page agree. Bad arguments exit with 2 before anything is built; later failures exit with 1 and
// leave the files already written in place.
int usage() {
    fprintf(stderr,
            "usage: makefont --face FILE.ttf --size PIXELS --fnt OUT.fnt --tif OUT.tif [--tex OUT.tex]\n"
            "                [--first N] [--last N] [--spacing N] [--line-gap N] [--line-height N]\n"
            "                [--shadow X,Y]\n");
    return 2;
}

// Binary mode keeps line ends as given. fclose is called before ok is tested, so the file is
// closed after a short write too.
bool writeText(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    fontbuilder::Options o;
    std::string fnt, tif, tex;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each option takes a value, so a name in last place is an error.
        if (i + 1 >= argc) return usage();
        const char* v = argv[++i];
        if (a == "--face") o.facePath = v;
        else if (a == "--size") o.pixelSize = atoi(v);
        else if (a == "--fnt") fnt = v;
        else if (a == "--tif") tif = v;
        else if (a == "--tex") tex = v;
        else if (a == "--first") o.first = atoi(v);
        else if (a == "--last") o.last = atoi(v);
        else if (a == "--spacing") o.spacing = atoi(v);
        else if (a == "--line-gap") o.lineGap = atoi(v);
        else if (a == "--line-height") o.lineHeight = atoi(v);
        else if (a == "--shadow") {
            // Both offsets must be read; "2" alone matches one number and is refused.
            if (sscanf(v, "%d,%d", &o.shadowX, &o.shadowY) != 2) return usage();
        } else {
            return usage();
        }
    }
    // The face, both output paths and a size from 4 to 128 are required; the texture path may stay
    // empty.
    if (o.facePath.empty() || fnt.empty() || tif.empty() || o.pixelSize < 4 || o.pixelSize > 128) return usage();
    fontbuilder::Font font;
    std::string error;
    if (!fontbuilder::build(o, &font, &error)) {
        fprintf(stderr, "makefont: %s\n", error.c_str());
        return 1;
    }
    if (!writeText(fnt, fontbuilder::fntText(font))) {
        fprintf(stderr, "makefont: can't write %s\n", fnt.c_str());
        return 1;
    }
    if (!texwriter::saveFile(tif, fontbuilder::tiffPage(font), &error)) {
        fprintf(stderr, "makefont: %s\n", error.c_str());
        return 1;
    }
    if (!tex.empty()) {
        texwriter::Image page;
        page.width = font.pageWidth;
        page.height = font.pageHeight;
        page.argb = fontbuilder::argbPage(font);
        std::vector<uint8_t> bytes;
        // saveFile runs only if writeTex succeeded, and either one leaves its reason in error.
        // writeTex needs page sides that are powers of two, so a page can fail here after its TIFF
        // was saved.
        if (!texwriter::writeTex(page, texwriter::kCodeRGBA8, 0, &bytes, &error) ||
            !texwriter::saveFile(tex, bytes, &error)) {
            fprintf(stderr, "makefont: %s: %s\n", tex.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
