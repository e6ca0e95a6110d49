// The crab: the bite chosen by distance and height, its bites' windows, the
// long flight of a burning crab, the flinch, guarding its post (the return,
// the turn back to its heading), its patrol round on the demo level's terrace
// and dropping a patrol for a victim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "enemies/crab/crab.h"
#include "enemies/frame/creature.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"

namespace {

// A crab that records what it asks of the damage layer.
class CFireCrab : public CCrab {
public:
    int fireCalls = 0;
    void setOnFireByBone(float) override {
        ++fireCalls;
        onFire = 1;
    }
};

int lowDraw() { return 0; }  // every draw at the bottom of its range

class CrabTest : public CreatureWorld {
protected:
    static void playMotion(CCharacter* c, const char* motion, float frame = 0.0f) {
        c->model.skipToMotion(motion, frame);
        c->model.setDesiredState(-1);
    }
    // A marker actor standing for the crab's post.
    CVorakActor* post(const CVector& where) {
        auto* p = new CTestProp;
        snprintf(p->name, sizeof p->name, "post%d", int(owned.size()));
        owned.emplace_back(p);
        p->warpTo(where, CVector(0, 0, 0));
        return p;
    }
};

}  // namespace

TEST_F(CrabTest, TheBiteFollowsTheDistanceAndTheHeroesHeight) {
    struct SCase {
        float above, distance;
        int button;  // -1: no bite
    };
    const SCase cases[] = {
        {5.0f, 13.0f, 10},  // a hero above within the long reach 14.5: the leaping bite
        {5.0f, 14.5f, -1},
        {0.0f, 6.9f, 8},    // below 12.5 / 1.8 on its level: the close bite
        {0.0f, 7.0f, 0},
        {0.0f, 12.4f, 0},
        {0.0f, 12.5f, -1},
        {5.0f, 6.0f, 10},   // a hero above is never bitten close
    };
    CCrab* c = creature<CCrab>(at(8));
    const CVector ground = hero->location.pos();
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.above);
        SCOPED_TRACE(k.distance);
        hero->warpTo(ground + CVector(0, k.above, 0), hero->orient);
        seeHero(c, hero, k.distance);
        c->controls.reset();
        const int before = c->currentAttackId;
        EXPECT_EQ(c->tryToAttack(), k.button >= 0);
        for (int b : {0, 8, 10}) EXPECT_EQ(c->controls.buttons[b].state, k.button == b ? 1 : 0) << b;
        if (k.button >= 0) {
            EXPECT_NE(c->currentAttackId, before);
            EXPECT_GE(c->aiTimers[kEvadeTimer], 1.5f * c->evasiveness);
            EXPECT_LE(c->aiTimers[kEvadeTimer], 2.0f * c->evasiveness);
        }
    }
    CVector aim;
    EXPECT_EQ(c->getAimPoint(&aim), 0) << "the crab offers no aim point";
}

TEST_F(CrabTest, EachBiteHurtsInItsWindowAndABiteThatLandsStartsTheRetreat) {
    struct SCase {
        const char* motion;
        int state;
        float low, high;
    };
    const SCase cases[] = {{"bite", kCrabBite, 7, 10}, {"leapbite", kCrabLeapBite, 4, 8}, {"closebite", kCrabCloseBite, 6, 8}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.motion);
        CStandInHero* target = standInHero(owned, at(-40));
        CCrab* c = creature<CCrab>(at(-37));
        playMotion(c, k.motion);
        c->aiTimers[kEvadeTimer] = 0.0f;
        bool retreat = false;
        for (int f = 0; f < 23; ++f) {
            c->process(kFrame);
            if (retreat || target->ids.empty()) continue;
            // The frame the bite lands, the retreat is 2 to 3 times the crab's evasiveness.
            retreat = true;
            EXPECT_GE(c->aiTimers[kEvadeTimer], 2.0f * c->evasiveness - kFrame);
            EXPECT_LE(c->aiTimers[kEvadeTimer], 3.0f * c->evasiveness);
        }
        ASSERT_TRUE(retreat);
        for (size_t i = 0; i < target->ids.size(); ++i) {
            EXPECT_EQ(target->types[i], int(kDamageGeneric));
            EXPECT_GE(target->amounts[i], k.low);
            EXPECT_LE(target->amounts[i], k.high);
        }
        target->removeFromBsp();
    }
    CCrab* idle = creature<CCrab>(at(-3));
    EXPECT_FALSE(idle->checkForDamage(kCrabWalk, 0));
}

TEST_F(CrabTest, SetOnFireItBacksAwayTenSecondsAndDiesAfterThreeAndAHalf) {
    auto* c = creature<CFireCrab>(at(12));
    SDamageInfo fire;
    fire.damageType = kDamageFire;
    fire.amount = 5.0f;
    c->getHurt(fire);
    EXPECT_EQ(c->fireCalls, 1);
    EXPECT_FLOAT_EQ(c->aiTimers[kEvadeTimer], 10.0f);
    EXPECT_FALSE(fire.stopped) << "the crab leaves the hit flag as it was";
    c->goal = kGoalAttack;
    seeHero(c, hero, 12.0f);
    c->getDesiredGoal(0.0f);
    EXPECT_EQ(c->goal, kGoalFallBack);

    c->burnTime = 3.4f;
    c->process(kFrame);
    EXPECT_GT(c->hitPoints, 0.0f);
    for (int i = 0; i < 5 && c->hitPoints > 0.0f; ++i) c->process(kFrame);
    EXPECT_EQ(c->hitPoints, 0.0f);
    EXPECT_EQ(c->dying, 1) << "a burning death leaves no blood pool";
    const int s = c->motionState();
    EXPECT_TRUE(s == kCrabDyingA || s == kCrabDyingB || s == kCrabDyingC) << s;
}

TEST_F(CrabTest, ItFlinchesAtEveryKindOfHitWhileItsFlinchTimerIsOut) {
    for (int type : {int(kDamageBullet), int(kDamageFire), int(kDamageGeneric), int(kDamageMelee)}) {
        SCOPED_TRACE(type);
        auto* c = creature<CFireCrab>(at(12));
        SDamageInfo d;
        d.damageType = type;
        d.amount = 5.0f;
        d.attackVectorA = CVector(1, 0, 0);
        c->getHurt(d);
        EXPECT_EQ(c->motionState(), kCrabHurt);
        EXPECT_GE(c->knockSpeed, 20.0f);
        EXPECT_LE(c->knockSpeed, 25.0f);
        EXPECT_GE(c->aiTimers[4], 2.0f);
        EXPECT_LE(c->aiTimers[4], 3.0f);
        // While the timer runs a second hit hurts without a flinch.
        const float knock = c->knockSpeed;
        SDamageInfo again = d;
        again.attackId = SDamageInfo::getNextAttackId();
        c->getHurt(again);
        EXPECT_FLOAT_EQ(c->hitPoints, 90.0f);
        EXPECT_FLOAT_EQ(c->knockSpeed, knock);
    }
}

TEST_F(CrabTest, ARelaxedCrabOffItsPostReturnsAndTurnsBackToItsHeading) {
    struct SCase {
        CVector offset;
        int goal;
    };
    const SCase cases[] = {
        {CVector(2.0f, 0, 0), kGoalRelaxed},    {CVector(2.1f, 0, 0), kGoalReturnToPost},
        {CVector(0, 3.0f, 0), kGoalRelaxed},    {CVector(0, 3.1f, 0), kGoalReturnToPost},
        {CVector(-1.5f, 0, 1.2f), kGoalRelaxed},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.offset.x + 10.0f * k.offset.y + 100.0f * k.offset.z);
        CCrab* c = creature<CCrab>(at(20));
        c->guardDistance = 0.0f;  // no hero in sight
        c->ourPost = post(c->location.pos() + k.offset);
        c->goal = kGoalRelaxed;
        c->getDesiredGoal(kFrame);
        EXPECT_EQ(c->goal, k.goal);
    }
    // With postModeFlag set the crab stays where it is.
    CCrab* free = creature<CCrab>(at(20));
    free->guardDistance = 0.0f;
    free->ourPost = post(free->location.pos() + CVector(10, 0, 0));
    free->postModeFlag = 1;
    free->goal = kGoalRelaxed;
    free->getDesiredGoal(kFrame);
    EXPECT_EQ(free->goal, kGoalRelaxed);

    // Back at its post the crab turns to the heading it guards, by at most its turn rate a frame.
    CCrab* c = creature<CCrab>(at(20));
    c->guardDistance = 0.0f;
    c->ourPost = post(c->location.pos());
    const float home = c->homeHeading;
    c->setOrient(CVector(0, home + 1.0f, 0));
    c->goal = kGoalRelaxed;
    c->turnRate = 0.1f;
    c->buildAIControls(kFrame);
    EXPECT_NEAR(c->deltaHeading, -0.1f, 1e-5f);
    c->applyDeltaHeading();
    EXPECT_NEAR(c->orient.y, home + 0.9f, 1e-4f);
    c->setOrient(CVector(0, home + 0.05f, 0));
    c->turnRate = 0.1f;
    c->buildAIControls(kFrame);
    EXPECT_NEAR(c->deltaHeading, -0.05f, 1e-5f);
}

TEST_F(CrabTest, APatrollingCrabDropsThePatrolTheFrameItFindsItsVictim) {
    // A victim in sight (status 1) is attacked; one behind the walkway's
    // east wall, beyond the bite's reach, is known but unseen (status 2) and chased.
    struct SCase {
        float offset;
        int status, goal;
    };
    for (const SCase& k : {SCase{10.0f, 1, kGoalAttack}, SCase{21.0f, 2, kGoalChase}}) {
        SCOPED_TRACE(k.offset);
        CCrab* c = creature<CCrab>(at(k.offset));
        snprintf(c->patrolNamePattern, sizeof c->patrolNamePattern, "leg");
        c->goal = kGoalPatrol;
        c->desiredDestination = c->location.pos() + CVector(30, 0, 0);
        c->getDesiredGoal(0.0f);
        EXPECT_EQ(c->victimInfo.victimStatus, k.status);
        EXPECT_EQ(c->goal, k.goal);
    }
    CCrab* c;

    // Without a victim a rested patrol starts the next leg only once its pause is below 1.
    c = creature<CCrab>(at(20));
    c->guardDistance = 0.0f;
    snprintf(c->patrolNamePattern, sizeof c->patrolNamePattern, "leg");
    c->goal = kGoalRelaxed;
    c->aiTimers[kStandAmbientTimer] = 1.5f;
    c->getDesiredGoal(kFrame);
    EXPECT_EQ(c->goal, kGoalRelaxed);
    c->aiTimers[kStandAmbientTimer] = 0.5f;
    c->getDesiredGoal(kFrame);
    EXPECT_EQ(c->goal, kGoalPatrol);
    EXPECT_GE(c->desiredDestination.z, kUnsetPosition);
}

TEST_F(CrabTest, TheSonicStaggerEndsInDeath) {
    useRandomDraws(lowDraw);
    CCrab* c = creature<CCrab>(at(12));
    SDamageInfo sonic;
    sonic.damageType = kDamageSonic;
    sonic.amount = 10.0f;
    c->getHurt(sonic);
    ASSERT_EQ(c->motionState(), kCrabSonic);
    EXPECT_FLOAT_EQ(c->sonicTimer, 2.0f);
    for (int i = 0; i < 50; ++i) c->process(kFrame);
    EXPECT_GT(c->hitPoints, 0.0f);
    for (int i = 0; i < 15; ++i) c->process(kFrame);
    EXPECT_EQ(c->hitPoints, 0.0f);
    EXPECT_EQ(c->motionState(), kCrabDyingA);
}

// The demo level's terrace names two of its path cells CRAB1 and CRAB2, on
// the ground south of the walkway's ledge and its east wall. A crab with the pattern
// "CRAB?" and no victim (as the crabs' mission's script sets it) walks from
// one to the other, pausing at each: Relaxed on arrival for its pause of 3
// to 6 seconds, the next leg starting once less than 1 of it is left.
TEST_F(CrabTest, APatrollingCrabWalksTheTerracesRoundAndPausesAtEachPoint) {
    const CVector points[] = {CVector(64, 0, -3), CVector(76, 0, -3)};
    CCrab* c = creature<CCrab>(CVector(68, 0.5f, -3));
    snprintf(c->patrolNamePattern, sizeof c->patrolNamePattern, "CRAB?");
    c->buildPatrolList(c->pathQuery.getPathKey());
    ASSERT_EQ(c->patrolPoints[0], points[0]);
    ASSERT_EQ(c->patrolPoints[1], points[1]);
    c->scriptSetVictim(kScriptNoVictim);

    struct SStop {
        int point;         // the patrol point it arrived at
        float off;         // how far from it
        int arrived, left;  // frames
        float drift;       // how far it moved while it paused
    };
    std::vector<SStop> stops;
    int goal = c->goal;
    CVector pausedAt;
    for (int f = 0; f < 40 * 30 && stops.size() < 4; ++f) {
        c->process(kFrame);
        if (goal != kGoalRelaxed && c->goal == kGoalRelaxed && f > 0) {
            const CVector p = c->location.pos();
            const float d0 = (p - points[0]).length(), d1 = (p - points[1]).length();
            stops.push_back({d0 < d1 ? 0 : 1, std::min(d0, d1), f, -1, 0.0f});
            pausedAt = p;
        } else if (goal == kGoalRelaxed && c->goal == kGoalPatrol && !stops.empty()) {
            stops.back().left = f;
        }
        if (c->goal == kGoalRelaxed && !stops.empty() && stops.back().left < 0)
            stops.back().drift = std::max(stops.back().drift, (c->location.pos() - pausedAt).length());
        goal = c->goal;
    }
    ASSERT_GE(stops.size(), 3u) << "it walks at least three legs in 40 seconds";
    EXPECT_EQ(c->victimInfo.victim, nullptr);
    EXPECT_EQ(c->hitPoints, 100.0f);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SStop& s = stops[i];
        // Nearest first (CRAB1, 4 to the west), then back and forth.
        EXPECT_EQ(s.point, int(i % 2));
        EXPECT_LT(s.off, 3.0f);
        ASSERT_GE(s.left, 0) << "the pause ends";
        const float pause = float(s.left - s.arrived) * kFrame;
        EXPECT_GE(pause, 2.0f - kFrame);
        EXPECT_LE(pause, 5.0f + kFrame);
        EXPECT_LT(s.drift, 0.1f) << "it stands while it pauses";
    }
}
