// Console utilities: the fast square root.
#include <gtest/gtest.h>

#include "runtime/base/gcutil.h"

namespace {

TEST(FastSqrt, ShiftedBitsApproximateTheRoot) {
    const struct {
        float x, expected;
    } cases[] = {{1.0f, 1.0f}, {4.0f, 2.0f}, {16.0f, 4.0f}, {0.25f, 0.5f}, {2.0f, 1.5f}};
    for (const auto& c : cases) EXPECT_EQ(fastSqrt(c.x), c.expected) << c.x;
    EXPECT_EQ(kSqrShift, 0x1FC00000u);
}

}  // namespace
