// The bosses' shared damage rule: the fixed amounts with the later rule
// winning, the killing blow spared while the hero is dead, and the floor
// mend that never heals a boss already below the spared hit points.
#include <gtest/gtest.h>

#include "characters/character/character.h"
#include "enemies/frame/bossrule.h"
#include "world/actor/damage.h"

namespace {

// The hero slot of the hero list put back however a test ends.
class BossRuleTest : public ::testing::Test {
protected:
    // The rule under test reads the global hero list, so each test points slot 0 at its own hero.
    // That hero is a member of the fixture and dies with it; restoring the slot in TearDown keeps
    // later tests from following a dangling pointer.
    CCharacter* saved = nullptr;
    CCharacter hero;
    void SetUp() override { saved = gHeroList[0]; }
    void TearDown() override { gHeroList[0] = saved; }
};

// Fields not set here keep SDamageInfo's defaults. Weapon 0 triggers no weapon rule, so the type
// alone decides.
SDamageInfo hit(int type, float amount, int weapon = 0) {
    SDamageInfo d;
    d.damageType = type;
    d.amount = amount;
    d.weaponType = weapon;
    return d;
}

// The mixed rows pin the order: a stake from weapon 10 would take 75 by its weapon, but the stake
// rule comes later and makes it 40.
TEST_F(BossRuleTest, FixedAmountsWithTheLaterRuleWinning) {
    struct Case {
        const char* what;
        int type;
        float amount;
        int weapon;
        float expected;
    } cases[] = {
        {"a bullet keeps its amount", kDamageBullet, 7.5f, 0, 7.5f},
        {"fire keeps its amount", kDamageFire, 3.0f, 8, 3.0f},
        {"an explosion", kDamageExplosion, 300.0f, 0, 50.0f},
        {"an explosion of nothing", kDamageExplosion, 0.0f, 0, 50.0f},
        {"the Zeus gun", kDamageBullet, 4.0f, 10, 75.0f},
        {"the Zeus gun's blast: the weapon wins", kDamageExplosion, 4.0f, 10, 75.0f},
        {"sonic", kDamageSonic, 1.0f, 0, 100.0f},
        {"sonic from the Zeus gun: sonic wins", kDamageSonic, 1.0f, 10, 100.0f},
        {"a stake", kDamageStake, 999.0f, 0, 40.0f},
        {"a stake from the Zeus gun: the stake wins", kDamageStake, 1.0f, 10, 40.0f},
        {"a generic blow", kDamageGeneric, 12.0f, 0, 12.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(bossFixedAmount(hit(c.type, c.amount, c.weapon)), c.expected) << c.what;
}

// A blow is fatal when it is at least the boss's hit points. It is then cut to those points less
// 5, and never below 0: at 30 a blow of 50 becomes 25, while at 3 the difference of -2 becomes 0.
TEST_F(BossRuleTest, KillingBlowWhileTheHeroIsDeadLeavesFiveAndNeverHeals) {
    struct Case {
        const char* what;
        bool heroHere;
        float heroHp;
        float bossHp;
        float amount;
        float expected;
    } cases[] = {
        {"alive hero: the blow kills", true, 50.0f, 30.0f, 50.0f, 50.0f},
        {"dead hero: the boss keeps 5", true, 0.0f, 30.0f, 50.0f, 25.0f},
        {"hero below 0 counts as dead", true, -3.0f, 30.0f, 30.0f, 25.0f},
        {"dead hero, blow not fatal: unchanged", true, 0.0f, 100.0f, 50.0f, 50.0f},
        {"dead hero, blow to exactly 0 is fatal", true, 0.0f, 40.0f, 40.0f, 35.0f},
        {"dead hero, boss at 5 loses nothing", true, 0.0f, 5.0f, 40.0f, 0.0f},
        {"dead hero, boss below 5 is not healed", true, 0.0f, 3.0f, 40.0f, 0.0f},
        {"dead hero, boss at 0 is not healed", true, 0.0f, 0.0f, 10.0f, 0.0f},
        {"no hero is not a dead one", false, 0.0f, 30.0f, 50.0f, 50.0f},
    };
    for (const Case& c : cases) {
        hero.hitPoints = c.heroHp;
        // In the last case the hero's hit points are 0 but the slot is null, so the blow of 50
        // passes whole.
        gHeroList[0] = c.heroHere ? &hero : nullptr;
        EXPECT_FLOAT_EQ(bossSparedAmount(c.bossHp, c.amount), c.expected) << c.what;
    }
}

TEST_F(BossRuleTest, BothStepsTogether) {
    CCharacter boss;
    boss.hitPoints = 45.0f;
    hero.hitPoints = 0.0f;
    gHeroList[0] = &hero;
    // The fixed amount must come first: the raw 1 would not be fatal at 45 and would escape the
    // sparing.
    EXPECT_FLOAT_EQ(bossHurtAmount(boss, hit(kDamageExplosion, 1.0f)), 40.0f);  // 50 spared to 45 - 5
    // Still 10 because the call before only returned an amount and left the boss at 45.
    EXPECT_FLOAT_EQ(bossHurtAmount(boss, hit(kDamageBullet, 10.0f)), 10.0f);
    hero.hitPoints = 100.0f;
    EXPECT_FLOAT_EQ(bossHurtAmount(boss, hit(kDamageExplosion, 1.0f)), 50.0f);
}

}  // namespace
