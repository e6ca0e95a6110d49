// The crawler: the swipe's reach, the breath a landed swipe earns and its
// first harmless 0.4 s, the sonic stagger, its death's turn, the hold order
// and its model drawn at 0.75 of its size.
#include <gtest/gtest.h>

#include "effects/particles/particles.h"
#include "enemies/crawler/crawler.h"
#include "enemies/frame/creature.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"

namespace {

int highDraw() { return 32767; }  // iRand(a, b) gives b

class CrawlerTest : public CreatureWorld {
protected:
    static void playMotion(CCharacter* c, const char* motion, float frame = 0.0f) {
        c->model.skipToMotion(motion, frame);
        c->model.setDesiredState(-1);
    }
};

}  // namespace

TEST_F(CrawlerTest, ItSwipesWithinEightAndBreathesFireOnlyAfterALandedSwipe) {
    struct SCase {
        float distance;
        bool ready;
        int button;  // -1 nothing; 8 a swipe (8 or 10, by the coin)
    };
    const SCase cases[] = {
        {8.0f, false, 8}, {8.01f, false, -1}, {8.01f, true, -1}, {12.0f, false, -1},
        {11.99f, true, -1}, {12.0f, true, 9}, {16.0f, true, 9},  {16.01f, true, -1},
    };
    CCrawler* c = creature<CCrawler>(at(8));
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.distance);
        SCOPED_TRACE(k.ready);
        seeHero(c, hero, k.distance);
        c->breathReady = k.ready;
        c->controls.reset();
        const int before = c->currentAttackId;
        EXPECT_EQ(c->tryToAttack(), k.button >= 0);
        const bool swipe = c->controls.buttons[8].state == 1 || c->controls.buttons[10].state == 1;
        EXPECT_EQ(swipe, k.button == 8);
        EXPECT_EQ(c->controls.buttons[9].state == 1, k.button == 9);
        if (k.button >= 0) {
            EXPECT_NE(c->currentAttackId, before);
            EXPECT_GE(c->aiTimers[kEvadeTimer], 1.5f * c->evasiveness);
            EXPECT_LE(c->aiTimers[kEvadeTimer], 2.0f * c->evasiveness);
        }
    }
}

TEST_F(CrawlerTest, ALandedSwipeEarnsOneBreathWhoseFirstFourTenthsHurtNothing) {
    // East of the terrace's wall, facing east.
    CStandInHero* target = standInHero(owned, at(21.5f));
    CCrawler* c = creature<CCrawler>(at(18.5f), 1.5707963f);
    playMotion(c, "swipe_a");
    for (int f = 0; f < 23 && !c->breathReady; ++f) c->process(kFrame);
    ASSERT_EQ(c->breathReady, 1) << "the swipe landed";
    ASSERT_FALSE(target->ids.empty());
    EXPECT_EQ(target->types.front(), int(kDamageMelee));

    // The breath: the flames start at zone 1 (frame 6), the sweep (11 ahead)
    // hurts from 0.4 s later until zone 3 (frame 30). The hero steps back
    // into its reach.
    target->ids.clear();
    target->warpTo(at(25.5f), target->orient);
    target->removeFromBsp();
    target->insertIntoBsp();
    playMotion(c, "breath");
    int started = -1, firstHit = -1;
    for (int f = 1; f <= 40; ++f) {
        c->process(kFrame);
        if (started < 0 && !c->breathReady) started = f;
        if (firstHit < 0 && !target->ids.empty()) firstHit = f;
    }
    ASSERT_GE(started, 0);
    ASSERT_GE(firstHit, 0);
    EXPECT_GE(float(firstHit - started) * kFrame, 0.4f - 1e-4f);
    EXPECT_LE(firstHit - started, 14);
    EXPECT_EQ(c->breathReady, 0) << "one landed swipe, one breath";
}

TEST_F(CrawlerTest, KilledMidBreathItsFlamesAreKilled) {
    CCrawler* c = creature<CCrawler>(at(12));
    playMotion(c, "breath", 8.0f);
    c->handleFireAttack(kCrawlerBreath);
    ASSERT_NE(c->breathEffect, 0u);
    ASSERT_TRUE(isEffectActive(c->breathEffect));
    SDamageInfo d;
    d.damageType = kDamageBullet;
    d.amount = 500.0f;
    c->getHurt(d);
    const int s = c->motionState();
    EXPECT_TRUE(s == kCrawlerDyingA || s == kCrawlerDyingB || s == kCrawlerDyingC) << s;
    // Killed, the flames emit no more (the particles in flight die out while it falls).
    EXPECT_EQ(getEffectState(c->breathEffect), 1);
}

TEST_F(CrawlerTest, SonicWhileStaggeringKeepsTheCountAndDyingTheThirdWayStillTurns) {
    CCrawler* c = creature<CCrawler>(at(12));
    SDamageInfo sonic;
    sonic.damageType = kDamageSonic;
    sonic.amount = 10.0f;
    c->getHurt(sonic);
    ASSERT_EQ(c->motionState(), kCrawlerSonic);
    c->sonicTimer = 1.0f;
    c->getHurt(sonic);
    EXPECT_FLOAT_EQ(c->sonicTimer, 1.0f);
    EXPECT_FLOAT_EQ(c->hitPoints, 200.0f);

    useRandomDraws(highDraw);
    CCrawler* d = creature<CCrawler>(at(-12), 1.5707963f);  // facing +x
    SDamageInfo kill;
    kill.damageType = kDamageBullet;
    kill.amount = 500.0f;
    d->getHurt(kill);
    EXPECT_EQ(d->motionState(), kCrawlerDyingC);
    EXPECT_FLOAT_EQ(d->deathSpot.x, d->location.x + 5.0f);
    EXPECT_NE(d->deltaHeading, 0.0f) << "the third death turns toward deathSpot too";
    // Dying, sonic is ignored.
    d->getHurt(sonic);
    EXPECT_EQ(d->motionState(), kCrawlerDyingC);
}

TEST_F(CrawlerTest, AHoldOrderKeepsItWhereItStandsWhateverItsGoal) {
    for (int goal : {int(kGoalChase), int(kGoalAttack), int(kGoalRelaxed), int(kGoalFallBack)}) {
        SCOPED_TRACE(goal);
        CCrawler* c = creature<CCrawler>(at(30));
        c->holdPosFlag = 1;
        seeHero(c, hero, 30.0f);
        c->goal = EGoal(goal);
        c->desiredDestination = CVector(kUnsetPosition, 0, 0);
        c->getDesiredDestination(kFrame);
        EXPECT_EQ(c->desiredDestination, c->location.pos());
        EXPECT_GE(c->aiTimers[kUnresetTimer], 30.0f);
        EXPECT_LE(c->aiTimers[kUnresetTimer], 60.0f);
    }
    // Without the order a chasing crawler heads for the hero's floor.
    CCrawler* c = creature<CCrawler>(at(30));
    seeHero(c, hero, 30.0f);
    c->goal = kGoalChase;
    c->getDesiredDestination(kFrame);
    EXPECT_FLOAT_EQ(c->desiredDestination.x, hero->location.x);
}

TEST_F(CrawlerTest, ItsModelIsPosedAtThreeQuartersAndItsCapsuleIsNot) {
    CCrawler* c = creature<CCrawler>(at(12));
    c->process(kFrame);
    const SPoseBone& root = c->model.getOneBonePose(0);
    EXPECT_FLOAT_EQ(root.scale.x, 0.75f);
    EXPECT_FLOAT_EQ(root.scale.y, 0.75f);
    EXPECT_FLOAT_EQ(root.scale.z, 0.75f);
    EXPECT_NEAR(root.origin.y, 0.75f * 2.4f, 1e-4f) << "the root stands at 0.75 of its authored 2.4";
    EXPECT_FLOAT_EQ(c->radius, 2.5f);
    EXPECT_FLOAT_EQ(c->height, 5.1f);
}

TEST_F(CrawlerTest, SettledOnTheHeroesFloorItStillFindsTheLineClear) {
    // As the capsule step leaves it, a hair into the floor the hero stands on.
    CCrawler* c = creature<CCrawler>(at(6));
    c->warpTo(at(6, -0.005f), c->orient);
    seeHero(c, hero, 6.0f);
    c->controls.reset();
    EXPECT_TRUE(c->tryToAttack());
    EXPECT_FALSE(creatureAttackLineClear(*c, hero->location.pos())) << "at the feet the sweep meets the floor";
}
