// The motion controller: transitions by kind, advance with its passes,
// signals and tweens, zones and state shares, and the motion-state line.
// A recording controller stands in for the skinned instance behind the
// controller's hooks, and a recorder takes the events it raises.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim/motion/motionctrl.h"
#include "tests/support/anim_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tools/lib/skbwriter.h"
#include "world/imports/worldimports.h"

namespace {

using animtest::AnimTest;
using animtest::loadSkeleton;

// One call of the processFrames hook: the stretch of frames played and the weight handed over with
// it. The tests read the order of these records as the order in which the controller played its
// stretches.
struct SPlayed {
    int motion;
    float from, to, weight;
};

class CRecordingController : public CMotionController {
public:
    std::vector<SPlayed> played;
    std::vector<int> tweenStarts;
    // Answers 0, so a request for frame -1 lands on frame 0 here. The base class's own version is
    // fatal, which RequestsAndSkips checks.
    float findPatchToFrame(int, float, int) override { return 0.0f; }
    void processFrames(int motion, float from, float to, float weight) override {
        played.push_back({motion, from, to, weight});
    }
    void aboutToBeginTween(const SMotion::STransition& t) override { tweenStarts.push_back(t.type); }
};

struct SEvent {
    std::string text;
    float frame;
};
std::vector<SEvent> events;
// The controller whose frame is noted with an event. While it is null, events carry frame -1,
// which suits tests that compare just the text or the count.
const CMotionController* watched = nullptr;
// Reads curFrame at the moment of the call, so a test can see that the controller has already
// moved to its stopping frame when it raises the signal.
void recordEvent(const char* text) { events.push_back({text, watched ? watched->curFrame : -1.0f}); }

class MotionControllerTest : public AnimTest {
protected:
    void SetUp() override {
        events.clear();
        // Starts from the imports in force and swaps one entry, so the rest of the table stays as
        // it was.
        SWorldImports fake = worldImports();
        fake.raiseEvent = recordEvent;
        setWorldImports(fake);
    }
    void TearDown() override {
        // The watched controller is a local of the test body and is gone by now, so the pointer
        // must be cleared before another test records an event.
        watched = nullptr;
        AnimTest::TearDown();
    }
    ScopedImports<SWorldImports, worldImports, setWorldImports> imports;
};

// States idle, walk, run, jump. Motions: idle (31 frames, loops), walk (31
// frames, loops, signals 1 at 0 and 2 at 15, zones at 10 and 20), run (21
// frames, ends by jumping to idle 0), tick (3 frames, exit 1, loops).
skb::Motion motion(const char* name, int state, int frames, int exit, int loopTo) {
    skb::Motion m;
    m.name = name;
    m.state = state;
    m.frameCount = frames;
    // Play turns at the exit frame, not at the frame count: idle has 31 frames and exit 30, so one
    // round is 30 frames, or one second at 30 frames a second.
    m.exitFrame = exit;
    // Kind 1 is a plain jump, here to frame 0 of the motion loopTo. A motion that names its own
    // index loops.
    m.end = {0, 1, loopTo, 0, 0, 0};
    m.tracks.resize(1);
    return m;
}
skb::Skeleton states(const skb::Transition& idleToWalk) {
    skb::Skeleton s;
    s.bones = {{"root", -1}};
    s.states = {"idle", "walk", "run", "jump"};
    // The motions are listed so that a motion's index equals its state's index (idle 0, walk 1,
    // run 2, tick 3). Reordering either list breaks the numbers the tests expect.
    skb::Motion idle = motion("idle", 0, 31, 30, 0);
    idle.transitions = {idleToWalk};
    skb::Motion walk = motion("walk", 1, 31, 30, 1);
    // Pairs of frame and signal number: signal 1 at frame 0, signal 2 at frame 15.
    walk.signals = {{0, 1}, {15, 2}};
    walk.zones = {10, 20};
    walk.transitions = {{0, 1, 0, 0, 0, 0}};
    skb::Motion run = motion("run", 2, 21, 20, 0);
    skb::Motion tick = motion("tick", 3, 3, 1, 3);
    s.motions = {idle, walk, run, tick};
    return s;
}

TEST_F(MotionControllerTest, TransitionsByKind) {
    struct Case {
        const char* what;
        // The fields are the wanted state, kind, target motion, target frame, tween length in
        // seconds and flag. {1, 6, 1, 5, 0.5f, 0} means: when state 1 is wanted, tween by kind 6
        // to motion 1 at frame 5 over half a second.
        skb::Transition t;
        // What checkTransitions returns: true when the current motion changed at once, false for a
        // wait that was merely noted.
        bool moves;
        int motion;
        float frame;
        int tweenType;
        bool pending;
        // The wanted state afterwards. It stays 1 unless the flag is set; then it becomes the
        // state of the motion entered, 2 for run.
        int desired;
    } cases[] = {
        {"jump", {1, 1, 1, 5, 0, 0}, true, 1, 5, 0, false, 1},
        {"jump, frame found", {1, 1, 1, -1, 0, 0}, true, 1, 0, 0, false, 1},
        {"wait for the end", {1, 2, 1, 5, 0, 0}, false, 0, 3, 0, true, 1},
        {"pose to pose", {1, 3, 1, 5, 0.5f, 0}, true, 1, 5, 3, false, 1},
        {"pose to motion", {1, 4, 1, 5, 0.5f, 0}, true, 1, 5, 4, false, 1},
        {"motion to pose", {1, 5, 1, 5, 0.5f, 0}, true, 1, 5, 5, false, 1},
        {"motion to motion", {1, 6, 1, 5, 0.5f, 0}, true, 1, 5, 6, false, 1},
        {"a tween of no length jumps", {1, 6, 1, 5, 0, 0}, true, 1, 5, 0, false, 1},
        {"the flag takes the new motion's state", {1, 1, 2, 2, 0, 1}, true, 2, 2, 0, false, 2},
        {"an unknown kind does nothing", {1, 9, 1, 5, 0, 0}, false, 0, 3, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSkeleton* s = loadSkeleton(states(c.t), "kinds.skl");
        CRecordingController mc;
        mc.setMotionListPtr(s);
        mc.skipToMotion(0, 3.0f);
        // Set directly, because setDesiredState would take the transition itself and leave nothing
        // for the call under test.
        mc.desiredState = 1;
        EXPECT_EQ(mc.checkTransitions(), c.moves);
        EXPECT_EQ(mc.curMotion, c.motion);
        EXPECT_FLOAT_EQ(mc.curFrame, c.frame);
        EXPECT_EQ(mc.tweenType, c.tweenType);
        EXPECT_EQ(mc.pendingTransition != nullptr, c.pending);
        EXPECT_EQ(mc.desiredState, c.desired);
        EXPECT_TRUE(mc.played.empty());
        if (c.tweenType) {
            EXPECT_EQ(mc.tweenFraction, 1.0f);
            // The rate is one over the tween length: 1 / 0.5 = 2 a second. The fraction starts at
            // 1 and falls at that rate.
            EXPECT_EQ(mc.tweenRate, 2.0f);
            EXPECT_EQ(mc.tweenSourceMotion, 0);
            EXPECT_EQ(mc.tweenSourceFrame, 3.0f);
            EXPECT_EQ(mc.tweenStarts, std::vector<int>{c.tweenType});
        } else {
            // A fraction of -1 marks that no tween is running.
            EXPECT_EQ(mc.tweenFraction, -1.0f);
            EXPECT_TRUE(mc.tweenStarts.empty());
        }
        // Asked again, a taken or pending transition is not taken twice.
        const int motion = mc.curMotion;
        EXPECT_FALSE(mc.checkTransitions());
        EXPECT_EQ(mc.curMotion, motion);
        // The next case loads a different skeleton under the same name, so this one is dropped
        // first. The controller still points at it and must not be used after this.
        resetSkeletonManager();
    }
}

TEST_F(MotionControllerTest, AWaitTakesItsTargetAtTheExitFrame) {
    CSkeleton* s = loadSkeleton(states({1, 2, 1, 6, 0, 0}), "wait.skl");
    CRecordingController mc;
    mc.setMotionListPtr(s);
    mc.skipToMotion(0, 20.0f);
    // Finding a transition of kind 2, this call leaves the motion alone and keeps the transition
    // as pending until play reaches idle's exit at frame 30.
    mc.setDesiredState(1);
    ASSERT_NE(mc.pendingTransition, nullptr);
    float time = 0.2f;  // six frames: not yet at the exit
    EXPECT_EQ(mc.advance(&time), 0);
    EXPECT_EQ(mc.curMotion, 0);
    EXPECT_NEAR(mc.curFrame, 26.0f, 1e-4);
    time = 0.2f;  // four frames to the exit, then walk from frame 6
    EXPECT_EQ(mc.advance(&time), 0);
    // The pending wait takes the place of idle's own end, which would have jumped back to idle's
    // frame 0.
    EXPECT_EQ(mc.curMotion, 1);
    EXPECT_EQ(mc.pendingTransition, nullptr);
    // Of the six frames, four run from 26 to 30 and the two left over carry walk from 6 to 8.
    EXPECT_NEAR(mc.curFrame, 8.0f, 1e-3);
    ASSERT_GE(mc.played.size(), 3u);
    // Entry 0 is the first advance, from 20 to 26. This one is the stretch of idle up to its exit.
    EXPECT_EQ(mc.played[1].motion, 0);
    EXPECT_FLOAT_EQ(mc.played[1].to, 30.0f);
    EXPECT_EQ(mc.played[2].motion, 1);
    EXPECT_NEAR(mc.played[2].from, 6.0f, 1e-4);

    // Asking for the state the motion already has drops a pending wait.
    mc.skipToMotion(0, 0.0f);
    mc.setDesiredState(1);
    ASSERT_NE(mc.pendingTransition, nullptr);
    mc.setDesiredState(0);
    EXPECT_EQ(mc.pendingTransition, nullptr);
    EXPECT_EQ(mc.curMotion, 0);
}

TEST_F(MotionControllerTest, SignalsAreRaisedWhereTheyAreCrossed) {
    CSkeleton* s = loadSkeleton(states({1, 1, 1, 0, 0, 0}), "sig.skl");
    CRecordingController mc;
    // Lets the recorder note the frame at which each signal is raised.
    watched = &mc;
    mc.setMotionListPtr(s);
    mc.skipToMotion(1, 0.0f);
    float time = 1.0f;
    // A signal on the stretch's first frame counts.
    EXPECT_EQ(mc.advance(&time), 1);
    // Advance stops a thousandth of a frame past the signal, so the next call starts beyond it and
    // does not report it twice. The unused time is handed back through the argument.
    EXPECT_NEAR(mc.curFrame, 0.001f, 1e-5);
    EXPECT_NEAR(time, 1.0f - 0.001f / 30.0f, 1e-6);
    EXPECT_EQ(mc.advance(&time), 2);
    EXPECT_NEAR(mc.curFrame, 15.001f, 1e-4);
    EXPECT_NEAR(time, 1.0f - 15.001f / 30.0f, 1e-5);
    // On to the exit, where the loop jumps back to frame 0; the time is used.
    EXPECT_EQ(mc.advance(&time), 0);
    EXPECT_EQ(time, 0.0f);
    EXPECT_EQ(mc.curMotion, 1);
    EXPECT_NEAR(mc.curFrame, 0.0f, 1e-3);
    // Round the loop: frame 0's signal again, then frame 15's.
    time = 0.5f;
    EXPECT_EQ(mc.advance(&time), 1);
    EXPECT_EQ(mc.advance(&time), 2);
    EXPECT_NEAR(mc.curFrame, 15.001f, 1e-3);
    // Half a second is fifteen frames, so the signal at frame 15 falls at the very end of the time
    // given.
    EXPECT_LT(time, 1e-4f);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].text, "signal1");
    EXPECT_NEAR(events[2].frame, 0.001f, 1e-5);
    EXPECT_EQ(events[3].text, "signal2");
    EXPECT_EQ(events[0].text, "signal1");
    EXPECT_NEAR(events[0].frame, 0.001f, 1e-5);
    EXPECT_EQ(events[1].text, "signal2");
    EXPECT_NEAR(events[1].frame, 15.001f, 1e-4);
}

TEST_F(MotionControllerTest, ALoopPlaysAcrossItsSeamWithinOneAdvance) {
    CSkeleton* s = loadSkeleton(states({1, 1, 1, 0, 0, 0}), "loop.skl");
    CRecordingController mc;
    mc.setMotionListPtr(s);
    float time = 1.5f;  // 45 frames of a 30-frame loop
    EXPECT_EQ(mc.advance(&time), 0);
    EXPECT_EQ(time, 0.0f);
    EXPECT_EQ(mc.curMotion, 0);
    EXPECT_NEAR(mc.curFrame, 15.0f, 1e-3);
    // One record for each side of the seam: 0 to 30, then 0 to 15.
    ASSERT_EQ(mc.played.size(), 2u);
    EXPECT_FLOAT_EQ(mc.played[0].to, 30.0f);
    EXPECT_FLOAT_EQ(mc.played[1].from, 0.0f);
    EXPECT_TRUE(events.empty());
    // No time: nothing happens.
    time = 0.0f;
    EXPECT_EQ(mc.advance(&time), 0);
    EXPECT_EQ(mc.played.size(), 2u);
}

TEST_F(MotionControllerTest, AdvanceStopsAfterFivePasses) {
    CSkeleton* s = loadSkeleton(states({1, 1, 1, 0, 0, 0}), "five.skl");
    CRecordingController mc;
    mc.setMotionListPtr(s);
    mc.skipToMotion(3, 0.0f);  // one frame to its exit, then round again
    float time = 1.0f;
    EXPECT_EQ(mc.advance(&time), 0);
    // One second would need thirty passes of one frame. After the fifth the remaining time is
    // discarded rather than handed back, so a caller looping on the time does not go on.
    EXPECT_EQ(time, 0.0f);
    EXPECT_EQ(mc.played.size(), 5u);
    for (const SPlayed& p : mc.played) {
        EXPECT_EQ(p.motion, 3);
        EXPECT_FLOAT_EQ(p.from, 0.0f);
        EXPECT_FLOAT_EQ(p.to, 1.0f);
    }
}

// Both sides of a motion-to-motion tween play; a signal crossed on both is
// reported from the current side; each side is weighted as the controller
// tells its owner.
TEST_F(MotionControllerTest, TweensPlayTheirSidesAndEnd) {
    skb::Skeleton sk = states({1, 6, 1, 0, 1.0f, 0});
    // Both motions signal at frame 4, so the two sides cross a signal in the same stretch.
    // Replacing walk's own list also removes its signal at frame 0, which would have stopped the
    // first advance at once.
    sk.motions[0].signals = {{4, 40}};
    sk.motions[1].signals = {{4, 50}};
    CSkeleton* s = loadSkeleton(sk, "tw.skl");
    CRecordingController mc;
    mc.setMotionListPtr(s);
    mc.setDesiredState(1);
    ASSERT_EQ(mc.tweenType, 6);
    float time = 0.5f;
    // Walk's 50 is returned, not idle's 40, because walk became the current motion as soon as the
    // tween began.
    EXPECT_EQ(mc.advance(&time), 50);
    ASSERT_EQ(mc.played.size(), 2u);
    EXPECT_EQ(mc.played[0].motion, 1);
    EXPECT_FLOAT_EQ(mc.played[0].weight, 1.0f);
    EXPECT_EQ(mc.played[1].motion, 0);
    EXPECT_FLOAT_EQ(mc.played[1].weight, 0.0f);
    EXPECT_NEAR(mc.curFrame, 4.001f, 1e-4);
    // The source side is stopped at the same point as the current one, so the two stay in step
    // when play resumes.
    EXPECT_NEAR(mc.tweenSourceFrame, 4.001f, 1e-4);
    // The tween lasts one second, or thirty frames, so 4.001 frames leave about 0.867.
    EXPECT_NEAR(mc.tweenFraction, 1.0f - 4.001f / 30.0f, 1e-5);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "signal50");
    CMotionController::STweenData data;
    mc.getCurTweenData(&data);
    EXPECT_EQ(data.tweenType, 6);
    EXPECT_EQ(data.tweenFraction, mc.tweenFraction);
    EXPECT_EQ(data.curMotion, 1);
    EXPECT_EQ(data.curMotionState, 1);
    EXPECT_EQ(data.sourceMotion, 0);
    EXPECT_EQ(data.sourceMotionState, 0);
    EXPECT_EQ(data.sourceFrame, mc.tweenSourceFrame);
    // The state shares follow the fraction.
    EXPECT_NEAR(mc.getStatePct(0), mc.tweenFraction, 1e-6);
    EXPECT_NEAR(mc.getStatePct(1), 1.0f - mc.tweenFraction, 1e-6);
    EXPECT_EQ(mc.getStatePct(2), 0.0f);
    // The rest of the second ends the tween.
    time = 1.0f;
    // Advance returns early at a signal, so it is called until it reports none. The tween has
    // 25.999 frames to go and the second gives thirty; walk loops on the way and can meet its
    // signal again.
    while (mc.advance(&time)) {
    }
    EXPECT_EQ(mc.tweenFraction, -1.0f);
    EXPECT_EQ(mc.tweenType, 0);
    EXPECT_EQ(mc.getStatePct(1), 1.0f);
    EXPECT_EQ(mc.getCurState(), 1);
}

TEST_F(MotionControllerTest, InvalidKindsWhilePlayingAreFatal) {
    skb::Skeleton sk = states({1, 1, 1, 0, 0, 0});
    // Run's end gets an unknown kind. checkTransitions ignores such a kind, but at a motion's end
    // there is nowhere to go on to, and advance exits.
    sk.motions[2].end.type = 9;
    CSkeleton* s = loadSkeleton(sk, "bad.skl");
    CRecordingController mc;
    mc.setMotionListPtr(s);
    // One frame short of run's exit at 20, so the second of play is sure to reach its end.
    mc.skipToMotion(2, 19.0f);
    float time = 1.0f;
    EXPECT_EXIT(mc.advance(&time), testing::ExitedWithCode(10),
                "Invalid transition command returned by CMotionControler::advanceComplex: 9");
    // The death test made its call in a child process, so the controller and the time still hold
    // their earlier values here.
    mc.skipToMotion(0, 0.0f);
    mc.tweenType = 8;
    // A fraction that is not negative makes the tween count as running, so advance has to look at
    // its type.
    mc.tweenFraction = 0.5f;
    mc.tweenRate = 1.0f;
    EXPECT_EXIT(mc.advance(&time), testing::ExitedWithCode(10),
                "CMotionController::advance: Tweening active but invalid tweenType: 8");
}

TEST_F(MotionControllerTest, ZonesDivideTheMotion) {
    CSkeleton* s = loadSkeleton(states({1, 1, 1, 0, 0, 0}), "zones.skl");
    CRecordingController mc;
    mc.setMotionListPtr(s);
    struct Case {
        // The whole part counts the boundaries passed and the rest is the progress to the next
        // one. Walk's last zone runs from 20 to its frame count 31, so frame 25 gives 2 + 5/11.
        // Past the end the value stays at 3.
        float frame, zone;
    } cases[] = {{-1, 0}, {0, 0}, {5, 0.5f}, {10, 1}, {15, 1.5f}, {25, 2 + 5.0f / 11}, {31, 3}, {40, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // Frame -1 goes through findPatchToFrame, which answers 0, hence zone 0.
        mc.skipToMotion(1, c.frame);
        EXPECT_NEAR(mc.getCurZone(), c.zone, 1e-5);
    }
    mc.skipToMotion(0, 15);  // no boundaries: the fraction of the motion
    // The divisor is the frame count, 31, not the exit frame, 30.
    EXPECT_NEAR(mc.getCurZone(), 15.0f / 31.0f, 1e-5);
}

TEST_F(MotionControllerTest, RequestsAndSkips) {
    CSkeleton* s = loadSkeleton(states({1, 6, 1, 0, 1.0f, 0}), "req.skl");
    CRecordingController mc;
    mc.setMotionListPtr(s);
    // State names match without regard to case, and the request starts the tween at once.
    mc.setDesiredState("WALK");
    EXPECT_EQ(mc.desiredState, 1);
    EXPECT_EQ(mc.tweenType, 6);
    mc.skipToMotion("run", -1.0f);
    EXPECT_EQ(mc.curMotion, 2);
    EXPECT_EQ(mc.curFrame, 0.0f);
    // A skip also drops the tween that the request for walk had started.
    EXPECT_EQ(mc.tweenFraction, -1.0f);
    EXPECT_TRUE(mc.played.empty());
    mc.setDesiredState(-5);
    // The negative request is stored as -1. Index 4 below is fatal because it equals the state
    // count; the last valid index is 3.
    EXPECT_EQ(mc.desiredState, -1);
    EXPECT_EXIT(mc.setDesiredState(4), testing::ExitedWithCode(10),
                "CMotionController::setDesiredState - invalid state index 4, state count : 4");
    EXPECT_EXIT(mc.setDesiredState("fly"), testing::ExitedWithCode(10), "Can't find state \"fly\" in motion list");
    EXPECT_EXIT(mc.skipToMotion("swim", 0), testing::ExitedWithCode(10), "Can't find motion \"swim\" in motion list");
    // A plain base controller, whose own findPatchToFrame is reached by asking for frame -1.
    CMotionController base;
    base.setMotionListPtr(s);
    EXPECT_EXIT(base.skipToMotion(1, -1.0f), testing::ExitedWithCode(10),
                "CMotionController::findPatchToFrame should never be called for this base class!");
}

TEST_F(MotionControllerTest, TheMotionStateLine) {
    CSkeleton* s = loadSkeleton(states({1, 1, 1, 0, 0, 0}), "line.skl");
    struct Case {
        bool list;
        // A pending name is written first of all, before the name from the list; the bare number
        // is written when there is neither. So the second case writes run although its current
        // motion is 0.
        const char* pending;
        int motion;
        float frame;
        const char* line;
    } cases[] = {
        {true, "", 1, 12.5f, "pre=\"walk\",12.5 // current motion name, curFrameNumber\n"},
        {false, "run", 0, 3.0f, "pre=\"run\",3 // current motion name, curFrameNumber\n"},
        {false, "", 2, 7.25f, "pre=2,7.25 // current motion number, curFrameNumber\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CRecordingController mc;
        if (c.list) mc.setMotionListPtr(s);
        strcpy(mc.pendingMotionName, c.pending);
        mc.curMotion = c.motion;
        mc.curFrame = c.frame;
        COutStreamMemory out;
        mc.save(out, "pre=");
        const std::string text(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
        EXPECT_EQ(text, c.line);
        // Read back (without the prefix) into a controller without a list,
        // then bound to one.
        const std::string body = text.substr(4) + "next\n";
        CInStreamMemory in(body.data(), int(body.size()));
        CRecordingController back;
        back.load(in);
        EXPECT_EQ(back.curFrame, c.frame);
        if (c.pending[0] || c.list) {
            // Without a list the name cannot be resolved, so it is kept as pending and the motion
            // stays -1 until setMotionListPtr looks it up and clears it.
            EXPECT_EQ(back.curMotion, -1);
            EXPECT_STREQ(back.pendingMotionName, c.pending[0] ? c.pending : "walk");
            back.setMotionListPtr(s);
            EXPECT_EQ(back.curMotion, c.pending[0] ? 2 : 1);
            EXPECT_STREQ(back.pendingMotionName, "");
        } else {
            EXPECT_EQ(back.curMotion, c.motion);
        }
        char rest[16] = {};
        // 4 is the length of "next", so the stream stands exactly at the start of the following
        // line.
        EXPECT_EQ(in.getLine(rest, sizeof rest), 4);
        EXPECT_STREQ(rest, "next");
    }
    // A name read while a list is set resolves at once; an unknown name is
    // motion 0.
    CRecordingController mc;
    mc.setMotionListPtr(s);
    // Blanks before the name and before the comma are accepted, case is ignored, and the trailing
    // remark may be absent.
    const std::string known = "  \"TICK\" , 1.5\n";
    CInStreamMemory a(known.data(), int(known.size()));
    mc.load(a);
    EXPECT_EQ(mc.curMotion, 3);
    const std::string unknown = "\"nothing\",2\n";
    CInStreamMemory b(unknown.data(), int(unknown.size()));
    mc.load(b);
    EXPECT_EQ(mc.curMotion, 0);
    EXPECT_EQ(mc.curFrame, 2.0f);
}

// A name longer than the controller's field is cut to it, never written
// past it; a line of neither form is fatal.
TEST_F(MotionControllerTest, LinesAreReadWithTheFieldsWidth) {
    const std::string longName(60, 'w');
    const std::string line = "\"" + longName + "\",4\n";
    CInStreamMemory in(line.data(), int(line.size()));
    CRecordingController mc;
    // The rest of the name does not match the closing quote: not a line.
    EXPECT_EXIT(mc.load(in), testing::ExitedWithCode(10), "CMotionController::load - error parsing file");
    // 31 letters are the longest name that fits; the field keeps one more place for the
    // terminator.
    const std::string fits = "\"" + std::string(31, 'w') + "\",4\n";
    CInStreamMemory in2(fits.data(), int(fits.size()));
    mc.load(in2);
    EXPECT_EQ(std::string(mc.pendingMotionName), std::string(31, 'w'));
    // The line begins with neither a quoted name nor a number, so both forms fail.
    const std::string bad = "walk 4\n";
    CInStreamMemory in3(bad.data(), int(bad.size()));
    EXPECT_EXIT(mc.load(in3), testing::ExitedWithCode(10), "CMotionController::load - error parsing file");
}

}  // namespace
