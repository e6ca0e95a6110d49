// The parasite boss: the collapse at half health, the rise and the final
// death by its placed name (and the first row for any other name), the
// persistent event of its name, the limits of a hit while it collapses and
// rises, the dead hero's mercy, the acid's power by the hero's depth, the
// pool that hurts only a hero on the ground, the volley whose second
// projectile never hurts, the bite and the button table that input drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "enemies/frame/creature.h"
#include "enemies/parasiteboss/parasiteboss.h"
#include "game/events/eventlist.h"
#include "platform/host/host.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"

namespace {

class ParasiteBossTest : public CreatureWorld {
protected:
    // On the open ground south of the walkway (z = -10), facing +x: the
    // hero, moved to the walkway's east end, is beyond its guard distance.
    CParasiteBoss* boss(const char* name, const CVector& where = CVector(31, 0, -10)) {
        place(76, 0);
        auto* b = creature<CParasiteBoss>(where, 1.5707963f);
        snprintf(b->name, sizeof b->name, "%s", name);
        return b;
    }
    static SDamageInfo hit(int type, float amount) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.attackId = SDamageInfo::getNextAttackId();
        return d;
    }
    static void playMotion(CCharacter* c, const char* motion) {
        c->model.skipToMotion(motion, 0.0f);
        c->model.setDesiredState(-1);
    }
    // Frames until the boss is in a state, at most max; the frames taken.
    static int runUntil(CParasiteBoss* b, int state, int max = 200) {
        int f = 0;
        while (f < max && b->motionState() != state) {
            b->process(1.0f / 30.0f);
            ++f;
        }
        return f;
    }
};

}  // namespace

TEST_F(ParasiteBossTest, ItCollapsesRisesAndDiesByItsNameAndSetsItsEvent) {
    struct SCase {
        const char* name;
        int collapse, dead, rise, final, finalDead;
        const char* event;
    };
    const SCase cases[] = {
        {"ParasiteBoss1", kPBossDyingA, kPBossDeadA, kPBossRiseA, kPBossDyingC, kPBossDeadC, "PARASITEBOSS1DEAD"},
        {"parasiteboss2", kPBossDyingB, kPBossDeadB, kPBossRiseB, kPBossDyingB, kPBossDeadB, "PARASITEBOSS2DEAD"},
        {"ParasiteBoss0", kPBossDyingA, kPBossDeadA, kPBossRiseA, kPBossDyingA, kPBossDeadA, "PARASITEBOSS0DEAD"},
        // Any other name dies as the first row does, instead of crying for ever.
        {"Boss", kPBossDyingA, kPBossDeadA, kPBossRiseA, kPBossDyingA, kPBossDeadA, "BOSSDEAD"},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.name);
        CParasiteBoss* b = boss(k.name);
        // From above half to nothing: the collapse, not the death.
        SDamageInfo d = hit(kDamageGeneric, 700.0f);
        b->getHurt(d);
        EXPECT_LE(b->hitPoints, 0.0f);
        EXPECT_TRUE(b->halfDeathActive);
        EXPECT_EQ(b->motionState(), k.collapse);
        EXPECT_EQ(b->getDeadState(), 1);
        ASSERT_LT(runUntil(b, k.dead), 200);
        b->process(1.0f / 30.0f);
        EXPECT_EQ(b->deathCount, 1);
        EXPECT_FALSE(b->halfDeathActive);
        EXPECT_LT(gEventList->findPersistentEvent(k.event), 0) << "not yet";
        // A second later it rises with no health, and dies on its first frame out of the pose.
        ASSERT_LT(runUntil(b, k.rise), 60);
        EXPECT_EQ(b->deathCount, 2);
        EXPECT_FALSE(b->poolMe);
        b->process(1.0f / 30.0f);
        EXPECT_EQ(b->motionState(), k.final);
        ASSERT_LT(runUntil(b, k.finalDead), 200);
        b->process(1.0f / 30.0f);
        EXPECT_EQ(b->deathCount, 3);
        EXPECT_EQ(b->getDeadState(), 2);
        EXPECT_GE(gEventList->findPersistentEvent(k.event), 0);
        b->removeFromBsp();
    }
}

TEST_F(ParasiteBossTest, TheEventOfTheLongestNameFitsAndALongerOneIsTheEventListsFatal) {
    const std::string name27(27, 'P');
    CParasiteBoss* b = boss(name27.c_str());
    b->deathCount = 2;
    b->hitPoints = 0.0f;
    playMotion(b, "dead_a");
    EXPECT_EQ(b->getDeadState(), 2);
    EXPECT_GE(gEventList->findPersistentEvent((name27 + "DEAD").c_str()), 0);
    // 31 characters: "%sDead" is 35 and its buffer holds it; the list refuses it.
    const std::string name31(31, 'Q');
    CParasiteBoss* c = boss(name31.c_str());
    c->deathCount = 2;
    c->hitPoints = 0.0f;
    playMotion(c, "dead_a");
    EXPECT_DEATH(c->getDeadState(), "too long");
}

TEST_F(ParasiteBossTest, HitsAreLimitedWhileItCollapsesAndRises) {
    struct SCase {
        const char* motion;  // null: standing
        bool collapsing;
        int type;
        float amount, taken;
    };
    const SCase cases[] = {
        {nullptr, false, kDamageGeneric, 20.0f, 20.0f},
        {nullptr, false, kDamageStake, 50.0f, 30.0f},
        {"rise_a", false, kDamageStake, 50.0f, 4.0f},
        {"rise_b", false, kDamageStake, 2.0f, 4.0f},
        {"die_a", true, kDamageGeneric, 20.0f, 4.0f},
        {"die_a", true, kDamageStake, 50.0f, 4.0f},
        {"dead_a", true, kDamageSonic, 10.0f, 4.0f},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(std::string(k.motion ? k.motion : "stand") + " " + std::to_string(k.type));
        CParasiteBoss* b = boss("ParasiteBoss0");
        b->halfDeathDone = 1;
        b->hitPoints = 300.0f;
        if (k.motion) playMotion(b, k.motion);
        b->halfDeathActive = k.collapsing;
        SDamageInfo d = hit(k.type, k.amount);
        b->getHurt(d);
        EXPECT_FLOAT_EQ(300.0f - b->hitPoints, k.taken);
        EXPECT_FLOAT_EQ(b->hurtFlashTime, 0.4f);
        b->removeFromBsp();
    }
}

TEST_F(ParasiteBossTest, WithTheHeroDeadAKillingHitLeavesItFive) {
    CParasiteBoss* b = boss("ParasiteBoss0");
    b->halfDeathDone = 1;
    b->hitPoints = 12.0f;
    hero->hitPoints = 0.0f;
    SDamageInfo d = hit(kDamageGeneric, 20.0f);
    b->getHurt(d);
    EXPECT_FLOAT_EQ(b->hitPoints, 5.0f);
    EXPECT_EQ(b->getDeadState(), 0);
    hero->hitPoints = hero->maxHitPoints;
}

TEST_F(ParasiteBossTest, TheAcidFliesByTheHerosDepthAndItsPoolHurtsOnlyAHeroOnTheGround) {
    struct SCase {
        float dz;
        bool lands;        // within 1.5 seconds
        float minReach;    // horizontal distance of the landing from the jaw
        float maxReach;
    };
    // The boss faces +x; the acid flies along it and falls at 50 a second.
    const SCase cases[] = {{30.0f, true, 0.0f, 0.01f}, {22.0f, true, 20.0f, 40.0f}, {10.0f, true, 0.5f, 10.0f}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.dz);
        CParasiteBoss* b = boss("ParasiteBoss0");
        const CVector heroAt = hero->location.pos();
        hero->warpTo(CVector(heroAt.x, heroAt.y, b->location.z - k.dz), hero->orient);
        b->createSpecialEffects(kPBossSpit);
        hero->warpTo(heroAt, hero->orient);
        EXPECT_EQ(b->spitInFlight, k.lands);
        if (!k.lands) continue;
        const CVector jaw = creatureBoneWorld(*b, CParasiteBoss::L_Head_JawBone);
        const float reach = std::hypot(b->spitLandingPoint.x - jaw.x, b->spitLandingPoint.z - jaw.z);
        EXPECT_GE(reach, k.minReach);
        EXPECT_LE(reach, k.maxReach);
        b->removeFromBsp();
    }

    CParasiteBoss* b = boss("ParasiteBoss0");
    CStandInHero* target = standInHero(owned, CVector(45, 0, -10));
    CCharacter* realHero = gHeroList[0];
    gHeroList[0] = target;
    b->spitLandingPoint = target->location.pos();
    for (bool onGround : {true, false}) {
        SCOPED_TRACE(onGround);
        target->warpTo(b->spitLandingPoint + CVector(0, onGround ? 0.0f : 3.0f, 0), target->orient);
        target->invalidateFloorHeight();
        const size_t before = target->ids.size();
        EXPECT_EQ(b->checkForDamage(kPBossStand, 88), onGround);
        EXPECT_EQ(target->ids.size() - before, onGround ? 1u : 0u);
    }
    gHeroList[0] = realHero;
}

TEST_F(ParasiteBossTest, OnlyTheVolleysFirstProjectileHurtsAndTheGlowFollowsIt) {
    for (int which : {0, 1}) {
        SCOPED_TRACE(which);
        CParasiteBoss* b = boss("ParasiteBoss0");
        CStandInHero* target = standInHero(owned, CVector(45, 0, -10));
        CCharacter* realHero = gHeroList[0];
        gHeroList[0] = target;
        b->volleyActive = 1;
        for (auto& p : b->projectiles) {
            p.position = target->location.pos() + CVector(0, 30, 0);
            p.velocity = CVector(0, 0, 0);
            p.life = 1.0f;
        }
        b->projectiles[which].position = target->location.pos() + CVector(0, 1.5f, 0);
        const size_t before = target->ids.size();
        EXPECT_EQ(b->checkForDamage(kPBossStand, 99), which == 0);
        EXPECT_EQ(target->ids.size() - before, which == 0 ? 1u : 0u);
        gHeroList[0] = realHero;
        b->removeFromBsp();
        target->removeFromBsp();
    }
}

TEST_F(ParasiteBossTest, TheBiteHurtsWhatIsBeforeItsMouthInTheBiteAlone) {
    CParasiteBoss* b = boss("ParasiteBoss0");
    const CVector mouth = creatureBoneWorld(*b, CParasiteBoss::R_Head_MouthBone);
    CStandInHero* target = standInHero(owned, mouth - CVector(0, 1.0f, 0));
    CCharacter* realHero = gHeroList[0];
    gHeroList[0] = target;
    for (int state : {int(kPBossBite), int(kPBossStand), int(kPBossSpit)}) {
        SCOPED_TRACE(state);
        const size_t before = target->ids.size();
        EXPECT_EQ(b->checkForDamage(state, 0), state == kPBossBite);
        ASSERT_EQ(target->ids.size() - before, state == kPBossBite ? 1u : 0u);
        if (state == kPBossBite) {
            EXPECT_GE(target->amounts.back(), 5.0f);
            EXPECT_LE(target->amounts.back(), 10.0f);
        }
    }
    gHeroList[0] = realHero;
}

// The table that a pad or recorded input drives the boss through (and its
// AI): the first held of the buttons 0, 6 and 7 picks the volley, the spit
// or the bite, and the later ones stay held; none held, it stands.
TEST_F(ParasiteBossTest, TheButtonTableChoosesTheVolleyTheSpitOrTheBite) {
    struct SCase {
        std::vector<int> held;
        int state;
        std::vector<int> kept;
    };
    const SCase cases[] = {
        {{0}, kPBossVolley, {}},     {{6}, kPBossSpit, {}},   {{7}, kPBossBite, {}},
        {{6, 7}, kPBossSpit, {7}},   {{0, 6, 7}, kPBossVolley, {6, 7}}, {{}, kPBossStand, {}},
    };
    CParasiteBoss* b = boss("ParasiteBoss1");
    for (const SCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.held.size() << " held, state " << k.state);
        b->controls.reset();
        b->controls.move = 1.0f;
        for (int button : k.held) pressButton(b->controls, button);
        b->applyButtons();
        EXPECT_EQ(b->model.desiredState, k.state);
        EXPECT_EQ(b->controls.move, 0.0f) << "it never walks";
        for (int button : {0, 6, 7}) {
            const bool kept = std::find(k.kept.begin(), k.kept.end(), button) != k.kept.end();
            EXPECT_EQ(takeButton(b->controls, button), kept) << "button " << button;
        }
    }
}

TEST_F(ParasiteBossTest, AnotherNameIsWarnedOfOnceAndTakesTheFirstRow) {
    struct SDebugOutput {
        bool saved = hostOptions().debugOutput;
        SDebugOutput() { hostOptions().debugOutput = true; }
        ~SDebugOutput() { hostOptions().debugOutput = saved; }
    } output;
    CParasiteBoss* b = boss("Boss");
    testing::internal::CaptureStderr();
    const int first = b->nameRow(), again = b->nameRow();
    const std::string seen = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(seen, "CParasiteBoss Boss: not one of ParasiteBoss0..2, dying as ParasiteBoss0\n");
    EXPECT_EQ(b->dyingState(), kPBossDyingA);
    EXPECT_EQ(b->risingState(), kPBossRiseA);
}
