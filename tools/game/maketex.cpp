// maketex: writes an optimized texture file (".tex") from a generated image,
// or the image itself as a 32-bit TIFF file (".tif", with its alpha) through
// the game's own image writer.
//
//   maketex OUT.tex --code 11|17|18|19 [--mips N] --size WxH PATTERN
//   maketex OUT.tif --size WxH PATTERN
//   PATTERN: --solid AARRGGBB
//            --checker AARRGGBB AARRGGBB CELL
//            --gradient AARRGGBB AARRGGBB        (left to right)
//            --rings AARRGGBB AARRGGBB           (soft round spot on a ground)
//   --inner F: the rings keep the first colour out to F of the radius (0 to
//   below 1) and fade to the second from there to the rim (a border fade).
//   --frames N: N frames of the pattern side by side, left to right (a strip
//   of animation frames); the rings' spot shrinks by a quarter frame by frame.
//   --rows N: N rows of such frames, top to bottom (an atlas of N x frames
//   cells, numbered along each row in turn).
//   --cells FIRST LAST C1 C2 F: the cells FIRST to LAST are rings of C1 and
//   C2 of their own, kept at C1 out to F of the radius, and their spot
//   shrinks from full size at FIRST (an atlas whose cells are different
//   marks: the gore's footprint and bullet holes among its splats); given
//   again for further cells, a later group wins where they overlap.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/os/os.h"
#include "render/image/imagefile.h"
#include "runtime/memory/heap.h"
#include "runtime/files/stream.h"
#include "tools/lib/texwriter.h"

namespace {

int usage() {
    fprintf(stderr,
            "usage: maketex OUT.tex --code 11|17|18|19 [--mips N] [--frames N] [--rows N] [--inner F]\n"
            "       [--cells FIRST LAST C1 C2 F] --size WxH\n"
            "       maketex OUT.tif --size WxH\n"
            "       (--solid C | --checker C1 C2 CELL | --gradient C1 C2 | --rings C1 C2)\n"
            "       colours as AARRGGBB hexadecimal\n");
    return 2;
}

bool colour(const char* text, uint32_t* out) {
    char* end = nullptr;
    unsigned long v = strtoul(text, &end, 16);
    if (!*text || *end || strlen(text) != 8) return false;
    *out = uint32_t(v);
    return true;
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        double ca = (a >> (8 * k)) & 255, cb = (b >> (8 * k)) & 255;
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << (8 * k);
    }
    return out;
}

// Texel (x, y) of a cell of the rings: a spot of `a` fading to `b` at its
// rim, shrunk by a quarter for each step, kept at `a` out to `inner` of the
// radius.
uint32_t ringsAt(int x, int y, int w, int h, int step, double inner, uint32_t a, uint32_t b) {
    const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
    double d = std::min(1.0, std::sqrt(dx * dx + dy * dy) * 2.0 * (1.0 + 0.25 * step));
    d = std::max(0.0, (d - inner) / (1.0 - inner));
    return mix(a, b, d);
}

// The image as a 32-bit TIFF file, written by the image code the game reads
// it with; the stand-in runs headless for its heap.
bool writeTiff(const texwriter::Image& img, const std::string& path, std::string* error) {
    const char* hostArgs[] = {"maketex", "--headless", "--disc", ".", "--arena-mb", "8"};
    std::string hostError;
    if (!hostParseCommandLine(6, const_cast<char**>(hostArgs), &hostError)) {
        *error = "host set-up failed: " + hostError;
        return false;
    }
    OSInit();
    CImageFile image;
    image.width = img.width;
    image.height = img.height;
    image.bitsPerPixel = 32;
    image.alphaType = IMAGE_ALPHA_PIXELS;
    image.pitch = img.width * 4;
    image.pixels = static_cast<u8*>(ourMalloc(image.pitch * img.height));
    image.ownsData = 1;
    if (!image.pixels) {
        *error = "out of memory";
        return false;
    }
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) image.setARGB(x, y, img.argb[size_t(y) * img.width + x]);
    COutStreamMemory out;
    char message[kImageErrorSize] = {};
    if (!gTiffFileFormat.save(image, out, message)) {
        *error = message;
        return false;
    }
    const u8* bytes = out.getBuffer();
    return texwriter::saveFile(path, std::vector<uint8_t>(bytes, bytes + out.getHighWater()), error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string outPath = argv[1];
    int code = -1, mips = 0, width = 0, height = 0, cell = 1, frames = 1, rows = 1;
    double inner = 0.0;
    std::string pattern;
    uint32_t c1 = 0, c2 = 0;
    // The cells of their own (--cells).
    struct SCellGroup {
        int first = 0, last = 0;
        uint32_t c1 = 0, c2 = 0;
        double inner = 0.0;
    };
    std::vector<SCellGroup> groups;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto need = [&](int n) { return i + n < argc; };
        if (a == "--code" && need(1)) code = atoi(argv[++i]);
        else if (a == "--mips" && need(1)) mips = atoi(argv[++i]);
        else if (a == "--frames" && need(1)) frames = atoi(argv[++i]);
        else if (a == "--rows" && need(1)) rows = atoi(argv[++i]);
        else if (a == "--inner" && need(1)) {
            inner = atof(argv[++i]);
            if (!(inner >= 0.0 && inner < 1.0)) return usage();
        }
        else if (a == "--cells" && need(5)) {
            SCellGroup g;
            g.first = atoi(argv[++i]);
            g.last = atoi(argv[++i]);
            if (!colour(argv[++i], &g.c1) || !colour(argv[++i], &g.c2)) return usage();
            g.inner = atof(argv[++i]);
            if (g.first < 0 || g.last < g.first || !(g.inner >= 0.0 && g.inner < 1.0)) return usage();
            groups.push_back(g);
        }
        else if (a == "--size" && need(1)) {
            if (sscanf(argv[++i], "%dx%d", &width, &height) != 2) return usage();
        } else if (a == "--solid" && need(1)) {
            pattern = "solid";
            if (!colour(argv[++i], &c1)) return usage();
        } else if ((a == "--gradient" || a == "--rings") && need(2)) {
            pattern = a.substr(2);
            if (!colour(argv[++i], &c1) || !colour(argv[++i], &c2)) return usage();
        } else if (a == "--checker" && need(3)) {
            pattern = "checker";
            if (!colour(argv[++i], &c1) || !colour(argv[++i], &c2)) return usage();
            cell = atoi(argv[++i]);
            if (cell < 1) return usage();
        } else {
            return usage();
        }
    }
    const bool tiff = outPath.size() > 4 && outPath.compare(outPath.size() - 4, 4, ".tif") == 0;
    if ((code < 0 && !tiff) || pattern.empty() || width <= 0 || height <= 0 || width > 1024 || height > 1024) return usage();
    if (frames < 1 || width % frames != 0 || rows < 1 || height % rows != 0) return usage();
    for (const SCellGroup& g : groups)
        if (g.last >= frames * rows) return usage();
    const int frameWidth = width / frames, frameHeight = height / rows;
    texwriter::Image img;
    img.width = width;
    img.height = height;
    img.argb.resize(size_t(width) * height);
    for (int line = 0; line < height; ++line)
        for (int column = 0; column < width; ++column) {
            const int x = column % frameWidth, y = line % frameHeight;
            const int frame = (line / frameHeight) * frames + column / frameWidth;
            const SCellGroup* group = nullptr;
            for (const SCellGroup& g : groups)
                if (frame >= g.first && frame <= g.last) group = &g;
            uint32_t c = c1;
            if (group)
                c = ringsAt(x, y, frameWidth, frameHeight, frame - group->first, group->inner, group->c1, group->c2);
            else if (pattern == "checker") c = ((x / cell + y / cell) & 1) ? c2 : c1;
            else if (pattern == "gradient") c = mix(c1, c2, frameWidth > 1 ? double(x) / (frameWidth - 1) : 0.0);
            else if (pattern == "rings") c = ringsAt(x, y, frameWidth, frameHeight, frame, inner, c1, c2);
            img.argb[size_t(line) * width + column] = c;
        }
    std::vector<uint8_t> bytes;
    std::string error;
    if (tiff) {
        if (writeTiff(img, outPath, &error)) return 0;
        fprintf(stderr, "maketex: %s: %s\n", outPath.c_str(), error.c_str());
        return 1;
    }
    if (!texwriter::writeTex(img, code, mips, &bytes, &error) || !texwriter::saveFile(outPath, bytes, &error)) {
        fprintf(stderr, "maketex: %s: %s\n", outPath.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
