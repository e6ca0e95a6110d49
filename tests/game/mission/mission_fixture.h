// The mission tests' shared fixture: an empty mission, hero list, scene and
// view list for every test (restored afterwards with every class's archive
// version), the debug output captured on demand, a few actor classes
// registered like the game's, and a writer of mission texts of every
// version.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character/character.h"
#include "game/mission/mission.h"
#include "world/actor/actor.h"

// A placed prop whose archive grew a value in its version 2.
class CMsnDoor : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    float width = 0;
    void archive() override;
};

// A spawnable actor that records why it stopped processing.
class CMsnSpawner : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    bool spawnable = true;
    std::vector<int> stopReasons;
    bool canSpawn() override { return spawnable; }
    void stopProcessing(EStopProcessingReason reason) override { stopReasons.push_back(int(reason)); }
};

// A character that may be the mission's hero; its blocks hold the base
// actor's values only.
class CMsnGuard : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    void archive() override { CVorakActor::archive(); }
};

// The stand-in of old missions for the hero.
class CHeroPlaceholder : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

// An actor whose set-up fails.
class CMsnBroken : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    bool setup(char* errorText, CStrList& cacheList) override;
};

// A class whose name without its "C" is 32 characters.
class CMsnActorClassWithAVeryLongNameXY : public CVorakActor {
    ACTOR_TYPE_DECLARE()
};

namespace missiontest {

// One actor of a mission text: its name-list line and its block.
struct Actor {
    std::string className;
    std::string name;            // in the name list
    std::string blockName = "=";  // in the block; "=" the same as the list's
    int enabled = 1;
    std::string group;
    CVector position = CVector(0, 0, 0);
    int locationIndex = 0;
    CVector orient = CVector(0, 0, 0);  // pitch, heading, bank
    std::vector<std::string> extra;     // value lines after the base ones
    std::vector<std::string> attach;    // attachment references, as written
};

// A mission file. The type list always lists the base actor at version 14.
struct Text {
    int version = 10;
    int actorFormat = 4;
    int setCount = 1;  // written in versions 7 and 8
    std::string root = "testmission";
    std::string set = "testset";
    std::vector<std::string> types;  // "CClass VERSION" lines after the base's
    std::vector<Actor> actors;
    std::string hero = "\"(none)\"\t\t// gLocalHero";  // version 10
};
std::string missionText(const Text& t);
// One actor block of the base actor at version 14, with its extra lines.
std::string actorBlock(const Actor& a);

class MissionTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads a mission text through CVorakMission::load.
    static void loadText(const std::string& text);
    // The mission's actors in list order.
    static std::vector<CVorakActor*> actors();
    static std::vector<std::string> names();
    // Runs body with the debug output captured; what it wrote.
    template <typename F>
    static std::string debugOutputOf(F body) {
        const bool saved = debugOutputOn(true);
        testing::internal::CaptureStderr();
        body();
        std::string text = testing::internal::GetCapturedStderr();
        debugOutputOn(saved);
        return text;
    }
    // Switches the debug output; the previous setting.
    static bool debugOutputOn(bool on);

private:
    std::vector<int> savedVersions;
};

}  // namespace missiontest
