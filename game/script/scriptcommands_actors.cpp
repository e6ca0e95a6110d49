// The script's commands that order characters (walks, turns, looks, doors,
// victims, mouth, eyes, gestures, health, the hero, dismemberment, weapons)
// and other actors (turning, actor variables, attachments, platforms), and
// the HUD's health bars. An actor named through an "@" variable that is not
// bound, or "$" without a hero, makes a command read its arguments and do
// nothing.
#include <cctype>
#include <cmath>
#include <cstring>

#include "anim/model/defmodel.h"
#include "anim/model/instance.h"
#include "anim/motion/motion.h"
#include "anim/motion/motionctrl.h"
#include "game/events/eventlist.h"
#include "game/imports/gameclasses.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/script/scriptargs.h"
#include "game/views/gameview.h"
#include "platform/os/clib.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/scene/vorakset.h"

using namespace scriptargs;

namespace {

// Script angles are in degrees, while the engine's orientations and matrices here work in radians;
// 90 degrees gives about 1.571.
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
// Far larger than any angle between two directions, so clamping to it leaves the whole turn and
// the target is faced in one call.
constexpr float kNoTurnLimit = 1e30f;

const SGameImports& game() { return gameImports(); }

// A character argument given in parentheses (text of 100 or 200).
bool characterInParens(int size, CVorakActor*& out) {
    // The size passed in must not exceed these 200 bytes, since parseParenArg gets it as the
    // length of the buffer.
    char name[200];
    // The parser's message goes in as an argument, not as the format, so a percent sign in script
    // text is printed as it stands.
    if (const char* e = gScript->parseParenArg(name, size)) return fail("%s", e);
    return actorArg(name, characterClass(), out);
}

// Two actor arguments read with "(%[^,], %[^)])": the first of class first,
// the second of class second.
bool twoActors(const char* parseError, const CActorType& first, const CActorType& second, CVorakActor*& a,
               CVorakActor*& b) {
    // The local n is not used by name here; it is declared for SCRIPT_SCAN, as in the other
    // functions that use the macro.
    char one[kScriptArgSize], two[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^)])", one, two)) return fail("%s", parseError);
    trimSpace(one);
    trimSpace(two);
    // The first name is resolved before the second, and a failure on the first leaves b unset, so
    // callers must not read either output after false.
    return actorArg(one, first, a) && actorArg(two, second, b);
}

// The model name a character's messages give.
const char* modelNameOf(CVorakActor* c) {
    // A character without a model instance yields "(none)", so the messages that print this with
    // %s have a string to show.
    CDeformableModelInstance* instance = game().modelInstance(c);
    return instance ? instance->modelName : "(none)";
}

}  // namespace

// --- the HUD ---------------------------------------------------------------------------------

bool doCmd_addCharacterHealthBar() {
    CVorakActor* a;
    if (!characterInParens(100, a)) return false;
    // The bar is added in a checking pass as well as in play; the last argument tells the two
    // apart, 1 for play and 2 for checking.
    if (a && CScript::executeCommand) game().addHealthBar(a, 1);
    else if (a && CScript::syntaxCheckMode != 0) game().addHealthBar(a, 2);
    return true;
}

// Removal runs in the same two modes in which adding does, so a bar put up by a checking pass can
// be taken down by that pass too.
bool doCmd_removeCharacterHealthBar() {
    CVorakActor* a;
    if (!characterInParens(100, a)) return false;
    if (a && (CScript::executeCommand || CScript::syntaxCheckMode != 0)) game().removeHealthBar(a);
    return true;
}

// --- walking, turning, looking -----------------------------------------------------------------

bool doCmd_walkTo() {
    char walker[kScriptArgSize], destination[kScriptArgSize];
    int n;
    // The second name stops before a comma or the closing parenthesis and leaves it unread, which
    // is how the optional numbers are detected below.
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^,)] ", walker, destination))
        return fail("Error parsing walkTo command parms");
    trimSpace(walker);
    trimSpace(destination);
    // These defaults stand when the script omits the numbers: walkTo(a, b) sends 0 and 1e10, while
    // walkTo(a, b, 5) sends 5 and 1e10.
    float first = 0, second = 1e10f;
    // Each optional number is tried only if a comma is next. The blank after %f skips trailing
    // spaces, so the following test sees the next comma or parenthesis directly.
    if (*CScript::parms == ',' && !SCRIPT_SCAN(1, ",%f ", &first)) return fail("Error parsing walkTo command parms");
    if (*CScript::parms == ',' && !SCRIPT_SCAN(1, ",%f ", &second)) return fail("Error parsing walkTo command parms");
    if (!take(')')) return fail("Missing closing parenthesis on walkTo parms");
    CVorakActor *who, *where;
    // The walker must be a character, but the destination may be an actor of any class.
    if (!actorArg(walker, characterClass(), who) || !actorArg(destination, CVorakActor::registryEntry, where))
        return false;
    if (CScript::executeCommand) game().setScriptWalkDest(who, where, first, second);
    return true;
}

// Cancels by giving the character a null walk destination, through the same call that walkTo uses
// to set one.
bool doCmd_cancelWalkTo() {
    char name[200];
    if (const char* e = gScript->parseParenArg(name, sizeof name)) return fail("%s", e);
    // The word is matched in any letter case before names are looked up, so a character called
    // "all" could not be cancelled on its own.
    if (stricmp(name, "all") == 0) {
        if (!CScript::executeCommand) return true;
        for (int i = 0; i < gSet->actorCount; ++i) {
            // The set's list mixes actor classes; the cast gives null for those that are not
            // characters, and they are passed over.
            CVorakActor* c = actorCast(gSet->actorList[i], characterClass().nameHash);
            if (c) game().setScriptWalkDest(c, nullptr, 0, 0);
        }
        return true;
    }
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) return false;
    if (CScript::executeCommand) game().setScriptWalkDest(a, nullptr, 0, 0);
    return true;
}

// Only stores the timer through setScriptWalkTimer; the walk itself is ordered separately by
// walkTo.
bool doCmd_setWalkTimeout() {
    char name[kScriptArgSize];
    float seconds = 0;
    int n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %f)", name, &seconds)) return fail("Error parsing setWalkTimeout parms");
    trimSpace(name);
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) return false;
    if (CScript::executeCommand) game().setScriptWalkTimer(a, seconds);
    return true;
}

// Characters are handed an order to turn, while other actors are rotated here directly. With a
// rate, one call makes only one frame's step, so a longer turn needs the command to run again on
// later frames.
bool doCmd_turnToFace() {
    char turner[kScriptArgSize], target[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^,)]", turner, target))
        return fail("Error parsing turnToFace command parms");
    trimSpace(turner);
    trimSpace(target);
    // The -1 is a filler for the case without a rate; the limit below is chosen by the limited
    // flag and does not read it then.
    float rate = -1;
    const bool limited = *CScript::parms == ',';
    // A rate of 0 is accepted and leaves the actor where it points; a negative one is an error.
    if (limited && (!SCRIPT_SCAN(1, ",%f ", &rate) || rate < 0)) return fail("Error parsing turnToFace command parms");
    if (!take(')')) return fail("Error parsing turnToFace command parms");
    CVorakActor *who, *what;
    if (!actorArg(turner, CVorakActor::registryEntry, who) || !actorArg(target, CVorakActor::registryEntry, what))
        return false;
    CVorakActor* character = actorCast(who, characterClass().nameHash);
    // Tested before the execute check, so a checking pass reports the misplaced rate as well.
    if (character && limited) return fail("turnToFace maxDegPerSec parm not allowed for characters");
    if (!CScript::executeCommand) return true;
    if (character) {
        game().setScriptTurnToFace(character, what);
        return true;
    }
    // Any other actor turns itself, by at most one frame's share of the rate.
    const CVector want = delta2Orient(what->boundsCentre - who->location.pos());
    // With a rate of 90 and a frame of 1/30 second, the limit is 3 degrees, about 0.052 radians; a
    // 45 degree turn then takes 15 such frames.
    const float limit = limited ? rate * frameSeconds * kDegreesToRadians : kNoTurnLimit;
    CVector orient = who->orient;
    // Each axis is clamped on its own, so a small pitch difference may be finished while the
    // heading is still turning.
    orient.x += clampAngularDisplacement(want.x - orient.x, limit);
    orient.y += clampAngularDisplacement(want.y - orient.y, limit);
    orient.z += clampAngularDisplacement(want.z - orient.z, limit);
    // The position is passed back unchanged; only the orientation differs.
    who->warpTo(who->location.pos(), orient);
    return true;
}

bool doCmd_snapToFace() {
    CVorakActor *who, *what;
    if (!twoActors("Error snaping snapToFace command parms", CVorakActor::registryEntry, CVorakActor::registryEntry,
                   who, what))
        return false;
    if (!CScript::executeCommand) return true;
    // Only the heading is taken over, so pitch and roll stay as they were. The aim is at the
    // target's location, whereas turnToFace aims at the centre of its bounds.
    who->orient.y = delta2Orient(what->location.pos() - who->location.pos()).y;
    // The orientation was written directly, without warpTo, so the matrix has to be brought up to
    // date here.
    who->computeDirMat();
    return true;
}

// The target is optional: lookAt(a) passes a null target to scriptLookAtSomething, and lookAt(a,
// b) passes b.
bool doCmd_lookAt() {
    // The target starts as an empty string because it is trimmed below even when the script gives
    // none.
    char looker[kScriptArgSize], target[kScriptArgSize] = {};
    int n;
    if (!SCRIPT_SCAN(1, "(%" SCRIPT_ARG "[^,)]", looker)) return fail("Error parsing lookAt command parms");
    trimSpace(looker);
    const bool hasTarget = *CScript::parms == ',';
    if (hasTarget && !SCRIPT_SCAN(1, ", %" SCRIPT_ARG "[^)]", target)) return fail("Error parsing lookAt command parms");
    trimSpace(target);
    if (!take(')')) return fail("Missing closing ')' in lookAt command");
    CVorakActor *who, *what = nullptr;
    if (!actorArg(looker, characterClass(), who)) return false;
    if (hasTarget && !actorArg(target, CVorakActor::registryEntry, what)) return false;
    if (CScript::executeCommand) game().scriptLookAtSomething(who, what);
    return true;
}

// Takes three forms: the name alone sets a null victim, a second name sets that character, and the
// word "disable" calls scriptDisableVictim instead.
bool doCmd_setVictim() {
    char name[kScriptArgSize], victimName[kScriptArgSize] = {};
    int n;
    if (!SCRIPT_SCAN(1, "(%" SCRIPT_ARG "[^,)]", name)) return fail("Error parsing setVictim command parms");
    trimSpace(name);
    const bool hasVictim = *CScript::parms == ',';
    if (hasVictim && !SCRIPT_SCAN(1, ", %" SCRIPT_ARG "[^)]", victimName))
        return fail("Error parsing setVictim command parms");
    trimSpace(victimName);
    if (!take(')')) return fail("Missing closing ')' in setVictim command");
    CVorakActor* who;
    if (!actorArg(name, characterClass(), who)) return false;
    CVorakActor* victim = nullptr;
    // Settled before any lookup, so "disable" in any letter case is not taken for a character's
    // name and cannot fail as an unknown one.
    const bool disable = hasVictim && stricmp(victimName, "disable") == 0;
    if (hasVictim && !disable && !actorArg(victimName, characterClass(), victim)) return false;
    if (CScript::executeCommand) {
        if (disable) game().scriptDisableVictim(who);
        else game().scriptSetVictim(who, victim);
    }
    return true;
}

// --- face, gestures, health ------------------------------------------------------------------

bool doCmd_setMouth() {
    char name[kScriptArgSize];
    int shape = 0, n;
    float weight = 0;
    if (!SCRIPT_SCAN(3, "(%" SCRIPT_ARG "[^,], %d, %f)", name, &shape, &weight)) return fail("Error parsing setMouth parms");
    trimSpace(name);
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) return false;
    if (CScript::executeCommand) game().setMouth(a, shape, weight);
    return true;
}

bool doCmd_setEyes() {
    char name[kScriptArgSize];
    int left = 0, right = 0, n;
    float weight = 0;
    if (!SCRIPT_SCAN(4, "(%" SCRIPT_ARG "[^,], %d, %d, %f)", name, &left, &right, &weight))
        return fail("Error parsing setEyes parms");
    trimSpace(name);
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) return false;
    if (CScript::executeCommand) {
        // Eye 0 gets the first number and eye 1 the second; one weight serves both.
        game().setEye(a, 0, left, weight);
        game().setEye(a, 1, right, weight);
    }
    return true;
}

// A checking pass only looks the gesture up in the character's motion list, while play starts it.
// Both report an unknown name with the same message.
bool doCmd_gesture() {
    char name[kScriptArgSize], gesture[kScriptArgSize];
    // Stays 0 when the script gives no loop count, and that 0 is still passed on after the gesture
    // starts.
    int loops = 0, n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^,)]", name, gesture))
        return fail("Error parsing gesture command parms");
    trimSpace(name);
    trimSpace(gesture);
    if (*CScript::parms == ',' && !SCRIPT_SCAN(1, ", %d ", &loops)) return fail("Error parsing gesture loop parms");
    if (!take(')')) return fail("Error parsing gesture command parms - eating last paren");
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) return false;
    // Returns early because the messages below read the character's name.
    if (!a) return true;
    CVorakActor* c = a;
    if (CScript::syntaxCheckMode != 0) {
        CMotionController* motion = game().motionController(c);
        const CMotionList* list = motion ? motion->getMotionListPtr() : nullptr;
        // A character without a motion controller or motion list fails the check just as an
        // unknown gesture does.
        if (!list || list->findMotionByName(gesture, false) < 0)
            return fail("Gesture name %s is not valid for actor %s, model %s", gesture, c->name, modelNameOf(c));
        return true;
    }
    if (!CScript::executeCommand) return true;
    if (!game().startGesture(c, gesture))
        return fail("Gesture name %s is not valid for actor %s, model %s", gesture, c->name, modelNameOf(c));
    // The count is set after the start has succeeded, so a refused gesture leaves the loop count
    // untouched.
    game().setGestureLoopCount(c, loops);
    return true;
}

bool doCmd_setCharacterHealth() {
    char name[kScriptArgSize];
    float fraction = 0;
    int n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %f)", name, &fraction)) return fail("Error parsing setCharacterHealth parms");
    trimSpace(name);
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) return false;
    // The script gives a share of full health, not points: 0.5 for a character with a maximum of
    // 80 sets 40.
    if (CScript::executeCommand) game().setHealth(a, fraction * game().maxHealth(a));
    return true;
}

bool doCmd_setHero() {
    char name[100];
    if (const char* e = gScript->parseParenArg(name, sizeof name)) return fail("%s", e);
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) {
        // The hero of a mission that has not made it yet.
        if (CScript::syntaxCheckMode != 0 && stricmp(name, "maincharacter0") == 0) return true;
        return false;
    }
    if (!CScript::executeCommand) return true;
    CVorakActor* hero = a;
    // The old hero gives up its view and port before the new one receives them. If both are the
    // same character, this order leaves it with view and port; the reverse would strip them again.
    if (CVorakActor* old = game().hero(0)) {
        game().setGameView(old, nullptr);
        // Only port 0 is taken away; an old hero on another port keeps it.
        if (game().controllerPort(old) == 0) game().setControllerPort(old, -1);
    }
    game().setHero(hero, 0);
    // The main view is reset to the new hero before it is attached to that character.
    gMainView->reset(hero);
    game().setGameView(hero, gMainView);
    game().setControllerPort(hero, 0);
    return true;
}

// --- dismemberment, doors, weapons ---------------------------------------------------------------

bool doCmd_dismember() {
    // The parts are one blank-separated argument, optionally followed by a velocity of three
    // numbers and a spread. Names are checked in every pass, but the body part is created only in
    // play.
    char name[kScriptArgSize], parts[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^,)]", name, parts))
        return fail("Error parsing dismember command parms");
    trimSpace(name);
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) return false;
    CVorakActor* c = a;
    // Each named part once; a model has at most kMaxParts.
    int cut[CDeformableModel::kMaxParts];
    // Repeats are dropped and indexes are held below kMaxParts, so this count cannot pass the size
    // of the array: "arm arm leg" stores two entries.
    int cutCount = 0;
    const CDeformableModelInstance* instance = c ? game().modelInstance(c) : nullptr;
    const CDeformableModel* model = instance ? instance->model : nullptr;
    // The part names are separated by blanks.
    for (const char* p = parts;;) {
        while (*p == ' ' || *p == '\t') ++p;
        // A length of 0 means the end of the list has been reached. Otherwise the piece fits the
        // part buffer, which is as large as the whole list's.
        const size_t length = strcspn(p, " \t),");
        if (length == 0) break;
        char part[kScriptArgSize];
        memcpy(part, p, length);
        part[length] = 0;
        p += length;
        // Without a character there is no model to check against, so the names are just read past.
        if (!c) continue;
        const int index = model ? model->findPartByName(part, 0) : -1;
        // A character with no model gets index -1 and fails here on its first named part.
        if (index < 0 || index >= CDeformableModel::kMaxParts)
            return fail("Character %s model %s does not have a part '%s'", c->name, modelNameOf(c), part);
        bool listed = false;
        for (int i = 0; i < cutCount; ++i) listed |= cut[i] == index;
        if (!listed) cut[cutCount++] = index;
    }
    CVector velocity(0, 0, 0);
    float spread = 0;
    const bool moving = *CScript::parms == ',';
    // Once a comma follows the parts, all four numbers are required; a velocity without a spread
    // is an error.
    if (moving && !SCRIPT_SCAN(4, ",%f ,%f ,%f ,%f ", &velocity.x, &velocity.y, &velocity.z, &spread))
        return fail("Error parsing dismember command parms");
    if (!take(')')) return fail("Error parsing dismember command parms near '%s'", CScript::parms);
    if (!CScript::executeCommand) return true;
    // The velocity is turned by a random pitch and heading, each within the spread on either side:
    // 10 degrees gives a range of about -0.175 to 0.175 radians.
    if (moving && spread > 0) {
        const float limit = spread * kDegreesToRadians;
        const float pitch = fRand(-limit, limit);
        const float heading = fRand(-limit, limit);
        CMatrix turn;
        turn.genMatrix(CVector(pitch, heading, 0));
        velocity = turn.xformB2I(velocity);
    }
    // A null velocity marks that the script gave none, which is kept distinct from an explicit
    // velocity of zero.
    CBodyPart* bodyPart =
        game().createBodyPart(c->location.pos(), c->orient, moving ? &velocity : nullptr, c, game().bloodType(c));
    // If no body part could be created, nothing is cut and the command still counts as done.
    if (!bodyPart) return true;
    // All the cuts go into the one body part, and it is finalized only after the last of them.
    for (int i = 0; i < cutCount; ++i) game().dismemberIntoPart(c, bodyPart, cut[i], 0, true);
    game().finalizeBodyPart(bodyPart);
    return true;
}

// Runs over several calls, with cmdTimer as its state. The first call, with a negative timer,
// gives the order and sets cmdResult to 0; later calls set 0 again until scriptDoorOpened is true,
// then leave cmdResult alone.
bool doCmd_openDoor() {
    CVorakActor *who, *door;
    if (!twoActors("Error parsing openDoor command parms", characterClass(), doorClass(), who, door))
        return false;
    if (!CScript::executeCommand) return true;
    CVorakActor* c = who;
    if (gScript->cmdTimer < 0) {
        game().setScriptOpenDoor(c, door);
        gScript->cmdTimer = 1;  // the order is given
        CScript::cmdResult = 0;
    } else if (!game().scriptDoorOpened(c)) {
        CScript::cmdResult = 0;
    }
    return true;
}

// The argument names the weapon actor itself, not the character that holds it.
bool doCmd_fireweapon() {
    char name[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(1, "(%" SCRIPT_ARG "[^)])", name)) return fail("Error parsing fireWeapon parameters.");
    trimSpace(name);
    CVorakActor* a;
    if (!actorArg(name, weaponClass(), a)) return false;
    if (CScript::executeCommand) game().fireWeapon(a);
    return true;
}

// --- actor variables, attachments, platforms ----------------------------------------------------------

bool doCmd_setActorVariable() {
    char variable[kScriptArgSize], name[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^)])", variable, name))
        return fail("Error parsing setActorVariable command parms");
    trimSpace(variable);
    trimSpace(name);
    if (!actorVariableName(variable)) return false;
    // Saved before parseActor and used in place of the flag afterwards; the flag is set back to 1
    // below so that an unresolved name still reaches setActorVariable.
    const bool executing = CScript::executeCommand != 0;
    // Calls parseActor directly instead of actorArg because a null result has a meaning of its own
    // here.
    CVorakActor* a = gScript->parseActor(name, CVorakActor::registryEntry.nameHash, CVorakActor::registryEntry.className);
    // A checking pass refuses an actor named directly that does not exist.
    if (!executing) return a || CScript::parsedActorVariable;
    // During play an actor that does not resolve unbinds the variable.
    CScript::executeCommand = 1;
    gEventList->setActorVariable(variable, a);
    return true;
}

// The first argument is the variable to fill and the second must be a trigger; the variable
// receives whatever triggeredBy returns for it.
bool doCmd_getTriggerActor() {
    char variable[kScriptArgSize], name[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^)])", variable, name))
        return fail("Error parsing getTriggerActor command parms");
    trimSpace(variable);
    trimSpace(name);
    if (!actorVariableName(variable)) return false;
    CVorakActor* a;
    if (!actorArg(name, triggerClass(), a)) return false;
    if (CScript::executeCommand) gEventList->setActorVariable(variable, game().triggeredBy(a));
    return true;
}

// The script names the child first and the holder second, but the call is made on the holder.
bool doCmd_attachActorToActor() {
    CVorakActor *child, *holder;
    if (!twoActors("Error parsing attachActorToActor command parms", CVorakActor::registryEntry,
                   CVorakActor::registryEntry, child, holder))
        return false;
    if (CScript::executeCommand) holder->attachActor(child);
    return true;
}

// Attaches just as attachActorToActor does, but the second actor must be of the platform class.
bool doCmd_attachActorToPlatform() {
    CVorakActor *child, *platform;
    if (!twoActors("Error parsing attachActorToPlatform command parms", CVorakActor::registryEntry,
                   platformClass(), child, platform))
        return false;
    if (CScript::executeCommand) platform->attachActor(child);
    return true;
}

// Only the attached actor is named; it detaches itself, so the script need not know its holder.
bool doCmd_detachActorFromActor() {
    char name[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(1, "(%" SCRIPT_ARG "[^)])", name)) return fail("Error parsing detachActorFromActor command parms");
    trimSpace(name);
    CVorakActor* a;
    if (!actorArg(name, CVorakActor::registryEntry, a)) return false;
    if (CScript::executeCommand) a->detachMe();
    return true;
}

bool doCmd_movePlatform() {
    char name[kScriptArgSize];
    float position = 0, rate = 0;
    int n;
    if (!SCRIPT_SCAN(3, "(%" SCRIPT_ARG "[^,], %f , %f )", name, &position, &rate))
        return fail("Error parsing movePlatform command parms");
    trimSpace(name);
    // Both ends are allowed, so 0 and 1 pass and 1.5 fails. The negated form also refuses a value
    // that is not a number. The check runs before the lookup, in checking passes too.
    if (!(position >= 0 && position <= 1)) return fail("Paramater must be in range 0.0 .. 1.0");
    // The rate must be above 0, since the direction is not given by its sign: the target position
    // alone says where the platform goes.
    if (!(rate > 0)) return fail("Invalid movement rate %f", double(rate));
    CVorakActor* a;
    if (!actorArg(name, platformClass(), a)) return false;
    if (CScript::executeCommand) game().startPlatformMoving(a, position, rate);
    return true;
}
