// Event commands: the argument patterns (command text -> the service asked,
// through recording fakes of the services), syntax-check mode running
// nothing, the errors of unknown commands and bad arguments, and every name
// argument at 40 and 300 characters.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "game/events/commands.h"
#include "game/events/conditions.h"
#include "game/mission/mission.h"
#include "game/script/script.h"
#include "game/views/gameview.h"
#include "tests/game/events/event_fixture.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/vcrwriter.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"
#include "world/water/water.h"

namespace {

using eventtest::EventTest;

// Each fake service appends one entry here, separated by "; ". Tests compare the whole string, so
// an extra, missing or reordered call fails them, and an empty log proves that no recorded service
// was asked.
std::string callLog;
bool channelOne = true;  // sfx channel 1 switched on

// The format attribute lets the compiler check the arguments against the format. It stands on a
// separate declaration because GCC does not accept it after the parameter list of a definition.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logf(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (!callLog.empty()) callLog += "; ";
    callLog += line;
}
// A null actor is logged as "-", since passing a null pointer to %s is undefined.
const char* nameOf(CVorakActor* a) { return a ? a->name : "-"; }
const char* viewOf(CGameView* v) { return v == gMainView ? "main" : v == gInsetView ? "inset" : "?"; }

// The game's record with recording fakes in its test seams.
SGameImports recordingImports() {
    // The copy starts from the current record, so services not replaced below keep their existing
    // functions and their calls do not appear in the log.
    SGameImports h = gameImports();
    h.setCinematCamOrbit = [](CGameView* v, CVorakActor* t, float a, float b, float c, float d, float e, float f,
                              float g, float hh, float i) {
        logf("orbit(%s,%s,%g,%g,%g,%g,%g,%g,%g,%g,%g)", viewOf(v), nameOf(t), a, b, c, d, e, f, g, hh, i);
    };
    h.setCinematCamLockOn = [](CGameView* v, CVorakActor* t, float a, float b, float c, float d, float e, float f,
                               float g) {
        logf("lockOn(%s,%s,%g,%g,%g,%g,%g,%g,%g)", viewOf(v), nameOf(t), a, b, c, d, e, f, g);
    };
    h.setCinematCamFollow = [](CGameView* v, CVorakActor* t, float a, float b, float c, float d) {
        logf("follow(%s,%s,%g,%g,%g,%g)", viewOf(v), nameOf(t), a, b, c, d);
    };
    h.setCinematCamNone = [](CGameView* v, float a, float b) { logf("none(%s,%g,%g)", viewOf(v), a, b); };
    h.displayBitmap = [](const char* f, float s) { logf("bitmap(%s,%g)", f, s); };
    // The fake hands back a fixed handle and logs whether the owner was the event list, so a cue
    // started for another owner shows as "?".
    h.startSfx = [](void* owner, const char* s) {
        logf("startSfx(%s,%s)", s, owner == gEventList ? "events" : "?");
        return 7;
    };
    // This query is answered without a log entry, so the expected strings hold only actions.
    // Channel 1 follows channelOne and the others count as switched on.
    h.isSfxChannelEnabled = [](int c) { return c != 1 || channelOne; };
    h.pushSfxOptions = [] { logf("push"); };
    h.setNextSfxChannel = [](int c) { logf("channel(%d)", c); };
    h.popSfxOptions = [] { logf("pop"); };
    h.killSfx = [](int hh) { logf("killSfx(%d)", hh); };
    h.fadeSfx = [](int hh, float v, float s, int k) { logf("fadeSfx(%d,%g,%g,%d)", hh, v, s, k); };
    h.setSfxVol = [](int hh, float v) { logf("setSfxVol(%d,%g)", hh, v); };
    h.fadeAmbientSound = [](float g, float s) { logf("fadeAmbient(%g,%g)", g, s); };
    h.setMusic = [](const char* n) { logf("music(%s)", n); };
    return h;
}

// A recording "walk.vcr" of two frames in folder "data".
void putWalkRecording(ScratchDisc& disc) {
    vcr::Frame f;
    f.duration = 1;
    f.move = 0.5f;
    // The file is stored under the "data" folder, while the commands name it as plain "walk.vcr".
    disc.put("data\\walk.vcr", vcr::writeRecording({f, f}, vcr::kVersion));
}

// The fixture gives commands a small known world: a guard, a hero and a crate that can be found by
// name, fake services that record their calls, and level state that is put back afterwards. Tests
// send text through run() and then look at callLog, syntaxErrorBuf or the state itself.
class CommandTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        setGameImports(recordingImports());
        callLog.clear();
        channelOne = true;
        place(guard, "guard");
        place(hero, "hero");
        // The crate gets three different coordinates so that WarpTo can tell which component went
        // where.
        place(prop, "crate", CVector(1, 2, 3));
        gSet->characterList[gSet->characterCount++] = &guard;
        makeHero(hero);
        savedMissionActors = gSit->actorList;
        // The mission's own actors are set aside, so names in the commands can match only the
        // three actors linked on the next line.
        gSit->actorList = nullptr;
        for (CVorakActor* a : {(CVorakActor*)&guard, (CVorakActor*)&hero, (CVorakActor*)&prop}) a->addToEndOfList(&gSit->actorList);
        // The name index count goes to -1 whenever the actor list is exchanged, here and in
        // TearDown. Keep the two together, because an index describing the other list would give
        // wrong or dead actors.
        gSit->nameIndexCount = -1;
        // Commands such as shakeCamera write into the real view objects, so whole copies are kept
        // and assigned back.
        savedViews[0] = *gMainView;
        savedViews[1] = *gInsetView;
        savedLevel.save();
        gScript->objectiveCount = 0;
    }
    void TearDown() override {
        gSet->objectiveActorCount = 0;
        gScript->objectiveCount = 0;
        savedLevel.restore();
        *gMainView = savedViews[0];
        *gInsetView = savedViews[1];
        EventTest::TearDown();
        // The actors are members of the fixture and must leave the list before they are destroyed.
        // They are unlinked while gSit still holds the test's list, and only then does the
        // mission's saved head return.
        for (CVorakActor* a : {(CVorakActor*)&guard, (CVorakActor*)&hero, (CVorakActor*)&prop}) a->removeFromList();
        gSit->actorList = savedMissionActors;
        gSit->nameIndexCount = -1;
    }
    // Runs one piece with the debug output captured: its result.
    int run(const char* piece) {
        int ok = 0;
        // debugOutputOf is used only to swallow the printed text, so the command's own result
        // leaves through the captured variable.
        debugOutputOf([&] { ok = ev.raiseSingleEvent(piece); });
        return ok;
    }

    EvCharacter guard;
    EvHero hero;
    // The crate is deliberately no character: commands that need a CCharacter must refuse it by
    // type even though its name is found.
    EvProp prop;
    CVorakActor* savedMissionActors = nullptr;
    CGameView savedViews[2];
    // The level state the world commands change.
    struct SLevelState {
        // Only the fields that the world commands under test write are kept. A test for a command
        // that changes another portal set or water field has to add it here and in both save and
        // restore, or the change leaks into later tests.
        int fogColour[3], fogTargetColour[3], volumetricFogOff;
        float fogNear, fogFar, fogTargetNear, fogTargetFar, fogFadeTime;
        float ambientLight, ambientTarget, ambientFadeTime;
        float waterHeight, waterTarget, waterMoveTime;
        void save() {
            const CPortalSet& s = *gPortalSet;
            for (int c = 0; c < 3; ++c) fogColour[c] = s.fogColour[c], fogTargetColour[c] = s.fogTargetColour[c];
            volumetricFogOff = s.volumetricFogOff;
            fogNear = s.fogNear, fogFar = s.fogFar, fogTargetNear = s.fogTargetNear, fogTargetFar = s.fogTargetFar;
            fogFadeTime = s.fogFadeTime;
            ambientLight = s.ambientLight, ambientTarget = s.ambientTarget, ambientFadeTime = s.ambientFadeTime;
            waterHeight = gWater->height, waterTarget = gWater->targetHeight, waterMoveTime = gWater->moveTime;
        }
        void restore() const {
            CPortalSet& s = *gPortalSet;
            for (int c = 0; c < 3; ++c) s.fogColour[c] = fogColour[c], s.fogTargetColour[c] = fogTargetColour[c];
            s.volumetricFogOff = volumetricFogOff;
            s.fogNear = fogNear, s.fogFar = fogFar, s.fogTargetNear = fogTargetNear, s.fogTargetFar = fogTargetFar;
            s.fogFadeTime = fogFadeTime;
            s.ambientLight = ambientLight, s.ambientTarget = ambientTarget, s.ambientFadeTime = ambientFadeTime;
            gWater->height = waterHeight, gWater->targetHeight = waterTarget, gWater->moveTime = waterMoveTime;
        }
    } savedLevel{};
};

struct CommandCase {
    const char* command;
    const char* calls;  // what the services were asked, in order
};
std::ostream& operator<<(std::ostream& os, const CommandCase& c) { return os << '"' << c.command << '"'; }

// One row is one test, each with a new fixture, so no row sees the log or state left by another.
class PatternTable : public CommandTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(PatternTable, ParsesItsArgumentsAndAsksTheService) {
    const CommandCase& c = GetParam();
    // The error text is attached because a failed parse otherwise shows only that 0 came back.
    EXPECT_EQ(run(c.command), 1) << syntaxErrorBuf;
    EXPECT_EQ(callLog, c.calls);
}

// The rows pair short and full forms to pin the defaults: orbit without its last six numbers gets
// 0, -1, 0, 0, -1, 1, and follow without its last two gets 0 and 8. "$" stands for the hero,
// "inset0" picks the inset view, and no view means the main one. A command on an unknown actor
// still succeeds when run and asks for nothing.
const CommandCase kPatternCases[] = {
    {"createActor(nobody)", ""},
    {"setCameraModeOrbit(guard, 5, 0.5, 0.8)", "orbit(main,guard,5,0.5,0.8,0,-1,0,0,-1,1)"},
    {"setCameraModeOrbit(guard, 5, 0.5, 0.8, 1, 2, 3, 4, 5, 6)", "orbit(main,guard,5,0.5,0.8,1,2,3,4,5,6)"},
    {"setCameraModeLockOn(crate, 4, 0.5)", "lockOn(main,crate,4,0.5,0,0,1e+08,0,1)"},
    {"setCameraModeLockOn(crate, 4, 0.5, 1, 2, 3, 4, 5)", "lockOn(main,crate,4,0.5,1,2,3,4,5)"},
    {"setCameraModeFollow($)", "none(main,20,0.5)"},
    {"setCameraModeFollow($, 10, 2)", "follow(main,hero,10,2,0,8)"},
    {"setCameraModeFollow( guard , 10, 2, 30, 6, inset0)", "follow(inset,guard,10,2,30,6)"},
    {"setCameraModeNormal()", "none(main,0,0)"},
    {"setCameraModeNormal(3, 1, inset0)", "none(inset,3,1)"},
    {"displayBitmap( map.tga , 3 )", "bitmap(map.tga,3)"},
    {"displayBitmap(map.tga)", "bitmap(map.tga,0)"},
    {"playSfx(door_open)", "startSfx(door_open,events)"},
    {"playSfx(cueMusic1)", "push; channel(1); startSfx(cueMusic1,events); pop"},
    {"killSfx(nothing)", "killSfx(0)"},
    {"killSfx(nothing, 2)", "fadeSfx(0,0,2,1)"},
    {"fadeSfx(nothing, 0.5, 2)", "fadeSfx(0,0.5,2,0)"},
    {"fadeSfx(nothing, 0.5, 0)", "setSfxVol(0,0.5)"},
    {"fadeAmbientSound(0.2, 3)", "fadeAmbient(0.2,3)"},
    {"setMusic(theme)", "music(theme)"},
    {"hurtActor(@unbound, bullet, 5)", ""},
};
// In the sound rows the cue is wrapped in push and pop, so channel 1 applies to that one start
// only. An unbound handle name becomes handle 0. Killing over 2 seconds is a fade to 0 with a last
// argument of 1, a plain fade passes 0 there, and a fade over 0 seconds becomes a direct volume
// change.
INSTANTIATE_TEST_SUITE_P(Commands, PatternTable, testing::ValuesIn(kPatternCases));

// The commands that switch actors and groups on and off, keep the script's
// objectives, shake the main view and show or hide the inset window change
// that state at once.
TEST_F(CommandTest, ActorsObjectivesShakeAndInsetChangeTheirOwnState) {
    // The capitals and the space before the parenthesis are part of the test: command names ignore
    // case, and blanks around the parts are skipped.
    EXPECT_EQ(run("DELETEACTOR ( guard )"), 1);
    EXPECT_EQ(guard.enableWord, kActorDisabled);
    EXPECT_EQ(run("createActor(guard)"), 1);
    EXPECT_EQ(guard.enableWord, kActorEnabled);
    // Only the guard joins the group. The crate must stay enabled when the group goes off, and
    // "WAVE1" must still match "wave1".
    snprintf(guard.group, sizeof guard.group, "wave1");
    EXPECT_EQ(run("deleteActorGroup(WAVE1)"), 1);
    EXPECT_EQ(guard.enableWord, kActorDisabled);
    EXPECT_EQ(prop.enableWord, kActorEnabled);
    EXPECT_EQ(run("createActorGroup( wave1 )"), 1);
    EXPECT_EQ(guard.enableWord, kActorEnabled);

    EXPECT_EQ(run("addObjective( known )"), 1);
    ASSERT_EQ(gScript->objectiveCount, 1);
    EXPECT_STREQ(gScript->objectives[0], "known");
    EXPECT_EQ(run("removeObjective(known)"), 1);
    EXPECT_EQ(gScript->objectiveCount, 0);

    EXPECT_EQ(run("shakeCamera( 0.5, 2 )"), 1);
    EXPECT_FLOAT_EQ(gMainView->scriptShakeTarget, 0.5f);
    EXPECT_FLOAT_EQ(gMainView->scriptShakeTime, 2.0f);
    EXPECT_EQ(run("insetWindowCreate(0.1, 0.2, 0.3, 0.4)"), 1);
    EXPECT_EQ(ourGame.insetShown, 1);
    EXPECT_FLOAT_EQ(ourGame.insetRect[0], 0.1f);
    EXPECT_FLOAT_EQ(ourGame.insetRect[3], 0.4f);
    EXPECT_EQ(run("insetWindowRemove( )"), 1);
    EXPECT_EQ(ourGame.insetShown, 0);
    // These commands act on game state directly, so no recorded service may have been asked.
    EXPECT_EQ(callLog, "");
}

// The level's fog, ambient light, volumetric fog and water take their new
// targets, at once or over the time given.
TEST_F(CommandTest, TheLevelsFogLightAndWaterTakeTheirTargets) {
    CPortalSet& set = *gPortalSet;
    // With five arguments there is no fade, so the current colour and distances change at once and
    // the fade time is 0.
    EXPECT_EQ(run("setFog( 10 , 20 , 30 , 1.5 , 80 )"), 1);
    EXPECT_EQ(set.fogColour[0], 10);
    EXPECT_EQ(set.fogColour[2], 30);
    EXPECT_FLOAT_EQ(set.fogNear, 1.5f);
    EXPECT_FLOAT_EQ(set.fogFar, 80.0f);
    EXPECT_FLOAT_EQ(set.fogFadeTime, 0.0f);
    // A sixth argument of 4 turns the same command into a fade: only the targets move, and the
    // current green checked below is still 20 from the call before.
    EXPECT_EQ(run("setFog(11,21,31,2.5,90,4)"), 1);
    EXPECT_EQ(set.fogTargetColour[1], 21);
    EXPECT_FLOAT_EQ(set.fogTargetFar, 90.0f);
    EXPECT_FLOAT_EQ(set.fogFadeTime, 4.0f);
    EXPECT_EQ(set.fogColour[1], 20);
    EXPECT_EQ(run("enableVolumetricFog( true )"), 1);
    EXPECT_EQ(set.volumetricFogOff, 0);
    // The stored flag is the inverse of the argument, and "none" reads as false, so disabling the
    // fog sets volumetricFogOff to 1.
    EXPECT_EQ(run("enableVolumetricFog(none)"), 1);
    EXPECT_EQ(set.volumetricFogOff, 1);
    EXPECT_EQ(run("setAmbientLight(0, 1)"), 1);
    EXPECT_FLOAT_EQ(set.ambientTarget, 0.0f);
    EXPECT_FLOAT_EQ(set.ambientFadeTime, 1.0f);
    // The argument is a percentage, so 50 is stored as 0.5, and a time of 0 writes the current
    // light itself instead of only its target.
    EXPECT_EQ(run("setAmbientLight(50, 0)"), 1);
    EXPECT_FLOAT_EQ(set.ambientLight, 0.5f);
    EXPECT_EQ(run("setWaterHeight( 3 )"), 1);
    EXPECT_FLOAT_EQ(gWater->height, 3.0f);
    // With a time given the command sets a target and a duration, whereas the single-argument form
    // above writes the height directly.
    EXPECT_EQ(run("setWaterHeight( 4, 5)"), 1);
    EXPECT_FLOAT_EQ(gWater->targetHeight, 4.0f);
    EXPECT_FLOAT_EQ(gWater->moveTime, 5.0f);
    EXPECT_EQ(callLog, "");
}

// Commands whose effect is in the event list's own tables or the scene.
TEST_F(CommandTest, FlagsCountersAndTimersChangeTheEventListsState) {
    EXPECT_EQ(run("flagOn(doorOpen)"), 1);
    // The flag was set as "doorOpen" and is found as "DOOROPEN", so flag names are compared
    // without regard to case.
    EXPECT_TRUE(ev.isActive("DOOROPEN"));
    EXPECT_EQ(run("flagOff(DoorOpen)"), 1);
    EXPECT_FALSE(ev.isActive("doorOpen"));
    EXPECT_EQ(run("gameFlagOn(metBoss)"), 1);
    EXPECT_GE(ev.findGameFlag("metBoss"), 0);
    EXPECT_EQ(run("incCounter(kills)"), 1);
    EXPECT_EQ(ev.getCounter("kills"), 1);
    // Counting down from 1 reaches zero and removes the counter altogether, so the check is that
    // the name can no longer be found. setCounter without a value, below, removes its counter in
    // the same way.
    EXPECT_EQ(run("decCounter( kills )"), 1);
    EXPECT_LT(ev.findCounter("kills"), 0);
    EXPECT_EQ(run("setCounter( lives , 3)"), 1);
    EXPECT_EQ(ev.getCounter("lives"), 3);
    EXPECT_EQ(run("setCounter(lives)"), 1);
    EXPECT_LT(ev.findCounter("lives"), 0);
    EXPECT_EQ(run("setRealTimer(clock, 2)"), 1);
    EXPECT_GE(ev.findRealTimerEvent("clock"), 0);
    // The timer starts before the trailing text is refused.
    EXPECT_EQ(run("setTimer(bomb, 1) junk"), 0);
    EXPECT_STREQ(syntaxErrorBuf, "Extra characters found");
    EXPECT_TRUE(ev.isActive("bomb"));
}

// The guard is added twice but listed once. Taking it out moves the crate down to index 0, so the
// list stays packed without gaps.
TEST_F(CommandTest, ObjectiveActorsAreAddedOnceAndRemovedInOrder) {
    EXPECT_EQ(run("setObjectiveActor(guard, true)"), 1);
    EXPECT_EQ(run("setObjectiveActor(crate, true)"), 1);
    EXPECT_EQ(run("setObjectiveActor(guard, true)"), 1);
    ASSERT_EQ(gSet->objectiveActorCount, 2);
    EXPECT_EQ(run("setObjectiveActor(guard, none)"), 1);
    ASSERT_EQ(gSet->objectiveActorCount, 1);
    EXPECT_EQ(gSet->objectiveActorList[0], &prop);
    // The count alone is raised to the limit and no entries are filled in, which is enough for the
    // command to refuse another actor. TearDown sets the count back to 0 so nobody walks the
    // missing entries.
    gSet->objectiveActorCount = kMaxObjectiveActors;
    EXPECT_EQ(run("setObjectiveActor(guard, true)"), 0);
    EXPECT_STREQ(syntaxErrorBuf, "Too many objective actors - max is 16");
}

TEST_F(CommandTest, ControlAndDebugCharacterSetTheirFields) {
    // A leftover movement is planted to show that handing the character to a player clears its
    // control record.
    guard.controls.move = 0.5f;
    EXPECT_EQ(run("controlCharacter(guard, 1 )"), 1);
    EXPECT_EQ(guard.controllerPort, 1);
    EXPECT_EQ(guard.controls.move, 0.0f);
    EXPECT_EQ(run("debugCharacter(guard)"), 1);
    EXPECT_EQ(gGame->debugDisplayMode, 8);
    EXPECT_EQ(gGame->debugActor, &guard);
    // The word "disable" in place of a name clears the watched actor, while an unknown name is an
    // error, as the error table shows.
    EXPECT_EQ(run("debugCharacter(disable)"), 1);
    EXPECT_EQ(gGame->debugActor, nullptr);
    EXPECT_EQ(run("setActorBool(guard, invulnerableFlag, true)"), 1);
    EXPECT_EQ(guard.invulnerableFlag, 1);
}

TEST_F(CommandTest, WarpToTakesAnActorsLocationUnlessTheIgnoreNumberIsSet) {
    // The call with the ignore number runs first, while the guard is still at height 0. After a
    // real warp to the crate its height would be 2 and the check would say nothing.
    EXPECT_EQ(run("warpTo(guard, crate, 1)"), 1) << syntaxErrorBuf;
    EXPECT_FLOAT_EQ(guard.location.y, 0);
    EXPECT_EQ(run("warpTo( guard , crate )"), 1) << syntaxErrorBuf;
    EXPECT_FLOAT_EQ(guard.location.y, 2);
    EXPECT_FLOAT_EQ(guard.location.z, 3);
}

TEST_F(CommandTest, SyntaxCheckModeReportsErrorsWithoutRunningAnything) {
    ScratchDisc disc;
    putWalkRecording(disc);
    // A whole list of commands separated by semicolons is checked in one call, and null means no
    // error was found. The recording has to be on the disc because the check looks for the file,
    // as the missing.vcr line below shows.
    EXPECT_EQ(ev.syntaxCheckCommand("flagOn(x); incCounter(k); setCameraModeNormal(); playSfx(a,h); vcrPlay(guard, walk.vcr)"),
              nullptr);
    EXPECT_EQ(callLog, "");
    EXPECT_FALSE(ev.isActive("x"));
    EXPECT_LT(ev.findCounter("k"), 0);
    // The check is stricter than a run here: run("createActor(nobody)") succeeds and does nothing,
    // while the check names the missing actor so that a script's typing mistake is found.
    EXPECT_STREQ(ev.syntaxCheckCommand("createActor(nobody)"), "Actor \"nobody\" does not exist.");
    EXPECT_STREQ(ev.syntaxCheckCommand("addObjective(unknown)"), "Unknown dbtag 'unknown'");
    // Both arguments are bad, and the actor is reported, so it is looked up before the state is
    // parsed.
    EXPECT_STREQ(ev.syntaxCheckCommand("setLeverState(lever, a b)"), "Actor \"lever\" does not exist.");
    EXPECT_STREQ(ev.syntaxCheckCommand("enableVolumetricFog(a b)"), "Syntax error");
    EXPECT_STREQ(ev.syntaxCheckCommand("vcrPlay(guard, missing.vcr)"), "Can't find vcr file 'missing.vcr'");
    // The obsolete sunlight, which stops the game when run, fails the check.
    EXPECT_STREQ(ev.syntaxCheckCommand("setSunlight(0, 1, 0, 1)"), "setSunlight - Old function: running it stops the game");
    // A missing path point is accepted.
    EXPECT_EQ(ev.syntaxCheckCommand("enablePathPoint(nowhere, true)"), nullptr);
    EXPECT_EQ(callLog, "");
}

// vcrPlay starts the recording for the character, vcrStop stops the player.
TEST_F(CommandTest, VcrPlayStartsTheCharactersRecordingAndVcrStopEndsIt) {
    ScratchDisc disc;
    putWalkRecording(disc);
    EXPECT_EQ(run("vcrPlay(guard, walk.vcr)"), 1) << syntaxErrorBuf;
    EXPECT_EQ(gVcr->state, 1);
    EXPECT_EQ(gVcr->character, &guard);
    EXPECT_EQ(run("vcrStop ( )"), 1);
    EXPECT_EQ(gVcr->state, 0);
    // Stopping must also drop the character, because the guard belongs to the fixture and is gone
    // after the test.
    EXPECT_EQ(gVcr->character, nullptr);
    gVcr->resetCache();
    EXPECT_EQ(callLog, "");
}

// A cue for a channel that is switched off counts as a success. Nothing is started, not even the
// push and pop around it, and the name "music" stays unbound, so later commands on it find no
// handle.
TEST_F(CommandTest, ChannelOneSwitchedOffPlaysNoCueAndBindsNoHandle) {
    channelOne = false;
    EXPECT_EQ(run("playSfx(cueTheme, music)"), 1);
    EXPECT_EQ(callLog, "");
    EXPECT_LT(ev.findSfxHandleByName("music"), 0);
}

struct ErrorCase {
    const char* command;
    const char* error;
};
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << '"' << c.command << '"'; }

class ErrorTable : public CommandTest, public testing::WithParamInterface<ErrorCase> {};

// The message has to match exactly, and the empty log shows that the arguments were rejected
// before any recorded service was asked.
TEST_P(ErrorTable, FailsThePieceWithItsError) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(run(c.command), 0);
    EXPECT_STREQ(syntaxErrorBuf, c.error);
    EXPECT_EQ(callLog, "");
}

// The rows include names just over a limit: a handle of 20 characters against a maximum of 19, and
// a timer of 33 against 31. dropItem takes either a hand index or the name of the carried item, so
// each form has its own error. An unknown command is reported with the text from the point where
// it was met.
const ErrorCase kErrorCases[] = {
    {"setTimerX(a, 1)", "Unknown meta-function starting at setTimerX(a, 1)"},
    {"activateLight(lamp)", "Unknown meta-function starting at activateLight(lamp)"},
    {"tossGrenade(x)", "Unknown meta-function starting at tossGrenade(x)"},
    {"createActor x(", "No opening parenthesis"},
    {"createActor(guard", "Can't find closing parenthesis"},
    {"setTimer(a)", "Error parsing setTimer command parms"},
    {"setTimer(a, -1)", "Invalid timer duration"},
    {"setRealTimer(a, -1)", "Invalid RealTimer duration"},
    {"setTimer(abcdefghijklmnopqrstuvwxyz0123456, 1)", "Timer name \"abcdefghijklmnopqrstuvwxyz0123456\" is too long, (max 31 chars)"},
    {"setCounter(a, x)", "Error parsing setCounter value argument"},
    {"incCounter()", "Error parsing incCounter arguments"},
    {"hurtActor(guard, tickle, 5)", "Unknown damage type \"tickle\" in hurtActor command."},
    {"hurtCharacter(guard, 5)", "Syntax error in hurtCharacter() parms"},
    {"hurtCharacter(crate, bullet, 5)", "Actor \"crate\" is of type EvProp, this command requires an actor of type CCharacter."},
    {"killCharacter(guard, sleep)", "Unknown death type \"sleep\" in killCharacter command."},
    {"killHero()", "Syntax error in killHero() parms"},
    {"createExplosion(2, 0, 0, 0, 1, tickle)", "Unknown damage type \"tickle\" in createExplosion command."},
    {"createExplosion(2, 0, 0, 0 x", "Error parsing createExplosion() parms, expected matching ')'"},
    {"setAmbientLight(101, 1)", "Ambient value 101 is out of range (1..100)"},
    {"setAmbientLight(-1, 1)", "Ambient value -1 is out of range (1..100)"},
    {"setWeather(hail)", "Invalid weather type: hail"},
    {"setDoorState(door, ajar)", "Invalid door state 'ajar'"},
    {"displayObjective(Bomb, On)", "Unknown objective image \"Bomb\" in displayObjective command."},
    {"displayObjective(Battery, Half)", "Unknown objective state \"Half\" in displayObjective command."},
    {"setActorBool(guard, sleepy, true)", "sleepy is not a valid boolean actor variable name"},
    {"controlCharacter(nobody, 1)", "Invalid actor in controlCharacter command"},
    {"debugCharacter(nobody)", "Invalid actor in debugCharacter command"},
    {"setCameraModeFollow(guard, 10, 2, player9)", "No such view 'player9'"},
    {"setCameraModeOrbit(guard, 5, 0.5, 0.8, x)", "Error parsing setCameraModeOrbit offsetHeight"},
    {"setCameraModeLockOn(guard, 5)", "Error parsing setCameraModeLockOn parms"},
    {"setCameraPathActor(guard, 1, -1)", "Error parsing setCameraPathActor parms"},
    {"setCameraModeNormal(1)", "Error parsing setCameraModeNormal() command"},
    {"playSfx(a, abcdefghijklmnopqrst)", "handle name abcdefghijklmnopqrst is too long, max 19 chars"},
    {"playSfx(a", "Can't find matching ) in playSfx command"},
    {"setModelState(guard, run)", "Model guard does not have state run"},
    {"beginCarryItem(guard, crate, left, 0, 0, 0, 0, 0, 0)", "guard doesn't have hand 'left'"},
    {"dropItem(guard, 0)", "Invalid hand index: 0"},
    {"dropItem(guard, crate)", "guard doesn't have a hand carrying crate"},
    {"enablePathPoint(nowhere, true)", "Can't find pathPoint 'nowhere' in set"},
    {"enableSetGeometry(hall, door*, true)", "No such room 'hall'"},
    {"vcrPlay(guard, missing.vcr)", "Can't find vcr file 'missing.vcr'"},
    {"vcrStop(x)", "Error vcrStop() command"},
    {"resetGore(1)", "Error parsing resetGore command"},
};
// The prefix may repeat the one used for PatternTable because the suite name is part of the full
// test name.
INSTANTIATE_TEST_SUITE_P(Commands, ErrorTable, testing::ValuesIn(kErrorCases));

// Every command that takes a name or text, with that argument 40 and 300
// characters long: the command either takes it or fails with an error; no
// field is written past its end (the sanitizer build checks).
const char* const kLongArgCommands[] = {
    "createActor(%s)", "deleteActor(%s)", "createActorGroup(%s)", "flagOn(%s)", "gameFlagOff(%s)",
    "setCounter(%s, 2)", "incCounter(%s)", "decCounter(%s)", "getCharacterHealth(guard, %s)",
    "setTimer(%s, 1)", "setRealTimer(%s, 1)", "addObjective(%s)", "removeObjective(%s)",
    "playSfx(%s)", "playSfx(a, %s)", "killSfx(%s)", "fadeSfx(%s, 1, 1)", "setMusic(%s)",
    "vcrPlay(guard, %s)", "displayBitmap(%s)", "setWeather(%s)", "hurtActor(%s, bullet, 1)",
    "hurtSet(%s, 1)", "setDoorState(%s, open)", "setActorBool(guard, %s, true)", "enableSetGeometry(%s, a, true)",
    "enablePathPoint(%s, true)", "setCameraModeFollow(guard, 1, 1, %s)", "setModelState(guard, %s)",
    "warpTo(guard, %s)", "killHero(%s)", "displayObjective(%s, On)", "setBossMode(%s)", "setLeverState(%s, true)",
};

TEST_F(CommandTest, OverLongNamesAreRefusedAndNeverOverrunAField) {
    // These commands must refuse a name even at 40 characters. For the others that length may
    // succeed or fail, and only 300 must be refused. Entries are matched by their text, so a
    // pattern changed in one list and not in the other silently loses its check at 40.
    const char* expectRefused40[] = {"flagOn(%s)", "gameFlagOff(%s)", "setCounter(%s, 2)", "incCounter(%s)",
                                     "decCounter(%s)", "getCharacterHealth(guard, %s)", "setTimer(%s, 1)",
                                     "setRealTimer(%s, 1)", "playSfx(a, %s)"};
    for (int length : {40, 300}) {
        const std::string arg(length, 'n');
        for (const char* pattern : kLongArgCommands) {
            // The buffer has to hold the longest pattern with 300 characters put in. If snprintf
            // cut the piece, the closing parenthesis would be lost and the command would fail for
            // the wrong reason.
            char piece[kCommandPieceSize];
            snprintf(piece, sizeof piece, pattern, arg.c_str());
            // Each piece is first run and then only syntax-checked, since both paths handle the
            // same over-long argument.
            for (int check = 0; check < 2; ++check) {
                callLog.clear();
                int ok;
                if (check) ok = ev.syntaxCheckCommand(piece) == nullptr;
                else ok = run(piece);
                // hurtSet of a piece the level lacks fails without a text.
                if (!ok && strncmp(pattern, "hurtSet", 7) != 0) {
                    EXPECT_NE(syntaxErrorBuf[0], 0) << piece;
                }
                bool refused = length == 300;
                for (const char* p : expectRefused40) refused |= strcmp(p, pattern) == 0;
                if (refused) {
                    EXPECT_FALSE(ok) << piece;
                }
                // The terminator must lie inside the buffer, so a message quoting a 300-character
                // name has to be cut to fit.
                EXPECT_LT(strlen(syntaxErrorBuf), sizeof syntaxErrorBuf);
            }
        }
    }
    // The refused names must leave no entry behind, not even one under a shortened name, in any of
    // the three tables.
    EXPECT_EQ(ev.counterCount, 0);
    EXPECT_EQ(ev.persistentEventCount, 0);
    EXPECT_EQ(ev.timerCount, 0);
}

// Each length is one past the limit, so a limit that is off by one shows up. The tag of 60 and the
// file name of 64 are quoted by their first 40 characters, the counter of 32 appears whole with
// the dots still added, and flagOn gives a general error without the name.
TEST_F(CommandTest, LongNamesGetTheirOwnError) {
    const std::string tag(60, 't');
    EXPECT_EQ(run(("addObjective(" + tag + ")").c_str()), 0);
    EXPECT_STREQ(syntaxErrorBuf,
                 ("Objective tag \"" + tag.substr(0, 40) + "...\" is too long, (max 59 chars)").c_str());
    const std::string counter(32, 'c');
    EXPECT_EQ(run(("incCounter(" + counter + ")").c_str()), 0);
    EXPECT_STREQ(syntaxErrorBuf, ("Counter name \"" + counter + "...\" is too long, (max 31 chars)").c_str());
    EXPECT_EQ(run(("flagOn(" + counter + ")").c_str()), 0);
    EXPECT_STREQ(syntaxErrorBuf, "Argument too long");
    const std::string file(64, 'v');
    EXPECT_EQ(run(("vcrPlay(guard, " + file + ")").c_str()), 0);
    EXPECT_STREQ(syntaxErrorBuf, ("Vcr file name \"" + file.substr(0, 40) + "...\" is too long, (max 63 chars)").c_str());
    EXPECT_EQ(callLog, "");
}

}  // namespace
