// The script's commands through the interpreter: the orders each argument
// form gives (and that a checking pass gives none), the state the game and
// script commands change, every command's errors in play and in the checking
// pass, the range checks, the speech commands' timing, the in-script menu,
// and every name or text argument at 40 and 300 characters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "runtime/base/frametime.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "sound/manager/sound.h"
#include "tests/game/script/commands_fixture.h"

namespace scripttest {
namespace {

// --- orders to characters and actors ----------------------------------------------------

struct OrderCase {
    // The whole script line, typed as a mission script would hold it. The spaces inside some rows
    // are deliberate, since argument parsing has to skip them.
    const char* line;
    const char* orders;  // what the cast was told, in order
    // What the play pass must return: 1 when the line is finished, 0 when it holds the script.
    // Only the openDoor row expects 0, because the guard's doorOpened stays false; the checking
    // pass must return 1 for that row too.
    int result = 1;
};
// gtest calls this to print the row in test listings and failures. Without it the struct would be
// printed as raw bytes, pointers included.
std::ostream& operator<<(std::ostream& os, const OrderCase& c) { return os << '"' << c.line << '"'; }

// Expected orders are compared as whole strings, so order, separators and number format all count.
// A "-" stands where no actor is passed on. Left-out numbers show their defaults: walkTo(guard,
// crate) arrives with 0 and 1e+10. In setEyes(guard, 1, 2, 0.25) the 1 goes to eye 0 and the 2 to
// eye 1, giving two orders with the same weight. A part named twice in dismember is cut once. An
// unbound actor variable makes the line pass without an order.
const OrderCase kOrderCases[] = {
    {"walkTo(guard, crate)", "guard.walk(crate,0,1e+10)"},
    {"walkTo( guard , crate , 2 , 5 )", "guard.walk(crate,2,5)"},
    {"walkTo(guard, $, 3)", "guard.walk(hero,3,1e+10)"},
    {"walkTo(@unbound, crate)", ""},
    {"cancelWalkTo(guard)", "guard.walk(-,0,0)"},
    {"cancelWalkTo(ALL)", "guard.walk(-,0,0); hero.walk(-,0,0)"},
    {"setWalkTimeout(guard, 3.5)", "guard.walkTimer(3.5)"},
    {"turnToFace(guard, crate)", "guard.turnToFace(crate)"},
    {"lookAt(guard)", "guard.lookAt(-)"},
    {"lookAt(guard, crate)", "guard.lookAt(crate)"},
    {"setVictim(guard)", "guard.victim(-)"},
    {"setVictim(guard, disable)", "guard.victim(disable)"},
    {"setVictim(guard, $)", "guard.victim(hero)"},
    {"setVictim(guard, @unbound)", ""},
    {"setMouth(guard, 3, 0.5)", "guard.mouth(3,0.5)"},
    {"setEyes(guard, 1, 2, 0.25)", "guard.eye(0,1,0.25); guard.eye(1,2,0.25)"},
    {"gesture(guard, wave)", "guard.gesture(wave)"},
    {"gesture(guard, wave, 3 )", "guard.gesture(wave)"},
    {"openDoor(guard, gate)", "guard.openDoor(gate)", 0},
    {"fireweapon(rifle)", "rifle.fire"},
    {"movePlatform(lift, 0.5, 2)", "lift.startMoving(0.5,2)"},
    {"movePlatform(lift, 1, 0.25)", "lift.startMoving(1,0.25)"},
    {"dismember(guard, arm leg)", "guard.cut(0,0,1); guard.cut(1,0,1)"},
    {"dismember(guard, leg leg, 1, 2, 3, 0)", "guard.cut(1,0,1)"},
    // Forwarded to the event list: angles in degrees reach the character in
    // radians.
    {"killCharacter(guard, generic, 1, 0, 0, 90)", "guard.kill(0,1,0,0,1.57080)"},
    {"killCharacter(guard, fall)", "guard.kill(2,-,-1.00000)"},
    {"hurtCharacter(guard, bullet, 5)", "guard.hurt(101,5)"},
};

// Each row is its own test with a fresh fixture object, so SetUp and TearDown run around every row
// and the cast does not carry orders or flags into the next one.
class ScriptOrderTable : public ScriptCommandTest, public testing::WithParamInterface<OrderCase> {};

// The checking pass runs first, so an order it gave by mistake would show in a log that no play
// pass has written to yet.
TEST_P(ScriptOrderTable, EachArgumentFormGivesItsOrderAndTheCheckingPassGivesNone) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(step(c.line, true), 1) << errorText();
    EXPECT_EQ(gOrders, "");
    // The result is compared as well as the log: openDoor must give its order and still return 0,
    // which a test of the log alone would not show.
    EXPECT_EQ(step(c.line), c.result) << errorText();
    EXPECT_EQ(gOrders, c.orders);
}
// gtest numbers these tests by their place in the table, so a row inserted in the middle shifts
// the numbers of the rows after it. Test filters that name a number have to follow.
INSTANTIATE_TEST_SUITE_P(Commands, ScriptOrderTable, testing::ValuesIn(kOrderCases));

// --- the state the commands change -----------------------------------------------------------

struct StateCase {
    // The command under test. It becomes index 0 of a four-line script whose label "skip" is at
    // index 2.
    const char* line;
    // Prepares the state the line needs. It runs after the script is loaded, so it may also set
    // fields of gScript, as the letterbox(FALSE) row does with skipLabelLine.
    std::function<void(ScriptCommandTest&)> before;
    // Takes no fixture argument, so the cast is reached through the file's pointers and the rest
    // through the globals.
    std::function<void()> check;
    // What the play pass must return. The chainToMission rows expect 0, both when the mission
    // chains and when the line waits for the dying hero.
    int result = 1;
    int checkResult = 1;  // of the checking pass
};
std::ostream& operator<<(std::ostream& os, const StateCase& c) { return os << '"' << c.line << '"'; }

// Stands in for rows without preparation. The test calls "before" unconditionally, and calling an
// empty std::function throws.
void nothing(ScriptCommandTest&) {}

// The table's lambdas are built before any fixture exists, and the cast members are protected, so
// the lambdas cannot name them. The test body points these four at the current fixture before a
// row's functions run; they are valid only until that fixture is destroyed.
ScCharacter* theGuard;
ScCharacter* theHero;
ScProp* theCrate;
ScTrigger* theZone;

// Rows with opposite effects start from the opposite state: allowHeroControls(true) begins with
// controls off and endSpecialCredits with the credits on, so a command that did nothing would
// fail. Expected line positions are zero-based, with -1 for no skip label. Database tags may be
// written as a path with an extension: world\EN\hello.wav finds the same text as hello.
const StateCase kStateCases[] = {
    {"letterbox(bottom)", nothing,
     [] {
         // The mode word is turned into a number: "bottom" gives 2 and FALSE gives 0. One command
         // also switches damage, enemy attacks and hero controls, so all of them are checked
         // together.
         EXPECT_EQ(ourGame.letterboxMode, 2);
         EXPECT_EQ(ourGame.allowDamageFlag, 0);
         EXPECT_EQ(ourGame.allowEnemyAttackFlag, 0);
         // The letterbox takes the controls away with the value 2, while allowHeroControls(none)
         // writes 1. Code that tests this field must allow for both.
         EXPECT_EQ(ourGame.heroControlsOff, 2);
         EXPECT_EQ(CScript::debounceHeroControlsPending, 1);
         EXPECT_EQ(gScript->skipLabelLine, -1);
     }},
    {"letterbox(FALSE)", [](ScriptCommandTest&) { gScript->skipLabelLine = 2; },
     [] {
         EXPECT_EQ(ourGame.letterboxMode, 0);
         EXPECT_EQ(ourGame.allowDamageFlag, 1);
         EXPECT_EQ(ourGame.heroControlsOff, 0);
         // The skip label was set to 2 beforehand, so this shows that ending the letterbox drops
         // it. A label left behind would still point into the scene that is over.
         EXPECT_EQ(gScript->skipLabelLine, -1);
     }},
    {"setSkipLabel(skip)", nothing, [] { EXPECT_EQ(gScript->skipLabelLine, 2); }},
    {"allowHeroControls(none)", nothing,
     [] {
         EXPECT_EQ(ourGame.heroControlsOff, 1);
         // Taking the controls away leaves this pending mark whichever command did it, the
         // letterbox or allowHeroControls.
         EXPECT_EQ(CScript::debounceHeroControlsPending, 1);
     }},
    {"allowHeroControls(true)", [](ScriptCommandTest&) { ourGame.heroControlsOff = 1; },
     [] { EXPECT_EQ(ourGame.heroControlsOff, 0); }},
    {"allowHeroDamage(none)", nothing, [] { EXPECT_EQ(ourGame.allowDamageFlag, 0); }},
    {"allowEnemyAttack(!none)", [](ScriptCommandTest&) { ourGame.allowEnemyAttackFlag = 0; },
     [] { EXPECT_EQ(ourGame.allowEnemyAttackFlag, 1); }},
    {"setTimeFactor(0.5, 2)", nothing, [] { EXPECT_FLOAT_EQ(ourGame.timeFactorTarget, 0.5f); }},
    {"setTimeFactor(4, 99.9)", nothing, [] { EXPECT_FLOAT_EQ(ourGame.timeFactorTarget, 4.0f); }},
    {"setDeathAltitude( -50 )", nothing, [] { EXPECT_FLOAT_EQ(gSit->fallOutHeight, -50.0f); }},
    {"setSwitchmap(maps\\second)", nothing, [] { EXPECT_STREQ(gSwitchmapName, "maps\\second"); }},
    {"setMissionDescription(hello)", nothing, [] { EXPECT_STREQ(gSit->description, "Hello there, stranger."); }},
    {"setMissionDescription(nothere)", [](ScriptCommandTest&) { strcpy(gSit->missionName, "03_docks"); },
     [] { EXPECT_STREQ(gSit->description, "03_docks"); }},
    {"setAmbientSound(amb_wind)", nothing, [] { EXPECT_STREQ(CSound::ambientSoundName, "amb_wind"); }},
    {"fade(255, 255, 0, 51, 2)", nothing,
     [] {
         // Colour arguments run from 0 to 255 and are divided by 255, so 51 is stored as 0.2. The
         // slots do not follow the argument order: the third argument, 0, lands in slot 1 and the
         // fourth, 51, in slot 2.
         EXPECT_FLOAT_EQ(gScript->fadeTarget[0], 1.0f);
         EXPECT_FLOAT_EQ(gScript->fadeTarget[1], 0.0f);
         EXPECT_FLOAT_EQ(gScript->fadeTarget[2], 0.2f);
         EXPECT_FLOAT_EQ(gScript->fadeTarget[3], 1.0f);
         // The last argument is a time in seconds and is stored unscaled.
         EXPECT_FLOAT_EQ(gScript->fadeTimeLeft, 2.0f);
     }},
    {"display(Hello, world (twice))", nothing,
     [] {
         // The text runs to the parenthesis that matches the opening one, so the comma and the
         // inner pair around "twice" stay part of the message.
         EXPECT_STREQ(gScript->currentMessage, "Hello, world (twice)");
         // An untimed message carries -1 here, which keeps it apart from a message with a number
         // of seconds to run.
         EXPECT_FLOAT_EQ(gScript->messageTimer, -1.0f);
     }},
    {"timedDisplay(2.5,Look, a door)", nothing,
     [] {
         // Timed messages go to the game's own message field, not to the script's currentMessage
         // that display() fills. The first comma ends the time; later commas belong to the text.
         EXPECT_STREQ(ourGame.messageText, "Look, a door");
         EXPECT_FLOAT_EQ(ourGame.messageTimer, 2.5f);
     }},
    {"dbTimedDisplay(hello, 0.3, 4)", nothing,
     [] {
         // The argument is a tag, and what is shown is the database text found under it. The time
         // is the third argument, after the vertical position.
         EXPECT_STREQ(ourGame.messageText, "Hello there, stranger.");
         EXPECT_FLOAT_EQ(ourGame.messageTimer, 4.0f);
     }},
    {"dbTimedDisplay(nothere)", nothing,
     [] {
         // A tag that is not in the database does not fail the line. The player sees which tag is
         // missing instead.
         EXPECT_STREQ(ourGame.messageText, "[Can't find nothere in database]");
         // With no time given, the length of the text decides: 1 second plus one twentieth per
         // character. The message has 32 characters, so it stays for 1 + 1.6 = 2.6 seconds.
         EXPECT_FLOAT_EQ(ourGame.messageTimer, 1.0f + 32.0f / 20.0f);
     }},
    {"dbTimedDisplay(world\\EN\\hello.wav)", nothing,
     [] { EXPECT_STREQ(ourGame.messageText, "Hello there, stranger."); }},
    {"setSayTimeOverride( )", [](ScriptCommandTest&) { gScript->sayTimeOverride = 3; },
     [] { EXPECT_FLOAT_EQ(gScript->sayTimeOverride, -1.0f); }},
    {"setSayTimeOverride(2)", nothing, [] { EXPECT_FLOAT_EQ(gScript->sayTimeOverride, 2.0f); }},
    {"setSpeaker(guard)", nothing,
     [] {
         EXPECT_EQ(gScript->whoIsSpeaking, theGuard);
         // Both fields are set at once but part later: whoIsSpeaking goes back to null when a
         // spoken line ends.
         EXPECT_EQ(gScript->lastSpeaker, theGuard);
     }},
    {"shutUp(guard)", [](ScriptCommandTest&) { theGuard->talkTimeout = 3; }, [] { EXPECT_EQ(theGuard->talkTimeout, 0.0f); }},
    {"setCharacterHealth(guard, 0.25)", [](ScriptCommandTest&) { theGuard->maxHitPoints = 80; },
     [] { EXPECT_FLOAT_EQ(theGuard->hitPoints, 20.0f); }},
    {"setActorVariable(@who, crate)", nothing, [] { EXPECT_EQ(gEventList->lookupActorVariable("@who"), theCrate); }},
    {"setActorVariable(@who, nobody)", [](ScriptCommandTest&) { gEventList->setActorVariable("@who", theCrate); },
     [] { EXPECT_EQ(gEventList->lookupActorVariable("@who"), nullptr); }, 1, -1},
    {"getTriggerActor(@who, zone)",
     [](ScriptCommandTest&) { theZone->triggeringActor = theGuard; },
     [] { EXPECT_EQ(gEventList->lookupActorVariable("@who"), theGuard); }},
    {"attachActorToActor(crate, guard)", nothing, [] { EXPECT_EQ(theCrate->attachParent, theGuard); }},
    {"attachActorToPlatform(crate, lift)", nothing, [] { EXPECT_STREQ(theCrate->attachParent->name, "lift"); }},
    {"detachActorFromActor(crate)", [](ScriptCommandTest&) { theGuard->attachActor(theCrate); },
     [] { EXPECT_EQ(theCrate->attachParent, nullptr); }},
    {"detachActorFromActor(crate)", nothing, [] { EXPECT_EQ(theCrate->attachParent, nullptr); }},
    {"setHero(guard)", nothing,
     [] {
         // Changing the hero touches several links that must agree: the hero list, the controller
         // port, and the view in both directions.
         EXPECT_EQ(gHeroList[0], theGuard);
         EXPECT_EQ(theGuard->controllerPort, 0);
         EXPECT_EQ(theGuard->view, gMainView);
         EXPECT_EQ(gMainView->character, theGuard);
         // The former hero has to give up port and view. If he kept them, two characters would
         // claim the same controller and camera.
         EXPECT_EQ(theHero->controllerPort, -1);
         EXPECT_EQ(theHero->view, nullptr);
     }},
    {"startSpecialCredits()", nothing, [] { EXPECT_EQ(ourGame.creditsSpecialOn, 1); }},
    {"endSpecialCredits ( )", [](ScriptCommandTest&) { ourGame.creditsSpecialOn = 1; },
     [] { EXPECT_EQ(ourGame.creditsSpecialOn, 0); }},
    {"queueVideo(movies\\outro.thp)", [](ScriptCommandTest&) { ourGame.videoCount = 0; },
     [] {
         // The count was set to 0 beforehand, so the new entry is known to be in slot 0.
         EXPECT_EQ(ourGame.videoCount, 1);
         // The directory is replaced by "video" and the extension dropped, so a script may name a
         // movie by its old path: movies\outro.thp is queued as video\outro.
         EXPECT_STREQ(ourGame.videoQueue[0], "video\\outro");
     }},
    {"getIniInt(lives, lifeCount)", [](ScriptCommandTest&) { gEventList->setCounter("lifeCount", 3); },
     [] { EXPECT_EQ(gEventList->getCounter("lifeCount"), 3); }},
    {"raise(doorOpened; flagOn(lit))", nothing,
     [] {
         // The expression has two parts but only one becomes an event. flagOn(lit) is carried out
         // as a function and is not counted here.
         EXPECT_EQ(gEventList->eventCount, 1);
         // Event names are stored in capitals, so a comparison with the spelling used in the
         // script would fail.
         EXPECT_STREQ(gEventList->events[0], "DOOROPENED");
         // The lookup gives a position, and 0 is a valid one. The test therefore asks for 0 or
         // more and not for a true value.
         EXPECT_GE(gEventList->findPersistentEvent("lit"), 0);
     }},
    // The hero alive: the mission chains and the script ends on its line.
    {"chainToMission(02_next)", nothing,
     [] {
         EXPECT_STREQ(gPendingLoadGameState.mission, "02_next");
         // The script is marked as ended even though the step returns 0, so the lines after
         // chainToMission do not run.
         EXPECT_EQ(gScript->scriptEnded, 1);
     },
     0, 0},
    // The hero dying: the line waits.
    {"chainToMission(02_next)",
     [](ScriptCommandTest&) {
         // Any state other than 0 counts as not alive for this line. The value reaches the command
         // through getDeadState(), which passes it on only while the actor is enabled.
         theHero->deadState = 1;
         // Emptied so that the check can tell that the line wrote no mission name.
         gPendingLoadGameState.mission[0] = 0;
     },
     [] {
         EXPECT_STREQ(gPendingLoadGameState.mission, "");
         EXPECT_EQ(gScript->scriptEnded, 0);
         // The script still stands on the same line, so the command is tried again in the next
         // frame.
         EXPECT_EQ(gScript->nextCmd, 0);
     },
     0, 0},
    // Another actor turns itself, by one frame's share of its rate (90
    // degrees a second in frames of 0.1 second) or at once without one.
    {"turnToFace(crate, post, 90)", nothing,
     [] {
         // 90 degrees a second for 0.1 second is 9 degrees, well short of the quarter turn to the
         // post. The expected value is in radians.
         EXPECT_NEAR(theCrate->orient.y, 9.0 * M_PI / 180.0, 1e-5);
         EXPECT_NEAR(theCrate->orient.x, 0.0, 1e-6);
     }},
    {"turnToFace(crate, post)", nothing, [] { EXPECT_NEAR(theCrate->orient.y, M_PI / 2, 1e-5); }},
    {"snapToFace(crate, post)", [](ScriptCommandTest&) { theCrate->orient = CVector(0.25f, -1, 0.5f); },
     [] {
         EXPECT_NEAR(theCrate->orient.y, M_PI / 2, 1e-5);
         // Only the angle around y is replaced, from -1 to a quarter turn. The odd start values of
         // x and z are there to show that they are kept.
         EXPECT_FLOAT_EQ(theCrate->orient.x, 0.25f);
         EXPECT_FLOAT_EQ(theCrate->orient.z, 0.5f);
     }},
};

class ScriptStateTable : public ScriptCommandTest, public testing::WithParamInterface<StateCase> {};

TEST_P(ScriptStateTable, ChangesWhatItShould) {
    const StateCase& c = GetParam();
    // These must be set before "before" or "check" runs, since both reach the cast through them.
    theGuard = &guard;
    theHero = &hero;
    theCrate = &crate;
    theZone = &zone;
    // The script is loaded here and not through step(), because "before" has to run between
    // loading and the first pass. The added lines give setSkipLabel a label to find, at index 2.
    useLines(std::string(c.line) + "\nend\n:skip\nend\n");
    // Runs once for both passes, so what it sets must still be there after the checking pass for
    // the play pass to start from it.
    c.before(*this);
    // The checking pass takes the line and orders nothing.
    EXPECT_EQ(stepLoaded(true), c.checkResult) << errorText();
    // Only the order log is compared between the two passes. The state is looked at once, after
    // play.
    EXPECT_EQ(gOrders, "");
    EXPECT_EQ(stepLoaded(), c.result) << errorText() << "\n" << out;
    // A line can return the expected result and still have printed a warning from the event list,
    // so the captured output is searched too.
    EXPECT_EQ(out.find("EVENT: **WARNING**"), std::string::npos) << out;
    c.check();
}
INSTANTIATE_TEST_SUITE_P(Commands, ScriptStateTable, testing::ValuesIn(kStateCases));

// --- errors -------------------------------------------------------------------------------------

enum EMode { kPlay = 1, kCheck = 2, kBoth = 3 };

struct ErrorCase {
    const char* line;
    // The values are bits: kBoth is 3, which is 1 for play plus 2 for checking. A pass whose bit
    // is missing is skipped, so such a row says nothing about it.
    EMode mode;
    const char* error;  // the step's error text; null: the line passes
};
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << '"' << c.line << '"'; }

// The texts are compared whole, so they must match the program's messages letter for letter,
// spelling included. Limits are tested from both sides: a time factor of 4 passes and 4.01 fails,
// a ramp of 99.9 passes and 100 fails. An unbound actor variable is accepted, but the remaining
// arguments are still examined, as movePlatform(@unbound, 0.5, 0) shows. Actor types in the
// messages are those of the test cast, such as ScProp, followed by the class the command needs.
const ErrorCase kErrorCases[] = {
    {"wait(soon)", kBoth, "Error parsing time value on wait statament"},
    {"wait(1) now", kBoth, "Extra characters \" now\" on line 1"},
    {"walkTo(nobody, crate)", kBoth, "Actor \"nobody\" does not exist."},
    {"walkTo(crate, guard)", kBoth,
     "Actor \"crate\" is of type ScProp, this command requires an actor of type CCharacter."},
    {"walkTo(guard)", kBoth, "Error parsing walkTo command parms"},
    {"walkTo(guard, crate, 1 2)", kBoth, "Missing closing parenthesis on walkTo parms"},
    {"walkTo(@unbound, crate)", kBoth, nullptr},
    {"walkTo($, crate)", kBoth, nullptr},
    {"turnToFace(guard, crate, 90)", kBoth, "turnToFace maxDegPerSec parm not allowed for characters"},
    {"turnToFace(crate, guard, -1)", kBoth, "Error parsing turnToFace command parms"},
    {"turnToFace(crate, guard, 10", kBoth, "Error parsing turnToFace command parms"},
    {"snapToFace(crate)", kBoth, "Error snaping snapToFace command parms"},
    {"lookAt(guard, crate", kBoth, "Error parsing lookAt command parms"},
    {"lookAt(guard x", kBoth, "Error parsing lookAt command parms"},
    {"setVictim(guard, crate)", kBoth,
     "Actor \"crate\" is of type ScProp, this command requires an actor of type CCharacter."},
    {"setMouth(guard, 1)", kBoth, "Error parsing setMouth parms"},
    {"setEyes(guard, 1, 2)", kBoth, "Error parsing setEyes parms"},
    {"gesture(guard, dance)", kBoth, "Gesture name dance is not valid for actor guard, model grunt"},
    {"gesture(hero, wave)", kCheck, "Gesture name wave is not valid for actor hero, model (none)"},
    {"gesture(guard, wave, x)", kBoth, "Error parsing gesture loop parms"},
    {"gesture(guard, wave, 2 3)", kBoth, "Error parsing gesture command parms - eating last paren"},
    {"dismember(guard, tail)", kBoth, "Character guard model grunt does not have a part 'tail'"},
    {"dismember(guard, arm, 1, 2)", kBoth, "Error parsing dismember command parms"},
    {"dismember(guard, arm, 1, 2, 3, 4 5)", kBoth, "Error parsing dismember command parms near '5)'"},
    {"openDoor(guard, crate)", kBoth, "Actor \"crate\" is of type ScProp, this command requires an actor of type CDoor."},
    {"fireweapon(guard)", kBoth, "Actor \"guard\" is of type ScCharacter, this command requires an actor of type CWeapon."},
    {"fireweapon rifle", kBoth, "Error parsing fireWeapon parameters."},
    {"movePlatform(lift, 1.5, 1)", kBoth, "Paramater must be in range 0.0 .. 1.0"},
    {"movePlatform(lift, -0.1, 1)", kBoth, "Paramater must be in range 0.0 .. 1.0"},
    {"movePlatform(lift, 0.5, 0)", kBoth, "Invalid movement rate 0.000000"},
    {"movePlatform(@unbound, 0.5, 0)", kBoth, "Invalid movement rate 0.000000"},
    {"movePlatform(crate, 0.5, 1)", kBoth,
     "Actor \"crate\" is of type ScProp, this command requires an actor of type CPlatform."},
    {"getTriggerActor(@v, crate)", kBoth,
     "Actor \"crate\" is of type ScProp, this command requires an actor of type CTrigger."},
    {"setActorVariable(who, crate)", kBoth, "Actor variable name must begin with '@'"},
    {"setActorVariable(@a-b, crate)", kBoth, "Actor variable name \"@a-b\" is not valid"},
    {"setActorVariable(@, crate)", kBoth, "Actor variable name \"@\" is not valid"},
    // An actor that does not exist unbinds the variable in play; a checking
    // pass refuses it.
    {"setActorVariable(@v, nobody)", kPlay, nullptr},
    {"setActorVariable(@v, nobody)", kCheck, "Actor \"nobody\" does not exist."},
    {"setHero(maincharacter0)", kCheck, nullptr},
    {"setHero(maincharacter0)", kPlay, "Actor \"maincharacter0\" does not exist."},
    {"setCharacterHealth(guard)", kBoth, "Error parsing setCharacterHealth parms"},
    {"setWalkTimeout(guard)", kBoth, "Error parsing setWalkTimeout parms"},
    {"cancelWalkTo(crate)", kBoth, "Actor \"crate\" is of type ScProp, this command requires an actor of type CCharacter."},
    {"addCharacterHealthBar(nobody)", kBoth, "Actor \"nobody\" does not exist."},
    {"removeCharacterHealthBar()", kBoth, "Must specify actor name"},
    {"attachActorToActor(crate)", kBoth, "Error parsing attachActorToActor command parms"},
    {"attachActorToPlatform(crate, guard)", kBoth,
     "Actor \"guard\" is of type ScCharacter, this command requires an actor of type CPlatform."},
    {"detachActorFromActor()", kBoth, "Error parsing detachActorFromActor command parms"},
    {"letterbox(sideways)", kBoth, "Invalid letterBox mode: sideways"},
    {"letterbox true", kBoth, "No opening parenthesis"},
    {"setSkipLabel(nowhere)", kBoth, "Undefined label 'nowhere'"},
    {"setTimeFactor(0)", kBoth, "Invalid time factor 0"},
    {"setTimeFactor(4.01)", kBoth, "Invalid time factor 4.01"},
    {"setTimeFactor(fast)", kBoth, "Invalid time factor fast"},
    {"setTimeFactor(4)", kBoth, nullptr},
    {"setTimeFactor(1, 100)", kBoth, "setTimeFactor rampTime of 100 is no bueno"},
    {"setTimeFactor(1, -1)", kBoth, "setTimeFactor rampTime of -1 is no bueno"},
    {"setTimeFactor(1, 99.9)", kBoth, nullptr},
    {"setTimeFactor(1, 2", kBoth, "Error parsing setTimeFactor command parms"},
    {"setTimeFactor(1, x)", kBoth, "Error parsing setTimeFactor command parms"},
    {"fade(256, 0, 0, 0, 1)", kBoth, "Invalid parameters to fade()"},
    {"fade(0, 0, -1, 0, 1)", kBoth, "Invalid parameters to fade()"},
    {"fade(0, 0, 0, 0, -1)", kBoth, "Invalid parameters to fade()"},
    {"fade(1, 2, 3)", kBoth, "Error parsing fade parameters."},
    {"setDeathAltitude()", kBoth, "Error parsing setDeathAltitude parms"},
    {"setMissionDescription()", kBoth, "Error parsing setMissionDescription arguments"},
    {"queueVideo(a, b)", kBoth, "Error parsing queueVideo command parms"},
    {"startSpecialCredits", kBoth, "Error parsing rollCredits command"},
    {"endSpecialCredits(now)", kBoth, "Error parsing rollCredits command"},
    {"rollCredits(now)", kBoth, "Error parsing rollCredits command"},
    {"setIniInt(key)", kBoth, "Error parsing setIniInt command parms"},
    {"getIniInt(key)", kBoth, "Error parsing getIniInt command parms"},
    {"cacheVcrFile(missing.vcr)", kBoth, "No such VCR file 'missing.vcr'"},
    {"raise(flagOn(x)", kBoth, "Error parsing event expression on raise statament: Can't find closing parenthesis"},
    {"raise(flagOn(x); tossGrenade(y))", kCheck, "Unknown meta-function starting at tossGrenade(y)"},
    {"display(unclosed", kBoth, "Error parsing message text on display statament: Can't find closing parenthesis"},
    {"timedDisplay(soon, hi)", kBoth, "Error parsing time value"},
    {"dbTimedDisplay(hello, x)", kBoth, "Error parsing dbTimedDisplay vertPct"},
    {"dbTimedDisplay(hello, 0.5, x)", kBoth, "Error parsing dbTimedDisplay timeAmount"},
    {"dbTimedDisplay hello", kBoth, "Error parsing dbTimedDisplay dbString"},
    {"setSayTimeOverride(x)", kBoth, "Error parsing setSayTimeOverride parameters."},
    {"setSayTimeOverride", kBoth, "Error parsing setSayTimeOverride parameters."},
    {"say(guard)", kBoth, "Error parsing speaker and wav arguments"},
    {"startSay(nobody, hi.wav, Hello)", kBoth, "Actor \"nobody\" does not exist."},
    {"dbSay(silent)", kBoth, "Must specify actor name"},
    {"dbSay()", kBoth, "Error parsing dbSay arguments"},
    {"dbStartSay()", kBoth, "Error parsing dbSay arguments"},
    {"dbConversation()", kBoth, "Error parsing dbConversation arguments"},
    {"setSpeaker(crate)", kBoth, "Actor \"crate\" is of type ScProp, this command requires an actor of type CCharacter."},
    {"shutUp(@unbound)", kBoth, nullptr},
    {"menuReset(x)", kBoth, "Error parsing menuReset command"},
    {"menuAddItem(opt_a)", kBoth, "Error parsing menuAddItem command parms"},
    {"menuAddItem(bogus, PICK)", kCheck, "Bogus db tag 'bogus'"},
    {"menuAddItem(opt_a, PICK)", kCheck, nullptr},
    {"menuAddItem(world\\opt_a.txt, PICK)", kCheck, nullptr},
    {"menuRun(bogus)", kCheck, "Bogus db tag 'bogus'"},
    {"menuRun(menu_title)", kCheck, nullptr},
    {"waitFor(A &)", kCheck, nullptr},  // the condition's own error
    {"allowHeroDamage(true", kBoth, "Can't find closing parenthesis"},
    // Words forwarded to the event list: a checking pass gives their errors.
    {"activateLight(lamp)", kCheck, "Unknown meta-function starting at activateLight(lamp)"},
    {"setTimer(t, 1) later", kCheck, "Extra characters found"},
    {"setAmbientLight(101, 1)", kCheck, "Ambient value 101 is out of range (1..100)"},
    {"setAmbientLight(-1, 1)", kCheck, "Ambient value -1 is out of range (1..100)"},
    {"setAmbientLight(0, 1)", kCheck, nullptr},
    {"setAmbientLight(100, 1)", kCheck, nullptr},
    {"warpTo(crate, 1,2,3)", kCheck, "Error parsing warpTo parms, expected matching ')'"},
};

class ScriptErrorTable : public ScriptCommandTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ScriptErrorTable, FailsWithItsTextInPlayAndInTheCheckingPass) {
    const ErrorCase& c = GetParam();
    // Play comes before checking within one fixture, so the second pass sees any state the first
    // has left.
    for (bool checking : {false, true}) {
        if (!(c.mode & (checking ? kCheck : kPlay))) continue;
        SCOPED_TRACE(checking ? "checking" : "play");
        const int result = step(c.line, checking);
        // For this row the text comes from the condition parser and is not fixed here; it only has
        // to be something other than the placeholder. It must be handled before the test of
        // c.error, because its null there would mean that the line should pass.
        if (strcmp(c.line, "waitFor(A &)") == 0) {
            EXPECT_EQ(result, -1);
            EXPECT_NE(errorText(), "(no error message provided)");
        } else if (c.error) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(errorText(), c.error);
        } else {
            // A passing line may be finished (1) or waiting (0), so any result that is not
            // negative is accepted.
            EXPECT_GE(result, 0) << errorText();
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Commands, ScriptErrorTable, testing::ValuesIn(kErrorCases));

// The faulty line stands between two good ones to show where play stops: the report names the
// line, and the one after it is not reached.
TEST_F(ScriptCommandTest, AnErrorDuringPlayHaltsTheScriptWithTheLine) {
    useLines("debug(first)\nmovePlatform(lift, 1.5, 1)\ndebug(never)\nend\n");
    const std::string text = debugOutputOf([] { gScript->process(); });
    // The report counts lines from 1 while nextCmd counts from 0, so the second line is "Line: 2"
    // here and would be index 1 there.
    EXPECT_NE(text.find("Error processing script.\nLine: 2\nText: movePlatform(lift, 1.5, 1)\nWhat's wrong: "
                        "Paramater must be in range 0.0 .. 1.0"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("never"), std::string::npos);
    EXPECT_EQ(gScript->haltState, 2);
    // The range is tested before the platform is told anything, so a refused line leaves the lift
    // where it is.
    EXPECT_EQ(gOrders, "");
}

// --- waits and speech ------------------------------------------------------------------------

TEST_F(ScriptCommandTest, WaitsHoldTheirLineAndPassTheRestOfTheBudgetOn) {
    // Zero-based, the waits are at 0 and 1, waitFor at 2 and debug at 3. These are the values
    // nextCmd takes below.
    useLines("wait(0)\nwait(0.25)\nwaitFor(doorOpen)\ndebug(after)\nend\n");
    // In frames of 0.1 s wait(0) passes at once and the quarter second ends
    // in the third frame; waitFor then holds its line until the flag is set.
    frameSeconds = 0.1f;
    // wait(0) costs nothing, so the quarter second starts in this same frame and 0.15 of it is
    // left afterwards.
    gScript->process();
    EXPECT_EQ(gScript->nextCmd, 1);
    gScript->process();
    gScript->process();
    // The second frame leaves 0.05 second. The third uses that up and goes on to waitFor with the
    // rest of its budget, so the script is already at index 2.
    EXPECT_EQ(gScript->nextCmd, 2);
    gScript->process();
    EXPECT_EQ(gScript->nextCmd, 2);
    gEventList->setPersistentEvent("doorOpen", 1);
    const std::string text = debugOutputOf([] { gScript->process(); });
    EXPECT_NE(text.find("at line 4:\nafter"), std::string::npos) << text;
    // Once the flag is set, waitFor, debug and end all run within one call.
    EXPECT_EQ(gScript->scriptEnded, 1);

    useLines("wait(-1)\nend\n");
    // A negative wait is not a script error that halts play; it ends the program with code 10.
    // EXPECT_EXIT runs the call in a child process, so this test itself goes on.
    EXPECT_EXIT(gScript->process(), testing::ExitedWithCode(10), "CScript::processTimer - invalidTimeToWait");
}

TEST_F(ScriptCommandTest, SayShowsTheTextAndWaitsForTheLine) {
    // A number for a sound: a silent line of that many seconds, the text kept
    // whole with its commas.
    useLines("say(none, 0.25, Well, well, well.)\nend\n");
    gScript->process();
    EXPECT_STREQ(gScript->currentMessage, "Well, well, well.");
    // The text is up but the line is not finished: say holds the script until its time is over,
    // unlike startSay below.
    EXPECT_EQ(gScript->nextCmd, 0);
    // The sound manager was not even asked for a length, because the number itself gives it.
    EXPECT_EQ(gOrders, "");
    gScript->process();
    gScript->process();
    EXPECT_EQ(gScript->nextCmd, 1);
    // The text is taken down in the same frame in which the script moves on.
    EXPECT_STREQ(gScript->currentMessage, "");

    // A sound the sound manager does not know, with no one speaking: it is
    // played as the script's, and lasts 1 + 0.04 per character.
    useLines("startSay(none, hum.wav, Hmm)\nend\n");
    gScript->process();
    // The length is asked for before the sound is started, and the log keeps that order.
    EXPECT_EQ(gOrders, "wavTime(hum.wav); startSfx(hum.wav)");
    // "Hmm" has 3 characters, so the line lasts 1.12 seconds. The timer is still full because
    // startSay let the script run to its end in the same frame.
    EXPECT_FLOAT_EQ(gScript->messageTimer, 1.0f + 0.04f * 3);
    EXPECT_EQ(gScript->scriptEnded, 1);
}

TEST_F(ScriptCommandTest, DbSayOfAMissingTagMakesTheHeroSayWhatIsMissing) {
    useLines("dbSay(nothere)\nend\n");
    gScript->process();
    // The length is asked for under the tag's name, and no sound is started for it.
    EXPECT_EQ(gOrders, "wavTime(nothere)");
    // With no database entry there is no speaker to take from it, so the hero is used.
    EXPECT_EQ(gScript->whoIsSpeaking, &hero);
    EXPECT_STREQ(gScript->currentMessage, "[Can't find nothere in database]");
    // The message has 32 characters, which gives 1 + 1.28 = 2.28 seconds. The time is kept on the
    // speaking character and not on the script.
    EXPECT_FLOAT_EQ(hero.talkTimeout, 1.0f + 0.04f * 32);
    // The line lasts while the hero talks, however long that is.
    for (int i = 0; i < 30; ++i) gScript->process();
    // At a tenth of a second a frame, thirty frames are 3 seconds, more than the 2.28 of the line.
    // The script still waits, because process() does not run down talkTimeout.
    EXPECT_EQ(gScript->nextCmd, 0);
    // Ends the hero's talking by hand; nothing else in this test does it.
    hero.talkTimeout = 0;
    gScript->process();
    EXPECT_EQ(gScript->scriptEnded, 1);
    EXPECT_STREQ(gScript->currentMessage, "");
    // Finishing the line releases the speaker as well as the text, so a character who has stopped
    // talking is not still taken for the current one.
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
}

TEST_F(ScriptCommandTest, TheDatabaseLinesSpeakThroughTheirSpeaker) {
    // Neither line names an actor. The speaker has to come from the database entry for hello.
    useLines("dbStartSay(hello)\ndbConversation(hello)\nend\n");
    // The guard starts out silent, so no earlier speech of his can hold up either line.
    guard.talkTimeout = 0;
    gScript->process();
    // The entry names the guard, which shows here although the script text does not mention him.
    EXPECT_EQ(gScript->lastSpeaker, &guard);
    // dbConversation shows no text: the subtitle is dbStartSay's.
    EXPECT_STREQ(gScript->currentMessage, "Hello there, stranger.");
    // Both commands let the script go on at once, so a single call reaches the end.
    EXPECT_EQ(gScript->scriptEnded, 1);
    // Each command asks for the length once, and neither starts the sound as the script's own.
    EXPECT_EQ(gOrders, "wavTime(hello); wavTime(hello)");
}

// --- the in-script menu ------------------------------------------------------------------------

TEST_F(ScriptCommandTest, AFifthMenuItemIsAnErrorThatHaltsPlayAndStopsAnInitSection) {
    // The two tags may repeat, but each item has its own command, so the slots can be told apart
    // by PICK_A to PICK_E.
    const std::string items =
        "menuAddItem(opt_a, PICK_A)\nmenuAddItem(opt_b, PICK_B)\nmenuAddItem(opt_a, PICK_C)\n"
        "menuAddItem(opt_b, PICK_D)\nmenuAddItem(opt_a, PICK_E)\n";
    useLines(items + "end\n");
    const std::string text = debugOutputOf([] { gScript->process(); });
    EXPECT_NE(text.find("Line: 5\nText: menuAddItem(opt_a, PICK_E)\nWhat's wrong: Too many menu items - max is 4"),
              std::string::npos)
        << text;
    // The refused item is not counted and leaves the four before it alone.
    EXPECT_EQ(gScript->menuItemCount, 4);
    // Slot 3 is the last one. It still holds PICK_D, so the fifth command was not written over it.
    EXPECT_STREQ(gScript->menuCommands[3], "PICK_D");
    EXPECT_EQ(gScript->haltState, 2);

    useLines(":initSection\n" + items + ":initSectionEnd\n");
    // The same mistake is fatal in an init section: the program exits with code 10 where play
    // would only halt. The line is now 6 because :initSection takes the first. The expected text
    // is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(gScript->runInitSection(), testing::ExitedWithCode(10),
                "Line: 6\nText: menuAddItem\\(opt_a, PICK_E\\)\nWhat's wrong: Too many menu items - max is 4");
}

TEST_F(ScriptCommandTest, MenuRunHoldsTheScriptUntilAConfirmAndRaisesOneItemCommand) {
    // menuRun is at index 4, where nextCmd has to stay for as long as the menu is open.
    useLines("menuReset()\nmenuAddItem(opt_a, PICK_A)\nmenuAddItem(opt_b, PICK_B)\nmenuAddItem(opt_a, PICK_C)\n"
             "menuRun(menu_title)\ndebug(chosen)\nend\n");
    // A key still marked as pressed would move the selection or confirm it in the first frame, so
    // the ones the menu reads are cleared.
    for (int k : {kKeyEnter, kKeyStart, kKeyUp, kKeyDown}) keyset[k] = 0;
    gScript->process();
    EXPECT_EQ(gScript->nextCmd, 4);
    EXPECT_EQ(gScript->menuActive, 1);
    // The title is kept as its database tag and not as the text found under it.
    EXPECT_STREQ(gScript->menuTitle, "menu_title");
    // Menu controls are in force only while the menu is open; the mode is back at 0 after the
    // choice.
    EXPECT_EQ(getMenuControlMode(), 1);
    // Down twice (not past the last), up once (not below the first).
    const int moves[] = {kKeyDown, kKeyDown, kKeyDown, kKeyUp};
    // The selection after each press, starting from 0: down gives 1, down gives 2, a third down
    // stays at 2 as the last of three items, and up gives 1.
    const int selections[] = {1, 2, 2, 1};
    for (int i = 0; i < 4; ++i) {
        // The key is pressed before the frame is run, since the menu looks at the keys inside
        // process().
        gKey->press(moves[i]);
        gScript->process();
        EXPECT_EQ(gScript->menuSelection, selections[i]);
        EXPECT_EQ(gScript->nextCmd, 4);
    }
    // Moving the selection raises nothing; an item's command goes out only on a confirm.
    EXPECT_EQ(gEventList->eventCount, 0);
    // Both confirm keys at once still choose once.
    gKey->press(kKeyEnter);
    gKey->press(kKeyStart);
    gScript->process();
    // The selection stood at 1, so the second item's command is raised, and one frame with two
    // confirm keys raises it once.
    EXPECT_EQ(raised(), (std::vector<std::string>{"PICK_B"}));
    EXPECT_EQ(gScript->menuActive, 0);
    // The items are removed with the choice, so a later menu in the script starts empty even
    // without menuReset().
    EXPECT_EQ(gScript->menuItemCount, 0);
    EXPECT_EQ(getMenuControlMode(), 0);
    // The menu uses up the confirm keys. Left set, the same press could be read again after the
    // menu has closed.
    EXPECT_EQ(keyset[kKeyEnter], 0);
    EXPECT_EQ(keyset[kKeyStart], 0);
    // The frame of the choice still ends on menuRun, which lets go of the script one frame later.
    EXPECT_EQ(gScript->nextCmd, 4);
    // The frame after the choice the script goes on.
    const std::string text = debugOutputOf([] { gScript->process(); });
    EXPECT_NE(text.find("chosen"), std::string::npos) << text;
    // The list has not grown: passing menuRun a second time neither opens the menu again nor
    // repeats the command.
    EXPECT_EQ(raised(), (std::vector<std::string>{"PICK_B"}));

    // No items: it completes at once.
    useLines("menuRun(menu_title)\nend\n");
    // Waiting for a confirm would never end with nothing to choose, so an empty menu lets the
    // script run on in the same frame.
    gScript->process();
    EXPECT_EQ(gScript->scriptEnded, 1);
    EXPECT_EQ(gScript->menuActive, 0);
}

// --- long arguments -----------------------------------------------------------------------------

// Every command that takes a name or a text, with that argument 40 and 300
// characters long, in play and in the checking pass: it takes it or refuses it
// with the error expected (a substring), and never writes past a field (the
// sanitizer build checks). A null error: the line passes.
struct LongCase {
    // A printf pattern with exactly one %s, where the long argument goes. The test passes a single
    // string, so a second conversion would read an argument that is not there.
    const char* pattern;
    // The four expectations are given in the order play 40, play 300, checking 40, checking 300,
    // which differs from the order in which the test runs them.
    const char* play40;
    const char* play300;
    const char* check40;
    const char* check300;
};
std::ostream& operator<<(std::ostream& os, const LongCase& c) { return os << '"' << c.pattern << '"'; }

const char kTooLong[] = "is too long";
// This wording is not covered by "is too long", so the two constants tell apart which of the two
// refusals a command gave.
const char kArgTooLong[] = "Argument too long";
const char kMissing[] = "does not exist";

// The columns differ where the passes do. A 40-letter tag fits its field, so menuAddItem takes it
// in play, but the checking pass looks it up and calls it bogus. An unknown actor for
// setActorVariable passes in play, since it unbinds the variable, and is refused when checking.
// Forwarded commands pass in play at both lengths, and their errors show only in the checking
// pass.
const LongCase kLongCases[] = {
    {"menuAddItem(%s, PICK)", nullptr, "Menu item tag", "Bogus db tag", "Menu item tag"},
    {"menuAddItem(opt_a, %s)", "Menu item command", "Menu item command", "Menu item command", "Menu item command"},
    {"menuRun(%s)", nullptr, kArgTooLong, "Bogus db tag", kArgTooLong},
    {"display(%s)", nullptr, kArgTooLong, nullptr, kArgTooLong},
    {"timedDisplay(1,%s)", nullptr, kArgTooLong, nullptr, kArgTooLong},
    {"dbTimedDisplay(%s)", nullptr, "Dialogue tag", nullptr, "Dialogue tag"},
    {"dbTimedDisplay(%s, 0.5, 2)", nullptr, "Dialogue tag", nullptr, "Dialogue tag"},
    {"dbSay(%s)", nullptr, "Dialogue tag", nullptr, "Dialogue tag"},
    {"dbStartSay(%s)", nullptr, "Dialogue tag", nullptr, "Dialogue tag"},
    {"dbConversation(%s)", nullptr, "Dialogue tag", nullptr, "Dialogue tag"},
    {"say(none, %s, Hello)", nullptr, "Sound name", nullptr, "Sound name"},
    {"startSay(none, %s, Hello)", nullptr, "Sound name", nullptr, "Sound name"},
    {"say(none, 1, %s)", nullptr, nullptr, nullptr, nullptr},
    {"say(%s, 1, Hello)", kMissing, kMissing, kMissing, kMissing},
    {"getIniInt(key, %s)", "Counter name", "Counter name", "Counter name", "Counter name"},
    {"getIniInt(%s, count)", nullptr, nullptr, nullptr, nullptr},
    {"setIniInt(%s, 1)", nullptr, nullptr, nullptr, nullptr},
    {"setActorVariable(@%s, crate)", kTooLong, kTooLong, kTooLong, kTooLong},
    {"setActorVariable(@v, %s)", nullptr, nullptr, kMissing, kMissing},
    {"getTriggerActor(@%s, zone)", kTooLong, kTooLong, kTooLong, kTooLong},
    {"chainToMission(%s)", nullptr, kArgTooLong, nullptr, kArgTooLong},
    {"queueVideo(%s)", nullptr, "Video name", nullptr, "Video name"},
    {"setSwitchmap(%s)", nullptr, kArgTooLong, nullptr, kArgTooLong},
    {"setAmbientSound(%s)", "Ambient sound name", kArgTooLong, "Ambient sound name", kArgTooLong},
    {"cacheVcrFile(%s)", "No such VCR file", kArgTooLong, "No such VCR file", kArgTooLong},
    {"setMissionDescription(%s)", nullptr, nullptr, nullptr, nullptr},
    {"setSkipLabel(%s)", "Undefined label", kArgTooLong, "Undefined label", kArgTooLong},
    {"letterbox(%s)", "Invalid letterBox mode", kArgTooLong, "Invalid letterBox mode", kArgTooLong},
    {"raise(%s)", nullptr, kArgTooLong, "Event name", kArgTooLong},
    {"waitFor(%s)", nullptr, kArgTooLong, nullptr, kArgTooLong},
    {"allowHeroDamage(%s)", nullptr, kArgTooLong, nullptr, kArgTooLong},
    {"gesture(guard, %s)", "Gesture name", "Gesture name", "Gesture name", "Gesture name"},
    {"dismember(guard, %s)", "does not have a part", "does not have a part", "does not have a part",
     "does not have a part"},
    {"setSpeaker(%s)", kMissing, kArgTooLong, kMissing, kArgTooLong},
    {"setHero(%s)", kMissing, kArgTooLong, kMissing, kArgTooLong},
    {"cancelWalkTo(%s)", kMissing, kArgTooLong, kMissing, kArgTooLong},
    {"walkTo(%s, crate)", kMissing, kMissing, kMissing, kMissing},
    {"walkTo(guard, %s)", kMissing, kMissing, kMissing, kMissing},
    {"debug(%s)", nullptr, kArgTooLong, nullptr, kArgTooLong},
    // Forwarded: the event list's checks, seen in the checking pass.
    {"setCounter(%s, 1)", nullptr, nullptr, "Counter name", "Error parsing setCounter arguments"},
    {"addObjective(%s)", nullptr, nullptr, "Unknown dbtag", "Error parsing addObjective arguments"},
    {"vcrPlay(guard, %s)", nullptr, nullptr, "Can't find vcr file", "Error parsing vcrPlay command parms"},
};

class ScriptLongArgTable : public ScriptCommandTest, public testing::WithParamInterface<LongCase> {};

TEST_P(ScriptLongArgTable, IsTakenOrRefusedAndNeverOverrunsAField) {
    const LongCase& c = GetParam();
    for (int length : {40, 300}) {
        // A run of one letter names nothing in the cast or the database, so the shorter argument
        // also tests what happens when a lookup fails.
        const std::string arg(length, 'n');
        // Room for the longest pattern with 300 characters in it. A smaller buffer would cut the
        // line and lose the closing parenthesis.
        char line[1024];
        snprintf(line, sizeof line, c.pattern, arg.c_str());
        for (bool checking : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (checking ? " checking" : " play"));
            // Picks one of the four columns by length first and then by pass.
            const char* expected = length == 40 ? (checking ? c.check40 : c.play40) : (checking ? c.check300 : c.play300);
            // The same game serves all four runs, so the queue is emptied each time and a
            // queueVideo row does not fail or pass because of entries from the run before.
            ourGame.videoCount = 0;
            const int result = step(line, checking);
            if (expected) {
                EXPECT_EQ(result, -1);
                EXPECT_NE(errorText().find(expected), std::string::npos) << errorText();
            } else {
                EXPECT_GE(result, 0) << errorText();
            }
            // A string shorter than its field still has its terminator inside it. This is tested
            // after refused lines too, because an error text may quote the long argument.
            EXPECT_LT(strlen(CScript::syntaxError), sizeof CScript::syntaxError);
            EXPECT_LT(strlen(gScript->currentMessage), sizeof gScript->currentMessage);
            EXPECT_LT(strlen(ourGame.messageText), sizeof ourGame.messageText);
            // All slots are tested and not just the counted ones, since a refused item could have
            // written to a slot before being turned down.
            for (int i = 0; i < kScriptMenuItems; ++i) {
                EXPECT_LT(strlen(gScript->menuItems[i]), sizeof gScript->menuItems[i]);
                EXPECT_LT(strlen(gScript->menuCommands[i]), sizeof gScript->menuCommands[i]);
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Commands, ScriptLongArgTable, testing::ValuesIn(kLongCases));

TEST_F(ScriptCommandTest, NamesJustPastTheirFieldGetTheirOwnError) {
    // The lines are put together at run time, so this table owns its strings instead of pointing
    // at literals.
    struct Case {
        std::string line;
        std::string error;
    };
    // One character more than the fields of 31 and 59 characters take.
    const std::string n32(32, 'c'), n60(60, 't');
    // The message quotes at most 40 characters of the name and then adds dots. A 32-letter name is
    // therefore quoted whole and still followed by them, while a 60-letter one is cut. Each row is
    // one character over its limit, such as 58 for a video name with a maximum of 57.
    const Case cases[] = {
        {"menuAddItem(opt_a, " + n32 + ")", "Menu item command \"" + n32 + "...\" is too long, (max 31 chars)"},
        {"menuAddItem(" + n60 + ", PICK)", "Menu item tag \"" + n60.substr(0, 40) + "...\" is too long, (max 59 chars)"},
        {"menuRun(" + n60 + ")", "Menu title tag \"" + n60.substr(0, 40) + "...\" is too long, (max 59 chars)"},
        {"getIniInt(key, " + n32 + ")", "Counter name \"" + n32 + "...\" is too long, (max 31 chars)"},
        {"timedDisplay(1," + std::string(256, 'm') + ")",
         "Message text \"" + std::string(40, 'm') + "...\" is too long, (max 255 chars)"},
        {"chainToMission(" + std::string(64, 'm') + ")",
         "Mission name \"" + std::string(40, 'm') + "...\" is too long, (max 63 chars)"},
        {"setSwitchmap(" + std::string(100, 's') + ")",
         "Switchmap name \"" + std::string(40, 's') + "...\" is too long, (max 99 chars)"},
        {"queueVideo(" + std::string(58, 'v') + ")",
         "Video name \"" + std::string(40, 'v') + "...\" is too long, (max 57 chars)"},
        {"dbSay(" + n60 + ")", "Dialogue tag \"" + n60.substr(0, 40) + "...\" is too long, (max 59 chars)"},
        {"say(none, " + n60 + ", Hi)", "Sound name \"" + n60.substr(0, 40) + "...\" is too long, (max 59 chars)"},
        // "@" and 29 characters fit the event list's table; 30 do not.
        {"setActorVariable(@" + std::string(29, 'v') + ", crate)",
         "Actor variable name \"@" + std::string(29, 'v') + "\" is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(step(c.line), -1);
        // The whole text is compared here, limit included, where the table of long arguments only
        // looks for a part of it.
        EXPECT_EQ(errorText(), c.error);
    }
    // One shorter passes.
    EXPECT_EQ(step("menuAddItem(opt_a, " + std::string(31, 'c') + ")"), 1) << errorText();
    // With 28 letters the name is 29 characters long counting the "@", and passes; the refused one
    // above had 30.
    EXPECT_EQ(step("setActorVariable(@" + std::string(28, 'v') + ", crate)"), 1) << errorText();
    // The directory does not count towards the limit. The argument is 64 characters long, but 57
    // remain once "movies\" is taken off, and that is just allowed.
    EXPECT_EQ(step("queueVideo(movies\\" + std::string(57, 'v') + ")"), 1) << errorText();
}

}  // namespace
}  // namespace scripttest
