/*
 * Turns the plain structs of a mission description into mission text and gives each test an empty
 * mission to load it into. missionText writes the header, type list, actor count and name list in
 * that order, then calls actorBlock once per actor. loadText feeds such a text to gSit through a
 * memory stream, and actors and names walk the linked list that the load leaves there. SetUp and
 * TearDown bracket each test, because the mission, the view list and the per-class archive
 * versions are globals.
 */
#include "tests/game/mission/mission_fixture.h"

#include <cstdio>
#include <cstring>

#include "game/views/gameview.h"
#include "platform/host/host.h"
#include "runtime/files/stream.h"
#include "world/actor/actortype.h"
#include "world/scene/vorakset.h"

ACTOR_TYPE_DEFINE(CMsnDoor, CVorakActor, 2);
ACTOR_TYPE_DEFINE(CMsnSpawner, CVorakActor, 1);
ACTOR_TYPE_DEFINE(CMsnGuard, CCharacter, 1);
ACTOR_TYPE_DEFINE(CHeroPlaceholder, CVorakActor, 1);
ACTOR_TYPE_DEFINE(CMsnBroken, CVorakActor, 1);
ACTOR_TYPE_DEFINE(CMsnActorClassWithAVeryLongNameXY, CVorakActor, 1);

void CMsnDoor::archive() {
    CVorakActor::archive();
    // A block of version 1 has no width line, so nothing is read for it and width keeps its
    // default of 0.
    if (fileVersion >= 2) archiveFloat(&width, "width");
}

bool CMsnBroken::setup(char* errorText, CStrList& cacheList) {
    // The base set-up goes first and its result is dropped, so the text left in errorText is the
    // one copied below. The buffer needs at least 10 bytes.
    CVorakActor::setup(errorText, cacheList);
    strcpy(errorText, "no hinges");
    return false;
}

namespace missiontest {

namespace {
std::string f(float v) {
    char text[32];
    // %g drops trailing zeros and keeps six significant digits, so 2.0 becomes "2" and 0.25 stays
    // "0.25".
    snprintf(text, sizeof text, "%g", double(v));
    return text;
}
}  // namespace

std::string actorBlock(const Actor& a) {
    // Only "=" means the list's name, so an empty blockName really writes an empty name and a test
    // can make block and list disagree.
    const std::string name = a.blockName == "=" ? a.name : a.blockName;
    std::string s = "{ " + a.className + " \"" + name + "\"\n";
    s += std::to_string(a.locationIndex) + "," + f(a.position.x) + "," + f(a.position.y) + "," + f(a.position.z) +
         "    // location\n";
    // The third component goes before the second: an orient of (1, 2, 3) is written as "1,3,2".
    s += f(a.orient.x) + "," + f(a.orient.z) + "," + f(a.orient.y) + "    // orient\n";
    s += std::to_string(a.enabled) + "    // enabled\n";
    s += "\"" + a.group + "\"    // group\n";
    s += "0    // selfIlluminated\n";
    s += std::to_string(a.attach.size()) + "    // attachCount\n";
    for (const std::string& r : a.attach) s += r + "\n";
    for (const std::string& e : a.extra) s += e + "\n";
    s += "} " + a.className + " \"" + name + "\"\n";
    return s;
}

std::string missionText(const Text& t) {
    std::string s = "// mission version, actor version\n";
    s += std::to_string(t.version) + "," + std::to_string(t.actorFormat) + "\n";
    s += "// Root name of mission\n" + t.root + "\n";
    s += "// setName\n";
    if (t.version <= 8) s += std::to_string(t.setCount) + "\n";
    s += t.set + "\n";
    // The base actor's own line is counted too, so two entries in types give a count of 3.
    s += "// actorTypeList\n" + std::to_string(t.types.size() + 1) + "\nCVorakActor 14\n";
    for (const std::string& type : t.types) s += type + "\n";
    s += "// actor count\n" + std::to_string(t.actors.size()) + "\n";
    s += "// actor name list\n";
    for (const Actor& a : t.actors) s += a.className + " \"" + a.name + "\"\n";
    s += "// actor data list\n";
    for (const Actor& a : t.actors) s += actorBlock(a);
    if (t.version >= 10) s += "// hero name\n" + t.hero + "\n";
    return s;
}

void MissionTest::SetUp() {
    savedVersions.clear();
    // A class without a version pointer still gets an entry, 0, which keeps the indices in step
    // with actorTypeList for TearDown.
    for (int i = 0; i < actorTypeCount; ++i)
        savedVersions.push_back(actorTypeList[i]->fileVersion ? *actorTypeList[i]->fileVersion : 0);
    gSit->freeMemory();
    gSit->init();
    gSet->actorCount = 0;
    gSet->characterCount = 0;
    gSet->setFileName[0] = 0;
    gGameViewCount = 0;
    gGameViewList[0] = gGameViewList[1] = nullptr;
}

void MissionTest::TearDown() {
    gSit->freeMemory();
    gSit->init();
    gGameViewCount = 0;
    gGameViewList[0] = gGameViewList[1] = nullptr;
    for (int i = 0; i < actorTypeCount && i < int(savedVersions.size()); ++i)
        if (actorTypeList[i]->fileVersion) *actorTypeList[i]->fileVersion = savedVersions[size_t(i)];
}

bool MissionTest::debugOutputOn(bool on) {
    const bool was = hostOptions().debugOutput;
    hostOptions().debugOutput = on;
    return was;
}

void MissionTest::loadText(const std::string& text) {
    CInStreamMemory in(text.data(), int(text.size()));
    gSit->load(in, 0);
}

std::vector<CVorakActor*> MissionTest::actors() {
    std::vector<CVorakActor*> list;
    for (CVorakActor* a = gSit->actorList; a; a = a->missionNext) list.push_back(a);
    return list;
}

std::vector<std::string> MissionTest::names() {
    std::vector<std::string> list;
    for (CVorakActor* a : actors()) list.emplace_back(a->name);
    return list;
}

}  // namespace missiontest
