// Bitmap fonts: loading, measuring, fitting, wrapping and batched drawing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "render/font/font.h"
#include "render/image/imagefile.h"
#include "tests/support/tex_support.h"

namespace {

// One submitted batch, held as copies. The font fills the same vertex and index buffers again
// after a flush, so stored pointers would show later text.
struct Recorded {
    std::vector<SD3DTLVertex> vertices;
    std::vector<unsigned short> indices;
    int triangles;
};
// The list is a file-level variable because the hook is a plain function pointer and cannot carry
// a pointer to the test. SetUp empties it for each test.
std::vector<Recorded> drawCalls;

// Stands in for the back end's polygon list entry. The index count is not passed, so it is taken
// as three per triangle; the flags in the last argument are ignored.
int recordPolyList(const SD3DTLVertex* v, int count, const unsigned short* idx, int triangles, int) {
    drawCalls.push_back({std::vector<SD3DTLVertex>(v, v + count), std::vector<unsigned short>(idx, idx + triangles * 3),
                      triangles});
    return 1;
}

// Glyphs 32 to 126: the space 5 wide, 'W' 10, 'i' 9, the rest 8; all 12 high
// with an offset of 1.
std::string fontFile(int version = 1, const char* range = "32,126",
                     std::function<std::string(int)> line = nullptr) {
    // Each line of values follows a line naming its columns. The ten characters "1,3,12,2,1" are
    // also searched for and replaced by the damage tests, so they must keep this exact form.
    std::string s = "Version\n" + std::to_string(version) + "\nspacing,lineGap,lineHeight,shadowX,shadowY\n1,3,12,2,1\n";
    s += "first,last\n";
    s += range;
    s += "\n";
    int first = 0, last = 0;
    // The range text is written to the file as given and parsed here only to know how many glyph
    // lines to add. That lets a test declare an illegal range such as 250 to 300 and still get a
    // line for each code.
    sscanf(range, "%d,%d", &first, &last);
    for (int c = first; c <= last; ++c) {
        // A caller's own line function replaces the default glyph completely, including the line
        // end.
        if (line) {
            s += line(c);
            continue;
        }
        int w = c == ' ' ? 5 : c == 'W' ? 10 : c == 'i' ? 9 : 8;
        char buf[128];
        // Glyphs sit in a grid of 16 x 16 cells, each 16 pixels a side, and the texture
        // coordinates are cell numbers over 16. For 'A', code 65, the column is 1 and the row 4:
        // pixel (16, 64), u from 1/16 to 2/16. The space has height 0.
        snprintf(buf, sizeof buf, "%d,%d, %d,%d, %d, %f,%f, %f,%f\n", (c % 16) * 16, (c / 16) * 16, w, c == ' ' ? 0 : 12,
                 1, (c % 16) / 16.0, (c / 16) / 16.0, (c % 16 + 1) / 16.0, (c / 16 + 1) / 16.0);
        s += buf;
    }
    return s;
}

// Gives each test a scratch disc with a loaded font and a recording hook in place of the back end.
// The hook and APImode are globals, so they are saved first and put back at the end.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedApiMode = APImode;
        savedPolyList = pAPIDLLpolyListD3DTL;
        texTestBindStore();
        pAPIDLLpolyListD3DTL = recordPolyList;
        drawCalls.clear();
        // The font file and its page must be on the disc before loadFnt, which looks for the page
        // under the font's own name.
        disc.put("data\\test.fnt", fontFile());
        disc.put("art\\test.tex", texTestFile(texwriter::kCodeRGBA8, 16, 16));
        font = std::make_unique<CBitFont>();
        font->loadFnt("test.fnt");
    }
    void TearDown() override {
        // The font goes first, while the texture cache and the hook it was set up with are still
        // in place. Destroying it also takes it out of the global font list.
        font.reset();
        CMini3D::resetTextureCache();
        pAPIDLLpolyListD3DTL = savedPolyList;
        APImode = savedApiMode;
    }
    int savedApiMode = 0;
    decltype(pAPIDLLpolyListD3DTL) savedPolyList = nullptr;
    TexScratchDisc disc;
    std::unique_ptr<CBitFont> font;
};

}  // namespace

TEST_F(FontTest, LoadsMetricsPageAndRegisters) {
    EXPECT_EQ(font->spacing, 1);
    EXPECT_EQ(font->lineGap, 3);
    EXPECT_EQ(font->lineHeight, 12);
    EXPECT_EQ(font->glyphs[int('W')].width, 10);
    EXPECT_FLOAT_EQ(font->glyphs[int('A')].uLeft, 1 / 16.0f);
    // Codes outside the file's range keep width 0, so they take no room in a line.
    EXPECT_EQ(font->glyphs[200].width, 0);
    // The maxima are gathered over the loaded glyphs: 'W' is the widest at 10, and all but the
    // space are 12 high.
    EXPECT_EQ(font->maxWidth, 10);
    EXPECT_EQ(font->maxHeight, 12);
    // The page name is the font's name with .tif, even though the disc of this test holds the page
    // as test.tex.
    EXPECT_STREQ(font->page.name, "test.tif");
    EXPECT_EQ(font->page.slot, 0);
    EXPECT_FLOAT_EQ(font->vertexZ, 1.1f);
    // The vertex buffer must start on a 32-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(font->vertices) % 32, 0u);
    // A font registers itself when it loads and leaves the list when it is destroyed.
    EXPECT_EQ(gFontList[gFontCount - 1], font.get());
    const int count = gFontCount;
    font.reset();
    EXPECT_EQ(gFontCount, count - 1);
}

TEST_F(FontTest, Measuring) {
    EXPECT_EQ(font->getTextWidth(""), 0.0f);
    EXPECT_EQ(font->getTextWidth("Wii"), 30.0f);     // 10 + 9 + 9 and two gaps: none after the last
    EXPECT_EQ(font->getTextWidth("A\nWi"), 20.0f);   // the wider second line
    // The height counts the glyph's vertical offset: 12 + 1.
    EXPECT_EQ(font->getCharHeight('A'), 13);
    // Code 300 is past the glyph table and must give 0 without a read beyond its end.
    EXPECT_EQ(font->getCharWidth(300), 0.0f);
    font->setScale(2);
    EXPECT_EQ(font->getCharWidth('W'), 20.0f);
    // The gap scales with the glyphs: two of 20 and one gap of 2 make 42, again with no gap after
    // the last.
    EXPECT_EQ(font->getTextWidth("WW"), 2 * 20.0f + 2 * 1.0f);
}

TEST_F(FontTest, AlignmentAndQuads) {
    // The right edge is inclusive: 30 pixels ending at column 100 start at 100 + 1 - 30 = 71. The
    // return value is the pen's advance, 31, which counts the gap after the last glyph that the
    // measured width leaves out.
    EXPECT_EQ(font->drawTextR(100, 50, 0xFF102030u, 0, "Wii"), 31);  // the pen moved past the last gap
    ASSERT_EQ(font->vertexCount, 12);
    // Positions are moved by half a pixel, and y also takes the glyph offset of 1.
    EXPECT_FLOAT_EQ(font->vertices[0].x, 71 - 0.5f);   // starts at 71
    EXPECT_FLOAT_EQ(font->vertices[0].y, 50 - 0.5f + 1);
    EXPECT_FLOAT_EQ(font->vertices[1].x, 71 - 0.5f + 10);
    // The corners run top left, top right, bottom right, bottom left, so vertex 2 has the lower y
    // and the right u. The indices 0, 1, 2 and 0, 2, 3 split the quad along that diagonal.
    EXPECT_FLOAT_EQ(font->vertices[2].y, 50 - 0.5f + 1 + 12);
    EXPECT_EQ(font->vertices[0].color, 0xFF102030u);
    EXPECT_FLOAT_EQ(font->vertices[2].u, font->glyphs[int('W')].uRight);
    EXPECT_FLOAT_EQ(font->vertices[4].x, 71 - 0.5f + 11);  // pen moves by width + spacing
    EXPECT_EQ(std::vector<u16>(font->indices, font->indices + 6), (std::vector<u16>{0, 1, 2, 0, 2, 3}));
    // Drawing only adds to the batch. Without the flush, vertices[0] would still belong to the
    // previous text.
    font->flush();
    font->drawTextC(100, 0, 0xFFFFFFFFu, 0, "Wii");
    // Centred on 100, a width of 30 starts at 100 - 15 = 85.
    EXPECT_FLOAT_EQ(font->vertices[0].x, 85 - 0.5f);
    font->flush();
    font->drawTextC2(0, 101, 0, 0xFFFFFFFFu, 0, "Wii");
    // Centring between 0 and 101 leaves 71 pixels free; half of that is 35.5 and the start is the
    // whole pixel 35.
    EXPECT_FLOAT_EQ(font->vertices[0].x, 35 - 0.5f);
    font->flush();
    // Scale 2: a glyph of width 10 advances 20 + 2 x spacing; line advance scaled.
    font->setScale(2);
    EXPECT_EQ(font->drawText(0, 0, 0xFFFFFFFFu, 0, "W W"), 20 + 2 + 10 + 2 + 20 + 2);
    font->drawText("A\nA", 5, 0, 0xFFFFFFFFu, 0);
    // The space advances the pen but adds no quad, so the two Ws fill vertices 0 to 7 and the As
    // start at 8 and 12. The line step is the gap of 3 plus the height of 12, doubled to 30.
    EXPECT_FLOAT_EQ(font->vertices[12].y - font->vertices[8].y, 2 * (3 + 12));
    font->flush();
    // Opacity and shadow: the shadow's quads come first, at the offset.
    gOpacity = 128;
    font->setScale(1);
    font->drawText("i", 10, 10, 0xFF0000FFu, 0x80000000u);
    gOpacity = 255;
    ASSERT_EQ(font->vertexCount, 8);
    EXPECT_FLOAT_EQ(font->vertices[0].x, 12 - 0.5f);
    EXPECT_EQ(font->vertices[0].color, 0x40000000u);
    EXPECT_EQ(font->vertices[4].color, 0x800000FFu);
}

// A batch holds 166 quads. The text fills one, which is submitted on its own, and the remaining 34
// characters stay waiting in the buffers.
TEST_F(FontTest, TwoHundredCharactersSubmitOneFullBatch) {
    std::string text(200, 'A');
    // The states are given values here that can be recognised again, so the checks further down
    // can tell that submitting a batch restored them.
    CMini3D::fogFlag = 1;
    CMini3D::disableBlend();
    CMini3D::setPolyType(7);
    font->drawText(text.c_str(), 0, 0, 0xFFFFFFFFu, 0);
    ASSERT_EQ(drawCalls.size(), 1u);
    EXPECT_EQ(drawCalls[0].triangles, 332);  // 166 quads, 996 indices
    EXPECT_EQ(drawCalls[0].indices.size(), 996u);
    EXPECT_EQ(font->vertexCount, 34 * 4);
    EXPECT_EQ(font->indexCount, 34 * 6);
    // The page was selected for the batch, and the states came back.
    EXPECT_STREQ(getCurrentTexture(0)->name, "test.tif");
    EXPECT_EQ(CMini3D::fogFlag, 1);
    EXPECT_EQ(CMini3D::blendFlag, 0);
    EXPECT_EQ(CMini3D::polyFlag, 7);
    flushAllFonts();
    EXPECT_EQ(drawCalls.size(), 2u);
    EXPECT_EQ(font->vertexCount, 0);
    // An empty batch must not reach the back end, so the second flush leaves the count at 2.
    flushAllFonts();
    EXPECT_EQ(drawCalls.size(), 2u);
    // The facade's states are static and outlive the test, so they are switched back by hand.
    CMini3D::disableFog();
    CMini3D::setPolyType(0);
}

TEST_F(FontTest, FittingAndWrapping) {
    char out[64];
    int used = 0;
    // Each letter 8 wide + 1: "AAA AAA" is 62 wide, so only the first word fits 40.
    EXPECT_EQ(font->fitText("AAA AAA", out, sizeof out, 40, 0x2f, &used), 2);
    EXPECT_STREQ(out, "AAA");
    EXPECT_EQ(used, 4);
    // Four letters measure 4 x 8 + 3 = 35 and fit into 40; a fifth would make 44.
    EXPECT_EQ(font->fitText("AAAAAAAAAA", out, sizeof out, 40, 0x2f, &used), 2);
    EXPECT_STREQ(out, "AAAA");  // one long word is cut where it stops fitting
    EXPECT_EQ(used, 4);
    EXPECT_EQ(font->fitText("AA\nAA", out, sizeof out, 200, 0x2f, &used), 3);
    EXPECT_STREQ(out, "AA");
    // Leading spaces are dropped from the output but still counted as used, which gives 4 for two
    // letters.
    EXPECT_EQ(font->fitText("  AA", out, sizeof out, 200, 0x2f, &used), 0);
    EXPECT_STREQ(out, "AA");
    EXPECT_EQ(used, 4);
    // A buffer of 4 holds three letters and the terminating zero.
    EXPECT_EQ(font->fitText("AAAAAA", out, 4, 200, 0x10, &used), 1);  // full buffer
    EXPECT_STREQ(out, "AAA");
    // With 0x40 the new text is added behind what the buffer already holds, so it must contain a
    // valid string before the call.
    strcpy(out, "AB");
    EXPECT_EQ(font->fitText("CD", out, sizeof out, 200, 0x40, &used), 0);
    EXPECT_STREQ(out, "ABCD");

    char buf[64];
    // The break replaces the whole run of spaces, so the second line does not start with one. The
    // result is the number of lines.
    EXPECT_EQ(font->wrapText2("AAA  AAA", buf, sizeof buf, 40), 2);
    EXPECT_STREQ(buf, "AAA\nAAA");
    EXPECT_EQ(font->wrapText2(nullptr, buf, sizeof buf, 40), 0);
    // Six bytes hold "AAA", the line break, one letter and the terminating zero.
    EXPECT_EQ(font->wrapText2("AAA AAA AAA", buf, 6, 40), 2);  // then no room is left
    EXPECT_STREQ(buf, "AAA\nA");
    char lines[4][16];
    // The width of 41 is met exactly by "AAA A": 26 for the word, 1 + 5 + 1 for the space and its
    // gaps, 8 for the last letter. A line that just fits is kept whole, and rows left over are
    // emptied.
    EXPECT_EQ(font->wrapText("AAA AAA A\nAA", &lines[0][0], 4, 16, 41), 3);
    EXPECT_STREQ(lines[0], "AAA");
    EXPECT_STREQ(lines[1], "AAA A");
    EXPECT_STREQ(lines[2], "AA");
    EXPECT_STREQ(lines[3], "");
    // The row count is a hard limit: the third word has no row, so the text stops at two.
    EXPECT_EQ(font->wrapText("AAAA AAAA AAAA", &lines[0][0], 2, 16, 40), 2);  // out of lines
    EXPECT_EQ(font->wrapText("AAA", &lines[0][0], 4, 16, 40), 1);
    EXPECT_EQ(font->wrapText(nullptr, &lines[0][0], 4, 16, 40), 0);
}

// Without a back end the glyphs are blended straight into the rows of rowTable. The test points
// these rows at a frame of its own and compares single pixels inside and just outside the glyph.
TEST_F(FontTest, SoftwarePathBlendsCoverageIntoTheFrame) {
    // An 8-bit page with opacity: glyph 'A' covers a 4 x 2 box at (0, 0).
    CImageFile page;
    page.width = page.height = 8;
    page.bitsPerPixel = 8;
    page.alphaType = IMAGE_ALPHA_PLANE;
    page.pitch = page.opacityPitch = 8;
    // Full opacity everywhere but colour only in the 4 x 2 box.
    Bytes pix(64, 0), opa(64, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) pix[y * 8 + x] = 255;
    page.pixels = pix.data();
    page.opacityPlane = opa.data();
    COutStreamMemory out;
    char error[kImageErrorSize];
    ASSERT_TRUE(gTiffFileFormat.save(page, out, error)) << error;
    disc.put("art\\soft.tif", Bytes(out.getBuffer(), out.getBuffer() + out.getHighWater()));
    disc.put("data\\soft.fnt", fontFile(1, "65,66", [](int c) {
                 return c == 'A' ? std::string("0,0, 4,2, 1, 0,0, 0.5,0.25\n") : std::string("0,4, 3,2, 0, 0,0, 0,0\n");
             }));
    // The planes belong to pix and opa, so page lets go of them once the file is written.
    page.pixels = nullptr;
    page.opacityPlane = nullptr;
    APImode = 0;
    CBitFont soft;
    soft.loadFnt("soft.fnt");
    std::vector<u32> frame(640 * 480, 0x00204080u);
    // rowTable is global and the frame is local, so the old rows are kept and put back before the
    // frame goes away.
    std::vector<u32*> savedRows(rowTable, rowTable + 480);
    for (int y = 0; y < 480; ++y) rowTable[y] = frame.data() + y * 640;
    const int drawn = soft.drawText("AB", 10, 20, 0xFFFFFFFFu, 0);
    // In these two glyphs the advance is the spacing of 1 plus the width, which gives 5 + 4 = 9.
    EXPECT_EQ(drawn, (1 + 4) + (1 + 3));
    // The weight is 255 x 255 / 256 = 254, so even full coverage keeps a trace of the background:
    // red is (255 x 254 + 32 x 1) / 256 = 253, not 255.
    const u32 a = 255u * 255u / 256u;
    const u32 expect = ((255 * a + 0x20 * (255 - a)) / 256) << 16 | ((255 * a + 0x40 * (255 - a)) / 256) << 8 |
                       (255 * a + 0x80 * (255 - a)) / 256;
    // The offset of 1 moves the glyph down from row 20, so it covers rows 21 and 22 and columns 10
    // to 13. The two pixels checked are its opposite corners.
    EXPECT_EQ(frame[21 * 640 + 10], expect);
    EXPECT_EQ(frame[22 * 640 + 13], expect);
    EXPECT_EQ(frame[21 * 640 + 14], 0x00204080u);  // outside the glyph
    EXPECT_EQ(frame[23 * 640 + 10], 0x00204080u);
    for (int y = 0; y < 480; ++y) rowTable[y] = savedRows[size_t(y)];
}

// Metrics at the page's limits load, and a text whatever its length measures
// within an int.
TEST_F(FontTest, MetricsAtThePageLimitsLoadAndLongTextsMeasureWithinAnInt) {
    // Both glyphs touch the page's limit without passing it: 4092 + 4 and 4095 + 1 are 4096. The
    // offsets of -4096 and 4096 are the extremes allowed, which gives heights of 4096 - 4096 = 0
    // and 1 + 4096 = 4097.
    disc.put("data\\edge.fnt", fontFile(1, "65,66", [](int c) {
                 return c == 65 ? std::string("4092,0, 4,4096, -4096, 0,0, 1,1\n")
                                : std::string("0,4095, 4096,1, 4096, 0,0, 1,1\n");
             }));
    CBitFont edge;
    edge.loadFnt("edge.fnt");
    EXPECT_EQ(edge.maxWidth, 4096);
    EXPECT_EQ(edge.maxHeight, 4096);
    EXPECT_EQ(edge.getCharHeight('A'), 0);
    EXPECT_EQ(edge.getCharHeight('B'), 4097);
    // 4097 pixels a character: 600,000 of them are past the int range.
    const std::string text(600000, 'B');
    // The true sum is about 2,458 million, above the int limit of 2,147 million, so the width
    // stops at the largest int instead of turning negative.
    EXPECT_EQ(edge.lineWidth(text.c_str()), INT32_MAX);
    EXPECT_EQ(edge.getTextWidth(text.c_str()), float(INT32_MAX));
    EXPECT_EQ(edge.lineWidth("BB"), 2 * 4097 - 1);
}

TEST(Font2d, InverseTable) {
    init2d();
    // Entry i holds 0xFFFFFFFF / i. Entry 0 has no quotient and carries the same value as entry 1,
    // so a lookup with 0 is harmless.
    EXPECT_EQ(inverseTable[0], 0xFFFFFFFFu);
    EXPECT_EQ(inverseTable[1], 0xFFFFFFFFu);
    EXPECT_EQ(inverseTable[2], 0x7FFFFFFFu);
    EXPECT_EQ(inverseTable[1919], 0xFFFFFFFFu / 1919u);
    outtext("nothing is drawn\nhere", 0, 0);
}

using FontDeath = FontTest;

// Each damaged file must end the program with code 10 and a message naming the file, before any of
// its metrics are used. The values lie either just past a limit or far enough out that later
// arithmetic would overflow.
TEST_F(FontDeath, DamagedFilesAndTooManyFonts) {
    disc.put("data\\v2.fnt", fontFile(2));
    // This glyph line has eight values where nine are needed.
    disc.put("data\\eight.fnt", fontFile(1, "65,66", [](int) { return std::string("1,2, 3,4, 5, 0.1,0.2, 0.3\n"); }));
    disc.put("data\\range.fnt", fontFile(1, "250,300", [](int) { return std::string("1,2, 3,4, 5, 0,0, 0,0\n"); }));
    disc.put("data\\negative.fnt", fontFile(1, "-5,10", [](int) { return std::string("1,2, 3,4, 5, 0,0, 0,0\n"); }));
    // Metrics beyond a page of 4096 pixels a side.
    const auto glyphs = [&](const char* file, const char* glyph) {
        // Only the second glyph, 'B', is damaged. The first line is sound, so a check of the first
        // glyph alone would let the file through.
        disc.put(std::string("data\\") + file, fontFile(1, "65,66", [glyph](int c) {
                     return c == 66 ? std::string(glyph) : std::string("0,0, 8,12, 1, 0,0, 0.5,0.5\n");
                 }));
    };
    glyphs("wide.fnt", "0,0, 2000000000,12, 1, 0,0, 1,1\n");
    glyphs("tall.fnt", "0,0, 8,4097, 1, 0,0, 1,1\n");
    glyphs("left.fnt", "-8,0, 8,12, 1, 0,0, 1,1\n");
    // Position and width are each legal but together reach 4098, past the page edge at 4096.
    glyphs("pastright.fnt", "4090,0, 8,12, 1, 0,0, 1,1\n");
    // Adding the height to this position would overflow an int, so the check has to catch it
    // without relying on that sum.
    glyphs("pastbottom.fnt", "0,2147483647, 8,12, 1, 0,0, 1,1\n");
    glyphs("offset.fnt", "0,0, 8,12, 2000000000, 0,0, 1,1\n");
    glyphs("lowoffset.fnt", "0,0, 8,12, -4097, 0,0, 1,1\n");
    const auto metrics = [&](const char* file, const char* line) {
        std::string text = fontFile();
        // Swaps the font's own metrics and leaves the glyphs intact. The length 10 is that of the
        // text being searched for.
        text.replace(text.find("1,3,12,2,1"), 10, line);
        disc.put(std::string("data\\") + file, text);
    };
    metrics("spacing.fnt", "2000000000,3,12,2,1");
    metrics("gap.fnt", "1,-5000,12,2,1");
    metrics("height.fnt", "1,3,2147483647,2,1");
    metrics("shadow.fnt", "1,3,12,9999,1");
    metrics("shadowy.fnt", "1,3,12,2,-9999");
    // The page takes its name from the font file, so a long font name fails at the page even
    // though the file itself is sound.
    std::string longName(70, 'x');
    disc.put("data\\" + longName + ".fnt", fontFile());
    struct Case {
        std::string file, message;
    } cases[] = {
        {"v2.fnt", "v2\\.fnt is wrong version"},
        {"eight.fnt", "eight\\.fnt is corrupt"},
        {"range.fnt", "range\\.fnt is corrupt"},
        {"negative.fnt", "negative\\.fnt is corrupt"},
        {"wide.fnt", "wide\\.fnt is corrupt"},
        {"tall.fnt", "tall\\.fnt is corrupt"},
        {"left.fnt", "left\\.fnt is corrupt"},
        {"pastright.fnt", "pastright\\.fnt is corrupt"},
        {"pastbottom.fnt", "pastbottom\\.fnt is corrupt"},
        {"offset.fnt", "offset\\.fnt is corrupt"},
        {"lowoffset.fnt", "lowoffset\\.fnt is corrupt"},
        {"spacing.fnt", "spacing\\.fnt is corrupt"},
        {"gap.fnt", "gap\\.fnt is corrupt"},
        {"height.fnt", "height\\.fnt is corrupt"},
        {"shadow.fnt", "shadow\\.fnt is corrupt"},
        {"shadowy.fnt", "shadowy\\.fnt is corrupt"},
        {"none.fnt", "Can't open none\\.fnt"},
        {longName + ".fnt", "page name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // If a file loaded after all, the child would draw, measure and exit with 0, which does
        // not match the expected code 10.
        EXPECT_EXIT(
            {
                CBitFont f;
                f.loadFnt(c.file.c_str());
                // What a damaged font would get to if it loaded.
                f.drawText("AB\nBA", 10, 10, 0xFFFFFFFFu, 0xFF000000u);
                printf("%d %d %f\n", f.getCharHeight('B'), f.lineWidth("ABBA"), f.getTextWidth("BB"));
                exit(0);
            },
            testing::ExitedWithCode(10), c.message);
    }
    // The list is filled in a child process, so the parent's list keeps only the fixture's font.
    // That font already takes one place, which is why the loop asks gFontCount instead of counting
    // its own.
    EXPECT_EXIT(
        {
            std::vector<std::unique_ptr<CBitFont>> fonts;
            while (gFontCount < kFontListSize) {
                // The global list stores the address of each font. Holding them through unique_ptr
                // keeps these addresses fixed while the vector grows.
                fonts.push_back(std::make_unique<CBitFont>());
                fonts.back()->loadFnt("test.fnt");
            }
            fonts.pop_back();  // destroying one lets another register
            fonts.push_back(std::make_unique<CBitFont>());
            fonts.back()->loadFnt("test.fnt");
            CBitFont extra;
            extra.loadFnt("test.fnt");
            exit(0);
        },
        testing::ExitedWithCode(10), "Too many fonts");
}

TEST(FontGlobals, TheFourGameFontsLoadFromTheDemoDisc) {
    // This test does not use the fixture, so it keeps and restores APImode itself.
    const int savedApiMode = APImode;
    texTestBindStore();
    initFonts();
    ASSERT_NE(gMediumFont, nullptr);
    // Two of the names are aliases and point to the same objects as others, so they must not be
    // freed a second time.
    EXPECT_EQ(gThemeFont, gMediumFont);
    EXPECT_EQ(gEdFont, gDebugFont);
    EXPECT_EQ(gDebugFont->clippingType, 1);
    EXPECT_EQ(gFireFont->glyphs[int(' ')].width, 10);
    EXPECT_EQ(gFireFont->shadowY, 2);
    EXPECT_EQ(gMediumFont->lineGap, gMediumFont->maxHeight);
    // Glyph 127 is a copy of glyph 240, so both codes show the same picture.
    EXPECT_EQ(gTitleFont->glyphs[127].width, gTitleFont->glyphs[240].width);
    EXPECT_EQ(gTitleFont->glyphs[127].x, gTitleFont->glyphs[240].x);
    EXPECT_STREQ(gTitleFont->page.name, "QL_MenuFont.tif");
    // Loops over the four distinct fonts, leaving out the aliases.
    for (CBitFont* f : {gFireFont, gMediumFont, gTitleFont, gDebugFont}) f->cache();
    killFonts();
    // The cache is reset only after the fonts are gone, the same order as in the fixture's
    // TearDown.
    CMini3D::resetTextureCache();
    EXPECT_EQ(gMediumFont, nullptr);
    // An alias has to be cleared together with the font it points to, or it would be left
    // dangling.
    EXPECT_EQ(gThemeFont, nullptr);
    APImode = savedApiMode;
}
