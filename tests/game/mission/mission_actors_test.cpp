// The mission's actors in play: enable and disable with the enable word, the
// groups, the scene's active list, readiness, the choice of an actor to
// spawn, the release of caches and actors, and the memory report.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/bst_builder.h"
#include "tests/support/files_fixture.h"
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "anim/lipsync/lipsync.h"
#include "anim/skeletal/skeletal.h"
#include "anim/skeletal/skeleton.h"
#include "anim/softbody/sbvalues.h"
#include "effects/particles/particles.h"
#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "tests/game/mission/mission_fixture.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/lipwriter.h"
#include "world/actor/actortype.h"
#include "world/scene/vorakset.h"

namespace {

using missiontest::Actor;
using missiontest::MissionTest;
using missiontest::missionText;
using missiontest::Text;

// Loads small missions from generated text and drives gSit through an actor's life in play. Tests
// describe actors with this helper, and missionText and loadText turn the description into a
// loaded mission. Enabling or disabling an actor only changes its word and sets listDirty; process
// then rebuilds the active list in gSet, which sceneList copies for comparison. Reset needs a
// hero, sets the actors up and builds that list itself, and freeMemory empties the mission, the
// scene's list and the hero list together.
Actor actor(const std::string& className, const std::string& name, int enabled = 1, const std::string& group = "",
            const CVector& at = CVector(0, 0, 0)) {
    Actor a;
    a.className = className;
    a.name = name;
    a.enabled = enabled;
    a.group = group;
    a.position = at;
    return a;
}

// Keeps the scene's order, so comparisons check the order of the actors as well as which ones are
// listed.
std::vector<CVorakActor*> sceneList() {
    return std::vector<CVorakActor*>(gSet->actorList, gSet->actorList + gSet->actorCount);
}

// --- enable and disable ---------------------------------------------------------------

class MissionEnable : public MissionTest {};

TEST_F(MissionEnable, OnlyTheTwoLegalWordsSwitch) {
    constexpr u32 kCorrupt = 0x12345678u;
    struct Case {
        u32 word;
        bool on;
        u32 after;
        bool changed;  // listDirty set, the actor unfiled when disabled and
                   // refiled when enabled (with no level loaded: unfiled)
        std::vector<int> stops;
    };
    // The first row traces a real switch: an enabled actor turned off gets kActorDisabled, one
    // stop reason, listDirty 1, and its node goes from 7 to -1. Asking for the state it already
    // has, or holding a word that is neither legal value, must leave everything as it was.
    const Case cases[] = {
        {kActorEnabled, false, kActorDisabled, true, {int(kStopProcessingDisabled)}},
        {kActorDisabled, true, kActorEnabled, true, {}},
        {kActorEnabled, true, kActorEnabled, false, {}},
        {kActorDisabled, false, kActorDisabled, false, {}},
        {kCorrupt, true, kCorrupt, false, {}},
        {kCorrupt, false, kCorrupt, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << (c.on ? " on" : " off"));
        CMsnSpawner a;
        a.enableWord = c.word;
        a.bspNode = 7;  // filed
        gSit->listDirty = 0;
        gSit->enableActor(&a, c.on);
        EXPECT_EQ(a.enableWord, c.after);
        EXPECT_EQ(gSit->listDirty, c.changed ? 1 : 0);
        EXPECT_EQ(a.stopReasons, c.stops);
        EXPECT_EQ(a.bspNode, c.changed ? -1 : 7);
        // Rows without a change still hold the made-up node 7, which is cleared before the actor
        // is destroyed at the end of the loop body.
        a.bspNode = -1;
    }
    // A null actor is accepted and does not mark the list as changed.
    gSit->listDirty = 0;
    gSit->enableActor(nullptr, true);
    gSit->enableActor(nullptr, false);
    EXPECT_EQ(gSit->listDirty, 0);
}

TEST_F(MissionEnable, GroupsSwitchTogetherButNeverDisableTheHero) {
    Text t;
    // The group is spelled "team" and "TEAM" here and "Team" in the call, so the match must ignore
    // case. Actor c starts disabled, which shows that enabling a group also wakes members that the
    // earlier disabling did not touch.
    t.actors = {actor("CMsnGuard", "hank", 1, "team"), actor("CMsnSpawner", "a", 1, "TEAM"),
                actor("CMsnSpawner", "b", 1, "other"), actor("CMsnSpawner", "c", 0, "team")};
    t.hero = "\"hank\"";
    loadText(missionText(t));
    auto word = [](const char* name) { return gSit->findActorByName(name)->enableWord; };

    gSit->enableActorGroup("Team", false);
    EXPECT_EQ(word("hank"), kActorEnabled);
    EXPECT_EQ(word("a"), kActorDisabled);
    EXPECT_EQ(word("b"), kActorEnabled);
    EXPECT_EQ(word("c"), kActorDisabled);

    gSit->enableActorGroup("team", true);
    EXPECT_EQ(word("a"), kActorEnabled);
    EXPECT_EQ(word("c"), kActorEnabled);
    EXPECT_EQ(word("b"), kActorEnabled);

    // The hero itself can still be switched off.
    gSit->enableActor(gHeroList[0], false);
    EXPECT_EQ(word("hank"), kActorDisabled);
    // Only disabling passes over the hero; enabling the group takes it in like any other member.
    gSit->enableActorGroup("team", true);
    EXPECT_EQ(word("hank"), kActorEnabled);
}

// --- the scene's active list ------------------------------------------------------------

class MissionActiveList : public MissionTest {};

TEST_F(MissionActiveList, TheSceneFollowsAtTheNextProcess) {
    Text t;
    t.actors = {actor("CMsnDoor", "a"), actor("CMsnDoor", "b", 0), actor("CMsnDoor", "c")};
    loadText(missionText(t));
    const std::vector<CVorakActor*> all = actors();
    // Loading leaves listDirty set, so this first process builds the list, without the disabled b.
    gSit->process();
    EXPECT_EQ(sceneList(), (std::vector<CVorakActor*>{all[0], all[2]}));
    EXPECT_EQ(gSit->listDirty, 0);

    gSit->enableActor(all[0], false);
    gSit->enableActor(all[1], true);
    EXPECT_EQ(sceneList(), (std::vector<CVorakActor*>{all[0], all[2]})) << "not before the next process";
    gSit->process();
    // The order is that of the mission's list, not the order in which the actors were enabled.
    EXPECT_EQ(sceneList(), (std::vector<CVorakActor*>{all[1], all[2]}));

    // Without a change the list is not rebuilt.
    gSet->actorCount = 0;
    // The count was set to 0 by hand as a telltale: a rebuild would bring it back to 2.
    gSit->process();
    EXPECT_EQ(gSet->actorCount, 0);
    gSit->enableActor(all[1], true);  // already enabled: no change
    gSit->process();
    EXPECT_EQ(gSet->actorCount, 0);
}

TEST_F(MissionActiveList, MoreThan2000EnabledActorsIsFatal) {
    // These actors are linked straight into the list, without mission text, up to exactly the
    // limit.
    for (int i = 0; i < kMaxSceneActors; ++i) createActorOfType("CMsnDoor")->addToEndOfList(&gSit->actorList);
    CVorakActor* off = createActorOfType("CMsnDoor");
    // Disabled, so it does not count towards the limit: the list holds one more actor than the
    // scene takes, and the first process still succeeds.
    off->enableWord = kActorDisabled;
    off->addToEndOfList(&gSit->actorList);
    // Linking actors by hand does not mark the list as changed, so the flag is set here; otherwise
    // process would keep the old list.
    gSit->listDirty = 1;
    gSit->process();
    EXPECT_EQ(gSet->actorCount, kMaxSceneActors);
    // The enabling happens in the child process, so this process keeps its full but legal list.
    EXPECT_EXIT(
        {
            gSit->enableActor(off, true);
            gSit->process();
        },
        testing::ExitedWithCode(10), "CVorakMission::buildActiveSetActorList - Too many actors in current set!");
}

// --- readiness ------------------------------------------------------------------------------

// Getting ready loads the mission's set: a small level on a scratch disc,
// with the body-fire effect (empty) that a character caches as it sets up.
class MissionReady : public MissionTest {
protected:
    // A member rather than a local, so the disc outlasts the test body and is still there during
    // TearDown.
    ScratchDisc disc;
    void SetUp() override {
        MissionTest::SetUp();
        const bst::Bytes level = bst::write(bst::twoRooms());
        disc.put("models/testset.bst", std::vector<unsigned char>(level.begin(), level.end()));
        disc.put("data\\onfire.fx", fx::write(fx::Effect{}));
        // Emptied here and again in TearDown, so that no effect cached by one test serves another
        // that has a different disc.
        resetEffectCache();
    }
    void TearDown() override {
        gSet->unload();
        resetEffectCache();
        MissionTest::TearDown();
    }
};

TEST_F(MissionReady, WithoutAHeroNothingIsReadied) {
    Text t;
    t.actors = {actor("CMsnDoor", "gate")};
    loadText(missionText(t));
    // A value other than 0 shows whether reset got as far as clearing the mode: a refused reset
    // must leave the 1 in place.
    gGame->letterboxMode = 1;
    CStrList errors, warnings;
    EXPECT_FALSE(gSit->reset(errors, warnings));
    ASSERT_EQ(errors.getCount(), 1);
    EXPECT_STREQ(errors.get(0), "No local hero");
    EXPECT_EQ(gGame->letterboxMode, 1);
    // The missing hero is found before any actor is set up.
    EXPECT_EQ(actors()[0]->createStatus, kCreateStatusNone);
    gGame->letterboxMode = 0;
    // Without the two lists, the same error ends the game instead of being returned.
    EXPECT_EXIT(gSit->reset(), testing::ExitedWithCode(10), "Can't reset mission.\nNo local hero");
}

TEST_F(MissionReady, SetsUpEveryActorAndListsTheEnabledOnes) {
    Text t;
    t.actors = {actor("CMsnGuard", "hank"), actor("CMsnDoor", "gate"), actor("CMsnSpawner", "later", 0)};
    t.hero = "\"hank\"";
    loadText(missionText(t));
    // An event still pending from before must not survive the reset; the assertion makes sure
    // there is one to drop.
    gEventList->raiseEvent("LEFT_OVER");
    ASSERT_EQ(gEventList->eventCount, 1);
    gGame->letterboxMode = 2;

    CStrList errors, warnings;
    EXPECT_TRUE(gSit->reset(errors, warnings));
    EXPECT_EQ(errors.getCount(), 0);
    // The disabled spawner is set up too and is merely absent from the scene's list, so it can be
    // enabled later without another reset.
    for (CVorakActor* a : actors()) EXPECT_EQ(a->createStatus, kCreateStatusSetUp) << a->name;
    const std::vector<CVorakActor*> all = actors();
    EXPECT_EQ(sceneList(), (std::vector<CVorakActor*>{all[0], all[1]}));
    // Reset has already built the scene's list, so no process call is needed before it is read.
    EXPECT_EQ(gSit->listDirty, 0);
    EXPECT_EQ(gEventList->eventCount, 0);
    EXPECT_EQ(gGame->letterboxMode, 0);
    gSit->reset();  // the fatal form succeeds as well
}

TEST_F(MissionReady, AnActorThatCannotBeSetUpStopsTheGame) {
    Text t;
    t.actors = {actor("CMsnGuard", "hank"), actor("CMsnBroken", "broken")};
    // The hero has to be valid, or reset would stop earlier with "No local hero" and the same exit
    // code.
    t.hero = "\"hank\"";
    loadText(missionText(t));
    EXPECT_EXIT(gSit->reset(), testing::ExitedWithCode(10), "Cant' setup actor broken.  no hinges");
}

// --- the actor to spawn ----------------------------------------------------------------------

class MissionSpawn : public MissionTest {
protected:
    // The hero at the origin, then the actors.
    void loadWithHero(std::vector<Actor> list) {
        Text t;
        t.actors = {actor("CMsnGuard", "hank")};
        for (const Actor& a : list) t.actors.push_back(a);
        t.hero = "\"hank\"";
        loadText(missionText(t));
    }
    static CVorakActor* byName(const char* name) { return gSit->findActorByName(name); }
    // What findActorToSpawn answers over many seeds of the generator.
    static std::set<CVorakActor*> choices(const char* type) {
        std::set<CVorakActor*> chosen;
        // The choice is random, so one call proves little; fixed seeds make the collected set
        // repeatable with a given C library. A call that finds nothing adds a null to the set.
        for (unsigned seed = 1; seed <= 200; ++seed) {
            srand(seed);
            chosen.insert(gSit->findActorToSpawn(type));
        }
        return chosen;
    }
};

TEST_F(MissionSpawn, NeedsAHeroAndASpawnableActorOfTheType) {
    Text t;
    // At 500 the spawner is well beyond the distance limit, so only the missing hero can explain
    // the null.
    t.actors = {actor("CMsnSpawner", "far", 1, "", CVector(500, 0, 0))};
    loadText(missionText(t));
    EXPECT_EQ(gSit->findActorToSpawn("CMsnSpawner"), nullptr) << "no hero";

    // The door is disabled and far away, which would put a spawnable actor first, so its refusal
    // comes from its class alone.
    loadWithHero({actor("CMsnDoor", "door", 0, "", CVector(500, 0, 0)),
                  actor("CMsnSpawner", "far", 1, "", CVector(500, 0, 0))});
    EXPECT_EQ(gSit->findActorToSpawn("CMsnDoor"), nullptr) << "a door cannot spawn";
    // The type text may name several classes separated by bars, and one usable match is enough.
    EXPECT_EQ(gSit->findActorToSpawn("CMsnDoor | CMsnSpawner"), byName("far"));
    static_cast<CMsnSpawner*>(byName("far"))->spawnable = false;
    EXPECT_EQ(gSit->findActorToSpawn("CMsnSpawner"), nullptr);
}

TEST_F(MissionSpawn, ADisabledCandidateComesFirstHoweverNear) {
    loadWithHero({actor("CMsnSpawner", "farOn", 1, "", CVector(900, 0, 0)),
                  actor("CMsnSpawner", "nearOff", 0, "", CVector(1, 0, 0)),
                  actor("CMsnSpawner", "farOff", 0, "", CVector(0, 0, 900))});
    // Over all the seeds only nearOff comes up: the first disabled actor in mission order wins
    // without a draw. Its distance of 1 does not rule it out, farOff behind it is not considered,
    // and the enabled farOn has no chance.
    EXPECT_EQ(choices("CMsnSpawner"), (std::set<CVorakActor*>{byName("nearOff")}));
}

TEST_F(MissionSpawn, NothingWithin40OfTheHeroOrACamera) {
    CGameView camera;
    camera.position = CVector(100, 0, 10);
    gGameViewList[0] = &camera;
    gGameViewCount = 1;
    // Each rejected actor breaks just one rule. nearHero is 39 from the hero but about 62 from the
    // camera, and nearCamera is 10 from the camera but 100 from the hero. The height counts in the
    // distance, since "above" differs from the hero only in y and still passes at 40.
    loadWithHero({actor("CMsnSpawner", "nearHero", 1, "", CVector(39, 0, 0)),
                  actor("CMsnSpawner", "nearCamera", 1, "", CVector(100, 0, 0)),
                  actor("CMsnSpawner", "south", 1, "", CVector(0, 0, -41)),
                  actor("CMsnSpawner", "above", 1, "", CVector(0, 40, 0))});  // exactly 40: far enough
    EXPECT_EQ(choices("CMsnSpawner"), (std::set<CVorakActor*>{byName("south"), byName("above")}));
}

TEST_F(MissionSpawn, TwelveAreKeptPreferringTheFarther) {
    // Twelve far candidates, then a nearer one: the nearer one never takes a
    // slot.
    std::vector<Actor> list;
    for (int i = 0; i < kSpawnCandidates; ++i)
        list.push_back(actor("CMsnSpawner", "far" + std::to_string(i), 1, "", CVector(100, 0, float(i))));
    // At 50 it is past the limit of 40 and so a valid candidate; it loses only because the twelve
    // kept ones are at 100 or more.
    list.push_back(actor("CMsnSpawner", "late", 1, "", CVector(50, 0, 0)));
    loadWithHero(list);
    std::set<CVorakActor*> chosen = choices("CMsnSpawner");
    EXPECT_EQ(chosen.count(byName("late")), 0u);
    EXPECT_EQ(chosen.count(nullptr), 0u);
    // Shows that the draw spreads over the kept candidates, without demanding that 200 seeds hit
    // all twelve.
    EXPECT_GT(chosen.size(), 6u);

    // Twelve near ones, then a farther one: it always takes a slot and is
    // chosen like any kept one.
    for (Actor& a : list) a.position = CVector(50, 0, a.position.z);
    // The last entry is "late", now at 200, while the others lie between 50 and about 51.2. It
    // comes after the twelve slots are full, so it must push a nearer one out.
    list.back().position = CVector(200, 0, 0);
    loadWithHero(list);
    chosen = choices("CMsnSpawner");
    EXPECT_EQ(chosen.count(byName("late")), 1u);
    EXPECT_EQ(chosen.count(nullptr), 0u);
}

// --- release -------------------------------------------------------------------------------------

class MissionRelease : public MissionTest {};

TEST_F(MissionRelease, ResettingTheCachesEmptiesThem) {
    initSkeletalSystem();
    const std::vector<uint8_t> track = lip::writeLipSync({1, 2, 3});
    CInStreamMemory in(track.data(), int(track.size()));
    // Each cache gets an entry and is checked first; otherwise the empty results after resetCaches
    // would prove nothing.
    packageHandler__lip(0, "line01", in);
    ASSERT_EQ(lipCacheCount, 1);
    ASSERT_NE(getSkeleton("figure.skl"), nullptr);
    ASSERT_NE(getSoftBsimValuesList("figure.sbs", nullptr), nullptr);
    ASSERT_EQ(softBsimFileListCount(), 1);

    gSit->resetCaches();
    EXPECT_EQ(lipCacheCount, 0);
    EXPECT_EQ(getLipSyncData("line01", false), nullptr);
    EXPECT_EQ(findLoadedSkeleton("figure"), nullptr);
    EXPECT_EQ(softBsimFileListCount(), 0);
}

TEST_F(MissionRelease, FreeingDeletesEveryActorAndEmptiesTheMission) {
    Text t;
    t.root = "05_reactor";
    t.actors = {actor("CMsnGuard", "hank"), actor("CMsnSpawner", "a"), actor("CMsnSpawner", "b", 0)};
    t.hero = "\"hank\"";
    loadText(missionText(t));
    // Fills the scene's list with hank and a, so that there are pointers for freeMemory to clear.
    gSit->process();
    // Any height other than the default will do, so that the return to kMissionNoFallOutHeight can
    // be seen.
    gSit->fallOutHeight = -50;
    ASSERT_EQ(gSet->actorCount, 2);
    ASSERT_NE(gSit->findActorByName("a"), nullptr);
    const int typesBefore = actorTypeCount;

    gSit->freeMemory();
    EXPECT_EQ(gSit->actorList, nullptr);
    // The scene's list and the hero list hold plain pointers to the actors, so they must be
    // emptied along with them or they would point at deleted objects.
    EXPECT_EQ(gSet->actorCount, 0);
    EXPECT_EQ(gHeroList[0], nullptr);
    EXPECT_EQ(gHeroCount, 0);
    EXPECT_STREQ(gSit->missionName, "");
    EXPECT_STREQ(gSit->missionNameCopy, "");
    EXPECT_FLOAT_EQ(gSit->fallOutHeight, kMissionNoFallOutHeight);
    EXPECT_EQ(gSit->listDirty, 1);
    // The index is marked for rebuilding for the same reason: looking up "a" must not reach a
    // deleted actor.
    EXPECT_EQ(gSit->nameIndexCount, -1);
    EXPECT_EQ(gSit->findActorByName("a"), nullptr);
    // The registered actor types belong to the program, not to the mission, and stay for the next
    // load.
    EXPECT_EQ(actorTypeCount, typesBefore);

    // kill frees a loaded mission the same way.
    loadText(missionText(t));
    gSit->kill();
    EXPECT_EQ(gSit->actorList, nullptr);
    EXPECT_EQ(gHeroList[0], nullptr);
}

TEST_F(MissionRelease, TheMemoryReportCountsEachClass) {
    Text t;
    // The two doors are apart in the list, so the report must gather them by class instead of
    // counting neighbours.
    t.actors = {actor("CMsnDoor", "a"), actor("CMsnSpawner", "s"), actor("CMsnDoor", "b")};
    loadText(missionText(t));
    COutStreamMemory out;
    gSit->getActorMemoryUsageReport(out);
    const std::string report(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
    // Sizes are taken from the classes themselves, so the expected text follows any change to
    // their fields. With a door of 300 bytes, for example, its line would give 2 @ 300ea = 600
    // bytes.
    const int door = int(sizeof(CMsnDoor)), spawner = int(sizeof(CMsnSpawner));
    char expected[512];
    snprintf(expected, sizeof expected,
             "CMsnDoor                2 @ %6dea = %7d bytes\n"
             "CMsnSpawner             1 @ %6dea = %7d bytes\n"
             "---------------------------------------\n"
             "TOTAL                   3              %7d bytes\n",
             door, 2 * door, spawner, spawner, 2 * door + spawner);
    EXPECT_EQ(report, expected);
}

}  // namespace
