// The actor base class: defaults, placing and turning, set-up, events,
// sounds, lists and destruction.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/files/strlist.h"
#include "tests/world/actor/test_actors.h"
#include "world/scene/vorakset.h"

namespace {

using actortest::ActorTest;
using actortest::record;

using ActorBase = ActorTest;

// Drives small test actors through construction, placing, set-up, events, sounds and removal, and
// checks the fields they are left with. Calls that an actor makes to the script and sound side
// arrive as strings in the shared record(), so those tests compare text and order and clear the
// list between steps. The removal test works on the scene's own actor table through gSet and puts
// its count back. Fatal paths come last and run in child processes, because they end the program.
TEST_F(ActorBase, ANewActorHasTheDefaultBoxSphereAndCentre) {
    TestDoor a;
    EXPECT_EQ(a.boundsCentre, CVector(0, 4, 0));
    EXPECT_FLOAT_EQ(a.boundingRadius, std::sqrt(4.0f * 4 + 4 * 4 + 4 * 4));
    EXPECT_EQ(a.enableWord, kActorEnabled);
    EXPECT_EQ(a.bspNode, -1);
    EXPECT_EQ(a.centreRoom, -1);
    EXPECT_EQ(a.processPriority, 100);
    EXPECT_FLOAT_EQ(a.simDistance, 70.0f);
    EXPECT_EQ(a.renderOpaque, 1);
    EXPECT_STREQ(a.name, "");
    EXPECT_EQ(a.lastAttackId, 0);
}

TEST_F(ActorBase, SetPosWrapsTheAnglesAndMovesTheBoundsCentre) {
    TestDoor a;
    const CVector turn(4.0f, 0, 0);
    a.setPos(nullptr, &turn);
    // 4.0 lies above pi, so one full turn is taken off and the stored angle is about -2.283.
    EXPECT_FLOAT_EQ(a.orient.x, 4.0f - 2.0f * 3.14159265f);
    const CVector pos(10, 0, 0);
    a.setPos(&pos, nullptr);
    EXPECT_EQ(a.getPos(), pos);
    // The centre is the position plus the turned box middle (0, 4, 0).
    const CVector middle = a.dirMat.xformB2I(CVector(0, 4, 0));
    // The box middle has to be turned before the position is added; adding (0, 4, 0) unturned
    // would leave the centre wrong for a tilted actor.
    EXPECT_NEAR(a.boundsCentre.x, 10 + middle.x, 1e-5);
    EXPECT_NEAR(a.boundsCentre.y, middle.y, 1e-5);
}

// Counts the setPos calls warpTo makes.
class CountingDoor : public TestDoor {
public:
    int calls = 0;
    bool lastHadPos = false, lastHadOrient = false;
    void setPos(const CVector* p, const CVector* o) override {
        ++calls;
        lastHadPos = p != nullptr;
        lastHadOrient = o != nullptr;
        // The call must still reach the base, because the next warpTo compares its arguments with
        // the position and angles stored here.
        CVorakActor::setPos(p, o);
    }
};

TEST_F(ActorBase, WarpToPassesOnlyThePartsThatDiffer) {
    CountingDoor a;
    a.warpTo(CVector(0, 0, 0), CVector(0, 0, 0));
    EXPECT_EQ(a.calls, 0);
    a.warpTo(CVector(0, 0, 0), CVector(0, 1, 0));
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.lastHadPos);
    EXPECT_TRUE(a.lastHadOrient);
    EXPECT_EQ(a.getPos(), CVector(0, 0, 0));
    a.warpTo(CVector(1, 0, 0), CVector(0, 1, 0));
    EXPECT_TRUE(a.lastHadPos);
    EXPECT_FALSE(a.lastHadOrient);
    a.warpTo(CVector(2, 0, 0), CVector(0, 2, 0));
    EXPECT_TRUE(a.lastHadPos && a.lastHadOrient);
    // The three warps that changed something made one call each. The last changed both parts and
    // still used a single call, so an override never sees the actor half moved.
    EXPECT_EQ(a.calls, 3);
}

TEST_F(ActorBase, AFailedSetupKeepsTheFallbackBox) {
    TestBrokenDoor broken;
    CStrList cache;
    char error[256] = {};
    EXPECT_FALSE(broken.setupGracefully(error, cache));
    EXPECT_EQ(broken.createStatus, kCreateStatusFailed);
    // After a failure the box is a cube of half size 3 about the actor's origin, not the default
    // one standing on it. The bounds centre has to follow, from (0, 4, 0) to (0, 0, 0).
    EXPECT_EQ(broken.boundingBox.min, CVector(-3, -3, -3));
    EXPECT_EQ(broken.boundingBox.max, CVector(3, 3, 3));
    EXPECT_EQ(broken.boundsCentre, CVector(0, 0, 0));
    EXPECT_STREQ(error, "no hinges");
    TestDoor fine;
    EXPECT_TRUE(fine.setupGracefully(error, cache));
    EXPECT_EQ(fine.createStatus, kCreateStatusSetUp);
}

TEST_F(ActorBase, RaiseEventBindsThisAndRestoresIt) {
    TestDoor outer, inner;
    snprintf(outer.name, sizeof outer.name, "outer");
    snprintf(inner.name, sizeof inner.name, "inner");
    record().thisVariable = &outer;
    inner.raiseEvent("open(@this);BANG");
    EXPECT_EQ(record().thisVariable, &outer);
    // The old value is looked up before it is replaced and set again after the event, so an event
    // raised while another actor is bound to @this hands that binding back.
    const std::vector<std::string> expected = {"lookup:@this", "set:@this=inner", "raise:open(@this);BANG this=inner",
                                               "set:@this=outer"};
    EXPECT_EQ(record().calls, expected);
    record().calls.clear();
    inner.raiseEvent("");
    // With no event text, not even @this is touched: the record stays empty, without the lookup
    // and the two sets.
    inner.raiseEvent(nullptr);
    EXPECT_TRUE(record().calls.empty());
}

TEST_F(ActorBase, SoundsStopOnlyWhenTheMissionDisablesTheActor) {
    TestDoor a;
    snprintf(a.name, sizeof a.name, "door");
    a.stopProcessing(kStopProcessingOutOfRange);
    EXPECT_TRUE(record().calls.empty());
    // Only this reason silences the actor. Going out of range, above, leaves its sounds running.
    a.stopProcessing(kStopProcessingDisabled);
    ASSERT_EQ(record().calls.size(), 1u);
    EXPECT_EQ(record().calls[0], "killAll:door");
    record().calls.clear();
    const CVector at(1, 2, 3);
    a.setPos(&at, nullptr);
    EXPECT_EQ(a.startSfx("creak.wav"), 100);
    EXPECT_EQ(a.startSfxTracked("hum.wav"), 101);
    a.queueSfx("slam.wav", 0.5f);
    // A plain start carries the actor's position at the time of the call, hence the setPos before
    // it, while a tracked sound is tied to the actor and records no position.
    const std::vector<std::string> expected = {"start:door:creak.wav@1,2,3", "follow:door:hum.wav",
                                               "queue:door:slam.wav+0.5"};
    EXPECT_EQ(record().calls, expected);
}

TEST_F(ActorBase, SpawnEnablesThenPlaces) {
    TestDoor a;
    snprintf(a.name, sizeof a.name, "spawned");
    CLocation at{5, 6, 7, 3};
    a.spawn(at, CVector(0, 1, 0), 0);
    // Placing the actor leaves no entry in the record, so enabling it is the one call seen; the
    // position and angle are read from the actor itself.
    ASSERT_EQ(record().calls.size(), 1u);
    EXPECT_EQ(record().calls[0], "enable:spawned=1");
    EXPECT_EQ(a.getPos(), CVector(5, 6, 7));
    EXPECT_FLOAT_EQ(a.orient.y, 1.0f);
}

TEST_F(ActorBase, TheBaseRefusesFeedingAndHarpoons) {
    TestDoor door;
    SFeedingInfo feeding;
    feeding.result = 1;
    // The result fields start out non-zero so that the zeros below prove that the base wrote a
    // refusal and did not just leave the structure alone.
    feeding.resultWord = 7;
    door.feedOnMe(feeding);
    EXPECT_EQ(feeding.result, 0);
    EXPECT_EQ(feeding.resultWord, 0);
    SHarpoonInfo harpoon;
    harpoon.result = 1;
    door.harpoonMe(harpoon);
    EXPECT_EQ(harpoon.result, 0);
    EXPECT_FALSE(door.canBeHarpooned());
    EXPECT_EQ(door.getHarpoonBone(), -1);
}

TEST_F(ActorBase, InvisibleWithoutRenderFlags) {
    TestDoor a;
    a.renderOpaque = 0;
    a.renderTransparentFlag = 0;
    EXPECT_FALSE(a.amIVisible());
}

TEST_F(ActorBase, MissionListAndSceneTableForgetADestroyedActor) {
    CVorakActor* head = nullptr;
    TestDoor* a = new TestDoor;
    TestDoor* b = new TestDoor;
    TestDoor* c = new TestDoor;
    a->addToEndOfList(&head);
    b->addToEndOfList(&head);
    c->addToEndOfList(&head);
    // Adding an actor that is already in the list unlinks it first. The order goes from a, b, c to
    // b, c, a, and no actor appears twice.
    a->addToEndOfList(&head);  // moves to the end
    ASSERT_EQ(head, b);
    EXPECT_EQ(b->missionNext, c);
    EXPECT_EQ(c->missionNext, a);
    const int savedCount = gSet->actorCount;
    gSet->actorCount = 0;
    gSet->actorList[gSet->actorCount++] = a;
    gSet->actorList[gSet->actorCount++] = c;
    gSet->actorList[gSet->actorCount++] = b;
    // c sits in the middle of both the list and the table, so removing it must join its
    // neighbours: b then links to a, and the table closes from a, c, b to a, b with its order
    // kept.
    deleteActor(c);
    EXPECT_EQ(head, b);
    EXPECT_EQ(b->missionNext, a);
    ASSERT_EQ(gSet->actorCount, 2);
    EXPECT_EQ(gSet->actorList[0], a);
    EXPECT_EQ(gSet->actorList[1], b);
    deleteActor(a);
    deleteActor(b);
    // A null actor is accepted and changes nothing.
    deleteActor(nullptr);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(gSet->actorCount, 0);
    gSet->actorCount = savedCount;
}

TEST(ActorBaseDeath, TheBaseTypeAndAFailedUngracefulSetupAreFatal) {
    EXPECT_EXIT(
        {
            CVorakActor base;
            snprintf(base.name, sizeof base.name, "plain");
            base.getActorType();
        },
        testing::ExitedWithCode(10),
        "CVorakActor::getActorType called for plain.  Should never be called for this base class!");
    // The same failure that setupGracefully reports through its return value ends the program
    // here. The message joins the actor's name with the text the set-up left as its error.
    EXPECT_EXIT(
        {
            TestBrokenDoor broken;
            snprintf(broken.name, sizeof broken.name, "gate");
            broken.setupUngracefully();
        },
        testing::ExitedWithCode(10), "Cant' setup actor gate.  no hinges");
}

}  // namespace
