// The console's C-library functions: rand's range and sequence, and the ASCII
// case-free comparisons that every name lookup uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/os/clib.h"

namespace {

TEST(ConsoleRand, FollowsTheClassicGeneratorAndReseeds) {
    // The portable generator's first values for seed 1.
    srand(1);
    const int expected[] = {16838, 5758, 10113, 17515, 31051};
    for (int v : expected) EXPECT_EQ(rand(), v);

    srand(12345);
    int first[8];
    for (int& v : first) v = rand();
    srand(12345);
    for (int v : first) EXPECT_EQ(rand(), v);
}

TEST(ConsoleRand, StaysWithinTheConsoleRange) {
    srand(7);
    int lo = kConsoleRandMax, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        int v = rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kConsoleRandMax);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    EXPECT_LE(lo, 10);
    EXPECT_GE(hi, kConsoleRandMax - 10);
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(CaseFreeCompare, StricmpRules) {
    const CompareCase cases[] = {
        {"models\\HERO.SMF", "MODELS\\hero.smf", 0},
        {"", "", 0},
        {"abc", "abd", -1},
        {"abd", "ABC", 1},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        // Bytes from 0x80 up compare as negative values: below every letter.
        {"\xDF", "A", -1},
        {"A", "\xDF", 1},
        {"\xE9", "\xC9", 1},  // no mapping outside ASCII
        {"\xFF", "\xFF", 0},
        // Letters map to upper case, so '_' (0x5F) sorts after 'a' -> 'A'.
        {"_", "a", 1},
        {"[", "A", 1},
    };
    for (const CompareCase& c : cases)
        EXPECT_EQ(stricmp(c.a, c.b), c.expected) << "'" << c.a << "' vs '" << c.b << "'";
}

TEST(CaseFreeCompare, StrnicmpStopsAfterN) {
    EXPECT_EQ(strnicmp("abc", "xyz", 0), 0);
    EXPECT_EQ(strnicmp("abcX", "ABCy", 3), 0);
    EXPECT_EQ(strnicmp("abcX", "ABCy", 4), -1);
    EXPECT_EQ(strnicmp("ab", "abc", 5), -1);
    EXPECT_EQ(strnicmp("Same", "sAME", 100), 0);
}

TEST(CaseFreeCompare, StruprChangesOnlyAsciiLetters) {
    char text[] = "Hero_01.smf\xFF\xE9";
    EXPECT_EQ(strupr(text), text);
    EXPECT_STREQ(text, "HERO_01.SMF\xFF\xE9");
}

}  // namespace
