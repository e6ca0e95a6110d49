// The barrier: whom it holds, what passes through it, and its archive.
#include "objects/barrier/barrier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objects/objects_fixture.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

using objtest::place;
using objtest::Prop;
using objtest::Walker;

// The tests point gSimActor at actors on their own stack, so the value from before the test is
// kept and put back.
class BarrierTest : public objtest::ObjectsTest {
protected:
    CVorakActor* savedSim = gSimActor;
    void TearDown() override {
        gSimActor = savedSim;
        ObjectsTest::TearDown();
    }
};

TEST_F(BarrierTest, HoldsTheListedClassesMovementOnly) {
    Walker creature;
    Prop crate;
    struct Case {
        const char* what;
        const char* list;
        CVorakActor* moving;
        int purpose;
        bool blocked;
    } cases[] = {
        {"empty list, a creature walks", "", &creature, 0, true},
        {"empty list, a crate moves", "", &crate, 0, true},
        {"purpose 7", "", &crate, 7, true},
        {"sight passes", "", &creature, 1, false},
        {"the camera passes", "", &creature, 4, false},
        {"bullets pass", "", &creature, 5, false},
        {"listed class", "CCharacter", &creature, 0, true},
        {"unlisted class walks through", "CCharacter", &crate, 0, false},
        {"nobody being processed", "CCharacter", nullptr, 0, true},
    };
    CBarrier barrier;
    barrier.size = CVector(4, 6, 2);
    place(barrier, CVector(0, 0, 0));
    ASSERT_TRUE(setUp(barrier));
    EXPECT_EQ(barrier.renderOpaque, 0);
    EXPECT_EQ(barrier.renderTransparentFlag, 0);
    EXPECT_FALSE(barrier.renderTransparent());
    // The box is built from the size (4, 6, 2) with its base at the actor's position: y runs from
    // 0 to 6 and is widened by 0.1 at both ends, while z is half of 2 either way, without a
    // margin.
    EXPECT_FLOAT_EQ(barrier.boundingBox.min.y, -0.1f);
    EXPECT_FLOAT_EQ(barrier.boundingBox.max.y, 6.1f);
    EXPECT_FLOAT_EQ(barrier.boundingBox.max.z, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list changes after setUp, and the barrier is not set up again, so collideWithMe has
        // to go by the current text on every query. The ray crosses the middle of the box, leaving
        // purpose, list and moving actor to decide.
        snprintf(barrier.effectClassNameList, sizeof barrier.effectClassNameList, "%s", c.list);
        gSimActor = c.moving;
        CCollisionInfo q;
        q.setupRay(CVector(-5, 3, 0), CVector(5, 3, 0));
        q.purpose = c.purpose;
        EXPECT_EQ(barrier.collideWithMe(q), c.blocked);
    }
}

TEST_F(BarrierTest, VersionTwoDropsItsPathGridFlag) {
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        // The fields stand in file order: version 1 has the size alone, version 3 adds the class
        // list, and version 2 has one more value after the list, which must be read past.
        std::vector<std::string> extra = {"8,3,1"};
        if (version >= 2) extra.push_back("\"CRoach | CSpider\"");
        if (version == 2) extra.push_back("1");
        auto* b = loadOne<CBarrier>("CBarrier", version, extra);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->size.x, 8.0f);
        EXPECT_STREQ(b->effectClassNameList, version >= 2 ? "CRoach | CSpider" : "");
    }
}

}  // namespace
