// The placed objects' tests' world: the mission tests' empty mission, hero
// list and scene (restored afterwards), the events the actors raise recorded
// in order (a sound started as "sfx:NAME" among them), a character that can be the hero or a creature, and a prop whose
// test point is its position.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character/character.h"
#include "runtime/files/strlist.h"
#include "tests/game/mission/mission_fixture.h"
#include "tests/support/imports_fixture.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// A prop with a box of a point at its feet: its test point is its position.
class CObjTestProp : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    bool moving = false;
    CObjTestProp() {
        CBoundingBox3D box;
        box.min = box.max = CVector(0, 0, 0);
        setBoundingBox(box);
    }
    bool isMoving() override { return moving; }
};

namespace objtest {

using Prop = CObjTestProp;

// A character with a dead state and a moving flag of its own.
class Walker : public CCharacter {
public:
    int dead = 0;
    bool moving = false;
    int getDeadState() override { return dead; }
    bool isMoving() override { return moving; }
};

// Puts an actor at a position, turned by heading.
inline void place(CVorakActor& a, const CVector& at, float heading = 0.0f) {
    a.location.setPos(at);
    a.orient = CVector(0, heading, 0);
    a.computeDirMat();
    a.computeBoundsCenter();
}

class ObjectsTest : public missiontest::MissionTest {
protected:
    ScopedImports<SWorldImports, worldImports, setWorldImports> imports;
    static std::vector<std::string>& events() {
        static std::vector<std::string> raised;
        return raised;
    }
    CCharacter* savedHeroes[kMaxHeroes] = {};
    int savedHeroCount = 0;
    void SetUp() override {
        MissionTest::SetUp();
        for (int i = 0; i < kMaxHeroes; ++i) savedHeroes[i] = gHeroList[i];
        savedHeroCount = gHeroCount;
        for (CCharacter*& h : gHeroList) h = nullptr;
        gHeroCount = 0;
        events().clear();
        SWorldImports fake = worldImports();
        fake.raiseEvent = [](const char* e) { events().push_back(e); };
        fake.startSfxAt = [](void*, const char* sfx, const CVector&) {
            events().push_back(std::string("sfx:") + sfx);
            return 1;
        };
        setWorldImports(fake);
    }
    void TearDown() override {
        for (int i = 0; i < kMaxHeroes; ++i) gHeroList[i] = savedHeroes[i];
        gHeroCount = savedHeroCount;
        gSet->actorCount = 0;
        MissionTest::TearDown();
    }
    // The events raised since the last call, joined with ' ', and cleared.
    static std::string takeEvents() {
        std::string out;
        for (const std::string& e : events()) out += (out.empty() ? "" : " ") + e;
        events().clear();
        return out;
    }
    static void makeHero(CCharacter* c) {
        gHeroList[0] = c;
        gHeroCount = c ? 1 : 0;
    }
    // A mission of one actor of the class at the version, its block the base
    // keys and the extra lines, loaded; the actor as its class (null when it
    // is not). Fatal as the mission reader is on a block that does not read.
    template <class T>
    static T* loadOne(const std::string& className, int version, const std::vector<std::string>& extra,
                      std::vector<std::string> types = {}) {
        missiontest::Actor a;
        a.className = className;
        a.name = "it";
        a.extra = extra;
        missiontest::Text t;
        types.insert(types.begin(), className + " " + std::to_string(version));
        t.types = types;
        t.actors = {a};
        loadText(missiontest::missionText(t));
        const std::vector<CVorakActor*> all = actors();
        return all.size() == 1 ? static_cast<T*>(actorCast(all[0], T::registryEntry.nameHash)) : nullptr;
    }
    static bool setUp(CVorakActor& a) {
        char error[256] = "";
        CStrList cache;
        return a.setup(error, cache);
    }
};

}  // namespace objtest
