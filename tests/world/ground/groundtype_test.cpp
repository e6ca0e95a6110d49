// Ground-type codes and the footstep ring.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host.h"
#include "tests/world/actor/test_actors.h"
#include "world/ground/groundtype.h"

namespace {

using actortest::record;

TEST(GroundType, CodesOfTheTableAndDefaultOutsideIt) {
    const char* const expected[] = {"df", "no", "ct", "dt", "dt", "mt", "wt", "wd", "mb", "dt",
                                    "cp", "bd", "gl", "gr", "dt", "df", "dt", "sn", "ra"};
    // The position in the list is the ground type, so 7 gives "wd" and 12 gives "gl"; several
    // types share "dt".
    for (int i = 0; i < 19; ++i) EXPECT_STREQ(getGroundTypeCode(i), expected[i]) << i;
    // 19 is the first value past the table and -1 the last before it; both must fall back to "df",
    // as type 0 does.
    for (int g : {19, -1, 1000, -1000}) EXPECT_STREQ(getGroundTypeCode(g), "df") << g;
}

class Footsteps : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        // The handles and the index are globals that outlive a test, so a ring left part full
        // would shift the slots the next test expects.
        for (int& h : gFootstepHandles) h = 0;
        gFootstepIndex = 0;
        // The name shows up in the recorded start calls and in the warning text that the tests
        // compare.
        snprintf(walker.name, sizeof walker.name, "walker");
    }
    void TearDown() override {
        for (int& h : gFootstepHandles) h = 0;
        gFootstepIndex = 0;
        ActorTest::TearDown();
    }
    TestDoor walker;
};

TEST_F(Footsteps, TheFifthStepStopsTheFirst) {
    const CVector at(1, 0, 2);
    for (int i = 0; i < 5; ++i) walker.playFootstep(at, 7, 1.0f, nullptr);
    std::vector<std::string> kills, starts;
    // Each step also records a "near?" query; only entries beginning with "kill:" or "start:" are
    // sorted out here.
    for (const std::string& c : record().calls) {
        if (c.rfind("kill:", 0) == 0) kills.push_back(c);
        if (c.rfind("start:", 0) == 0) starts.push_back(c);
    }
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(starts[0], "start:walker:footstep-str-0-wd-?.wav @ 1.000000@1,0,2");
    // A step kills the handle in its slot before starting its own sound. Four steps find empty
    // slots (0); the fifth wraps round to slot 0 and kills 100, the first step's handle.
    const std::vector<std::string> expectedKills = {"kill:0", "kill:0", "kill:0", "kill:0", "kill:100"};
    EXPECT_EQ(kills, expectedKills);
    // Starts return 100, 101 and so on, so the fifth leaves 104 in slot 0 and the index at 1.
    EXPECT_EQ(gFootstepHandles[0], 104);
    EXPECT_EQ(gFootstepIndex, 1);
}

TEST_F(Footsteps, APrefixNamesTheSoundAndSilentGroundPlaysNothing) {
    char prefix[] = "hero-boot";
    walker.playFootstep(CVector(0, 0, 0), 12, 0.5f, prefix);
    walker.playFootstep(CVector(0, 0, 0), kGroundSilent, 0.5f, prefix);
    // The silent step gets as far as the hearing query, then neither kills nor starts a sound, so
    // the index stays at 1.
    const std::vector<std::string> expected = {"near?20", "kill:0", "start:walker:hero-boot-gl-?.wav @ 0.500000@0,0,0",
                                               "near?20"};
    EXPECT_EQ(record().calls, expected);
    EXPECT_EQ(gFootstepIndex, 1);
}

TEST_F(Footsteps, TheDefaultGroundWarnsAndSoundsAsMetal) {
    // The option is global, so it is put back before the checks.
    const bool saved = hostOptions().debugOutput;
    hostOptions().debugOutput = true;
    testing::internal::CaptureStderr();
    walker.playFootstep(CVector(0, 0, 0), kGroundDefault, 1.0f, nullptr);
    walker.playFootstep(CVector(0, 0, 0), kGroundDefault, 1.0f, nullptr);
    const std::string seen = testing::internal::GetCapturedStderr();
    hostOptions().debugOutput = saved;
    const std::string warning = "SOUND: **Warning** 'walker' is walking on GROUND_DEFAULT\n";
    // The warning comes with every step, not just the first.
    EXPECT_EQ(seen, warning + warning);
    EXPECT_EQ(record().calls.back(), "start:walker:footstep-str-0-mt-?.wav @ 1.000000@0,0,0");
}

TEST_F(Footsteps, AStepOutOfHearingLeavesTheRingAlone) {
    record().listenerNear = false;
    // A made-up handle in the slot due next, so that a kill or an overwrite would show.
    gFootstepHandles[0] = 55;
    EXPECT_EQ(walker.playFootstep(CVector(20.5f, 0, 0), 7, 1.0f, nullptr), 0);
    ASSERT_EQ(record().calls.size(), 1u);
    EXPECT_EQ(record().calls[0], "near?20");
    EXPECT_EQ(gFootstepHandles[0], 55);
    EXPECT_EQ(gFootstepIndex, 0);
}

}  // namespace
