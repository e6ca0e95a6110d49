// The way point: read from a mission by its class, found by name where the
// mission put it, and after set-up never drawn, never processed and never
// collided with.
#include <gtest/gtest.h>

#include "objects/waypoint/waypoint.h"
#include "runtime/files/strlist.h"
#include "tests/game/mission/mission_fixture.h"
#include "world/actor/actortype.h"

namespace {

class WayPointInAMission : public missiontest::MissionTest {};

TEST_F(WayPointInAMission, IsAPlaceThatIsNeverDrawnProcessedOrCollidedWith) {
    const CActorType* type = findActorTypeByClassName("CWayPoint");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->createFunc, nullptr);
    EXPECT_EQ(type->parent, &CVorakActor::registryEntry);
    EXPECT_EQ(type->currentFileVersion, 3);

    missiontest::Text t;
    missiontest::Actor post;
    post.className = "CWayPoint";
    post.name = "post";
    post.position = CVector(53, 0, 4);
    post.orient = CVector(0, 1.5f, 0);
    t.types = {"CWayPoint 3"};
    t.actors = {post};
    loadText(missiontest::missionText(t));
    auto* w = static_cast<CWayPoint*>(actorCast(gSit->findActorByName("POST"), CWayPoint::registryEntry.nameHash));
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->location.x, 53);
    EXPECT_FLOAT_EQ(w->location.z, 4);
    EXPECT_FLOAT_EQ(w->orient.y, 1.5f);
    // Out of the processing list and the collision from its construction on.
    EXPECT_EQ(w->neverProcess, 1);
    EXPECT_EQ(w->collisionOff, 1);

    CStrList files;
    char error[256] = "";
    w->renderOpaque = w->renderTransparentFlag = 1;
    w->collisionOff = w->neverProcess = 0;
    ASSERT_TRUE(w->setup(error, files)) << error;
    EXPECT_EQ(w->renderOpaque, 0);
    EXPECT_EQ(w->renderTransparentFlag, 0);
    EXPECT_FALSE(w->amIVisible());
    EXPECT_FALSE(w->renderTransparent());
    EXPECT_EQ(w->neverProcess, 1);
    EXPECT_EQ(w->collisionOff, 1);
    EXPECT_FLOAT_EQ(w->boundingBox.min.x, -0.5f);
    EXPECT_FLOAT_EQ(w->boundingBox.min.y, 0.0f);
    EXPECT_FLOAT_EQ(w->boundingBox.max.y, 1.0f);
    EXPECT_FLOAT_EQ(w->boundingBox.max.z, 0.5f);
}

}  // namespace
