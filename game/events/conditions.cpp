// Conditions: the expression language of actor properties, rule lists and
// scripts, evaluated straight from the text at every test.
//
//   expression := primary { ('&' | '&&' | '|' | '||') primary }   left to right
//   primary    := '(' expression ')' | '!' primary | name | name '(' args ')'
//
// Both operands of an operator are always evaluated. A name is true while it
// is a current event, a persistent event, a game flag or a running timer; a
// name followed at once by '(' is a meta-function. Values are 0 false, 1
// true, negative an error whose text is in syntaxErrorBuf.
#include "game/events/conditions.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/imports/gameclasses.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/vcr/vcr.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"
#include "world/actor/actor.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace {

// Reads gameImports() on every call rather than when the table is built, so the table holds a
// plain function pointer that needs no import record at start-up.
int* invulnerableFlagOf(CVorakActor* actor) { return gameImports().invulnerableFlag(actor); }

}  // namespace

// testActorBool finds a row by kind 0 and by name, ignoring case, then checks the actor against
// className before it calls field. A className that doesn't fit the field would hand the accessor
// an actor of the wrong class.
const SActorVar gActorVarList[] = {
    {0, "invulnerableFlag", "CCharacter", invulnerableFlagOf},
};
// The header declares the table without a size, so code that sees only the header needs this count
// to walk it. It is taken from the initialiser and follows added rows.
const int gActorVarCount = int(sizeof gActorVarList / sizeof gActorVarList[0]);

namespace {

// The terminating 0 is not blank, which is what stops skipSpace at the end of the text.
inline bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Formats an error into syntaxErrorBuf; returns -1.
int conditionError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text that is too long is cut to fit syntaxErrorBuf and still terminated. The -1 lets an int
// parser report and return in one statement; the parsers that return a pointer ignore it and
// return null themselves.
int conditionError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(syntaxErrorBuf, sizeof syntaxErrorBuf, format, args);
    va_end(args);
    return -1;
}

// Scans text from pos with the stream's own scanf; the number of fields
// stored, with used set to the characters the scan consumed. A format that
// ends in a literal ends with %n, which must be reached for the literal to
// have matched (the dialect's %n does not count skipped white space, so it
// marks the end, not the length; and the end of the text ends the scan, so a
// format that ends in a conversion is judged by its count alone).
int scanText(const char* text, int pos, int& used, const char* format, ...) __attribute__((format(scanf, 4, 5)));
// Callers set n to -1 beforehand and pass its address for %n, so n < 0 afterwards means the scan
// never got that far. The field count alone would not show a missing ')'.
int scanText(const char* text, int pos, int& used, const char* format, ...) {
    CInStreamMemory in(text + pos, (int)strlen(text + pos));
    va_list args;
    va_start(args, format);
    const int stored = in.vscanf(format, args);
    va_end(args);
    // Counted from pos, not from the start of text, so callers add it to pos. They do so after
    // their checks, which leaves pos unmoved by a failed scan.
    used = in.tell();
    return stored;
}

// False for null as well as for the absent marker, so a caller that must tell an error from an
// absent actor has to test for null first.
inline bool isActor(CVorakActor* actor) { return actor && actor != kAbsentActor; }

// The base class entry, for functions that accept an actor of any class.
CActorType& anyActor() { return CVorakActor::registryEntry; }

// parseActor for the classes of the meta-functions.
CVorakActor* actorArg(const char* name, const CActorType& type) {
    // Both the hash and the name are passed on: parseActor tests by the hash when it is non-zero
    // and uses the name in its error message.
    return parseActor(name, type.nameHash, type.className);
}

// The actor a name stands for, or null, without errors ("exists").
CVorakActor* findActorQuietly(const char* name) {
    // Follows the same three name forms as parseActor but checks no class and leaves
    // syntaxErrorBuf alone, so an unknown name is a plain false for "exists" instead of an error.
    if (!name[0]) return nullptr;
    if (name[0] == '@') return gEventList->lookupActorVariable(name);
    if (strcmp(name, "$") == 0) return gameImports().hero(0);
    return gSit->findActorByName(name);
}

// --- the meta-functions ----------------------------------------------------------
// Each starts at the '(' and advances pos past its closing parenthesis.

int metaCmp(const char* text, int& pos) {
    // A %99 conversion can store 99 characters and a terminator, so kConditionArgSize must stay at
    // 100 or more here and in the other functions that use these widths.
    char left[kConditionArgSize], op[kConditionArgSize], right[kConditionArgSize];
    int n = -1, used = 0;
    // The first two operands end at white space, so the operator must stand apart: "cmp(kills >=
    // 3)" splits into "kills", ">=" and "3", while "cmp(kills>=3)" is an error because the first
    // field swallows everything.
    if (scanText(text, pos, used, " ( %99s %99s %99[^ )] )%n", left, op, right, &n) != 3 || n < 0)
        return conditionError("Error parsing cmp parameters.");
    pos += used;
    const int a = parseIntOperand(left), b = parseIntOperand(right);
    // The case numbers are the positions in parseRelOp's table. With a counter kills at 5,
    // "cmp(kills >= 3)" gives operator 4 and tests 5 >= 3, which is true.
    switch (parseRelOp(op)) {
        case 0: return a < b;
        case 1: return a <= b;
        case 2: return a == b;
        case 3: return a != b;
        case 4: return a >= b;
        case 5: return a > b;
        default: return conditionError("Invalid relational operator in cmp statement");
    }
}

// The patterns " ( %[^ )] )%n" and " (%[^)])%n" of the one-argument functions.
bool oneArg(const char* text, int& pos, const char* format, char* arg) {
    int n = -1, used = 0;
    if (scanText(text, pos, used, format, arg, &n) != 1 || n < 0) return false;
    pos += used;
    trimSpace(arg);
    return true;
}
constexpr const char* kWordArg = " ( %99[^ )] )%n";

// Lets a condition ask about an actor that may be missing: a plain name nobody bears is false
// here, whereas the functions that go through parseActor turn it into an error.
int metaExists(const char* text, int& pos) {
    char name[kConditionArgSize];
    if (!oneArg(text, pos, kWordArg, name)) return conditionError("Error parsing exists parameters.");
    return isActor(findActorQuietly(name));
}

// The character functions of one word: the character, or kAbsentActor, or
// null on an error.
CVorakActor* characterArg(const char* text, int& pos, const char* error) {
    char name[kConditionArgSize];
    if (!oneArg(text, pos, kWordArg, name)) {
        // The message goes through "%s" so that a percent sign in it would not be read as a
        // conversion.
        conditionError("%s", error);
        return nullptr;
    }
    return actorArg(name, characterClass());
}

int metaHasWeapons(const char* text, int& pos) {
    char name[kConditionArgSize];
    int n = -1, used = 0;
    // The set stops at ',' or ')' without consuming it, so the closing parenthesis is tested
    // separately and gets its own message. A second argument therefore ends in the missing-paren
    // error.
    if (scanText(text, pos, used, " ( %99[^,)]%n", name, &n) != 1)
        return conditionError("Error parsing hasWeapons parameters.");
    pos += used;
    skipSpace(text, pos);
    if (text[pos] != ')') return conditionError("Error parsing hasWeapons parameters - missing closing paren.");
    ++pos;
    trimSpace(name);
    CVorakActor* actor = actorArg(name, characterClass());
    if (!actor) return -1;
    // An absent actor has no weapons and gives false; the isActor test must come first because the
    // marker may not be dereferenced.
    return isActor(actor) && gameImports().hasAnyWeapons(actor);
}

int metaIsBroken(const char* text, int& pos) {
    char name[kConditionArgSize];
    // This set excludes only ')', so the name of the glass may contain blanks and commas.
    if (!oneArg(text, pos, " (%99[^)])%n", name)) return conditionError("Error parsing isBroken parameters.");
    CVorakActor* actor = actorArg(name, glassClass());
    if (!actor) return -1;
    return isActor(actor) && gameImports().glassShattered(actor);
}

int metaIsCurrentRoom(const char* text, int& pos) {
    char pattern[kConditionArgSize];
    if (!oneArg(text, pos, kWordArg, pattern)) return conditionError("Error parsing isCurrentRoom parameters.");
    return simplePatternMatch(pattern, gPortalSet->getViewRoomName(), false);
}

int metaIsCurrentSet(const char* text, int& pos) {
    char set[kConditionArgSize];
    if (!oneArg(text, pos, kWordArg, set)) return conditionError("Error parsing isCurrentSet parameters.");
    char wanted[kFileNameSize], current[kFileNameSize];
    char loaded[kSetNameSize];
    memcpy(loaded, gSet->setFileName, sizeof loaded);
    // Ends the copy by force, so a set name that fills its whole field still reads as a string.
    loaded[kSetNameSize - 1] = 0;
    splitFilename(set, nullptr, nullptr, wanted, nullptr);
    splitFilename(loaded, nullptr, nullptr, current, nullptr);
    // Only the one part requested from splitFilename is compared, ignoring case; the parts passed
    // as null play no role in the match.
    return stricmp(wanted, current) == 0;
}

// Ties the optional second argument of isDead to the case numbers of the switch at its end.
struct SDeadKind {
    const char* word;
    int kind;
};
// Keep the numbers in step with the switch in metaIsDead, where 4 is handled by the default case.
// They must not be negative, since -1 marks an unknown word there.
constexpr SDeadKind kDeadKinds[] = {
    {"deadOrNonExist", 0}, {"dead", 1}, {"dying", 2}, {"notAlive", 3}, {"existsAndNotAlive", 4},
};

// Takes a name and an optional kind. The whole list is parsed before the actor is looked up, so a
// malformed list is reported whatever the state of the actor.
int metaIsDead(const char* text, int& pos) {
    char name[kConditionArgSize];
    int n = -1, used = 0;
    if (scanText(text, pos, used, " ( %99[^,)]%n", name, &n) != 1)
        return conditionError("Error parsing isDead parameters.");
    pos += used;
    skipSpace(text, pos);
    // Without a second argument the test is "dead", so "isDead(bob)" and "isDead(bob, dead)" mean
    // the same.
    int kind = 1;
    if (text[pos] == ',') {
        char word[kConditionArgSize];
        n = -1;
        if (scanText(text, pos, used, ", %99[^)]%n", word, &n) != 1)
            return conditionError("Error parsing isDead type parameter");
        pos += used;
        skipSpace(text, pos);
        trimSpace(word);
        kind = -1;
        for (const SDeadKind& k : kDeadKinds)
            if (stricmp(word, k.word) == 0) kind = k.kind;
        if (kind < 0) return conditionError("Invalid isDead type");
    }
    if (text[pos] != ')') return conditionError("Error parsing isDead parameters - missing closing paren.");
    ++pos;
    trimSpace(name);
    CVorakActor* actor = actorArg(name, characterClass());
    if (!actor) return -1;
    // Only the kinds that count a missing character, deadOrNonExist and notAlive, are true here. A
    // plain name that matches no actor has already ended in an error above; this covers '@'
    // variables and "$".
    if (actor == kAbsentActor) return kind == 0 || kind == 3;
    // A disabled character reports itself dead: read its own state as if it
    // were enabled.
    const u32 saved = actor->enableWord;
    const bool exists = saved == kActorEnabled;
    actor->enableWord = kActorEnabled;
    const int state = gameImports().deadState(actor);
    actor->enableWord = saved;
    // State 0 is alive, 1 dying, 2 or more dead. An enabled character in state 1 is false for
    // kinds 0 and 1 and true for 2, 3 and 4. A disabled one in state 0 is true for 0 and 3 only,
    // because exists is false.
    switch (kind) {
        case 0: return !exists || state >= 2;
        case 1: return state >= 2;
        case 2: return exists && state == 1;
        case 3: return !exists || state != 0;
        default: return exists && state != 0;
    }
}

int metaIsInRange(const char* text, int& pos) {
    int n = -1, used = 0;
    // The format stores no field, so the count says nothing and n alone shows whether the '(' was
    // there.
    scanText(text, pos, used, " ( %n", &n);
    if (n < 0) return conditionError("Error parsing isInRange parameters.");
    pos += used;
    CVector a, b;
    const int haveA = parseVector(text, pos, a);
    if (haveA < 0) return -1;
    n = -1;
    scanText(text, pos, used, " , %n", &n);
    if (n < 0) return conditionError("Error parsing isInRange parameters.");
    pos += used;
    const int haveB = parseVector(text, pos, b);
    if (haveB < 0) return -1;
    float distance = 0.0f;
    n = -1;
    if (scanText(text, pos, used, " , %f )%n", &distance, &n) != 1 || n < 0)
        return conditionError("Error parsing isInRange parameters.");
    pos += used;
    // Absence is judged only after the distance and the ')' have been read, so pos ends past the
    // call and syntax errors are still reported when an actor is absent.
    if (!haveA || !haveB) return 0;
    const CVector d = b - a;
    // Compares squares and so needs no root. From { 0, 0, 0 } to { 3, 0, 4 } the sum is 9 + 0 + 16
    // = 25, which is within a distance of 5: the border counts as in range.
    return d.x * d.x + d.y * d.y + d.z * d.z <= distance * distance;
}

int metaIsOfType(const char* text, int& pos) {
    char name[kConditionArgSize], expression[kConditionArgSize];
    int n = -1, used = 0;
    if (scanText(text, pos, used, " ( %99[^ ,] , %99[^ )] )%n", name, expression, &n) != 2 || n < 0)
        return conditionError("Error parsing isOfType parameters.");
    pos += used;
    trimSpace(name);
    trimSpace(expression);
    CVorakActor* actor = actorArg(name, anyActor());
    if (!actor) return -1;
    // The second argument goes unchanged to the actor's own isOfType, which decides what type
    // expressions are accepted. An absent actor is of no type.
    return isActor(actor) && actor->isOfType(expression);
}

int metaIsInRoom(const char* text, int& pos) {
    char name[kConditionArgSize], pattern[kConditionArgSize];
    int n = -1, used = 0;
    if (scanText(text, pos, used, " (%99[^,], %99[^,)])%n", name, pattern, &n) != 2 || n < 0)
        return conditionError("Error parsing isInRoom parameters.");
    pos += used;
    CVorakActor* actor = actorArg(name, anyActor());
    if (!actor) return -1;
    if (!isActor(actor)) return 0;
    const int room = gPortalSet->findRoomForPoint(actor->getPos());
    // A negative index means the point lies in no room, which is false rather than an error. The
    // name is tested for null before it is matched.
    if (room < 0) return 0;
    const char* roomName = gPortalSet->getRoomName(room);
    return roomName && simplePatternMatch(pattern, roomName, false);
}

int metaIsInSunlight(const char* text, int& pos) {
    char name[kConditionArgSize];
    if (!oneArg(text, pos, " (%99[^,)])%n", name)) return conditionError("Error parsing isInSunlight parameters.");
    CVorakActor* actor = actorArg(name, anyActor());
    if (!actor) return -1;
    if (!isActor(actor)) return 0;
    return gameImports().inSunlight(gameImports().hero(0));
}

// True when B lies within the given angle to either side of A's heading. The angle is optional,
// and both names are resolved before absence is judged, so an unknown second name is an error even
// if the first actor is absent.
int metaIsFacing(const char* text, int& pos) {
    char nameA[kConditionArgSize], nameB[kConditionArgSize];
    int n = -1, used = 0;
    if (scanText(text, pos, used, " (%99[^,], %99[^,)]%n", nameA, nameB, &n) != 2)
        return conditionError("Error parsing isFacing parameters.");
    pos += used;
    // The limit applies to each side, so the default of 45 degrees covers a 90 degree sector in
    // front of A.
    float angle = 45.0f;
    if (text[pos] == ',') {
        n = -1;
        // The blank before %n consumes white space after the number, because the test for ')'
        // below looks at the very next character.
        if (scanText(text, pos, used, ",%f %n", &angle, &n) != 1)
            return conditionError("Error parsing isFacing parameters.");
        pos += used;
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // refused too.
        if (!(angle >= 0.0f && angle <= 180.0f)) return conditionError("isFacing() angle must be in range 0..180.");
    }
    if (text[pos] != ')') return conditionError("Error parsing isFacing parameters.");
    ++pos;
    trimSpace(nameA);
    trimSpace(nameB);
    CVorakActor* a = actorArg(nameA, anyActor());
    if (!a) return -1;
    CVorakActor* b = actorArg(nameB, anyActor());
    if (!b) return -1;
    if (!isActor(a) || !isActor(b)) return 0;
    // Turns the offset from A to B into A's own frame, so the heading that follows is relative to
    // where A faces. Clearing y afterwards takes out the height difference, so a target above or
    // below is judged by direction alone.
    CVector local = a->dirMat.xformI2B(b->getPos() - a->getPos());
    local.y = 0.0f;
    const float heading = delta2Orient(local).y;
    // The factor turns degrees into radians: 45 becomes about 0.785. The absolute value treats
    // left and right alike.
    return std::fabs(heading) <= angle * 0.017453292f;
}

// The functions without arguments.
bool noArgs(const char* text, int& pos) {
    int n = -1, used = 0;
    scanText(text, pos, used, " ( )%n", &n);
    if (n < 0) return false;
    pos += used;
    return true;
}

int metaIsSfxActive(const char* text, int& pos) {
    char name[kConditionArgSize];
    if (!oneArg(text, pos, kWordArg, name)) return conditionError("Error parsing isSfxActive parameters.");
    return gEventList->getSfxHandle(name) != 0;
}

int metaIsTalking(const char* text, int& pos) {
    CVorakActor* c = characterArg(text, pos, "Error parsing isTalking parameters.");
    if (!c) return -1;
    return isActor(c) && gameImports().isTalking(c);
}

// Walks the scene's characters until one has this character as its victim. The hunter must be
// neither dying nor dead (deadState at most 0) and not hidden; empty slots in the list are
// skipped.
int metaIsVictim(const char* text, int& pos) {
    CVorakActor* c = characterArg(text, pos, "Error parsing isVictim parameters.");
    if (!c) return -1;
    if (!isActor(c)) return 0;
    const SGameImports& characters = gameImports();
    for (int i = 0; i < gSet->characterCount; ++i) {
        // The scene lists characters, whose first base is CVorakActor.
        CVorakActor* hunter = reinterpret_cast<CVorakActor*>(gSet->characterList[i]);
        if (hunter && characters.victim(hunter) == c && characters.deadState(hunter) <= 0 && !hunter->amIHidden())
            return 1;
    }
    return 0;
}

int metaRandBool(const char* text, int& pos) {
    float probability = 0.0f;
    int n = -1, used = 0;
    if (scanText(text, pos, used, " ( %f )%n", &probability, &n) != 1 || n < 0)
        return conditionError("Error parsing randBool parameters.");
    pos += used;
    // Runs at every evaluation, even when the other operand of '&' or '|' already settles the
    // result.
    return randBool(probability);
}

int metaReachedDest(const char* text, int& pos) {
    CVorakActor* c = characterArg(text, pos, "Error parsing reachedDest parameters.");
    if (!c) return -1;
    return isActor(c) && gameImports().reachedScriptWalkDest(c);
}

int metaTestActorBool(const char* text, int& pos) {
    char name[kConditionArgSize], variable[kConditionArgSize];
    int n = -1, used = 0;
    if (scanText(text, pos, used, "(%99[^,], %99[^)])%n", name, variable, &n) != 2 || n < 0)
        return conditionError("Error parsing testActorBool parameters.");
    pos += used;
    trimSpace(name);
    trimSpace(variable);
    // The variable is looked up before the actor because its row supplies the class the actor must
    // have.
    const SActorVar* row = nullptr;
    for (int i = 0; i < gActorVarCount && !row; ++i)
        if (gActorVarList[i].kind == 0 && stricmp(gActorVarList[i].name, variable) == 0) row = &gActorVarList[i];
    if (!row) return conditionError("%s is not a valid boolean actor variable name", variable);
    // A hash of 0 makes parseActor check by class name, which is all the table row holds.
    CVorakActor* actor = parseActor(name, 0, row->className);
    if (!actor) return -1;
    // Any non-zero value of the whole 32-bit word counts as true.
    return isActor(actor) && *row->field(actor) != 0;
}

}  // namespace

// --- shared argument parsers -------------------------------------------------------

void skipSpace(const char* text, int& pos) {
    while (isBlank((unsigned char)text[pos])) ++pos;
}

int conditionParseError(const char* text, int pos, const char* message) {
    (void)text;
    (void)pos;
    snprintf(syntaxErrorBuf, sizeof syntaxErrorBuf, "%s", message);
    return -1;
}

// Plain names are strict and '@' variables lenient: an unknown plain name or one of the wrong
// class is an error, while an unbound or ill-fitting variable is merely absent. "$" lies between:
// no hero means absent, but a hero of the wrong class is an error.
CVorakActor* parseActor(const char* name, int classHash, const char* className) {
    if (!name || !name[0]) {
        conditionError("Must specify actor name");
        return nullptr;
    }
    const bool variable = name[0] == '@';
    CVorakActor* actor;
    if (variable) {
        actor = gEventList->lookupActorVariable(name);
        if (!actor) return kAbsentActor;
    } else if (strcmp(name, "$") == 0) {
        actor = gameImports().hero(0);
        if (!actor) return kAbsentActor;
    } else {
        actor = gSit->findActorByName(name);
        if (!actor) {
            conditionError("Actor \"%s\" does not exist.", name);
            return nullptr;
        }
    }
    // The class is tested by hash when one is given; className is then needed only for the message
    // below.
    const bool fits = classHash ? actor->isOfTypeHash(classHash) : actor->isOfType(className);
    if (fits) return actor;
    if (variable) return kAbsentActor;
    // className may be null when the caller passes only a hash, and "%s" must not receive a null
    // pointer.
    conditionError("Actor \"%s\" is of type %s, this command requires an actor of type %s.", name,
                   actor->getClassName(), className ? className : "");
    return nullptr;
}

// Tries the literal first and falls back to a name. The name set excludes braces, so a broken
// literal such as "{ 1, 2 }" ends in an error instead of being taken for an actor. out is written
// only when the result is 1.
int parseVector(const char* text, int& pos, CVector& out) {
    float x = 0, y = 0, z = 0;
    int n = -1, used = 0;
    // The shortest literal, "{0,0,0}", has 7 characters, so a scan that consumed fewer cannot have
    // matched one.
    if (scanText(text, pos, used, " { %f, %f, %f }%n", &x, &y, &z, &n) == 3 && n >= 0 && used >= 7) {
        pos += used;
        out = CVector(x, y, z);
        return 1;
    }
    char name[kConditionArgSize];
    n = -1;
    if (scanText(text, pos, used, " %99[^ ,(){}]%n", name, &n) != 1)
        return conditionError("Error parsing vector location");
    CVorakActor* actor = actorArg(name, anyActor());
    if (!actor) return -1;
    // Moves past the name before the absence test, so a caller that gets 0 can go on reading the
    // rest of its list.
    pos += used;
    if (!isActor(actor)) return 0;
    out = actor->getPos();
    return 1;
}

int parseIntOperand(const char* text) {
    // Looks past one sign to decide between number and counter: "-5" gives -5 and "12abc" gives
    // 12, but "-x" is looked up as a counter name. The conversion itself starts at the sign.
    const char* digits = text + ((text[0] == '-' || text[0] == '+') ? 1 : 0);
    if (isdigit((unsigned char)digits[0])) return (int)strtol(text, nullptr, 10);
    return gEventList->getCounter(text);
}

// Compares the whole word, so "=" or "=>" yields 6. The order of the table fixes the numbers that
// metaCmp switches on.
int parseRelOp(const char* text) {
    static const char* const kOps[] = {"<", "<=", "==", "!=", ">=", ">"};
    for (int i = 0; i < 6; ++i)
        if (strcmp(text, kOps[i]) == 0) return i;
    return 6;
}

// --- the evaluator -------------------------------------------------------------------

int CEventList::isActive(const char* condition) {
    if (!condition || !condition[0]) return 0;
    if (stricmp(condition, "none") == 0) return 0;
    if (stricmp(condition, "true") == 0) return 1;
    // Marks this as a real evaluation and not a check, which parseMetaFunction consults for
    // isLightOn.
    syntaxCheckMode = 0;
    const int result = parseEntireExpression(condition);
    if (result >= 0) return result;
    debugPrintf("%s\n", syntaxErrorBuf);
    return 0;
}

int CEventList::parseEntireExpression(const char* text) {
    // Clears the text of an earlier failure, so that what the buffer holds afterwards belongs to
    // this parse.
    syntaxErrorBuf[0] = 0;
    int pos = 0;
    const int result = parseExpression(text, pos);
    if (result < 0) return result;
    // parseExpression stops at the first character that is no operator and leaves it to its
    // caller. Here anything left is an error: "a b" stops at 'b' and "a)" at ')'.
    if (text[pos]) return conditionParseError(text, pos, "Syntax error");
    return result;
}

// There is no precedence. With a true and b and c false, "a | b & c" is (a | b) & c, which is
// false, whereas C's rules would make it true.
int CEventList::parseExpression(const char* text, int& pos) {
    int value = parsePrimary(text, pos);
    if (value < 0) return value;
    for (;;) {
        const char op = text[pos];
        if (op != '&' && op != '|') return value;
        ++pos;
        // Accepts a doubled operator as the single one. A mixed pair such as "&|" leaves the '|'
        // for parsePrimary, which rejects it.
        if (text[pos] == op) ++pos;
        // Parsed even when value already decides the result, since parsing is what moves pos past
        // the operand and finds its errors.
        const int right = parsePrimary(text, pos);
        if (right < 0) return right;
        value = op == '&' ? (value && right) : (value || right);
    }
}

// On success it leaves pos on a non-blank character, because parseExpression looks for an operator
// or ')' at text[pos] without skipping space itself.
int CEventList::parsePrimary(const char* text, int& pos) {
    skipSpace(text, pos);
    // A single dot before a primary is dropped, so ".name" reads as "name".
    if (text[pos] == '.') ++pos;
    const char c = text[pos];
    if (!c) return conditionParseError(text, pos, "Unexpected end of string");
    if (c == '(') {
        ++pos;
        const int value = parseExpression(text, pos);
        if (value < 0) return value;
        if (text[pos] != ')') return conditionParseError(text, pos, "Matching ')' is missing");
        ++pos;
        skipSpace(text, pos);
        return value;
    }
    if (c == '!') {
        ++pos;
        // Takes one primary, so "!a & b" means (!a) & b. A negative value is returned as it is,
        // since negating it would turn an error into false.
        const int value = parsePrimary(text, pos);
        return value < 0 ? value : !value;
    }
    if (!isValidEventNameChar((unsigned char)c)) return conditionParseError(text, pos, "Syntax error");
    char name[kConditionNameSize];
    int length = 0;
    while (isValidEventNameChar((unsigned char)text[pos])) {
        // Keeps one byte for the terminator. The message prints the characters read so far,
        // starting at text + pos - length.
        if (length >= kConditionNameSize - 1)
            return conditionError("Name %.*s... is too long, (max %d chars)", kConditionNameSize - 1, text + pos - length,
                                  kConditionNameSize - 1);
        name[length++] = text[pos++];
    }
    name[length] = 0;
    // The '(' must follow without a space: "isDead (bob)" reads isDead as an event name, and the
    // '(' left over is then a syntax error.
    if (text[pos] != '(') {
        skipSpace(text, pos);
        return singleEventRaised(name);
    }
    const int value = parseMetaFunction(name, text, pos);
    if (value < 0) return value;
    skipSpace(text, pos);
    return value;
}

// Called with pos at the '('; the function chosen moves it past the matching ')'. Names are
// compared without regard to case, and one found nowhere is an error, unlike an unknown event
// name, which is simply false.
int CEventList::parseMetaFunction(const char* name, const char* text, int& pos) {
    struct SMeta {
        const char* name;
        int (*parse)(const char* text, int& pos);
    };
    static const SMeta kMetas[] = {
        {"cmp", metaCmp},
        {"exists", metaExists},
        {"hasWeapons", metaHasWeapons},
        {"isBroken", metaIsBroken},
        {"isCurrentRoom", metaIsCurrentRoom},
        {"isCurrentSet", metaIsCurrentSet},
        {"isDead", metaIsDead},
        {"isInRange", metaIsInRange},
        {"isOfType", metaIsOfType},
        {"isInRoom", metaIsInRoom},
        {"isInSunlight", metaIsInSunlight},
        {"isFacing", metaIsFacing},
        {"isSfxActive", metaIsSfxActive},
        {"isTalking", metaIsTalking},
        {"isVictim", metaIsVictim},
        {"randBool", metaRandBool},
        {"reachedDest", metaReachedDest},
        {"testActorBool", metaTestActorBool},
    };
    for (const SMeta& meta : kMetas)
        if (stricmp(name, meta.name) == 0) return meta.parse(text, pos);
    // Evaluating isLightOn stops the game; a check reports it instead, so that
    // a script or a rule that passes the check never resets the console.
    if (stricmp(name, "isLightOn") == 0) {
        if (syntaxCheckMode) return conditionParseError(text, pos, "isLightOn - This code was whacked");
        GTFO("isLightOn - This code was whacked");
    }
    if (stricmp(name, "isNudityEnabled") == 0) {
        if (!noArgs(text, pos)) return conditionParseError(text, pos, "Error parsing isNudityEnabled().");
        return gGame->nudityEnabled != 0;
    }
    if (stricmp(name, "isVcrPlaying") == 0) {
        if (!noArgs(text, pos)) return conditionParseError(text, pos, "Error parsing isVcrPlaying()");
        return gVcr->state == 1;
    }
    return conditionParseError(text, pos, "Invalid meta-function");
}

// Never returns an error, so a misspelt event name goes unnoticed as false. The find functions
// yield an index, where 0 is a valid hit, hence the tests for >= 0.
int CEventList::singleEventRaised(const char* name) {
    if (stricmp(name, "TRUE") == 0) return 1;
    for (int i = 0; i < currentEventCount; ++i)
        if (stricmp(currentEvents[i], name) == 0) return 1;
    return findPersistentEvent(name) >= 0 || findGameFlag(name) >= 0 || findTimerEvent(name) >= 0 ||
           findRealTimerEvent(name) >= 0;
}
