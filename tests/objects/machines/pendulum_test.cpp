// The pendulum: the period its height gives within the random rhythm, the
// phase points its sounds mark, the decay to solid and silent, passing
// through it while it swings, the one-shot's one-sided swing, stopping and
// starting on events, a model with no height, and its archive.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "objects/pendulum/pendulum.h"
#include "tests/objects/machines/machines_fixture.h"
#include "world/collision/collisioninfo.h"

namespace {

using machinestest::MachinesTest;
using machinestest::recorder;

constexpr float kFrame = 1.0f / 30.0f;

class PendulumTest : public MachinesTest {
protected:
    void SetUp() override {
        MachinesTest::SetUp();
        provideBox("blade.smf", -1, -16, -0.5f, 1, 0, 0.5f);  // 16 tall, hanging below its pivot
        provideBox("flat.smf", -1, 0, -1, 1, 0, 1);
    }
    static void make(CPendulum& p, const char* model = "blade.smf") {
        snprintf(p.name, sizeof p.name, "blade");
        p.model.setModelName(model);
        snprintf(p.creak1Sound, sizeof p.creak1Sound, "creak_a");
        snprintf(p.creak2Sound, sizeof p.creak2Sound, "creak_b");
        snprintf(p.swooshSound, sizeof p.swooshSound, "swoosh");
    }
    // Seconds until the phase wraps past 0 for the first time.
    static float secondsToWrap(CPendulum& p) {
        float t = 0;
        float last = p.param;
        for (int i = 0; i < 30 * 20; ++i) {
            p.process(kFrame);
            t += kFrame;
            if (p.param < last) return t;
            last = p.param;
        }
        return -1;
    }
    // A ray down through the bob.
    static bool rayHits(CPendulum& p) {
        CCollisionInfo q;
        q.purpose = 5;
        q.setupRay(CVector(0, -8, -5), CVector(0, -8, 5));
        return p.collideWithMe(q);
    }
};

TEST_F(PendulumTest, SixteenUnitsTallSwingsWithTheirPeriodVariedByTheStepsRandomFactor) {
    const float period = 6.2831853f * std::sqrt(0.5f);  // about 4.44 s
    const struct Case {
        int draw;
        float factor;
    } cases[] = {{0, 0.85f}, {32767, 1.1764705f}, {16383, 0.85f + 0.5f * (1.1764705f - 0.85f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        recorder().draw = c.draw;
        CPendulum p;
        make(p);
        setUpActor(p);
        EXPECT_NEAR(p.period, period, 1e-3f);
        p.param = 0.0f;
        // From phase 0, the first wrap comes after one cycle at the factor.
        EXPECT_NEAR(secondsToWrap(p), period / c.factor, kFrame * 1.01f);
    }
    // The bob is the bottom centre of the box, in the world.
    recorder().draw = 16383;
    CPendulum p;
    make(p);
    const CVector at(10, 20, 30);
    p.setPos(&at, nullptr);
    setUpActor(p);
    EXPECT_FLOAT_EQ(p.bobOffset.y, -16.0f);
    EXPECT_FLOAT_EQ(p.bobPos.y, 4.0f);
}

TEST_F(PendulumTest, APhasePointIsCrossedOnlyByTheStepThatPassesIt) {
    const struct Case {
        float a, b, p;
        bool crossed;
    } cases[] = {
        {0.90f, 0.05f, 0.0f, true},   {0.10f, 0.20f, 0.0f, false}, {0.20f, 0.30f, 0.25f, true},
        {0.30f, 0.40f, 0.25f, false}, {0.25f, 0.30f, 0.25f, true}, {0.20f, 0.25f, 0.25f, false},
        {0.70f, 0.80f, 0.75f, true},  {0.95f, 0.10f, 1.05f, true}, {0.45f, 0.55f, 0.50f, true},
        // A record's swoosh bias far out or not a number: the same answer a
        // whole number of turns on, never a wrap that does not end.
        {0.20f, 0.30f, 100.25f, true}, {0.30f, 0.40f, -99.75f, false}, {0.20f, 0.30f, 1e30f, false},
        {0.90f, 0.05f, 3e38f, true},   {0.20f, 0.30f, std::nanf(""), false},
        {0.20f, 0.30f, std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pendulumPhaseCrossed(c.a, c.b, c.p), c.crossed) << c.a << " -> " << c.b << " over " << c.p;
}

TEST_F(PendulumTest, EachCycleCreaksTwiceAndSwooshesAtTheBobTwice) {
    CPendulum p;
    make(p);
    setUpActor(p);
    p.param = 0.1f;
    p.process(0.2f * p.period / 0.85f / 1.0132f);  // just past 0.25 at the middle draw
    ASSERT_EQ(recorder().started.size(), 1u);
    EXPECT_EQ(recorder().started[0].name, "swoosh");
    EXPECT_NEAR(recorder().started[0].at.y, p.bobPos.y, 1e-4f);
    recorder().started.clear();
    for (int i = 0; i < 200; ++i) p.process(kFrame);  // more than one cycle and less than two
    int creakA = 0, creakB = 0, swoosh = 0;
    for (const auto& s : recorder().started) {
        creakA += s.name == "creak_a";
        creakB += s.name == "creak_b";
        swoosh += s.name == "swoosh";
    }
    EXPECT_GE(creakA, 1);
    EXPECT_LE(creakA, 2);
    EXPECT_GE(creakB, 1);
    EXPECT_LE(creakB, 2);
    EXPECT_GE(swoosh, 2);
    EXPECT_LE(swoosh, 4);
    // A step of no time plays nothing.
    recorder().started.clear();
    p.param = 0.0f;
    p.process(0.0f);
    EXPECT_TRUE(recorder().started.empty());
}

TEST_F(PendulumTest, ADecayOfOneMakesItSolidAndSilentAfterAboutTwoPointThreeSeconds) {
    CPendulum p;
    make(p);
    p.decay = 1.0f;
    setUpActor(p);
    float solidAt = -1;
    size_t soundsWhenSolid = 0;
    for (int i = 0; i < 30 * 8; ++i) {
        p.process(kFrame);
        if (solidAt < 0 && p.solid) {
            solidAt = float(i + 1) * kFrame;
            soundsWhenSolid = recorder().started.size();
        }
        if (solidAt < 0) {
            EXPECT_FALSE(rayHits(p)) << "passes while it swings, at frame " << i;
        }
    }
    EXPECT_NEAR(solidAt, std::log(10.0f), kFrame * 1.01f);
    EXPECT_GT(soundsWhenSolid, 0u);
    EXPECT_EQ(recorder().started.size(), soundsWhenSolid);
    p.groundType = 4;
    CCollisionInfo q;
    q.setupRay(CVector(0, -8, -5), CVector(0, -8, 5));
    EXPECT_TRUE(p.collideWithMe(q));
    EXPECT_EQ(q.hitGroundType, 4);
    // It still rocks a little.
    EXPECT_NE(p.orient.z, 0.0f);
}

TEST_F(PendulumTest, AOneShotSwingsOnlyToOneSideAfterItsFirstCycle) {
    CPendulum p;
    make(p);
    p.oneShot = 1;
    setUpActor(p);
    p.param = 0.0f;
    secondsToWrap(p);
    for (int i = 0; i < 30 * 20; ++i) {
        p.process(kFrame);
        EXPECT_GE(p.param, 0.5f - 1e-6f) << "frame " << i;
        EXPECT_LE(p.orient.z, 1e-6f) << "frame " << i;
    }
}

TEST_F(PendulumTest, EventsStopItFrozenAndStartItAtFullAmplitude) {
    CPendulum p;
    make(p);
    p.decay = 0.5f;
    snprintf(p.startEvent, sizeof p.startEvent, "go");
    snprintf(p.stopEvent, sizeof p.stopEvent, "halt");
    setUpActor(p);
    for (int i = 0; i < 30; ++i) p.process(kFrame);
    EXPECT_LT(p.amplitude, 1.0f);
    recorder().active = {"halt"};
    p.process(kFrame);
    EXPECT_EQ(p.moving, 0);
    EXPECT_FLOAT_EQ(p.amplitude, 1.0f);  // the stopping frame still steps, at full amplitude
    recorder().active.clear();
    const CVector pose = p.orient;
    const float phase = p.param;
    for (int i = 0; i < 10; ++i) p.process(kFrame);
    EXPECT_EQ(p.orient, pose);
    EXPECT_EQ(p.param, phase);
    recorder().active = {"go"};
    p.process(kFrame);
    EXPECT_EQ(p.moving, 1);
    EXPECT_FLOAT_EQ(p.decayTimer, kFrame);

    // With the default events a stop lasts no frame: "true" starts it again.
    CPendulum d;
    make(d);
    setUpActor(d);
    d.moving = 0;
    d.process(kFrame);
    EXPECT_EQ(d.moving, 1);
}

TEST_F(PendulumTest, AModelWithNoHeightHangsStillAndSolid) {
    CPendulum p;
    make(p, "flat.smf");
    setUpActor(p);
    EXPECT_EQ(p.period, 0.0f);
    EXPECT_EQ(p.solid, 1);
    for (int i = 0; i < 30; ++i) p.process(kFrame);
    EXPECT_EQ(p.orient, CVector(0, 0, 0));
    EXPECT_TRUE(std::isfinite(p.param));
    EXPECT_EQ(p.solid, 1);
    EXPECT_TRUE(recorder().started.empty());
}

TEST_F(PendulumTest, TheArchiveReadsEachVersionsKeysAndRefusesTextsPastTheirFields) {
    CPendulum written;
    make(written);
    written.maxAngle = 0.25f;
    written.decay = 0.75f;
    written.groundType = 3;
    written.oneShot = 1;
    written.killHero = 1;
    snprintf(written.stopEvent, sizeof written.stopEvent, "calm");
    const struct Case {
        int version;
        bool swoosh, creak, decay, ground, stop, oneShot;
    } cases[] = {
        {1, false, false, false, false, false, false}, {3, true, true, false, false, false, false},
        {5, true, true, true, false, false, false},    {6, true, true, true, true, false, false},
        {8, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CPendulum read;
        load(read, save(written, &CPendulum::fileVersion, c.version), &CPendulum::fileVersion, c.version);
        EXPECT_FLOAT_EQ(read.maxAngle, 0.25f);
        EXPECT_STREQ(read.swooshSound, c.swoosh ? "swoosh" : "");
        EXPECT_STREQ(read.creak2Sound, c.creak ? "creak_b" : "");
        EXPECT_FLOAT_EQ(read.decay, c.decay ? 0.75f : 0.0f);
        EXPECT_EQ(read.groundType, c.ground ? 3 : 0);
        EXPECT_STREQ(read.stopEvent, c.stop ? "calm" : "none");
        EXPECT_EQ(read.oneShot, c.oneShot ? 1 : 0);
    }
    const std::string text = save(written, &CPendulum::fileVersion, 8);
    for (const char* key : {"swooshSound", "creak1Sound", "creak2Sound"})
        expectTextLimit<CPendulum>(text, key, kPendulumSoundSize, &CPendulum::fileVersion, 8);
    expectTextLimit<CPendulum>(text, "stopEvent", kPendulumEventSize, &CPendulum::fileVersion, 8);
}

}  // namespace
