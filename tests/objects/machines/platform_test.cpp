// The platform: a trip along its path on an event (its moving event every
// frame, its loop only while it moves), stopping and resuming in the
// direction it was stopped in, the script's goals, the one-shot freeze, the
// velocity riders get, its collision, and the records of every version with
// the older ones' course and travel times converted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/views/camerapath.h"
#include "objects/platform/platform.h"
#include "tests/objects/machines/machines_fixture.h"
#include "world/collision/collisioninfo.h"

namespace {

using machinestest::MachinesTest;
using machinestest::recorder;

// The reader lambda below captures nothing, so it can only reach the fixture's track through this
// file-level pointer; SetUp points it at the current test's own track.
CVorakActor* namedPath = nullptr;  // what the fake reference reader finds by the name "track"

class PlatformTest : public MachinesTest {
protected:
    void SetUp() override {
        MachinesTest::SetUp();
        provideBox("slab.smf", -4, -0.5f, -4, 4, 0, 4);
        // A straight track of 4 seconds, 40 units along x.
        track.path.keys[0].setDefault();
        // Key 0 carries the whole 4 seconds and the last key adds none, so the end of the path is
        // 4.0 and halfway in time is 2.0. The tables are rebuilt only after the last change to a
        // key, so they are made from these values and not from the defaults.
        track.path.keys[0].duration = 4.0f;
        track.path.keys[0].tension = 1.0f;
        track.path.keys[1].setDefault();
        track.path.keys[1].duration = 0.0f;
        track.path.keys[1].position = CVector(40, 0, 0);
        track.path.keys[1].tension = 1.0f;
        track.path.rebuildTables();
        snprintf(track.name, sizeof track.name, "track");
        namedPath = &track;
        // The import table is copied, two entries are replaced and the whole is put back, so its
        // other entries stay as the base SetUp left them.
        SWorldImports r = worldImports();
        // Writer and reader must agree on this one-line form: the quoted name, then the
        // description after it.
        r.saveActorPtr = [](CVorakActor* a, COutStream& s, const char*, const char* d) {
            s.printf("\"%s\"    // %s\n", a ? a->name : "(none)", d);
        };
        r.loadActorPtr = [](CInStream& s, const char*, const char*, CVorakActor** out) {
            char line[128] = "";
            // Takes the whole line, description included, so the next key starts on a line of its
            // own. The compare covers 7 characters, the five letters and both quotes, so a longer
            // name such as "track2" does not match. An unmatched name gives null but still returns
            // true: a reference that finds nothing is not a failed load.
            s.getLine(line, sizeof line);
            *out = std::strncmp(line, "\"track\"", 7) == 0 ? namedPath : nullptr;
            return true;
        };
        setWorldImports(r);
    }
    // Fills in every name first and runs the set-up last. A test that wants another path, state or
    // flag changes it afterwards, which works because the platform reads those fields when it is
    // processed or queried.
    void make(CPlatform& p, const char* name = "lift") {
        snprintf(p.name, sizeof p.name, "%s", name);
        p.model.setModelName("slab.smf");
        p.pathActor = &track;
        snprintf(p.toEndEvent, sizeof p.toEndEvent, "up");
        snprintf(p.toStartEvent, sizeof p.toStartEvent, "down");
        snprintf(p.stopEvent, sizeof p.stopEvent, "halt");
        snprintf(p.startEvent, sizeof p.startEvent, "resume");
        snprintf(p.movingEvent, sizeof p.movingEvent, "liftMoving");
        snprintf(p.startSound, sizeof p.startSound, "lift_start");
        snprintf(p.stopSound, sizeof p.stopSound, "lift_stop");
        snprintf(p.activeSound, sizeof p.activeSound, "lift_loop");
        setUpActor(p);
    }
    // One frame with these conditions holding.
    static void frame(CPlatform& p, std::set<std::string> active = {}, float dt = 0.25f) {
        // The conditions hold for this one call and are cleared after it, so an event is seen by
        // exactly one step. The quarter-second step is exact in binary, so sixteen of them add up
        // to 4.0 with no rounding.
        recorder().active = std::move(active);
        p.process(dt);
        recorder().active.clear();
    }
    CCameraPathActor track;
};

// The event frame only changes the state and plays the start sound; movement, the moving event and
// the loop begin with the next step. That is why 17 frames raise the event 16 times, and why the
// loop is the second sound started, at index 1.
TEST_F(PlatformTest, AFourSecondPathAtRateOneEndsInFourSecondsRaisingItsEventAndLoopingOnlyWhileMoving) {
    CPlatform p;
    make(p);
    EXPECT_EQ(p.processPriority, 50);
    EXPECT_FLOAT_EQ(p.pathEnd(), 4.0f);
    frame(p, {"up"});
    EXPECT_EQ(p.state, kPlatformToEnd);
    EXPECT_EQ(startedCount("lift_start"), 1);
    EXPECT_EQ(p.activeSoundHandle, 0);  // it moves from the next frame
    int frames = 1;
    // The bound of 100 ends the loop if the platform never arrives; the frame count below then
    // fails instead of the test hanging.
    while (p.state == kPlatformToEnd && frames < 100) {
        frame(p);
        ++frames;
        if (p.state == kPlatformToEnd) {
            EXPECT_NE(p.activeSoundHandle, 0) << "the loop runs while it moves";
        }
    }
    EXPECT_EQ(frames, 17);  // the event frame, then 16 quarter seconds
    EXPECT_EQ(p.state, kPlatformAtEnd);
    EXPECT_FLOAT_EQ(p.param, 4.0f);
    EXPECT_NEAR(p.getPos().x, 40.0f, 1e-4f);
    EXPECT_EQ(recorder().raised.size(), 16u);
    for (const auto& e : recorder().raised) EXPECT_EQ(e, "liftMoving");
    EXPECT_EQ(startedCount("lift_loop"), 1);
    EXPECT_EQ(p.activeSoundHandle, 0);
    ASSERT_EQ(recorder().killed.size(), 1u);
    EXPECT_EQ(recorder().started[1].handle, recorder().killed[0]);
    // At the end it stays until sent back.
    frame(p, {"up"});
    EXPECT_EQ(p.state, kPlatformAtEnd);
    frame(p, {"down"});
    EXPECT_EQ(p.state, kPlatformToStart);
}

// Both platforms end in the same stopped state, so the state alone cannot say which way to go on.
// Running the two side by side shows that each keeps its own direction and does not share it.
TEST_F(PlatformTest, TwoPlatformsStoppedInOppositeDirectionsEachResumeTheirOwnWay) {
    CPlatform rising, falling;
    make(rising, "rising");
    make(falling, "falling");
    falling.state = kPlatformAtEnd;
    falling.param = 4.0f;
    frame(rising, {"up"});
    frame(falling, {"down"});  // param is the end, then it starts back
    // Four steps of 0.25 bring the rising one to 1.0 on a path of 4, and the falling one has left
    // the end as well, so the halt finds both between the ends.
    for (int i = 0; i < 4; ++i) {
        frame(rising);
        frame(falling);
    }
    frame(rising, {"halt"});
    frame(falling, {"halt"});
    EXPECT_EQ(rising.state, kPlatformStopped);
    EXPECT_EQ(falling.state, kPlatformStopped);
    EXPECT_EQ(startedCount("lift_stop"), 2);
    EXPECT_FALSE(recorder().started.back().follows);
    const float risingAt = rising.param, fallingAt = falling.param;
    frame(rising);
    frame(falling);
    EXPECT_EQ(rising.param, risingAt);
    EXPECT_EQ(falling.param, fallingAt);
    frame(rising, {"resume"});
    frame(falling, {"resume"});
    EXPECT_EQ(rising.state, kPlatformToEnd);
    EXPECT_EQ(falling.state, kPlatformToStart);
    frame(rising);
    frame(falling);
    EXPECT_GT(rising.param, risingAt);
    EXPECT_LT(falling.param, fallingAt);
}

TEST_F(PlatformTest, TheScriptsGoalsStopItBetweenOrOnlyPlayTheStartSound) {
    CPlatform p;
    make(p);
    p.startMoving(0.5f, 1.0f);
    EXPECT_EQ(p.state, kPlatformToEnd);
    // Half a second at 1/30 is 15 steps; the limit of 30 leaves room and still ends if the goal is
    // missed. As 0.5 lies inside the path, arriving there gives the stopped state and not the one
    // for the end.
    for (int i = 0; i < 30 && p.state == kPlatformToEnd; ++i) frame(p, {}, 1.0f / 30.0f);
    EXPECT_EQ(p.state, kPlatformStopped);
    EXPECT_FLOAT_EQ(p.param, 0.5f);
    CCameraPath::SKey there;
    // The expected place is read from the path and not worked out as 40 * 0.5 / 4 = 5, so the test
    // does not depend on how the path spaces its motion between the keys.
    track.path.eval(0.5f, &there);
    EXPECT_NEAR(p.getPos().x, there.position.x, 1e-4f);
    EXPECT_GT(p.getPos().x, 0.0f);

    // A goal where it stands: the start sound, no movement.
    recorder().started.clear();
    p.startMoving(0.5f, 1.0f);
    EXPECT_EQ(p.state, kPlatformStopped);
    EXPECT_EQ(startedCount("lift_start"), 1);
    // Resuming a platform that no stop event halted leaves it there.
    frame(p, {"resume"});
    EXPECT_EQ(p.state, kPlatformStopped);
    EXPECT_FLOAT_EQ(p.param, 0.5f);
    // A goal past the end is held to it.
    p.startMoving(9.0f, 2.0f);
    // From 0.5 the held goal of 4.0 still lies ahead, so the direction is toward the end.
    EXPECT_FLOAT_EQ(p.goalParam, 4.0f);
    EXPECT_EQ(p.state, kPlatformToEnd);

    // Without a path nothing moves it.
    CPlatform loose;
    make(loose, "loose");
    // Cleared after make, which always gives the track.
    loose.pathActor = nullptr;
    frame(loose, {"up"});
    frame(loose);
    EXPECT_EQ(loose.param, 0.0f);
}

TEST_F(PlatformTest, AOneShotPlatformStaysAtTheEndAndHearsNoMoreEvents) {
    CPlatform p;
    make(p);
    p.oneShot = 1;
    frame(p, {"up"});
    // The trip needs 16 steps, so 20 leave four spare and also show that the platform stays put
    // once it is there.
    for (int i = 0; i < 20; ++i) frame(p);
    // The flag itself records the finished trip: 1 is armed, 2 is spent.
    EXPECT_EQ(p.oneShot, 2);
    EXPECT_EQ(p.state, kPlatformAtEnd);
    frame(p, {"down"});
    // A second frame is needed after "down", because a platform that had heard it would change
    // state in the first and move only in this one.
    frame(p);
    EXPECT_EQ(p.state, kPlatformAtEnd);
    EXPECT_FLOAT_EQ(p.param, 4.0f);
}

// The state and rate are set by hand and nothing is processed, so the velocity must come from the
// present fields alone. The factor is the rate, negated toward the start: rate 2 on the way back
// gives -2, while a stopped platform gives 0 although its rate is still 2.
TEST_F(PlatformTest, RidersGetThePathsVelocityScaledAndReversedTowardTheStart) {
    const struct Case {
        int state;
        float rate;
        bool withPath;
        float factor;  // of the path's own velocity there
    } cases[] = {{kPlatformToEnd, 1.0f, true, 1.0f},    {kPlatformToEnd, 0.5f, true, 0.5f},
                 {kPlatformToStart, 2.0f, true, -2.0f}, {kPlatformStopped, 2.0f, true, 0.0f},
                 {kPlatformAtStart, 1.0f, true, 0.0f},  {kPlatformToEnd, 1.0f, false, 0.0f}};
    const CVector along = track.path.getVelocity(2.0f);
    // Guards the table: if the path's own velocity here were zero, every row would pass whatever
    // the factor.
    ASSERT_GT(along.x, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " rate " << c.rate);
        CPlatform p;
        make(p);
        p.param = 2.0f;
        p.state = c.state;
        p.currentMovementRate = c.rate;
        if (!c.withPath) p.pathActor = nullptr;
        const CVector v = p.getInertialVelocity();
        EXPECT_NEAR(v.x, along.x * c.factor, 1e-4f);
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    }
    // A reference to an actor that is no path gives no path.
    CPlatform p;
    make(p);
    CPlatform other;
    // The field accepts any actor, so the type is checked when the path is asked for; a wrong one
    // counts as no path with an end of 0.
    p.pathActor = &other;
    EXPECT_EQ(p.path(), nullptr);
    EXPECT_EQ(p.pathEnd(), 0.0f);
}

TEST_F(PlatformTest, OnlyAColliderAnswersAndItReportsItsGround) {
    for (int flag : {0, 1}) {
        CPlatform p;
        make(p);
        p.enableCollisionFlag = flag;
        p.groundType = 5;
        CCollisionInfo q;
        // Runs straight down from 5 to -5 through the slab, which lies between -0.5 and 0, so only
        // the flag decides the answer.
        q.setupRay(CVector(0, 5, 0), CVector(0, -5, 0));
        EXPECT_EQ(p.collideWithMe(q), flag == 1);
        if (flag) {
            EXPECT_EQ(q.hitGroundType, 5);
        }
    }
}

TEST_F(PlatformTest, OlderRecordsDropTheirCourseAndTurnTravelTimesIntoRates) {
    CPlatform written;
    make(written);
    written.param = 1.5f;
    written.groundType = 2;
    written.oneShot = 1;
    // Neither rate is the 1.0 that older records yield, so a value taken from the wrong version's
    // rules shows up.
    written.forwardMovementRate = 0.5f;
    written.backwardMovementRate = 3.0f;
    const struct Case {
        int version;
        const char* course;  // the course file name written into the record; null leaves it empty
        float toStart, toEnd;  // the travel times written (toEnd from version 7)
        // In the rows before version 22 this is toStart divided by toEnd, as 6 / 3 = 2 and 2 / 8 =
        // 0.25. Where toEnd is 0 it is 1, so nothing is divided by zero.
        float backward;        // the rate read
        bool moving, event, start, path;
    } cases[] = {
        {1, nullptr, 3.0f, 0.0f, 1.0f, false, false, false, false},
        {7, "\"lift.crs\"", 6.0f, 3.0f, 2.0f, false, false, false, false},
        {13, nullptr, 4.0f, 0.0f, 1.0f, true, true, false, false},
        {21, "\"lift.crs\"", 2.0f, 8.0f, 0.25f, true, true, true, false},
        {22, nullptr, 0.0f, 0.0f, 3.0f, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::string text = save(written, &CPlatform::fileVersion, c.version);
        if (c.version < 22) {
            EXPECT_NE(text.find("// startPos\n"), std::string::npos);
            text = withValue(text, "travelTimeToStart", std::to_string(c.toStart));
            if (c.version >= 7) text = withValue(text, "travelTimeToEnd", std::to_string(c.toEnd));
        }
        if (c.course) {
            // A named course carries no end poses.
            text = withValue(text, "courseFilename", c.course);
            for (const char* pose : {"startPos", "origOrient", "endPos", "endOrient"}) {
                // Each value stands on a line ending in its key. From the key the search goes back
                // to the previous line break and on to the next, and the whole line is removed; on
                // the first line rfind gives npos, and adding 1 wraps it to 0.
                const size_t at = text.find(std::string("// ") + pose + "\n");
                const size_t start = text.rfind('\n', at) + 1;
                text.erase(start, text.find('\n', at) + 1 - start);
            }
        }
        if (c.version >= 8 && c.version <= 13) {
            // An attachment list of an old record is read past.
            text = withValue(text, "attachCount", "2");
            // The names must follow straight after the count of 2, since the reader takes them
            // from there; if it did not consume both, the keys after them would be read out of
            // step.
            const size_t after = text.find('\n', text.find("// attachCount\n")) + 1;
            text.insert(after, "\"crate\"    // attach actor\n\"(none)\"    // attach actor\n");
        }
        CPlatform read;
        load(read, text, &CPlatform::fileVersion, c.version);
        // The value comes after the edited parts have been read, or would be lost, in no version:
        // every row must give 1.5.
        EXPECT_FLOAT_EQ(read.param, 1.5f);
        EXPECT_EQ(read.groundType, 2);
        EXPECT_EQ(read.oneShot, c.version >= 2 ? 1 : 0);
        EXPECT_FLOAT_EQ(read.forwardMovementRate, c.version < 22 ? 1.0f : 0.5f);
        EXPECT_FLOAT_EQ(read.backwardMovementRate, c.backward);
        EXPECT_STREQ(read.movingEvent, c.event ? "liftMoving" : "");
        EXPECT_STREQ(read.startEvent, c.start ? "resume" : "");
        EXPECT_EQ(read.pathActor, c.path ? &track : nullptr);
        EXPECT_STREQ(read.activeSound, "lift_loop");
    }
    const std::string text = save(written, &CPlatform::fileVersion, 22);
    // Each key is tried against the size constant of its own field, so changing a field's size
    // without its reader is noticed.
    for (const char* key : {"startSound", "stopSound", "activeSound"})
        expectTextLimit<CPlatform>(text, key, kPlatformSoundSize, &CPlatform::fileVersion, 22);
    expectTextLimit<CPlatform>(text, "movingEvent", kPlatformEventSize, &CPlatform::fileVersion, 22);
}

}  // namespace
