// The creature frame, shown on its reference member the beast, and the
// beast's own choices: its attacks, hurt, sonic stagger, burning and death.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "enemies/beastboss/beastboss.h"
#include "enemies/crab/crab.h"
#include "enemies/crawler/crawler.h"
#include "enemies/crawlerboss/crawlerboss.h"
#include "enemies/frame/creature.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/enemies/creature_fixture.h"
#include "world/actor/actor.h"

namespace {

// A beast that records what it asks of the damage layer.
class CFireBeast : public CBeast {
public:
    // Count and amount of the last call, so a test can tell a first ignition from a fire hit on a
    // beast that already burns.
    int fireCalls = 0;
    float fireAmount = 0;
    void setOnFireByBone(float amount) override {
        ++fireCalls;
        fireAmount = amount;
        // The base version is not called, so the override marks the beast as burning itself.
        // Without this a second fire hit would find it unlit.
        onFire = 1;
    }
};

// The lambda installed in ThePoolAndTheKillBonusComeOnce captures nothing, so it reports through
// these globals. That test zeroes the count before it starts; -1 means that no bonus type has been
// seen.
int bonuses = 0;
int lastBonus = -1;
int highDraw() { return 32000; }  // iRand(a, b) gives b
int lowDraw() { return 0; }       // iRand(a, b) gives a

// A placed actor that is solid in its box (a crate in the way).
class CTestCrate : public CTestProp {
public:
    bool collideWithMe(CCollisionInfo& q) override { return collideWithMyBoundingBox(q); }
};

// A stand-in hero that takes every hit and records its attack id and type.
class CTargetHero : public CMainCharacter {
public:
    std::vector<int> ids, types;
    // Leaves hitPoints alone, so the target lives through a whole motion of blows, and reports the
    // full amount as applied, as a hit that landed would.
    void getHurt(SDamageInfo& d) override {
        ids.push_back(d.attackId);
        types.push_back(d.damageType);
        d.appliedAmount = d.amount;
    }
};

class BeastTest : public CreatureWorld {
protected:
    // Builds a target with a box 2 wide and 5.5 high at the given place. The fixture's owned list
    // keeps the pointer, so a test must not delete it.
    CTargetHero* targetHero(const CVector& where) {
        auto* t = new CTargetHero;
        snprintf(t->name, sizeof t->name, "target");
        owned.emplace_back(t);
        t->warpTo(where, CVector(0, 1.5707963f, 0));
        CBoundingBox3D box;
        box.min = CVector(-1, 0, -1);
        box.max = CVector(1, 5.5f, 1);
        t->setBoundingBox(box);
        // The box is set after the warp, so the actor is taken out of the BSP and put back for its
        // entry to match the new box.
        t->removeFromBsp();
        t->insertIntoBsp();
        return t;
    }
    // Moves the beast's motion to the start of a named motion.
    static void playMotion(CBeast* b, const char* motion, float frame = 0.0f) {
        // The desired state is set to -1 after the skip, so that no state asked for earlier is
        // left to pull the model out of the motion under test.
        b->model.skipToMotion(motion, frame);
        b->model.setDesiredState(-1);
    }
};

using CreatureFrameTest = BeastTest;

}  // namespace

// --- the frame -----------------------------------------------------------------------------

TEST_F(CreatureFrameTest, AnEndedScriptOrderStopsTheCreatureThatFrame) {
    CBeast* b = creature(at(12));
    // Walk states 0 and 4 both count as an ended order. Movement, turn and a button are set
    // beforehand, so the zeros checked below can only come from creatureScriptWalk clearing them.
    for (int walkState : {0, 4}) {
        SCOPED_TRACE(walkState);
        b->scriptWalkDest = hero;
        b->scriptWalkState = walkState;
        b->controls.move = 1.0f;
        b->controls.turn = 0.5f;
        pressButton(b->controls, 8);
        creatureScriptWalk(*b);
        EXPECT_EQ(b->scriptWalkDest, nullptr);
        EXPECT_EQ(b->controls.move, 0.0f);
        EXPECT_EQ(b->controls.turn, 0.0f);
        EXPECT_EQ(b->controls.buttons[8].state, 0);
    }
    // A walk under way presses the walk button instead.
    b->scriptWalkDest = hero;
    // State 1 is a walk still under way: the destination must survive the call, and button 3 is
    // held down for the creature.
    b->scriptWalkState = 1;
    creatureScriptWalk(*b);
    EXPECT_EQ(b->scriptWalkDest, hero);
    EXPECT_EQ(b->controls.buttons[3].state, 1);
}

TEST_F(CreatureFrameTest, TheIgnoreHeroSwitchStandsALoneCreatureAndCalmsOneWithAVictim) {
    gGame->enemiesFrozen = 1;
    // This one has no victim and is in the middle of a walk. The motion handler alone has to bring
    // it back to standing while the switch is on.
    CBeast* lone = creature(at(30));
    playMotion(lone, "walk");
    lone->handleRegularSim(kFrame, kBeastWalk);
    EXPECT_EQ(lone->motionState(), kBeastStand);

    // The hunter already has a victim and an attack goal, so the switch must undo both: processAI
    // drops the victim, relaxes the goal and leaves the two attack buttons, 8 and 14, unpressed.
    CBeast* hunter = creature(at(8));
    seeHero(hunter, hero, 8.0f);
    hunter->goal = kGoalAttack;
    hunter->processAI(kBeastStand, kFrame);
    EXPECT_EQ(hunter->goal, kGoalRelaxed);
    EXPECT_EQ(hunter->aiVictimInfo.victim, nullptr);
    EXPECT_EQ(hunter->controls.buttons[8].state, 0);
    EXPECT_EQ(hunter->controls.buttons[14].state, 0);
    EXPECT_EQ(hunter->motionState(), kBeastStand);
}

TEST_F(CreatureFrameTest, ADeadCreatureAtRestOnlyCountsItsBurnTimeToTen) {
    CBeast* b = creature(at(12));
    playMotion(b, "dead_a", 2.0f);
    // No hit points, the pool already made and the dead motion playing on the ground: together
    // these make the creature one at rest, for which process does almost nothing.
    b->hitPoints = 0.0f;
    b->poolMe = 1;
    b->burnTime = 9.9f;
    b->aiTimers[kAttackTimer] = 5.0f;
    b->goal = kGoalAttack;
    const float frame = b->model.curFrame;
    ASSERT_TRUE(b->isOnGround());
    // Ten frames of a thirtieth of a second would carry 9.9 to about 10.23, so an exact 10 shows
    // the cap. The timer, goal and motion frame set above must come through unchanged.
    for (int i = 0; i < 10; ++i) b->process(kFrame);
    EXPECT_FLOAT_EQ(b->burnTime, 10.0f);
    EXPECT_FLOAT_EQ(b->aiTimers[kAttackTimer], 5.0f);
    EXPECT_EQ(b->goal, kGoalAttack);
    EXPECT_FLOAT_EQ(b->model.curFrame, frame);
}

TEST_F(CreatureFrameTest, EachBlowHurtsWithOneAttackIdAndTheMotionOpensTheNext) {
    CTargetHero* target = targetHero(at(-6));
    CBeast* b = creature(at(-4));
    playMotion(b, "claw");
    b->goal = kGoalAttack;
    // Runs the claw through process from its first frame, long enough to pass both damage windows.
    // The ids pile up in the target in the order of the hits.
    for (int f = 0; f < 23; ++f) b->process(kFrame);
    // The claw's two windows (frames 6 to 12 and 12 to 18) each hurt over
    // several frames, each with the id that its signal 2001 drew.
    ASSERT_GE(target->ids.size(), 4u);
    // Collapses runs of equal ids, since one window hurts on several frames with one id. A list
    // such as 7, 7, 7, 8, 8 becomes 7, 8, which gives one entry for each window.
    std::vector<int> distinct;
    for (int id : target->ids)
        if (distinct.empty() || distinct.back() != id) distinct.push_back(id);
    EXPECT_EQ(distinct.size(), 2u);
    EXPECT_EQ(target->types.front(), int(kDamageMelee));
    EXPECT_GE(b->aiTimers[kEvadeTimer], 1.5f) << "a landed blow starts the recovery";

    // Out of reach nothing is hurt, and no recovery starts.
    CBeast* far = creature(at(20));
    // Frame 8 lies inside the claw's first window, so only the distance can make this blow miss.
    // The timer is zeroed so that a wrongly started recovery would show.
    playMotion(far, "claw", 8.0f);
    far->aiTimers[kEvadeTimer] = 0.0f;
    EXPECT_FALSE(far->checkForDamage(kBeastClaw, 0));
    // This beast is near the target, but walking is not an attack, so its state alone must refuse
    // the damage.
    EXPECT_FALSE(b->checkForDamage(kBeastWalk, 0));
    EXPECT_EQ(far->aiTimers[kEvadeTimer], 0.0f);
}

TEST_F(CreatureFrameTest, HurtWhileDyingAndSonicWhileStaggeringAreIgnored) {
    CBeast* dying = creature(at(12));
    dying->hitPoints = 0.0f;
    playMotion(dying, "die_a");
    SDamageInfo bullet;
    bullet.damageType = kDamageBullet;
    bullet.amount = 30.0f;
    dying->getHurt(bullet);
    EXPECT_EQ(dying->motionState(), kBeastDyingA);
    EXPECT_EQ(dying->hitPoints, 0.0f);
    // An ignored hit is not marked as stopped either: the dying creature does not take the bullet
    // up.
    EXPECT_FALSE(bullet.stopped);

    CBeast* staggering = creature(at(-12), 1.5707963f);
    SDamageInfo sonic;
    sonic.damageType = kDamageSonic;
    sonic.amount = 10.0f;
    staggering->getHurt(sonic);
    ASSERT_EQ(staggering->motionState(), kBeastSonic);
    // A sonic hit starts a three second stagger, kept in sonicTimer, instead of taking hit points
    // away.
    EXPECT_FLOAT_EQ(staggering->sonicTimer, 3.0f);
    staggering->sonicTimer = 1.5f;
    staggering->getHurt(sonic);
    EXPECT_FLOAT_EQ(staggering->sonicTimer, 1.5f);
    // 150 is the beast's full hit points, so the sonic hits, for all their amount of 10, took
    // nothing from them.
    EXPECT_FLOAT_EQ(staggering->hitPoints, 150.0f);
}

TEST_F(CreatureFrameTest, TheFirstFireHitSetsItBurningAndASecondKeepsTheBurnTime) {
    auto* b = creature<CFireBeast>(at(12));
    SDamageInfo fire;
    fire.damageType = kDamageFire;
    fire.amount = 7.0f;
    // A leftover burn time of 2 makes the reset visible: catching fire has to start the count
    // again from 0.
    b->burnTime = 2.0f;
    b->getHurt(fire);
    EXPECT_EQ(b->fireCalls, 1);
    EXPECT_FLOAT_EQ(b->fireAmount, 7.0f);
    EXPECT_EQ(b->burnTime, 0.0f);
    EXPECT_TRUE(fire.stopped);
    // The fire hit costs its own amount besides lighting the beast: 150 less 7 leaves 143, and the
    // second hit below brings it to 136.
    EXPECT_FLOAT_EQ(b->hitPoints, 143.0f);

    // A value that neither a restart nor the first hit would produce, so finding it again proves
    // that the second hit left the running burn alone.
    b->burnTime = 1.25f;
    SDamageInfo again = fire;
    again.attackId = SDamageInfo::getNextAttackId();  // a new hit: the same attack lands once
    b->getHurt(again);
    EXPECT_EQ(b->fireCalls, 1);
    EXPECT_FLOAT_EQ(b->burnTime, 1.25f);
    EXPECT_FLOAT_EQ(b->hitPoints, 136.0f);
    // A fire hit does not flinch the beast.
    EXPECT_EQ(b->motionState(), kBeastStand);
}

TEST_F(CreatureFrameTest, ThePoolAndTheKillBonusComeOnce) {
    // Starts from the imports in use and replaces one entry, so the other calls the creature makes
    // still reach what the fixture set up.
    SGameImports record = gameImports();
    bonuses = 0;
    record.scoreAddEventBonus = [](int type) {
        ++bonuses;
        lastBonus = type;
    };
    setGameImports(record);
    CBeast* b = creature(at(12));
    b->hitPoints = 0.0f;
    playMotion(b, "die_b");
    // The dead state is 1 while the creature is still falling and 2 once it lies in a dead motion.
    // The bonus belongs to the second, so none may be paid yet.
    EXPECT_EQ(b->getDeadState(), 1);
    EXPECT_EQ(bonuses, 0);
    playMotion(b, "dead_b");
    // The state is asked for repeatedly, and each call must answer 2, but only the first may pay
    // the bonus and ask for the pool.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b->getDeadState(), 2);
    EXPECT_EQ(bonuses, 1);
    EXPECT_EQ(lastBonus, 2);
    EXPECT_EQ(b->poolMe, 1);
    EXPECT_EQ(b->aiThinking, 1);
}

TEST_F(CreatureFrameTest, TheAttackLinePassesCreaturesButNotOtherActorsOrWalls) {
    // The line runs from this beast at -8 to the hero at 0. The second creature at -4 and then the
    // crate at -2 are put between them in turn, so the crate alone changes the answer.
    CBeast* b = creature(at(-8));
    EXPECT_TRUE(creatureAttackLineClear(*b, hero->location.pos()));
    creature(at(-4));  // another creature on the line
    EXPECT_TRUE(creatureAttackLineClear(*b, hero->location.pos()));

    auto* crate = new CTestCrate;
    snprintf(crate->name, sizeof crate->name, "crate");
    owned.emplace_back(crate);
    crate->warpTo(at(-2), CVector(0, 0, 0));
    CBoundingBox3D box;
    box.min = CVector(-1, 0, -1);
    box.max = CVector(1, 3, 1);
    crate->setBoundingBox(box);
    // Entered in the BSP again after its box is set, so that the line test meets the crate at its
    // full size.
    crate->removeFromBsp();
    crate->insertIntoBsp();
    EXPECT_FALSE(creatureAttackLineClear(*b, hero->location.pos()));
    // Beyond the walkway's ledge (x 56 to 62, 3 high) the hero is out of the line.
    CBeast* behind = creature(at(10));
    EXPECT_FALSE(creatureAttackLineClear(*behind, hero->location.pos()));
}

TEST_F(CreatureFrameTest, EachSpeciesSettledOnTheHeroesFloorStillAttacks) {
    // As the capsule step leaves them, a hair into the floor the hero stands
    // on, in front of him and facing him.
    struct SSpecies {
        // Each row makes its species and calls tryToAttack through that species' own type, so one
        // loop can drive classes that share only CCharacter here. A new species needs just a row.
        const char* name;
        std::function<CCharacter*(const CVector&)> make;
        std::function<bool(CCharacter*)> attack;
    };
    const SSpecies species[] = {
        {"beast", [this](const CVector& p) -> CCharacter* { return creature<CBeast>(p); },
         [](CCharacter* c) { return static_cast<CBeast*>(c)->tryToAttack(); }},
        {"beast boss", [this](const CVector& p) -> CCharacter* { return creature<CBeastBoss>(p); },
         [](CCharacter* c) { return static_cast<CBeastBoss*>(c)->tryToAttack(); }},
        {"crab", [this](const CVector& p) -> CCharacter* { return creature<CCrab>(p); },
         [](CCharacter* c) { return static_cast<CCrab*>(c)->tryToAttack(); }},
        {"crawler", [this](const CVector& p) -> CCharacter* { return creature<CCrawler>(p); },
         [](CCharacter* c) { return static_cast<CCrawler*>(c)->tryToAttack(); }},
        {"crawler boss", [this](const CVector& p) -> CCharacter* { return creature<CCrawlerBoss>(p); },
         [](CCharacter* c) { return static_cast<CCrawlerBoss*>(c)->tryToAttack(); }},
    };
    for (const SSpecies& k : species) {
        SCOPED_TRACE(k.name);
        CCharacter* c = k.make(at(6));
        // Lowers the creature by 0.005 into the floor. A line test that took this slight sinking
        // for an obstacle would stop the attack on level ground.
        c->warpTo(at(6, -0.005f), c->orient);
        seeHero(c, hero, 6.0f);
        c->aiTimers[kAttackTimer] = 0.0f;  // the boss's first blow is no longer held back
        // Clears the buttons and leaves the attack timer at zero, so the answer depends on the
        // position and the line to the hero, not on what setup left behind.
        c->controls.reset();
        EXPECT_TRUE(k.attack(c));
        c->removeFromBsp();  // out of the next one's way
    }
}

TEST_F(CreatureFrameTest, AModelWithoutTheBeastsBonesIsFatal) {
    // Built by hand rather than with creature(), so that setup first runs inside EXPECT_EXIT. That
    // runs it in a child process, and the exit with code 10 does not end the test program.
    auto* b = new CBeast;
    owned.emplace_back(b);
    snprintf(b->name, sizeof b->name, "wrongbeast");
    b->model.setModelName("tarn.dfm");
    CStrList cache;
    char error[256] = {};
    EXPECT_EXIT(b->setup(error, cache), testing::ExitedWithCode(10), "Can't find bone Tail in skeleton tarn.skl!");
}

// --- the beast's choices --------------------------------------------------------------------

TEST_F(BeastTest, TheBlowFollowsTheHeightThenTheDistance) {
    struct SCase {
        float above, distance;
        int button;  // -1: no attack
    };
    // The range is 12 and its half 6. On level ground 5.9 gives the claw on button 8, 6 and 12
    // give the leap on button 14, and 12.5 gives nothing. Height is judged first, which is why 40
    // away still leaps.
    const SCase cases[] = {
        {6.0f, 40.0f, 14},  // a hero above is leapt at from any distance
        {0.0f, 6.0f, 14},   // half the range exactly: the leap, not the claw
        {0.0f, 5.9f, 8},
        {0.0f, 12.0f, 14},
        {0.0f, 12.5f, -1},
    };
    CBeast* b = creature(at(8));
    // Kept so that each case lifts the hero from the same floor point; warping from his current
    // place would add the heights up.
    const CVector ground = hero->location.pos();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.above);
        SCOPED_TRACE(c.distance);
        hero->warpTo(ground + CVector(0, c.above, 0), hero->orient);
        // The beast stays at 8 in every case. The distance it judges by is the one recorded here
        // with the sighting, not one measured anew.
        seeHero(b, hero, c.distance);
        b->controls.reset();
        b->aiTimers[kEvadeTimer] = 0.0f;
        const int before = b->currentAttackId;
        EXPECT_EQ(b->tryToAttack(), c.button >= 0);
        EXPECT_EQ(b->controls.buttons[8].state, c.button == 8 ? 1 : 0);
        EXPECT_EQ(b->controls.buttons[14].state, c.button == 14 ? 1 : 0);
        if (c.button >= 0) {
            // Each blow draws a new attack id, without which a target would take it for the last
            // blow again, and sets a recovery of 1.5 to 2 seconds.
            EXPECT_NE(b->currentAttackId, before);
            EXPECT_GE(b->aiTimers[kEvadeTimer], 1.5f);
            EXPECT_LE(b->aiTimers[kEvadeTimer], 2.0f);
        }
    }
    // Not facing the hero, or the hero only heard: no blow.
    hero->warpTo(ground, hero->orient);
    // Heading a quarter turn the other way puts the hero behind it. He is within the range at 8,
    // so only the facing can refuse the blow.
    CBeast* away = creature(at(8), 1.5707963f);
    seeHero(away, hero, 8.0f);
    EXPECT_FALSE(away->tryToAttack());
    seeHero(b, hero, 5.0f);
    b->aiVictimInfo.victimStatus = 2;
    EXPECT_FALSE(b->tryToAttack());
}

TEST_F(BeastTest, UnseenItIgnoresBulletsButNotStakesBlastsOrSonic) {
    struct SCase {
        int type;
        bool reaches;
    };
    const SCase cases[] = {{kDamageBullet, false}, {kDamageStake, true}, {kDamageExplosion, true}, {kDamageSonic, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        CBeast* b = creature(at(12));
        // Moves the last sighting five frames back, which is enough for wasVisible to answer no; a
        // new creature would otherwise count as seen.
        b->lastFrameVisible = u32(gFrameNumber) - 5u;
        ASSERT_FALSE(b->wasVisible());
        SDamageInfo d;
        d.damageType = c.type;
        d.amount = 10.0f;
        b->getHurt(d);
        // A sonic hit takes no hit points, so the stagger motion has to count as being reached
        // too.
        const bool reached = b->hitPoints < 150.0f || b->motionState() == kBeastSonic;
        EXPECT_EQ(reached, c.reaches);
    }
}

TEST_F(BeastTest, TheSonicStaggerEndsInDeathAfterThreeSeconds) {
    CBeast* b = creature(at(12));
    SDamageInfo sonic;
    sonic.damageType = kDamageSonic;
    sonic.amount = 10.0f;  // a hit of nothing is refused
    b->getHurt(sonic);
    ASSERT_EQ(b->motionState(), kBeastSonic);
    // 80 frames are about 2.67 seconds, still inside the stagger. The 15 more below make about
    // 3.17, past its end.
    for (int i = 0; i < 80; ++i) b->process(kFrame);
    EXPECT_EQ(b->motionState(), kBeastSonic);
    EXPECT_GT(b->hitPoints, 0.0f);
    for (int i = 0; i < 15; ++i) b->process(kFrame);
    EXPECT_EQ(b->hitPoints, 0.0f);
    const int s = b->motionState();
    // The death motion is drawn at random and may be falling or finished by now, so the whole span
    // from the first dying state to the last dead one is accepted.
    EXPECT_TRUE(s >= kBeastDyingA && s <= kBeastDeadC) << s;
}

TEST_F(BeastTest, BurningForThreeAndAHalfSecondsKillsWithoutAPool) {
    auto* b = creature<CFireBeast>(at(12));
    b->onFire = 1;
    // One frame brings 3.4 to about 3.43, short of the 3.5 limit. The loop then allows five more
    // frames, enough to cross it whatever the rounding, and stops as soon as the beast is dead.
    b->burnTime = 3.4f;
    b->process(kFrame);
    EXPECT_GT(b->hitPoints, 0.0f);
    for (int i = 0; i < 5 && b->hitPoints > 0.0f; ++i) b->process(kFrame);
    EXPECT_EQ(b->hitPoints, 0.0f);
    EXPECT_EQ(b->dying, 1) << "a burning death leaves no blood pool";
}

TEST_F(BeastTest, TheThirdDeathFallsWhereItStandsTheOthersTurnAside) {
    // The highest draw picks the third death, the lowest the first, so each branch is reached
    // without chance.
    useRandomDraws(highDraw);
    CBeast* b = creature(at(12));
    SDamageInfo d;
    d.damageType = kDamageBullet;
    d.amount = 500.0f;
    b->getHurt(d);
    EXPECT_EQ(b->motionState(), kBeastDyingC);
    // The third death keeps the beast's own position as its death spot; the first one below sets
    // the spot 5 units along the way it faces.
    EXPECT_EQ(b->deathSpot, b->location.pos());
    EXPECT_EQ(b->dying, 0);

    useRandomDraws(lowDraw);
    CBeast* c = creature(at(-12), 1.5707963f);  // facing +x: it turns toward +x
    SDamageInfo fire;
    fire.damageType = kDamageFire;
    fire.amount = 500.0f;
    c->getHurt(fire);
    EXPECT_EQ(c->motionState(), kBeastDyingA);
    EXPECT_FLOAT_EQ(c->deathSpot.x, c->location.x + 5.0f);
    // The killing hit was fire, so dying is 1, where the bullet above left it at 0.
    EXPECT_EQ(c->dying, 1);
}

TEST_F(BeastTest, AHeroOnALedgeRightAboveMakesAnAttackingBeastFallBack) {
    CBeast* b = creature(at(1.5f));
    hero->warpTo(b->location.pos() + CVector(-1.5f, 6.0f, 0), hero->orient);
    // 1.5 to the side and 6 up make a distance of about 6.18, so the recorded 6.2 fits the place.
    // The later case, 3 to the side, gives about 6.7.
    seeHero(b, hero, 6.2f);
    b->goal = kGoalAttack;
    // A running recovery also makes an attacking beast fall back, so it is zeroed to leave the
    // hero's place overhead as the only cause.
    b->aiTimers[kEvadeTimer] = 0.0f;
    b->getDesiredGoal(0.0f);  // no time passes: the victim stays as seen
    EXPECT_EQ(b->goal, kGoalFallBack);
    // The goal is chosen before the place: the destination is still unset here, and
    // getDesiredDestination is what fills it in.
    EXPECT_GE(b->desiredDestination.x, kUnsetPosition);

    // Farther to the side the beast keeps attacking.
    CBeast* c = creature(at(4.0f));
    hero->warpTo(c->location.pos() + CVector(-3.0f, 6.0f, 0), hero->orient);
    seeHero(c, hero, 6.7f);
    c->goal = kGoalAttack;
    c->aiTimers[kEvadeTimer] = 0.0f;
    c->getDesiredGoal(0.0f);
    EXPECT_EQ(c->goal, kGoalAttack);
}

TEST_F(BeastTest, AfterABlowItBacksOffToAPointOnThePlayPlaneAwayFromTheHero) {
    CBeast* b = creature(at(-6), 1.5707963f);
    b->goal = kGoalAttack;
    seeHero(b, hero, 6.0f);
    // A recovery still running turns the attack into a fall back. Choosing the destination then
    // moves the goal on to evading, so the two calls below must come in this order.
    b->aiTimers[kEvadeTimer] = 1.0f;
    b->getDesiredGoal(0.0f);
    ASSERT_EQ(b->goal, kGoalFallBack);
    b->getDesiredDestination(0.0f);
    EXPECT_EQ(b->goal, kGoalEvading);
    const CVector d = b->desiredDestination;
    EXPECT_NE(d.x, b->location.x) << "the walkway leaves room to back off";
    if (d.x != b->location.x) {
        // The hero stands on the +x side, so a smaller x is away from him. The point lies 7 to 10
        // units off, and its z of 4 is the play plane.
        EXPECT_GE(b->location.x - d.x, 7.0f);
        EXPECT_LE(b->location.x - d.x, 10.0f);
        EXPECT_FLOAT_EQ(d.z, 4.0f);
    } else {
        EXPECT_FLOAT_EQ(b->aiTimers[kEvadeTimer], 0.5f);  // no room: the recovery is halved
    }
}
