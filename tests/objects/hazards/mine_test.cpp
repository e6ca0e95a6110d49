// The bouncing mine: the trigger distance and the leap that ends in the
// blast 0.4 s later, shots on and off screen, fall mode, the glow and the
// beep at the ends of the bob, a spent mine, the blast's push, the archive.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/mainchar/mainchar.h"
#include "objects/mine/mine.h"
#include "render/facade/mini3d.h"
#include "tests/objects/hazards/hazards_fixture.h"

namespace {

using hazardtest::HazardsTest;
using hazardtest::log;
using machinestest::recorder;

// Steps a mine by hand and judges it by its own state and by what the shared log and recorder have
// collected: damage, glows, effects and sounds. SetUp provides the box model, then places and sets
// up one mine at the origin. Each test moves a hero or sends a hit, calls process or getHurt, and
// compares the counts. A blast leaves a mine spent, so tests that run several cases build a new
// mine for each.
class MineTest : public HazardsTest {
protected:
    static constexpr float kStep = 0.05f;  // steps that add up to the leap exactly
    CMine mine;
    void SetUp() override {
        HazardsTest::SetUp();
        provideBox("mine.SMF", -0.5f, 0, -0.5f, 0.5f, 0.5f, 0.5f);
        snprintf(mine.name, sizeof mine.name, "mine");
        place(mine, CVector(0, 0, 0));
        setUpActor(mine);
    }
    // Steps of kStep until the mine explodes (at most n); -1 when it does not.
    int framesToBlast(int n) {
        // The state is read only after a step, so the count starts at 1 and, multiplied by kStep,
        // gives the time taken: 8 steps of 0.05 are 0.4 s.
        for (int i = 1; i <= n; ++i) {
            mine.process(kStep);
            if (mine.mineState == CMine::kExploded) return i;
        }
        return -1;
    }
};

TEST_F(MineTest, AHeroJustInsideTheTriggerRadiusStartsTheLeapAndTheBlastFollowsAtItsTop) {
    // The radius itself is outside: at 7.0 nothing happens, at 6.9 the mine leaps.
    const struct Case {
        float distance;
        bool leaps;
    } cases[] = {{7.5f, false}, {7.0f, false}, {6.9f, true}, {0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        CMine m;
        place(m, CVector(0, 0, 0));
        setUpActor(m);
        hero.put(CVector(c.distance, 0, 0));
        // Sounds are counted in the recorder and damage in the log, so both are emptied, or one
        // case's beep and blast would be counted in the next.
        log() = hazardtest::Log();
        recorder().started.clear();
        m.process(kFrame);
        EXPECT_EQ(m.mineState == CMine::kLeaping, c.leaps);
        EXPECT_EQ(startedCount("beep-02.wav"), c.leaps ? 1 : 0);
        if (!c.leaps) continue;
        int frames = 0;
        // The step that started the leap is not counted, since the mine is already leaping here.
        // The limit of 100 ends the loop if the blast never comes.
        while (m.mineState != CMine::kExploded && frames < 100) {
            m.process(kStep);
            ++frames;
        }
        EXPECT_EQ(frames, 8);  // 0.4 s
        ASSERT_EQ(log().damage.size(), 1u);
        const hazardtest::Damage& d = log().damage[0];
        EXPECT_TRUE(d.world);
        EXPECT_EQ(d.hit.damageType, kDamageMine);
        EXPECT_FLOAT_EQ(d.hit.amount, 10.0f);
        EXPECT_EQ(d.hit.attacker, &m);
        EXPECT_FLOAT_EQ(d.query.radius, 7.0f);
        EXPECT_EQ(d.query.purpose, 2);  // as explosions: what blasts reach
        // The mine is on the ignore list of its own blast query.
        EXPECT_TRUE(d.query.isActorIgnored(&m));
        EXPECT_EQ(log().effectCount("bouncingBetty.fx"), 1);
        EXPECT_EQ(startedCount("EXPLODE?.WAV@3"), 1);
    }
}

TEST_F(MineTest, AShotLeapsTheMineOnlyWhileItIsOnScreen) {
    hero.put(CVector(20, 0, 0));
    SDamageInfo offScreen = hitOf(kDamageBullet, 1);
    // A mine last seen five frames ago counts as off screen. The hit is then refused without being
    // marked as stopped.
    mine.lastFrameVisible = u32(gFrameNumber) - 5;
    mine.getHurt(offScreen);
    EXPECT_FALSE(offScreen.stopped);
    EXPECT_EQ(mine.mineState, CMine::kArmed);

    SDamageInfo onScreen = hitOf(kDamageBullet, 1);
    mine.updateLastFrameNumberVisible();
    mine.getHurt(onScreen);
    EXPECT_TRUE(onScreen.stopped);
    EXPECT_EQ(mine.mineState, CMine::kLeaping);
    // The hero stands at 20, far outside the trigger radius of 7, so only the shot can have
    // started this leap.
    EXPECT_EQ(framesToBlast(100), 8);  // 0.4 s
}

TEST_F(MineTest, InFallModeTheMineWaitsForThreeUnitsAndThenExplodesWithoutLeaping) {
    CMainCharacter faller;
    // 3.5 is inside the normal radius of 7, so a mine that stays armed here shows that the smaller
    // radius of fall mode is in force.
    faller.location.setPos(CVector(3.5f, 0, 0));
    faller.setFallMode(true);
    gHeroList[0] = &faller;
    mine.process(kFrame);
    EXPECT_EQ(mine.mineState, CMine::kArmed);
    EXPECT_FLOAT_EQ(mine.triggerRadius, 3.0f);
    faller.location.setPos(CVector(2.9f, 0, 0));
    // One step goes straight from armed to exploded; the blast radius also shrinks from 7 to 3.
    mine.process(kFrame);
    EXPECT_EQ(mine.mineState, CMine::kExploded);
    EXPECT_FLOAT_EQ(log().damage.at(0).query.radius, 3.0f);
    // The list must get the fixture's hero back, because faller is destroyed at the end of this
    // test and the slot would point at a dead object.
    gHeroList[0] = &hero;
}

TEST_F(MineTest, TheGlowTogglesAtEachEndOfTheBobAndTheBeepSoundsAtTheTopNearAHero) {
    // 20 is outside the trigger radius but near enough for the beep; at 30, further down, the beep
    // is not heard.
    hero.put(CVector(20, 0, 0));
    // Frames until the bob turns (the glow flips), at most two seconds.
    auto untilTurn = [this] {
        const u8 blink = mine.blinkOn;
        for (int i = 1; i <= 60; ++i) {
            mine.process(kFrame);
            if (mine.blinkOn != blink) return i;
        }
        return -1;
    };
    // Rising 0.5 s without a glow; at the top it beeps and the glow comes on.
    EXPECT_NEAR(untilTurn() * kFrame, 0.5f, kFrame);
    EXPECT_EQ(startedCount("beep-01.wav@.5"), 1);
    ASSERT_EQ(log().glows.size(), 1u);
    EXPECT_EQ(log().glows[0].colour, 0xFFFF6464u);
    EXPECT_FLOAT_EQ(log().glows[0].size, 10.0f);
    // Sinking 1 s, glowing every frame; at the bottom the glow goes, no beep.
    const int down = untilTurn();
    EXPECT_NEAR(down * kFrame, 1.0f, kFrame);
    EXPECT_EQ(mine.blinkOn, 0);
    EXPECT_EQ(startedCount("beep-01.wav@.5"), 1);
    // The turn at the top already drew one glow, and the last frame of the sinking draws none.
    // With 30 frames down, that makes 1 + 29 = 30.
    EXPECT_EQ(int(log().glows.size()), down);
    // Far from every hero the top is silent.
    hero.put(CVector(30, 0, 0));
    untilTurn();
    EXPECT_EQ(mine.blinkOn, 1);
    EXPECT_EQ(startedCount("beep-01.wav@.5"), 1);
}

TEST_F(MineTest, ASpentMineIgnoresHitsApproachesAndIsNotDrawn) {
    hero.put(CVector(1, 0, 0));
    mine.process(kFrame);
    ASSERT_GT(framesToBlast(100), 0);
    const size_t blasts = log().damage.size();
    const CVector at = mine.location.pos();
    SDamageInfo hit = hitOf(kDamageBullet, 5);
    mine.updateLastFrameNumberVisible();
    mine.getHurt(hit);
    // The hero still stands one unit away, so an armed mine would have leapt. The unchanged height
    // shows that the bob has ended as well.
    frames(mine, 60);
    EXPECT_FALSE(hit.stopped);
    EXPECT_EQ(log().damage.size(), blasts);
    EXPECT_EQ(mine.location.pos().y, at.y);
    EXPECT_FALSE(mine.render());
}

TEST_F(MineTest, TheBlastPushesTenUnitsAwayTowardTheHerosSideButNotFromStraightAbove) {
    // Only the horizontal offset counts. For (3, 5, 4) its length is 5, so the push is 10 * (3/5,
    // 0, 4/5) = (6, 0, 8). Straight above, that length is 0 and there is no direction to scale, so
    // the push stays zero.
    const struct Case {
        CVector heroAt;
        CVector push;
    } cases[] = {
        {CVector(0, 6, 0), CVector(0, 0, 0)},
        {CVector(3, 5, 4), CVector(6, 0, 8)},
    };
    for (const Case& c : cases) {
        CMine m;
        place(m, CVector(0, 0, 0));
        setUpActor(m);
        hero.put(c.heroAt);
        log().damage.clear();
        // Blasts at once, without the approach or the leap, so the hero's place alone decides the
        // push.
        m.detonateNow();
        ASSERT_EQ(log().damage.size(), 1u);
        const CVector p = log().damage[0].hit.push;
        EXPECT_NEAR(p.x, c.push.x, 1e-4f);
        EXPECT_NEAR(p.y, c.push.y, 1e-4f);
        EXPECT_NEAR(p.z, c.push.z, 1e-4f);
        EXPECT_NEAR(log().damage[0].hit.attackVectorA.x, c.push.x, 1e-4f);
    }
}

TEST_F(MineTest, TheDamageStrengthIsKeptFromTheSecondVersionOn) {
    // 25 differs from the default of 10, so the value read back can only have come from the
    // archive.
    mine.damageStrength = 25.0f;
    const std::string v2 = save(mine, &CMine::fileVersion, 2);
    EXPECT_NE(v2.find("damageStrength"), std::string::npos);
    CMine back;
    load(back, v2, &CMine::fileVersion, 2);
    EXPECT_FLOAT_EQ(back.damageStrength, 25.0f);
    const std::string v1 = save(mine, &CMine::fileVersion, 1);
    CMine old;
    load(old, v1, &CMine::fileVersion, 1);
    // The first version's text holds no strength, and the mine reading it keeps the default of 10.
    EXPECT_FLOAT_EQ(old.damageStrength, 10.0f);
    EXPECT_STREQ(old.model.modelName, "mine.SMF");
}

}  // namespace
