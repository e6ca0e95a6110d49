// The roach: what it feeds on and when it notices the hero, when it bites
// and when it breathes fire, the breath's and the bite's damage windows,
// the sonic convulsion, fire, burning to death, unseen hits, the evasion
// point, its death's pool and score; its set-up and its record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/gore/gore.h"
#include "effects/particles/particles.h"
#include "enemies/frame/huntframe.h"
#include "enemies/roach/roach.h"
#include "objects/item/item.h"
#include "render/facade/mini3d.h"
#include "runtime/files/stream.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"
#include "tests/support/debug_text.h"

namespace {

// File scope, because the score hook is a lambda without captures. SetUp resets both before each
// test.
int scoreEvents = 0, lastScoreEvent = -1;

// A roach that records its voices and its victim choices.
class CTestRoach : public CRoach {
public:
    std::vector<int> voices;
    int choices = 0;
    // Notes the voice and then passes it on, so the roach behaves as it would without the
    // recorder. What is counted is requests, whether or not a sound follows.
    void say(int voice) override {
        voices.push_back(voice);
        CRoach::say(voice);
    }
    // The count tells whether a goal choice got as far as looking for a victim, which the goal
    // alone would not show.
    void chooseVictim(float dt) override {
        ++choices;
        CRoach::chooseVictim(dt);
    }
};

// Adds to the creature world a score counter and an empty gore system, so that a pool found in a
// test comes from that test's own roaches.
class RoachTest : public CreatureWorld {
protected:
    void SetUp() override {
        CreatureWorld::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the world is used.
        if (HasFatalFailure()) return;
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
        // The gore is emptied while the world it lies in still stands, before the base takes that
        // down.
        gGore->reset();
        CreatureWorld::TearDown();
    }
    static void playMotion(CCharacter* c, const char* motion, float frame = 0.0f) {
        c->model.skipToMotion(motion, frame);
        c->model.setDesiredState(-1);
    }
    // Last seen two frames ago. The arithmetic is unsigned, so a frame number below 2 would wrap
    // round to a huge value.
    static void unseen(CCharacter* c) { c->lastFrameVisible = u32(gFrameNumber) - 2; }
    // One actor serves as both attacker and inflictor. Left null, the blow comes from nobody; the
    // roach itself can be passed to make it its own blow.
    static SDamageInfo hit(int type, float amount, CVorakActor* attacker = nullptr) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.attacker = d.inflictor = attacker;
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
    // A loose item lying at a world point, filed in the level.
    CItem* item(const CVector& where) {
        auto* i = new CItem;
        // The number of objects owned so far goes into the name, so items made one after another
        // get different names.
        snprintf(i->name, sizeof i->name, "item%d", int(owned.size()));
        owned.emplace_back(i);
        i->warpTo(where, CVector(0, 0, 0));
        CBoundingBox3D box;
        box.min = CVector(-0.5f, 0, -0.5f);
        box.max = CVector(0.5f, 1, 0.5f);
        i->setBoundingBox(box);
        // Filed again after place and box are set, so that searches of the level go by the final
        // ones.
        i->removeFromBsp();
        i->insertIntoBsp();
        return i;
    }
    // Holds only while the dying states are consecutive, with A first and C last.
    static bool dyingState(int s) { return s >= kRoachDyingA && s <= kRoachDyingC; }
};

TEST_F(RoachTest, WithNothingNearItStandsAskingForItsAmbientLine) {
    CTestRoach* r = creature<CTestRoach>(at(-70, -2));
    for (int f = 0; f < 12; ++f) r->process(kFrame);
    EXPECT_EQ(r->motionState(), kRoachStand);
    EXPECT_EQ(r->feedTarget, nullptr);
    EXPECT_EQ(r->goal, kGoalRelaxed);
    int ambient = 0;
    for (int v : r->voices) ambient += v == kVoiceAmbient;
    // Twelve frames were run; two are allowed to pass without a request.
    EXPECT_GE(ambient, 10) << "every frame it stands it asks for the line";
}

TEST_F(RoachTest, ItFeedsOnTheNearestItemWithinReachAndKeepsTheOneItChose) {
    struct SCase {
        const char* what;
        std::vector<CVector> items;  // offsets from the roach
        int chosen;                  // index, -1 none
    };
    const SCase cases[] = {
        {"nothing lying near", {}, -1},
        {"more than 3 above", {CVector(5, 3.5f, 0)}, -1},
        {"more than 3 below", {CVector(5, -3.5f, 0)}, -1},
        {"beyond 25", {CVector(26, 0, 0)}, -1},
        {"within 3 of its height", {CVector(5, 0.5f, 0)}, 0},
        {"the nearest of two", {CVector(9, 0, 0), CVector(4, 0, 0)}, 1},
    };
    float x = -70.0f;
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.what);
        CTestRoach* r = creature<CTestRoach>(at(x, -2));
        std::vector<CItem*> placed;
        // The offsets start at the roach's actual position, so the height limits of 3 are tested
        // against where it really stands.
        for (const CVector& o : k.items) placed.push_back(item(r->location.pos() + o));
        r->getDesiredGoal(kFrame);
        EXPECT_EQ(r->goal, kGoalRelaxed);
        // With items at 9 and 4 the second is expected, so neither the order of filing nor the
        // first find may decide.
        EXPECT_EQ(r->feedTarget, k.chosen < 0 ? nullptr : placed[size_t(k.chosen)]);
        if (k.chosen >= 0) {
            // Once chosen it stays the target, even taken far away, and the roach walks to its place.
            CItem* first = placed[size_t(k.chosen)];
            // Sixty is well beyond the reach of 25, and the new item at 2 would win a fresh
            // search. Keeping the old target shows that no new search replaces it.
            first->warpTo(r->location.pos() + CVector(60, 0, 0), CVector(0, 0, 0));
            CItem* nearer = item(r->location.pos() + CVector(2, 0, 0));
            r->getDesiredGoal(kFrame);
            EXPECT_EQ(r->feedTarget, first);
            // This one is not in the placed list, so it has to be taken out separately. The cases
            // share one spot, and a leftover item would be food for the next roach.
            nearer->removeFromBsp();
        }
        for (CItem* i : placed) i->removeFromBsp();
        r->removeFromBsp();
    }
    // At the item it presses its feed button and feeds.
    CTestRoach* r = creature<CTestRoach>(at(-70, -2));
    CItem* food = item(r->location.pos() + CVector(1, 0, 0));
    r->feedTarget = food;
    r->goal = kGoalRelaxed;
    // The order matters: this call presses the feed button, and processControls then turns the
    // button into the motion.
    r->buildAIControls(kFrame);
    r->processControls(kRoachStand, kFrame);
    EXPECT_EQ(r->motionState(), kRoachFeed);
}

TEST_F(RoachTest, TheHeroIsNoticedUpToSixtyFourIncluded) {
    CTestRoach* r = creature<CTestRoach>(at(10));
    EXPECT_FLOAT_EQ(r->guardDistance, 64.0f);
    const CVector d = hero->location.pos() - r->location.pos();
    const float distance = std::sqrt(d * d);
    // The limit is fitted to the measured distance instead of moving the roach to 64, so that the
    // comparison at equality is not upset by rounding of positions.
    r->guardDistance = distance;
    r->getDesiredGoal(kFrame);
    EXPECT_EQ(r->choices, 1) << "exactly at the guard distance";
    r->guardDistance = distance * 0.999f;
    // The victim is set by hand, so that its loss below is the work of the goal choice. The count
    // stays at 1 because out of range no victim is chosen.
    r->victimInfo.victim = hero;
    r->getDesiredGoal(kFrame);
    EXPECT_EQ(r->choices, 1);
    EXPECT_EQ(r->victimInfo.victim, nullptr) << "beyond it the victim is forgotten";
}

TEST_F(RoachTest, ItBitesUpCloseAndBreathesFireFartherOutOnlyFacingWithAClearLineAndAfterTheCoolDown) {
    struct SCase {
        const char* what;
        float distance;
        float offDegrees;
        float coolDown;
        int button;  // -1 none
    };
    const SCase cases[] = {
        {"bite at 4", 4.0f, 0.0f, 0.0f, kRoachBiteButton},
        {"bite during the cool-down", 3.0f, 0.0f, 1.0f, kRoachBiteButton},
        {"fire just beyond 4", 4.01f, 0.0f, 0.0f, kRoachFireButton},
        {"fire at 12", 12.0f, 0.0f, 0.0f, kRoachFireButton},
        {"nothing beyond 12", 12.01f, 0.0f, 0.0f, -1},
        {"no fire during the cool-down", 8.0f, 0.0f, 0.5f, -1},
        {"facing 4 degrees off", 8.0f, 4.0f, 0.0f, kRoachFireButton},
        {"facing 6 degrees off", 8.0f, 6.0f, 0.0f, -1},
        {"no bite 6 degrees off", 3.0f, 6.0f, 0.0f, -1},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.what);
        // On the open terrace south of the walkway, facing a target 8 east (+x) turned by the offset.
        CStandInHero* target = standInHero(owned, CVector(48, 0, -10));
        CTestRoach* r = creature<CTestRoach>(CVector(40, 0, -10), 1.5707963f + k.offDegrees * 3.14159265f / 180.0f);
        // The target stands 8 away in every case. The distance under test is the one given here,
        // so the limits can be tried without moving anyone.
        seeHero(r, target, k.distance);
        r->aiTimers[kAttackTimer] = k.coolDown;
        const bool started = r->tryToAttack();
        EXPECT_EQ(started, k.button >= 0);
        EXPECT_EQ(r->controls.buttons[kRoachBiteButton].state, k.button == kRoachBiteButton ? 1 : 0);
        EXPECT_EQ(r->controls.buttons[kRoachFireButton].state, k.button == kRoachFireButton ? 1 : 0);
        // Only the breath is armed. Without this flag the fire motion alone must not be taken as
        // an attack ready to hurt.
        EXPECT_EQ(r->fireBreathArmed, k.button == kRoachFireButton);
        // Both leave the level before the next case, since its pair is placed on the same spots.
        r->removeFromBsp();
        target->removeFromBsp();
    }
    // A breath started sets the cool-down to 1.5 .. 2 s, the next attack an evasion.
    CStandInHero* target = standInHero(owned, CVector(48, 0, -10));
    CTestRoach* r = creature<CTestRoach>(CVector(40, 0, -10), 1.5707963f);
    seeHero(r, target, 8.0f);
    ASSERT_TRUE(r->tryToAttack());
    // The cool-down and the evasion mark are checked after the button has become a motion, when
    // the breath has really begun.
    r->processControls(kRoachStand, kFrame);
    EXPECT_EQ(r->motionState(), kRoachFire);
    EXPECT_GE(r->aiTimers[kAttackTimer], 1.5f);
    EXPECT_LE(r->aiTimers[kAttackTimer], 2.0f);
    EXPECT_TRUE(r->evadeAfterAttack);
    // The buttons are released first, so that the refusal that follows is not mixed up with the
    // press left from the first breath.
    r->controls.reset();
    EXPECT_FALSE(r->tryToAttack()) << "once per cool-down";

    // Through the terrace's west wall (x 30) neither attack starts.
    CTestRoach* walled = creature<CTestRoach>(CVector(33, 0, 4), -1.5707963f);
    CStandInHero* beyond = standInHero(owned, CVector(27, 0, 4));
    seeHero(walled, beyond, 6.0f);
    EXPECT_FALSE(walled->tryToAttack());
    // The two still stand 6 apart with the wall between. Given as 3 the victim is in biting
    // distance, so this shows that the bite needs a clear line as well.
    seeHero(walled, beyond, 3.0f);
    EXPECT_FALSE(walled->tryToAttack());
}

TEST_F(RoachTest, OneBreathHitsOnceFirstTestedSevenTenthsAfterTheFlameThenEveryTenth) {
    struct SCase {
        const char* what;
        float ahead;  // the target's distance in front of the roach
        int hits;
    };
    const SCase cases[] = {{"in reach", 7.0f, 1}, {"out of reach", 30.0f, 0}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.what);
        CStandInHero* target = standInHero(owned, at(-20 - k.ahead));
        CTestRoach* r = creature<CTestRoach>(at(-20), -1.5707963f);
        // With a guard distance of 0 the roach takes no victim of its own, so its goal choices do
        // not disturb the motion under test.
        r->guardDistance = 0.0f;
        playMotion(r, "fire");
        // The motion is started directly, without tryToAttack, so the arming and the new attack id
        // that belong to an attack have to be supplied here.
        r->fireBreathArmed = true;
        r->currentAttackId = SDamageInfo::getNextAttackId();
        int flameFrame = -1, firstTest = -1, tests = 0, lastTestZoneFrame = -1;
        std::vector<int> testFrames;
        // Between resets the timer runs down, so a rise from one frame to the next marks a reset,
        // and the value it rises to tells which kind.
        float previous = r->fireDamageTimer;
        for (int f = 0; f < 70 && (f == 0 || r->motionState() == kRoachFire); ++f) {
            // The number of hits before the frame is kept, to tie a new hit to the very frame it
            // came in.
            const size_t before = target->ids.size();
            r->process(kFrame);
            if (flameFrame < 0 && r->fireBreathEffect) flameFrame = f;
            // A test resets the timer to 0.1; the flame's start sets 0.7.
            if (r->fireDamageTimer > previous + 1e-4f && std::fabs(r->fireDamageTimer - 0.1f) < 1e-4f) {
                testFrames.push_back(f);
                ++tests;
                if (firstTest < 0) firstTest = f;
                lastTestZoneFrame = f;
            }
            if (target->ids.size() > before) {
                // A hit may fall only on a frame with a test. Before the first test the expected
                // value is -1, which no frame equals, so an early hit fails.
                EXPECT_EQ(f, testFrames.empty() ? -1 : testFrames.back());
            }
            previous = r->fireDamageTimer;
        }
        ASSERT_GE(flameFrame, 0);
        ASSERT_GE(firstTest, 0);
        EXPECT_EQ(target->ids.size(), size_t(k.hits));
        for (size_t i = 0; i < target->types.size(); ++i) {
            EXPECT_EQ(target->types[i], int(kDamageFire));
            EXPECT_GE(target->amounts[i], 8.0f);
            EXPECT_LE(target->amounts[i], 12.0f);
        }
        // 0.7 s is 21 frames; each later test 3 frames (0.1 s) after the last.
        EXPECT_NEAR(firstTest - flameFrame, 21, 1);
        if (k.hits == 0) {
            // Only a miss leaves the breath armed, so the spacing of later tests can be measured
            // only with the target out of reach.
            ASSERT_GE(testFrames.size(), 3u);
            for (size_t i = 1; i < testFrames.size(); ++i) EXPECT_NEAR(testFrames[i] - testFrames[i - 1], 3, 1);
            // The window closes at zone 3 (frame 45 of the motion).
            EXPECT_LE(lastTestZoneFrame, 46);
            // The lower bound guards against the tests stopping early: with one every 3 frames,
            // the last has to come near the end of the window.
            EXPECT_GE(lastTestZoneFrame, 38);
        } else {
            EXPECT_EQ(tests, 1) << "a hit disarms the breath";
        }
        target->removeFromBsp();
        r->removeFromBsp();
    }
}

TEST_F(RoachTest, ABiteHurtsTheHeroOncePerWindow) {
    // East of the hero, facing him, the bite point over him.
    CTestRoach* r = creature<CTestRoach>(at(3.5f), -1.5707963f);
    r->guardDistance = 0.0f;
    const float before = hero->hitPoints;
    playMotion(r, "bite");
    // A new attack id, as a bite started by the roach itself would have. The damage window stays
    // open over several frames, and the blow must still count once.
    r->currentAttackId = SDamageInfo::getNextAttackId();
    int hurtFrames = 0;
    float last = before;
    for (int f = 0; f < 30 && (f == 0 || r->motionState() == kRoachBite); ++f) {
        r->process(kFrame);
        // Counts frames in which the hero lost hit points, not the amount, so two blows of one
        // bite would show as 2.
        if (hero->hitPoints < last) ++hurtFrames;
        last = hero->hitPoints;
    }
    EXPECT_EQ(hurtFrames, 1);
    EXPECT_GE(before - hero->hitPoints, 3.0f);
    EXPECT_LE(before - hero->hitPoints, 7.0f);
    EXPECT_FALSE(creature<CTestRoach>(at(-30))->checkForDamage(kRoachMove, 0)) << "outside its attacks nothing is hurt";
}

TEST_F(RoachTest, SonicConvulsesWithoutHurtingAndKillsAfterExactlyThreeSeconds) {
    CTestRoach* r = creature<CTestRoach>(at(20));
    r->guardDistance = 0.0f;
    // A hundred is more than its 75 hit points, so an ordinary blow of this size would kill at
    // once.
    SDamageInfo sonic = hit(kDamageSonic, 100.0f);
    r->getHurt(sonic);
    ASSERT_EQ(r->motionState(), kRoachSonic);
    EXPECT_FLOAT_EQ(r->sonicDeathTimer, 3.0f);
    for (int f = 0; f < 45; ++f) r->process(kFrame);
    SDamageInfo again = hit(kDamageSonic, 100.0f);
    r->getHurt(again);
    // 45 frames are 1.5 s, which leaves 1.5 of the 3. A blast that restarted the timer would put
    // it back to 3.
    EXPECT_NEAR(r->sonicDeathTimer, 1.5f, 1e-3f) << "a second blast changes nothing";
    EXPECT_FLOAT_EQ(r->hitPoints, 75.0f);
    // That makes 89 frames, one short of 3 s, and it must still be alive and convulsing.
    for (int f = 0; f < 44; ++f) r->process(kFrame);
    EXPECT_FLOAT_EQ(r->hitPoints, 75.0f);
    EXPECT_EQ(r->motionState(), kRoachSonic);
    // The time is up at frame 90; the extra frame leaves room for rounding in the summed frame
    // times.
    for (int f = 0; f < 2; ++f) r->process(kFrame);
    EXPECT_EQ(r->hitPoints, 0.0f);
    EXPECT_TRUE(dyingState(r->motionState())) << r->motionState();
    EXPECT_EQ(r->voices.back(), kVoiceDie);
}

TEST_F(RoachTest, FireNeitherThrowsBackNorFlinchesAndAFireKillLeavesNoPool) {
    struct SCase {
        int type;
        bool knocked;
    };
    for (const SCase& k : {SCase{kDamageBullet, true}, SCase{kDamageFire, false}}) {
        SCOPED_TRACE(k.type);
        CTestRoach* r = creature<CTestRoach>(at(20));
        SDamageInfo d = hit(k.type, 5.0f);
        r->getHurt(d);
        EXPECT_FLOAT_EQ(r->hitPoints, 70.0f);
        EXPECT_EQ(r->knockBackSpeed > 0.0f, k.knocked);
        // Both take the same 5 hit points; only the bullet also brings the flinch and the push.
        EXPECT_EQ(r->motionState() == kRoachFlinch, k.knocked);
        if (k.knocked) {
            EXPECT_NEAR(r->knockBackVelocity.length(), r->knockBackSpeed, 1e-3f);
        }
        r->removeFromBsp();
    }
    // Deaths: the pool and score type 1 once, no pool after a fire kill.
    struct SDeath {
        int type;
        bool pool;
    };
    float x = 12.0f;
    for (const SDeath& k : {SDeath{kDamageBullet, true}, SDeath{kDamageFire, false}}) {
        SCOPED_TRACE(k.type);
        scoreEvents = 0;
        // The roaches die at 18 and 24, so the pool of the first is not found under the second.
        CTestRoach* r = creature<CTestRoach>(at(x += 6.0f));
        r->guardDistance = 0.0f;
        SDamageInfo d = hit(k.type, 200.0f);
        r->getHurt(d);
        EXPECT_EQ(r->hitPoints, 0.0f);
        EXPECT_TRUE(dyingState(r->motionState()));
        for (int f = 0; f < 60 && !r->poolMe; ++f) r->process(kFrame);
        // Relies on the dead states coming after the dying ones in the enumeration.
        EXPECT_GE(r->motionState(), kRoachDeadA);
        EXPECT_EQ(r->getDeadState(), 2);
        // The roach goes on being processed after getDeadState has answered 2, so a score paid
        // once per frame or per call would show here.
        for (int f = 0; f < 5; ++f) r->process(kFrame);
        EXPECT_EQ(scoreEvents, 1);
        EXPECT_EQ(lastScoreEvent, 1);
        // The gore has its own process call, which the roach's frames do not stand in for, so it
        // gets some before the ground is asked for blood.
        for (int f = 0; f < 5; ++f) gGore->process();
        CVector under = r->location.pos();
        EBloodType blood = kBloodNone;
        EXPECT_EQ(gGore->steppedInBlood(under, &blood), k.pool);
    }
}

TEST_F(RoachTest, ABurningRoachDiesThreeAndAHalfSecondsAfterCatchingFireAndCharsForTen) {
    CTestRoach* r = creature<CTestRoach>(at(20));
    r->guardDistance = 0.0f;
    // One hit point is enough to set it alight and leaves 74, so the death that follows comes from
    // the burning and not from the blow.
    SDamageInfo flame = hit(kDamageFire, 1.0f);
    r->getHurt(flame);
    ASSERT_TRUE(r->onFire);
    EXPECT_FLOAT_EQ(r->burnTime, 0.0f);
    int frames = 0;
    while (r->hitPoints > 0.0f && frames < 200) {
        r->process(kFrame);
        ++frames;
    }
    // 3.5 s are 105 frames; the result may be off by at most two of them.
    EXPECT_NEAR(frames * kFrame, 3.5f, 2.5f * kFrame) << "at full health it burns to death";
    // The char overlay's opacity is burnTime / 10: full only after ten seconds.
    for (int f = 0; f < 400; ++f) r->process(kFrame);
    // 400 more frames are over 13 s, well past ten in all, so exactly 10 shows that the time goes
    // on counting on the dead roach and stops at its limit.
    EXPECT_FLOAT_EQ(r->burnTime, 10.0f);
}

TEST_F(RoachTest, UnseenItTakesOnlyExplosionsStakesAndSonic) {
    struct SCase {
        bool seen;
        int type;
        float hitPointsAfter;
        int stateAfter;
    };
    const SCase cases[] = {
        {false, kDamageBullet, 75.0f, kRoachStand},    {false, kDamageFire, 75.0f, kRoachStand},
        {false, kDamageGeneric, 75.0f, kRoachStand},   {false, kDamageExplosion, 65.0f, kRoachFlinch},
        {false, kDamageStake, 65.0f, kRoachFlinch},    {false, kDamageSonic, 75.0f, kRoachSonic},
        {true, kDamageBullet, 65.0f, kRoachFlinch},    {true, kDamageRefused, 75.0f, kRoachStand},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.type);
        SCOPED_TRACE(k.seen);
        CTestRoach* r = creature<CTestRoach>(at(12));
        CTestRoach* other = creature<CTestRoach>(at(20));
        // The roach counts as seen unless this is called, so the cases with a seen roach need no
        // step of their own.
        if (!k.seen) unseen(r);
        // The blow comes from a second roach, because one from the roach itself is refused
        // whatever its kind, as the end of the test shows.
        SDamageInfo d = hit(k.type, 10.0f, other);
        r->getHurt(d);
        EXPECT_FLOAT_EQ(r->hitPoints, k.hitPointsAfter);
        EXPECT_EQ(r->motionState(), k.stateAfter);
        r->removeFromBsp();
        other->removeFromBsp();
    }
    // Seen, and hit by a bullet that cost 10 above: the attacker is the one thing that differs, so
    // the refusal is due to that.
    CTestRoach* r = creature<CTestRoach>(at(12));
    SDamageInfo own = hit(kDamageBullet, 10.0f, r);
    r->getHurt(own);
    EXPECT_FLOAT_EQ(r->hitPoints, 75.0f) << "its own blow is never taken";
}

TEST_F(RoachTest, AfterAnAttackItEvadesTenAlongXOnTheHerosDepthOrStays) {
    // On the open terrace, the hero 6 west: the point lies 10 along x further east, at the hero's z.
    place(40, 0);
    hero->warpTo(CVector(40, 0, -10), CVector(0, 1.5707963f, 0));
    CTestRoach* r = creature<CTestRoach>(CVector(46, 0, -10.5f));
    ASSERT_TRUE(r->tryToEvade());
    // The offset is 6 in x and -0.5 in z, about 6.02 long. Ten along it gives 9.97 in x, so the
    // point is near x 55.97, while z is taken from the hero and not from the direction.
    const CVector away = r->location.pos() - hero->location.pos();
    EXPECT_NEAR(r->desiredDestination.x, r->location.x + 10.0f * away.x / away.length(), 1e-3f);
    EXPECT_FLOAT_EQ(r->desiredDestination.y, r->location.y);
    EXPECT_FLOAT_EQ(r->desiredDestination.z, hero->location.z);
    // Beyond the terrace's east wall (x 80) there is no way: it stays.
    CTestRoach* far = creature<CTestRoach>(CVector(75, 0, -10));
    // Ten further east would be x 85, past the wall at 80. On failure the destination is the
    // roach's own place, not the blocked point.
    EXPECT_FALSE(far->tryToEvade());
    EXPECT_FLOAT_EQ(far->desiredDestination.x, 75.0f);
    place(53, 0);
    // Against the terrace's west wall the way is blocked: it stays.
    CTestRoach* walled = creature<CTestRoach>(CVector(33, 0, 4));
    // The hero is east of it, so away from him is west: about x 23, behind the wall at 30.
    EXPECT_FALSE(walled->tryToEvade());
    EXPECT_FLOAT_EQ(walled->desiredDestination.x, 33.0f);
    // On the hero's own spot the direction has no length: the point is its own x, never NaN.
    CTestRoach* onHero = creature<CTestRoach>(hero->location.pos());
    // The result is not checked, since either answer is allowed here. What matters is that
    // dividing by a length of zero does not reach the destination.
    onHero->tryToEvade();
    EXPECT_TRUE(std::isfinite(onHero->desiredDestination.x));
    EXPECT_TRUE(std::isfinite(onHero->desiredDestination.z));
    // The goal step: an attack decision after an attack is an evasion to an unset point first.
    CTestRoach* g = creature<CTestRoach>(at(-6), 1.5707963f);
    g->goal = kGoalAttack;
    // The mark left by an attack turns the next attack decision into an evasion. The victim is
    // still taken, and the point is left unset for a later step to choose.
    g->evadeAfterAttack = true;
    g->guardDistance = 64.0f;
    g->getDesiredGoal(kFrame);
    ASSERT_EQ(g->victimInfo.victimStatus, 1);
    EXPECT_EQ(g->goal, kGoalEvading);
    EXPECT_TRUE(huntIsUnset(g->desiredDestination));
}

TEST_F(RoachTest, AFlameThatCannotStartLeavesItsHandleAtZero) {
    CTestRoach* r = creature<CTestRoach>(at(-20), -1.5707963f);
    // Every live effect busy: the breath's effect cannot start.
    std::vector<uint32_t> busy;
    for (int i = 0; i < 80; ++i) {
        const uint32_t h = startEffect(CRoach::kFireBreathFxFilename, at(0), CVector(0, 0, 1), CVector(0, 0, 0),
                                       CVector(0, 0, 0), 0.0f);
        // A start that fails gives 0, so only real handles are kept for the clean-up.
        if (h) busy.push_back(h);
    }
    r->guardDistance = 0.0f;
    playMotion(r, "fire");
    r->fireBreathArmed = true;
    for (int f = 0; f < 20; ++f) r->process(kFrame);
    EXPECT_EQ(r->fireBreathEffect, 0u);
    SDamageInfo d = hit(kDamageBullet, 200.0f);
    // The killing blow comes while the breath has no flame, so ending the attack has to cope with
    // a handle of 0.
    r->getHurt(d);
    EXPECT_EQ(r->fireBreathEffect, 0u);
    // Frees the effects again, since they would otherwise stay busy for the tests that follow.
    for (uint32_t h : busy) killEffect(h);
}

TEST_F(RoachTest, ItsWarningAndItsFailuresAreWordedAsTheGameWordsThem) {
    CTestRoach* r = creature<CTestRoach>(at(20));
    r->guardDistance = 0.0f;
    const std::string seen = debugTextOf([&] {
        // With the guard distance at 0 the roach finds no victim, so an attack goal set by hand is
        // the contradiction it warns of before falling back to relaxed.
        r->goal = kGoalAttack;
        r->getDesiredGoal(kFrame);
    });
    EXPECT_NE(seen.find(std::string(r->name) + " is attacking, but he's got no victim!"), std::string::npos) << seen;
    EXPECT_EQ(r->goal, kGoalRelaxed);
    // A goal set from outside stays.
    r->goal = kGoalSearch;
    r->getDesiredGoal(kFrame);
    EXPECT_EQ(r->goal, kGoalSearch);

    // Built without the fixture's creature call, so that setup runs for the first time inside the
    // death test, with a model that lacks the bone.
    auto* wrong = new CRoach;
    owned.emplace_back(wrong);
    snprintf(wrong->name, sizeof wrong->name, "wrongroach");
    wrong->model.setModelName("enemy_crab.dfm");
    CStrList cache;
    char error[256] = {};
    // The statement runs in a child process, so the exit with code 10 does not end the test
    // program. The text is matched as a pattern against the child's error output.
    EXPECT_EXIT(wrong->setup(error, cache), testing::ExitedWithCode(10),
                "Can't find bone Head_2 in skeleton enemy_crab.skl!");
}

TEST_F(RoachTest, ItsRecordIsTheCharactersWithTheModelNameAndASpawnNeverPatrols) {
    CRoach written;
    snprintf(written.name, sizeof written.name, "feeder");
    // Differs from the default of 64, so the value read back must have come from the record.
    written.guardDistance = 40.0f;
    COutStreamMemory out;
    written.save(out);
    const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
    EXPECT_NE(text.find("\"ENEMY_ROACH.dfm\""), std::string::npos);
    CRoach read;
    // Reads straight from the buffer of the output stream, which therefore has to outlive the
    // reading.
    CInStreamMemory in(out.getBuffer(), int(out.getHighWater()));
    read.load(in);
    EXPECT_STREQ(read.name, "feeder");
    EXPECT_FLOAT_EQ(read.guardDistance, 40.0f);
    EXPECT_FLOAT_EQ(read.maxHitPoints, 75.0f);

    CTestRoach* r = creature<CTestRoach>(at(20));
    // The pattern and the burn time are given leftovers first, so that the empty pattern and the
    // zero below are the work of spawn.
    snprintf(r->patrolNamePattern, sizeof r->patrolNamePattern, "P?");
    r->burnTime = 4.0f;
    CLocation where = {};
    where.setPos(at(22));
    r->spawn(where, CVector(0, 0, 0), 1);
    EXPECT_EQ(r->patrolNamePattern[0], 0);
    EXPECT_FLOAT_EQ(r->burnTime, 0.0f);
    EXPECT_EQ(r->motionState(), kRoachStand);
    EXPECT_FLOAT_EQ(r->hitPoints, 75.0f);
}

}  // namespace
