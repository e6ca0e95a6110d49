// The script compiler: what it keeps of script text and the bytes it
// writes; makescb on a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/byteorder.h"
#include "tools/lib/scbwriter.h"

namespace {

// Takes script text through two steps: compiling it into pairs of source line number and
// statement, and writing such pairs as bytes. The first two tests check each step alone. The last
// one runs the makescb program on a file and compares its output with what the write step gives
// for the same statements.
TEST(ScbWriter, StatementsKeepTheirSourceLinesWithoutBlanksCommentsOrEmptyLines) {
    std::vector<scb::Line> lines;
    std::string error;
    ASSERT_TRUE(scb::compileScriptText("// title\n\n  if (A)\t\r\n{\n   // inside\nsay($, x, a // b)\n}", &lines,
                                       &error));
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {3, "if (A)"}, {4, "{"}, {6, "say($, x, a // b)"}, {7, "}"}};
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].sourceLine, expected[i].first);
        EXPECT_EQ(lines[i].text, expected[i].second);
    }
    // The list still holds four statements here, so an empty text must succeed and also clear what
    // an earlier call left.
    ASSERT_TRUE(scb::compileScriptText("", &lines, &error));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(scb::compileScriptText("end\nsay(a\x01)\n", &lines, &error));
    EXPECT_EQ(error, "line 2: control character in a statement");
    // The length 7 is given because a string built from the bare literal would stop at the zero
    // byte and never show it to the compiler.
    EXPECT_FALSE(scb::compileScriptText(std::string("end\n\0x\n", 7), &lines, &error));
}

TEST(ScbWriter, TheFileIsTheHeaderTheTextsAndTheLineNumbers) {
    const std::vector<uint8_t> b = scb::writeScript({{4, "end"}, {9, ":x"}}, 1);
    ASSERT_EQ(b.size(), 12u + 7u + 8u);
    EXPECT_EQ(byteorder::readLE32(b.data()), 1u);
    EXPECT_EQ(byteorder::readLE32(b.data() + 4), 2u);
    EXPECT_EQ(byteorder::readLE32(b.data() + 8), 7u);
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 19), std::string("end\0:x\0", 7));
    // The line numbers follow the texts without padding: 12 bytes of header plus 7 of text put the
    // first at offset 19.
    EXPECT_EQ(byteorder::readLE32(b.data() + 19), 4u);
    EXPECT_EQ(byteorder::readLE32(b.data() + 23), 9u);
    EXPECT_EQ(byteorder::readLE32(scb::writeScript({}, 2).data()), 2u);
}

TEST(ScbWriter, MakescbCompilesAFile) {
    const std::string dir = testing::TempDir();
    const std::string in = dir + "/makescb_in.txt", out = dir + "/makescb_out.scb";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(in) << "// demo\n:start\nend\n";
    const std::string tool = std::string(QUILLOR_BINARY_DIR) + "/tools/makescb";
    ASSERT_EQ(std::system((tool + " " + in + " " + out).c_str()), 0);
    std::ifstream f(out, std::ios::binary);
    const std::vector<uint8_t> got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, scb::writeScript({{2, ":start"}, {3, "end"}}));
    EXPECT_NE(std::system((tool + " " + dir + "/missing.txt " + out + " 2>/dev/null").c_str()), 0);
}

}  // namespace
