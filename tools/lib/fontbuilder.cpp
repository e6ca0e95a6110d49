// Font builder: FreeType glyphs packed onto one page, plus the metrics text.
#include "tools/lib/fontbuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

#include "tools/lib/bytevec.h"

namespace fontbuilder {

namespace {

// Turns a range of character codes into a bitmap font in memory and then into its output forms.
// build maps the codes through unicodeOf, renders them into private rasters, packs these onto the
// first listed page that holds them and copies their coverage there. fntText, tiffPage and
// argbPage read the finished Font without changing it, so they need a successful build first.
// Rasters, glyphs and metric rows share one index, the code minus options.first.
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One code's rendered cell before it has a place on the page. width and height belong to the cell,
// bitsWidth and bitsHeight to the bitmap; the cell can be wider because it also spans the advance.
struct Raster {
    int code;
    int width = 0, height = 0, yOffset = 0;
    int left = 0;  // where the bitmap starts inside the cell
    std::vector<uint8_t> bits;
    int bitsWidth = 0, bitsHeight = 0;
};

// Shelf packing with one texel of padding; false when the page is too small.
bool pack(std::vector<Raster>& rasters, std::vector<Glyph>& glyphs, int pageW, int pageH) {
    // Starting at 1 and stepping by size plus 1 keeps a free texel around the cells. With 30 wide
    // glyphs on a 64 wide page, the first sits at x 1 and the second at 32 (32 + 30 + 1 = 63
    // fits); the third would start at 63 and opens a new row.
    int x = 1, y = 1, shelf = 0;
    for (size_t i = 0; i < rasters.size(); ++i) {
        Raster& r = rasters[i];
        if (r.width == 0 || r.height == 0) continue;
        // The row break below does not test the width again, so a glyph too wide for an empty row
        // has to be refused here.
        if (r.width + 2 > pageW) return false;
        if (x + r.width + 1 > pageW) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        // Positions already handed out stay in glyphs on failure; build calls again with a larger
        // page and they are overwritten.
        if (y + r.height + 1 > pageH) return false;
        glyphs[i].x = x;
        glyphs[i].y = y;
        x += r.width + 1;
        shelf = std::max(shelf, r.height);
    }
    return true;
}

}  // namespace

// Codes 0x80 to 0x9F go through the table, where 0 marks a code without a character; the other
// accepted codes equal their Unicode value. So 0x80 gives 0x20AC and 0xE9 stays 0xE9.
uint32_t unicodeOf(int code) {
    if (code < 32 || code == 127 || code > 255) return 0;
    if (code >= 0x80 && code < 0xA0) return kCp1252High[code - 0x80];
    return uint32_t(code);
}

bool build(const Options& options, Font* font, std::string* error) {
    if (options.first < 0 || options.last > 255 || options.first > options.last) {
        *error = "character codes must lie within 0..255";
        return false;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        *error = "FreeType did not start";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, options.facePath.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        *error = "can't open the face " + options.facePath;
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(options.pixelSize));
    // FreeType gives these metrics in 1/64 pixel, hence the shift by 6. The descender is negative
    // below the baseline and is negated first: -224 becomes 224 >> 6 = 3.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int descender = int(-face->size->metrics.descender >> 6);
    std::vector<Raster> rasters;
    for (int code = options.first; code <= options.last; ++code) {
        Raster r;
        r.code = code;
        uint32_t ch = unicodeOf(code);
        // A code without a character, without a glyph in the face or with a failed load keeps its
        // zero-sized raster, which is still pushed so that later codes stay at their index.
        if (ch && FT_Get_Char_Index(face, ch) && !FT_Load_Char(face, ch, FT_LOAD_RENDER)) {
            FT_GlyphSlot g = face->glyph;
            // Adding 32, half a pixel, rounds to the nearest whole pixel: 600 gives 9 and 620
            // gives 10.
            const int advance = int((g->advance.x + 32) >> 6);
            r.left = std::max(0, int(g->bitmap_left));
            r.bitsWidth = int(g->bitmap.width);
            r.bitsHeight = int(g->bitmap.rows);
            // The cell covers both the advance and the bitmap's right edge: advance 9, left 1 and
            // a 10 wide bitmap give 11.
            r.width = std::max(advance, r.left + r.bitsWidth);
            if (ch == ' ' || r.bitsHeight == 0) {
                r.height = 0;
                r.yOffset = 0;
            } else {
                r.height = r.bitsHeight;
                r.yOffset = std::max(0, ascender - int(g->bitmap_top));
                r.bits.resize(size_t(r.bitsWidth) * r.bitsHeight);
                // The slot's bitmap is replaced by the next load, so it is copied now. Source rows
                // are pitch bytes apart, which may exceed the width; the copy is tightly packed.
                for (int y = 0; y < r.bitsHeight; ++y)
                    for (int x = 0; x < r.bitsWidth; ++x)
                        r.bits[size_t(y) * r.bitsWidth + x] = g->bitmap.buffer[y * g->bitmap.pitch + x];
            }
        }
        rasters.push_back(r);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    font->options = options;
    font->lineHeight = options.lineHeight >= 0 ? options.lineHeight : ascender + descender;
    font->glyphs.assign(rasters.size(), Glyph());
    // Sizes grow along the list and the search stops at the first fit, so the order decides that
    // the smallest one wins.
    static const int kPages[][2] = {{64, 64}, {128, 64}, {128, 128}, {256, 128}, {256, 256},
                                    {512, 256}, {512, 512}, {1024, 512}, {1024, 1024}};
    bool packed = false;
    for (const auto& p : kPages) {
        if (pack(rasters, font->glyphs, p[0], p[1])) {
            font->pageWidth = p[0];
            font->pageHeight = p[1];
            packed = true;
            break;
        }
    }
    if (!packed) {
        *error = "the glyphs do not fit a 1024 x 1024 page";
        return false;
    }
    font->coverage.assign(size_t(font->pageWidth) * font->pageHeight, 0);
    for (size_t i = 0; i < rasters.size(); ++i) {
        const Raster& r = rasters[i];
        Glyph& g = font->glyphs[i];
        g.width = r.width;
        g.height = r.height;
        g.yOffset = r.yOffset;
        if (r.height) {
            for (int y = 0; y < r.bitsHeight; ++y)
                for (int x = 0; x < r.bitsWidth; ++x)
                    font->coverage[size_t(g.y + y) * font->pageWidth + g.x + r.left + x] =
                        r.bits[size_t(y) * r.bitsWidth + x];
            // Texture coordinates are the cell's edges over the page size: x 1 and width 11 on a
            // 64 wide page give 0.015625 and 0.1875.
            g.uLeft = float(g.x) / float(font->pageWidth);
            g.vTop = float(g.y) / float(font->pageHeight);
            g.uRight = float(g.x + g.width) / float(font->pageWidth);
            g.vBottom = float(g.y + g.height) / float(font->pageHeight);
        } else {
            g.x = g.y = 0;
        }
    }
    return true;
}

std::string fntText(const Font& font) {
    const Options& o = font.options;
    std::string s = "version\n1\nspacing,lineGap,lineHeight,shadowX,shadowY\n";
    char line[256];
    snprintf(line, sizeof line, "%d,%d,%d,%d,%d\n", o.spacing, o.lineGap, font.lineHeight, o.shadowX, o.shadowY);
    s += line;
    s += "first,last\n";
    snprintf(line, sizeof line, "%d,%d\n", o.first, o.last);
    s += line;
    for (const Glyph& g : font.glyphs) {
        snprintf(line, sizeof line, "%d,%d, %d,%d, %d, %f,%f, %f,%f\n", g.x, g.y, g.width, g.height, g.yOffset,
                 double(g.uLeft), double(g.vTop), double(g.uRight), double(g.vBottom));
        s += line;
    }
    return s;
}

std::vector<uint8_t> tiffPage(const Font& font) {
    const unsigned w = unsigned(font.pageWidth), h = unsigned(font.pageHeight);
    // Offsets are fixed before writing: 8 header bytes and a directory of 2 + 12 * 12 + 4 = 150
    // put the pixels at 158. A 64 x 64 page takes 8192 bytes, so the colour map starts at 8350.
    // entries must equal the number of entry calls below.
    const unsigned entries = 12, ifdSize = 2 + entries * 12 + 4;
    const unsigned dataAt = 8 + ifdSize, dataBytes = w * h * 2, mapAt = dataAt + dataBytes;
    std::vector<uint8_t> b = {'M', 'M'};
    bytevec::putBE16(b, 42);
    bytevec::putBE32(b, 8);
    bytevec::putBE16(b, entries);
    auto entry = [&b](unsigned tag, unsigned type, unsigned count, unsigned value, bool shortValue) {
        bytevec::putBE16(b, tag);
        bytevec::putBE16(b, type);
        bytevec::putBE32(b, count);
        // In a big-endian TIFF a short value sits in the first half of the four-byte field; a
        // count of 2 fills both halves with the same value.
        if (shortValue) {
            bytevec::putBE16(b, value);
            bytevec::putBE16(b, count == 2 ? value : 0);
        } else {
            bytevec::putBE32(b, value);
        }
    };
    // TIFF wants the tags in ascending order, so a new entry belongs at its sorted place.
    entry(254, 4, 1, 0, false);
    entry(256, 4, 1, w, false);
    entry(257, 4, 1, h, false);
    entry(258, 3, 2, 8, true);
    entry(259, 3, 1, 1, true);
    entry(262, 3, 1, 3, true);
    entry(273, 4, 1, dataAt, false);
    entry(277, 3, 1, 2, true);
    entry(278, 4, 1, h, false);
    entry(279, 4, 1, dataBytes, false);
    entry(284, 3, 1, 1, true);
    entry(320, 3, 768, mapAt, false);
    bytevec::putBE32(b, 0);
    for (uint8_t c : font.coverage) {
        b.push_back(c);
        b.push_back(c);
    }
    // Three channels of 256 entries, each 255 * 257 = 65535, the 16-bit full value.
    for (int i = 0; i < 768; ++i) bytevec::putBE16(b, 255 * 257);
    return b;
}

std::vector<uint32_t> argbPage(const Font& font) {
    std::vector<uint32_t> out(font.coverage.size());
    // A coverage of 0x80 gives 0x80FFFFFF.
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint32_t(font.coverage[i]) << 24 | 0x00FFFFFFu;
    return out;
}

}  // namespace fontbuilder
