// The spawn trigger: its sequences by start rule (one spawn a frame, two in
// a type-3 exit frame), the rest after a sequence and the one it puts on
// linked triggers, the early end at an empty slot, the archived first rest,
// and the proximity sound's reach, volume and ducking.
#include "objects/spawn/spawntrigger.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "objects/imports/objectsimports.h"
#include "objects/spawn/spawn.h"
#include "sound/manager/sound.h"
#include "tests/objects/objects_fixture.h"
#include "tests/objects/spawn/spawn_crowd.h"
#include "world/scene/vorakset.h"

namespace {

// A frame time the timers sum exactly.
constexpr float kFrame = 1.0f / 32.0f;

struct Heard {
    std::vector<int> started;  // channels
    std::set<int> playing;
    float volume = -1;
};
Heard& heard() {
    static Heard h;
    return h;
}

class SpawnTriggerTest : public objtest::ObjectsTest {
protected:
    ScopedImports<SObjectsImports, objectsImports, setObjectsImports> objects;
    objtest::Walker hero;
    objtest::SpawnCrowd crowd;
    CSpawn (&points)[4] = crowd.points;
    CSpawnTrigger trigger, linked;
    void SetUp() override {
        ObjectsTest::SetUp();
        heard() = Heard();
        SWorldImports w = worldImports();
        objtest::SpawnCrowd::enableByWord(w);
        w.isSfxActive = [](int h) { return heard().playing.count(h) != 0; };
        w.killSfx = [](int h) { heard().playing.erase(h); };
        setWorldImports(w);
        SObjectsImports o = objectsImports();
        o.startSfxOnChannel = [](void*, int channel, const char*) {
            heard().started.push_back(channel);
            heard().playing.insert(int(heard().started.size()));
            return int(heard().started.size());
        };
        o.setSfxVolume = [](int, float v) { heard().volume = v; };
        setObjectsImports(o);
        objtest::place(hero, CVector(0, 0, 0));
        makeHero(&hero);
        crowd.enlist();
        for (int i = 0; i < 4; ++i) trigger.spawnEmitter[i] = &points[i];
        trigger.spawnTrigger[0] = &linked;
        ASSERT_TRUE(setUp(trigger));
        gSound->ambientAttenuation = 0;
    }
    void TearDown() override {
        gSet->nearCharacterCount = 0;
        gSound->ambientAttenuation = 0;
        crowd.dismiss();
        ObjectsTest::TearDown();
    }
    // One frame: the scene's fresh active list, the trigger's step; the
    // creatures placed in it.
    int frame() {
        gSet->nearCharacterCount = 1;
        trigger.process(kFrame);
        return gSet->nearCharacterCount - 1;
    }
    std::vector<int> frames(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(frame());
        return out;
    }
    void heroAt(float x) { objtest::place(hero, CVector(x, 0, 0)); }
};

TEST_F(SpawnTriggerTest, InsideItSpawnsOnFourFramesThenRestsThirtySecondsFromTheFourth) {
    EXPECT_EQ(frames(6), (std::vector<int>{1, 1, 1, 1, 0, 0}));
    EXPECT_FLOAT_EQ(linked.delayTimer, 30.0f) << "the linked trigger is held back at the start";
    // 30 s after the fourth spawn: 960 frames from it, two gone above.
    int early = 0;
    for (int i = 0; i < 960 - 3; ++i) early += frame();
    EXPECT_EQ(early, 0);
    EXPECT_EQ(frames(2), (std::vector<int>{1, 1}));
}

TEST_F(SpawnTriggerTest, TheRulesStartOnEntryOnExitAndASequenceRunsOnWhenTheHeroLeaves) {
    // Type 0: the hero leaves after the first spawn; the sequence ends.
    EXPECT_EQ(frame(), 1);
    heroAt(20);
    EXPECT_EQ(frames(5), (std::vector<int>{1, 1, 1, 0, 0}));

    // Type 2 starts only on the frame he enters.
    CSpawnTrigger entry;
    entry.triggerType = 2;
    entry.maxDelayTimer = 0;
    entry.spawnEmitter[0] = &points[0];
    ASSERT_TRUE(setUp(entry));
    heroAt(0);
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) {
        gSet->nearCharacterCount = 1;
        entry.process(kFrame);
        got.push_back(gSet->nearCharacterCount - 1);
    }
    EXPECT_EQ(got, (std::vector<int>{1, 0, 0, 0}));

    // Type 3: two in the exit frame, two in the next.
    trigger.triggerType = 3;
    trigger.delayTimer = 0;
    trigger.spawnIndex = -1;
    EXPECT_EQ(frames(2), (std::vector<int>{0, 0})) << "inside: nothing";
    heroAt(20);
    EXPECT_EQ(frames(4), (std::vector<int>{2, 2, 0, 0}));
}

TEST_F(SpawnTriggerTest, AnEmptySecondSlotEndsTheSequenceAfterOneSpawn) {
    trigger.spawnEmitter[1] = nullptr;
    EXPECT_EQ(frames(4), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(trigger.spawnIndex, -1);
}

TEST_F(SpawnTriggerTest, AnArchivedFirstRestOfTenSecondsHoldsItBack) {
    // Loading a mission frees the one before: the crowd steps out meanwhile.
    crowd.dismiss();
    CSpawnTrigger* read = loadOne<CSpawnTrigger>(
        "CSpawnTrigger", 3,
        {"0\t\t// triggerState", "5,9,5\t\t// triggerSize", "0\t\t// triggerType", "99999.9\t\t// testRadius",
         "90\t\t// mustFaceAngle", "1\t\t// mustFace", "10\t\t// delayTimer", "30\t\t// maxDelayTimer",
         "\"(none)\"\t\t// spawnEmitter1", "\"(none)\"\t\t// spawnEmitter2", "\"(none)\"\t\t// spawnEmitter3",
         "\"(none)\"\t\t// spawnEmitter4", "\"(none)\"\t\t// spawnTrigger1", "\"(none)\"\t\t// spawnTrigger2",
         "\"(none)\"\t\t// spawnTrigger3", "\"(none)\"\t\t// spawnTrigger4", "\"\"\t\t// wavName"});
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(read->delayTimer, 10.0f);
    trigger.delayTimer = read->delayTimer;
    for (objtest::Walker& c : crowd.creatures) c.addToEndOfList(&gSit->actorList);
    makeHero(&hero);
    int early = 0;
    for (int i = 0; i < 319; ++i) early += frame();
    EXPECT_EQ(early, 0);
    EXPECT_EQ(frame(), 1) << "the 320th frame, 10 s on";
}

TEST_F(SpawnTriggerTest, TheProximitySoundReaches45UnitsInThePlayPlaneAndDucksTheAmbience) {
    snprintf(trigger.wavName, sizeof trigger.wavName, "hum.wav");
    trigger.delayTimer = 1000;  // nothing spawns meanwhile
    // 46 units away in x and y: silent, whatever z.
    objtest::place(hero, CVector(30, 34.525f, 0));
    frame();
    EXPECT_TRUE(heard().started.empty());
    EXPECT_FLOAT_EQ(gSound->ambientAttenuation, 0.0f);
    // Far away in z only: full volume and fully ducked, on channel 0.
    objtest::place(hero, CVector(0, 0, 300));
    frame();
    EXPECT_EQ(heard().started, (std::vector<int>{0}));
    EXPECT_FLOAT_EQ(heard().volume, 4.0f);
    EXPECT_FLOAT_EQ(gSound->ambientAttenuation, 1.0f);
    // Moving out of reach stops it.
    objtest::place(hero, CVector(46, 0, 0));
    frame();
    EXPECT_TRUE(heard().playing.empty());
}

TEST_F(SpawnTriggerTest, ReferencesToOtherClassesAndRemovedActorsAreDropped) {
    CSpawnTrigger t;
    objtest::Prop prop;
    t.spawnEmitter[0] = reinterpret_cast<CSpawn*>(&prop);
    t.spawnEmitter[1] = &points[1];
    t.spawnTrigger[0] = reinterpret_cast<CSpawnTrigger*>(&points[2]);
    t.spawnTrigger[1] = &linked;
    ASSERT_TRUE(setUp(t));
    EXPECT_EQ(t.spawnEmitter[0], nullptr);
    EXPECT_EQ(t.spawnTrigger[0], nullptr);
    t.aboutToRemoveActor(&points[1]);
    t.aboutToRemoveActor(&linked);
    EXPECT_EQ(t.spawnEmitter[1], nullptr);
    EXPECT_EQ(t.spawnTrigger[1], nullptr);
}

}  // namespace
