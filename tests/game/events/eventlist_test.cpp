// The event list: splitting and recording of command strings, who sees an
// event in which frame, flags and persistent events, timers against the time
// factor, counters, actor variables, named sounds, and the fatal limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontend/save/savegame.h"
#include "tests/game/events/event_fixture.h"

namespace {

using eventtest::EventTest;
using Strings = std::vector<std::string>;

// --- splitting and recording ---------------------------------------------------

struct RaiseCase {
    const char* text;
    Strings recorded;
    const char* warnings;  // the debug output, exactly
};

class RaiseTable : public EventTest, public testing::WithParamInterface<RaiseCase> {};

// 31 characters is the longest event name accepted. These strings stand before the table because
// its rows keep their c_str() pointers, and globals of one source file are initialised in the
// order they are written.
const std::string k31(31, 'n');
const std::string k32(32, 'n');
const std::string k31Upper(31, 'N');
const std::string kTooLongWarning = "EVENT: **WARNING** Error: Event name " + k32 + " is too long\n";
const std::string kLong31 = k31 + ";" + k32 + ";after";

// The text is split at ';', and each piece is trimmed, loses a leading '.', and is stored in upper
// case once. Empty pieces and "none" record nothing. A bad piece costs a warning and the rest goes
// on: "a+b;c" warns about a+b and still records C. The warning quotes the name as it was typed,
// not in upper case.
const RaiseCase kRaiseCases[] = {
    {"Door;door ; Alarm   ", {"DOOR", "ALARM"}, ""},
    {"none", {}, ""},
    {"NONE; a", {"A"}, ""},
    {" ; ;;  ; ", {}, ""},
    {"", {}, ""},
    {".dotted", {"DOTTED"}, ""},
    {"under_score-dash9", {"UNDER_SCORE-DASH9"}, ""},
    {"a+b;c", {"C"}, "EVENT: **WARNING** Error: Event name a+b is not valid\n"},
    {"with space;x", {"X"}, "EVENT: **WARNING** Error: Event name with space is not valid\n"},
    {kLong31.c_str(), {k31Upper, "AFTER"}, kTooLongWarning.c_str()},
};

TEST_P(RaiseTable, RecordsEachEventOnceUpperCased) {
    const RaiseCase& c = GetParam();
    // The result is 1 even when a piece was refused; a caller learns of that through the debug
    // output.
    const std::string out = debugOutputOf([&] { EXPECT_EQ(ev.raiseEvent(c.text), 1); });
    EXPECT_EQ(raised(), c.recorded);
    EXPECT_EQ(out, c.warnings);
}

INSTANTIATE_TEST_SUITE_P(EventList, RaiseTable, testing::ValuesIn(kRaiseCases));

using EventRaising = EventTest;

TEST_F(EventRaising, RepeatsAcrossCallsOfOneFrameAreRecordedOnce) {
    ev.raiseEvent("alarm");
    ev.raiseEvent("ALARM;Alarm;other");
    EXPECT_EQ(raised(), (Strings{"ALARM", "OTHER"}));
    // The step empties the list of newly raised events, so ALARM can be recorded again and OTHER
    // is gone from it.
    ev.process();
    ev.raiseEvent("alarm");
    EXPECT_EQ(raised(), (Strings{"ALARM"}));
}

// The limit of 511 characters applies to one piece between semicolons, and it is reported with its
// own text rather than as a bad event name.
TEST_F(EventRaising, AnOverLongPieceIsRefusedAndTheNextStillRuns) {
    const std::string text = std::string(600, 'a') + ";next";
    const std::string out = debugOutputOf([&] { ev.raiseEvent(text.c_str()); });
    EXPECT_EQ(raised(), (Strings{"NEXT"}));
    EXPECT_NE(out.find("EVENT: **WARNING** Error: Command too long (max 511 chars)"), std::string::npos) << out;
}

// Unlike raising, the check gives up at the first bad piece: it reports b+c and does not get to
// "zz+". The valid "good" before it must not be recorded either.
TEST_F(EventRaising, TheSyntaxCheckStopsAtTheFirstBadPieceAndRecordsNothing) {
    EXPECT_EQ(ev.syntaxCheckCommand(nullptr), nullptr);
    EXPECT_EQ(ev.syntaxCheckCommand(""), nullptr);
    EXPECT_EQ(ev.syntaxCheckCommand("a; b ;none"), nullptr);
    const char* error = ev.syntaxCheckCommand("good;b+c;zz+");
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "Event name b+c is not valid");
    EXPECT_TRUE(raised().empty());
    EXPECT_EQ(syntaxCheckMode, 0);
}

TEST_F(EventRaising, HundredDistinctEventsFitAndTheHundredAndFirstIsFatal) {
    for (int i = 0; i < kMaxEvents; ++i) ev.raiseEvent(("e" + std::to_string(i)).c_str());
    EXPECT_EQ(ev.eventCount, kMaxEvents);
    // A repeat needs no new slot, so it passes although the table is full.
    ev.raiseEvent("e0;E99");  // repeats still pass
    EXPECT_EXIT(ev.raiseEvent("e100"), testing::ExitedWithCode(10), "Too many events");
}

// --- timing across a frame ---------------------------------------------------------
// One frame: the script step, the event list's step, then the actors in turn.

struct TimingCase {
    const char* raiser;  // "script", "actor" (processed before the watching actor) or "later actor"
    int scriptSees;      // the first frame after the raising one in which the script sees it
    int actorSees;       // the same for an actor
};

class TimingTable : public EventTest, public testing::WithParamInterface<TimingCase> {};

TEST_P(TimingTable, WhoSeesTheEventInWhichFrame) {
    const TimingCase& c = GetParam();
    const std::string raiser = c.raiser;
    EvProp first, watcher, last;
    place(first, "first");
    place(watcher, "watcher");
    place(last, "last");
    std::vector<int> scriptFrames, actorFrames;
    // The script asks before process() and the actors after it. A script's event from frame 0
    // becomes current in that frame's step: actors see it in frame 0, the script in frame 1, and
    // the step of frame 1 ends it. An actor's event misses the step of frame 0, so both see it one
    // frame later.
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 0 && raiser == "script") ev.raiseEvent("bell");
        if (ev.isActive("bell")) scriptFrames.push_back(frame);
        ev.process();
        if (frame == 0 && raiser == "actor") first.raiseEvent("bell");
        if (ev.isActive("BELL")) actorFrames.push_back(frame);
        if (frame == 0 && raiser == "later actor") last.raiseEvent("bell");
    }
    // Comparing with a list of one frame also proves that the event is seen once and does not
    // linger; the fourth frame leaves room to notice that.
    EXPECT_EQ(scriptFrames, std::vector<int>{c.scriptSees}) << raiser;
    EXPECT_EQ(actorFrames, std::vector<int>{c.actorSees}) << raiser;
}

const TimingCase kTimingCases[] = {
    {"script", 1, 0},
    {"actor", 2, 1},
    {"later actor", 2, 1},
};

INSTANTIATE_TEST_SUITE_P(EventList, TimingTable, testing::ValuesIn(kTimingCases));

// The actor's own raiseEvent() binds @this for the length of the call. Afterwards the former
// binding must be back: outer in the first case, and in the second no variable at all, which
// findActorVar() reports as -1.
TEST_F(EventRaising, AnActorRaisesWithThisBoundToItselfAndRestoresTheBinding) {
    EvProp door, outer;
    place(door, "door7");
    place(outer, "outer");
    ev.setActorVariable("@this", &outer);
    door.raiseEvent("opened");
    EXPECT_EQ(ev.lookupActorVariable("@this"), &outer);
    ev.setActorVariable("@this", nullptr);
    door.raiseEvent("opened");
    EXPECT_EQ(ev.findActorVar("@this"), -1);
    EXPECT_EQ(raised(), (Strings{"OPENED"}));
}

// --- flags and persistent events ---------------------------------------------------------

using EventFlags = EventTest;

// A second set in another case finds the entry already there, and an empty or null name adds
// nothing, so both counts stay at 1. Unlike raised events, these survive process().
TEST_F(EventFlags, FlagsAndPersistentEventsHoldUntilCleared) {
    ev.setGameFlag("metBoss", 1);
    ev.setPersistentEvent("gateOpen", 1);
    ev.setPersistentEvent("GATEOPEN", 1);
    ev.setGameFlag("", 1);
    ev.setGameFlag(nullptr, 1);
    EXPECT_EQ(ev.gameFlagCount, 1);
    EXPECT_EQ(ev.persistentEventCount, 1);
    EXPECT_STREQ(ev.gameFlags[0], "METBOSS");
    for (int frame = 0; frame < 3; ++frame) {
        ev.process();
        EXPECT_TRUE(ev.isActive("metboss & GateOpen"));
    }
    ev.setPersistentEvent("gateopen", 0);
    ev.setGameFlag("absent", 0);
    EXPECT_FALSE(ev.isActive("gateOpen"));
    EXPECT_TRUE(ev.isActive("metBoss"));
}

// What reset() drops is tested with | and what it keeps with &, so one wrong entry is enough to
// turn the answer.
TEST_F(EventFlags, ResetKeepsGameFlagsAndRealTimers) {
    ev.setGameFlag("keep", 1);
    ev.setRealTimerEvent("realT", 5);
    ev.setTimerEvent("gameT", 5);
    ev.setPersistentEvent("gone", 1);
    ev.setCounter("c", 3);
    ev.raiseEvent("ev");
    ev.reset();
    EXPECT_TRUE(ev.isActive("keep & realT"));
    EXPECT_FALSE(ev.isActive("gameT | gone | ev"));
    EXPECT_EQ(ev.getCounter("c"), 0);
}

// Clearing does not always leave the table empty: on difficulty 2 it holds one flag afterwards, on
// difficulty 1 none.
TEST_F(EventFlags, ClearingTheGameFlagsSetsCombatModeHardOnDifficultyTwo) {
    ev.setGameFlag("old", 1);
    ourGame.difficulty = 2;
    ev.clearGameFlags();
    EXPECT_EQ(ev.gameFlagCount, 1);
    EXPECT_TRUE(ev.isActive("combatModeHard"));
    ourGame.difficulty = 1;
    ev.clearGameFlags();
    EXPECT_EQ(ev.gameFlagCount, 0);
}

TEST_F(EventFlags, LoadingAStateEndsWithExactlyTheSavedFlags) {
    static SSaveGameState state;
    state.gameFlagCount = 2;
    snprintf(state.gameFlags[0], kSavedGameFlagNameSize, "%s", "A_FLAG");
    snprintf(state.gameFlags[1], kSavedGameFlagNameSize, "%s", "B_FLAG");
    ev.setGameFlag("stale", 1);
    ev.setPersistentEvent("p", 1);
    ourGame.difficulty = 2;
    ev.loadState(state);
    // The stale flag is dropped, difficulty 2 puts COMBATMODEHARD first, and the two saved flags
    // follow: 1 + 2 = 3.
    ASSERT_EQ(ev.gameFlagCount, 3);
    EXPECT_STREQ(ev.gameFlags[0], "COMBATMODEHARD");
    EXPECT_STREQ(ev.gameFlags[1], "A_FLAG");
    EXPECT_STREQ(ev.gameFlags[2], "B_FLAG");
    EXPECT_EQ(ev.persistentEventCount, 0);
}

// A saved state naming more game flags than exist (41 and more), or fewer
// than none, is damaged: refused whole rather than cut to its first flags.
TEST_F(EventFlags, AStateWithMoreFlagsThanExistIsRefused) {
    static SSaveGameState state;
    for (int i = 0; i < kSavedGameFlags; ++i) snprintf(state.gameFlags[i], kSavedGameFlagNameSize, "F%d", i);
    // Difficulty 1 adds no flag of its own, so the 40 saved ones fill the table exactly.
    ourGame.difficulty = 1;
    state.gameFlagCount = kMaxGameFlags;
    ev.loadState(state);
    EXPECT_EQ(ev.gameFlagCount, kMaxGameFlags);
    // The list covers one too many, the largest int, -1 and the most negative int.
    for (const int count : {kMaxGameFlags + 1, 100, 0x7FFFFFFF, -1, int(0x80000000u)}) {
        SCOPED_TRACE(count);
        state.gameFlagCount = count;
        EXPECT_EXIT(ev.loadState(state), testing::ExitedWithCode(10),
                    "CEventList::loadState - the saved game holds -?[0-9]+ game flags, 0 to 40 exist");
    }
}

TEST_F(EventFlags, FullTablesAndLongNamesAreFatal) {
    for (int i = 0; i < kMaxGameFlags; ++i) ev.setGameFlag(("f" + std::to_string(i)).c_str(), 1);
    EXPECT_EXIT(ev.setGameFlag("oneMore", 1), testing::ExitedWithCode(10), "Too many game flags");
    ev.setGameFlag("f0", 1);  // present: no change
    EXPECT_EQ(ev.gameFlagCount, kMaxGameFlags);
    for (int i = 0; i < kMaxPersistentEvents; ++i) ev.setPersistentEvent(("p" + std::to_string(i)).c_str(), 1);
    EXPECT_EXIT(ev.setPersistentEvent("oneMore", 1), testing::ExitedWithCode(10), "Too many persistent events");
    // The reset empties the persistent table, so the next failure is due to the name's length and
    // not to a lack of room.
    ev.reset();
    EXPECT_EXIT(ev.setPersistentEvent(std::string(32, 'x').c_str(), 1), testing::ExitedWithCode(10),
                "Event name x{32} too long!");
}

// --- timers ----------------------------------------------------------------------------

struct TimerCase {
    bool real;
    float seconds;
    float timeFactor;
    float expectedRealSeconds;
};

class TimerTable : public EventTest, public testing::WithParamInterface<TimerCase> {};

// Elapsed time is counted in videoDeltaT, which the factor does not touch. A game timer of 2.0 at
// factor 0.5 loses 0.05 a frame and takes 40 frames, or 4.0 seconds; a real timer loses 0.1 and
// takes 20 frames, or 2.0 seconds.
TEST_P(TimerTable, GameTimersScaleWithTheTimeFactorRealTimersDoNot) {
    const TimerCase& c = GetParam();
    videoDeltaT = 0.1f;
    frameTimeFactor = c.timeFactor;
    frameSeconds = videoDeltaT * c.timeFactor;
    if (c.real) ev.setRealTimerEvent("fuse", c.seconds);
    else ev.setTimerEvent("fuse", c.seconds);
    int frames = 0;
    while (ev.isActive("fuse") && frames < 1000) {
        ev.process();
        ++frames;
    }
    // One frame of slack, because 0.1 is not exact in binary and the last step may leave a tiny
    // rest.
    EXPECT_NEAR(frames * videoDeltaT, c.expectedRealSeconds, 0.1f + 1e-4f);
    // A timer that has run out must also give up its slot.
    EXPECT_EQ(c.real ? ev.realTimerCount : ev.timerCount, 0);
}

const TimerCase kTimerCases[] = {
    {false, 2.0f, 1.0f, 2.0f},
    {false, 2.0f, 0.5f, 4.0f},
    {true, 2.0f, 1.0f, 2.0f},
    {true, 2.0f, 0.5f, 2.0f},
    {false, 1.0f, 1.0f, 1.0f},
};

INSTANTIATE_TEST_SUITE_P(EventList, TimerTable, testing::ValuesIn(kTimerCases));

using EventTimers = EventTest;

// A duration of 0 removes the timer in whatever case it is named, and c moves up from index 2 to
// 1. Timer names keep their spelling, unlike flags. Setting a running timer again replaces its
// time.
TEST_F(EventTimers, ZeroRemovesARunningTimerAndStartsNothing) {
    ev.setTimerEvent("a", 3);
    ev.setTimerEvent("b", 3);
    ev.setTimerEvent("c", 3);
    ev.setTimerEvent("B", 0);
    ev.setTimerEvent("never", 0);
    ASSERT_EQ(ev.timerCount, 2);
    EXPECT_STREQ(ev.timerNames[1], "c");
    ev.setTimerEvent("a", 7);
    EXPECT_FLOAT_EQ(ev.timerTimes[ev.findTimerEvent("A")], 7.0f);
}

TEST_F(EventTimers, NegativeDurationsAndATwentyFirstTimerAreFatal) {
    EXPECT_EXIT(ev.setTimerEvent("t", -1.0f), testing::ExitedWithCode(10),
                "CEventList::setTimerEvent - invalid duration for t: -1.000000");
    EXPECT_EXIT(ev.setRealTimerEvent("r", -0.5f), testing::ExitedWithCode(10),
                "CEventList::setRealTimerEvent - invalid duration for r: -0.500000");
    // NaN compares false with everything, so a plain test for less than zero would let it through.
    EXPECT_EXIT(ev.setTimerEvent("n", std::nanf("")), testing::ExitedWithCode(10), "invalid duration for n");
    // Game and real timers have separate tables, so the same names can fill both.
    for (int i = 0; i < kMaxTimers; ++i) {
        ev.setTimerEvent(("t" + std::to_string(i)).c_str(), 1);
        ev.setRealTimerEvent(("t" + std::to_string(i)).c_str(), 1);
    }
    EXPECT_EXIT(ev.setTimerEvent("more", 1), testing::ExitedWithCode(10),
                "CEventList::setTimerEvent - too many timers!");
    EXPECT_EXIT(ev.setRealTimerEvent("more", 1), testing::ExitedWithCode(10),
                "CEventList::setRealTimerEvent - too many realTimers!");
}

// --- names bounded by their fields ------------------------------------------------------

struct LongNameCase {
    const char* what;
    // Counts the terminating zero, so the longest name that fits has fieldSize - 1 characters.
    int fieldSize;
    const char* warning;  // before the name
};

class LongNameTable : public EventTest, public testing::WithParamInterface<LongNameCase> {
protected:
    // Sets a value under name; the number of entries of the table afterwards.
    int set(const std::string& name) {
        const std::string what = GetParam().what;
        if (what == "timer") ev.setTimerEvent(name.c_str(), 1);
        if (what == "real timer") ev.setRealTimerEvent(name.c_str(), 1);
        if (what == "counter") ev.setCounter(name.c_str(), 1);
        if (what == "actor variable") {
            // Static, so that the actor outlives this call, and named, because binding an unnamed
            // actor is fatal.
            static EvProp target;
            snprintf(target.name, sizeof target.name, "target");
            ev.setActorVariable(name.c_str(), &target);
        }
        if (what == "timer") return ev.timerCount;
        if (what == "real timer") return ev.realTimerCount;
        if (what == "counter") return ev.counterCount;
        return ev.actorVarCount;
    }
};

// The count stays at 1 after the refused names, which shows that a long name is neither stored nor
// cut down to the one that fits, and that the earlier entry survives.
TEST_P(LongNameTable, ANameBeyondTheFieldIsRefusedWithAWarning) {
    const LongNameCase& c = GetParam();
    const std::string fits(c.fieldSize - 1, 'k');
    const std::string tooLong(c.fieldSize, 'k');
    std::string out = debugOutputOf([&] { EXPECT_EQ(set(fits), 1); });
    EXPECT_EQ(out, "");
    out = debugOutputOf([&] { EXPECT_EQ(set(tooLong), 1); });
    EXPECT_EQ(out, std::string("EVENT: **WARNING** ") + c.warning + tooLong + " is too long - max " +
                       std::to_string(c.fieldSize - 1) + " characters\n");
    out = debugOutputOf([&] { EXPECT_EQ(set(std::string(300, 'q')), 1); });
    EXPECT_NE(out, "");
}

const LongNameCase kLongNameCases[] = {
    {"timer", kEventNameSize, "CEventList::setTimerEvent - timer name "},
    {"real timer", kEventNameSize, "CEventList::setRealTimerEvent - timer name "},
    {"counter", kEventNameSize, "CEventList::setCounter - counter name "},
    {"actor variable", kActorVarNameSize, "CEventList::setActorVariable - actor variable name "},
};

INSTANTIATE_TEST_SUITE_P(EventList, LongNameTable, testing::ValuesIn(kLongNameCases));

// --- counters -----------------------------------------------------------------------------

using EventCounters = EventTest;

// Setting 0 frees the slot: with kills gone, ammo becomes entry 0 and keys is still found. Since a
// missing counter reads 0, nothing is lost. Negative values are kept like any other.
TEST_F(EventCounters, ZeroNeverTakesASlot) {
    ev.setCounter("missing", 0);
    EXPECT_EQ(ev.counterCount, 0);
    EXPECT_EQ(ev.getCounter("missing"), 0);
    ev.setCounter("kills", 4);
    ev.setCounter("ammo", -2);
    ev.setCounter("keys", 1);
    EXPECT_EQ(ev.getCounter("KILLS"), 4);
    ev.setCounter("Kills", 0);
    ASSERT_EQ(ev.counterCount, 2);
    EXPECT_STREQ(ev.counterNames[0], "ammo");
    EXPECT_EQ(ev.getCounter("keys"), 1);
    ev.setCounter("ammo", 9);
    EXPECT_EQ(ev.getCounter("ammo"), 9);
    EXPECT_EQ(ev.counterCount, 2);
}

TEST_F(EventCounters, AnEleventhCounterIsFatal) {
    // The values start at 1, as a counter set to 0 would take no slot.
    for (int i = 0; i < kMaxCounters; ++i) ev.setCounter(("c" + std::to_string(i)).c_str(), i + 1);
    // Frees one slot and fills it again, so the table is full once more before the fatal call.
    ev.setCounter("c3", 0);
    ev.setCounter("c3", 5);
    EXPECT_EXIT(ev.setCounter("more", 1), testing::ExitedWithCode(10), "CEventList::setCounter - too many counters!");
}

// --- actor variables ----------------------------------------------------------------------

using ActorVariables = EventTest;

// A variable finds its actor through the name and the scene. Renaming the crate or removing the
// lift therefore turns the lookup into null, although both objects still exist. Binding again
// reuses the slot, and binding null removes the variable.
TEST_F(ActorVariables, AVariableFollowsItsActorByName) {
    EvProp lift, crate;
    place(lift, "Lift");
    place(crate, "crate");
    ev.setActorVariable("@ride", &lift);
    EXPECT_EQ(ev.lookupActorVariable("@RIDE"), &lift);
    ev.setActorVariable("@ride", &crate);
    EXPECT_EQ(ev.actorVarCount, 1);
    EXPECT_EQ(ev.lookupActorVariable("@ride"), &crate);
    snprintf(crate.name, sizeof crate.name, "renamed");
    EXPECT_EQ(ev.lookupActorVariable("@ride"), nullptr);
    ev.setActorVariable("@ride", &lift);
    gSet->removeActor(&lift);
    EXPECT_EQ(ev.lookupActorVariable("@ride"), nullptr);
    EXPECT_EQ(ev.lookupActorVariable("@never"), nullptr);
    ev.setActorVariable("@ride", nullptr);
    ev.setActorVariable("@never", nullptr);
    EXPECT_EQ(ev.actorVarCount, 0);
}

TEST_F(ActorVariables, AnUnnamedActorAndATwentySixthVariableAreFatal) {
    EvProp unnamed;
    EXPECT_EXIT(ev.setActorVariable("@v", &unnamed), testing::ExitedWithCode(10),
                "Tried to assign actor var @v an actor of type EvProp with no name");
    EvProp named;
    place(named, "named");
    // The variables may all point to one actor; the limit counts names, not actors.
    for (int i = 0; i < kMaxActorVars; ++i) ev.setActorVariable(("@v" + std::to_string(i)).c_str(), &named);
    EXPECT_EXIT(ev.setActorVariable("@more", &named), testing::ExitedWithCode(10),
                "CEventList::setActorVariable - already too many actor variables.  Max is 25.");
}

// --- named sounds ----------------------------------------------------------------------------

// A sound engine of a few handles that play or not.
struct FakeSound {
    struct Sound {
        int handle;
        std::string sample;
        float position, volume;
        bool playing;
    };
    std::vector<Sound> sounds;
    std::vector<std::string> restarts;
    // Far from the handles the tests hand out, so a restarted sound can be told by its number.
    int nextHandle = 500;

    // A stopped sound is treated like an unknown handle.
    Sound* find(int handle) {
        for (Sound& s : sounds)
            if (s.handle == handle && s.playing) return &s;
        return nullptr;
    }
};
// The hooks below are lambdas without captures, so they reach the current test's fake through this
// pointer.
FakeSound* fakeSound;

// The fake sound engine in place of the named sounds' calls into the real one.
void installFakeSound() {
    // Starts from a copy of the current record, so the calls not replaced here stay as they were.
    SGameImports fake = gameImports();
    fake.sfxPlaybackPosition = [](int h) { return fakeSound->find(h) ? fakeSound->find(h)->position : -1.0f; };
    fake.sfxSampleName = [](int h, char* name, int size) {
        if (!fakeSound->find(h)) return false;
        snprintf(name, size_t(size), "%s", fakeSound->find(h)->sample.c_str());
        return true;
    };
    fake.sfxVolume = [](int h, float* v) {
        if (!fakeSound->find(h)) return false;
        *v = fakeSound->find(h)->volume;
        return true;
    };
    fake.isSfxActive = [](int h) { return fakeSound->find(h) != nullptr; };
    // Logs the request as text for comparison and adds a playing sound under a new handle, as a
    // later lookup must find it.
    fake.restartSfx = [](const char* sample, float position, float volume) {
        char line[320];
        snprintf(line, sizeof line, "%s at %.2f vol %.2f", sample, position, volume);
        fakeSound->restarts.emplace_back(line);
        const int handle = fakeSound->nextHandle++;
        fakeSound->sounds.push_back({handle, sample, position, volume, true});
        return handle;
    };
    setGameImports(fake);
}

class NamedSounds : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        fakeSound = &fake;
        installFakeSound();
    }
    FakeSound fake;
};

// A sound that is not playing gets no entry, so the count is 1 after two calls. When drip stops,
// asking for it gives false and also drops its entry.
TEST_F(NamedSounds, OnlyPlayingSoundsKeepTheirNames) {
    fake.sounds = {{11, "drip_loop", 0.5f, 0.8f, true}, {12, "bang", 0.0f, 1.0f, false}};
    ev.setSfxHandle("drip", 11);
    ev.setSfxHandle("bang", 12);
    ASSERT_EQ(ev.sfxHandleCount, 1);
    EXPECT_STREQ(ev.sfxHandles[0].sampleName, "drip_loop");
    EXPECT_FLOAT_EQ(ev.sfxHandles[0].volume, 0.8f);
    EXPECT_EQ(ev.getSfxHandle("DRIP"), 11);
    EXPECT_EQ(ev.getSfxHandle("bang"), 0);
    EXPECT_TRUE(ev.isActive("isSfxActive( drip )"));
    fake.sounds[0].playing = false;
    EXPECT_FALSE(ev.isActive("isSfxActive(drip)"));
    EXPECT_EQ(ev.sfxHandleCount, 0);
}

// The fake answers -1 for the position of a stopped sound, so 1.25 and 0.50 have to come from what
// was stored while drip still played. It gets the new handle 500; hum still plays and keeps 12.
TEST_F(NamedSounds, RestartingStartsStoppedSoundsWhereTheyWere) {
    fake.sounds = {{11, "drip_loop", 1.25f, 0.5f, true}, {12, "hum_loop", 2.0f, 0.7f, true}};
    ev.setSfxHandle("drip", 11);
    ev.setSfxHandle("hum", 12);
    fake.sounds[0].playing = false;  // stopped by the pause, before a poll
    ev.restartSounds();
    EXPECT_EQ(fake.restarts, (Strings{"drip_loop at 1.25 vol 0.50"}));
    EXPECT_EQ(ev.getSfxHandle("drip"), 500);
    EXPECT_EQ(ev.getSfxHandle("hum"), 12);
}

TEST_F(NamedSounds, ATwentyFirstNameAndAnOverLongNameAreFatal) {
    for (int i = 0; i < kMaxSfxHandles; ++i) {
        fake.sounds.push_back({100 + i, "s", 0, 1, true});
        ev.setSfxHandle(("h" + std::to_string(i)).c_str(), 100 + i);
    }
    ASSERT_EQ(ev.sfxHandleCount, kMaxSfxHandles);
    ev.setSfxHandle("h3", 103);  // present: replaced in place
    // The fake has no sound with handle 1, yet the call is fatal, so a full table is noticed
    // whether or not the sound plays.
    EXPECT_EXIT(ev.setSfxHandle("more", 1), testing::ExitedWithCode(10), "CEventList::setSfxHandle - too many sfx!");
    ev.reset();
    EXPECT_EXIT(ev.setSfxHandle(std::string(20, 's').c_str(), 100), testing::ExitedWithCode(10),
                "CEventList::setSfxHandle - sfx handle name s{20} is too long - max 19 characters");
}

}  // namespace
