// The mission writer: the demo disc's mission file read back the way the
// game reads a mission (header, type versions, actors created by class
// name, each block through CVorakActor::load) and compared with its
// description; a round trip of awkward values; and the description's
// errors, from the reader and from the tool.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "game/views/camerapath.h"
#include "objects/door/door.h"
#include "objects/elevator/elevator.h"
#include "runtime/files/stream.h"
#include "tools/game/missiontext.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/water/wateractor.h"

namespace {

// Opens in binary mode so that line ends and the disc file's bytes arrive unchanged. A file that
// cannot be opened yields an empty string rather than an error, so a test that depends on a file
// must notice the empty text itself, by an assertion or by comparing it with what it expects.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A mission file as the game reads it, up to its actor blocks.
struct ReadMission {
    int version = 0, format = 0;
    std::string root, set;
    // Owned by this struct from the moment readMission pushes them, so the destructor frees them
    // even when an assertion leaves readMission halfway. Pass the struct by pointer or reference:
    // a copy would delete the same actors a second time.
    std::vector<CVorakActor*> actors;
    std::string hero;  // the hero line's reference, as written

    ~ReadMission() {
        for (CVorakActor* a : actors) deleteActor(a);
    }
};

// Walks the file in its fixed order and fills m as it goes. An ASSERT macro returns from this
// function only, which is why it is void and has an out parameter; after a failure the caller
// carries on with m partly filled and the failure recorded.
void readMission(const std::string& text, ReadMission* m) {
    CInStreamMemory s(text.data(), int(text.size()));
    char line[300];
    // Where the result of getLine is dropped, the line is stepped over and its text is not
    // checked. Where it sits in ASSERT_GT, an empty line or the end of the file fails the test.
    s.getLine(line, sizeof line);
    // The newline in the format takes the line end too, so the getLine that follows starts on the
    // next line and not on the rest of this one.
    ASSERT_EQ(s.scanf("%d,%d\n", &m->version, &m->format), 2);
    s.getLine(line, sizeof line);
    ASSERT_GT(s.getLine(line, sizeof line), 0);
    m->root = line;
    s.getLine(line, sizeof line);
    ASSERT_GT(s.getLine(line, sizeof line), 0);
    m->set = line;
    s.getLine(line, sizeof line);
    // Comes before the type list, so that the versions stored from the file below are the ones in
    // force when the actor blocks load.
    CVorakActor::goOriginalFileVersions();
    int types = 0;
    ASSERT_EQ(s.scanf("%d\n", &types), 1);
    for (int i = 0; i < types; ++i) {
        char name[100];
        int version = 0;
        // The width 99 leaves one byte of name[100] for the terminator.
        ASSERT_EQ(s.scanf("%99s %d\n", name, &version), 2);
        CActorType* type = findActorTypeByClassName(name);
        ASSERT_NE(type, nullptr) << name;
        // A class may be listed at an older version than the code's current one, but not at a
        // newer one, which its load could not know. The version is then stored through the type,
        // and this must happen before the first load.
        ASSERT_LE(version, type->currentFileVersion) << name;
        *type->fileVersion = version;
    }
    s.getLine(line, sizeof line);
    int count = 0;
    ASSERT_EQ(s.scanf("%d\n", &count), 1);
    s.getLine(line, sizeof line);
    for (int i = 0; i < count; ++i) {
        ASSERT_GT(s.getLine(line, sizeof line), 0);
        // An actor line is a class name, a blank and a quoted name. For CDoor "gate" both quotes
        // are found first, then the closing quote and the blank before the opening one are zeroed,
        // leaving "CDoor" in line and "gate" at quote + 1. Cutting at the quotes and not at blanks
        // keeps names with blanks whole, and "" gives an empty name.
        char* quote = strchr(line, '"');
        ASSERT_NE(quote, nullptr) << line;
        char* close = strchr(quote + 1, '"');
        ASSERT_NE(close, nullptr) << line;
        *close = 0;
        quote[-1] = 0;
        CVorakActor* a = createActorOfType(line);
        snprintf(a->name, sizeof a->name, "%s", quote + 1);
        m->actors.push_back(a);
    }
    ASSERT_GT(s.getLine(line, sizeof line), 0);
    EXPECT_STREQ(line, "// actor data list");
    // The blocks follow in the order of the actor list, and here that order alone pairs a block
    // with its actor. Each load has to consume exactly its own block: one line too many or too
    // few, and the "// hero name" check below sees the wrong line.
    for (CVorakActor* a : m->actors) a->load(s);
    ASSERT_GT(s.getLine(line, sizeof line), 0);
    EXPECT_STREQ(line, "// hero name");
    ASSERT_GT(s.getLine(line, sizeof line), 0);
    m->hero = line;
    EXPECT_EQ(s.getLine(line, sizeof line), -1);  // nothing after the hero
}

// Compares the values common to actors, and the keys when both are camera paths. Values that
// belong to other classes, such as a pool's size or a door's rules, are not looked at here; the
// tests that set them check them on their own.
void expectSameActor(const CVorakActor& got, const CVorakActor& want) {
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(got.getClassName(), want.getClassName());
    EXPECT_STREQ(got.name, want.name);
    EXPECT_EQ(got.location.index, want.location.index);
    // Values are written with six significant digits.
    const auto near = [](float a, float b) { EXPECT_NEAR(a, b, 1e-5f * std::max(1.0f, std::fabs(b))); };
    // The tolerance is relative above 1 and absolute below it: 123456 may differ by about 1.23,
    // 0.1 by 0.00001. Rounding to six significant digits changes a value by at most five parts in
    // a million, which stays inside that.
    near(got.location.x, want.location.x);
    near(got.location.y, want.location.y);
    near(got.location.z, want.location.z);
    near(got.orient.x, want.orient.x);
    near(got.orient.y, want.orient.y);
    near(got.orient.z, want.orient.z);
    EXPECT_EQ(got.enableWord, want.enableWord);
    EXPECT_STREQ(got.group, want.group);
    EXPECT_EQ(got.selfIlluminated, want.selfIlluminated);
    // The cast by name hash gives null for an actor of another class, so it doubles as the class
    // test. It takes a pointer to non-const, hence the const_cast; nothing is modified through it.
    const CVorakActor* gotPath = actorCast(const_cast<CVorakActor*>(&got), CCameraPathActor::registryEntry.nameHash);
    const CVorakActor* wantPath = actorCast(const_cast<CVorakActor*>(&want), CCameraPathActor::registryEntry.nameHash);
    ASSERT_EQ(gotPath != nullptr, wantPath != nullptr);
    if (!gotPath) return;
    const CCameraPath& g = static_cast<const CCameraPathActor*>(gotPath)->path;
    const CCameraPath& w = static_cast<const CCameraPathActor*>(wantPath)->path;
    // Fatal, because the loop below indexes both key arrays by the first one's count.
    ASSERT_EQ(g.count, w.count);
    for (int i = 0; i < g.count; ++i) {
        SCOPED_TRACE(i);
        const CCameraPath::SKey &a = g.keys[i], &b = w.keys[i];
        near(a.duration, b.duration);
        near(a.position.x, b.position.x);
        near(a.position.y, b.position.y);
        near(a.position.z, b.position.z);
        near(a.orient.x, b.orient.x);
        near(a.orient.y, b.orient.y);
        near(a.orient.z, b.orient.z);
        near(a.focalLength, b.focalLength);
        near(a.tension, b.tension);
        near(a.easeIn, b.easeIn);
        near(a.easeOut, b.easeOut);
    }
}

// Builds a fresh actor from each description entry with buildMissionActor and compares the loaded
// actor with that. Whatever the builder itself does to a value is therefore on both sides of the
// comparison, so tests that care about such a step also check literal numbers.
void expectMatchesDescription(const ReadMission& m, const SMissionText& d) {
    EXPECT_EQ(m.version, kMissionFileVersion);
    EXPECT_EQ(m.format, kMissionActorFormat);
    EXPECT_EQ(m.root, d.rootName);
    EXPECT_EQ(m.set, d.setName);
    // The whole line is compared, with quotes, tabs and trailing comment. A description without a
    // hero expects the reference "(none)".
    EXPECT_EQ(m.hero, "\"" + (d.heroName.empty() ? std::string("(none)") : d.heroName) + "\"\t\t// gLocalHero");
    ASSERT_EQ(m.actors.size(), d.actors.size());
    for (size_t i = 0; i < d.actors.size(); ++i) {
        CVorakActor* want = buildMissionActor(d.actors[i]);
        ASSERT_NE(want, nullptr);
        expectSameActor(*m.actors[i], *want);
        // Still reached when expectSameActor hits a fatal assertion, since that leaves only
        // expectSameActor, so the wanted actor is not leaked.
        deleteActor(want);
    }
}

TEST(MissionWriter, TheDemoDiscsMissionReadsBackAsItsDescription) {
    SMissionText demo;
    std::string error;
    ASSERT_TRUE(parseMissionText(readFile(std::string(QUILLOR_SOURCE_DIR) + "/data/missions/01_airlock_port.txt"), "demo.txt",
                                 &demo, &error))
        << error;
    ASSERT_FALSE(demo.actors.empty());
    // This is the file the build put on the disc, not one written by the test, so a disc left
    // behind by a changed description fails here.
    const std::string file = readFile(std::string(QUILLOR_BINARY_DIR) + "/disc/world/01_airlock_port.msn");
    ASSERT_FALSE(file.empty());
    ReadMission m;
    readMission(file, &m);
    expectMatchesDescription(m, demo);
    // The demo names its hero, and its camera path has keys of its own.
    EXPECT_FALSE(demo.heroName.empty());
    // Guards the test's own reach: if the demo lost its hero or its longer camera path, the
    // comparison above would still pass while covering less.
    bool keyed = false;
    for (const SMissionActor& a : demo.actors) keyed = keyed || a.keys.size() > 2;
    EXPECT_TRUE(keyed);
}

TEST(MissionWriter, AwkwardValuesSurviveTheRoundTrip) {
    // Each line stresses one thing: exponents and negative numbers, angles beyond pi, a group of
    // eleven characters, an empty actor name, a carriage return before the newline, and keys with
    // eight numbers or all eleven.
    const char* text =
        "mission edge  # a comment after the value\n"
        "set some_set\n"
        "actor CDemoMarker \"a name with blanks\"\n"
        "  location -1e-3 123456 -7.25 -4\n"
        "  orient 4.0 -3.5 0.1\n"          // wrapped into -pi .. pi before saving
        "  group abcdefghijk\n"             // the longest group
        "  selfIlluminated -2\n"
        "actor CDemoMarker \"\"\r\n"         // an empty name, a CR line end
        "  enabled 0\n"
        "actor CCameraPathActor \"path\"\n"
        "  key 0.5 1 2 3 0.1 -0.2 0.3 18\n"  // the shaping values left at 0
        "  key 0 -1e-3 4 5 0 3 0 96 0.5 1.5 -2\n";
    SMissionText d;
    std::string error;
    ASSERT_TRUE(parseMissionText(text, "edge.txt", &d, &error)) << error;
    COutStreamMemory out;
    ASSERT_TRUE(writeMission(d, out, &error)) << error;
    ReadMission m;
    // The high-water mark gives the number of bytes written. The length is passed explicitly, so
    // the buffer needs no terminator.
    readMission(std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater())), &m);
    expectMatchesDescription(m, d);
    ASSERT_EQ(m.actors.size(), 3u);
    // Literal results of the wrap, independent of the builder: 4.0 becomes about -2.28319 and -3.5
    // becomes about 2.78319, each one full turn away.
    EXPECT_NEAR(m.actors[0]->orient.x, 4.0f - 6.2831853f, 1e-5f);
    EXPECT_NEAR(m.actors[0]->orient.y, -3.5f + 6.2831853f, 1e-5f);
    EXPECT_STREQ(m.actors[1]->name, "");
    EXPECT_EQ(m.hero, "\"(none)\"\t\t// gLocalHero");  // no hero statement
    const CCameraPath& path = static_cast<CCameraPathActor*>(m.actors[2])->path;
    ASSERT_EQ(path.count, 2);
    // The last of the eleven numbers of the second key. The first key gives only eight, so it is
    // the second that shows the optional values arrive in their places.
    EXPECT_FLOAT_EQ(path.keys[1].easeOut, -2.0f);
    EXPECT_FLOAT_EQ(path.getTotalTime(), 0.5f);
}

TEST(MissionWriter, TheHeroLineNamesTheHeroTheGameMakes) {
    const char* text =
        "mission m\nset s\n"
        "hero \"Hank\"\n"  // before its actor, and in another case
        "actor CMainCharacter \"hank\"\n"
        "  location 1 2 3 4\n";
    SMissionText d;
    std::string error;
    ASSERT_TRUE(parseMissionText(text, "h.txt", &d, &error)) << error;
    COutStreamMemory out;
    ASSERT_TRUE(writeMission(d, out, &error)) << error;
    ReadMission m;
    readMission(std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater())), &m);
    // Pins the number itself; expectMatchesDescription compares with the constant and would follow
    // any change to it.
    EXPECT_EQ(m.version, 10);
    // The line keeps the spelling of the hero statement, "Hank", and not the actor's "hank": the
    // two are matched without regard to case.
    EXPECT_EQ(m.hero, "\"Hank\"\t\t// gLocalHero");
    expectMatchesDescription(m, d);
}

TEST(MissionWriter, PropertyLinesSetTheClasssOwnArchivedValues) {
    // Property values come in three forms here: a vector as numbers joined by commas, a plain
    // integer, and a quoted string whose blank must survive.
    const char* text =
        "mission pools\nset s\n"
        "actor CWaterActor \"basin\"\n"
        "  location 1 0.25 2\n"
        "  property size 12,0.2,8\n"
        "  property maxWaterX 13\n"
        "  property moveUpEvent \"FLOOD ROOM\"\n";
    SMissionText d;
    std::string error;
    ASSERT_TRUE(parseMissionText(text, "pools.txt", &d, &error)) << error;
    COutStreamMemory out;
    ASSERT_TRUE(writeMission(d, out, &error)) << error;
    ReadMission m;
    readMission(std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater())), &m);
    expectMatchesDescription(m, d);
    auto* pool = static_cast<CWaterActor*>(actorCast(m.actors[0], CWaterActor::registryEntry.nameHash));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->size.x, 12.0f);
    EXPECT_EQ(pool->size.z, 8.0f);
    EXPECT_EQ(pool->maxWaterX, 13);
    EXPECT_EQ(pool->maxWaterZ, 8) << "the default stands";
    EXPECT_STREQ(pool->moveUpEvent, "FLOOD ROOM");

    // A name the class's archive does not describe is refused.
    ASSERT_TRUE(parseMissionText(std::string(text) + "  property depth 3\n", "pools.txt", &d, &error)) << error;
    COutStreamMemory refused;
    // The reader accepts any property name, since the parse above succeeds. The name is checked
    // when the writer applies it to the class's archive, so this error names the actor and class
    // and has no file or line.
    EXPECT_FALSE(writeMission(d, refused, &error));
    EXPECT_EQ(error, "actor \"basin\" of class CWaterActor has no property depth");
}

TEST(MissionWriter, ARuleListPropertyIsWrittenAsItsRules) {
    const char* text =
        "mission gates\nset s\n"
        "actor CDoor \"gate\"\n"
        "  property openRules \"!HasRedKey\" \"GATE_LOCKED\" \"ALARM & !HasRedKey\" \"SIREN\"\n"
        "  property doorType 1\n";
    SMissionText d;
    std::string error;
    ASSERT_TRUE(parseMissionText(text, "gates.txt", &d, &error)) << error;
    COutStreamMemory out;
    ASSERT_TRUE(writeMission(d, out, &error)) << error;
    ReadMission m;
    readMission(std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater())), &m);
    auto* gate = static_cast<CDoor*>(actorCast(m.actors[0], CDoor::registryEntry.nameHash));
    ASSERT_NE(gate, nullptr);
    // Four quoted strings make two rules, taken in pairs of condition and command. Fatal, because
    // the lines below index the rules.
    ASSERT_EQ(gate->openRules.count, 2);
    EXPECT_STREQ(gate->openRules.rules[0].condition, "!HasRedKey");
    EXPECT_STREQ(gate->openRules.rules[0].command, "GATE_LOCKED");
    EXPECT_STREQ(gate->openRules.rules[1].condition, "ALARM & !HasRedKey");
    EXPECT_STREQ(gate->openRules.rules[1].command, "SIREN");
    EXPECT_EQ(gate->doorType, 1) << "the lines after the list are still found";

    // A condition without its command, and six rules, are refused.
    for (const char* bad : {"  property openRules \"!HasRedKey\"\n",
                            "  property openRules \"a\" \"1\" \"b\" \"2\" \"c\" \"3\" \"d\" \"4\" \"e\" \"5\" \"f\" \"6\"\n"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(parseMissionText(std::string("mission gates\nset s\nactor CDoor \"gate\"\n") + bad, "gates.txt", &d,
                                     &error))
            << error;
        COutStreamMemory refused;
        // Both texts parse; the pairing and the number of rules are checked only on writing. The
        // message is the same as for a property the class does not have.
        EXPECT_FALSE(writeMission(d, refused, &error));
        EXPECT_EQ(error, "actor \"gate\" of class CDoor has no property openRules");
    }
}

// A keypad naming the door it opens and a car whose second stop is set by
// "#2": the reference is written by name, the repeated line counted; a
// reference to an actor the description lacks, an unquoted one, a count
// past the lines or no count at all are refused.
TEST(MissionWriter, ReferencePropertiesNameDescribedActorsAndNthPicksARepeatedLine) {
    const std::string text =
        "mission shaft\nset s\n"
        "actor CDoor \"Gate\"\n"
        "actor CElevator \"car\"\n"
        "  property \"Call switch location#2\" 1\n"
        "  property \"Call switch location\" 1\n"
        "actor CSwitch \"keypad\"\n"
        "  property doorsIControl2 \"gate\"   # any case\n";
    SMissionText d;
    std::string error;
    ASSERT_TRUE(parseMissionText(text, "shaft.txt", &d, &error)) << error;
    COutStreamMemory out;
    ASSERT_TRUE(writeMission(d, out, &error)) << error;
    const std::string file(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
    // The door property that was not set is written as "(none)". The one that was set keeps the
    // property's own spelling, "gate", although the actor is called "Gate".
    EXPECT_NE(file.find("\"(none)\"\t\t// doorsIControl1\n"), std::string::npos);
    EXPECT_NE(file.find("\"gate\"\t\t// doorsIControl2\n"), std::string::npos);
    ReadMission m;
    readMission(file, &m);
    ASSERT_EQ(m.actors.size(), 3u);
    auto* car = static_cast<CElevator*>(actorCast(m.actors[1], CElevator::registryEntry.nameHash));
    ASSERT_NE(car, nullptr);
    // The name without a count means the first of the repeated lines and "#2" the second,
    // whichever is given first in the text: here "#2" comes first and still lands in stops[1]. The
    // third stop keeps 0.
    EXPECT_EQ(car->stops[0], 1);
    EXPECT_EQ(car->stops[1], 1);
    EXPECT_EQ(car->stops[2], 0);

    struct Case {
        const char* line;
        const char* error;
    };
    // Each line is appended after the keypad's own, so it applies to the CSwitch. "Gat" shows that
    // the beginning of a name is no match, and switchType#2 that a count past the number of such
    // lines is refused.
    const Case refused[] = {
        {"property doorsIControl1 \"Gat\"",
         "actor \"keypad\" of class CSwitch: property doorsIControl1 names no actor \"Gat\" of the mission"},
        {"property doorsIControl1 Gate", "actor \"keypad\" of class CSwitch: property doorsIControl1 takes a quoted actor name"},
        {"property doorsIControl5 \"Gate\"", "actor \"keypad\" of class CSwitch has no property doorsIControl5"},
        {"property switchType#2 1", "actor \"keypad\" of class CSwitch has no property switchType#2"},
    };
    for (const Case& c : refused) {
        ASSERT_TRUE(parseMissionText(text + c.line + "\n", "shaft.txt", &d, &error)) << error;
        COutStreamMemory none;
        EXPECT_FALSE(writeMission(d, none, &error)) << c.line;
        EXPECT_EQ(error, c.error);
    }
    for (const char* count : {"#0", "#", "#x", "#-1"}) {
        EXPECT_FALSE(parseMissionText(text + "property switchType" + count + " 1\n", "shaft.txt", &d, &error));
        EXPECT_EQ(error, std::string("shaft.txt:9: property switchType") + count +
                             ": the count after '#' is no whole number from 1");
    }
}

TEST(MissionWriter, TheHeroAndAGunAreWrittenByTheirOwnArchive) {
    const char* text =
        "mission armoury\nset s\n"
        "hero \"hero\"\n"
        "actor CMainCharacter \"hero\"\n"
        "  location 44 2 4\n"
        "  property hitPoints 80\n"
        "  property sizeScale 1.5\n"
        "actor CGun \"rack\"\n"
        "  location 50 0 4\n"
        "  property gunType 9\n"
        "  property isCustomGun 1\n"
        "  property ammoCount 12\n";
    SMissionText d;
    std::string error;
    ASSERT_TRUE(parseMissionText(text, "armoury.txt", &d, &error)) << error;
    COutStreamMemory out;
    ASSERT_TRUE(writeMission(d, out, &error)) << error;
    const std::string file(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
    // The types list the characters' versions the blocks are written at.
    EXPECT_NE(file.find("CCharacter 19\n"), std::string::npos);
    // The hero's block is written in part by its base class, so CCharacter has its own entry in
    // the type list although the description has no actor of that class.
    EXPECT_NE(file.find("CMainCharacter 2\n"), std::string::npos);
    EXPECT_NE(file.find("CGun 2\n"), std::string::npos);
    ReadMission m;
    readMission(file, &m);
    ASSERT_EQ(m.actors.size(), 2u);
    auto* hero = static_cast<CMainCharacter*>(actorCast(m.actors[0], CMainCharacter::registryEntry.nameHash));
    auto* gun = static_cast<CGun*>(actorCast(m.actors[1], CGun::registryEntry.nameHash));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(hero->hitPoints, 80.0f);
    EXPECT_EQ(hero->sizeScale, 1.5f);
    // No property sets the model, so this is the name the hero has after loading without one being
    // described.
    EXPECT_STREQ(hero->model.getModelName(), "tarn.dfm");
    EXPECT_EQ(gun->gunType, 9);
    EXPECT_EQ(gun->isCustomGun, 1);
    EXPECT_EQ(gun->ammoCount, 12);
}

TEST(MissionWriter, BadDescriptionsAreReportedByLine) {
    const std::string head = "mission m\nset s\n";
    const std::string actor = head + "actor CDemoMarker \"a\"\n";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"set s\n", "x.txt:1: no mission line"},
        {"mission m\n", "x.txt:1: no set line"},
        {"mission \"m\"\n", "x.txt:1: mission takes one word"},
        {head + "location 1 2 3\n", "x.txt:3: location before any actor"},
        {head + "actor CNoSuchClass \"a\"\n", "x.txt:3: no actor class CNoSuchClass"},
        {head + "actor CVorakActor \"a\"\n", "x.txt:3: actor class CVorakActor is abstract"},
        {head + "actor CDemoMarker a\n", "x.txt:3: actor takes a class and a quoted name"},
        {head + "actor CDemoMarker \"a\n", "x.txt:3: unterminated quote"},
        {head + "actor CDemoMarker \"" + std::string(32, 'n') + "\"\n", "x.txt:3: actor name longer than 31"},
        {actor + "actor CDemoMarker \"A\"\n", "x.txt:4: a second actor named \"A\""},
        {actor + "location 1 2\n", "x.txt:4: location takes x y z and an optional index"},
        {actor + "location 1 2 nan\n", "x.txt:4: location takes x y z and an optional index"},
        {actor + "location 1 2 3 4.5\n", "x.txt:4: location takes x y z and an optional index"},
        {actor + "orient 1 2 1e39\n", "x.txt:4: orient takes pitch heading bank"},
        {actor + "enabled 2\n", "x.txt:4: enabled takes 0 or 1"},
        {actor + "group abcdefghijkl\n", "x.txt:4: group longer than 11"},
        {actor + "selfIlluminated yes\n", "x.txt:4: selfIlluminated takes a whole number"},
        {actor + "attach \"b\"\n", "x.txt:4: unknown statement attach"},
        {actor + "key 1 0 0 0 0 0 0 24\n", "x.txt:4: key belongs to a camera path, not to CDemoMarker"},
        {head + "actor CCameraPathActor \"p\"\nkey 1 0 0 0 0 0 0\n",
         "x.txt:4: key takes duration x y z pitch heading bank focal and optionally tension easeIn easeOut"},
        {head + "actor CCameraPathActor \"p\"\nkey 1 0 0 0 0 0 0 24 0 0\n",
         "x.txt:4: key takes duration x y z pitch heading bank focal and optionally tension easeIn easeOut"},
        {head + "actor CCameraPathActor \"p\"\nkey 1 0 0 0 0 0 0 0\n", "x.txt:4: a key's focal length must be above 0"},
        {head + "actor CCameraPathActor \"p\"\n" + [] {
             std::string keys;
             for (int i = 0; i < 41; ++i) keys += "key 1 0 0 0 0 0 0 24\n";
             return keys;
         }(),
         "x.txt:44: more than 40 keys"},
        {head + "hero hank\n", "x.txt:3: hero takes a quoted name"},
        {head + "hero \"a\"\nhero \"a\"\n", "x.txt:4: a second hero statement"},
        {head + "hero \"nobody\"\n", "x.txt:3: no actor named \"nobody\" for the hero"},
        {actor + "hero \"a\"\n", "x.txt:4: the hero a is no character"},
        {actor + "property size\n", "x.txt:4: property takes a name and a value"},
    };
    for (const Case& c : cases) {
        // A fresh description and error for each case, so that nothing from an earlier case can
        // make a later one pass.
        SMissionText d;
        std::string error;
        EXPECT_FALSE(parseMissionText(c.text, "x.txt", &d, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(MissionWriter, TheToolRefusesABadDescriptionAndWritesNothing) {
    // The process id keeps test runs that share the temporary directory apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("makemission-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner scope closes the stream, which flushes the file before the tool is started.
        std::ofstream bad(dir / "bad.txt");
        bad << "mission m\nset s\nactor CDemoMarker \"a\"\nenabled maybe\n";
    }
    const std::string command = std::string(QUILLOR_BINARY_DIR) + "/tools/makemission " + (dir / "bad.txt").string() +
                                " " + (dir / "out/bad.msn").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    // The exit status is meaningful only if the process ended by itself, so WIFEXITED is tested
    // first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(readFile((dir / "err.txt").string()), "makemission: bad.txt:4: enabled takes 0 or 1\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out/bad.msn"));
    // The checks above are EXPECT and not ASSERT, so the directory is removed even when one of
    // them fails.
    std::filesystem::remove_all(dir);
}

// A parasite boss's name is held to 27 characters, so that the event of its
// death ("%sDead") stays under 32; a parasite and the boss are written by
// their own archive.
TEST(MissionWriter, AParasiteBossNameIsHeldToTwentySevenCharacters) {
    const std::string head = "mission m\nset s\n";
    // 27 characters and "Dead" make 31, which with the terminator fills 32 bytes; 28 would need
    // 33. The plain parasite in the same text has a name of 31 characters and is accepted, so the
    // shorter limit is the boss's alone.
    for (size_t length : {size_t(27), size_t(28)}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'b');
        const std::string text = head + "actor CParasite \"" + std::string(31, 'p') + "\"\nlocation 40 8 4\n" +
                                 "actor CParasiteBoss \"" + name + "\"\nlocation 60 3 4\norient 0 -1.5708 0\n";
        SMissionText d;
        std::string error;
        const bool parsed = parseMissionText(text, "x.txt", &d, &error);
        EXPECT_EQ(parsed, length == 27);
        if (!parsed) {
            EXPECT_EQ(error, "x.txt:5: a parasite boss's name is longer than 27 characters");
            continue;
        }
        COutStreamMemory out;
        ASSERT_TRUE(writeMission(d, out, &error)) << error;
        const std::string written(reinterpret_cast<const char*>(out.getBuffer()), out.getHighWater());
        EXPECT_NE(written.find("CParasiteBoss \"" + name + "\""), std::string::npos);
        EXPECT_NE(written.find("CParasite \"" + std::string(31, 'p') + "\""), std::string::npos);
    }
}

}  // namespace
