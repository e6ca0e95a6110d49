// Lip-sync tracks: the writer's files through the '_lip' handler and the
// disc, the codes by time, the cache of 300 and its names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/lipsync/lipsync.h"
#include "anim/skeletal/skeletal.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/lipwriter.h"

namespace {

class LipSyncTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        saved() = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    static void TearDownTestSuite() { GTEST_FLAG_SET(death_test_style, saved()); }
    static std::string& saved() {
        static std::string style;
        return style;
    }
    void TearDown() override { resetLipSyncCache(); }

    static CLipSyncData* fromPackage(const char* name, const std::vector<uint8_t>& codes) {
        const std::vector<uint8_t> bytes = lip::writeLipSync(codes);
        CInStreamMemory in(bytes.data(), int(bytes.size()));
        packageHandler__lip(0, name, in);
        return getLipSyncData(name, false);
    }
};

TEST_F(LipSyncTest, CodesByTime) {
    // Codes 1..5: bytes 0x21, 0x43, 0x05.
    CLipSyncData* d = fromPackage("line01", {1, 2, 3, 4, 5});
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->size, 3);
    EXPECT_EQ(d->data[0], 0x21);
    EXPECT_EQ(d->data[2], 0x05);
    struct Case {
        float time;
        int code;
    } cases[] = {
        {-1.0f, 0}, {0.0f, 0},  {0.01f, 1}, {0.04f, 2},  // k = 1: the high nibble of byte 0
        {0.07f, 3},                                      // k = 2: the low nibble of byte 1
        {0.1f, 4},  {0.14f, 5}, {0.17f, 0},              // k = 5: byte 2's empty high nibble
        {0.2f, 0},                                       // 2N/30: past the track
        {1e30f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(d->getPhoneme(c.time), c.code);
    }
}

TEST_F(LipSyncTest, NamesAreBaseNames) {
    CLipSyncData* d = fromPackage("sound\\dialog\\Hello.gca", {7});
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(lipName[0], "Hello");
    EXPECT_EQ(getLipSyncData("hello", false), d);
    EXPECT_EQ(getLipSyncData("other\\HELLO.wav", false), d);
    // The same base name from another package is skipped.
    fromPackage("hello.lip", {9, 9});
    EXPECT_EQ(lipCacheCount, 1);
    EXPECT_EQ(d->getPhoneme(0.01f), 7);
    // Uncached, without loading: null, and the disc is not asked.
    EXPECT_EQ(getLipSyncData("nobody", false), nullptr);
    EXPECT_EQ(lipCacheCount, 1);
}

// A name longer than a cache entry's 48 characters is kept cut to the
// entry's width and found again by the same long name.
TEST_F(LipSyncTest, LongNamesAreKeptToTheirFieldsWidth) {
    const std::string name(70, 'n');
    CLipSyncData* d = fromPackage(name.c_str(), {3});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(lipName[0]), std::string(47, 'n'));
    EXPECT_EQ(getLipSyncData(name.c_str(), false), d);
    EXPECT_EQ(lipName[1][0], 0);
}

TEST_F(LipSyncTest, TracksLoadFromTheSoundFolder) {
    ScratchDisc disc;
    disc.put("sound\\greet.lip", lip::writeLipSync({4, 5, 6}));
    EXPECT_EQ(getLipSyncData("greet", false), nullptr);
    CLipSyncData* d = getLipSyncData("voice\\greet.gca", true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getPhoneme(0.05f), 5);
    EXPECT_EQ(getLipSyncData("greet", false), d);
    // A missing track is no error; nothing is added.
    EXPECT_EQ(getLipSyncData("silent", true), nullptr);
    EXPECT_EQ(lipCacheCount, 1);
    // A track cut short is.
    disc.put("sound\\cut.lip", std::vector<unsigned char>{10, 0, 0, 0, 1, 2});
    EXPECT_EXIT(getLipSyncData("cut", true), testing::ExitedWithCode(10), "cut.lip: Unexpected end of data");
    resetLipSyncCache();
    EXPECT_EQ(lipCacheCount, 0);
    EXPECT_EQ(getLipSyncData("greet", false), nullptr);
}

TEST_F(LipSyncTest, AFullCacheIsFatal) {
    for (int i = 0; i < kLipCacheSize; ++i) fromPackage(("l" + std::to_string(i)).c_str(), {1});
    EXPECT_EQ(lipCacheCount, kLipCacheSize);
    EXPECT_EXIT(fromPackage("late\\extra.lip", {1}), testing::ExitedWithCode(10),
                "Lip sync cache is full loading late.extra.lip from package");
    EXPECT_EXIT(getLipSyncData("dir\\extra.gca", true), testing::ExitedWithCode(10),
                "Lip sync cache is full loading extra");
}

TEST_F(LipSyncTest, TheTextDescription) {
    std::vector<uint8_t> codes;
    std::string error;
    ASSERT_TRUE(lip::parseLipSyncText("# a line\n1 2 3\n15 0\n", &codes, &error)) << error;
    EXPECT_EQ(codes, (std::vector<uint8_t>{1, 2, 3, 15, 0}));
    EXPECT_EQ(lip::writeLipSync(codes), (std::vector<uint8_t>{3, 0, 0, 0, 0x21, 0xF3, 0x00}));
    EXPECT_FALSE(lip::parseLipSyncText("1 16\n", &codes, &error));
    EXPECT_FALSE(lip::parseLipSyncText("x\n", &codes, &error));
}

}  // namespace
