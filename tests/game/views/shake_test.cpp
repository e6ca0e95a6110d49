// The shakes: explosions by distance with their one-second camera-space
// shake, the script shake's approach to its level, and the speed jitter and
// its decay.
#include <cmath>
#include <vector>

#include "game/views/gameview.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "tests/game/views/view_fixture.h"

namespace viewtest {
namespace {

struct SExplosionCase {
    const char* name;
    float distance;  // from the hero along x
    float radius;
    float strength;
    bool shakes;
    float amount;
};

// The rumble events the views sent: event, motor, amount, length.
struct SRumble {
    int event, motor;
    float amount, length;
};
std::vector<SRumble> rumbles;

class ExplosionShake : public GameViewTest, public testing::WithParamInterface<SExplosionCase> {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        rumbles.clear();
        SGameImports record = gameImports();
        record.vibrationEvent = [](int event, int motor, float amount, float length) {
            rumbles.push_back({event, motor, amount, length});
        };
        setGameImports(record);
    }
    ScopedImports<SGameImports, gameImports, setGameImports> savedRecord;
};

// An explosion within reach shakes the view and rumbles the pad with the
// explosion's event (6) on both motors (0), the shake's amount and a length
// of one second; one out of reach does neither.
TEST_P(ExplosionShake, GrowsWithStrengthAndNearnessAndRumbles) {
    const SExplosionCase& c = GetParam();
    view.explosionShakeAmount = 77.0f;  // any current shake is replaced
    view.shakeDueToExplosion(heroPos + CVector(c.distance, 0, 0), c.radius, c.strength);
    if (c.shakes) {
        EXPECT_FLOAT_EQ(view.explosionShakeAmount, c.amount) << c.name;
        EXPECT_FLOAT_EQ(view.explosionShakeTime, 1.0f) << c.name;
        ASSERT_EQ(rumbles.size(), 1u) << c.name;
        EXPECT_EQ(rumbles[0].event, 6);
        EXPECT_EQ(rumbles[0].motor, 0);
        EXPECT_FLOAT_EQ(rumbles[0].amount, c.amount);
        EXPECT_FLOAT_EQ(rumbles[0].length, 1.0f);
    } else {
        EXPECT_FLOAT_EQ(view.explosionShakeAmount, 77.0f) << c.name;
        EXPECT_FLOAT_EQ(view.explosionShakeTime, 0.0f) << c.name;
        EXPECT_TRUE(rumbles.empty()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Explosions, ExplosionShake,
                         testing::Values(SExplosionCase{"halfway", 3, 2, 40, true, 100},
                                         SExplosionCase{"at the edge", 6, 2, 40, true, 0},
                                         SExplosionCase{"beyond", 6.01f, 2, 40, false, 0},
                                         SExplosionCase{"capped", 0, 2, 1000, true, 5500},
                                         SExplosionCase{"no radius, on the hero", 0, 0, 40, true, 0},
                                         SExplosionCase{"no radius, off the hero", 0.5f, 0, 40, false, 0}));

TEST_F(GameViewTest, WithoutAHeroTheExplosionIsMeasuredFromTheCamera) {
    gHeroList[0] = nullptr;
    view.position = CVector(0, 0, 0);
    view.shakeDueToExplosion(CVector(3, 0, 0), 2, 40);
    EXPECT_FLOAT_EQ(view.explosionShakeAmount, 100.0f);
}

TEST_F(GameViewTest, AnExplosionShakesTheCameraInItsOwnAxesForOneSecond) {
    ViewProp target;
    place(&target, CVector(0, 0, 0));
    view.setCinematCamOrbit(&target, 10, 0, 0, 0, 0, 0, 45, 0, 1);
    view.computeView(0.1f);
    const CVector still = view.position;
    const CVector orient = view.orient;

    view.shakeDueToExplosion(CVector(0, 0, 0), 100, 40);  // far from the hero: no effect
    EXPECT_FLOAT_EQ(view.explosionShakeTime, 0.0f);
    view.shakeDueToExplosion(heroPos, 2, 40);
    const float amount = view.explosionShakeAmount;
    ASSERT_GT(amount, 0.0f);
    view.computeView(0.25f);
    const float s = 0.75f;
    CMatrix m;
    m.genMatrix(orient);
    const CVector offset =
        m.xformB2I(CVector(s * amount * std::sin(30 * s) / 2500, s * amount * std::cos(37 * s) / 3500, 0));
    expectVec(view.position, still.x + offset.x, still.y + offset.y, still.z + offset.z, 1e-4f);
    run(view, 2, 0.25f);
    EXPECT_FLOAT_EQ(view.explosionShakeTime, 0.25f);
    view.computeView(0.25f);  // one second gone
    EXPECT_FLOAT_EQ(view.explosionShakeTime, 0.0f);
    expectVec(view.position, still.x, still.y, still.z, 1e-4f);
}

TEST_F(GameViewTest, TheScriptShakeMovesLinearlyToItsLevel) {
    view.shakeDueToScript(1.0f, 2.0f);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float e : expected) {
        view.shakeView(0.5f);
        EXPECT_NEAR(view.scriptShake, e, 1e-6f);
    }
    EXPECT_FLOAT_EQ(view.scriptShakeTime, 0.0f);
    view.shakeDueToScript(0.0f, 0.0f);  // at once
    view.shakeView(0.1f);
    EXPECT_FLOAT_EQ(view.scriptShake, 0.0f);
}

TEST_F(GameViewTest, TheJitterDecaysByOneMinusDtAndNotAtAllWithoutTime) {
    view.shake = CVector(1, -2, 0.5f);
    view.previousPosition = view.position;
    view.shakeView(0.0f);  // no time: no jitter, no decay, no division by zero
    expectVec(view.shake, 1, -2, 0.5f, 0);
    for (int i = 0; i < 10; ++i) {
        view.previousPosition = view.position;
        view.shakeView(0.1f);
    }
    const float k = std::pow(0.9f, 10.0f);
    expectVec(view.shake, k, -2 * k, 0.5f * k, 1e-5f);
    view.shakeView(1.5f);  // a long frame clears it
    expectVec(view.shake, 0, 0, 0, 0);
}

int topDraw() { return 32767; }  // every random value at the top of its range

struct SJitterCase {
    float step;  // camera movement in one frame of 0.1 s
    int letterbox;
    float shake;  // the jitter added, after the decay of 0.9
};

class SpeedJitter : public GameViewTest, public testing::WithParamInterface<SJitterCase> {};

TEST_P(SpeedJitter, GrowsWithTheCamerasSpeed) {
    const SJitterCase& c = GetParam();
    useRandomDraws(topDraw);
    ourGame.letterboxMode = c.letterbox;
    view.previousPosition = CVector(0, 0, 0);
    view.position = CVector(c.step, 0, 0);
    view.shake = CVector(0, 0, 0);
    view.shakeView(0.1f);
    EXPECT_NEAR(view.shake.x, c.shake, 1e-6f);
    EXPECT_NEAR(view.shake.z, c.shake, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedJitter,
                         testing::Values(SJitterCase{0.0f, 0, 0.0f},                  // still
                                         SJitterCase{0.03f, 0, 0.0f},                 // below 0.01
                                         SJitterCase{0.2f, 0, 0.1f * 0.05f * 0.9f},   // 2 u/s
                                         SJitterCase{50.0f, 0, 0.1f * 0.1f * 0.9f},   // capped at 4 u/s
                                         SJitterCase{0.0f, 1, 0.1f * 0.01f * 0.9f},   // letterbox floor
                                         SJitterCase{0.2f, 1, 0.1f * 0.02f * 0.9f})); // letterbox 2 u/s

}  // namespace
}  // namespace viewtest
