// The streams' formatted text dialect: scanf's own rules and printf's
// one-conversion-at-a-time formatting.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/files/stream.h"
#include "tests/support/files_fixture.h"

namespace {

// One row of the scan table. Both a and b start at -7, so a -7 here means that the scan must leave
// that variable alone.
struct IntCase {
    const char* format;
    const char* input;
    int result;
    int a, b;
    const char* rest;  // what the stream still holds
};

// Turns a variable argument list into the va_list that vscanf takes. Both pointers are passed
// whatever the format uses; surplus arguments are harmless.
int scanWith(CInStream& in, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = in.vscanf(format, args);
    va_end(args);
    return result;
}

// Uses up the stream, so it has to be the last thing asked of it.
std::string rest(CInStream& s) {
    std::string out;
    for (int c; (c = s.getChar()) >= 0;) out += (char)c;
    return out;
}

}  // namespace

TEST(FilesTextFormat, IntegerScanTable) {
    // Some results by hand: "-012" under %i is octal 12 behind a sign, so -10. 4294967297 is 2^32
    // + 1 and wraps to 1. "-123" under %2d%2d splits into "-1" and "23". A result of -1 means that
    // the input ended before anything was stored, 0 that the text did not match.
    const IntCase cases[] = {
        {"%d\n%d", "1 junk\n2", 2, 1, 2, ""},        // a format line feed skips the line
        {"%d,%d", "3;4", 1, 3, -7, ";4"},            // stops at the mismatch
        {"%d", "12", 1, 12, -7, ""},                 // end of input inside the number
        {"%d", "", -1, -7, -7, ""},
        {"%d", "   ", -1, -7, -7, ""},
        {"%3d", "12345", 1, 123, -7, "45"},          // width
        {"%d", "8A", 1, 8, -7, "A"},
        {"%o", "18", 1, 1, -7, "8"},
        {"%*d %d", "1 2", 1, 2, -7, ""},
        {"%i %i", "0x1f 017", 2, 31, 15, ""},
        {"%i %i", "17 0", 2, 17, 0, ""},
        {"%i", "0X1F", 1, 31, -7, ""},
        {"%i", "-012", 1, -10, -7, ""},
        {"%x %X", "0x1F ff", 2, 31, 255, ""},
        {"%x", "-a", 1, -10, -7, ""},
        {"%p", "1f0x", 1, 0x1f0, -7, "x"},
        {"%u%d", "5-6", 2, 5, -6, ""},
        {"%u", "-5", 0, -7, -7, "-5"},               // no sign: the minus is put back
        {"%d", "4294967297", 1, 1, -7, ""},          // 32-bit wrap-around
        {"%d%%%d", "7%8", 2, 7, 8, ""},
        {"%d%!", "9!", 1, 9, -7, ""},                // not a conversion: a literal
        {"%d Zx", "9 zx", 1, 9, -7, "zx"},           // literals are case-sensitive
        {"%d%d", "x 5", 0, -7, -7, "x 5"},           // a failed conversion goes on, then fails again
        {"a%d", "b1", 0, -7, -7, "b1"},
        {"a%d", "", -1, -7, -7, ""},
        {"%2d%2d", "-123", 2, -1, 23, ""},           // the sign counts against the width
        {"%d\n\n%d", "1\n\n2", 2, 1, 2, ""},
        {"%d\n%d", "1", 1, 1, -7, ""},               // end of input in a line skip
        {" %d", "\t\n 6", 1, 6, -7, ""},
        {"%hd", "65537", 1, 1, -7, ""},              // short store
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string("format '") + c.format + "' input '" + c.input + "'");
        // The length leaves out the terminator, so the scan meets a true end of input and not a
        // zero byte.
        CInStreamMemory in(c.input, (int)strlen(c.input));
        int a = -7, b = -7;
        int result;
        // %hd stores only a short. Given a pointer to an int, it would change half of the -7 and
        // leave the other half, so this row gets a variable of the right size. 65537 is 0x10001,
        // whose low 16 bits are 1.
        if (!strcmp(c.format, "%hd")) {
            short h = -7;
            result = in.scanf("%hd", &h);
            a = h;
        } else {
            result = scanWith(in, c.format, &a, &b);  // unused pointers are never touched
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(rest(in), c.rest);
    }
}

TEST(FilesTextFormat, FloatsStringsSetsAndCounts) {
    {
        CInStreamMemory in(".5 -.5e2 7 1.25e+1x", 19);
        float a = 0, b = 0, c = 0;
        double d = 0;
        // A number may start with the point, and the exponent may carry a sign: -.5e2 is -50 and
        // 1.25e+1 is 12.5. The scan stops at 'x' and leaves it in the stream. %lf needs a double
        // where %f needs a float.
        EXPECT_EQ(in.scanf("%f %f %f %lf", &a, &b, &c, &d), 4);
        EXPECT_FLOAT_EQ(a, 0.5f);
        EXPECT_FLOAT_EQ(b, -50.0f);
        EXPECT_FLOAT_EQ(c, 7.0f);
        EXPECT_DOUBLE_EQ(d, 12.5);
        EXPECT_EQ(rest(in), "x");
    }
    {
        CInStreamMemory in("-.x", 3);
        float f = 9;
        EXPECT_EQ(in.scanf("%f", &f), 0);  // no digit: not a match
        EXPECT_EQ(f, 9);
    }
    {
        CInStreamMemory in("abc,def", 7);
        char a[8] = {}, b[8] = {};
        // The set ends at the comma, which the literal in the format then consumes. A width of 7
        // leaves the eighth byte of each array for the terminator.
        EXPECT_EQ(in.scanf("%7[^,],%7s", a, b), 2);
        EXPECT_STREQ(a, "abc");
        EXPECT_STREQ(b, "def");
    }
    {
        CInStreamMemory in("]a]b", 4);
        char a[8] = {};
        // A closing bracket directly after the opening one belongs to the set, which here holds
        // ']' and 'a'. The 'b' therefore ends the match.
        EXPECT_EQ(in.scanf("%7[]a]", a), 1);
        EXPECT_STREQ(a, "]a]");
        EXPECT_EQ(rest(in), "b");
    }
    {
        CInStreamMemory in("zyxa-q", 6);
        char a[8] = {};
        EXPECT_EQ(in.scanf("%7[z-x]", a), 1);  // a range in either order
        EXPECT_STREQ(a, "zyx");
    }
    {
        CInStreamMemory in("abc", 3);
        int n = -1;
        char s[8] = {};
        // Unlike the C library's scanf, a failed conversion does not end the call. %d stores
        // nothing and leaves "abc" in place for %7s, and the result counts only the string.
        EXPECT_EQ(in.scanf("%d%7s", &n, s), 1);
        EXPECT_EQ(n, -1);
        EXPECT_STREQ(s, "abc");
    }
    {
        CInStreamMemory in("longword", 8);
        char s[4] = {};
        EXPECT_EQ(in.scanf("%3s", s), 1);  // the width bounds the store
        EXPECT_STREQ(s, "lon");
        // Filled with dashes so that the third one shows %2c storing exactly two bytes. They are
        // 'g' and 'w', the characters that %3s left next in the stream.
        char c[3] = {'-', '-', '-'};
        EXPECT_EQ(in.scanf("%2c", c), 1);
        EXPECT_EQ(std::string(c, 3), "gw-");  // not terminated
    }
    {
        CInStreamMemory in(" x \n y", 6);
        char c1 = 0, c2 = 0;
        EXPECT_EQ(in.scanf("%c%c", &c1, &c2), 2);  // white space included
        EXPECT_EQ(c1, ' ');
        EXPECT_EQ(c2, 'x');
    }
    {
        CInStreamMemory in("ab 12\nskipped\nc", 15);
        int count1 = -1, count2 = -1, v = 0;
        char c = 0;
        // The line feed in the format skips the rest of the current line, here just its end, so %c
        // reads the 's' of "skipped". The result is 2 because %n stores a value without counting
        // as a conversion.
        EXPECT_EQ(in.scanf("ab%n %d%n\n%c", &count1, &v, &count2, &c), 2);
        EXPECT_EQ(count1, 2);
        // Two letters plus two digits make 4; the C library would count the space too and give 5.
        EXPECT_EQ(count2, 4);  // skipped white space is not counted
        EXPECT_EQ(v, 12);
        EXPECT_EQ(c, 's');
    }
}

// scanf reports -1 for a closed stream, where getChar would give -2. This holds even for a format
// without conversions, because a line feed already has to read.
TEST(FilesTextFormat, ReadErrorGivesMinusOne) {
    CInStreamMemory closed;
    int v = 0;
    EXPECT_EQ(closed.scanf("%d", &v), -1);
    EXPECT_EQ(closed.scanf("\n"), -1);
}

TEST(FilesTextFormat, FileInTextModeScansLikeMemory) {
    ScratchDisc disc;
    disc.put("cfg.txt", std::string("version\r\n3\r\nname \"Quill\"\r\n"));
    CInStreamFile in;
    ASSERT_EQ(in.open("cfg.txt", FILE_MODE_TEXT), 1);
    int version = 0;
    char name[16] = {};
    // Each line feed in the format consumes one "\r\n", which text mode delivers as a single
    // character. The last one takes the final line end, without which eof would not yet be 1. The
    // width of 15 leaves room for the terminator in name.
    EXPECT_EQ(in.scanf("version\n%d\nname \"%15[^\"]\"\n", &version, name), 2);
    EXPECT_EQ(version, 3);
    EXPECT_STREQ(name, "Quill");
    EXPECT_EQ(in.eof(), 1);
}

TEST(FilesTextFormat, PrintfMatchesTheCLibrary) {
    struct Case {
        const char* format;
    };
    COutStreamMemory out;
    char expect[256];
    int n = out.printf("%5.2f|%-4d|%s", 3.14159, 7, "str");
    snprintf(expect, sizeof(expect), "%5.2f|%-4d|%s", 3.14159, 7, "str");
    EXPECT_EQ(n, (int)strlen(expect));
    EXPECT_EQ(std::string((char*)out.getBuffer(), out.getHighWater()), expect);

    COutStreamMemory more;
    int written = -1;
    n = more.printf("%x %X %o %u %c %% %e %g%n %ld %lld %*d", 255, 255, 8, 4000000000u, 'q', 1.5,
                    0.25, &written, -5L, 1LL << 40, 4, 9);
    // The expected text stops where %n stands in the format, so its length is also the value that
    // %n must store.
    snprintf(expect, sizeof(expect), "%x %X %o %u %c %% %e %g", 255, 255, 8, 4000000000u, 'q', 1.5,
             0.25);
    EXPECT_EQ(written, (int)strlen(expect));
    // Written out by hand: 1LL << 40 is 1099511627776, and the * takes its width 4 from the
    // arguments, so 9 gets three spaces after the one in the format.
    std::string tail = " -5 1099511627776    9";
    EXPECT_EQ(std::string((char*)more.getBuffer(), more.getHighWater()), expect + tail);
    EXPECT_EQ(n, (int)(strlen(expect) + tail.size()));

    // One conversion is cut at 2,047 characters, never overflowing.
    std::string big(5000, 'b');
    COutStreamMemory cut;
    // The limit applies to each conversion, not to the whole call: 2,047 letters are kept and the
    // '!' still follows at index 2047.
    EXPECT_EQ(cut.printf("%s!", big.c_str()), 2048);
    EXPECT_EQ(cut.getBuffer()[2047], '!');

    // A fixed buffer that fills up ends printf with the stream's failure.
    char small[4];
    COutStreamMemory fixed(small, sizeof(small));
    // printf gives no partial count, unlike write, which returns the number of bytes that fitted.
    EXPECT_EQ(fixed.printf("abcdef"), -1);
}
