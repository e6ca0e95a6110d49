// The spider: what it notices and what it ignores, its bite and claw
// windows, the flinch, the sonic stun, burning to death, its buttons, the
// ignore-hero switch, invalid destinations and its warnings; its set-up
// and its archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/gore/gore.h"
#include "enemies/frame/huntframe.h"
#include "enemies/spider/spider.h"
#include "render/facade/mini3d.h"
#include "runtime/files/stream.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"
#include "tests/support/debug_text.h"

namespace {

// The lambda that SetUp installs captures nothing, so what it counts has to live at namespace
// scope. SetUp puts both back to 0 and -1, so one test's kills do not show in the next.
int scoreEvents = 0, lastScoreEvent = -1;

// A spider that records its voices, the victim choices it makes and what it
// asks of the damage layer.
class CTestSpider : public CSpider {
public:
    // The overrides of say and chooseVictim record first and then forward to CSpider, so the
    // behaviour under test stays the real one. A test that wants only the later voices clears this
    // list itself.
    std::vector<int> voices;
    int choices = 0, fireCalls = 0;
    void say(int voice) override {
        voices.push_back(voice);
        CSpider::say(voice);
    }
    void chooseVictim(float dt) override {
        ++choices;
        CSpider::chooseVictim(dt);
    }
    // Unlike the other two overrides this one does not forward: it only counts the call and sets
    // onFire, so a fire death can be tested without the real flames.
    void setOnFireByBone(float) override {
        ++fireCalls;
        onFire = 1;
    }
};

class SpiderTest : public CreatureWorld {
protected:
    void SetUp() override {
        CreatureWorld::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the imports and the gore are touched.
        if (HasFatalFailure()) return;
        // The whole import record is copied, one entry is replaced and the record is installed
        // again, which leaves the other imports as the base fixture set them.
        SGameImports record = gameImports();
        scoreEvents = 0;
        lastScoreEvent = -1;
        record.scoreAddEventBonus = [](int type) {
            ++scoreEvents;
            lastScoreEvent = type;
        };
        setGameImports(record);
        gGore->init();
        gGore->reset();
    }
    void TearDown() override {
        gGore->reset();
        CreatureWorld::TearDown();
    }
    // Puts the model straight into a motion without the AI or the buttons choosing it, and
    // overwrites the desired state with -1 so that no earlier request stays in it.
    static void playMotion(CCharacter* c, const char* motion, float frame = 0.0f) {
        c->model.skipToMotion(motion, frame);
        c->model.setDesiredState(-1);
    }
    // Backdates the last visible frame by two, which is enough for getHurt to count the creature
    // as unseen.
    static void unseen(CCharacter* c) { c->lastFrameVisible = u32(gFrameNumber) - 2; }
    // Attacker and inflictor are the same actor, or null when none is given. The unit vector along
    // +x gives the knock-back a direction; a test that wants none overwrites it.
    static SDamageInfo hit(int type, float amount, CVorakActor* attacker = nullptr) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.attacker = d.inflictor = attacker;
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
};

}  // namespace

TEST_F(SpiderTest, TheHeroIsNoticedUpToTheGuardDistanceIncluded) {
    CTestSpider* s = creature<CTestSpider>(at(10));
    const CVector d = hero->location.pos() - s->location.pos();
    // The product of the two vectors is their dot product. The distance is taken from the real
    // positions, not from the 10 passed to at(), because the first check needs the guard distance
    // to be exactly equal.
    const float distance = std::sqrt(d * d);
    s->guardDistance = distance;
    s->getDesiredGoal(kFrame);
    EXPECT_EQ(s->choices, 1) << "exactly at the guard distance";
    s->guardDistance = distance * 0.999f;
    // The victim is set by hand so that its loss can be seen. The guard distance is now a
    // thousandth too short, and choices staying at 1 shows that no new victim was looked for.
    s->victimInfo.victim = hero;
    s->getDesiredGoal(kFrame);
    EXPECT_EQ(s->choices, 1);
    EXPECT_EQ(s->victimInfo.victim, nullptr) << "beyond it the victim is forgotten";
}

TEST_F(SpiderTest, DamageWhileUnseenIsIgnoredButForStakesExplosionsAndSonic) {
    // A spider starts with 175 hit points and each row deals 10, so 165 means the hit was taken.
    // The sonic row takes no hit points and still changes the state.
    struct SCase {
        bool seen;
        int type;
        float hitPointsAfter;  // 175: ignored
        int stateAfter;
    };
    const SCase cases[] = {
        {false, kDamageMelee, 175.0f, kSpiderIdle},    // another creature's blow, unseen
        {false, kDamageBullet, 175.0f, kSpiderIdle},
        {false, kDamageFire, 175.0f, kSpiderIdle},
        {false, kDamageGeneric, 175.0f, kSpiderIdle},
        {false, kDamageExplosion, 165.0f, kSpiderFlinch},
        {false, kDamageStake, 165.0f, kSpiderFlinch},
        {false, kDamageSonic, 175.0f, kSpiderStunned},
        {true, kDamageMelee, 165.0f, kSpiderFlinch},
        {true, kDamageRefused, 175.0f, kSpiderIdle},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.type);
        SCOPED_TRACE(k.seen);
        // Each row gets a new spider, so neither lost hit points nor a running flinch timer
        // carries over from the row before.
        CTestSpider* s = creature<CTestSpider>(at(12));
        CTestSpider* other = creature<CTestSpider>(at(20));
        if (!k.seen) unseen(s);
        SDamageInfo d = hit(k.type, 10.0f, other);
        s->getHurt(d);
        EXPECT_FLOAT_EQ(s->hitPoints, k.hitPointsAfter);
        EXPECT_EQ(s->motionState(), k.stateAfter);
        // getHurt writes the answer back into the damage record. The sonic blast stuns but costs
        // no hit points, so it is expected not to stop on the spider.
        EXPECT_EQ(d.stopped, k.hitPointsAfter < 175.0f) << "a hit taken stops on the spider";
    }
    // Its own blow is never taken.
    CTestSpider* s = creature<CTestSpider>(at(12));
    // This spider counts as seen, and a seen spider does take another's melee blow in the table
    // above, so only the attacker being itself can explain the refusal.
    SDamageInfo own = hit(kDamageMelee, 10.0f, s);
    s->getHurt(own);
    EXPECT_FLOAT_EQ(s->hitPoints, 175.0f);
}

TEST_F(SpiderTest, ASecondHurtInsideTheFlinchTimePlaysOnlyTheVoice) {
    CTestSpider* s = creature<CTestSpider>(at(12));
    SDamageInfo first = hit(kDamageBullet, 5.0f);
    s->getHurt(first);
    ASSERT_EQ(s->motionState(), kSpiderFlinch);
    EXPECT_GE(s->pushSpeed, 10.0f);
    EXPECT_LE(s->pushSpeed, 20.0f);
    // pushDir already carries the speed: its length is pushSpeed, between 10 and 20, and not 1.
    EXPECT_NEAR(s->pushDir.length(), s->pushSpeed, 1e-3f);
    EXPECT_GE(s->aiTimers[4], 0.25f);
    EXPECT_LE(s->aiTimers[4], 1.0f);
    const float push = s->pushSpeed, timer = s->aiTimers[4];
    // Back to standing, so that a second flinch would show as a change of state. No frame is
    // processed between the hits, so the flinch timer is still running.
    playMotion(s, "standdefault");
    s->voices.clear();
    SDamageInfo second = hit(kDamageBullet, 5.0f);
    s->getHurt(second);
    // Both hits cost their 5 points, 175 - 5 - 5 = 165; the flinch time holds back the second
    // flinch and push, not the damage.
    EXPECT_FLOAT_EQ(s->hitPoints, 165.0f);
    EXPECT_EQ(s->voices, std::vector<int>{kVoiceHurt});
    EXPECT_EQ(s->motionState(), kSpiderIdle) << "no second flinch";
    EXPECT_FLOAT_EQ(s->pushSpeed, push);
    EXPECT_FLOAT_EQ(s->aiTimers[4], timer);

    // A hit without a direction slides nowhere: the knock-back is zero, not NaN.
    CTestSpider* still = creature<CTestSpider>(at(14));
    SDamageInfo flat = hit(kDamageBullet, 5.0f);
    // A zero vector has no direction to normalise, and a NaN from it would reach the location on
    // the next move, hence the frame processed before the position is checked.
    flat.attackVectorA = CVector(0, 0, 0);
    still->getHurt(flat);
    EXPECT_EQ(still->pushDir.length(), 0.0f);
    still->process(kFrame);
    EXPECT_TRUE(std::isfinite(still->location.x) && std::isfinite(still->location.y) && std::isfinite(still->location.z));
}

TEST_F(SpiderTest, ASonicStunIsNotExtendedAndKillsAtFullHealthAfterThreeSeconds) {
    CTestSpider* s = creature<CTestSpider>(at(20));
    s->guardDistance = 0.0f;
    SDamageInfo sonic = hit(kDamageSonic, 100.0f);
    s->getHurt(sonic);
    ASSERT_EQ(s->motionState(), kSpiderStunned);
    EXPECT_FLOAT_EQ(s->stunTimer, 3.0f);
    // 45 frames use up half of the 3 seconds, so a frame is a thirtieth of a second. After 44
    // more, 89 in all, the spider is still at full health; the next three step over the end at 90
    // with room for rounding.
    for (int f = 0; f < 45; ++f) s->process(kFrame);
    SDamageInfo again = hit(kDamageSonic, 100.0f);
    s->getHurt(again);
    EXPECT_NEAR(s->stunTimer, 1.5f, 1e-3f) << "the second blast does not extend the stun";
    EXPECT_FLOAT_EQ(s->hitPoints, 175.0f);
    for (int f = 0; f < 44; ++f) s->process(kFrame);
    EXPECT_FLOAT_EQ(s->hitPoints, 175.0f);
    for (int f = 0; f < 3; ++f) s->process(kFrame);
    EXPECT_EQ(s->hitPoints, 0.0f);
    // Which of the three deaths plays is left open, so any of them passes.
    const int state = s->motionState();
    EXPECT_TRUE(state == kSpiderDyingA || state == kSpiderDyingB || state == kSpiderDyingC) << state;
    EXPECT_EQ(s->voices.back(), kVoiceDie);
}

TEST_F(SpiderTest, DeathsEndInTheirPosesWithThePoolAndTheScoreOnceButABurnedSpiderLeavesNoPool) {
    struct SCase {
        int type;
        bool pool;
    };
    const SCase cases[] = {{kDamageBullet, true}, {kDamageFire, false}};
    float x = 12.0f;
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.type);
        scoreEvents = 0;
        // x grows before it is used, so the spiders stand at 18 and 24. The bodies lie apart, and
        // the first one's pool cannot be found under the burned one.
        CTestSpider* s = creature<CTestSpider>(at(x += 6.0f));
        s->guardDistance = 0.0f;
        SDamageInfo d = hit(k.type, 200.0f);
        s->getHurt(d);
        // 200 points against 175 leave exactly 0, not -25.
        EXPECT_EQ(s->hitPoints, 0.0f);
        EXPECT_EQ(s->fireCalls, k.type == kDamageFire ? 1 : 0);
        EXPECT_EQ(s->dying, k.pool ? 0 : 1);
        for (int f = 0; f < 40 && !s->poolMe; ++f) s->process(kFrame);
        const int state = s->motionState();
        EXPECT_TRUE(state == kSpiderDeadA || state == kSpiderDeadB || state == kSpiderDeadC) << state;
        EXPECT_EQ(s->getDeadState(), 2);
        // Frames after the body has settled, to show that the score event is not sent a second
        // time.
        for (int f = 0; f < 5; ++f) s->process(kFrame);
        EXPECT_EQ(scoreEvents, 1);
        EXPECT_EQ(lastScoreEvent, 1);
        // The gore is advanced by hand here, as the spider's own frames are not relied on to do
        // it, before the ground under the body is asked for blood.
        for (int f = 0; f < 5; ++f) gGore->process();
        CVector under = s->location.pos();
        EBloodType blood = kBloodNone;
        EXPECT_EQ(gGore->steppedInBlood(under, &blood), k.pool);
    }
    // Burning for three and a half seconds kills as well.
    CTestSpider* s = creature<CTestSpider>(at(36));
    s->guardDistance = 0.0f;
    // The burn time is set at its limit directly, so a single frame has to be enough to kill.
    s->burnTime = 3.5f;
    s->process(kFrame);
    EXPECT_EQ(s->hitPoints, 0.0f);
}

TEST_F(SpiderTest, TheBiteAndBothClawsHurtInTheirWindowsEachStrikeAnAttackOfItsOwn) {
    struct SCase {
        const char* motion;
        float low, high;
        size_t strikes;  // distinct attack ids
    };
    const SCase cases[] = {{"bite", 4.0f, 8.0f, 1}, {"claw", 3.0f, 7.0f, 2}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.motion);
        // The target on the ground west of the walkway's platform, the spider on its edge.
        CStandInHero* target = standInHero(owned, at(-20));
        CTestSpider* s = creature<CTestSpider>(at(-15));
        s->guardDistance = 0.0f;
        playMotion(s, k.motion);
        for (int f = 0; f < 40 && s->motionState() != kSpiderIdle; ++f) s->process(kFrame);
        ASSERT_FALSE(target->ids.empty());
        // One strike may reach the target on several frames of its window under the same id.
        // Sorting and dropping repeats leaves one id per strike: one for the bite, two for the
        // claws.
        std::vector<int> ids = target->ids;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        EXPECT_EQ(ids.size(), k.strikes);
        for (size_t i = 0; i < target->types.size(); ++i) {
            EXPECT_EQ(target->types[i], int(kDamageMelee));
            EXPECT_GE(target->amounts[i], k.low);
            EXPECT_LE(target->amounts[i], k.high);
        }
        EXPECT_GT(s->aiTimers[kEvadeTimer], 0.0f) << "a strike that lands starts the retreat";
        // The next row puts its target on the same spot, so this one has to leave the world first.
        target->removeFromBsp();
    }
    // A walking spider has no strike window, so the damage check reports no hit.
    EXPECT_FALSE(creature<CTestSpider>(at(-3))->checkForDamage(kSpiderWalk, 0));
}

TEST_F(SpiderTest, BothButtonsAreTakenTheFrameTheyAreReadAndAPressInAnotherStateIsLost) {
    struct SCase {
        bool bite, claw;
        int state;
    };
    const SCase cases[] = {{true, true, kSpiderBite}, {false, true, kSpiderClaw}, {true, false, kSpiderBite}};
    for (const SCase& k : cases) {
        CTestSpider* s = creature<CTestSpider>(at(20));
        if (k.bite) pressButton(s->controls, kSpiderBiteButton);
        if (k.claw) pressButton(s->controls, kSpiderClawButton);
        // Called directly with the idle state, so the AI cannot press or clear a button first.
        // With both pressed the bite wins, and the claw's press is used up too instead of
        // following later.
        s->processControls(kSpiderIdle, kFrame);
        EXPECT_EQ(s->motionState(), k.state);
        EXPECT_EQ(s->controls.buttons[kSpiderBiteButton].state, 0);
        EXPECT_EQ(s->controls.buttons[kSpiderClawButton].state, 0);
    }
    // Pressed while it flinches, the bite never comes.
    CTestSpider* s = creature<CTestSpider>(at(20));
    s->guardDistance = 0.0f;
    playMotion(s, "flinch");
    pressButton(s->controls, kSpiderBiteButton);
    bool bit = false;
    // Thirty frames are one second, in which the bite must not appear even once the flinch is
    // over.
    for (int f = 0; f < 30; ++f) {
        s->process(kFrame);
        bit = bit || s->motionState() == kSpiderBite;
    }
    EXPECT_FALSE(bit);
    EXPECT_EQ(s->controls.buttons[kSpiderBiteButton].state, 0);
}

TEST_F(SpiderTest, UnderTheIgnoreHeroSwitchAFreeSpiderStandsAndAPatrollerKeepsWalking) {
    gGame->enemiesFrozen = 1;
    CTestSpider* s = creature<CTestSpider>(at(8));
    playMotion(s, "walk");
    for (int f = 0; f < 10; ++f) s->process(kFrame);
    EXPECT_EQ(s->motionState(), kSpiderIdle);
    EXPECT_EQ(s->choices, 0) << "it does not even look for the hero";
    EXPECT_TRUE(s->voices.empty());

    // With a patrol its AI runs, and a hunting goal turns back to the patrol.
    CTestSpider* p = creature<CTestSpider>(at(8));
    snprintf(p->patrolNamePattern, sizeof p->patrolNamePattern, "P?");
    seeHero(p, hero, 8.0f);
    p->goal = kGoalAttack;
    huntControlsStart(*p, true);
    EXPECT_EQ(p->goal, kGoalPatrol);
    EXPECT_EQ(p->aiVictimInfo.victim, nullptr);
}

TEST_F(SpiderTest, AnInvalidDestinationIsNeverWalkedTo) {
    CTestSpider* s = creature<CTestSpider>(at(20));
    s->guardDistance = 0.0f;
    // Chase and Attack leave the destination unset for the fall back; steering there relaxes.
    s->goal = kGoalChase;
    s->desiredDestination = huntUnset();
    // A real path target is set on purpose: the spider has somewhere to steer, so standing still
    // can only come from the unset destination.
    s->pathTarget = CVector(3, 0, 0);
    s->buildAIControls(kFrame);
    EXPECT_EQ(s->goal, kGoalRelaxed);
    EXPECT_EQ(s->controls.move, 0.0f);
    EXPECT_EQ(s->controls.strafe, 0.0f);
    // A patrol without points stays where it is.
    snprintf(s->patrolNamePattern, sizeof s->patrolNamePattern, "nowhere");
    s->buildPatrolList(s->pathQuery.getPathKey());
    s->goal = kGoalPatrol;
    s->desiredDestination = huntUnset();
    s->getDesiredDestination(kFrame);
    EXPECT_EQ(s->desiredDestination.x, s->location.x);
    EXPECT_EQ(s->desiredDestination.z, s->location.z);
    // Evading toward an unset point relaxes.
    s->goal = kGoalEvading;
    s->desiredDestination = huntUnset();
    s->getDesiredDestination(kFrame);
    EXPECT_EQ(s->goal, kGoalRelaxed);
}

TEST_F(SpiderTest, AFallBackEvadesAlongXAwayFromTheHeroOrHalvesItsTimer) {
    CTestSpider* s = creature<CTestSpider>(at(-8));  // west of the hero, on the ground
    s->goal = kGoalFallBack;
    s->desiredDestination = huntUnset();
    s->aiTimers[kEvadeTimer] = 2.0f;
    s->getDesiredDestination(kFrame);
    EXPECT_EQ(s->goal, kGoalEvading);
    EXPECT_FLOAT_EQ(s->desiredDestination.x, s->location.x - 10.0f);
    EXPECT_FLOAT_EQ(s->desiredDestination.z, 4.0f);
    EXPECT_FLOAT_EQ(s->aiTimers[kEvadeTimer], 2.0f);
    // Against the terrace's west wall (x 30) the point is out of reach.
    CTestSpider* walled = creature<CTestSpider>(CVector(33, 0, 4));
    walled->goal = kGoalFallBack;
    walled->desiredDestination = huntUnset();
    walled->aiTimers[kEvadeTimer] = 2.0f;
    walled->getDesiredDestination(kFrame);
    EXPECT_EQ(walled->goal, kGoalEvading);
    EXPECT_FLOAT_EQ(walled->desiredDestination.x, 33.0f);
    EXPECT_FLOAT_EQ(walled->aiTimers[kEvadeTimer], 1.0f);
    EXPECT_EQ(walled->voices.back(), kVoiceAmbient);
}

TEST_F(SpiderTest, ItsWarningsAreWordedAsTheGameWordsThem) {
    CTestSpider* s = creature<CTestSpider>(at(20));
    s->guardDistance = 0.0f;
    std::string seen = debugTextOf([&] {
        s->goal = kGoalChase;
        s->getDesiredGoal(kFrame);
    });
    EXPECT_NE(seen.find(std::string(s->name) + " is chasing, but he's got no victim!"), std::string::npos) << seen;
    // The warning is not all: the chase without a victim also ends in the relaxed goal.
    EXPECT_EQ(s->goal, kGoalRelaxed);
    seen = debugTextOf([&] {
        s->goal = kGoalAttack;
        s->getDesiredGoal(kFrame);
    });
    EXPECT_NE(seen.find(std::string(s->name) + " is attacking, but he's got no victim!"), std::string::npos) << seen;
    seen = debugTextOf([&] {
        s->scriptWalkState = 3;
        creatureScriptWalk(*s);
    });
    EXPECT_NE(seen.find(std::string(s->name) + " confused while walking to scriptDest!\n"), std::string::npos) << seen;
}

TEST_F(SpiderTest, AModelWithoutTheSpidersBonesIsFatal) {
    auto* s = new CSpider;
    // The list takes ownership at once, so the spider is freed however the test ends.
    owned.emplace_back(s);
    snprintf(s->name, sizeof s->name, "wrongspider");
    s->model.setModelName("enemy_crab.dfm");
    CStrList cache;
    char error[256] = {};
    // The setup runs in a child process, which must exit with code 10 and print the message on its
    // error output; the test's own process goes on.
    EXPECT_EXIT(s->setup(error, cache), testing::ExitedWithCode(10),
                "Can't find bone Thorax_Fore in skeleton enemy_crab.skl!");
}

TEST_F(SpiderTest, ItsRecordIsTheCharactersWithTheModelName) {
    CSpider written;
    snprintf(written.name, sizeof written.name, "guard");
    written.guardDistance = 40.0f;
    COutStreamMemory out;
    written.save(out);
    // The text is built from the written length, since the buffer need not end in a zero.
    const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
    EXPECT_NE(text.find("\"enemy_spider.dfm\""), std::string::npos);
    EXPECT_EQ(text.find("motion state"), std::string::npos);
    CSpider read;
    CInStreamMemory in(out.getBuffer(), int(out.getHighWater()));
    read.load(in);
    EXPECT_STREQ(read.name, "guard");
    EXPECT_FLOAT_EQ(read.guardDistance, 40.0f);
    // The hit points were not set by the test, so 175 is the spider's own default after the load.
    EXPECT_FLOAT_EQ(read.maxHitPoints, 175.0f);
}
