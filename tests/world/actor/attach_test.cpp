// Attachments and resting links.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/files/strlist.h"
#include "tests/world/actor/test_actors.h"
#include "world/actor/attach.h"

namespace {

constexpr float kHalfPi = 1.57079633f;

void named(CVorakActor& a, const char* n) { snprintf(a.name, sizeof a.name, "%s", n); }

// Positions that went through a rotation carry rounding from sine and cosine, so they are compared
// within 1e-4 and not for equality.
void expectNear(const CVector& a, const CVector& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Attach, ChildrenAreListedNewestFirstAndFollowTheirParent) {
    TestDoor parent, c1, c2;
    const CVector front(0, 0, 1);
    // Placed before it is attached, since attaching records where the child stands relative to the
    // parent. A null argument to setPos leaves that half of the pose alone.
    c1.setPos(&front, nullptr);
    parent.attachActor(&c1);
    parent.attachActor(&c2);
    EXPECT_EQ(parent.attachHead, &c2);
    EXPECT_EQ(c2.attachNext, &c1);
    EXPECT_EQ(c1.attachNext, nullptr);
    // A quarter turn of heading moves the child in front (+z) to the side (+x).
    const CVector turned(0, kHalfPi, 0);
    parent.setPos(nullptr, &turned);
    expectNear(c1.getPos(), CVector(1, 0, 0));
    EXPECT_NEAR(c1.orient.y, kHalfPi, 1e-4);
    // The quarter turn stays in force, so the child is at 5 + 1 = 6 on x, while c2, attached at
    // the parent's origin, lands on the parent itself.
    const CVector moved(5, 0, 0);
    parent.setPos(&moved, nullptr);
    expectNear(c1.getPos(), CVector(6, 0, 0));
    expectNear(c2.getPos(), CVector(5, 0, 0));
}

// The three attaches give the list c3, c2, c1. Moving c2 to b leaves c3, c1, detaching c3 leaves
// c1, and detaching c1 leaves it empty, so removal is tried in the middle, at the head and on the
// last one.
TEST(Attach, AChildOfAnotherParentMovesAndDetachingKeepsTheListSound) {
    TestDoor a, b, c1, c2, c3;
    a.attachActor(&c1);
    a.attachActor(&c2);
    a.attachActor(&c3);
    b.attachActor(&c2);  // from the middle of a's list
    EXPECT_EQ(c2.attachParent, &b);
    EXPECT_EQ(a.attachHead, &c3);
    EXPECT_EQ(c3.attachNext, &c1);
    c3.detachMe();  // the head
    EXPECT_EQ(a.attachHead, &c1);
    EXPECT_EQ(c3.attachParent, nullptr);
    EXPECT_EQ(c3.attachNext, nullptr);
    c3.detachMe();  // not attached: nothing
    c1.detachMe();
    EXPECT_EQ(a.attachHead, nullptr);
    // A null child is accepted and does nothing.
    a.attachActor(nullptr);
    const CVector far(9, 9, 9);
    a.setPos(&far, nullptr);
    // A former child no longer follows, so c1 stays at the origin while a goes to (9, 9, 9).
    EXPECT_EQ(c1.getPos(), CVector(0, 0, 0));
}

TEST(Attach, ProcessAndSetupKeepChildrenInPlace) {
    TestDoor parent, child;
    const CVector pos(0, 0, 2);
    child.setPos(&pos, nullptr);
    parent.attachActor(&child);
    // Loading moves both; set-up takes the relative transform afresh.
    parent.location = {10, 0, 0, 0};
    child.location = {10, 0, 3, 0};
    CStrList cache;
    char error[64] = {};
    ASSERT_TRUE(child.setup(error, cache));
    parent.process(0.1f);
    expectNear(child.getPos(), CVector(10, 0, 3));
}

// The actor being attached already has the other as its child, so following parents would never
// end. The message names the would-be parent first. An actor attached to itself is the shortest
// such circle.
TEST(AttachDeath, ACircularAttachIsFatalWithBothNames) {
    EXPECT_EXIT(
        {
            TestDoor a;
            TestDoor b;
            named(a, "A");
            named(b, "B");
            a.attachActor(&b);
            b.attachActor(&a);
        },
        testing::ExitedWithCode(10), "CVorakActor::attachActor - circular involving 'B' and 'A'");
    EXPECT_EXIT(
        {
            TestDoor a;
            named(a, "self");
            a.attachActor(&a);
        },
        testing::ExitedWithCode(10), "circular involving 'self' and 'self'");
}

TEST(AttachDeath, AChildItsParentDoesNotListIsFatal) {
    EXPECT_EXIT(
        {
            TestDoor parent;
            TestDoor child;
            named(child, "lost");
            child.attachParent = &parent;
            child.detachMe();
        },
        testing::ExitedWithCode(10), "Attach list corruption detected detaching 'lost'");
}

// Leaves its support when told it moved.
class Jumper : public TestDoor {
public:
    int notices = 0;
    // Leaving here takes the jumper out of the very list that is being walked. Other kinds of
    // notice are only counted.
    void restingOnActorNotify(SRestingOnActorNotify& notice) override {
        ++notices;
        if (notice.kind == kRestingSupportMoved) restOnActor(nullptr);
    }
};

TEST(Resting, RidersFollowTheirSupportAndMayLeaveDuringTheWalk) {
    TestDoor platform, box;
    Jumper jumper;
    const CVector boxPos(1, 0, 0);
    box.setPos(&boxPos, nullptr);
    box.restOnActor(&platform);
    jumper.restOnActor(&platform);  // newest first: jumper, then box
    // Resting again on the same support must not relink the box, or it would become the head in
    // front of the jumper.
    box.restOnActor(&platform);     // again: nothing
    ASSERT_EQ(platform.restingHead, &jumper);
    EXPECT_EQ(jumper.restingNext, &box);
    // The notice works from the pose before the move, so it has to be copied before setPos
    // overwrites it.
    const CVector oldPos = platform.getPos(), oldOrient = platform.orient;
    const CVector up(0, 2, 0);
    platform.setPos(&up, nullptr);
    platform.notifyActorsRestingOnMeThatIMoved(oldPos, oldOrient);
    EXPECT_EQ(jumper.notices, 1);
    EXPECT_EQ(jumper.restingOn, nullptr);
    // The box comes after the jumper in the list and still rises by 2, so the walk went on
    // although the jumper had unlinked itself.
    expectNear(box.getPos(), CVector(1, 2, 0));
    EXPECT_EQ(platform.restingHead, &box);
}

TEST(Resting, DestroyingASupportTellsEveryRider) {
    TestDoor a, b;
    Jumper c;
    // On the heap because deleteActor destroys it in the middle of the test, while its riders live
    // on.
    TestDoor* support = new TestDoor;
    a.restOnActor(support);
    b.restOnActor(support);
    c.restOnActor(support);
    deleteActor(support);
    EXPECT_EQ(a.restingOn, nullptr);
    EXPECT_EQ(b.restingOn, nullptr);
    EXPECT_EQ(c.restingOn, nullptr);
    EXPECT_EQ(c.notices, 1);
    EXPECT_EQ(a.restingNext, nullptr);
}

// The children are released with their world position kept, so c1 is still at (3, 0, 0) and holds
// no pointer to the deleted parent.
TEST(Resting, DestroyingAParentFreesItsChildrenWhereTheyAre) {
    TestDoor c1, c2;
    TestDoor* parent = new TestDoor;
    const CVector p(3, 0, 0);
    c1.setPos(&p, nullptr);
    parent->attachActor(&c1);
    parent->attachActor(&c2);
    deleteActor(parent);
    EXPECT_EQ(c1.attachParent, nullptr);
    EXPECT_EQ(c2.attachParent, nullptr);
    EXPECT_EQ(c1.getPos(), p);
}

}  // namespace
