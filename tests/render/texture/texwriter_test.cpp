// The ".tex" writer and the font builder of tools/lib, checked by decoding
// what they wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/os/byteorder.h"
#include "render/image/imagefile.h"
#include "tests/support/tex_fixture.h"
#include "tools/lib/fontbuilder.h"
#include "tools/lib/texwriter.h"

using namespace texwriter;

namespace {

// Feeds small synthetic images to the texture encoders, decodes the bytes again and compares the
// texels. The round-trip test walks a complete file in order: header words, then one block of data
// per mip level, with any palette in the last 512 bytes. Exact codes must match texel for texel,
// while CMPR is lossy and is judged by its worst channel difference. Other tests pin single byte
// positions, refused shapes and the font builder, whose page goes back through the game's own
// image reader.
Image testImage(int w, int h, bool alpha) {
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = alpha ? uint32_t((x * 255) / (w - 1)) : 255;
            // Red rises with x and green with y, while blue stays 0x40. Both sides must be at
            // least 2, because w - 1 and h - 1 are divisors.
            img.argb.push_back(a << 24 | uint32_t(x * 255 / (w - 1)) << 16 | uint32_t(y * 255 / (h - 1)) << 8 | 0x40);
        }
    return img;
}

int channelError(uint32_t a, uint32_t b) {
    int worst = 0;
    // The bytes become int before the subtraction, so a negative difference cannot wrap. For
    // 0xFF102030 against 0xFF0C2038 the channel differences are 8, 0, 4 and 0, and the result is
    // 8.
    for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int((a >> (8 * k)) & 255) - int((b >> (8 * k)) & 255)));
    return worst;
}

}  // namespace

TEST(TexWriter, EveryCodeWithMipLevelsDecodesToItsSource) {
    struct Case {
        int code, w, h, mips;
        bool alpha;
    } cases[] = {{kCodeRGBA8, 32, 16, 2, true}, {kCodeCMPR, 64, 32, 2, false},
                 {kCodeC8, 32, 16, 1, false},   {kCodeC8Alpha, 16, 8, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Image src = testImage(c.w, c.h, c.alpha);
        // Keeping the top two bits and copying them into the next two leaves 0x00, 0x50, 0xA0 and
        // 0xF0. Alpha follows red and blue is constant, so at most 4 x 4 = 16 colours remain.
        if (c.code == kCodeC8 || c.code == kCodeC8Alpha) {
            // Few enough colours for a palette: quantise to 4 levels per channel.
            for (uint32_t& t : src.argb) t = (t & 0xC0C0C0C0u) | ((t & 0xC0C0C0C0u) >> 2);
            // Quantising turned alpha 0xFF into 0xF0, so the opaque case needs it set back.
            if (!c.alpha)
                for (uint32_t& t : src.argb) t |= 0xFF000000u;
        }
        Bytes file;
        std::string error;
        ASSERT_TRUE(writeTex(src, c.code, c.mips, &file, &error)) << error;
        EXPECT_EQ(byteorder::readLE32(&file[0]), 3u);
        EXPECT_EQ(byteorder::readLE32(&file[4]), uint32_t(c.code));
        EXPECT_EQ(byteorder::readLE32(&file[8]), uint32_t(c.w));
        EXPECT_EQ(byteorder::readLE32(&file[12]), uint32_t(c.h));
        // The flag is expected only for an opaque image with a code below kCodeC8; the opaque C8
        // case must store 0.
        EXPECT_EQ(byteorder::readLE32(&file[16]), (c.alpha || c.code >= kCodeC8) ? 0u : uint32_t(kFlagDiscardAlpha));
        EXPECT_EQ(byteorder::readLE32(&file[20]), uint32_t(c.mips));
        // This has to hold before the palette is located, since its address is counted back from
        // the end of the file.
        ASSERT_EQ(file.size(), size_t(kHeaderSize + dataBytes(c.code, c.w, c.h, c.mips)));
        const uint8_t* data = file.data() + kHeaderSize;
        // 256 entries of two bytes. The pointer is formed for all codes, but only decodeC8
        // receives it.
        const uint8_t* palette = file.data() + file.size() - 512;
        Image level = src;
        std::vector<uint8_t> srcIndex;
        // mips counts the levels below the full-size one, so a 32 x 16 image with 2 mips is
        // checked at 32 x 16, 16 x 8 and 8 x 4.
        for (int i = 0; i <= c.mips; ++i) {
            const int w = c.w >> i, h = c.h >> i;
            // Each level is made from the previous source level, not from decoded texels, so CMPR
            // errors do not add up. Palette images keep the full-size source here.
            if (i && c.code != kCodeC8 && c.code != kCodeC8Alpha) level = downsample(level);
            Image got = c.code == kCodeRGBA8 ? decodeRGBA8(data, w, h)
                        : c.code == kCodeCMPR ? decodeCMPR(data, w, h)
                                              : decodeC8(data, palette, w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // For palette codes this is replaced below: texel (3, 2) of level 1 must equal
                    // source texel (6, 4) after a trip through the 16-bit palette format.
                    uint32_t want = level.at(x, y);
                    if (c.code == kCodeC8 || c.code == kCodeC8Alpha)
                        want = fromRGB5A3(toRGB5A3(src.at(x << i, y << i)));  // indices halve by picking
                    if (c.code == kCodeCMPR)
                        ASSERT_LE(channelError(got.at(x, y), want), 32) << "level " << i << " at " << x << "," << y;
                    else
                        ASSERT_EQ(got.at(x, y), want) << "level " << i << " at " << x << "," << y;
                }
            data += levelBytes(c.code, w, h);
        }
    }
}

TEST(TexWriter, ConsoleByteLayouts) {
    // RGBA8: a 4 x 4 tile holds 16 AR pairs, then 16 GB pairs.
    Image img;
    img.width = img.height = 4;
    // Only the lowest byte changes, from 0x44 to 0x53, so blue identifies the texel.
    for (int i = 0; i < 16; ++i) img.argb.push_back(0x11223344u + uint32_t(i));
    std::vector<uint8_t> rgba = encodeRGBA8(img);
    ASSERT_EQ(rgba.size(), 64u);
    EXPECT_EQ(rgba[0], 0x11);
    EXPECT_EQ(rgba[1], 0x22);
    // The GB half starts after 16 pairs of two bytes.
    EXPECT_EQ(rgba[32], 0x33);
    EXPECT_EQ(rgba[33], 0x44);
    EXPECT_EQ(rgba[63], 0x44 + 15);
    // C8: 8 x 4 tiles in rows; the second tile of a 16-wide image starts at x 8.
    std::vector<uint8_t> idx(16 * 4);
    // Each index equals its own position, so the encoded bytes show where they came from.
    for (int i = 0; i < 64; ++i) idx[i] = uint8_t(i);
    std::vector<uint8_t> c8 = encodeC8(16, 4, idx.data());
    // Byte 8 opens the second row of the first tile, which is x 0, y 1 of a 16-wide image.
    EXPECT_EQ(c8[8], 16);
    EXPECT_EQ(c8[32], 8);
    // CMPR: colours big-endian, the leftmost texel in the top bits.
    Image two;
    two.width = two.height = 8;
    // Pure red and pure blue survive the cut to 5 or 6 bits a channel, so exact equality can be
    // asked of a lossy format.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) two.argb.push_back(x == 0 ? 0xFFFF0000u : 0xFF0000FFu);
    std::vector<uint8_t> cmpr = encodeCMPR(two);
    ASSERT_EQ(cmpr.size(), 32u);
    Image back = decodeCMPR(cmpr.data(), 8, 8);
    EXPECT_EQ(back.at(0, 3), 0xFFFF0000u);
    EXPECT_EQ(back.at(1, 3), 0xFF0000FFu);
    EXPECT_EQ(back.at(7, 7), 0xFF0000FFu);
    // RGB5A3: opaque texels keep 5 bits a channel, others 4 with 3 bits of alpha.
    EXPECT_EQ(toRGB5A3(0xFFFFFFFFu), 0xFFFF);
    EXPECT_EQ(toRGB5A3(0x00000000u), 0x0000);
    // With the top bit clear, the value holds alpha 7 and three channels of 15, which must expand
    // to full white.
    EXPECT_EQ(fromRGB5A3(0x7FFF), 0xFFFFFFFFu);
}

TEST(TexWriter, RefusesShapesTheConsoleCannotHold) {
    Bytes out;
    std::string error;
    // 24 is a multiple of the 4-texel tile but not a power of two, so tile alignment alone is not
    // enough.
    EXPECT_FALSE(writeTex(testImage(24, 16, false), kCodeRGBA8, 0, &out, &error));
    EXPECT_FALSE(writeTex(testImage(2048, 2, false), kCodeRGBA8, 0, &out, &error));
    EXPECT_FALSE(writeTex(testImage(16, 16, false), kCodeCMPR, 2, &out, &error));  // 4 x 4 is below a tile
    EXPECT_FALSE(writeTex(testImage(16, 16, false), 3, 0, &out, &error));
    // The gradient has 32 reds times 32 greens, which makes 1024 colours.
    EXPECT_FALSE(writeTex(testImage(32, 32, false), kCodeC8, 0, &out, &error));  // too many colours
    // The string is shared by the calls above, so this check belongs directly after the palette
    // refusal.
    EXPECT_NE(error.find("256"), std::string::npos);
}

TEST(FontBuilder, MetricsAndPageAgree) {
    fontbuilder::Options o;
    o.facePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    o.pixelSize = 14;
    fontbuilder::Font font;
    std::string error;
    ASSERT_TRUE(fontbuilder::build(o, &font, &error)) << error;
    // Codes 32 to 255 give 224 glyphs, each stored at its code minus 32.
    ASSERT_EQ(font.glyphs.size(), 224u);
    const fontbuilder::Glyph& a = font.glyphs['A' - 32];
    ASSERT_GT(a.width, 4);
    ASSERT_GT(a.height, 4);
    int covered = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) covered += font.coverage[size_t(y) * font.pageWidth + x] > 128;
    EXPECT_GT(covered, 10);
    EXPECT_GT(font.glyphs[0].width, 0);  // the space advances
    EXPECT_EQ(font.glyphs[0].height, 0);
    EXPECT_GT(font.glyphs[0x99 - 32].width, 0);  // the trade mark sign
    EXPECT_FLOAT_EQ(a.uLeft, float(a.x) / font.pageWidth);

    std::string text = fontbuilder::fntText(font);
    EXPECT_EQ(text.compare(0, 10, "version\n1\n"), 0);
    EXPECT_NE(text.find("\n32,255\n"), std::string::npos);

    // The page reads back through the game's TIFF reader.
    Bytes page = fontbuilder::tiffPage(font);
    CImageFile img;
    img.prepareToLoad("page.tif");
    CInStreamMemory stream(page.data(), int(page.size()));
    char err[kImageErrorSize] = "";
    ASSERT_TRUE(img.load(stream, err)) << err;
    EXPECT_EQ(img.width, font.pageWidth);
    EXPECT_EQ(img.bitsPerPixel, 8);
    EXPECT_EQ(img.alphaType, IMAGE_ALPHA_PLANE);
    int x = a.x, y = a.y;
    // Looks for the first strongly covered texel of the glyph, row by row, because a corner may be
    // empty and would prove little.
    for (int i = 0; i < a.width * a.height; ++i)
        if (font.coverage[size_t(a.y + i / a.width) * font.pageWidth + a.x + i % a.width] > 200) {
            x = a.x + i % a.width, y = a.y + i / a.width;
            break;
        }
    // Coverage becomes alpha over white, so full coverage reads as 0xFFFFFFFF.
    EXPECT_EQ(img.getARGB(x, y), uint32_t(font.coverage[size_t(y) * font.pageWidth + x]) << 24 | 0xFFFFFFu);
}
