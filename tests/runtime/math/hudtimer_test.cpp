// The value timer.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/math/hudtimer.h"

namespace {

// Frame times in units of 1/65536 second.
constexpr int kHalfSecond = 32768;
// At this frame time a rate of 4 moves the value by 4 per update, and at kHalfSecond a rate of 5
// moves it by 2.5.
constexpr int kOneSecond = 65536;

// State wanted after one update. The direction is 1 on the way from start to end and -1 on the way
// back, whatever the sign of the rate.
struct Step {
    float value;
    int count;
    int direction;
};

// Runs the first (skipped) update and then one update per step at the frame
// time, checking value, count and direction after each.
void expectSteps(CHUDTimer& t, int frame, std::initializer_list<Step> steps, const char* what) {
    // deltaT is a global that the timer reads, so it is put back at the end. The EXPECT macros do
    // not return early, so the restoring line is reached even after a failed check.
    const int saved = deltaT;
    deltaT = frame;
    // A new or reset timer has skipNext set to 1. This update uses it up, so the steps below count
    // from the second update.
    t.update();
    EXPECT_EQ(t.value, t.start) << what << ": the first update moves nothing";
    EXPECT_EQ(t.skipNext, 0) << what;
    int i = 0;
    for (const Step& s : steps) {
        t.update();
        ++i;
        EXPECT_NEAR(t.value, s.value, 1e-5f) << what << ", step " << i;
        EXPECT_EQ(t.count, s.count) << what << ", step " << i;
        EXPECT_EQ(t.direction, s.direction) << what << ", step " << i;
        EXPECT_FLOAT_EQ(t.lastDt, frame / 65536.0f) << what << ", step " << i;
    }
    deltaT = saved;
}

}  // namespace

// The span is a distance and stays positive when the timer counts down: from 10 to 2 it is 8.
TEST(MathHUDTimer, Construction) {
    CHUDTimer t(10.0f, 2.0f, -1.0f, kTimerHold);
    EXPECT_EQ(t.direction, 1);
    EXPECT_EQ(t.start, 10.0f);
    EXPECT_EQ(t.end, 2.0f);
    EXPECT_EQ(t.value, 10.0f);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.rate, -1.0f);
    EXPECT_EQ(t.method, kTimerHold);
    EXPECT_EQ(t.span, 8.0f);
    EXPECT_EQ(t.skipNext, 1);
    EXPECT_EQ(t.lastDt, 0.0f);
}

TEST(MathHUDTimer, EndBehavioursCountingUp) {
    // Four steps of 2.5 reach 10. That adds 1 to the count and turns the direction once; further
    // updates change nothing.
    CHUDTimer hold(0, 10, 5, kTimerHold);
    expectSteps(hold, kHalfSecond,
                {{2.5f, 0, 1}, {5, 0, 1}, {7.5f, 0, 1}, {10, 1, -1}, {10, 1, -1}, {10, 1, -1}},
                "hold");

    // 8 + 4 = 12 overshoots the end by 2 and is mirrored to 8. Coming back to 0 counts as a second
    // turn and sets the direction to 1 again.
    CHUDTimer reflect(0, 10, 4, kTimerReflect);
    expectSteps(reflect, kOneSecond,
                {{4, 0, 1}, {8, 0, 1}, {8, 1, -1}, {4, 1, -1}, {0, 2, 1}, {4, 2, 1}},
                "reflect");

    // 12 wraps to 2, and the wrap also turns the direction to -1. The next step would go to -2, so
    // it stops at the start, 0, and turns forward without adding to the count.
    CHUDTimer wrap(0, 10, 4, kTimerWrap);
    expectSteps(wrap, kOneSecond,
                {{4, 0, 1}, {8, 0, 1}, {2, 1, -1}, {0, 1, 1}, {4, 1, 1}},
                "wrap");

    // With no end behaviour the value runs past 10, and neither the count nor the direction
    // changes.
    CHUDTimer none(0, 10, 4, kTimerNone);
    expectSteps(none, kOneSecond, {{4, 0, 1}, {8, 0, 1}, {12, 0, 1}, {16, 0, 1}}, "none");
    CHUDTimer other(0, 10, 4, (ETimerMethod)7);  // 4 and above behave as none
    expectSteps(other, kOneSecond, {{4, 0, 1}, {8, 0, 1}, {12, 0, 1}, {16, 0, 1}}, "method 7");

    CHUDTimer still(3, 10, 0, kTimerHold);
    expectSteps(still, kOneSecond, {{3, 0, 1}, {3, 0, 1}}, "rate 0");
}

TEST(MathHUDTimer, EndBehavioursAwayFromZero) {
    // Start 5, end 15: reflection mirrors about the end, wrapping keeps the
    // overshoot within the span from the start.
    CHUDTimer reflect(5, 15, 4, kTimerReflect);
    // 13 + 4 = 17 is mirrored about 15 to 2 * 15 - 17 = 13.
    expectSteps(reflect, kOneSecond,
                {{9, 0, 1}, {13, 0, 1}, {13, 1, -1}, {9, 1, -1}, {5, 2, 1}, {9, 2, 1}},
                "reflect from 5");

    CHUDTimer wrap(5, 15, 4, kTimerWrap);
    // 17 is 2 past the end, which gives 5 + 2 = 7. The backward step to 3 is then stopped at the
    // start, 5.
    expectSteps(wrap, kOneSecond, {{9, 0, 1}, {13, 0, 1}, {7, 1, -1}, {5, 1, 1}, {9, 1, 1}},
                "wrap from 5");
}

TEST(MathHUDTimer, EndBehavioursCountingDown) {
    CHUDTimer hold(10, 0, -2, kTimerHold);
    expectSteps(hold, kOneSecond,
                {{8, 0, 1}, {6, 0, 1}, {4, 0, 1}, {2, 0, 1}, {0, 1, -1}, {0, 1, -1}},
                "count-down hold");

    CHUDTimer reflect(10, 0, -4, kTimerReflect);
    // 2 - 4 = -2 is mirrored about 0 to 2, and the way back ends at 10, where the count becomes 2.
    expectSteps(reflect, kOneSecond,
                {{6, 0, 1}, {2, 0, 1}, {2, 1, -1}, {6, 1, -1}, {10, 2, 1}, {6, 2, 1}},
                "count-down reflect");

    CHUDTimer wrap(10, 0, -4, kTimerWrap);
    expectSteps(wrap, kOneSecond,
                {{6, 0, 1}, {2, 0, 1}, {8, 1, -1}, {10, 1, 1}, {6, 1, 1}},
                "count-down wrap");
    // Landing exactly on the end wraps to the start, never to a NaN.
    CHUDTimer exact(10, 0, -5, kTimerWrap);
    expectSteps(exact, kOneSecond, {{5, 0, 1}, {10, 1, -1}, {10, 1, 1}, {5, 1, 1}},
                "count-down wrap landing on 0");

    CHUDTimer none(10, 0, -4, kTimerNone);
    expectSteps(none, kOneSecond, {{6, 0, 1}, {2, 0, 1}, {-2, 0, 1}}, "count-down none");

    // An empty span holds at the end.
    CHUDTimer flat(3, 3, 1, kTimerWrap);
    expectSteps(flat, kOneSecond, {{3, 1, -1}, {3, 1, 1}}, "empty span wrap");
}

TEST(MathHUDTimer, Reset) {
    // After the skipped update the value goes to 5 and then to 8, which is the end, so the count
    // is 1 before the reset.
    CHUDTimer t(2, 8, 3, kTimerWrap);
    deltaT = kOneSecond;
    t.update();
    t.update();
    t.update();
    t.update();
    EXPECT_EQ(t.count, 1);
    t.reset(false);
    EXPECT_EQ(t.value, 2.0f);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.direction, 1);
    EXPECT_EQ(t.skipNext, 1);
    EXPECT_EQ(t.lastDt, 0.0f);
    t.update();
    EXPECT_EQ(t.value, 2.0f);  // skipped
    t.update();
    EXPECT_EQ(t.value, 5.0f);

    // A random reset draws a new value on each call, so the range is checked over many draws.
    for (int i = 0; i < 50; ++i) {
        t.reset(true);
        EXPECT_GE(t.value, 2.0f);
        EXPECT_LE(t.value, 8.0f);
        EXPECT_EQ(t.direction, 1);
        EXPECT_EQ(t.skipNext, 1);
    }
    // A random start below 0 on a reflecting timer starts on the way back.
    CHUDTimer r(-8, -2, 1, kTimerReflect);
    // Both ends lie below 0, so whichever value is drawn is negative and a single reset is enough.
    r.reset(true);
    EXPECT_EQ(r.direction, -1);
    deltaT = 0;
}
