// The waypoint: old records read as a trigger's place it where the trigger
// stood; it is never drawn, processed or collided with.
#include "objects/waypoint/waypoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/trigger/trigger.h"
#include "tests/objects/objects_fixture.h"

namespace {

using missiontest::Actor;
using missiontest::missionText;
using missiontest::Text;

class WayPointTest : public objtest::ObjectsTest {};

TEST_F(WayPointTest, EachVersionPlacesItWhereItsRecordSays) {
    struct Case {
        int version;
        std::vector<std::string> extra;  // after the base keys
    } cases[] = {
        {3, {}},
        // A trigger's record of version 1: state, size, type, on and off events.
        {1, {"0", "5,9,5", "0", "\"IN\"", "\"OUT\""}},
        // Version 2 adds who and whose name, then the adjacency list.
        {2, {"0", "5,9,5", "0", "\"IN\"", "\"OUT\"", "0", "\"nobody\"", "2", "\"(none)\"", "\"ObjExit\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Actor a;
        a.className = "CWayPoint";
        a.name = "ObjExit";
        a.position = CVector(12, 3, -4);
        a.locationIndex = 2;
        a.orient = CVector(0, 1.5f, 0);
        a.extra = c.extra;
        Text t;
        t.types = {"CWayPoint " + std::to_string(c.version), "CTrigger " + std::to_string(c.version)};
        t.actors = {a};
        loadText(missionText(t));
        ASSERT_EQ(actors().size(), 1u);
        CVorakActor* w = actorCast(actors()[0], CWayPoint::registryEntry.nameHash);
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(w->location.x, 12.0f);
        EXPECT_FLOAT_EQ(w->location.z, -4.0f);
        EXPECT_EQ(w->location.index, 2);
        EXPECT_FLOAT_EQ(w->orient.y, 1.5f);
    }
}

TEST_F(WayPointTest, NeverDrawnProcessedOrHit) {
    CWayPoint w;
    EXPECT_EQ(w.collisionOff, 1);
    EXPECT_EQ(w.neverProcess, 1);
    w.renderOpaque = w.renderTransparentFlag = 1;
    ASSERT_TRUE(setUp(w));
    EXPECT_EQ(w.renderOpaque, 0);
    EXPECT_EQ(w.renderTransparentFlag, 0);
    EXPECT_FALSE(w.renderTransparent());
    EXPECT_FLOAT_EQ(w.boundingBox.max.y, 1.0f);
    EXPECT_FLOAT_EQ(w.boundingBox.min.x, -0.5f);
}

}  // namespace
