// Damage records: defaults, attack ids and the attacker's notice.
#include <gtest/gtest.h>

#include <climits>

#include "tests/world/actor/test_actors.h"
#include "world/actor/damage.h"

namespace {

TEST(DamageInfo, ANewRecordHasItsDefaultsAndAZeroAmount) {
    const SDamageInfo d;
    EXPECT_EQ(d.damageType, kDamageGeneric);
    EXPECT_EQ(d.amount, 0.0f);
    // Minus one stands for no part, since 0 is a valid part index.
    EXPECT_EQ(d.hitPart, -1);
    EXPECT_FLOAT_EQ(d.breakForce, 20.0f);
    EXPECT_EQ(d.inflictor, nullptr);
    EXPECT_EQ(d.attacker, nullptr);
    EXPECT_FALSE(d.stopped);
    EXPECT_EQ(d.appliedAmount, 0.0f);
    EXPECT_EQ(d.origin, CVector(0, 0, 0));
    EXPECT_EQ(d.push, CVector(0, 0, 0));
    EXPECT_EQ(d.hitGroundType, 0);
}

// The counter holds the last id given out: it is stepped first and then returned, and a step that
// lands on 0 goes on to 1. INT_MAX is followed by INT_MIN, so negative ids are valid.
TEST(DamageInfo, AttackIdsFollowOneAnotherWrapAndAreNeverZero) {
    // The counter is shared by the whole program, so it is put back at the end.
    const int saved = nextAttackId;
    const SDamageInfo a, b;
    EXPECT_EQ(b.attackId, a.attackId + 1);
    nextAttackId = INT_MAX;
    EXPECT_EQ(SDamageInfo::getNextAttackId(), INT_MIN);
    nextAttackId = -1;
    EXPECT_EQ(SDamageInfo::getNextAttackId(), 1);
    // The first record steps from -2 to -1, and the second skips 0 and gets 1.
    nextAttackId = -2;
    const SDamageInfo c;
    EXPECT_EQ(c.attackId, -1);
    const SDamageInfo d;
    EXPECT_EQ(d.attackId, 1);
    nextAttackId = saved;
}

// Records the notices it gets.
class NotedAttacker : public TestHero {
public:
    CVorakActor* victim = nullptr;
    int notices = 0;
    // Starts at 0, which no record ever carries, so a match with the record's id proves that it
    // was passed on.
    int attackId = 0;
    void notifyYouHurtMe(CVorakActor* v, const SDamageInfo& info) override {
        victim = v;
        attackId = info.attackId;
        ++notices;
    }
};

TEST(DamageInfo, NotifyAttackerNeedsBothVictimAndAttacker) {
    NotedAttacker attacker;
    TestDoor victim;
    SDamageInfo d;
    // No attacker is set yet, so this call must return without following the null pointer.
    d.notifyAttacker(&victim);
    d.attacker = &attacker;
    d.notifyAttacker(nullptr);
    EXPECT_EQ(attacker.notices, 0);
    // The amount is still 0 here, so the notice does not depend on any damage being done.
    d.notifyAttacker(&victim);
    EXPECT_EQ(attacker.notices, 1);
    EXPECT_EQ(attacker.victim, &victim);
    EXPECT_EQ(attacker.attackId, d.attackId);
}

}  // namespace
