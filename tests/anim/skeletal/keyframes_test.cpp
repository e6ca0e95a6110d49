// Key decoding and sampling, and the blend of bone poses, against values
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/skeletal/keyframes.h"
#include "anim/skeletal/skeletal.h"
#include "runtime/math/xform.h"
#include "tests/support/anim_fixture.h"

namespace {

using animtest::expectNear;
using animtest::expectSameRotation;

class KeyFrameTest : public testing::Test {
protected:
    static void SetUpTestSuite() { initSkeletalSystem(); }
};

constexpr float kDeg = 3.14159265f / 180.0f;

TEST_F(KeyFrameTest, TablesHoldHalfAngleSinesAndCosines) {
    EXPECT_FLOAT_EQ(sinTable[0], 0.0f);
    EXPECT_FLOAT_EQ(cosTable[0], 1.0f);
    EXPECT_NEAR(sinTable[64], 1.0f, 1e-7);
    EXPECT_NEAR(cosTable[128], -1.0f, 1e-7);
    EXPECT_NEAR(sinTable[32], std::sqrt(0.5f), 1e-7);
}

// Angles on the tables' points decode exactly; angles between them are
// interpolated in the tables. The product is heading x pitch x bank, the
// rotation of the orientation (pitch, heading, bank).
TEST_F(KeyFrameTest, RotationKeysDecodeToHeadingPitchBank) {
    const float h = std::sqrt(0.5f);
    struct Case {
        u16 pitch, bank, heading;
        CQuat want;
    } cases[] = {
        {0, 0, 0, {1, 0, 0, 0}},
        {16384, 0, 0, {h, h, 0, 0}},         // 90 degrees about X
        {0, 16384, 0, {h, 0, 0, h}},         // about Z
        {0, 0, 16384, {h, 0, h, 0}},         // about Y
        {32768, 0, 0, {0, 1, 0, 0}},         // half a turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.bank << " " << c.heading);
        expectSameRotation(decodeRotationKey({0, c.pitch, c.bank, c.heading}), c.want, 1e-6f);
    }
    // A mixed key is the orientation's quaternion, to the tables' accuracy.
    const u16 p = 5000, b = 12345, hd = 40000;
    const CVector pbh(p * 2 * 3.14159265f / 65536, hd * 2 * 3.14159265f / 65536, b * 2 * 3.14159265f / 65536);
    expectSameRotation(decodeRotationKey({0, p, b, hd}), euler2quat_L2P(pbh), 2e-4f);
}

TEST_F(KeyFrameTest, VectorListsInterpolateBetweenSparseKeys) {
    const std::vector<SVectorKey> keys = {{0, 0, 0, 0}, {10, 10, 20, 0}, {20, 10, 20, 5}, {40, 0, 0, 0}, {50, 7, 7, 7}};
    SKeyFrameList list;
    list.count = int(keys.size());
    list.keys = keys.data();
    const CVector fallback(9, 9, 9);
    struct Case {
        float frame;
        float x, y, z;
    } cases[] = {
        {-5.0f, 0, 0, 0},      // before the first key
        {0.0f, 0, 0, 0},
        {5.0f, 5, 10, 0},      // halfway from key 0 to key 1
        {10.0f, 10, 20, 0},    // on a key
        {12.5f, 10, 20, 1.25f},
        {30.0f, 5, 10, 2.5f},  // halfway over a long gap
        {45.5f, 3.85f, 3.85f, 3.85f},
        {50.0f, 7, 7, 7},
        {99.0f, 7, 7, 7},      // after the last key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        expectNear(list.vector(c.frame, fallback), c.x, c.y, c.z);
    }
}

TEST_F(KeyFrameTest, EmptyAndSingleKeyLists) {
    SKeyFrameList empty;
    expectNear(empty.vector(3.0f, CVector(1, 2, 3)), 1, 2, 3);
    expectSameRotation(empty.quat(3.0f), CQuat(1, 0, 0, 0));

    const SVectorKey one[] = {{7, 4, 5, 6}};
    const SRotationKey rot[] = {{7, 16384, 0, 0}};
    SKeyFrameList v{1, one}, r{1, rot};
    const float h = std::sqrt(0.5f);
    for (float f : {-100.0f, 0.0f, 7.0f, 7.5f, 1000.0f}) {
        SCOPED_TRACE(f);
        expectNear(v.vector(f, CVector(0, 0, 0)), 4, 5, 6);
        expectSameRotation(r.quat(f), CQuat(h, h, 0, 0));
    }
}

TEST_F(KeyFrameTest, RotationListsSlerpBetweenKeys) {
    // 0 and 90 degrees about Y at frames 0 and 10: frame 5 is 45 degrees.
    const SRotationKey keys[] = {{0, 0, 0, 0}, {10, 0, 0, 16384}, {20, 0, 0, 16384}};
    SKeyFrameList list{3, keys};
    expectSameRotation(list.quat(5.0f), CQuat(std::cos(22.5f * kDeg), 0, std::sin(22.5f * kDeg), 0));
    expectSameRotation(list.quat(2.5f), CQuat(std::cos(11.25f * kDeg), 0, std::sin(11.25f * kDeg), 0));
    expectSameRotation(list.quat(15.0f), CQuat(std::cos(45 * kDeg), 0, std::sin(45 * kDeg), 0));
}

TEST_F(KeyFrameTest, BonePosesBlendLinearlyAndBySlerp) {
    SPoseBone a, b, out;
    a.orientation = CQuat(1, 0, 0, 0);
    a.scale = CVector(1, 1, 1);
    a.origin = CVector(0, 0, 0);
    b.orientation = CQuat(std::cos(45 * kDeg), std::sin(45 * kDeg), 0, 0);  // 90 degrees about X
    b.scale = CVector(3, 1, 2);
    b.origin = CVector(4, -8, 2);
    tweenBonePose(a, b, &out, 0.25f);
    expectNear(out.origin, 1, -2, 0.5f);
    expectNear(out.scale, 1.5f, 1, 1.25f);
    expectSameRotation(out.orientation, CQuat(std::cos(11.25f * kDeg), std::sin(11.25f * kDeg), 0, 0));
    // The output may be the first input.
    tweenBonePose(a, b, &a, 1.0f);
    expectNear(a.origin, 4, -8, 2);
}

}  // namespace
