// Packages: dispatch of chunks by tag and the corrupt forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/byteorder.h"
#include "runtime/files/package.h"
#include "runtime/files/stream.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/podwriter.h"

using podwriter::PackageChunk;
using podwriter::tagOf;

namespace {

// Runs packages built by podwriter through loadPackage, first from memory and then by file name,
// and checks which handler calls or which error text come out. The handler notes each call in this
// shared list, so a test clears it before it compares. Handlers live in a global table and are
// added once per process, whichever test runs first. Corrupt packages are made by changing or
// cutting single fields of a good one.
std::vector<std::string> seenTags;

// Takes at most 3 bytes, so for "abcdefgh" five are left unread. The loader itself must step to
// the end of the chunk, or the next head would be read from the middle of the data.
void recordHandler(int tag, const char* name, CInStream& stream) {
    char text[8];
    int n = stream.read(text, 3);  // reads only part of its chunk
    char tagText[4];
    // Big-endian order puts the tag's letters back in reading order, so packageTag("test") prints
    // as "test".
    byteorder::writeBE32(tagText, unsigned(tag));
    seenTags.push_back(std::string(tagText, 4) + ":" + name + ":" + std::string(text, n > 0 ? n : 0));
}

// The flag keeps a second test from adding the same two handlers again and using up room in the
// limited table.
void ensureHandlers() {
    static bool added = false;
    if (added) return;
    added = true;
    addPackageLoadHandler(packageTag("test"), recordHandler);
    addPackageLoadHandler(packageTag("tst2"), recordHandler);
}

std::vector<unsigned char> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

bool run(const std::vector<unsigned char>& bytes, std::string* error) {
    CInStreamMemory in(bytes.data(), (int)bytes.size());
    // The filler text shows that a successful load empties the error text, since the caller
    // expects "" and not "unchanged".
    char text[kPackageErrorTextSize] = "unchanged";
    bool ok = loadPackage(in, text);
    *error = text;
    return ok;
}

}  // namespace

TEST(FilesPackage, ChunksGoToTheirHandlers) {
    ensureHandlers();
    seenTags.clear();
    // A chunk head has 76 bytes: 12 of numbers and 64 of name. The third head starts at 76 + 8 +
    // 76 + 3 = 163, so its name starts at 175 and the 64th character is byte 238.
    std::string name64(64, 'n');
    std::vector<unsigned char> bytes = podwriter::writePackage({
        {tagOf("test"), "first", bytesOf("abcdefgh")},
        {tagOf("tst2"), "second", bytesOf("xyz")},
        {tagOf("test"), name64, bytesOf("123")},
    });
    // The writer keeps 63 characters; put the 64th back to see it dropped.
    bytes[76 + 8 + 76 + 3 + 12 + 63] = 'n';
    std::string error;
    EXPECT_TRUE(run(bytes, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(seenTags, (std::vector<std::string>{"test:first:abc", "tst2:second:xyz",
                                               "test:" + std::string(63, 'n') + ":123"}));
    seenTags.clear();
    EXPECT_TRUE(run(podwriter::writePackage({}), &error));  // only the end chunk
    EXPECT_TRUE(seenTags.empty());
}

TEST(FilesPackage, CorruptPackagesFailWithTheirReason) {
    ensureHandlers();
    std::vector<unsigned char> good = podwriter::writePackage({{tagOf("test"), "chunk", bytesOf("data")}});
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* reason;
    };
    std::vector<unsigned char> badMagic = good, negative = good, pastEnd = good, noEnd = good;
    badMagic[0] ^= 1;
    podwriter::setLE32(negative, 8, 0xFFFFFFB4u);  // -76: would step back onto its own head
    podwriter::setLE32(pastEnd, 8, 5000);
    // The end chunk is a bare head of 76 bytes. Without it the file stops cleanly after the "data"
    // chunk, and that must still count as corrupt.
    noEnd.resize(good.size() - 76);
    std::vector<unsigned char> unknown = podwriter::writePackage({{tagOf("zzzz"), "mystery", {}}});
    // The reason carries a tag and name only when a whole head has been read; the 40-byte piece is
    // shorter than a head, so it gives the plain text.
    const Case cases[] = {
        {"empty", {}, "I/O error or file is corrupt"},
        {"short head", std::vector<unsigned char>(good.begin(), good.begin() + 40), "I/O error or file is corrupt"},
        {"magic", badMagic, "File is corrupt - magic value mismatch in chunk head"},
        {"unknown tag", unknown, "Unknown tag 'zzzz', name 'mystery'"},
        {"negative size", negative, "I/O error or file is corrupt, at tag 'test', name 'chunk'"},
        {"size past the end", pastEnd, "I/O error or file is corrupt, at tag 'test', name 'chunk'"},
        {"no end chunk", noEnd, "I/O error or file is corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(run(c.bytes, &error));
        EXPECT_EQ(error, c.reason);
    }
}

TEST(FilesPackage, LoadByNameFromThePackageFolder) {
    ensureHandlers();
    ScratchDisc disc;
    disc.put("package\\level1.pkg", podwriter::writePackage({{tagOf("test"), "tex", bytesOf("pixels")}}));
    disc.put("package\\broken.pkg", podwriter::writePackage({{tagOf("what"), "thing", bytesOf("x")}}));
    seenTags.clear();
    // The caller passes the bare name, and the loader looks in the package folder. A missing file
    // returns 0, while a corrupt one ends the process.
    EXPECT_EQ(loadPackage("level1.pkg"), 1);
    EXPECT_EQ(seenTags, (std::vector<std::string>{"test:tex:pix"}));
    EXPECT_EQ(loadPackage("missing.pkg"), 0);
    EXPECT_EXIT(loadPackage("broken.pkg"), testing::ExitedWithCode(10),
                "Error loading broken.pkg: Unknown tag 'what', name 'thing'");
}

TEST(FilesPackage, SeventeenthHandlerIsFatal) {
    ensureHandlers();
    // Starts at the present count and runs one past the limit. With the two handlers from
    // ensureHandlers it makes calls for 2 to 16, and the last would be the 17th handler. It runs
    // only in the child process, so the table here stays as it is.
    auto fill = [] {
        for (int i = packageLoadHandlerCount; i <= kMaxPackageHandlers; ++i)
            addPackageLoadHandler(packageTag("fill") + i, recordHandler);
    };
    EXPECT_EXIT(fill(), testing::ExitedWithCode(10), "addPackageLoadHandler - too many!");
}
