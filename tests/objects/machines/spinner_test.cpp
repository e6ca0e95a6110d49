// The spinner: its rate and the loop that runs only while it turns, the three
// frames of its axis (the attached-to actor's among them), the old speed
// vector of early records, the axis it falls back to, the loop's random start
// point, the bogus axis type, and its archive and collision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "objects/spinner/spinner.h"
#include "tests/objects/machines/machines_fixture.h"
#include "world/collision/collisioninfo.h"

namespace {

using machinestest::MachinesTest;
using machinestest::recorder;

// A plain actor with no behaviour of its own, so a spinner attached to it gets a parent frame and
// nothing else.
class MachCarrier : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

}  // namespace

ACTOR_TYPE_DEFINE(MachCarrier, CVorakActor, 1);

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFrame = 1.0f / 30.0f;

// Compares component by component. An eps of 0 demands equal values, which the record test uses
// for axes that must come out exactly.
void expectNear(const CVector& a, const CVector& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
float dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class SpinnerTest : public MachinesTest {
protected:
    void SetUp() override {
        MachinesTest::SetUp();
        provideBox("fan.smf", -1, -0.2f, -1, 1, 0.2f, 1);
    }
    // Leaves the set-up to the caller, because several tests still change the axis, its type or
    // the pose, and those must be in place before setUpActor runs.
    static void make(CSpinner& s, float rpm, const char* condition = "fanOn") {
        snprintf(s.name, sizeof s.name, "fan");
        s.model.setModelName("fan.smf");
        s.rpm = rpm;
        snprintf(s.rotateItCondition, sizeof s.rotateItCondition, "%s", condition);
    }
};

TEST_F(SpinnerTest, SixtyRpmTurnsOnceASecondAndTheLoopStopsOnTheFirstFrameTheConditionFails) {
    CSpinner fan;
    make(fan, 60.0f);
    snprintf(fan.loopWavName, sizeof fan.loopWavName, "fan_loop");
    setUpActor(fan);
    recorder().active = {"fanOn"};
    // 60 rpm is one turn a second, so 15 frames of 1/30 s make half a turn and carry x to -x. The
    // next 15 close the circle, and y stays where it is because it is the axis.
    for (int i = 0; i < 15; ++i) fan.process(kFrame);
    expectNear(fan.dirMat.xformB2I(CVector(1, 0, 0)), CVector(-1, 0, 0));
    for (int i = 0; i < 15; ++i) fan.process(kFrame);
    expectNear(fan.dirMat.xformB2I(CVector(1, 0, 0)), CVector(1, 0, 0));
    expectNear(fan.dirMat.xformB2I(CVector(0, 1, 0)), CVector(0, 1, 0));
    ASSERT_EQ(recorder().started.size(), 1u);  // started once, then kept while it plays
    EXPECT_EQ(recorder().started[0].name, "fan_loop");
    EXPECT_TRUE(recorder().started[0].follows);
    const int handle = recorder().started[0].handle;

    recorder().active.clear();
    const CVector before = fan.orient;
    // The frame in which the condition fails must already stand still and kill the loop; it does
    // not turn one last time.
    fan.process(kFrame);
    expectNear(fan.orient, before, 1e-6f);
    ASSERT_EQ(recorder().killed.size(), 1u);
    EXPECT_EQ(recorder().killed[0], handle);
    EXPECT_EQ(fan.loopHandle, 0);
    // With the handle back at 0 there is nothing left to stop, so a second idle frame must not
    // kill the sound again.
    fan.process(kFrame);
    EXPECT_EQ(recorder().killed.size(), 1u);

    // An rpm of 0 never turns, whatever the condition.
    CSpinner still;
    make(still, 0.0f, "true");
    setUpActor(still);
    still.process(kFrame);
    expectNear(still.orient, CVector(0, 0, 0), 1e-6f);
}

// The axis given is the default vertical one, and only the frame it is read in differs. Banked a
// quarter turn about z, (0, 1, 0) becomes (-1, 0, 0); the world row ignores the tilt, and a parent
// axis without a parent falls back to the world's.
TEST_F(SpinnerTest, TheAxisIsInTheWorldTheSpinnersOwnFrameOrTheFrameOfWhatCarriesIt) {
    const struct Case {
        const char* what;
        int type;
        CVector orient;        // the spinner's
        bool carried;          // attached to a carrier, which then banks a quarter turn
        CVector expectedAxis;  // in the world
    } cases[] = {
        {"world axis on a tilted spinner", kSpinnerAxisWorld, CVector(0.4f, 0, 0.3f), false, CVector(0, 1, 0)},
        {"own axis on a banked spinner", kSpinnerAxisOwn, CVector(0, 0, kPi / 2), false, CVector(-1, 0, 0)},
        {"parent axis with no parent", kSpinnerAxisParent, CVector(0, 0, kPi / 2), false, CVector(0, 1, 0)},
        {"parent axis on a banked carrier", kSpinnerAxisParent, CVector(0, 0, 0), true, CVector(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachCarrier carrier;
        CSpinner fan;
        make(fan, 60.0f, "true");
        fan.axisOfRotationType = c.type;
        fan.setPos(nullptr, &c.orient);
        if (c.carried) {
            // Attached while both are unturned, and only then banked, so the bank reaches the
            // spinner through its carrier.
            carrier.attachActor(&fan);
            const CVector bank(0, 0, kPi / 2);
            carrier.setPos(nullptr, &bank);
        }
        setUpActor(fan);
        const CMatrix before = fan.dirMat;
        // The axis is noted in the spinner's own frame before the turn. A rotation leaves its axis
        // in place, so mapping this back through the new matrix must give the same world
        // direction.
        const CVector oldAxisInBody = before.xformI2B(c.expectedAxis);
        expectNear(fan.worldAxis(), c.expectedAxis);
        // 60 rpm for 0.25 s is 90 degrees.
        fan.process(0.25f);  // a quarter turn
        expectNear(fan.dirMat.xformB2I(oldAxisInBody), c.expectedAxis);
        // What lies across the axis turns through a right angle.
        const CVector right = before.xformB2I(CVector(1, 0, 0)), up = before.xformB2I(CVector(0, 1, 0));
        // A direction lying along the axis would not move and prove nothing. Right and up are
        // perpendicular, so they cannot both lie close to the axis; if the first does, the second
        // is used.
        const CVector v = std::fabs(dot(right, c.expectedAxis)) < 0.7f ? right : up;
        // Takes away the part along the axis and leaves only what the turn moves. After 90 degrees
        // its dot product with the old vector is 0, and its length is unchanged.
        const CVector across = v - c.expectedAxis * dot(v, c.expectedAxis);
        const CVector turned = fan.dirMat.xformB2I(before.xformI2B(across));
        EXPECT_NEAR(dot(turned, across), 0.0f, 1e-3f);
        EXPECT_NEAR(dot(turned, turned), dot(across, across), 1e-3f);
        if (c.carried) {
            EXPECT_EQ(fan.attachParent, &carrier);  // attached again after the turn
            // Moving the carrier shows that the link works in practice and is not just a pointer
            // that was set again.
            const CVector up(0, 5, 0);
            carrier.setPos(&up, nullptr);
            expectNear(fan.getPos(), up);
        }
    }
}

// The component of largest size picks the axis and keeps its sign in the speed: "0,0,-30" gives +z
// at -30, not -z at 30. A y axis is taken in the world's frame, x and z in the spinner's own. All
// zeros give y at speed 0.
TEST_F(SpinnerTest, AnEarlyRecordsSpeedVectorGivesTheAxisTheSpeedAndTheFrame) {
    const struct Case {
        const char* vector;
        CVector axis;
        float rpm;
        int type;
    } cases[] = {
        {"0,0,-30", CVector(0, 0, 1), -30.0f, kSpinnerAxisOwn},
        {"12,-3,4", CVector(1, 0, 0), 12.0f, kSpinnerAxisOwn},
        {"1,7,-7", CVector(0, 1, 0), 7.0f, kSpinnerAxisWorld},  // a tie goes to y
        {"0,0,0", CVector(0, 1, 0), 0.0f, kSpinnerAxisWorld},
    };
    CSpinner written;
    make(written, 0.0f);
    const std::string text = save(written, &CSpinner::fileVersion, 2);
    EXPECT_EQ(text.find("// axisOfRotation\n"), std::string::npos);
    EXPECT_EQ(text.find("// blendMode\n"), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vector);
        CSpinner fan;
        // Set to a value that no row expects, so the type found afterwards must have come from the
        // load.
        fan.axisOfRotationType = 2;
        load(fan, withValue(text, "rpm", c.vector), &CSpinner::fileVersion, 2);
        expectNear(fan.axisOfRotation, c.axis, 0.0f);
        EXPECT_FLOAT_EQ(fan.rpm, c.rpm);
        EXPECT_EQ(fan.axisOfRotationType, c.type);
    }
    // -30 about the spinner's own z: a quarter turn in half a second.
    CSpinner fan;
    load(fan, withValue(text, "rpm", "0,0,-30"), &CSpinner::fileVersion, 2);
    snprintf(fan.rotateItCondition, sizeof fan.rotateItCondition, "true");
    // Tilted so that the spinner's own z differs from the world's; untilted, both frames would
    // give the same result.
    const CVector tilt(0.5f, 0, 0);
    fan.setPos(nullptr, &tilt);
    setUpActor(fan);
    const CVector ownZ = fan.dirMat.xformB2I(CVector(0, 0, 1));
    const CVector ownX = fan.dirMat.xformB2I(CVector(1, 0, 0));
    // 30 rpm for half a second is a quarter turn. The zero dot product checks the amount and not
    // the sense, since either direction gives it.
    fan.process(0.5f);
    expectNear(fan.dirMat.xformB2I(CVector(0, 0, 1)), ownZ);
    EXPECT_NEAR(dot(fan.dirMat.xformB2I(CVector(1, 0, 0)), ownX), 0.0f, 1e-3f);
}

TEST_F(SpinnerTest, SetUpNormalisesTheAxisAndAZeroAxisBecomesTheVertical) {
    const struct Case {
        CVector given, expected;
    } cases[] = {{CVector(0, 0, 0), CVector(0, 1, 0)}, {CVector(3, 0, 4), CVector(0.6f, 0, 0.8f)},
                 {CVector(0, -2, 0), CVector(0, -1, 0)}};
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8), and (0, -2, 0) keeps pointing down. The
    // zero vector has no length to divide by, so it needs the fallback.
    for (const Case& c : cases) {
        CSpinner fan;
        make(fan, 60.0f);
        fan.axisOfRotation = c.given;
        setUpActor(fan);
        expectNear(fan.axisOfRotation, c.expected, 1e-6f);
    }
}

TEST_F(SpinnerTest, TwoLoopsStartAtDifferentPointsOfTheSampleAndTheOptionsAreRestored) {
    // The two loops need draws that differ; a single fixed draw would start both at the same
    // point.
    recorder().draw = -1;
    const int depth = sfxOptionsStackPtr;
    const float pending = sfxOptionsStack[sfxOptionsStackPtr].playbackPos;
    CSpinner a, b;
    for (CSpinner* s : {&a, &b}) {
        make(*s, 30.0f, "true");
        snprintf(s->loopWavName, sizeof s->loopWavName, "fan_loop");
        setUpActor(*s);
        s->process(kFrame);
    }
    ASSERT_EQ(recorder().started.size(), 2u);
    EXPECT_NE(recorder().started[0].playbackPos, recorder().started[1].playbackPos);
    for (const auto& s : recorder().started) {
        EXPECT_GE(s.playbackPos, 0.0f);
        EXPECT_LE(s.playbackPos, 1.0f);
    }
    // The spinner alters the pending sound options for its own loop. Depth and value are both
    // compared, so neither an unbalanced push nor an overwritten position goes unnoticed.
    EXPECT_EQ(sfxOptionsStackPtr, depth);
    EXPECT_EQ(sfxOptionsStack[sfxOptionsStackPtr].playbackPos, pending);
}

TEST_F(SpinnerTest, AnAxisTypeOutsideTheThreeIsFatal) {
    CSpinner fan;
    make(fan, 60.0f, "true");
    fan.axisOfRotationType = 3;
    setUpActor(fan);
    // The type is looked at when the spinner turns, which is why it has a speed and a condition
    // that holds, and why setUpActor above gets through. The death check runs the call in a child
    // process, so the test itself goes on.
    EXPECT_DEATH(fan.process(kFrame), "Bogus axis of rotation type");
}

TEST_F(SpinnerTest, TheArchiveKeepsEachVersionsKeysAndRefusesTextsPastTheirFields) {
    CSpinner written;
    // A condition with spaces and operators, to show that the text is read back whole and not just
    // up to the first space.
    make(written, 45.0f, "power & !jam");
    written.axisOfRotation = CVector(0, 0, 1);
    written.axisOfRotationType = 1;
    written.groundType = 6;
    // Light, blend and texture are given values unlike a new spinner's, so a row whose version
    // lacks a key can be told apart: it must read back 0, 1 and "default_light.tif".
    written.emitLight = 1;
    written.blendMode = 0;
    written.spotFOV = 40.0f;
    written.renderTransparentFlag = 1;
    snprintf(written.loopWavName, sizeof written.loopWavName, "rotor_loop");
    snprintf(written.spotTex.name, sizeof written.spotTex.name, "beacon.tif");
    const struct Case {
        int version;
        bool light, blend;
    } cases[] = {{1, false, false}, {3, true, false}, {4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string text = save(written, &CSpinner::fileVersion, c.version);
        CSpinner read;
        load(read, text, &CSpinner::fileVersion, c.version);
        EXPECT_STREQ(read.loopWavName, "rotor_loop");
        EXPECT_STREQ(read.rotateItCondition, "power & !jam");
        EXPECT_EQ(read.groundType, 6);
        EXPECT_EQ(read.renderTransparentFlag, 1);
        EXPECT_EQ(read.emitLight, c.light ? 1 : 0);
        EXPECT_STREQ(read.spotTex.name, c.light ? "beacon.tif" : "default_light.tif");
        EXPECT_EQ(read.blendMode, c.blend ? 0 : 1);
        // Before version 3 the speed is stored as a vector, from which axis and type are derived,
        // so these two are compared directly only from there on.
        if (c.version >= 3) {
            EXPECT_FLOAT_EQ(read.rpm, 45.0f);
            EXPECT_EQ(read.axisOfRotationType, 1);
        }
    }
    const std::string text = save(written, &CSpinner::fileVersion, 4);
    expectTextLimit<CSpinner>(text, "loopWavName", kSpinnerLoopNameSize, &CSpinner::fileVersion, 4);
    expectTextLimit<CSpinner>(text, "rotateItCondition", kSpinnerConditionSize, &CSpinner::fileVersion, 4);
}

TEST_F(SpinnerTest, OnlyACollidingSpinnerAnswersAQueryAndReportsItsGround) {
    for (int flag : {0, 1}) {
        CSpinner fan;
        make(fan, 0.0f);
        fan.collisionFlag = flag;
        fan.groundType = 9;
        setUpActor(fan);
        CCollisionInfo q;
        // The ray passes down through the box, which reaches from -0.2 to 0.2, so a miss can only
        // come from the flag. The ground type is looked at only after a hit.
        q.setupRay(CVector(0, 5, 0), CVector(0, -5, 0));
        EXPECT_EQ(fan.collideWithMe(q), flag == 1);
        if (flag) {
            EXPECT_EQ(q.hitGroundType, 9);
        }
    }
}

}  // namespace
