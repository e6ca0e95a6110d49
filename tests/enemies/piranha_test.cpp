// The piranha: the rush and the bite, the run off after every bite, the door
// bump that sends it home, hurt with knock-back on every hit, the sonic
// stagger, burning and its three deaths.
#include <gtest/gtest.h>

#include "enemies/frame/creature.h"
#include "enemies/piranha/piranha.h"
#include "objects/door/door.h"
#include "render/facade/mini3d.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"

namespace {

// A quarter turn: a creature with this heading looks toward +x, and one with its negative toward
// -x.
constexpr float kFacingPlusX = 1.5707963f;

// The score hook set in countBonuses is a lambda without captures, so its tally has to live at
// file scope.
int bonuses = 0;
int lastBonus = -1;

// Catches fire by setting the two flags alone. The override does not call the base version and
// ignores the float, so a fire hit in these tests brings no more burning set-up than this.
class CFirePiranha : public CPiranha {
public:
    void setOnFireByBone(float) override {
        onFire = 1;
        burning = 1;
    }
};

// A closed door that is solid in its box.
class CTestDoor : public CDoor {
public:
    // The bounding box alone answers the query, so a box has to be set on the door before
    // something runs into it.
    bool collideWithMe(CCollisionInfo& q) override { return collideWithMyBoundingBox(q); }
};

class PiranhaTest : public CreatureWorld {
protected:
    // The desired state is overwritten with -1 after the skip, so that a state asked for earlier
    // does not stand against the motion just chosen.
    static void playMotion(CPiranha* p, const char* motion, float frame = 0.0f) {
        p->model.skipToMotion(motion, frame);
        p->model.setDesiredState(-1);
    }
    static SDamageInfo hit(int type, float amount) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
    // Works on a copy of the game's hooks and changes one of them, so the others go on as before.
    // It has to run before the kill whose score is counted.
    void countBonuses() {
        SGameImports record = gameImports();
        bonuses = 0;
        lastBonus = -1;
        record.scoreAddEventBonus = [](int type) {
            ++bonuses;
            lastBonus = type;
        };
        setGameImports(record);
    }
};

}  // namespace

TEST_F(PiranhaTest, AFoundHeroFortyAwayIsAttackedAtOnceAndWalkedToBeforeTheBite) {
    // On the open ground north of the walkway's boxes, where nothing stands between them.
    hero->warpTo(CVector(75.0f, 0.0f, -10.0f), hero->orient);
    CPiranha* p = creature<CPiranha>(CVector(35.0f, 0.0f, -10.0f), kFacingPlusX);
    seeHero(p, hero, 40.0f);
    // Starting from relaxed, the attack goal below can come only from the single getDesiredGoal
    // call.
    p->goal = kGoalRelaxed;
    p->getDesiredGoal(0.0f);
    EXPECT_EQ(p->goal, kGoalAttack);
    EXPECT_FALSE(p->tryToAttack()) << "beyond 15 it only closes in";
    p->processAI(kPiranhaStand, 0.0f);
    EXPECT_NEAR(p->desiredDestination.x, hero->location.x, 0.01f);
    // The height aimed at is the floor under the hero, not his own y, so a hero in the air would
    // still be walked to along the ground.
    EXPECT_NEAR(p->desiredDestination.y, hero->getFloorHeight(), 0.01f);
}

TEST_F(PiranhaTest, ItBitesFifteenAheadButNeverAHeroBelowIt) {
    struct SCase {
        // The second number is how far the piranha is raised above the hero. Fifteen itself still
        // counts as in reach, 15.1 does not, and the third case is near enough but fails on
        // height.
        float distance, below;
        bool bites;
    };
    const SCase cases[] = {{15.0f, 0.0f, true}, {15.1f, 0.0f, false}, {8.0f, 1.5f, false}};
    const CVector ground(60.0f, 0.0f, -10.0f);  // open ground north of the walkway's boxes
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.distance);
        SCOPED_TRACE(c.below);
        hero->warpTo(ground, hero->orient);
        CPiranha* p = creature<CPiranha>(ground + CVector(-c.distance, 0, 0), kFacingPlusX);
        // Lifts the piranha rather than lowering the hero: with 8 and 1.5 it hangs at x 52, y 1.5
        // while he stays on the ground at y 0.
        p->warpTo(ground + CVector(-c.distance, c.below, 0), p->orient);
        seeHero(p, hero, c.distance);
        const int before = p->currentAttackId;
        EXPECT_EQ(p->tryToAttack(), c.bites);
        EXPECT_EQ(p->controls.buttons[7].state, c.bites ? 1 : 0);
        if (c.bites) {
            // A bite takes a new attack id and starts the evade timer as its button is pressed,
            // before it is known whether it will hit.
            EXPECT_NE(p->currentAttackId, before);
            EXPECT_GE(p->aiTimers[kEvadeTimer], 2.0f);
            EXPECT_LE(p->aiTimers[kEvadeTimer], 3.0f);
        }
    }
}

TEST_F(PiranhaTest, ABiteEndsOnItsFirstHurtingFrameAndItRunsOffEvenAfterAMiss) {
    CStandInHero* target = standInHero(owned, at(-8));
    CPiranha* p = creature<CPiranha>(at(-6), -kFacingPlusX);
    // The target's origin goes 1 below the mouth vertex, which brings the mouth inside his body at
    // the bite's first frame.
    target->warpTo(creatureVertexWorld(*p, CPiranha::mouthVertex) - CVector(0, 1.0f, 0), target->orient);
    // Taken out and filed again after the warp, so that a search of the level finds him at his new
    // place.
    target->removeFromBsp();
    target->insertIntoBsp();
    playMotion(p, "bite");
    EXPECT_TRUE(p->checkForDamage(kPiranhaBite, 0));
    // The hit cuts the motion short: it is back to standing though the bite was only at frame 0.
    // The timer is drawn anew too, from 2 to 2.5 rather than the 2 to 3 of a bite's start.
    EXPECT_EQ(p->motionState(), kPiranhaStand);
    EXPECT_GE(p->aiTimers[kEvadeTimer], 2.0f);
    EXPECT_LE(p->aiTimers[kEvadeTimer], 2.5f);
    ASSERT_EQ(target->ids.size(), 1u);

    // A bite that misses still sends it off at the next goal choice.
    // On the walkway's platform (x 36 to 50, 2 high), west of it the hero.
    hero->warpTo(CVector(37.0f, 2.0f, 4.0f), hero->orient);
    CPiranha* miss = creature<CPiranha>(CVector(39.0f, 2.0f, 4.0f), -kFacingPlusX);
    seeHero(miss, hero, 2.0f);
    miss->goal = kGoalAttack;
    pressButton(miss->controls, 7);
    miss->processControls();
    // The evasion is already pending when the bite starts; checkForDamage has not run for this
    // piranha, so no hit was needed.
    EXPECT_EQ(miss->evadePending, 1);
    EXPECT_EQ(miss->motionState(), kPiranhaBite);
    miss->getDesiredGoal(0.0f);
    EXPECT_EQ(miss->goal, kGoalEvading);
    // The goal choice only marks the destination as unset. The point itself is picked by
    // tryToEvade below, which also clears the pending flag.
    EXPECT_GE(miss->desiredDestination.x, kUnsetPosition);
    // Its evade point lies 7 to 12 away from the hero on the play plane.
    EXPECT_TRUE(miss->tryToEvade());
    EXPECT_EQ(miss->evadePending, 0);
    const float away = miss->desiredDestination.x - miss->location.x;  // the hero is to the west
    // The distance is taken from the piranha's own x 39, so the point lies between x 46 and 51.
    EXPECT_GE(away, 7.0f);
    EXPECT_LE(away, 12.0f);
}

TEST_F(PiranhaTest, AFireKillLeavesNoPoolAndBurningOrSonicDeathsDo) {
    countBonuses();
    struct SCase {
        const char* what;
        bool pool;
    };
    const SCase cases[] = {{"fire", false}, {"burning", true}, {"sonic", true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* p = creature<CFirePiranha>(at(12));
        if (c.what[0] == 'f') {
            // Fifty is far above its 10 hit points, so the fire blow itself kills. The other two
            // cases start with a blow of 2, which it survives.
            SDamageInfo fire = hit(kDamageFire, 50.0f);
            p->getHurt(fire);
        } else if (c.what[0] == 'b') {
            SDamageInfo fire = hit(kDamageFire, 2.0f);
            p->getHurt(fire);
            // The burn time is put at 3.5 by hand, so one process call brings the death that would
            // otherwise take over a hundred frames.
            p->burnTime = 3.5f;
            p->process(kFrame);
        } else {
            SDamageInfo fire = hit(kDamageFire, 2.0f);
            p->getHurt(fire);
            SDamageInfo sonic = hit(kDamageSonic, 1.0f);
            p->getHurt(sonic);
            ASSERT_EQ(p->motionState(), kPiranhaSonic);
            p->sonicTimer = 0.0f;
            p->shouldProcessAI(kPiranhaSonic, kFrame);
        }
        EXPECT_EQ(p->hitPoints, 0.0f);
        // The missing pool is read from the dying flag: it stands at 1 after the direct fire kill
        // and at 0 after the other two deaths.
        EXPECT_EQ(p->dying, c.pool ? 0 : 1);
    }
    // The kill pays the score event of kind 0.
    CPiranha* p = creature<CPiranha>(at(16));
    p->hitPoints = 0.0f;
    playMotion(p, "dead_c");
    EXPECT_EQ(p->getDeadState(), 2);
    // Asked a second time on purpose: the answer is 2 again, but the score must not be paid twice.
    EXPECT_EQ(p->getDeadState(), 2);
    EXPECT_EQ(bonuses, 1);
    EXPECT_EQ(lastBonus, 0);
}

TEST_F(PiranhaTest, EverySurvivingHitHurtsAndKnocksBackAndSonicKeepsItsCount) {
    auto* p = creature<CPiranha>(at(12));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Speed and motion are put back before the second hit, so that it has to raise both again
        // by itself.
        p->knockSpeed = 0.0f;
        playMotion(p, "standdefault");
        SDamageInfo bullet = hit(kDamageBullet, 2.0f);
        p->getHurt(bullet);
        EXPECT_EQ(p->motionState(), kPiranhaHurt);
        EXPECT_GE(p->knockSpeed, 20.0f);
        EXPECT_LE(p->knockSpeed, 25.0f);
        // The direction is not a unit vector: its length is the knock-back speed.
        EXPECT_NEAR(p->knockDirection.length(), p->knockSpeed, 0.01f);
    }
    // Ten at the start, less 2 for each of the two bullets.
    EXPECT_FLOAT_EQ(p->hitPoints, 6.0f);

    SDamageInfo sonic = hit(kDamageSonic, 1.0f);
    p->getHurt(sonic);
    ASSERT_EQ(p->motionState(), kPiranhaSonic);
    EXPECT_FLOAT_EQ(p->sonicTimer, 3.0f);
    // Moved off 3 so that a restart by the second blast would show. Neither blast takes hit
    // points.
    p->sonicTimer = 1.0f;
    SDamageInfo again = hit(kDamageSonic, 1.0f);
    p->getHurt(again);
    EXPECT_FLOAT_EQ(p->sonicTimer, 1.0f);
    EXPECT_FLOAT_EQ(p->hitPoints, 6.0f);
}

TEST_F(PiranhaTest, ADoorBumpForgetsTheVictimAndHeadsForTheSpawnPoint) {
    CPiranha* p = creature<CPiranha>(at(-10), kFacingPlusX);
    CLocation spawnPoint = p->location;
    p->spawn(spawnPoint, p->orient, 0);
    p->updateLastFrameNumberVisible();
    EXPECT_EQ(p->lastDestination, spawnPoint.pos());
    p->warpTo(at(-4), p->orient);
    seeHero(p, hero, 4.0f);
    p->goal = kGoalAttack;
    p->desiredDestination = at(-3);
    p->bumpedFlag = 1;
    // The timer is still running, so the bump flag holds the piranha to its way home although the
    // hero is near.
    p->aiTimers[kEvadeTimer] = 2.0f;
    p->getDesiredGoal(0.0f);
    EXPECT_EQ(p->goal, kGoalEvading);
    EXPECT_EQ(p->victimInfo.victim, nullptr);
    p->processAI(kPiranhaStand, 0.0f);
    EXPECT_EQ(p->desiredDestination, spawnPoint.pos());

    // With the evade timer run out, the next goal choice returns to the attack.
    p->aiTimers[kEvadeTimer] = 0.0f;
    p->desiredDestination = p->lastDestination;
    p->getDesiredGoal(0.0f);
    EXPECT_EQ(p->goal, kGoalAttack);
    EXPECT_EQ(p->bumpedFlag, 0);
}

TEST_F(PiranhaTest, WalkingIntoADoorIsABump) {
    CPiranha* p = creature<CPiranha>(CVector(60.0f, 0.0f, -10.0f), kFacingPlusX);
    auto* door = new CTestDoor;
    snprintf(door->name, sizeof door->name, "door");
    owned.emplace_back(door);
    door->warpTo(CVector(62.0f, 0.0f, -10.0f), CVector(0, 0, 0));
    CBoundingBox3D box;
    box.min = CVector(-0.25f, 0, -3);
    box.max = CVector(0.25f, 5, 3);
    door->setBoundingBox(box);
    door->removeFromBsp();
    door->insertIntoBsp();
    p->bumpedFlag = 0;
    // The door's near face is at x 61.75, 1.75 ahead. At 0.4 a step the fifth would cross it, so
    // ten steps are ample, and without a stop they would carry the piranha through.
    for (int i = 0; i < 10 && !p->bumpedFlag; ++i) {
        p->moveDelta = CVector(0, 0, 0.4f);  // ahead, in its own axes
        p->collisionOff = 1;
        p->handleCollisionDetection(kPiranhaWalk, kFrame);
    }
    EXPECT_EQ(p->bumpedFlag, 1);
    EXPECT_LT(p->location.x, 62.0f - 0.25f);
}
