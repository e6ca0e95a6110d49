// The dog: its leap, bite and spit, the bounce shield turning the spit back,
// hurt with its flinch, the sonic stagger, burning and death.
#include <gtest/gtest.h>

#include "enemies/dog/dog.h"
#include "enemies/frame/creature.h"
#include "render/facade/mini3d.h"
#include "tests/enemies/creature_fixture.h"
#include "tests/enemies/standin_hero.h"

namespace {

// The fixture's default heading faces -x, so a dog placed on the hero's -x side is given this one
// to look toward him.
constexpr float kFacingPlusX = 1.5707963f;

// These sit at namespace scope because the bonus hook installed below is a lambda without
// captures. The count must be set back to 0 before the hook is used.
int bonuses = 0;
int lastBonus = -1;
int lowDraw() { return 0; }  // fRand(a, b) gives a, iRand(a, b) a

// Stands in for the dog where a test sets it alight: the override counts the call and raises
// onFire without running CDog's own version, so the ignition itself can be checked.
class CFireDog : public CDog {
public:
    int fireCalls = 0;
    void setOnFireByBone(float) override {
        ++fireCalls;
        onFire = 1;
    }
};

class DogTest : public CreatureWorld {
protected:
    static void playMotion(CDog* d, const char* motion, float frame = 0.0f) {
        d->model.skipToMotion(motion, frame);
        d->model.setDesiredState(-1);
    }
    static SDamageInfo hit(int type, float amount) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.attackVectorA = CVector(1, 0, 0);
        return d;
    }
};

}  // namespace

// tryToAttack presses button 14 and processControls then acts on the controls, so the leap motion,
// its target and the cooldown are checked after both have run.
TEST_F(DogTest, AHeroHighAboveIsLeaptAtOnceInThreeSecondsAndOneRightAboveMakesItBackOff) {
    CDog* d = creature<CDog>(at(-6), kFacingPlusX);
    // 6 across and 5 up make sqrt(36 + 25), about 7.8, which is the distance handed to seeHero.
    // The second dog's 1 across and 5 up make about 5.1 in the same way.
    hero->warpTo(d->location.pos() + CVector(6, 5, 0), hero->orient);
    seeHero(d, hero, 7.8f);
    ASSERT_TRUE(d->tryToAttack());
    EXPECT_EQ(d->controls.buttons[14].state, 1);
    d->processControls(kDogStand, kFrame);
    EXPECT_EQ(d->motionState(), kDogLeap);
    EXPECT_FLOAT_EQ(d->evadeTarget.y, 90.0f);
    EXPECT_FLOAT_EQ(d->leapTimer, 3.0f);
    // The cooldown holds the next leap back.
    d->controls.reset();
    EXPECT_FALSE(d->tryToAttack());
    // Neither dog nor hero has moved since the refusal, so clearing the timer by hand shows that
    // the cooldown alone held the leap back.
    d->leapTimer = 0.0f;
    EXPECT_TRUE(d->tryToAttack());

    // Straight above (within 2 across the floor) it backs off instead.
    CDog* under = creature<CDog>(at(-20), kFacingPlusX);
    hero->warpTo(under->location.pos() + CVector(1.0f, 5, 0), hero->orient);
    seeHero(under, hero, 5.1f);
    // Zeroed first, so that the 0.5 read afterwards must have been set by this call to
    // tryToAttack.
    under->aiTimers[kEvadeTimer] = 0.0f;
    EXPECT_FALSE(under->tryToAttack());
    EXPECT_EQ(under->controls.buttons[14].state, 0);
    EXPECT_FLOAT_EQ(under->aiTimers[kEvadeTimer], 0.5f);
}

TEST_F(DogTest, UpCloseItBitesFartherItSpitsAndBeyondThreeAndAHalfRangesNeither) {
    struct SCase {
        float distance;
        int button;  // -1: no attack
    };
    // The cases sit on both sides of each limit. The bite reaches 5.0 inclusive, and the spit
    // takes over from there up to 3.5 * 5.0 = 17.5 inclusive; at 17.6 no button is pressed.
    const SCase cases[] = {{5.0f, 2}, {5.1f, 0}, {17.5f, 0}, {17.6f, -1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.distance);
        // A fresh dog for each distance keeps the timers started by one attack from blocking the
        // next case.
        CDog* d = creature<CDog>(at(-c.distance), kFacingPlusX);
        seeHero(d, hero, c.distance);
        EXPECT_EQ(d->tryToAttack(), c.button >= 0);
        EXPECT_EQ(d->controls.buttons[2].state, c.button == 2 ? 1 : 0);
        EXPECT_EQ(d->controls.buttons[0].state, c.button == 0 ? 1 : 0);
        if (c.button >= 0) {
            EXPECT_GE(d->aiTimers[kEvadeTimer], d->evasiveness);
            EXPECT_LE(d->aiTimers[kEvadeTimer], 1.5f * d->evasiveness);
        }
    }
    // A spit still in flight or cooling down holds the next one back; a burning dog does not attack.
    CDog* d = creature<CDog>(at(-10), kFacingPlusX);
    seeHero(d, hero, 10.0f);
    d->spitTimer = 0.5f;
    EXPECT_FALSE(d->tryToAttack());
    // The cooldown is cleared before the dog is set burning, so that onFire is the one thing left
    // to refuse the attack.
    d->spitTimer = 0.0f;
    d->onFire = 1;
    EXPECT_FALSE(d->tryToAttack());
}

TEST_F(DogTest, TheBounceShieldTurnsTheSpitBackOnceAndTheSpitNeverHurtsTheDog) {
    CDog* d = creature<CDog>(at(-12), kFacingPlusX);
    hero->bounceTimer = 1.0f;
    const float health = hero->hitPoints;
    d->spitActive = 1;
    d->spitLife = 1.0f;
    // One unit short of the hero's centre and flying at him, the spit is already inside the
    // shield, so a single call settles the bounce without simulating the flight.
    d->spitPosition = hero->boundsCentre - CVector(1.0f, 0, 0);
    d->spitVelocity = CVector(20.0f, 0, 0);
    EXPECT_FALSE(d->checkForDamage(kDogStand, 99));
    EXPECT_FLOAT_EQ(d->spitVelocity.x, -20.0f);
    EXPECT_FLOAT_EQ(d->spitLife, 4.0f);
    EXPECT_EQ(d->spitActive, 1);
    EXPECT_FLOAT_EQ(hero->hitPoints, health);
    // Still inside the shield in the next frame, the spit flies on outward.
    d->spitLife = 3.9f;
    EXPECT_FALSE(d->checkForDamage(kDogStand, 99));
    EXPECT_FLOAT_EQ(d->spitVelocity.x, -20.0f);
    EXPECT_FLOAT_EQ(d->spitLife, 3.9f);

    // Without the shield it hurts the hero and ends.
    hero->bounceTimer = 0.0f;
    d->spitVelocity = CVector(20.0f, 0, 0);
    EXPECT_TRUE(d->checkForDamage(kDogStand, 99));
    EXPECT_LT(hero->hitPoints, health);
    EXPECT_EQ(d->spitActive, 0);

    // Flying through the dog that spat it, it does it no harm.
    CDog* other = creature<CDog>(at(-30), kFacingPlusX);
    other->spitActive = 1;
    other->spitPosition = other->boundsCentre;
    other->spitVelocity = CVector(-20.0f, 0, 0);
    EXPECT_FALSE(other->checkForDamage(kDogStand, 99));
    EXPECT_FLOAT_EQ(other->hitPoints, 150.0f);
}

TEST_F(DogTest, ASpitThatMeetsAWallLivesToItOrFourTenthsLongerAfterHalfASecond) {
    // A target inside the ledge (x 56 to 62, 3 high): the spit meets its west face.
    CStandInHero* target = standInHero(owned, CVector(59.0f, -1.0f, 4.0f));
    struct SCase {
        CVector from;
        bool longFlight;
    };
    // The first start is near enough to the wall for a flight of at most half a second, the second
    // is not. The check of t against longFlight guards this set-up, so that a changed spit speed
    // cannot leave one branch untested.
    const SCase cases[] = {{CVector(50.8f, 0.0f, 4.0f), false}, {CVector(44.0f, 2.0f, 4.0f), true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.from.x);
        CDog* d = creature<CDog>(c.from, kFacingPlusX);
        d->victimInfo.victim = target;
        d->fireProjectile();
        ASSERT_EQ(d->spitActive, 1);
        ASSERT_GT(d->spitVelocity.x, 0.0f);
        // The time to the wall is taken from where the spit really starts, not from the dog's own
        // position. A flight of 0.4 s keeps a life of 0.4, while one of 0.6 s gets 0.6 + 0.4 =
        // 1.0.
        const float t = (56.0f - d->spitPosition.x) / d->spitVelocity.x;
        EXPECT_EQ(t > 0.5f, c.longFlight);
        EXPECT_NEAR(d->spitLife, t > 0.5f ? t + 0.4f : t, 0.02f);
        EXPECT_GE(d->spitTimer, 1.5f);
        EXPECT_LE(d->spitTimer, 2.0f);
    }
    // Without a victim nothing leaves, but the cooldown restarts.
    CDog* d = creature<CDog>(at(-10), kFacingPlusX);
    d->fireProjectile();
    EXPECT_EQ(d->spitActive, 0);
    EXPECT_GE(d->spitTimer, 1.5f);
}

TEST_F(DogTest, UnseenForTwoFramesItIgnoresBulletsButNotStakesOrSonic) {
    struct SCase {
        int type;
        bool reaches;
    };
    const SCase cases[] = {{kDamageBullet, false}, {kDamageStake, true}, {kDamageSonic, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        CDog* d = creature<CDog>(at(12));
        // creature() marks the dog as seen this frame, so the mark has to be set back by hand. The
        // subtraction is unsigned and wraps harmlessly if fewer than two frames have been counted.
        d->lastFrameVisible = u32(gFrameNumber) - 2u;
        ASSERT_FALSE(d->wasVisible());
        SDamageInfo h = hit(c.type, 10.0f);
        d->getHurt(h);
        // Lost health alone would not do as the sign of a hit, because sonic damage leaves the dog
        // at 150 and shows in its stagger motion instead.
        EXPECT_EQ(d->hitPoints < 150.0f || d->motionState() == kDogSonic, c.reaches);
    }
}

TEST_F(DogTest, SonicCostsNoHealthStaggersAndKillsThreeSecondsLaterKeepingItsTimer) {
    CDog* d = creature<CDog>(at(12));
    SDamageInfo sonic = hit(kDamageSonic, 10.0f);
    d->getHurt(sonic);
    ASSERT_EQ(d->motionState(), kDogSonic);
    EXPECT_FLOAT_EQ(d->hitPoints, 150.0f);
    EXPECT_FLOAT_EQ(d->sonicTimer, 3.0f);
    // 45 frames bring the timer from 3.0 to about 1.5, or some 30 frames a second. A second hit
    // that restarted the countdown would show 3.0 here.
    for (int i = 0; i < 45; ++i) d->process(kFrame);
    SDamageInfo again = hit(kDamageSonic, 10.0f);
    d->getHurt(again);
    EXPECT_NEAR(d->sonicTimer, 1.5f, 0.05f) << "a second sonic hit keeps the countdown";
    // These make 85 frames in all, about 2.8 s, just short of the end; the ten after them make 95,
    // about 3.2 s, and so pass the three seconds.
    for (int i = 0; i < 40; ++i) d->process(kFrame);
    EXPECT_GT(d->hitPoints, 0.0f);
    for (int i = 0; i < 10; ++i) d->process(kFrame);
    EXPECT_EQ(d->hitPoints, 0.0f);
    const int s = d->motionState();
    EXPECT_TRUE(s >= kDogDyingA && s <= kDogDeadC) << s;
}

TEST_F(DogTest, BurningThreeAndAHalfSecondsKillsAndAFireDeathLeavesNoPool) {
    auto* d = creature<CFireDog>(at(12));
    d->onFire = 1;
    // One frame adds about 0.03 s, so 3.4 stays below the limit of 3.5 and the dog lives through
    // this step.
    d->burnTime = 3.4f;
    d->process(kFrame);
    EXPECT_GT(d->hitPoints, 0.0f);
    d->burnTime = 3.5f;
    d->process(kFrame);
    EXPECT_EQ(d->hitPoints, 0.0f);
    EXPECT_EQ(d->motionState() % 2, 0);
    EXPECT_GE(d->motionState(), kDogDyingA);

    auto* f = creature<CFireDog>(at(-12), kFacingPlusX);
    // 500 against a health of 150 kills in one hit, yet the dog must still be set alight once and
    // its health must stop at 0.
    SDamageInfo fire = hit(kDamageFire, 500.0f);
    f->getHurt(fire);
    EXPECT_EQ(f->fireCalls, 1);
    EXPECT_EQ(f->dying, 1) << "a fire death leaves no blood pool";
    EXPECT_EQ(f->hitPoints, 0.0f);
}

TEST_F(DogTest, ItFlinchesAndIsKnockedBackOncePerPeriodAndNeverByFire) {
    // The low draw pins the random values, so that the knock-back speed and the flinch timer can
    // be compared with exact numbers.
    useRandomDraws(lowDraw);
    auto* d = creature<CFireDog>(at(12));
    SDamageInfo fire = hit(kDamageFire, 5.0f);
    d->getHurt(fire);
    EXPECT_EQ(d->knockSpeed, 0.0f);
    EXPECT_NE(d->motionState(), kDogFlinch);

    SDamageInfo bullet = hit(kDamageBullet, 5.0f);
    d->getHurt(bullet);
    EXPECT_EQ(d->motionState(), kDogFlinch);
    EXPECT_FLOAT_EQ(d->knockSpeed, 10.0f);
    // The direction is not a unit vector: its length already carries the speed.
    EXPECT_FLOAT_EQ(d->knockDirection.length(), 10.0f);
    EXPECT_FLOAT_EQ(d->aiTimers[4], 0.25f);

    // Cleared so that a second knock-back would be visible. No frame runs in between, so the
    // flinch timer still stands at 0.25. The hit itself still costs health: 150 less three hits of
    // 5 is 135.
    d->knockSpeed = 0.0f;
    SDamageInfo second = hit(kDamageBullet, 5.0f);
    d->getHurt(second);
    EXPECT_EQ(d->knockSpeed, 0.0f) << "the flinch timer holds the next knock-back";
    EXPECT_FLOAT_EQ(d->hitPoints, 135.0f);
}

TEST_F(DogTest, FrozenAVictimlessDogStandsAndAChasingOneRelaxes) {
    gGame->enemiesFrozen = 1;
    CDog* lone = creature<CDog>(at(30));
    playMotion(lone, "run");
    lone->handleRegularSim(kFrame, kDogRun);
    EXPECT_EQ(lone->motionState(), kDogStand);

    CDog* hunter = creature<CDog>(at(8));
    seeHero(hunter, hero, 8.0f);
    hunter->goal = kGoalChase;
    // Called directly, without a whole frame, to show that building the controls under the freeze
    // is what drops both the chase goal and the AI's copy of the victim.
    hunter->buildAIControls(kFrame);
    EXPECT_EQ(hunter->goal, kGoalRelaxed);
    EXPECT_EQ(hunter->aiVictimInfo.victim, nullptr);
}

TEST_F(DogTest, TheDeadDogPaysTheKillBonusOfKindOneOnce) {
    // The current record is copied and one entry replaced, so the other imports keep working; the
    // fixture's scoped record undoes the change afterwards.
    SGameImports record = gameImports();
    bonuses = 0;
    record.scoreAddEventBonus = [](int type) {
        ++bonuses;
        lastBonus = type;
    };
    setGameImports(record);
    CDog* d = creature<CDog>(at(12));
    d->hitPoints = 0.0f;
    d->spitActive = 1;
    playMotion(d, "die_b");
    EXPECT_EQ(d->getDeadState(), 1);
    playMotion(d, "dead_b");
    // The dead state is asked for repeatedly, as a caller might do frame after frame, and the
    // bonus must still be counted once.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d->getDeadState(), 2);
    EXPECT_EQ(bonuses, 1);
    EXPECT_EQ(lastBonus, 1);
    EXPECT_EQ(d->spitActive, 0);
}
