// Math, random and string utilities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>

#include "platform/os/clib.h"
#include "runtime/math/mathutil.h"
#include "tests/support/random_draws.h"

namespace {

// Compares component by component. A NaN fails because its comparison is false, and a tolerance of
// 0 asks for equal values.
testing::AssertionResult near(const CVector& got, const CVector& want, float tol) {
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol &&
        std::fabs(got.z - want.z) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z
                                       << "), want (" << want.x << ", " << want.y << ", " << want.z << ")";
}

// Random draws scripted by the test; each function must take exactly the
// draws queued for it.
std::deque<int> scriptedDraws;
int drawsTaken = 0;
// Stands in for the random source and hands out the queued values in order. On an empty queue it
// records a failure and returns 0, because front() on an empty deque is undefined; the test then
// runs on to its end.
int scriptedDraw() {
    ++drawsTaken;
    if (scriptedDraws.empty()) {
        ADD_FAILURE() << "more draws taken than scripted";
        return 0;
    }
    const int d = scriptedDraws.front();
    scriptedDraws.pop_front();
    return d;
}

// Fixture for tests that fix their random draws. The queue is a file-level variable that outlives
// a test, so SetUp empties it before installing scriptedDraw, and TearDown fails the test if
// values remain.
class MathRandom : public testing::Test {
protected:
    ScopedRuntimeImports imports;

    void SetUp() override {
        scriptedDraws.clear();
        drawsTaken = 0;
        useRandomDraws(&scriptedDraw);
    }
    void TearDown() override {
        EXPECT_TRUE(scriptedDraws.empty()) << scriptedDraws.size() << " scripted draws left over";
    }
    // Replaces the queue instead of adding to it, so each call starts a new script.
    void draws(std::initializer_list<int> d) { scriptedDraws.assign(d); }
};

}  // namespace

TEST_F(MathRandom, ScalarDraws) {
    struct FCase { float a, b; int draw; float want; } fcases[] = {
        {2, 5, 0, 2}, {2, 5, 32767, 5}, {-1, 1, 16383, (float)(-1.0 + 2.0 * (16383 / 32767.0))},
        {0.1f, 0.7f, 32767, 0.7f},  // the upper end is reached exactly
    };
    // The wanted values follow a + (b - a) * draw / 32767. The comparison is exact, so rounding
    // must not push the top draw past or short of b.
    for (const FCase& k : fcases) {
        draws({k.draw});
        EXPECT_EQ(fRand(k.a, k.b), k.want) << k.a << ".." << k.b << " draw " << k.draw;
    }
    // One draw is used per call, and both 0 and 1 can be returned.
    draws({0, 32767});
    EXPECT_EQ(fRand0To1(), 0.0f);
    EXPECT_EQ(fRand0To1(), 1.0f);

    struct ICase { int a, b, draw, want; } icases[] = {
        {2, 5, 0, 2}, {2, 5, 32767, 5}, {2, 5, 16383, 3},
        {-3, 3, 0, -3}, {-3, 3, 1, -2}, {-3, 3, 32767, 3},
        {97, 97, 0, 97}, {97, 97, 32767, 97},
        {5, 2, 0, 2}, {5, 2, 16383, 5}, {5, 2, 32767, 5},  // a > b: a or b by the clamp
        {-2147483647 - 1, 2147483647, 0, -2147483647 - 1},
        {-2147483647 - 1, 2147483647, 32767, 2147483647},
    };
    // The wanted values fit a + (b - a + 1) * draw / 32767, cut toward zero and then clamped with
    // the lower bound first. For 2..5 and draw 16383 that is 2 + 1.99994, cut to 3; the top draw
    // gives 6, clamped to 5. For the full int range the span is 2^32, which does not fit in an
    // int.
    for (const ICase& k : icases) {
        draws({k.draw});
        EXPECT_EQ(iRand(k.a, k.b), k.want) << k.a << ".." << k.b << " draw " << k.draw;
    }

    // Four draws for four calls. The middle of 0..32767 falls between 16383 and 16384, so these
    // two land just on either side of one half.
    draws({16383, 16384, 0, 32767});
    EXPECT_TRUE(randBool(0.5f));   // 0.49998 < 0.5
    EXPECT_FALSE(randBool(0.5f));  // 0.50002
    EXPECT_FALSE(randBool(0.0f));  // never true with probability 0
    EXPECT_FALSE(randBool(1.0f));  // r = 1 is not below 1
}

TEST_F(MathRandom, IRandShareOverEveryDraw) {
    // Truncation toward zero: with a negative lower bound, 0 takes about
    // twice the share of 1, and -3 comes only from a draw of 0.
    int counts[7] = {};
    // Goes through each possible draw once, so the counts below are exact shares and not samples.
    for (int d = 0; d <= kConsoleRandMax; ++d) {
        draws({d});
        const int v = iRand(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        // Shifts -3..3 to the indexes 0..6, so counts[3] belongs to the result 0 and counts[4] to
        // the result 1.
        ++counts[v + 3];
    }
    // Draw 1 already gives -2.9998, which is cut to -2. Results between -1 and 1 become 0, an
    // interval twice as wide as the one from 1 to 2.
    EXPECT_EQ(counts[0], 1);
    EXPECT_NEAR((double)counts[3] / counts[4], 2.0, 0.01);
    // With a lower bound of 0 the odds are near-equal.
    int even[4] = {};
    for (int d = 0; d <= kConsoleRandMax; ++d) {
        draws({d});
        ++even[iRand(0, 3)];
    }
    // 32768 draws over four results make 8192 each, with a little room for the clamped top draw.
    for (int c : even) EXPECT_NEAR(c, 8192, 2);
}

TEST_F(MathRandom, Directions) {
    // Draws map to -1..1, so 16383 is about -0.00003, close enough to 0 for the tolerance used
    // here. With x and y near 0, the third draw decides only the sign of z.
    draws({16383, 16383, 32767});
    EXPECT_TRUE(near(randomDirectionVector(), CVector(0, 0, 1), 1e-4f));
    draws({16383, 16383, 0});
    EXPECT_TRUE(near(randomDirectionVector(), CVector(0, 0, -1), 1e-4f));
    draws({0, 32767, 32767});  // x = -1 leaves nothing for y and z
    EXPECT_TRUE(near(randomDirectionVector(), CVector(-1, 0, 0), 0.0f));
    for (int a : {0, 5000, 16383, 30000, 32767})
        for (int b : {0, 9000, 20000, 32767}) {
            // The third draw is in the middle of its range and the length must still be 1: z is
            // what x and y leave over, not a scaled draw.
            draws({a, b, 20000});
            EXPECT_NEAR(randomDirectionVector().length(), 1.0f, 1e-5f) << a << " " << b;
            // Here the third draw changes with a, so points are tried with different depths as
            // well as different x and y.
            draws({a, b, 32767 - a});
            EXPECT_LE(randomPointInUnitSphere().length(), 1.0f + 1e-6f) << a << " " << b;
        }
    draws({32767, 16383, 32767});  // x = 1 leaves nothing for y and z
    EXPECT_TRUE(near(randomPointInUnitSphere(), CVector(1, 0, 0), 1e-6f));
    // y reaches -1 and uses up the whole radius, so the third draw, though at its lowest, leaves z
    // near 0.
    draws({16383, 0, 0});  // y = -|t2| t2
    EXPECT_TRUE(near(randomPointInUnitSphere(), CVector(0, -1, 0), 1e-4f));

    // The length of 2 is kept: x = 2 cos 0.5 sin -0.5 = -0.8415, y = -2 sin 0.5 = -0.9589 and z =
    // 2 cos 0.5 cos 0.5 = 1.5403. A positive pitch points the vector down.
    draws({0, 32767});  // heading -0.5 first, then pitch +0.5
    EXPECT_TRUE(near(perterbVector(CVector(0, 0, 2), 0.5f), CVector(-0.8415f, -0.9589f, 1.5403f), 5e-5f));
    draws({16383, 16383});
    EXPECT_TRUE(near(perterbVector(CVector(0, 0, 2), 0.5f), CVector(0, 0, 2), 1e-4f));
    // In the form with two limits the pitch limit comes first, although the heading still takes
    // the first draw. Draw 32767 gives heading +1 and draw 0 gives pitch -0.2, which raises y.
    draws({32767, 0});  // separate limits: pitch -0.2, heading +1
    const CVector p = perterbVector(CVector(0, 0, 3), 0.2f, 1.0f);
    EXPECT_TRUE(near(p, CVector(3 * std::cos(0.2f) * std::sin(1.0f), 3 * std::sin(0.2f),
                                3 * std::cos(0.2f) * std::cos(1.0f)), 1e-5f));
}

TEST(MathRandomSource, RealGeneratorStaysInRange) {
    ScopedRuntimeImports imports;
    // Takes the draw function from a default-built SRuntimeImports. Its values are not known in
    // advance, so only the ranges are checked.
    useRandomDraws(SRuntimeImports().randomDraw);
    for (int i = 0; i < 2000; ++i) {
        const int v = iRand(-4, 9);
        ASSERT_GE(v, -4);
        ASSERT_LE(v, 9);
        const float f = fRand(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
    }
}

TEST(MathAngles, Wraps) {
    struct Case { float a, want; } pi[] = {
        {3.2f, -3.0832f}, {-7.0f, -0.7168f}, {0.5f, 0.5f}, {0.0f, 0.0f},
        {3.14159265f, 3.14159265f}, {-3.14159265f, -3.14159265f},  // the boundaries stay
        {3.1416f, -3.1416f}, {9.0f, 2.7168f}, {-3.2f, 3.0832f}, {100.0f, -0.5310f},
    };
    // Whole turns are removed: 100 - 16 * 6.28319 = -0.5310.
    for (const Case& k : pi) EXPECT_NEAR(wrapPi(k.a), k.want, 5e-5f) << "wrapPi " << k.a;
    // Checks the rule instead of single values: the result lies within half a turn of 0 and
    // differs from the input by a whole number of turns, so the remainder is 0.
    for (float a = -20.0f; a <= 20.0f; a += 0.37f) {
        const float w = wrapPi(a);
        EXPECT_LE(std::fabs(w), 3.1415927f) << a;
        EXPECT_NEAR(std::remainder(a - w, 6.2831853), 0.0, 1e-5) << a;
    }

    Case twoPi[] = {
        {-3.2f, 3.0832f}, {-7.0f, 5.5664f}, {100.0f, 5.7522f}, {0.0f, 0.0f}, {1.0f, 1.0f},
        {6.2831853f, 0.0f}, {-6.2831853f, 6.2831853f}, {13.0f, 0.4336f},  // both ends of 0..2 pi
    };
    // The two ends differ: +2 pi becomes 0, while -2 pi becomes +2 pi. Other values move by whole
    // turns, as in -7 + 12.5664 = 5.5664.
    for (const Case& k : twoPi) EXPECT_NEAR(wrap2Pi(k.a), k.want, 5e-5f) << "wrap2Pi " << k.a;

    Case clamp[] = {{4.0f, -1.0f}, {7.0f, 0.7168f}, {0.5f, 0.5f}, {-2.0f, -1.0f}, {3.0f, 1.0f}, {1.0f, 1.0f}};
    // The angle is wrapped before it is limited. 4 becomes -2.2832 and then -1; limiting first
    // would give +1, the wrong way round.
    for (const Case& k : clamp) EXPECT_NEAR(clampAngularDisplacement(k.a, 1.0f), k.want, 5e-5f) << k.a;
}

TEST(MathScalars, LimitsAndApproaches) {
    // The value is the middle argument, and both bounds belong to the range.
    EXPECT_TRUE(isBetween(1, 1, 1));
    EXPECT_TRUE(isBetween(0, 0.5f, 1));
    EXPECT_FALSE(isBetween(0, 1.5f, 1));
    EXPECT_FALSE(isBetween(0, -0.1f, 1));

    EXPECT_EQ(limit(3.0f, 1.0f, 2.0f), 3.0f);  // lower bound tested first
    EXPECT_EQ(limit(0.0f, -1.0f, 2.0f), 0.0f);
    EXPECT_EQ(limit(0.0f, 5.0f, 2.0f), 2.0f);
    EXPECT_EQ(limit(0.0f, 1.5f, 2.0f), 1.5f);
    // The form with two arguments limits to plus or minus the second one.
    EXPECT_EQ(limit(-5.0f, 2.0f), -2.0f);
    EXPECT_EQ(limit(5.0f, 2.0f), 2.0f);
    EXPECT_EQ(limit(1.0f, 2.0f), 1.0f);
    // The vector form limits each component by itself, so the direction of the vector may change.
    EXPECT_EQ(limit(CVector(-5, 0.5f, 9), 1.0f), CVector(-1, 0.5f, 1));

    struct Lag { float target, rate, current, dt, want; } lags[] = {
        {5, 0.5f, 1, 0.1f, 1.2f}, {5, 0.5f, 1, 3, 5}, {5, 0.5f, 1, 2, 5},  // rate dt = 1
        {5, 0, 1, 0.1f, 5}, {5, -1, 1, 0.1f, 5}, {-2, 2, 2, 0.25f, 0},
    };
    // The step is (target - current) * rate * dt: 1 + 4 * 0.5 * 0.1 = 1.2. Once rate * dt reaches
    // 1 the target itself is returned, so it is not overshot, and a rate of 0 or below also jumps
    // straight to it.
    for (const Lag& k : lags) EXPECT_NEAR(lag(k.target, k.rate, k.current, k.dt), k.want, 1e-6f);

    Lag rates[] = {
        {10, 2, 0, 1, 2}, {-10, 2, 0, 1, -2}, {1, 2, 0, 1, 1}, {0.3f, 5, 0.1f, 1, 0.3f},
        {0.1f, 1, 0.3f, 0.5f, 0.1f},
    };
    // Moves toward the target by at most rate * dt. From 0 to 10 at rate 2 gives 2, while a target
    // of 1 is nearer than one step and is returned exactly, hence the exact comparison.
    for (const Lag& k : rates) EXPECT_EQ(rateLimit(k.target, k.rate, k.current, k.dt), k.want);
}

TEST(MathStrings, SpacesAndTrimming) {
    char text[] = " \t\n\v\f\rword ";
    EXPECT_EQ(skipSpace(text), text + 6);
    // A string of nothing but spaces stops the scan at its terminator, so the result is a valid
    // empty string.
    const char* c = "   ";
    EXPECT_EQ(skipSpace(c), c + 3);
    const char* none = "x ";
    EXPECT_EQ(skipSpace(none), none);

    struct Case { const char* in; const char* out; } cases[] = {
        {"  ab c \t", "ab c"}, {"    ", ""}, {"", ""}, {"abc", "abc"}, {"\r\nx\r\n", "x"},
        {"a \xA0", "a \xA0"},  // bytes above 0x7F are not white space
    };
    for (const Case& k : cases) {
        // trimSpace changes the string in place, and literals must not be written to, so each case
        // is copied into a buffer first.
        char buf[32];
        snprintf(buf, sizeof buf, "%s", k.in);
        trimSpace(buf);
        EXPECT_STREQ(buf, k.out);
    }
}

TEST(MathStrings, SimplePatternMatch) {
    struct Case { const char* pattern; const char* text; bool caseSensitive, match; } cases[] = {
        {"a*c", "abbbc", true, true},
        {"A?C", "abc", false, true},
        {"A?C", "abc", true, false},
        {"*", "", true, true},
        {"a*", "b", true, false},
        {"", "", true, true},
        {"", "a", true, false},
        {"?", "", true, false},
        {"a?", "a", true, false},
        {"*.wav", "sound\\explode1.wav", true, true},
        {"explode?.wav", "EXPLODE3.WAV", false, true},
        {"explode?.wav", "explode12.wav", true, false},
        {"*a*b", "xaxxbxb", true, true},
        {"*a*b", "xaxxbxc", true, false},
        {"**x**", "x", true, true},
        {"a*b*c", "abc", true, true},
        {"a*b*c", "acb", true, false},
        {"abc", "abcd", true, false},
        {"\xC9t\xE9", "\xC9t\xE9", false, true},  // bytes above 0x7F compare as themselves
    };
    // The pattern has to cover the whole text. A star takes any run, even an empty one, and a
    // question mark takes exactly one character. In xaxxbxb the last star must reach past the
    // first b to end on the second.
    for (const Case& k : cases)
        EXPECT_EQ(simplePatternMatch(k.pattern, k.text, k.caseSensitive), k.match)
            << "'" << k.pattern << "' against '" << k.text << "'";

    // Many stars against a long text that fails at its end: answered at once.
    std::string text(4000, 'a');
    // Trying each way to split 4000 letters among the stars would practically never finish, so the
    // matcher must not go back through earlier stars.
    EXPECT_FALSE(simplePatternMatch("*a*a*a*a*a*a*a*a*a*a*a*b", text.c_str(), true));
    EXPECT_TRUE(simplePatternMatch("*a*a*a*a*a*a*a*a*a*a*a*", text.c_str(), true));
}
