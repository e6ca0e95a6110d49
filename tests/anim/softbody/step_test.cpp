// The soft body's step: the demo figure dropped as a rag doll on a flat
// floor comes to rest on it; the time step's clamps, the rest measure and
// the level query's once-a-step rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "anim/model/instance.h"
#include "anim/softbody/softbody.h"
#include "tests/anim/softbody/softbody_fixture.h"

namespace {

using sbtest::SoftBodyTest;
using sbtest::SValues;

class SoftBodyStepTest : public SoftBodyTest {
protected:
    // The figure's "dead" rag doll, started upright from its home pose.
    void startFigure(CDeformableModelInstance* inst, CSoftBsimList* list, SValues** values, const CVector& velocity) {
        loadFigure(inst);
        const sbs::SoftBody body = sbtest::figureSoftBody();
        ASSERT_FALSE(body.states.empty());
        *values = new SValues(body.states[0].values);
        list->setupFromValuesList(inst, &(*values)->list, rotConConfigBugs, nullptr, nullptr, nullptr);
        CMatrix upright;
        upright.identity();
        list->initPose(inst, upright, velocity);
    }
};

TEST_F(SoftBodyStepTest, DroppedFigureComesToRestOnTheFloor) {
    CDeformableModelInstance inst;
    CSoftBsimList list;
    SValues* values = nullptr;
    bindFloor(0.0f);
    // Falling forward a little, its feet 2 feet above the floor.
    startFigure(&inst, &list, &values, CVector(0.0f, 0.0f, 3.0f));
    ASSERT_NE(values, nullptr);
    CVector position(0.0f, 2.0f, 0.0f);
    int restFrame = -1;
    float worstWhileFalling = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
        ASSERT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
        worstWhileFalling = std::max(worstWhileFalling, worstStretch(list));
        if (list.atRest) {
            if (restFrame < 0) restFrame = frame;
        } else {
            restFrame = -1;
        }
    }
    // At rest since well before the end, and the flag held.
    EXPECT_GE(restFrame, 0);
    EXPECT_LT(restFrame, 450) << "the rest was detected late";
    EXPECT_LT(list.motionMeasure, 0.01f);
    // On the floor and inside the level: every sphere above the floor by its
    // radius (within a little), inside the floor's square.
    float lowest = 1e9f;
    for (int i = 0; i < list.spheres.count(); ++i) {
        const CSBSCollision& s = list.spheres.spheres[i];
        const CVector c = s.point->pos + position;
        EXPECT_GT(c.y, s.bone->contactRadius - 0.05f) << s.bone->values->name;
        EXPECT_LT(std::fabs(c.x), 20.0f);
        EXPECT_LT(std::fabs(c.z), 20.0f);
        lowest = std::min(lowest, c.y - s.bone->contactRadius);
    }
    EXPECT_LT(lowest, 0.05f) << "it lies on the floor, not above it";
    // No bone stretched or squashed past its length, then or while it fell.
    EXPECT_LT(worstStretch(list), 0.02f);
    EXPECT_LT(worstWhileFalling, 0.10f);
    // The pose the instance shows lies down too: the head is near the floor.
    const int head = inst.getSkeletonPtr()->findBoneByName("head", 1);
    EXPECT_LT(inst.getBoneOrgInBodySpace(head).y + position.y, 1.2f);
    // The floor was asked once a step.
    EXPECT_EQ(queries(), 600);
    delete values;
}

TEST_F(SoftBodyStepTest, TheTimeStepIsClampedToAThirtiethAndAHundredTwentieth) {
    CDeformableModelInstance inst;
    CSoftBsimList list;
    SValues* values = nullptr;
    startFigure(&inst, &list, &values, vzero);
    CVector position(0, 10, 0);
    struct Case {
        float frame, step;
    } cases[] = {{0.1f, 0.0333333f}, {0.001f, 0.0083333f}, {0.02f, 0.02f}};
    for (const Case& c : cases) {
        position += list.process(c.frame, &inst, &position, nullptr, nullptr, nullptr);
        EXPECT_NEAR(list.dt, c.step, 1e-6f) << c.frame;
        EXPECT_NEAR(list.prevDt, c.step, 1e-6f);
    }
    delete values;
}

TEST_F(SoftBodyStepTest, WithoutLevelCollisionTheLevelIsNotAskedAndIsReseededAfter) {
    CDeformableModelInstance inst;
    CSoftBsimList list;
    SValues* values = nullptr;
    bindFloor(-100.0f);
    startFigure(&inst, &list, &values, vzero);
    list.levelCollision = 0;
    CVector position(0, 10, 0);
    for (int i = 0; i < 5; ++i) position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(queries(), 0);
    EXPECT_EQ(list.prevCollision, 0);
    // Switched on: the first step asks once and starts every sphere's sweep
    // from where its point was a step ago.
    list.levelCollision = 1;
    position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(queries(), 1);
    EXPECT_EQ(list.prevCollision, 1);
    for (int i = 0; i < list.spheres.count(); ++i) {
        const CSBSCollision& s = list.spheres.spheres[i];
        EXPECT_LT((s.goodCentre - (s.point->pos + position)).length(), 2.0f) << i;
    }
    delete values;
}

TEST_F(SoftBodyStepTest, RestIsTheSmoothedSpeedAndOneFastFrameIsCappedAtTwo) {
    CDeformableModelInstance inst;
    CSoftBsimList list;
    SValues* values = nullptr;
    startFigure(&inst, &list, &values, vzero);
    // Weightless and without a level: the body stays as it is.
    for (int i = 0; i < list.boneCount; ++i) list.bones[i].gravity = 0.0f;
    list.levelCollision = 0;
    CVector position(0, 0, 0);
    EXPECT_FLOAT_EQ(list.motionMeasure, 10.0f);
    int settled = -1;
    for (int frame = 0; frame < 120 && settled < 0; ++frame) {
        position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
        EXPECT_LE(list.motionMeasure, 2.0f);
        if (list.atRest) settled = frame;
    }
    ASSERT_GE(settled, 0);
    EXPECT_LT(settled, 20) << "from the cap of 2 down to 0.4";
    // One fast frame: every end moving at 3 (mean squared speed 9).
    for (int i = 0; i < list.boneCount; ++i) list.bones[i].end.prevPos = list.bones[i].end.pos - CVector(0, 0, 0.05f);
    position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(list.atRest, 0);
    EXPECT_LE(list.motionMeasure, 2.0f);
    // Then still again.
    for (int i = 0; i < list.boneCount; ++i) list.bones[i].end.vel = list.bones[i].joint.vel = vzero;
    int back = -1;
    for (int frame = 0; frame < 60 && back < 0; ++frame) {
        position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
        if (list.atRest) back = frame;
    }
    EXPECT_GE(back, 0);
    EXPECT_LT(back, 15);
    delete values;
}

}  // namespace
