// The mission file: versions 7 to 10 read and the others refused, the type
// list's archive versions, the name list with its generated names, the name
// index, the hero of old and new files, the texture budget of the airlock
// mission, and the demo disc's mission.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "characters/mainchar/mainchar.h"
#include "game/events/eventlist.h"
#include "game/views/camerapath.h"
#include "objects/glass/glass.h"
#include "objects/trigger/trigger.h"
#include "render/texture/gxtexstore.h"
#include "runtime/files/strlist.h"
#include "tests/game/mission/mission_fixture.h"
#include "tests/support/files_fixture.h"
#include "world/actor/actortype.h"

namespace {

using missiontest::Actor;
using missiontest::MissionTest;
using missiontest::missionText;
using missiontest::Text;

// The text as a regular expression that matches it literally.
std::string literally(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (strchr(".()[]{}*+?^$|\\", c)) out += '\\';
        out += c;
    }
    return out;
}

Actor actor(const std::string& className, const std::string& name) {
    Actor a;
    a.className = className;
    a.name = name;
    return a;
}

class MissionFile : public MissionTest {};

TEST_F(MissionFile, EachVersionFrom7To10Reads) {
    for (int version : {7, 8, 9, 10}) {
        SCOPED_TRACE(version);
        Text t;
        t.version = version;
        t.root = "04_cargo_bay";
        t.set = "cargo bay  two";  // the whole line
        Actor gate = actor("CMsnDoor", "gate");
        gate.position = CVector(1.5f, -2, 30);
        gate.locationIndex = 6;
        gate.orient = CVector(0.25f, -1, 0.5f);
        gate.group = "north";
        Actor lamp = actor("CMsnSpawner", "lamp");
        lamp.enabled = 0;
        t.actors = {gate, lamp, actor("CMsnGuard", "hank")};
        t.hero = "\"hank\"\t\t// gLocalHero";
        loadText(missionText(t));

        EXPECT_EQ(gSit->missionVersion, version);
        EXPECT_STREQ(gSit->missionName, "04_cargo_bay");
        EXPECT_STREQ(gSit->missionNameCopy, "04_cargo_bay");
        EXPECT_STREQ(gSit->setName, "cargo bay  two");
        EXPECT_EQ(names(), (std::vector<std::string>{"gate", "lamp", "hank"}));
        CVorakActor* g = gSit->findActorByName("gate");
        ASSERT_NE(g, nullptr);
        EXPECT_STREQ(g->getClassName(), "CMsnDoor");
        EXPECT_EQ(g->location.index, 6);
        EXPECT_FLOAT_EQ(g->location.z, 30);
        EXPECT_FLOAT_EQ(g->orient.y, -1);
        EXPECT_STREQ(g->group, "north");
        EXPECT_EQ(gSit->findActorByName("lamp")->enableWord, kActorDisabled);
        // Only version 10 names its hero.
        EXPECT_EQ(gHeroList[0], version == 10 ? gSit->findActorByName("hank") : nullptr);
        EXPECT_EQ(gHeroCount, version == 10 ? 1 : 0);
        EXPECT_EQ(gSit->listDirty, 1);
    }
}

// Each case reads one mission text and stops with its message.
struct BadMission {
    const char* what;
    std::string text;
    std::string message;
};

Text oneDoor() {
    Text t;
    t.actors = {actor("CMsnDoor", "gate")};
    return t;
}

std::vector<BadMission> badMissions() {
    std::vector<BadMission> cases;
    auto withVersion = [](int version, int format) {
        Text t = oneDoor();
        t.version = version;
        t.actorFormat = format;
        return missionText(t);
    };
    cases.push_back({"version 11", withVersion(11, 4),
                     "Invalid mission version number: 11, current version is 10.  (You probably have an old .exe)"});
    cases.push_back({"version 6", withVersion(6, 4),
                     "This mission uses mission version 6, which we don't support anymore!"});
    cases.push_back({"actor format 3", withVersion(10, 3),
                     "This mission uses actor format version 3, which we don't support anymore!"});
    for (int sets : {2, 0}) {
        Text t = oneDoor();
        t.version = 8;
        t.setCount = sets;
        cases.push_back({sets == 2 ? "two sets" : "no set", missionText(t),
                         "Missions with multiple sets no longer supported"});
    }
    {
        Text t = oneDoor();
        t.types = {"CMsnDoor 3"};
        cases.push_back({"type newer than the class", missionText(t),
                         "Actor type CMsnDoor is saved in mission in format version 3, but the latest version this "
                         ".EXE supports is 2!"});
    }
    {
        Text t = oneDoor();
        t.actors[0].className = "CNoSuchThing";
        cases.push_back({"unknown class", missionText(t), "Can't create actor of unknown class type: CNoSuchThing"});
        t.actors[0].className = "CCharacter";
        cases.push_back({"abstract class", missionText(t), "Can't create instance of abstract type CCharacter"});
    }
    std::string text = missionText(oneDoor());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = text;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    cases.push_back({"version line", replaced("10,4\n", "ten,4\n"),
                     "CVorakMission::load - Can't read the mission and actor versions"});
    cases.push_back({"type count", replaced("// actorTypeList\n1\n", "// actorTypeList\n-1\n"),
                     "CVorakMission::load - Can't read the actor type count"});
    cases.push_back({"type line", replaced("CVorakActor 14\n", "CVorakActor fourteen\n"),
                     "CVorakMission::load - Can't read an actor type line"});
    cases.push_back({"actor count", replaced("// actor count\n1\n", "// actor count\n-2\n"),
                     "CVorakMission::load - Can't read the actor count"});
    cases.push_back({"name without quotes", replaced("CMsnDoor \"gate\"\n//", "CMsnDoor gate\n//"),
                     "CVorakMission::load - Bad actor name line: CMsnDoor gate"});
    // Names that do not fit their fields are refused, not cut.
    cases.push_back({"actor name of 32 characters",
                     replaced("CMsnDoor \"gate\"\n//", "CMsnDoor \"" + std::string(32, 'g') + "\"\n//"),
                     "CVorakMission::load - Actor name too long (at most 31 characters): CMsnDoor \"gggg"});
    cases.push_back({"class name of 100 characters",
                     replaced("CMsnDoor \"gate\"\n//", "CMsnDoor" + std::string(92, 'r') + " \"gate\"\n//"),
                     "CVorakMission::load - Class name too long (at most 99 characters): CMsnDoorrrrr"});
    cases.push_back({"name list cut short",
                     text.substr(0, text.find("// actor name list")) + "// actor name list\n",
                     "CVorakMission::load - Missing actor name line 1 of 1"});
    cases.push_back({"block of another class", replaced("{ CMsnDoor", "{ CMsnSpawner"),
                     "Start of actor file tag mismatch for class CMsnDoor"});
    cases.push_back({"no hero line", text.substr(0, text.find("// hero name")),
                     "Error reading actor pointer.\nOwner: CVorakMission\nDescription: gLocalHero\n"});
    return cases;
}

TEST_F(MissionFile, BadVersionsAndMalformedValuesAreFatal) {
    for (const BadMission& c : badMissions()) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(loadText(c.text), testing::ExitedWithCode(10), literally(c.message));
    }
}

TEST_F(MissionFile, TheTypeListSetsEachClasssArchiveVersion) {
    // A listed class reads at its listed version, an unlisted one at 1, an
    // unregistered one is ignored.
    CMsnSpawner::fileVersion = 5;
    Text t;
    t.types = {"CNotRegisteredAnywhere 7", "CMsnDoor 1"};
    t.actors = {actor("CMsnDoor", "old")};
    loadText(missionText(t));
    EXPECT_EQ(CMsnDoor::fileVersion, 1);
    EXPECT_EQ(CMsnSpawner::fileVersion, 1);
    EXPECT_EQ(CVorakActor::fileVersion, 14);
    EXPECT_FLOAT_EQ(static_cast<CMsnDoor*>(gSit->findActorByName("old"))->width, 0);

    t.types = {"CMsnDoor 2"};
    t.actors[0].name = "new";
    t.actors[0].extra = {"2.5    // width"};
    loadText(missionText(t));
    EXPECT_EQ(CMsnDoor::fileVersion, 2);
    EXPECT_FLOAT_EQ(static_cast<CMsnDoor*>(gSit->findActorByName("new"))->width, 2.5f);
}

// --- names ------------------------------------------------------------------------

class MissionNames : public MissionTest {};

TEST_F(MissionNames, UnnamedActorsGetTheNextNumberOfTheirClass) {
    Text t;
    t.actors = {actor("CMsnDoor", "MsnDoor7"), actor("CMsnDoor", ""), actor("CMsnSpawner", ""),
                actor("CMsnDoor", "msndoor3"), actor("CMsnDoor", "")};
    loadText(missionText(t));
    // The blocks of the unnamed actors carry no name either: the generated
    // names stay.
    EXPECT_EQ(names(), (std::vector<std::string>{"MsnDoor7", "MsnDoor8", "MsnSpawner0", "msndoor3", "MsnDoor9"}));
    EXPECT_EQ(gSit->findActorByName("msndoor9"), actors()[4]);
}

TEST_F(MissionNames, LongClassNamesAreShortenedBelow32Characters) {
    const std::string base30 = "MsnActorClassWithAVeryLongName";
    ASSERT_EQ(base30.size(), 30u);
    const std::string cls = "CMsnActorClassWithAVeryLongNameXY";
    Text t;
    t.actors = {actor(cls, "")};
    loadText(missionText(t));
    EXPECT_EQ(names(), (std::vector<std::string>{base30 + "0"}));

    // After a 9 the number has two digits: one base character goes, and a
    // shortened name already taken moves on to the next number.
    t.actors = {actor(cls, base30 + "9"), actor(cls, ""), actor(cls, "")};
    loadText(missionText(t));
    EXPECT_EQ(names(), (std::vector<std::string>{base30 + "9", base30.substr(0, 29) + "10",
                                                 base30.substr(0, 29) + "11"}));
    for (const std::string& n : names()) EXPECT_LT(n.size(), 32u);
}

TEST_F(MissionNames, LookupsIgnoreCaseAndDuplicatesAreWarned) {
    Text t;
    t.actors = {actor("CMsnDoor", "Gate"), actor("CMsnDoor", "twin"), actor("CMsnSpawner", "lamp"),
                actor("CMsnDoor", "TWIN")};
    std::string output = debugOutputOf([&] { loadText(missionText(t)); });
    const std::vector<CVorakActor*> a = actors();
    output += debugOutputOf([&] {
        EXPECT_EQ(gSit->findActorByName("GATE"), a[0]);
        EXPECT_EQ(gSit->findActorByName("gate"), a[0]);
        EXPECT_EQ(gSit->findActorByName("LaMp"), a[2]);
        CVorakActor* twin = gSit->findActorByName("Twin");
        EXPECT_TRUE(twin == a[1] || twin == a[3]);
        EXPECT_EQ(gSit->findActorByName("gat"), nullptr);
        EXPECT_EQ(gSit->findActorByName(""), nullptr);
        EXPECT_EQ(gSit->findActorByName(nullptr), nullptr);
    });
    EXPECT_NE(output.find("**WARNING** Duplicate actor name: "), std::string::npos) << output;
    // A freed mission finds nothing.
    gSit->freeMemory();
    EXPECT_EQ(gSit->findActorByName("gate"), nullptr);
}

TEST_F(MissionNames, TheIndexHoldsAtMost6000Actors) {
    for (int i = 0; i < kMaxMissionActors; ++i) {
        CVorakActor* a = createActorOfType("CMsnDoor");
        snprintf(a->name, sizeof a->name, "door%d", i);
        a->addToEndOfList(&gSit->actorList);
    }
    gSit->nameIndexCount = -1;
    ASSERT_NE(gSit->findActorByName("DOOR5999"), nullptr);
    EXPECT_EQ(gSit->nameIndexCount, kMaxMissionActors);
    EXPECT_EXIT(
        {
            createActorOfType("CMsnDoor")->addToEndOfList(&gSit->actorList);
            gSit->nameIndexCount = -1;
            gSit->findActorByName("door1");
        },
        testing::ExitedWithCode(10), literally("Too many actors in mission (max is 6000)"));
}

// --- the hero ---------------------------------------------------------------------

class MissionHero : public MissionTest {};

TEST_F(MissionHero, OldMissionsMakeTheirPlaceholderTheHero) {
    for (int version : {7, 9}) {
        SCOPED_TRACE(version);
        Text t;
        t.version = version;
        Actor start = actor("CHeroPlaceholder", "start");
        start.position = CVector(1, 2, 3);
        start.locationIndex = 4;
        start.orient = CVector(0.1f, 0.2f, 0.3f);
        t.actors = {actor("CMsnDoor", "MainCharacter4"), start, actor("CHeroPlaceholder", "second")};
        loadText(missionText(t));

        EXPECT_EQ(names(), (std::vector<std::string>{"MainCharacter4", "second", "MainCharacter5"}));
        CVorakActor* hero = actors().back();
        EXPECT_STREQ(hero->getClassName(), "CMainCharacter");
        EXPECT_EQ(gHeroList[0], hero);
        EXPECT_EQ(gHeroCount, 1);
        EXPECT_EQ(hero->location.index, 4);
        EXPECT_FLOAT_EQ(hero->location.y, 2);
        EXPECT_FLOAT_EQ(hero->orient.x, 0.1f);
        EXPECT_FLOAT_EQ(hero->orient.y, 0.2f);
        EXPECT_FLOAT_EQ(hero->orient.z, 0.3f);
        // The placeholder has left the index too.
        EXPECT_EQ(gSit->findActorByName("start"), nullptr);
        EXPECT_EQ(gSit->findActorByName("mainCHARACTER5"), hero);
    }
}

TEST_F(MissionHero, Version10NamesItsHero) {
    struct Case {
        const char* line;
        bool hero;
    };
    const Case cases[] = {
        {"\"hank\"\t\t// gLocalHero", true},
        {"  \"HANK\"", true},
        {"\"(none)\"\t\t// gLocalHero", false},
        {"\"nobody\"\t\t// gLocalHero", false},
        {"\"gate\"\t\t// gLocalHero", false},  // not a character
        {"ff000010\t\t// gLocalHero", false},  // a marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Text t;
        t.actors = {actor("CMsnDoor", "gate"), actor("CMsnGuard", "hank")};
        t.hero = c.line;
        const std::string output = debugOutputOf([&] { loadText(missionText(t)); });
        EXPECT_EQ(gHeroList[0], c.hero ? gSit->findActorByName("hank") : nullptr);
        EXPECT_EQ(gHeroCount, c.hero ? 1 : 0);
        EXPECT_EQ(output.find("WARNING: Mission has no hero") != std::string::npos, !c.hero) << output;
    }
}

TEST_F(MissionHero, TheLastMissionsHeroIsNotKept) {
    Text t;
    t.actors = {actor("CMsnGuard", "hank")};
    t.hero = "\"hank\"";
    loadText(missionText(t));
    ASSERT_NE(gHeroList[0], nullptr);

    t.version = 9;  // no placeholder: no hero
    loadText(missionText(t));
    EXPECT_EQ(gHeroList[0], nullptr);
    EXPECT_EQ(gHeroCount, 0);
    CStrList errors, warnings;
    EXPECT_FALSE(gSit->reset(errors, warnings));
    ASSERT_EQ(errors.getCount(), 1);
    EXPECT_STREQ(errors.get(0), "No local hero");
}

// --- files on the disc --------------------------------------------------------------

class MissionDisc : public MissionTest {};

TEST_F(MissionDisc, TheDemoMissionLoads) {
    struct SHeap {
        int saved = gGCTextureHeapSize;
        ~SHeap() { gGCTextureHeapSize = saved; }
    } heap;
    const std::string output = debugOutputOf([] { gSit->load("01_airlock_port.msn", 0); });
    EXPECT_EQ(gSit->missionVersion, 10);
    EXPECT_STREQ(gSit->missionName, "01_airlock_port");
    EXPECT_STREQ(gSit->setName, "demo");
    EXPECT_EQ(names(), (std::vector<std::string>{"hero", "post", "Obj_RedKey", "ObjExit", "flyby", "basin", "hallDrape",
                                               "hallTorchWest", "hallTorchEast", "corridorSteam",
                                               "storeWaterPipe", "storeSprinkler", "storeSkull", "storeRoachWest",
                                               "storeRoachSouth", "yardSign", "basinPadWest", "basinPadMiddle",
                                               "basinPadEast", "exit", "hallLift", "hallWake", "hallMineNear",
                                               "hallMineFar", "hallSentry", "hallLaserTurret", "hallPath1",
                                               "hallPath2", "hallPath3", "hallLightningDrone", "hallLaserDrone",
                                               "hallMirror"}));
    // The way point the script walks the hero to, on the ground east of the
    // platform.
    CVorakActor* post = gSit->findActorByName("POST");
    ASSERT_NE(post, nullptr);
    EXPECT_STREQ(post->getClassName(), "CWayPoint");
    EXPECT_FLOAT_EQ(post->location.x, 53.0f);
    EXPECT_FLOAT_EQ(post->location.z, 4.0f);
    // Its hero line names the hero, a CMainCharacter standing on the
    // terrace's walkway, on the play plane.
    CVorakActor* hero = gSit->findActorByName("HERO");
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->getClassName(), "CMainCharacter");
    EXPECT_EQ(gHeroList[0], hero);
    EXPECT_EQ(gHeroCount, 1);
    EXPECT_FLOAT_EQ(hero->location.x, 44.0f);
    EXPECT_FLOAT_EQ(hero->location.z, 4.0f);
    EXPECT_EQ(hero->enableWord, kActorEnabled);
    EXPECT_EQ(output.find("WARNING: Mission has no hero"), std::string::npos) << output;
    // The camera path the script flies along.
    CVorakActor* flyby = gSit->findActorByName("flyby");
    ASSERT_NE(flyby, nullptr);
    ASSERT_STREQ(flyby->getClassName(), "CCameraPathActor");
    EXPECT_EQ(static_cast<CCameraPathActor*>(flyby)->path.count, 3);
    EXPECT_FLOAT_EQ(static_cast<CCameraPathActor*>(flyby)->path.getTotalTime(), 4.0f);
    // The basin of water in the courtyard.
    CVorakActor* basin = gSit->findActorByName("basin");
    ASSERT_NE(basin, nullptr);
    EXPECT_STREQ(basin->getClassName(), "CWaterActor");
    // The store's roaches stand within feeding reach of its skull, all three
    // on the store's floor (x -8 to 8, z -46 to -30 on the demo level), a
    // room no doorway joins to the terrace where the hero plays.
    const auto onStoreFloor = [](const CVorakActor* a) {
        return std::fabs(a->location.x) < 8.0f && a->location.z > -46.0f && a->location.z < -30.0f;
    };
    CVorakActor* skull = gSit->findActorByName("storeSkull");
    ASSERT_NE(skull, nullptr);
    EXPECT_STREQ(skull->getClassName(), "CItem");
    EXPECT_TRUE(onStoreFloor(skull));
    for (const char* name : {"storeRoachWest", "storeRoachSouth"}) {
        SCOPED_TRACE(name);
        CVorakActor* roach = gSit->findActorByName(name);
        ASSERT_NE(roach, nullptr);
        EXPECT_STREQ(roach->getClassName(), "CRoach");
        EXPECT_TRUE(onStoreFloor(roach));
        EXPECT_LT((roach->location.pos() - skull->location.pos()).length(), 25.0f);
    }
    // The lilly pads lie on the basin's water, inside its 12 x 8 rim and at
    // the top of its box (its y, then 0.1 and its 0.2 of depth), where the
    // scene puts a pool's water: the level has no water of its own for them
    // to ride.
    for (const char* name : {"basinPadWest", "basinPadMiddle", "basinPadEast"}) {
        SCOPED_TRACE(name);
        CVorakActor* pad = gSit->findActorByName(name);
        ASSERT_NE(pad, nullptr);
        EXPECT_STREQ(pad->getClassName(), "CDecal");
        EXPECT_LT(std::fabs(pad->location.x - basin->location.x), 6.0f);
        EXPECT_LT(std::fabs(pad->location.z - basin->location.z), 4.0f);
        EXPECT_NEAR(pad->location.y, basin->location.y + 0.3f, 1e-4f);
    }
    // The hall's hazards past the lift load asleep, all of the group that
    // the trigger just past the car wakes once, so that nothing of theirs
    // runs or sounds while the hero plays on the terrace.
    CVorakActor* wake = gSit->findActorByName("hallWake");
    ASSERT_NE(wake, nullptr);
    ASSERT_STREQ(wake->getClassName(), "CTrigger");
    EXPECT_STREQ(static_cast<CTrigger*>(wake)->onName, "createActorGroup(hallHazard)");
    EXPECT_EQ(static_cast<CTrigger*>(wake)->triggerType, kTriggerOnce);
    EXPECT_EQ(wake->enableWord, kActorEnabled);
    for (const char* name : {"hallMineNear", "hallMineFar", "hallSentry", "hallLaserTurret", "hallLightningDrone",
                             "hallLaserDrone"}) {
        SCOPED_TRACE(name);
        CVorakActor* hazard = gSit->findActorByName(name);
        ASSERT_NE(hazard, nullptr);
        EXPECT_EQ(hazard->enableWord, kActorDisabled);
        EXPECT_EQ(std::string(hazard->group, strnlen(hazard->group, sizeof hazard->group)), "hallHazard");
        EXPECT_GT(hazard->location.x, wake->location.x);
    }
    CVorakActor* lift = gSit->findActorByName("hallLift");
    ASSERT_NE(lift, nullptr);
    EXPECT_STREQ(lift->getClassName(), "CElevator");
    EXPECT_LT(lift->location.x, wake->location.x);
    // The hall's mirror: a pane (x -10 to 10, z -10 to 10 and 10 high on
    // the demo level) standing on its west wall and facing east into the
    // hall, wholly on the wall and south of the lift car (z 1 to 7.25).
    CVorakActor* mirrorActor = gSit->findActorByName("hallMirror");
    ASSERT_NE(mirrorActor, nullptr);
    ASSERT_STREQ(mirrorActor->getClassName(), "CGlass");
    const CGlass* mirror = static_cast<const CGlass*>(mirrorActor);
    EXPECT_NE(mirror->mirrorFlag, 0);
    EXPECT_EQ(mirror->enableWord, kActorEnabled);
    EXPECT_NEAR(mirror->location.x, -10.0f, 0.2f);
    // A heading turns an actor's face from north (+z) towards east (+x).
    EXPECT_GT(std::sin(mirror->orient.y), 0.99f);
    EXPECT_FLOAT_EQ(mirror->orient.x, 0.0f);
    EXPECT_FLOAT_EQ(mirror->orient.z, 0.0f);
    EXPECT_GE(mirror->location.y, 0.0f);
    EXPECT_LE(mirror->location.y + mirror->glassSize.y, 10.0f);
    EXPECT_GT(mirror->location.z - mirror->glassSize.x / 2, -10.0f);
    EXPECT_LT(mirror->location.z + mirror->glassSize.x / 2, 1.0f);
    // The first area's mission holds the texture heap to 2 MiB.
    EXPECT_EQ(gGCTextureHeapSize, 2 * 1024 * 1024);
}

TEST_F(MissionDisc, TheAirlockMissionHoldsTheTextureHeapTo2MiB) {
    const int savedHeap = gGCTextureHeapSize;
    {
        ScratchDisc disc;
        disc.put("world/01_AIRLOCK_PORT.MSN", missionText(oneDoor()));
        disc.put("world/02_other.msn", missionText(oneDoor()));
        gSit->load("01_AIRLOCK_PORT.MSN", 0);
        EXPECT_EQ(gGCTextureHeapSize, 0x200000);
        EXPECT_EQ(names(), (std::vector<std::string>{"gate"}));
        gSit->load("02_other.msn", 0);
        EXPECT_EQ(gGCTextureHeapSize, -1);
        EXPECT_EXIT(gSit->load("nosuch.msn", 0), testing::ExitedWithCode(10),
                    "CVorakMission::load - Unable to open file nosuch.msn");
    }
    gGCTextureHeapSize = savedHeap;
}

}  // namespace
