// The effect writer and its descriptions: every effect description of the
// demo disc reads, is on the disc as makefx writes it (LF line ends) and is
// cached by the game with its systems; a description's mistakes are refused
// with their line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "effects/particles/effect.h"
#include "tools/lib/fxwriter.h"

namespace {

// Binary mode keeps any carriage return in the text, so line ends can be compared byte for byte. A
// file that cannot be opened reads as an empty string, which then shows up as a mismatch in the
// caller.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EffectDescriptions : public testing::Test {
protected:
    // The effect cache is global and outlives a test, so it is emptied on both sides: a lookup
    // here finds only what this test cached, and later tests start with none of it.
    void SetUp() override { resetEffectCache(); }
    void TearDown() override { resetEffectCache(); }
};

TEST_F(EffectDescriptions, EveryDemoEffectIsOnTheDiscAndCaches) {
    const std::filesystem::path sources = std::filesystem::path(QUILLOR_SOURCE_DIR) / "data" / "effects";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sources)) {
        if (entry.path().extension() != ".txt") continue;
        ++count;
        const std::string name = entry.path().stem().string() + ".fx";
        fx::Effect effect;
        std::string error;
        ASSERT_TRUE(fx::parseEffectText(fileText(entry.path()), &effect, &error)) << name << ": " << error;
        const std::string written = fx::write(effect);
        EXPECT_EQ(written.find('\r'), std::string::npos) << name;
        // With the check above, byte equality also proves that the file on the disc holds no
        // carriage return.
        EXPECT_EQ(fileText(std::filesystem::path(QUILLOR_BINARY_DIR) / "disc" / "data" / name), written) << name;
        ASSERT_EQ(cacheEffect(name.c_str()), 1) << name;
        const CEffectInfo* cached = nullptr;
        // The cached entry is found by its name with the extension, as it was given to
        // cacheEffect, since that call returns only a status.
        for (const CEffectInfo& e : effectInfoCache)
            if (name == e.name) cached = &e;
        ASSERT_NE(cached, nullptr) << name;
        EXPECT_EQ(cached->systemCount, int(effect.systems.size())) << name;
        EXPECT_STREQ(cached->systems[0].Name, effect.systems[0].Name.c_str()) << name;
    }
    // Without this total, a folder with no descriptions would pass unnoticed. Adding or removing a
    // description means changing the number.
    EXPECT_EQ(count, 18);
}

TEST(EffectWriter, DescriptionsWithMistakesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"Rate 10\n", "line 1: Rate before any system"},
        {"system\nRate ten\n", "line 2: bad value for Rate"},
        {"system\n# a comment\nOrigin 1 2\n", "line 3: bad value for Origin"},
        {"system\nStartColor 255 255 255 255 9\n", "line 2: bad value for StartColor"},
        {"system\nSparkle 3\n", "line 2: unknown statement 'Sparkle'"},
        {"form modern\n", "line 1: form is current or legacy"},
        {"form legacy two\n", "line 1: bad version"},
        {"system five\n", "line 1: bad system version"},
        {"system\nName\n", "line 2: bad value for Name"},
        {"system\nName 0123456789012345678901234567890123456789012345678901234567890123\n",
         "line 2: bad value for Name"},
    };
    for (const Case& c : cases) {
        fx::Effect e;
        std::string error;
        EXPECT_FALSE(fx::parseEffectText(c.text, &e, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    fx::Effect e;
    std::string error;
    ASSERT_TRUE(fx::parseEffectText("form legacy 1\ncount 7\nbeforehdr 0\ntitle Old smoke\nsystem 3\n"
                                    "Name thin wisp  \nShapeRadius 2\nStartColor 1 2 3 4\n",
                                    &e, &error))
        << error;
    EXPECT_EQ(e.form, fx::Form::Legacy);
    EXPECT_EQ(e.version, 1);
    // The stated count is kept as written: 7 here, though only one system follows.
    EXPECT_EQ(e.count, 7);
    EXPECT_EQ(e.renderBeforeHDR, 0);
    EXPECT_EQ(e.title, "Old smoke");
    ASSERT_EQ(e.systems.size(), 1u);
    EXPECT_EQ(e.systems[0].version, 3);
    // The two trailing blanks are dropped, the one between the words stays.
    EXPECT_EQ(e.systems[0].Name, "thin wisp");
    EXPECT_EQ(e.systems[0].ShapeRadius, 2.0f);
    EXPECT_EQ(e.systems[0].StartColor.b, 4);
}

}  // namespace
