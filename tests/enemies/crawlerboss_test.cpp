// The crawler boss: the rock's speed by health and its flight time, one
// throw per wind-up, the weak spot at its hip, the slams facing the four
// points in turn, the trails of its slam and wind-up, the rubble that only
// placed rocks drop, its archive (and
// the two bosses' blocks as the mission writer writes them) and its model
// drawn at twice its size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "enemies/crawlerboss/crawlerboss.h"
#include "enemies/frame/creature.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/objects/written_block.h"

namespace {

class CrawlerBossTest : public CreatureWorld {
protected:
    CCrawlerBoss* boss(const CVector& where) { return creature<CCrawlerBoss>(where, 1.5707963f); }
    static void playMotion(CCharacter* c, const char* motion) {
        c->model.skipToMotion(motion, 0.0f);
        c->model.setDesiredState(-1);
    }
    // A rock wound up at the hand, the hero its victim.
    void windUp(CCrawlerBoss* b) {
        seeHero(b, hero, (hero->location.pos() - b->location.pos()).length());
        b->projectileCharging = 1;
    }
};

}  // namespace

TEST_F(CrawlerBossTest, TheRockFliesFasterAsItsHealthFalls) {
    struct SCase {
        float health, factor;
    };
    const SCase cases[] = {{1.0f, 1.0f}, {0.75f, 1.0f}, {0.7499f, 1.25f}, {0.5f, 1.25f},
                           {0.25f, 1.5f}, {0.2499f, 1.75f}, {0.01f, 1.75f}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.health);
        CCrawlerBoss* b = boss(at(-20));
        b->hitPoints = k.health * b->maxHitPoints;
        EXPECT_FLOAT_EQ(b->healthFactor(), k.factor);
        windUp(b);
        b->fireProjectile();
        ASSERT_EQ(b->projectileActive, 1);
        const float speed = b->projectileVelocity.length() / k.factor;
        EXPECT_GE(speed, 30.0f - 1e-3f);
        EXPECT_LE(speed, 35.0f + 1e-3f);
    }
}

TEST_F(CrawlerBossTest, EachWindUpThrowsItsRockOnce) {
    CCrawlerBoss* b = boss(at(-20));
    windUp(b);
    b->throwDelay = 0.0f;
    b->chargeDelay = 1.0f;
    b->handleOverheadAttack(kCrawlerBossThrowHold);
    ASSERT_EQ(b->projectileActive, 1);
    EXPECT_EQ(b->projectileCharging, 0);
    const int sound = b->projectileSfx;
    // In flight; later frames of the throw states and the release's own signal find no rock held.
    b->projectilePosition += CVector(3, 0, 0);
    const CVector flying = b->projectilePosition;
    b->handleOverheadAttack(kCrawlerBossThrowHold);
    b->fireProjectile();
    EXPECT_EQ(b->projectilePosition, flying);
    EXPECT_EQ(b->projectileSfx, sound);
    // Without a victim nothing is thrown.
    CCrawlerBoss* lone = boss(at(-20));
    lone->projectileCharging = 1;
    lone->fireProjectile();
    EXPECT_EQ(lone->projectileActive, 0);
}

TEST_F(CrawlerBossTest, TheRockFliesToTheFloorItIsAimedAtElseUnderASecond) {
    // High above the walkway, aimed straight down: the floor is more than a second away.
    CCrawlerBoss* b = boss(at(-20, 60.0f));
    windUp(b);
    const CVector hand = b->projectilePosition = creatureBoneWorld(*b, CCrawlerBoss::R_Arm_Fore_Hand_Finger1_UpperBone);
    hero->boundsCentre = hand - CVector(0, 100.0f, 0);
    b->fireProjectile();
    const float fall = hand.y - hero->getFloorHeight();
    const float speed = b->projectileVelocity.length();
    EXPECT_GT(b->projectileLife, 1.0f);
    EXPECT_NEAR(b->projectileLife * speed, fall, 1.5f);
    // Aimed at the open sky: 0.75 to 1 s.
    CCrawlerBoss* c = boss(at(-20));
    windUp(c);
    hero->boundsCentre = c->location.pos() + CVector(0, 500.0f, 0);
    c->fireProjectile();
    EXPECT_GE(c->projectileLife, 0.75f);
    EXPECT_LE(c->projectileLife, 1.0f);
}

TEST_F(CrawlerBossTest, AHitWithinEightOfTheHipIsFullElsewhereHalfSonicAHundredFirst) {
    struct SCase {
        CVector offset;
        int type;
        float taken;
    };
    const SCase cases[] = {
        {CVector(8, 8, 8), kDamageBullet, 20.0f},     {CVector(-8, -8, -8), kDamageBullet, 20.0f},
        {CVector(8.01f, 0, 0), kDamageBullet, 10.0f}, {CVector(0, 0, -8.01f), kDamageBullet, 10.0f},
        {CVector(0, 0, 0), kDamageSonic, 100.0f},     {CVector(0, 9, 0), kDamageSonic, 50.0f},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.offset.x + 10 * k.offset.y + 100 * k.offset.z + 1000 * k.type);
        CCrawlerBoss* b = boss(at(-20));
        SDamageInfo d;
        d.damageType = k.type;
        d.amount = 20.0f;
        d.hitPoint = b->hipPoint + k.offset;
        b->getHurt(d);
        EXPECT_FLOAT_EQ(900.0f - b->hitPoints, k.taken);
        EXPECT_FLOAT_EQ(b->hurtFlashTime, 0.4f);
    }
    // A killing hit while the hero is dead leaves 5.
    CCrawlerBoss* b = boss(at(-20));
    b->hitPoints = 30.0f;
    hero->hitPoints = 0.0f;
    SDamageInfo d;
    d.damageType = kDamageBullet;
    d.amount = 100.0f;
    d.hitPoint = b->hipPoint;
    b->getHurt(d);
    EXPECT_FLOAT_EQ(b->hitPoints, 5.0f);
    hero->hitPoints = 100.0f;
}

TEST_F(CrawlerBossTest, TheSlamsFaceTheFourPointsInTurnAndKeepTheThrowsAttackId) {
    CCrawlerBoss* b = boss(at(-20));
    seeHero(b, hero, 20.0f);
    const int throwId = b->currentAttackId = SDamageInfo::getNextAttackId();
    const int expected[] = {0, 1, 2, 3, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        b->slamReady = 1;
        ASSERT_EQ(b->slamPointIndex, expected[i]);
        const CVector point = b->slamPoints[b->slamPointIndex];
        const CVector d = point - b->location.pos();
        b->setOrient(CVector(0, std::atan2(d.x, d.z), 0));
        b->controls.reset();
        ASSERT_TRUE(b->tryToAttack());
        EXPECT_EQ(b->controls.buttons[13].state, 1);
        EXPECT_EQ(b->slamReady, 0);
        EXPECT_GE(b->slamTimer, 2.5f);
        EXPECT_LE(b->slamTimer, 4.5f);
        EXPECT_EQ(b->currentAttackId, throwId);
    }
    EXPECT_EQ(b->slamPointIndex, 1) << "the fifth slam faced the first point";
    // Not facing the next point, no slam.
    b->slamReady = 1;
    b->setOrient(CVector(0, b->orient.y + 1.0f, 0));
    b->controls.reset();
    b->tryToAttack();
    EXPECT_EQ(b->controls.buttons[13].state, 0);
}

TEST_F(CrawlerBossTest, OnlyRocksWithAPlaceReadDropAtASlam) {
    // Each rock's drop point and speed are drawn: the middle draw keeps every
    // rock over the walkway, whatever the generator did before this test.
    useRandomDraws([] { return 16384; });
    CCrawlerBoss* b = boss(at(-20));
    b->createRocks(1);
    b->createRocks(2);
    for (const SRock& r : b->rockList) EXPECT_EQ(r.active, 0) << "a rock never placed stays out of play";

    CCrawlerBoss* c = boss(at(-20));
    for (int i = 0; i < CCrawlerBoss::kRocks; ++i) {
        c->rockList[i].startPos = c->location.pos() + CVector(float(4 * i), 12.0f, 0);
        c->rockList[i].placed = 1;
    }
    c->createRocks(1);
    c->createRocks(2);
    for (int i = 0; i < CCrawlerBoss::kRocks; ++i) {
        SCOPED_TRACE(i);
        const SRock& r = c->rockList[i];
        EXPECT_EQ(r.active, 1);
        EXPECT_LE(std::fabs(r.position.x - r.startPos.x), 5.0f);
        EXPECT_GE(-r.velocity.y, 25.0f);
        EXPECT_LE(-r.velocity.y, 30.0f);
        EXPECT_LT(r.life, 1.0f) << "it falls to the floor 12 below";
    }
}

TEST_F(CrawlerBossTest, TheRocksPlacesAreArchivedFromVersionTwoOn) {
    struct SVersionGuard {
        int saved = CCrawlerBoss::fileVersion;
        ~SVersionGuard() { CCrawlerBoss::fileVersion = saved; }
    } guard;
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        CCrawlerBoss::fileVersion = version;
        CCrawlerBoss written;
        snprintf(written.name, sizeof written.name, "brute");
        for (int i = 0; i < CCrawlerBoss::kRocks; ++i) written.rockList[i].startPos = CVector(float(i), 20.0f, 4.0f);
        COutStreamMemory out;
        written.save(out);
        const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
        EXPECT_EQ(text.find("rockList[2].startPos") != std::string::npos, version >= 2);
        CCrawlerBoss read;
        CInStreamMemory in(out.getBuffer(), int(out.getHighWater()));
        read.load(in);
        EXPECT_EQ(read.rockList[2].placed, version >= 2 ? 1 : 0);
        EXPECT_FLOAT_EQ(read.rockList[2].startPos.x, version >= 2 ? 2.0f : 0.0f);
    }
}

TEST_F(CrawlerBossTest, ItsModelIsPosedAtTwiceItsSize) {
    CCrawlerBoss* b = boss(at(-20));
    b->process(kFrame);
    const SPoseBone& root = b->model.getOneBonePose(0);
    EXPECT_FLOAT_EQ(root.scale.y, 2.0f);
    EXPECT_NEAR(root.origin.y, 2.0f * 1.2f, 1e-4f);
    EXPECT_FLOAT_EQ(b->radius, 2.0f);
    EXPECT_FLOAT_EQ(b->height, 4.5f);
}

TEST_F(CrawlerBossTest, TheMissionWriterWritesBothBossesBlocksWithTheRocksAndTheMotionState) {
    const std::string queen = objtest::writtenActorBlock(
        "mission arena\nset demo\nactor CCrabBoss \"queen\"\n  location 70 3.5 4\n");
    EXPECT_NE(queen.find("// motion state"), std::string::npos) << queen;
    const std::string brute = objtest::writtenActorBlock(
        "mission arena\nset demo\n"
        "actor CCrawlerBoss \"brute\"\n"
        "  location 59 3.5 4\n"
        "  property \"rockList[0].startPos\" 40,14,4\n"
        "  property \"rockList[1].startPos\" 45,14,4\n"
        "  property \"rockList[2].startPos\" 50,14,4\n");
    for (const char* line : {"40,14,4    // rockList[0].startPos", "45,14,4    // rockList[1].startPos",
                             "50,14,4    // rockList[2].startPos"})
        EXPECT_NE(brute.find(line), std::string::npos) << line;

    // Read back, the rocks stand placed where the mission put them.
    CCrawlerBoss read;
    CInStreamMemory in(brute.data(), int(brute.size()));
    read.load(in);
    EXPECT_STREQ(read.name, "brute");
    for (int i = 0; i < CCrawlerBoss::kRocks; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.rockList[i].placed, 1);
        EXPECT_FLOAT_EQ(read.rockList[i].startPos.x, 40.0f + 5.0f * float(i));
        EXPECT_FLOAT_EQ(read.rockList[i].startPos.y, 14.0f);
    }
}

TEST_F(CrawlerBossTest, TheSlamTrailsTheLegsAndTheWindUpTheArmEachClearedOnceItEnds) {
    CCrawlerBoss* b = boss(at(-20));
    playMotion(b, "slam");
    for (int f = 0; f < 5; ++f) b->processBlurStrips(kFrame);
    for (const CMotionBlurStrip* leg : {&b->legBlurRight, &b->legBlurLeft}) {
        EXPECT_EQ(leg->count, 10) << "an edge a frame";
        // The newest edge's near end faded one frame at 800 a second, the oldest four more.
        EXPECT_NEAR(leg->verts[8].alpha, 0.5f * 255.0f - 800.0f * kFrame, 1e-3f);
        EXPECT_EQ(leg->verts[9].alpha, 0.0f);
        EXPECT_LT(leg->verts[0].alpha, leg->verts[8].alpha);
    }
    EXPECT_EQ(b->armBlur.count, 0);

    // The wind-up feeds the arm's trail; the legs' trails are reset with their colour and fade.
    playMotion(b, "windup");
    b->processBlurStrips(kFrame);
    EXPECT_EQ(b->legBlurRight.count, 0);
    EXPECT_EQ(b->legBlurLeft.count, 0);
    EXPECT_EQ(b->legBlurRight.colour, 0x00E1C58Eu);
    EXPECT_FLOAT_EQ(b->legBlurRight.fadeRate, 800.0f);
    EXPECT_EQ(b->armBlur.count, 2);
    EXPECT_NEAR(b->armBlur.verts[0].alpha, 0.5f * 255.0f - 500.0f * kFrame, 1e-3f);

    playMotion(b, "standdefault");
    b->processBlurStrips(kFrame);
    EXPECT_EQ(b->armBlur.count, 0);
    EXPECT_EQ(b->armBlur.colour, 0x00833235u);
    EXPECT_FLOAT_EQ(b->armBlur.fadeRate, 500.0f);
}
