// The spawn point: which creatures it recycles (by class, the disabled one
// first, none without a hero), the full active-character list, and the
// creature placed at the point and counted at once.
#include "objects/spawn/spawn.h"

#include <gtest/gtest.h>

#include <cmath>

#include "enemies/beast/beast.h"
#include "enemies/crab/crab.h"
#include "tests/objects/objects_fixture.h"
#include "tests/objects/spawn/spawn_crowd.h"
#include "world/scene/vorakset.h"

namespace {

// Gives each test a hero at the origin and a point at (10, 2, 4) turned by 1.5, values that a
// spawned creature's place and heading are compared with.
class SpawnTest : public objtest::ObjectsTest {
protected:
    objtest::Walker hero;
    CSpawn point;
    void SetUp() override {
        ObjectsTest::SetUp();
        // The current imports are copied, changed in one entry and put back whole, so the other
        // calls stay as the base fixture left them.
        SWorldImports w = worldImports();
        objtest::SpawnCrowd::enableByWord(w);
        setWorldImports(w);
        objtest::place(hero, CVector(0, 0, 0));
        makeHero(&hero);
        // The hero takes entry 0 of the near list, so the first creature spawned lands in entry 1
        // and brings the count to 2.
        gSet->nearCharacterCount = 1;
        gSet->nearCharacterList[0] = {&hero, 0.0f};
        objtest::place(point, CVector(10, 2, 4), 1.5f);
        point.location.index = 3;
    }
    void TearDown() override {
        // Entry 0 points at this fixture's hero, so the list is emptied before he goes.
        gSet->nearCharacterCount = 0;
        ObjectsTest::TearDown();
    }
    // Puts the creature in the mission's list, disabled or enabled, at x.
    static void enlist(CCharacter& c, bool enabled, float x, int spawnType) {
        objtest::place(c, CVector(x, 0, 0));
        c.enableWord = enabled ? kActorEnabled : kActorDisabled;
        c.spawnType = spawnType;
        c.addToEndOfList(&gSit->actorList);
    }
    // The type has to be written before set-up, which turns it into the class name that the point
    // looks for.
    bool setUpAs(int type) {
        point.enemySpawnType = type;
        return setUp(point);
    }
};

TEST_F(SpawnTest, TheDisabledCreatureIsPlacedAtThePointFacingItAndCountedAtOnce) {
    CBeast far, waiting;
    enlist(far, true, 500, 1);
    // This one is disabled and only 5 units from the hero, while the other is enabled and 500
    // away; being disabled decides, not distance.
    enlist(waiting, false, 5, 2);
    ASSERT_TRUE(setUpAs(0));
    ASSERT_TRUE(point.spawnNewEnemy());
    EXPECT_EQ(waiting.enableWord, kActorEnabled) << "the disabled one comes first, however near";
    EXPECT_EQ(far.location.pos(), CVector(500, 0, 0));
    EXPECT_EQ(waiting.location.pos(), CVector(10, 2, 4));
    EXPECT_FLOAT_EQ(waiting.orient.y, 1.5f);
    EXPECT_EQ(gSet->nearCharacterCount, 2);
    EXPECT_EQ(gSet->nearCharacterList[1].character, &waiting);
    EXPECT_EQ(waiting.spawnType, 1) << "spawned once, it is an ordinary creature again";
}

// Where a type admits both species, only one comes per call. For type 0 the crab, enlisted first,
// is enabled and the beast stays disabled; for type 4 the crab is passed over and the beast comes.
TEST_F(SpawnTest, TheTypeChoosesTheSpeciesAnyForTypes0And3NoneForTheUnknownNames) {
    struct Case {
        int type;
        bool beast, crab;  // which of a disabled beast and crab may come
    } cases[] = {{0, true, true}, {3, true, true}, {13, true, true}, {4, true, false},
                 {5, false, true}, {1, false, false}, {2, false, false}, {7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CBeast beast;
        CCrab crab;
        enlist(crab, false, 200, 2);
        enlist(beast, false, 300, 2);
        // Set-up succeeds even for types 1, 2 and 7, which match neither creature; it is the spawn
        // that then returns false.
        ASSERT_TRUE(setUpAs(c.type));
        const bool placed = point.spawnNewEnemy();
        EXPECT_EQ(placed, c.beast || c.crab);
        // The mission walks its list in order: the crab is met first.
        EXPECT_EQ(crab.enableWord == kActorEnabled, c.crab);
        EXPECT_EQ(beast.enableWord == kActorEnabled, c.beast && !c.crab);
        // Each round starts afresh: the count drops back to the hero alone, the creatures leave
        // the list before they go out of scope, and the class name is reset so that no round
        // inherits the last one's choice.
        gSet->nearCharacterCount = 1;
        crab.removeFromList();
        beast.removeFromList();
        snprintf(point.spawnClassName, sizeof point.spawnClassName, "CCharacter");
    }
}

TEST_F(SpawnTest, NothingWhenTheListIsFullOrThereIsNoHero) {
    CBeast a, b;
    enlist(a, false, 200, 2);
    enlist(b, false, 300, 2);
    ASSERT_TRUE(setUpAs(4));
    // One place left: two spawns of one frame, the second refused.
    gSet->nearCharacterCount = kMaxNearCharacters - 1;
    // This spawn brings the count from one below the limit to the limit itself, so the next call
    // is refused although b is still disabled and of the right class.
    EXPECT_TRUE(point.spawnNewEnemy());
    EXPECT_FALSE(point.spawnNewEnemy());
    EXPECT_EQ(b.enableWord, kActorDisabled) << "a full list does not ask the mission";
    EXPECT_EQ(gSet->nearCharacterCount, kMaxNearCharacters);

    // With room in the list again and b still waiting, only the missing hero can account for the
    // refusal.
    gSet->nearCharacterCount = 1;
    makeHero(nullptr);
    EXPECT_FALSE(point.spawnNewEnemy());
    EXPECT_EQ(b.enableWord, kActorDisabled);
}

TEST_F(SpawnTest, TheArchiveKeepsTheTypeAndSetUpOnlyDrawsInTheDebugView) {
    CSpawn* read = loadOne<CSpawn>("CSpawn", 1, {"11\t\t// enemySpawnType"});
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->enemySpawnType, 11);
    ASSERT_TRUE(setUp(*read));
    // The archive stores just the number; the class name is derived from it in set-up, here 11
    // giving CSpider.
    EXPECT_STREQ(read->spawnClassName, "CSpider");
    EXPECT_EQ(read->renderOpaque, 0);
    EXPECT_EQ(read->renderTransparentFlag, 0);
    EXPECT_EQ(read->neverProcess, 1);
    EXPECT_FLOAT_EQ(read->boundingBox.max.y, 1.1f);
}

}  // namespace
