// The parasite: the needle's life from its launch trace, the bounce
// shield's reversal and the turned needle striking another creature, the
// sonic stagger, the burning death and its one kill bonus, the knock-back in
// the air, the victim kept beyond the guard distance, flight only while
// hovering, the rag doll that rests on the floor with its position and
// takes a hit after it settled, the attack's reach and the evade point past
// the hero, the flight check's nearest contact and the evade's heights clear
// of the floor, the next attack after a needle that struck, and the rag
// doll's spheres in the motion debug view.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "anim/motion/motionctrl.h"
#include "anim/softbody/softbody.h"
#include "enemies/frame/creature.h"
#include "enemies/parasite/parasite.h"
#include "game/imports/gameimports.h"
#include "render/facade/mini3d.h"
#include "runtime/imports/runtimeimports.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/support/debug_view.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

namespace {

int lowDraw() { return 0; }       // every draw at the bottom of its range
int highDraw() { return 32767; }  // and at the top

int bonuses = 0;
int lastBonus = -1;

// A parasite whose rag doll has no dead state: its death can never start.
class CParasiteWithoutDeadList : public CParasite {
public:
    SSoftBsimValuesList* getSoftBodyValuesList(ESoftBodyState state) override {
        return state == kSoftBodyDead ? nullptr : CParasite::getSoftBodyValuesList(state);
    }
};

class ParasiteTest : public CreatureWorld {
protected:
    void SetUp() override {
        CreatureWorld::SetUp();
        if (HasFatalFailure()) return;
        bonuses = 0;
        lastBonus = -1;
        SGameImports record = gameImports();
        record.scoreAddEventBonus = [](int type) {
            ++bonuses;
            lastBonus = type;
        };
        setGameImports(record);
    }
    // A parasite in the air over the walkway, facing +x.
    template <class T = CParasite>
    T* parasite(float x, float y = 6.0f) {
        T* p = creature<T>(CVector(x, y, 4.0f), 1.5707963f);
        p->victimInfo.victim = hero;
        p->victimInfo.victimStatus = 1;
        return p;
    }
    static void playMotion(CCharacter* c, const char* motion) {
        c->model.skipToMotion(motion, 0.0f);
        c->model.setDesiredState(-1);
    }
    static SDamageInfo hit(int type, float amount, const CVector& direction = CVector(0, 0, 0)) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.attackId = SDamageInfo::getNextAttackId();
        d.attackVectorA = direction;
        return d;
    }
};

}  // namespace

TEST_F(ParasiteTest, TheNeedleLivesAsLongAsItsTraceToTheLevelSays) {
    useRandomDraws(lowDraw);  // speed 18, life 2.0
    // The terrace's east wall stands at x = 68, ten high.
    struct SCase {
        float secondsToWall;  // 0: aimed up into the open sky
        float life;
    };
    const SCase cases[] = {{1.2f, 1.7f}, {0.3f, 0.3f}, {0.0f, 2.0f}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.secondsToWall);
        CParasite* p = parasite(40.0f);
        const CVector tail = creatureBoneWorld(*p, CParasite::Tail_2Bone);
        if (k.secondsToWall > 0.0f) {
            const CVector at(68.0f - 18.0f * k.secondsToWall, 6.0f, 4.0f);
            p->warpTo(p->location.pos() + (at - tail), p->orient);
            p->attackVector = creatureBoneWorld(*p, CParasite::Tail_2Bone) + CVector(10, 0, 0);
        } else {
            p->attackVector = tail + CVector(0, 10, 0);
        }
        p->fireProjectile();
        EXPECT_TRUE(p->needleActive);
        EXPECT_NEAR(p->needleLife, k.life, 0.02f);
        EXPECT_NEAR(p->needleVelocity.length(), 18.0f, 1e-3f);
        EXPECT_FLOAT_EQ(p->needleCooldown, 3.0f);
        p->stopProcessing(EStopProcessingReason(0));
    }
    // Without a victim only the cooldown starts.
    CParasite* idle = parasite(40.0f);
    idle->victimInfo.victim = nullptr;
    idle->fireProjectile();
    EXPECT_FALSE(idle->needleActive);
    EXPECT_FLOAT_EQ(idle->needleCooldown, 3.0f);
}

TEST_F(ParasiteTest, TheBounceShieldTurnsTheNeedleBackOntoAnotherCreature) {
    for (bool shield : {false, true}) {
        SCOPED_TRACE(shield);
        hero->hitPoints = hero->maxHitPoints;
        hero->bounceTimer = shield ? 1.0f : 0.0f;
        hero->lastAttackId = 0;
        CParasite* p = parasite(44.0f);
        p->currentAttackId = SDamageInfo::getNextAttackId();
        p->needleActive = 1;
        p->needleLife = 1.0f;
        p->needlePosition = hero->boundsCentre;
        p->needleVelocity = CVector(-20, 0, 0);
        const float before = hero->hitPoints;
        EXPECT_EQ(p->checkForDamage(kParasiteHover, 99), !shield);
        if (!shield) {
            EXPECT_LT(hero->hitPoints, before);
            EXPECT_FALSE(p->needleActive);
            continue;
        }
        EXPECT_FLOAT_EQ(hero->hitPoints, before) << "the shielded hero takes nothing";
        EXPECT_TRUE(p->needleActive);
        EXPECT_TRUE(p->needleReflected);
        EXPECT_FLOAT_EQ(p->needleLife, 4.0f);
        EXPECT_FLOAT_EQ(p->needleVelocity.x, 20.0f);
        // Turned back, it passes the hero and strikes the next creature it meets.
        EXPECT_FALSE(p->checkForDamage(kParasiteHover, 99));
        CParasite* other = parasite(60.0f);
        p->needlePosition = other->boundsCentre;
        EXPECT_TRUE(p->checkForDamage(kParasiteHover, 99));
        EXPECT_LT(other->hitPoints, 20.0f);
        EXPECT_FALSE(p->needleActive);
    }
    hero->bounceTimer = 0.0f;
}

TEST_F(ParasiteTest, TheSonicStaggerTakesNoHealthAndKillsTwoToThreeSecondsLater) {
    CParasite* p = parasite(40.0f);
    SDamageInfo sonic = hit(kDamageSonic, 10.0f);
    p->getHurt(sonic);
    EXPECT_EQ(p->motionState(), kParasiteSonic);
    EXPECT_FLOAT_EQ(p->hitPoints, 20.0f);
    EXPECT_GE(p->sonicTimer, 2.0f);
    EXPECT_LE(p->sonicTimer, 3.0f);
    for (int f = 0; f < 15; ++f) p->process(kFrame);
    const float left = p->sonicTimer;
    SDamageInfo second = hit(kDamageSonic, 10.0f);
    p->getHurt(second);
    EXPECT_FLOAT_EQ(p->sonicTimer, left) << "a second sonic hit changes nothing";
    EXPECT_FLOAT_EQ(p->hitPoints, 20.0f);
    int frames = 15;
    while (frames < 120 && p->hitPoints > 0.0f) {
        p->process(kFrame);
        ++frames;
    }
    EXPECT_GE(frames * kFrame, 2.0f - kFrame);
    EXPECT_LE(frames * kFrame, 3.0f + 2 * kFrame);
    EXPECT_EQ(p->softBodyState, kSoftBodyDead) << "it dies as a rag doll";
    EXPECT_EQ(bonuses, 1);
}

TEST_F(ParasiteTest, BurningOneAndAHalfSecondsKillsItWithOneKillBonus) {
    CParasite* p = parasite(40.0f);
    p->onFire = 1;
    p->burnTime = 1.5f;
    p->process(kFrame);
    EXPECT_EQ(p->hitPoints, 0.0f);
    EXPECT_EQ(p->softBodyState, kSoftBodyDead);
    EXPECT_EQ(p->getDeadState(), 1) << "the rag doll falls";
    for (int f = 0; f < 5; ++f) p->process(kFrame);
    EXPECT_EQ(bonuses, 1);
    EXPECT_EQ(lastBonus, 0);
}

TEST_F(ParasiteTest, ADeathThatCannotEnterTheRagDollGivesItsKillBonusOnce) {
    auto* p = parasite<CParasiteWithoutDeadList>(40.0f);
    p->hitPoints = 0.0f;
    for (int f = 0; f < 10; ++f) p->process(kFrame);
    EXPECT_EQ(p->getDeadState(), 0) << "its death starts again each frame";
    EXPECT_EQ(bonuses, 1);
}

TEST_F(ParasiteTest, AHitKnocksItBackWithinItsSpeedUnlessTheFlightIsBlocked) {
    struct SCase {
        float x;
        bool moves;
    };
    // At 40 the knock-back's flight of a second stays short of the east
    // wall; at 66 the wall stands in the way.
    const SCase cases[] = {{40.0f, true}, {66.0f, false}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.x);
        CParasite* p = parasite(k.x);
        SDamageInfo d = hit(kDamageBullet, 5.0f, CVector(1, 0, 0));
        p->getHurt(d);
        EXPECT_EQ(p->motionState(), kParasiteHurt);
        const float speed = p->knockSpeed;
        EXPECT_GE(speed, 20.0f);
        EXPECT_LE(speed, 25.0f);
        EXPECT_NEAR(p->knockDirection.length(), speed, 1e-3f);
        const CVector before = p->location.pos();
        p->process(kFrame);
        EXPECT_NEAR(p->knockSpeed, speed - 60.0f * kFrame, 1e-4f);
        const float dx = p->location.x - before.x;
        if (k.moves) {
            EXPECT_GT(dx, 0.0f);
            EXPECT_LE(dx, 10.0f * p->airSpeedFactor * kFrame + 1e-4f) << "held to its speed along x";
        } else {
            EXPECT_FLOAT_EQ(dx, 0.0f);
        }
    }
}

TEST_F(ParasiteTest, BeyondTheGuardDistanceItKeepsItsVictimAndAChaserNeverFires) {
    CParasite* p = parasite(40.0f);
    place(120.0f, 0.0f);  // far beyond 64
    p->needleCooldown = 0.0f;
    p->goal = kGoalRelaxed;
    p->victimInfo.victimStatus = 2;  // heard, not seen
    p->victimInfo.victimDistance = 10.0f;
    p->processAI(kParasiteHover, kFrame);
    EXPECT_EQ(p->victimInfo.victim, hero);
    EXPECT_EQ(p->goal, kGoalChase);
    EXPECT_NE(p->motionState(), kParasiteNeedle);
    EXPECT_FALSE(p->needleActive);
}

TEST_F(ParasiteTest, ItFliesTowardItsPathOnlyWhileHovering) {
    for (bool hovering : {true, false}) {
        SCOPED_TRACE(hovering);
        CParasite* p = parasite(40.0f);
        if (!hovering) playMotion(p, "needle");
        p->goal = kGoalAttack;
        p->desiredDestination = p->location.pos() + CVector(8, 0, 0);
        p->pathQuery.next = p->location.pos() + CVector(4, 0, 0);
        const CVector before = p->location.pos();
        p->applyAirMovement(kFrame);
        const float dx = p->location.x - before.x;
        if (hovering) EXPECT_NEAR(dx, std::fmin(4.0f, 10.0f * p->airSpeedFactor) * kFrame, 1e-4f);
        else EXPECT_FLOAT_EQ(dx, 0.0f);
    }
}

TEST_F(ParasiteTest, TheSettledRagDollWakesUnderAnotherHit) {
    CParasite* p = parasite(45.0f, 4.0f);
    SDamageInfo kill = hit(kDamageBullet, 30.0f, CVector(0, 0, 1));
    p->getHurt(kill);
    EXPECT_EQ(p->softBodyState, kSoftBodyDead);
    EXPECT_EQ(bonuses, 1);
    int f = 0;
    while (f < 600 && !p->poolMe) {
        p->process(kFrame);
        ++f;
    }
    ASSERT_TRUE(p->poolMe) << "the corpse came to rest on the walkway";
    EXPECT_EQ(p->softBodyState, kSoftBodyDeadAtRest);
    SDamageInfo again = hit(kDamageBullet, 5.0f, CVector(0, 1, 0));
    p->getHurt(again);
    EXPECT_EQ(p->softBodyState, kSoftBodyDead) << "the hit wakes the rag doll";
    EXPECT_EQ(bonuses, 1);
}

// Shot dead above the walkway's platform (its top at y 2), it falls onto
// the platform, and its position lies there too, at the body's lowest
// point, not its root's height under the floor; a second shot while it
// falls starts its pose again where the body is.
TEST_F(ParasiteTest, ShotDeadItsRagDollAndItsPositionRestOnThePlatform) {
    CParasite* p = parasite(40.0f, 6.0f);
    SDamageInfo kill = hit(kDamageBullet, 30.0f, CVector(0, 0, 1));
    p->getHurt(kill);
    ASSERT_EQ(p->softBodyState, kSoftBodyDead);
    const CSoftBsimList& body = *p->softBody;
    for (int f = 0; f < 600 && !p->poolMe; ++f) {
        p->process(kFrame);
        ASSERT_TRUE(std::isfinite(p->location.x) && std::isfinite(p->location.y)) << f;
        if (f == 8) {
            const CVector root = p->location.pos() + body.bones[0].joint.pos;
            SDamageInfo again = hit(kDamageBullet, 5.0f, CVector(1, 0, 0));
            again.attackVectorB = CVector(0, 0, 1);
            p->getHurt(again);
            ASSERT_EQ(p->softBodyState, kSoftBodyDead);
            EXPECT_LT((p->location.pos() + body.bones[0].joint.pos - root).length(), 1e-3f);
        }
    }
    ASSERT_TRUE(p->poolMe) << "the corpse came to rest";
    EXPECT_EQ(p->softBodyState, kSoftBodyDeadAtRest);
    float lowest = FLT_MAX;
    for (int i = 0; i < body.spheres.count(); ++i) {
        const CSBSCollision& s = body.spheres.spheres[i];
        lowest = std::fmin(lowest, p->location.y + s.point->pos.y - s.bone->contactRadius);
    }
    EXPECT_NEAR(lowest, 2.0f, 0.1f) << "the body lies on the platform";
    EXPECT_NEAR(p->location.y, lowest, 0.05f) << "and so does its position";
}

TEST_F(ParasiteTest, ItFiresOnlyWithinEighteenUnitsAndThenFliesPastTheHero) {
    place(45.0f, 2.0f);  // on the walkway's platform
    struct SCase {
        float distance;
        bool fires;
    };
    const SCase cases[] = {{17.5f, true}, {18.5f, false}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.distance);
        CParasite* p = creature<CParasite>(at(k.distance, 3.0f), -1.5707963f);  // east of him, facing him
        p->goal = kGoalAttack;
        p->needleCooldown = 0.0f;
        seeHero(p, hero, k.distance);
        EXPECT_EQ(p->tryToAttack(), k.fires);
        EXPECT_EQ(takeButton(p->controls, 0), k.fires);
    }
    // After the needle the next goal choice with him in sight sends it to
    // the mirror of its x through his, at his z; closer than 6 it goes 10
    // past him. The height drawn is the highest, clear of the platform.
    useRandomDraws(highDraw);
    const struct {
        float dx;
        float evadeX;
    } evades[] = {{8.0f, 37.0f}, {-3.0f, 55.0f}};
    for (const auto& k : evades) {
        SCOPED_TRACE(k.dx);
        CParasite* p = creature<CParasite>(at(k.dx, 3.0f, -2.0f), k.dx > 0.0f ? -1.5707963f : 1.5707963f);
        p->goal = kGoalAttack;
        p->evadePending = 1;
        seeHero(p, hero, std::fabs(k.dx));
        p->getDesiredGoal(kFrame);
        ASSERT_EQ(p->goal, kGoalEvading);
        EXPECT_TRUE(creatureIsUnset(p->desiredDestination));
        ASSERT_TRUE(p->tryToEvade());
        EXPECT_FALSE(p->evadePending);
        EXPECT_FLOAT_EQ(p->desiredDestination.x, k.evadeX);
        EXPECT_FLOAT_EQ(p->desiredDestination.z, hero->location.z);
        EXPECT_NEAR(p->desiredDestination.y, p->location.y + 10.0f, 1e-3f) << "nothing above it";
    }
}

// A fifth of the way up a range of heights: a low point, which lay inside the
// walkway's platform while the evade's range began under the floor it met.
int lowFifthDraw() { return 6553; }

TEST_F(ParasiteTest, TheFlightCheckMeetsThePlatformsTopAndTheEvadeStaysAboveIt) {
    place(45.0f, 2.0f);  // on the walkway's platform, whose top is at y 2
    CParasite* p = creature<CParasite>(at(5.0f, 4.0f), -1.5707963f);
    const CVector own = p->location.pos();
    // Straight down: the nearest contact is the platform's top under it, not
    // the ground beneath the platform.
    CVector h(0, 0, 0);
    EXPECT_FALSE(okToFlyHere(p, own, own - CVector(0, 10.0f, 0), p->radius + 0.5f, h));
    EXPECT_NEAR(h.y, 2.0f, 1e-3f);
    EXPECT_NEAR(h.x, own.x, 1e-3f);
    // The evade after an attack: its heights run from its radius and a margin
    // above the platform's top to 10 above it, so a low draw is a point
    // clear of the platform, and the flight there is granted.
    useRandomDraws(lowFifthDraw);
    p->goal = kGoalAttack;
    p->evadePending = 1;
    seeHero(p, hero, 5.0f);
    p->getDesiredGoal(kFrame);
    ASSERT_EQ(p->goal, kGoalEvading);
    ASSERT_TRUE(p->tryToEvade());
    const CVector& e = p->desiredDestination;
    EXPECT_FLOAT_EQ(e.x, 35.0f) << "closer than 6 to him: 10 past him";
    const float lowest = 2.0f + p->radius + 0.2f, highest = own.y + 10.0f;
    EXPECT_NEAR(e.y, lowest + (highest - lowest) * 0.2f, 0.01f);
    EXPECT_GT(e.y - (p->radius + 0.5f), 2.0f) << "clear of the platform";
}

TEST_F(ParasiteTest, ANeedleThatStrikesEndsItsFlightAndTheNextAttackWaitsOnlyForTheCooldown) {
    place(45.0f, 2.0f);
    CParasite* p = creature<CParasite>(at(10.0f, 3.0f), -1.5707963f);
    seeHero(p, hero, 10.0f);
    p->attackVector = hero->boundsCentre;
    p->fireProjectile();
    ASSERT_TRUE(p->needleActive);
    p->needlePosition = hero->boundsCentre;
    EXPECT_TRUE(p->checkForDamage(kParasiteHover, 99));
    EXPECT_FALSE(p->needleActive);
    EXPECT_FLOAT_EQ(p->needleLife, 0.0f);
    EXPECT_FALSE(p->tryToAttack()) << "the cooldown runs";
    p->needleCooldown = 0.0f;
    EXPECT_TRUE(p->tryToAttack());
}

TEST_F(ParasiteTest, TheMotionDebugViewDrawsTheRagDollsSpheresInBlue) {
    CParasite* p = parasite(45.0f);
    SDamageInfo kill = hit(kDamageBullet, 30.0f, CVector(0, 0, 1));
    p->getHurt(kill);
    for (int f = 0; f < 5; ++f) p->process(kFrame);
    ASSERT_EQ(p->softBodyState, kSoftBodyDead);
    const CSBSCollisionList& spheres = p->softBody->spheres;
    ASSERT_GT(spheres.count(), 0);
    CScopedDebugView view(p->location.pos());
    const u32 colour = CMini3D::constantColorARGB;
    struct SCase {
        int flag, shadowPass;
        bool drawn;
    };
    for (const SCase& k : {SCase{0, 0, false}, SCase{1, 1, false}, SCase{1, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "flag " << k.flag << ", shadow pass " << k.shadowPass);
        drawnShapes().clear();
        motionDebugFlag = k.flag;
        gSet->shadowRenderMode = k.shadowPass;
        EXPECT_TRUE(p->render());
        EXPECT_EQ(CMini3D::constantColorARGB, colour) << "the colour is put back";
        if (!k.drawn) {
            EXPECT_TRUE(drawnShapes().empty());
            continue;
        }
        ASSERT_EQ(int(drawnShapes().size()), spheres.count());
        for (int i = 0; i < spheres.count(); ++i) {
            const SDrawnShape& s = drawnShapes()[size_t(i)];
            const CVector want = p->location.pos() + spheres.spheres[i].point->pos;
            EXPECT_EQ(s.colour, 0xFF0000FFu);
            EXPECT_NEAR(s.reach, spheres.spheres[i].bone->contactRadius, 1e-4f);
            EXPECT_NEAR((s.centre - want).length(), 0.0f, 1e-3f) << "sphere " << i;
        }
    }
}
