// The actor type registry: the name hash, lookups, creation by class name,
// casts and class expressions.
#include <gtest/gtest.h>

#include <string>

#include "tests/world/actor/test_actors.h"
#include "world/actor/actortype.h"

namespace {

// Covers the way from a class name to a type: a name is hashed, the hash finds the registry entry,
// and the entry creates actors and leads through its parent links to the root. Casts and class
// expressions use the same hashes and links to decide what an actor is. The registry and the file
// versions are static and shared by the tests in the process. The tests that add types therefore
// do so in a child process, and the one that changes versions sets values again at its end.
TEST(ActorNameHash, FoldsCaseAndSkipsEverythingButLettersAndDigits) {
    struct Case {
        const char* name;
        unsigned hash;
    };
    const Case cases[] = {
        {"abc", 0xE2DE7193u}, {"ABC", 0xE2DE7193u}, {"a-b c", 0xE2DE7193u},
        {"a", 12714081u},     {"A", 12714081u},     {"", 0u},
        {"-_ .", 0u},
    };
    for (const Case& c : cases) EXPECT_EQ(unsigned(actorNameHash(c.name)), c.hash) << c.name;
    // The position of a letter counts, so names made of the same letters stay apart.
    EXPECT_NE(actorNameHash("ab"), actorNameHash("ba"));
    // The end of input is hashed as -1; other punctuation leaves the hash alone.
    EXPECT_EQ(hashChar(5, '-'), 5);
    // The value wraps below zero to 0xFFFDFFFF; both sides are compared as unsigned.
    EXPECT_EQ(unsigned(hashChar(0, -1)), 0u - 0x20001u);
}

TEST(ActorTypeRegistry, FindsClassesByFoldedNameAndRegistersTheRoot) {
    // The underscore is skipped and case is folded, so this spelling hashes like TestDoor.
    EXPECT_EQ(findActorTypeByClassName("test_door"), &TestDoor::registryEntry);
    EXPECT_EQ(findActorTypeByClassName("TESTDOOR"), &TestDoor::registryEntry);
    EXPECT_EQ(findActorTypeByClassName("NoSuchClass"), nullptr);
    CActorType* root = findActorTypeByClassName("CVorakActor");
    ASSERT_EQ(root, &CVorakActor::registryEntry);
    EXPECT_EQ(root->parent, nullptr);
    // Without a create function a type counts as abstract, and asking for an instance of it is
    // fatal.
    EXPECT_EQ(root->createFunc, nullptr);
    EXPECT_EQ(root->currentFileVersion, 14);
    EXPECT_EQ(root->instanceSize, 0);
    EXPECT_EQ(TestHero::registryEntry.parent, &TestCharacter::registryEntry);
    EXPECT_EQ(TestHero::registryEntry.instanceSize, int(sizeof(TestHero)));
    EXPECT_EQ(CVorakActor::kludgeDelux, 1);
}

TEST(ActorTypeRegistry, AClassNothingRefersToIsRegistered) {
    // The class is reached by its name string alone. Mentioning the type itself here would be a
    // reference to it and defeat the test.
    const CActorType* probe = findActorTypeByClassName("TestLinkProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->parent, &CVorakActor::registryEntry);
    CVorakActor* actor = createActorOfType("TestLinkProbe");
    ASSERT_NE(actor, nullptr);
    EXPECT_STREQ(actor->getClassName(), "TestLinkProbe");
    deleteActor(actor);
}

TEST(ActorTypeRegistry, GoOriginalFileVersionsSetsEveryVersionToOne) {
    // The versions are static members, so a value left at 1 would carry over into later tests of
    // the same process.
    const int savedRoot = CVorakActor::fileVersion, savedDoor = TestDoor::fileVersion;
    CVorakActor::goOriginalFileVersions();
    EXPECT_EQ(CVorakActor::fileVersion, 1);
    EXPECT_EQ(TestDoor::fileVersion, 1);
    EXPECT_EQ(TestHero::fileVersion, 1);
    CVorakActor::fileVersion = savedRoot;
    TestDoor::fileVersion = savedDoor;
    TestHero::fileVersion = 2;
}

TEST(ActorTypeRegistryDeath, CreationOfUnknownAndAbstractClassesIsFatal) {
    EXPECT_EXIT(createActorOfType("CNoSuchThing"), testing::ExitedWithCode(10),
                "Can't create actor of unknown class type: CNoSuchThing");
    EXPECT_EXIT(createActorOfType("TestCharacter"), testing::ExitedWithCode(10),
                "Can't create instance of abstract type TestCharacter");
    EXPECT_EXIT(createActorOfType("CVorakActor"), testing::ExitedWithCode(10),
                "Can't create instance of abstract type CVorakActor");
}

// Stands for a create function whose allocation failed; the null result must be caught by
// createActorOfType and not handed to its caller.
CVorakActor* noMemory() { return nullptr; }

// The type is constructed inside the death test's statement, so it registers in the child process
// and the parent's registry never holds it.
TEST(ActorTypeRegistryDeath, ACreateFunctionOutOfMemoryIsFatal) {
    EXPECT_EXIT(
        {
            static int version = 1;
            static CActorType starved("TestStarved", noMemory, &version, 1, &CVorakActor::registryEntry, 8);
            createActorOfType("TestStarved");
        },
        testing::ExitedWithCode(10), "Not enough memory to create TestStarved");
}

TEST(ActorTypeRegistryDeath, The201stTypeIsFatal) {
    EXPECT_EXIT(
        {
            static int version = 1;
            static char names[kMaxActorTypes + 1][24];
            const int before = actorTypeCount;
            for (int i = before; i < kMaxActorTypes; ++i) {
                // Every filler type has a buffer of its own, so writing the next name leaves the
                // earlier ones intact and the hashes differ.
                snprintf(names[i], sizeof names[i], "Filler%d", i);
                // The constructor does the registering, so the loop brings the count from its
                // present value exactly to the limit. Exit code 3 below differs from the expected
                // 10, so a miscount cannot pass as the fatal error.
                new CActorType(names[i], nullptr, &version, 1, &CVorakActor::registryEntry, 0);
            }
            if (actorTypeCount != kMaxActorTypes) _exit(3);  // the 200th still registers
            new CActorType("OneTooMany", nullptr, &version, 1, &CVorakActor::registryEntry, 0);
        },
        testing::ExitedWithCode(10), "Too many actor types!");
}

TEST(ActorCast, WalksUpTheHierarchyOnly) {
    TestHero hero;
    TestDoor door;
    const int character = TestCharacter::registryEntry.nameHash;
    EXPECT_EQ(actorCast(&hero, character), &hero);
    // The walk goes from TestHero through TestCharacter to the root, and any type met on the way
    // is a match.
    EXPECT_EQ(actorCast(&hero, CVorakActor::registryEntry.nameHash), &hero);
    EXPECT_EQ(actorCast(&door, character), nullptr);
    EXPECT_EQ(actorCast(nullptr, character), nullptr);
    TestCharacter* asCharacter = &hero;
    // The actor's real type decides, not the pointer's: a TestCharacter pointer to a hero can be
    // cast down to TestHero.
    EXPECT_EQ(actorCast(asCharacter, TestHero::registryEntry.nameHash), &hero);
    EXPECT_TRUE(door.isOfTypeHash(actorNameHash("test door")));
    EXPECT_FALSE(door.isOfTypeHash(TestSwitch::registryEntry.nameHash));
}

TEST(ClassExpression, EvaluatesLeftToRightWithNegationGroupsAndSyntaxErrors) {
    TestDoor door;
    TestSwitch sw;
    TestHero hero;
    struct Case {
        const char* expression;
        int door, sw, hero;  // value for each actor
    };
    // The results are 1 for a match, 0 for none and -1 for a syntax error. Two names side by side
    // are joined as by |, and doubled operators act like single ones. For the door, "TestDoor |
    // TestSwitch & TestHero" runs as (1 | 0) & 0 = 0, where the usual precedence would give 1.
    const Case cases[] = {
        {"TestDoor", 1, 0, 0},
        {"testdoor", 1, 0, 0},
        {"TestDoor|TestSwitch", 1, 1, 0},
        {"TestDoor || TestSwitch", 1, 1, 0},
        {"TestDoor TestSwitch", 1, 1, 0},
        {"TestCharacter & !TestHero", 0, 0, 0},
        {"TestCharacter && !TestDoor", 0, 0, 1},
        {"CVorakActor & !TestCharacter", 1, 1, 0},
        {"!TestDoor", 0, 1, 1},
        {"!!TestDoor", 1, 0, 0},
        {"(TestDoor | TestSwitch) & !TestSwitch", 1, 0, 0},
        // No precedence: (door | switch) & hero.
        {"TestDoor | TestSwitch & TestHero", 0, 0, 0},
        {"TestHero | TestDoor & TestCharacter", 0, 0, 1},
        {"", 0, 0, 0},
        {"   ", 0, 0, 0},
        {"TestDoor) | TestSwitch", 1, 0, 0},  // a stray ')' ends the expression
        {"(TestDoor", -1, -1, -1},
        {"TestDoor &", -1, -1, -1},
        {"TestDoor & #x", -1, -1, -1},
        {"!", -1, -1, -1},
        {"((TestDoor)", -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evaluateClassExpression(door.getActorType(), c.expression), c.door) << c.expression;
        EXPECT_EQ(evaluateClassExpression(sw.getActorType(), c.expression), c.sw) << c.expression;
        EXPECT_EQ(evaluateClassExpression(hero.getActorType(), c.expression), c.hero) << c.expression;
        // isOfType must compare with 1: the -1 of a syntax error is non-zero and would pass a
        // plain truth test as a match.
        EXPECT_EQ(door.isOfType(c.expression), c.door == 1) << c.expression;
    }
    EXPECT_FALSE(door.isOfType(nullptr));
}

}  // namespace
