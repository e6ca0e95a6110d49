// Font builder: rasterises a TrueType face with FreeType into one glyph page
// and writes the text metrics file (".fnt") that the bitmap fonts read, the
// page as a TIFF image (8-bit, index and opacity both the coverage, white
// palette) and, when asked, the page as an RGBA8 ".tex" (white, alpha the
// coverage).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fontbuilder {

// Character codes are Windows-1252.
struct Options {
    std::string facePath;
    int pixelSize = 16;
    int first = 32, last = 255;
    int spacing = 1, lineGap = 0, shadowX = 2, shadowY = 1;
    int lineHeight = -1;  // -1: the face's ascender plus descender
};

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0, yOffset = 0;
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
};

struct Font {
    Options options;
    int lineHeight = 0;
    int pageWidth = 0, pageHeight = 0;
    std::vector<uint8_t> coverage;  // pageWidth x pageHeight
    std::vector<Glyph> glyphs;      // codes first .. last
};

// The Unicode character of a Windows-1252 code (0 when it has none).
uint32_t unicodeOf(int code);

bool build(const Options& options, Font* font, std::string* error);
std::string fntText(const Font& font);
std::vector<uint8_t> tiffPage(const Font& font);
// White texels with the coverage as alpha, for the texture writer.
std::vector<uint32_t> argbPage(const Font& font);

}  // namespace fontbuilder
