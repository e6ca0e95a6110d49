// The lever: the event command's silent set, links in both directions, its
// own travel and held events.
#include "objects/lever/lever.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objects/objects_fixture.h"
#include "world/scene/vorakset.h"

namespace {

// Sets three levers in one scene and reads, as a line of text, the events and sounds they raise.
// SetUp enters A, B and C in the scene's actor list, because a lever follows links in both
// directions and the one it points to holds no pointer back. Tests change a lever through setOnPct
// or let process move it, then call takeEvents to compare what happened and in which order.
class LeverTest : public objtest::ObjectsTest {
protected:
    CLever a, b, c;
    void SetUp() override {
        ObjectsTest::SetUp();
        CLever* all[] = {&a, &b, &c};
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            CLever& l = *all[i];
            snprintf(l.name, sizeof l.name, "%s", names[i]);
            snprintf(l.onEvent, sizeof l.onEvent, "%sON", names[i]);
            snprintf(l.offEvent, sizeof l.offEvent, "%sOFF", names[i]);
            gSet->actorList[i] = &l;
        }
        gSet->actorCount = 3;
    }
};

TEST_F(LeverTest, TheCommandsFalseConditionTurnsEveryLinkedLeverOffSilently) {
    // B follows A by A's link; C links to A.
    a.linkedLever = &b;
    c.linkedLever = &a;
    a.param = b.param = c.param = 1.0f;
    // The second argument of 1 keeps the sounds out but not the events. A comes first, then B,
    // which A links to, then C, which links to A.
    a.setOnPct(0.0f, 1);
    EXPECT_EQ(takeEvents(), "AOFF BOFF COFF");
    EXPECT_FLOAT_EQ(b.param, 0.0f);
    EXPECT_FLOAT_EQ(c.param, 0.0f);
    // The value it already has: nothing at all.
    a.setOnPct(0.0f, 0);
    // Sounds were allowed this time, so the silence comes from the unchanged value alone.
    EXPECT_EQ(takeEvents(), "");
}

TEST_F(LeverTest, MutualLinksSetEachOtherOnceWithTheirSounds) {
    a.linkedLever = &b;
    b.linkedLever = &a;
    a.setOnPct(1.0f, 0);
    // B links back to A, but A is not set a second time, so the chain ends after one round.
    EXPECT_EQ(takeEvents(), "AON sfx:lever-metal.wav BON sfx:lever-metal.wav");
    EXPECT_FLOAT_EQ(b.param, 1.0f);
    // Halfway between: no event; leaving the on end plays the sound.
    a.setOnPct(0.5f, 0);
    EXPECT_EQ(takeEvents(), "sfx:lever-metal.wav sfx:lever-metal.wav");
}

TEST_F(LeverTest, TravelTakesASixthOfASecondAndRaisesItsOnEventOnce) {
    a.linkedLever = &b;
    // The travel is started by setting the fields directly, so process alone is under test.
    a.moving = 1;
    a.moveToPct = 1.0f;
    std::vector<std::string> frames;
    // A sixth of a second is five frames of 1/30, so the end is reached at index 4; the two frames
    // after it show that the event is not repeated.
    for (int f = 0; f < 7; ++f) {
        a.process(1.0f / 30);
        frames.push_back(takeEvents());
    }
    EXPECT_EQ(frames[0], "sfx:lever-metal.wav sfx:lever-metal.wav");  // A's, and B's as it follows
    EXPECT_EQ(frames[1], "");
    EXPECT_EQ(frames[4], "AON BON");
    EXPECT_EQ(frames[5], "");
    EXPECT_EQ(a.moving, 0);
    EXPECT_FLOAT_EQ(a.param, 1.0f);
    EXPECT_FLOAT_EQ(b.param, 1.0f);
}

TEST_F(LeverTest, AHeldLeverRaisesItsEndsEventEveryFrame) {
    // With this flag at 0 the lever repeats its event in each frame it rests at an end.
    a.momentaryFlag = 0;
    a.param = 1.0f;
    a.process(1.0f / 30);
    a.process(1.0f / 30);
    EXPECT_EQ(takeEvents(), "AON AON");
    a.param = 0.5f;
    a.process(1.0f / 30);
    EXPECT_EQ(takeEvents(), "");
    // 0.05 still counts as the off end, while 0.5 above belongs to neither.
    a.param = 0.05f;
    a.process(1.0f / 30);
    EXPECT_EQ(takeEvents(), "AOFF");
}

TEST_F(LeverTest, ALinkToAnActorThatIsNoLeverIsDroppedAtSetUp) {
    objtest::Prop crate;
    a.linkedLever = reinterpret_cast<CLever*>(&crate);  // as a level's reference may name it
    b.linkedLever = &c;
    setUp(a);  // whether its model loads or not
    setUp(b);
    EXPECT_EQ(a.linkedLever, nullptr);
    // B's link to a real lever survives the same set-up, so only the foreign actor is dropped.
    EXPECT_EQ(b.linkedLever, &c);
    a.setOnPct(1.0f, 1);
    EXPECT_EQ(takeEvents(), "AON");
}

TEST_F(LeverTest, ArchiveReadsEachVersionsKeys) {
    // Version 1 has just the six first keys, 5 lies in the middle and 9 has them all.
    for (int version : {1, 5, 9}) {
        SCOPED_TRACE(version);
        std::vector<std::string> extra = {"\"lever.smf\"", "0", "\"PULLED\"", "\"PUSHED\"", "\"clank.wav\"", "0.5"};
        // Values are read by position, so each version adds its own behind those of the versions
        // before it.
        if (version >= 2) extra.push_back("0");
        if (version >= 3) extra.push_back("\"(none)\"");
        if (version >= 4) extra.push_back("23");
        if (version >= 5) extra.insert(extra.end(), {"1", "1"});
        if (version >= 6) extra.insert(extra.end(), {"{", "0", "}"});
        if (version >= 7) extra.push_back("2");
        if (version >= 8) extra.push_back("0");
        if (version >= 9) extra.push_back("1");
        auto* read = loadOne<CLever>("CLever", version, extra);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->model.modelName, "lever.smf");
        EXPECT_STREQ(read->offEvent, "PUSHED");
        EXPECT_FLOAT_EQ(read->param, 0.5f);
        // The values written for these flags are the opposite of the defaults. A version without
        // the key therefore shows the default: 1 here for version 1, and 0 once the key is read.
        EXPECT_EQ(read->momentaryFlag, version >= 2 ? 0 : 1);
        EXPECT_EQ(read->moving, version >= 5 ? 1 : 0);
        EXPECT_EQ(read->enableCollision, version >= 8 ? 0 : 1);
        EXPECT_EQ(read->renderInShadowFlag, version >= 9 ? 1 : 0);
    }
}

}  // namespace
