// The water actor's archive as a mission reads it: the properties of each
// version it reads, and the old versions it refuses, also when the mission's
// type list leaves the class out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/files/stream.h"
#include "tests/game/mission/mission_fixture.h"
#include "world/water/wateractor.h"

namespace {

using missiontest::Actor;
using missiontest::MissionTest;
using missiontest::missionText;
using missiontest::Text;

std::string literally(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// A mission of one pool whose block carries the lines of `version`.
Text poolMission(int version, bool listed = true) {
    Actor a;
    a.className = "CWaterActor";
    a.name = "pool";
    a.extra = {"12,0.5,6", "0.8", "5", "4", "0.99", "300", "100", "0.5"};
    if (version >= 9) a.extra.push_back("3");
    if (version >= 11) a.extra.insert(a.extra.end(), {"1", "10", "20", "30"});
    if (version >= 12) a.extra.insert(a.extra.end(), {"2.5", "2", "3", "\"FLOOD\"", "\"DRAIN\"", "0.5", "1"});
    Text t;
    if (listed) t.types = {"CWaterActor " + std::to_string(version)};
    t.actors = {a};
    return t;
}

class WaterActorArchive : public MissionTest {};

TEST_F(WaterActorArchive, EachVersionReadsItsOwnProperties) {
    loadText(missionText(poolMission(12)));
    ASSERT_EQ(actors().size(), 1u);
    auto* pool = static_cast<CWaterActor*>(actorCast(actors()[0], CWaterActor::registryEntry.nameHash));
    ASSERT_NE(pool, nullptr);
    EXPECT_FLOAT_EQ(pool->size.x, 12.0f);
    EXPECT_FLOAT_EQ(pool->size.z, 6.0f);
    EXPECT_FLOAT_EQ(pool->opacity, 0.8f);
    EXPECT_EQ(pool->maxWaterX, 5);
    EXPECT_EQ(pool->maxWaterZ, 4);
    EXPECT_FLOAT_EQ(pool->dampen, 0.99f);
    EXPECT_FLOAT_EQ(pool->waterV, 300.0f);
    EXPECT_FLOAT_EQ(pool->calmH, 100.0f);
    EXPECT_FLOAT_EQ(pool->initRandDH, 0.5f);
    EXPECT_FLOAT_EQ(pool->tileScale, 3.0f);
    EXPECT_EQ(pool->isRefractive, 1);
    EXPECT_EQ(pool->waterB, 30);
    EXPECT_FLOAT_EQ(pool->heightDelta, 2.5f);
    EXPECT_FLOAT_EQ(pool->timeToMoveDown, 3.0f);
    EXPECT_STREQ(pool->moveUpEvent, "FLOOD");
    EXPECT_STREQ(pool->moveDownEvent, "DRAIN");
    EXPECT_FLOAT_EQ(pool->param, 0.5f);
    EXPECT_EQ(pool->state, kWaterActorRising);

    // Version 8 stops after the wave settings: the rest keeps its defaults.
    loadText(missionText(poolMission(8)));
    pool = static_cast<CWaterActor*>(actorCast(actors()[0], CWaterActor::registryEntry.nameHash));
    ASSERT_NE(pool, nullptr);
    EXPECT_FLOAT_EQ(pool->initRandDH, 0.5f);
    EXPECT_FLOAT_EQ(pool->tileScale, 8.0f);
    EXPECT_EQ(pool->waterR, 255);
    EXPECT_STREQ(pool->moveUpEvent, "none");

    // Written at the version read, the block holds that version's values.
    COutStreamMemory out;
    pool->save(out);
    const std::string block(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
    EXPECT_NE(block.find("// initRandDH"), std::string::npos);
    EXPECT_EQ(block.find("// tileScale"), std::string::npos);
}

TEST_F(WaterActorArchive, OldVersionsAreRefusedAndAnUnlistedClassReadsAsVersionOne) {
    struct Case {
        const char* what;
        Text mission;
        int version;
    } cases[] = {{"version 7", poolMission(7), 7}, {"version 1", poolMission(1), 1},
                 {"not in the type list", poolMission(12, false), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(loadText(missionText(c.mission)), testing::ExitedWithCode(10),
                    literally("Legacy CWaterActor version " + std::to_string(c.version) + " not supported"));
    }
}

}  // namespace
