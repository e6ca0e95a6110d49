// Conditions: the grammar (left to right, '!', parentheses, the errors), cmp
// with its spacing rules, the meta-functions over actors, positions and the
// game's state, the absent-actor cases, and over-long names and arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/events/conditions.h"
#include "runtime/base/frametime.h"
#include "tests/game/events/event_fixture.h"

namespace {

using eventtest::EventTest;

// A condition, its value (0 or 1) or -1 with the error text.
struct ConditionCase {
    const char* condition;
    int value;
    const char* error;
};

// gtest prints a case through this operator; without it a report would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const ConditionCase& c) { return os << '"' << c.condition << '"'; }

// With only the event "a" current and the counter kills at 5.
class GrammarTable : public EventTest, public testing::WithParamInterface<ConditionCase> {
protected:
    // The base SetUp() has to run first, because its ev.reset() would throw away the event and the
    // counter set here.
    void SetUp() override {
        EventTest::SetUp();
        ev.raiseEvent("a");
        // A raised event does not answer to conditions yet; process() makes it current, and with
        // no further step it stays so for the test.
        ev.process();
        ev.setCounter("kills", 5);
    }
};

// An error is any negative number, with its text left in syntaxErrorBuf. For an error row the text
// decides; for the other rows the error column is not looked at.
TEST_P(GrammarTable, ValueOrError) {
    const ConditionCase& c = GetParam();
    const int value = ev.parseEntireExpression(c.condition);
    if (c.value >= 0) {
        EXPECT_EQ(value, c.value) << syntaxErrorBuf;
    } else {
        EXPECT_LT(value, 0);
        EXPECT_STREQ(syntaxErrorBuf, c.error);
    }
}

// Operators have equal rank and run left to right: with a = 1 and b = c = 0, "a | b & c" is (1 |
// 0) & 0 = 0, while "a | (b & c)" is 1. '!' takes just the operand after it, so "!a & b" is 0 & 0
// = 0, where "!(a & b)" gives 1. Names match in either case, a counter that was not set reads 0,
// and cmp needs spaces around its operator, so "kills>=5" is an error.
const ConditionCase kGrammarCases[] = {
    {"a", 1, ""},
    {"A", 1, ""},
    {" .a ", 1, ""},
    {"b", 0, ""},
    {"TRUE & b", 0, ""},
    {"true & a", 1, ""},
    {"!none", 1, ""},
    {"a | b & c", 0, ""},
    {"a | (b & c)", 1, ""},
    {"a&&b", 0, ""},
    {"a & b", 0, ""},
    {"a&b", 0, ""},
    {"a && a", 1, ""},
    {"b||a", 1, ""},
    {"!a & b", 0, ""},
    {"!b & a", 1, ""},
    {"!(a & b)", 1, ""},
    {"((a))", 1, ""},
    {"a b", -1, "Syntax error"},
    {"a)", -1, "Syntax error"},
    {"a & +", -1, "Syntax error"},
    {"(a", -1, "Matching ')' is missing"},
    {"a &", -1, "Unexpected end of string"},
    {"", -1, "Unexpected end of string"},
    {"!", -1, "Unexpected end of string"},
    {"nope(1)", -1, "Invalid meta-function"},
    {"cmp(kills >= 5)", 1, ""},
    {"cmp( kills > 5 )", 0, ""},
    {"CMP(Kills == 5)", 1, ""},
    {"cmp(kills != 5)", 0, ""},
    {"cmp(kills < 6) & a", 1, ""},
    {"cmp(kills <= 4)", 0, ""},
    {"cmp(missing == 0)", 1, ""},
    {"cmp(7 > kills)", 1, ""},
    {"cmp(-3 < missing)", 1, ""},
    {"cmp(kills>=5)", -1, "Error parsing cmp parameters."},
    {"cmp(kills >= 5", -1, "Error parsing cmp parameters."},
    {"cmp(kills => 5)", -1, "Invalid relational operator in cmp statement"},
    {"cmp(kills = 5)", -1, "Invalid relational operator in cmp statement"},
};

INSTANTIATE_TEST_SUITE_P(Conditions, GrammarTable, testing::ValuesIn(kGrammarCases));

using Conditions = EventTest;

// isActive() folds the negative error result into 0 and writes the text to the debug output, so
// the value alone does not tell a bad condition from a false one. An empty condition is quietly 0
// here, although parseEntireExpression("") is an error.
TEST_F(Conditions, IsActiveAnswersFalseOnAnErrorAndSaysWhy) {
    // x is true, so the 0 for "x y" below has to come from the error and not from the first name.
    ev.setPersistentEvent("x", 1);
    EXPECT_EQ(ev.isActive(nullptr), 0);
    EXPECT_EQ(ev.isActive(""), 0);
    EXPECT_EQ(ev.isActive("NONE"), 0);
    EXPECT_EQ(ev.isActive("True"), 1);
    std::string out = debugOutputOf([&] { EXPECT_EQ(ev.isActive("x y"), 0); });
    EXPECT_EQ(out, "Syntax error\n");
    // A plain actor name that matches nothing is an error, whereas an unbound @ variable counts as
    // an absent actor and gets a normal answer.
    out = debugOutputOf([&] { EXPECT_EQ(ev.isActive("isTalking(ghost)"), 0); });
    EXPECT_EQ(out, "Actor \"ghost\" does not exist.\n");
}

TEST_F(Conditions, TheSyntaxCheckReturnsTheErrorText) {
    EXPECT_EQ(ev.syntaxCheckCondition(""), nullptr);
    EXPECT_EQ(ev.syntaxCheckCondition("a & isDead(@nobody)"), nullptr);
    const char* error = ev.syntaxCheckCondition("a b");
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "Syntax error");
    EXPECT_EQ(syntaxCheckMode, 0);
}

// A name of 63 characters is still read and, being no known event, gives 0; 70 characters are an
// error. The loop then puts 150 characters into one argument of each form and asks for an error
// with some text, whichever it is.
TEST_F(Conditions, OverLongNamesAndArgumentsAreRefused) {
    const std::string name(70, 'n');
    EXPECT_LT(ev.parseEntireExpression(name.c_str()), 0);
    EXPECT_NE(std::string(syntaxErrorBuf).find("is too long, (max 63 chars)"), std::string::npos) << syntaxErrorBuf;
    EXPECT_EQ(ev.parseEntireExpression(std::string(63, 'n').c_str()), 0);
    const std::string arg(150, 'q');
    const char* const forms[] = {"exists(%s)", "isTalking( %s )", "isDead(%s, dead)", "isFacing(%s, x)",
                                 "isInRange(%s, {0,0,0}, 1)", "cmp(%s >= 1)", "testActorBool(%s, invulnerableFlag)",
                                 "isOfType(%s, CCharacter)", "isDead(@x, %s)"};
    for (const char* form : forms) {
        char text[400];
        snprintf(text, sizeof text, form, arg.c_str());
        EXPECT_LT(ev.parseEntireExpression(text), 0) << text;
        EXPECT_NE(syntaxErrorBuf[0], 0) << text;
    }
}

// The timer is active from the moment it is set. Each step takes 0.25 off 1.0, leaving 0.75, 0.5,
// 0.25 and 0, so the loop counts 4 frames. Quarters are exact in binary floating point, so
// rounding adds no fifth.
TEST_F(Conditions, TimersAreTrueWhileTheyRun) {
    frameSeconds = videoDeltaT = 0.25f;
    ev.setTimerEvent("fuse", 1.0f);
    int frames = 0;
    while (ev.isActive("fuse") && frames < 10) {
        ev.process();
        ++frames;
    }
    EXPECT_EQ(frames, 4);
}

// Evaluating isLightOn stops the game; checking it reports the same text as
// an error.
TEST_F(Conditions, IsLightOnIsFatalAndFailsTheCheck) {
    EXPECT_STREQ(ev.syntaxCheckCondition("a | isLightOn(lamp)"), "isLightOn - This code was whacked");
    // EXPECT_EXIT runs the statement in a child process, so the exit with code 10 ends the child
    // and the test run goes on.
    EXPECT_EXIT(ev.isActive("a | isLightOn(lamp)"), testing::ExitedWithCode(10), "isLightOn - This code was whacked");
}

// --- actors ---------------------------------------------------------------------------

// A character @c, a prop @p and a glass @g in the scene.
class ActorConditions : public EventTest {
protected:
    // place() comes before setActorVariable(), because binding a variable to an actor without a
    // name is fatal. The character stands 10 away from the origin, as 6*6 + 8*8 = 100, and the
    // range test relies on that distance.
    void SetUp() override {
        EventTest::SetUp();
        place(character, "grunt", CVector(6, 0, 8));
        place(prop, "crate");
        place(glass, "pane");
        ev.setActorVariable("@c", &character);
        ev.setActorVariable("@p", &prop);
        ev.setActorVariable("@g", &glass);
    }
    int value(const char* condition) {
        const int v = ev.parseEntireExpression(condition);
        return v < 0 ? -1 : v;
    }
    EvCharacter character;
    EvProp prop;
    EvGlass glass;
};

// An unknown plain name gives 0 here, where isTalking(ghost) is an error. "$" stands for the hero:
// being placed in the scene is not enough, the answer turns to 1 once makeHero() has entered it in
// gHeroList.
TEST_F(ActorConditions, ExistsNeverFails) {
    EvHero hero;
    place(hero, "hero");
    EXPECT_EQ(value("exists(unknown)"), 0);
    EXPECT_EQ(value("exists(@unbound)"), 0);
    EXPECT_EQ(value("exists( @c )"), 1);
    EXPECT_EQ(value("exists($)"), 0);
    makeHero(hero);
    EXPECT_EQ(value("exists($)"), 1);
}

// The state of the character, the kind word and the answer of isDead.
struct DeadCase {
    const char* who;  // "absent", "alive", "dying", "dead", "disabled"
    const char* kind;  // "" for the default
    int value;
};

class IsDeadTable : public ActorConditions, public testing::WithParamInterface<DeadCase> {};

TEST_P(IsDeadTable, KindsOfDeath) {
    const DeadCase& c = GetParam();
    const std::string who = c.who;
    // 1 is dying, 2 is dead and 0 is alive. A disabled character keeps 0 here, but its
    // getDeadState() then reports 2, so the rows also show that isDead tells disabled from dead.
    character.deadState = who == "dying" ? 1 : who == "dead" ? 2 : 0;
    if (who == "disabled") character.enableWord = kActorDisabled;
    const std::string subject = who == "absent" ? "@unbound" : "@c";
    const std::string condition =
        "isDead(" + subject + (c.kind[0] ? std::string(", ") + c.kind : std::string()) + ")";
    EXPECT_EQ(value(condition.c_str()), c.value) << condition << " " << who << " " << syntaxErrorBuf;
    // Asking the question must leave the enable word as the row set it.
    EXPECT_EQ(character.enableWord, who == "disabled" ? kActorDisabled : kActorEnabled);
}

// A disabled character answers like an absent one for the kinds they share: deadOrNonExist and
// notAlive hold, while the default, dying and existsAndNotAlive do not. The default means fully
// dead, so it is 0 for a dying character; notAlive and existsAndNotAlive accept dying and dead
// alike.
const DeadCase kDeadCases[] = {
    {"absent", "", 0},           {"absent", "deadOrNonExist", 1},  {"absent", "dead", 0},
    {"absent", "dying", 0},      {"absent", "notAlive", 1},         {"absent", "existsAndNotAlive", 0},
    {"alive", "", 0},            {"alive", "deadOrNonExist", 0},    {"alive", "dying", 0},
    {"alive", "notAlive", 0},    {"alive", "existsAndNotAlive", 0}, {"dying", "", 0},
    {"dying", "DYING", 1},       {"dying", "notAlive", 1},          {"dying", "existsAndNotAlive", 1},
    {"dying", "deadOrNonExist", 0}, {"dead", "", 1},                {"dead", "deadOrNonExist", 1},
    {"dead", "dying", 0},        {"dead", "notAlive", 1},           {"dead", "existsAndNotAlive", 1},
    {"disabled", "", 0},         {"disabled", "deadOrNonExist", 1}, {"disabled", "notAlive", 1},
    {"disabled", "existsAndNotAlive", 0}, {"disabled", "dying", 0},
};

INSTANTIATE_TEST_SUITE_P(Conditions, IsDeadTable, testing::ValuesIn(kDeadCases));

TEST_F(ActorConditions, IsDeadErrorsAndAbsentActors) {
    EXPECT_EQ(value("isDead(@c, undead)"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Invalid isDead type");
    EXPECT_EQ(value("isDead(@c"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing isDead parameters - missing closing paren.");
    EXPECT_EQ(value("isDead()"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing isDead parameters.");
    EXPECT_EQ(value("isDead(@c, )"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing isDead type parameter");
    // "$" without a hero, and a variable bound to an actor of another class, are absent.
    EXPECT_EQ(value("isDead($, notAlive) & isDead(@p, notAlive) & !isDead(@p)"), 1);
}

TEST_F(ActorConditions, APlainNameOfTheWrongClassIsAnError) {
    EvHero hero;
    place(hero, "hero");
    // A hero must exist for this error: without one "$" is merely absent, which makes a false
    // answer.
    makeHero(hero);
    EXPECT_EQ(value("isBroken($)"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Actor \"$\" is of type EvHero, this command requires an actor of type CGlass.");
    EXPECT_EQ(value("isTalking( )"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing isTalking parameters.");
    EXPECT_EQ(value("testActorBool( , invulnerableFlag)"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Must specify actor name");
}

// B (and C) around A, who stands at the origin facing +z unless turned.
struct FacingCase {
    CVector b;
    // In radians about the y axis, while the angle in the condition is in degrees.
    float headingOfA;
    const char* angle;  // "" for the default of 45 degrees
    int value;
};

class IsFacingTable : public EventTest, public testing::WithParamInterface<FacingCase> {};

TEST_P(IsFacingTable, WithinTheAngle) {
    const FacingCase& c = GetParam();
    EvProp a, b;
    place(a, "a");
    place(b, "b", c.b);
    a.orient = CVector(0, c.headingOfA, 0);
    // place() computed the matrix for the unturned actor, so it is computed again once orient has
    // changed.
    a.computeDirMat();
    ev.setActorVariable("@a", &a);
    ev.setActorVariable("@b", &b);
    const std::string condition = std::string("isFacing(@a, @b") + (c.angle[0] ? std::string(", ") + c.angle : "") + ")";
    EXPECT_EQ(ev.parseEntireExpression(condition.c_str()), c.value) << condition << syntaxErrorBuf;
}

const float kPi = 3.14159265f;
// The limit is inclusive: B at exactly 90 degrees passes "90" and fails "89". Height is ignored,
// so (0, 5, 10) passes with angle 0. Under the default of 45, (10, 0, 11) is about 42.3 degrees
// off and passes, while (11, 0, 10) is about 47.7 off and fails.
const FacingCase kFacingCases[] = {
    {CVector(0, 0, 10), 0, "0", 1},       {CVector(0, 5, 10), 0, "0", 1},    {CVector(10, 0, 11), 0, "", 1},
    {CVector(11, 0, 10), 0, "", 0},       {CVector(0, 0, -10), 0, "179", 0}, {CVector(0, 0, -10), 0, "180", 1},
    {CVector(0, 0, -10), kPi, "1", 1},    {CVector(-10, 0, 0), 0, "90", 1},  {CVector(-10, 0, 0), 0, "89", 0},
};

INSTANTIATE_TEST_SUITE_P(Conditions, IsFacingTable, testing::ValuesIn(kFacingCases));

// An angle of 180 takes in all directions, so the final 0 shows that an absent actor on either
// side makes the answer false.
TEST_F(ActorConditions, IsFacingChecksItsAngleAndIsFalseForAbsentActors) {
    EXPECT_EQ(value("isFacing(@c, @p, 200)"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "isFacing() angle must be in range 0..180.");
    EXPECT_EQ(value("isFacing(@c, @p, -1)"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "isFacing() angle must be in range 0..180.");
    EXPECT_EQ(value("isFacing(@c, @p"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing isFacing parameters.");
    EXPECT_EQ(value("isFacing(@unbound, @p, 180) | isFacing(@c, $, 180)"), 0);
}

// @c is 10 away from the origin and the limit itself is in range: 10 gives 1 and 9.99 gives 0.
// Equal points pass with a range of 0, and an absent actor fails even with 1000.
TEST_F(ActorConditions, IsInRangeTakesLiteralsAndActors) {
    EXPECT_EQ(value("isInRange({0,0,0}, @c, 10)"), 1);
    EXPECT_EQ(value("isInRange( @c , { 0, 0, 0 } , 9.99 )"), 0);
    EXPECT_EQ(value("isInRange( { 1, 2, 3 } , { 1, 2, 3 } , 0 )"), 1);
    EXPECT_EQ(value("isInRange(@unbound, {0,0,0}, 1000)"), 0);
    EXPECT_EQ(value("isInRange({0,0}, @c, 1)"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing vector location");
    EXPECT_EQ(value("isInRange(@c, @c)"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing isInRange parameters.");
}

TEST_F(ActorConditions, CharacterQuestions) {
    EvCharacter hunter;
    place(hunter, "hunter");
    gSet->characterList[0] = &character;
    gSet->characterList[1] = &hunter;
    gSet->characterCount = 2;
    EXPECT_EQ(value("isTalking(@c) | hasWeapons(@c) | reachedDest(@c) | isVictim(@c)"), 0);
    character.talking = character.weapons = character.arrived = true;
    hunter.victimInfo.victim = &character;
    EXPECT_EQ(value("isTalking(@c) & hasWeapons( @c ) & reachedDest(@c) & isVictim(@c)"), 1);
    // A hunter counts while it is neither hidden nor dying; its victimInfo points at the character
    // throughout.
    hunter.hidden = true;
    EXPECT_EQ(value("isVictim(@c)"), 0);
    hunter.hidden = false;
    hunter.deadState = 1;
    EXPECT_EQ(value("isVictim(@c)"), 0);
    EXPECT_EQ(value("isTalking(@p) | hasWeapons(@unbound) | reachedDest($)"), 0);
    EXPECT_EQ(value("hasWeapons(@c"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing hasWeapons parameters - missing closing paren.");
    EXPECT_EQ(value("hasWeapons()"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing hasWeapons parameters.");
}

TEST_F(ActorConditions, TestActorBoolReadsTheTruthWordOfItsClass) {
    EXPECT_EQ(value("testActorBool(@c, invulnerableFlag)"), 0);
    character.invulnerableFlag = 1;
    EXPECT_EQ(value("testActorBool( @c , INVULNERABLEFLAG )"), 1);
    EXPECT_EQ(value("testActorBool(@p, invulnerableFlag)"), 0);
    EXPECT_EQ(value("testActorBool(@c, godMode)"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "godMode is not a valid boolean actor variable name");
}

// isOfType also matches base classes: the character passes "CGlass|CVorakActor" through
// CVorakActor, and "!CCharacter" shuts it out. An absent actor gives 0 even for CVorakActor.
TEST_F(ActorConditions, ClassesGlassAndSunlight) {
    EXPECT_EQ(value("isOfType(@c, CCharacter) & isOfType(@c, CGlass|CVorakActor) & !isOfType(@c, !CCharacter)"), 1);
    EXPECT_EQ(value("isOfType(@unbound, CVorakActor)"), 0);
    EXPECT_EQ(value("isBroken(@g)"), 0);
    glass.shattered = 1;
    EXPECT_EQ(value("isBroken( @g )"), 1);
    EXPECT_EQ(value("isBroken(@c)"), 0);  // a variable of another class is absent
    EXPECT_EQ(value("isInSunlight(@c)"), 0);
    EvHero hero;
    place(hero, "hero");
    makeHero(hero);
    hero.inSunlight = 1;
    // The flag is set on the hero alone, yet @c answers 1 as well now.
    EXPECT_EQ(value("isInSunlight(@c) & isInSunlight($)"), 1);
    EXPECT_EQ(value("isInSunlight(@unbound)"), 0);
}

TEST_F(ActorConditions, RoomsSetsAndTheGamesSwitches) {
    EXPECT_EQ(value("isCurrentRoom(?Outside*)"), 1);  // no level: the view is outside all rooms
    EXPECT_EQ(value("isCurrentRoom(kitchen) | isInRoom(@c, *)"), 0);
    // Sets are compared without folder, extension or case, so this name matches both "castle" and
    // "world\castle.bst".
    snprintf(gSet->setFileName, sizeof gSet->setFileName, "%s", "models\\Castle.pst");
    EXPECT_EQ(value("isCurrentSet(castle) & isCurrentSet(world\\castle.bst)"), 1);
    EXPECT_EQ(value("isCurrentSet(dungeon)"), 0);
    EXPECT_EQ(value("isNudityEnabled( )"), 1);
    ourGame.nudityEnabled = 0;
    EXPECT_EQ(value("isNudityEnabled()"), 0);
    EXPECT_EQ(value("isNudityEnabled(x)"), -1);
    EXPECT_STREQ(syntaxErrorBuf, "Error parsing isNudityEnabled().");
    gVcr->state = 1;
    EXPECT_EQ(value("isVcrPlaying()"), 1);
    gVcr->state = 2;
    EXPECT_EQ(value("isVcrPlaying()"), 0);
    // With 0 and 1 the random answer is fixed, so the line is certain: 0 | !1 = 0.
    EXPECT_EQ(value("randBool(0) | !randBool(1)"), 0);
    EXPECT_EQ(value("isSfxActive(nothing)"), 0);
}

}  // namespace
