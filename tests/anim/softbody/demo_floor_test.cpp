// The demo figure's rag doll on the demo level: the level compiled from
// data/levels/demo.txt and loaded into the portal set, the body's level
// queries through the animation layer's collision seam at its default, the
// level's own collision. Dropped in the hall and in the garden it
// comes to rest on the floor, never below it, with every bone within 2% of
// its length at rest (10% while it falls), as on the flat floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "world/imports/worldimports.h"
#include "anim/model/instance.h"
#include "anim/softbody/softbody.h"
#include "runtime/files/stream.h"
#include "tests/anim/softbody/softbody_fixture.h"
#include "tools/lib/levelwriter.h"
#include "world/level/portalset.h"

namespace {

using sbtest::SValues;

class SoftBodyDemoFloor : public sbtest::SoftBodyTest {
protected:
    void SetUp() override {
        sbtest::SoftBodyTest::SetUp();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(level::compileLevel(sbtest::sourceText("data/levels/demo.txt"), &bytes, &error)) << error;
        CInStreamMemory s(bytes.data(), int(bytes.size()));
        gPortalSet->loadBinary(s);
        ASSERT_EQ(gPortalSet->roomCount, 5);
        // The level's own collision, not a test floor.
        ASSERT_EQ(worldImports().levelCollision, &worldcalls::levelCollision);
    }
    void TearDown() override {
        gPortalSet->unload();
        sbtest::SoftBodyTest::TearDown();
    }
    void dropAndRest(const CVector& at, const CVector& velocity, int room);
};

// The figure dropped at `at`, moving; it comes to rest on the floor of
// `room` and never goes below it.
void SoftBodyDemoFloor::dropAndRest(const CVector& at, const CVector& velocity, int room) {
    CDeformableModelInstance inst;
    CSoftBsimList list;
    ASSERT_NO_FATAL_FAILURE(loadFigure(&inst));
    const sbs::SoftBody body = sbtest::figureSoftBody();
    ASSERT_FALSE(body.states.empty());
    SValues values(body.states[0].values);
    list.setupFromValuesList(&inst, &values.list, rotConConfigBugs, nullptr, nullptr, nullptr);
    CMatrix upright;
    upright.identity();
    list.initPose(&inst, upright, velocity);
    CVector position = at;
    int restFrame = -1;
    float worstWhileFalling = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
        ASSERT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
        worstWhileFalling = std::max(worstWhileFalling, worstStretch(list));
        // Never below the floor: no sphere's centre under y = 0.
        for (int i = 0; i < list.spheres.count(); ++i)
            ASSERT_GT(list.spheres.spheres[i].point->pos.y + position.y, 0.0f)
                << list.spheres.spheres[i].bone->values->name << " at frame " << frame;
        if (list.atRest) {
            if (restFrame < 0) restFrame = frame;
        } else {
            restFrame = -1;
        }
    }
    EXPECT_GE(restFrame, 0);
    EXPECT_LT(restFrame, 450) << "the rest was detected late";
    // On the floor: every sphere above it by its radius (within a little),
    // the lowest touching it, all inside the room.
    float lowest = 1e9f;
    for (int i = 0; i < list.spheres.count(); ++i) {
        const CSBSCollision& s = list.spheres.spheres[i];
        const CVector centre = s.point->pos + position;
        EXPECT_GT(centre.y, s.bone->contactRadius - 0.05f) << s.bone->values->name;
        EXPECT_EQ(gPortalSet->findRoomForPoint(centre), room) << s.bone->values->name;
        lowest = std::min(lowest, centre.y - s.bone->contactRadius);
    }
    EXPECT_LT(lowest, 0.05f) << "it lies on the floor, not above it";
    EXPECT_LT(worstStretch(list), 0.02f);
    EXPECT_LT(worstWhileFalling, 0.10f);
    const int head = inst.getSkeletonPtr()->findBoneByName("head", 1);
    EXPECT_LT(inst.getBoneOrgInBodySpace(head).y + position.y, 1.2f);
}

TEST_F(SoftBodyDemoFloor, DroppedInTheHallItComesToRestOnTheFloor) {
    dropAndRest(CVector(2, 2, -3), CVector(0, 0, 3), 0);
}

TEST_F(SoftBodyDemoFloor, DroppedInTheGardenItComesToRestOnTheLawn) {
    dropAndRest(CVector(35, 3, 25), CVector(0, 0, 3), 4);
}

}  // namespace
