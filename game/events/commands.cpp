// The event commands: recognition of the command word, the argument tables,
// and the commands themselves, grouped by what they drive.
//
// A command reads its arguments with the stream's scanf from the piece's
// argument cursor, into buffers of kCommandArgSize (kCommandFlagSize for the
// flag names); every %[ conversion carries its buffer's width, so an
// argument longer than its buffer stops the scan short and the piece fails
// with the command's own parse error. Names that go on into smaller fields
// (counters, timers, objective tags, recordings, sound handles) are measured
// here and refused with an error of their own.
#include "game/events/commands.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "anim/motion/motion.h"
#include "anim/motion/motionctrl.h"
#include "game/controls/controlrecord.h"
#include "game/events/conditions.h"
#include "game/events/eventlist.h"
#include "game/imports/gameclasses.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/script/script.h"
#include "game/vcr/vcr.h"
#include "game/views/camerapath.h"
#include "game/views/gameview.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/xform.h"
#include "world/actor/damage.h"
#include "world/level/breaker.h"
#include "world/level/portalset.h"
#include "world/level/room.h"
#include "world/scene/vorakset.h"
#include "world/weather/weather.h"

// The width of an argument conversion, as text for the patterns.
#define ARG "255"
#define FLAG "31"
// A scanf width leaves out the terminator: "%255[" can write 255 characters and a zero, which is
// exactly 256 bytes. Changing a buffer size means changing its width text as well.
static_assert(kCommandArgSize == 256 && kCommandFlagSize == 32, "the pattern widths follow the buffers");

// --- the word tables ---------------------------------------------------------------

namespace {

// One row of a word table: the spelling used in event scripts and the number handed to the game.
struct SWord {
    const char* word;
    int value;
};

template <int N>
bool lookUp(const SWord (&table)[N], const char* word, int& value, bool anyCase) {
    // The first matching row wins. On a miss value is left as the caller set it, so the result has
    // to be tested before value is used.
    for (const SWord& w : table)
        if ((anyCase ? stricmp(word, w.word) : strcmp(word, w.word)) == 0) {
            value = w.value;
            return true;
        }
    return false;
}

// These numbers are not interchangeable with those of the death table, even where the words agree:
// "electrocute" is 106 here and 6 there, "Fire" is 102 here and 10 there.
constexpr SWord kDamageTypes[] = {{"generic", 100}, {"bullet", 101}, {"Fire", 102},       {"Blade", 103},
                                  {"Stake", 104},   {"Gas", 105},    {"electrocute", 106}, {"explode", 3},
                                  {"water", 12},    {"sunlight", 13}};
// Some rows do share their number with the damage table: explode 3, gas 105, water 12 and sunlight
// 13.
constexpr SWord kDeathTypes[] = {{"generic", 0},   {"drown", 1},       {"fall", 2},     {"explode", 3},
                                 {"fallApart", 4}, {"shatter", 5},     {"electrocute", 6}, {"gas", 105},
                                 {"Chopped", 7},   {"Crushed", 8},     {"Impale", 9},   {"Fire", 10},
                                 {"Water", 12},    {"Sunlight", 13}};
constexpr SWord kObjectiveImages[] = {{"Detonator", 0}, {"Explosive", 1}, {"Turnkey", 2}, {"Document", 3}, {"Battery", 4}};
constexpr SWord kObjectiveStates[] = {{"Off", -1}, {"On", 0}, {"Done", 1}};
constexpr SWord kDoorStates[] = {{"closed", 0}, {"opening", 1}, {"open", 2}, {"closing", 3}};
constexpr SWord kWeathers[] = {{"none", 0}, {"rain", 1}, {"snow", 2}, {"prestorm", 3}};

}  // namespace

bool parseDamageType(const char* w, int& v) { return lookUp(kDamageTypes, w, v, true); }
bool parseDeathType(const char* w, int& v) { return lookUp(kDeathTypes, w, v, true); }
// From here on the words are matched with their case, unlike damage and death types: "rain" is a
// weather but "Rain" is refused.
bool parseObjectiveImage(const char* w, int& v) { return lookUp(kObjectiveImages, w, v, false); }
bool parseObjectiveState(const char* w, int& v) { return lookUp(kObjectiveStates, w, v, false); }
bool parseDoorState(const char* w, int& v) { return lookUp(kDoorStates, w, v, false); }
bool parseWeatherType(const char* w, int& v) { return lookUp(kWeathers, w, v, false); }

// Names are compared with their case. The caller has to handle null; optionalView turns it into
// the "No such view" error.
CGameView* getViewPtrForId(const char* name) {
    if (strcmp(name, "player0") == 0) return gMainView;
    if (strcmp(name, "inset0") == 0) return gInsetView;
    return nullptr;
}

// Returns 0, the failure result of a command, so a handler can report and leave in a single return
// statement. The text is cut to the size of syntaxErrorBuf. No argument may point into that
// buffer, because it is being written while the arguments are read.
int commandParseError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(syntaxErrorBuf, sizeof syntaxErrorBuf, format, args);
    va_end(args);
    return 0;
}

namespace {

// Callers cast to unsigned char first, so that characters above 127 do not arrive as negative
// numbers.
inline bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Reads one parenthesised argument into buf, trimmed, and returns null on success or the error
// text. pos moves on success alone, to just past the ')'. Without needOpen the '(' may be missing,
// for a cursor already behind it.
const char* parseParenArg(const char* text, int& pos, char* buf, int size, bool needOpen) {
    int p = pos;
    while (isBlank((unsigned char)text[p])) ++p;
    if (text[p] == '(') ++p;
    else if (needOpen) return "No opening parenthesis";
    int length = 0;
    // The first ')' ends the argument, since parentheses are not nested: "(a(b))" yields "a(b" and
    // leaves one ')' behind.
    while (text[p] && text[p] != ')') {
        // One byte is held back for the terminator, so a 32-byte buffer takes 31 characters. A
        // longer argument is an error and is not cut short.
        if (length >= size - 1) return "Argument too long";
        buf[length++] = text[p++];
    }
    if (text[p] != ')') return "Can't find closing parenthesis";
    buf[length] = 0;
    trimSpace(buf);
    pos = p + 1;
    return nullptr;
}

// --- the piece being run --------------------------------------------------------------

namespace {

// The state a command handler works on: it moves pos past what it has read, and runCommand later
// checks that nothing but blanks is left.
struct Cmd {
    const char* text;  // the piece
    int pos;           // the argument cursor
    // Handlers test this after parsing and before acting. It also protects against using
    // kAbsentActor as a real actor, since actorOf clears it in that case.
    bool run;          // false in syntax-check mode or with an absent actor
};

// Scans from the cursor; the fields stored, and n (when the pattern has a
// trailing %n) set only when the pattern's end was reached. On a full match
// (stored == want and n reached) the cursor advances.
int scan(Cmd& c, int want, const char* format, ...) __attribute__((format(scanf, 3, 4)));
int scan(Cmd& c, int want, const char* format, ...) {
    // The stream starts at the cursor and not at the start of the piece, so tell() is the number
    // of characters consumed and can be added to pos.
    const char* at = c.text + c.pos;
    CInStreamMemory in(at, (int)strlen(at));
    va_list args;
    va_start(args, format);
    const int stored = in.vscanf(format, args);
    va_end(args);
    // A short count leaves the cursor where it was. Commands with several argument forms depend on
    // this to try the next pattern on the same text.
    if (stored == want) c.pos += in.tell();
    return stored;
}
// A pattern ending in %n: matched when every field was stored and n reached.
#define SCAN(c, want, fmt, ...) (n = -1, scan(c, want, fmt "%n", ##__VA_ARGS__, &n) == (want) && n >= 0)
// A pattern ending in a conversion: the end of the text ends the scan before
// a trailing %n, so it is judged by its count alone.
#define SCANC(c, want, fmt, ...) ((void)n, scan(c, want, fmt, ##__VA_ARGS__) == (want))

void skipBlanks(Cmd& c) {
    while (isBlank((unsigned char)c.text[c.pos])) ++c.pos;
}
// Blanks before ch are skipped even when ch is not there; ch itself is consumed on a match alone.
bool take(Cmd& c, char ch) {
    skipBlanks(c);
    if (c.text[c.pos] != ch) return false;
    ++c.pos;
    return true;
}

// kAbsentActor is a non-null marker, so a plain null test is not enough before reading an actor's
// members.
inline bool isActor(CVorakActor* a) { return a && a != kAbsentActor; }

// An actor argument of a class: null on an error (its text in
// syntaxErrorBuf); an absent actor clears the run flag.
CVorakActor* actorOf(Cmd& c, const char* name, const CActorType& type) {
    // There are three outcomes: null is an error, kAbsentActor means the command should go on
    // checking its arguments without acting, and otherwise the actor can be used. Handlers return
    // 0 for null and test c.run or isActor before touching the actor.
    CVorakActor* a = parseActor(name, type.nameHash, type.className);
    if (a == kAbsentActor) c.run = false;
    return a;
}
CVorakActor* anyActor(Cmd& c, const char* name) { return actorOf(c, name, CVorakActor::registryEntry); }

// A condition argument: checked in syntax-check mode (false on an error, its
// text in syntaxErrorBuf), else its value.
bool condition(const char* text, bool& value) {
    // In check mode the text is parsed but not evaluated, and value is false. A true result says
    // that the condition is valid, not that it holds.
    if (syntaxCheckMode) {
        const char* error = gEventList->syntaxCheckCondition(text);
        if (error) {
            // The checker may have written its message to syntaxErrorBuf itself. Formatting that
            // buffer into itself would overlap source and destination, so it is left as it is.
            if (error != syntaxErrorBuf) commandParseError("%s", error);
            return false;
        }
        value = false;
        return true;
    }
    value = gEventList->isActive(text) != 0;
    return true;
}

// A name going on into a field of size characters (with its terminator).
bool fits(const char* name, int size) { return strlen(name) < (size_t)size; }

// At most 40 characters of the name are shown, which keeps the message short. The limit reported
// is size - 1, since the field also holds the terminator.
int nameTooLong(const char* what, const char* name, int size) {
    return commandParseError("%s \"%.40s...\" is too long, (max %d chars)", what, name, size - 1);
}

// --- actors and characters ------------------------------------------------------------

int enableOne(Cmd& c, const char* word, bool on) {
    char name[kCommandArgSize];
    if (const char* error = parseParenArg(c.text, c.pos, name, sizeof name, true)) return commandParseError("%s", error);
    CVorakActor* a = nullptr;
    // "$" and names starting with '@' are special forms that go through the actor parser. A plain
    // name is looked up directly, so that a missing actor can be treated more mildly below.
    if (name[0] == '@' || strcmp(name, "$") == 0) {
        a = anyActor(c, name);
        if (!a) return 0;
    } else {
        a = gSit->findActorByName(name);
    }
    if (!a) {
        // A missing actor is an error while checking a script but just a warning while running it.
        // The command then counts as done, since the actor may already have been deleted.
        if (syntaxCheckMode) return commandParseError("Actor \"%s\" does not exist.", name);
        if (on) debugPrintf("EVENT: **WARNING** createActor('%s') - actor doesn't exist\n", name);
        else debugPrintf("EVENT: **WARNING** deleteActor('%s') - actor doesn't exist or already deleted\n", name);
        return 1;
    }
    // This must come before a->name is read, because the actor may be kAbsentActor, for which
    // c.run is false.
    if (!c.run) return 1;
    debugPrintf("EVENT: %s(%s)\n", word, a->name);
    gSit->enableActor(a, on);
    return 1;
}
int cmdCreateActor(Cmd& c) { return enableOne(c, "createActor", true); }
int cmdDeleteActor(Cmd& c) { return enableOne(c, "deleteActor", false); }

int enableGroup(Cmd& c, bool on) {
    char name[kCommandArgSize];
    if (const char* error = parseParenArg(c.text, c.pos, name, sizeof name, true)) return commandParseError("%s", error);
    // The group name is not looked up here, so a misspelt group passes the syntax check.
    if (c.run) gSit->enableActorGroup(name, on);
    return 1;
}
int cmdCreateActorGroup(Cmd& c) { return enableGroup(c, true); }
int cmdDeleteActorGroup(Cmd& c) { return enableGroup(c, false); }

int cmdWarpTo(Cmd& c) {
    char name[kCommandArgSize], dest[kCommandArgSize];
    int n;
    // Both conversions also stop at ')', which leaves either a comma with the optional ignore
    // number or the closing parenthesis for the code below.
    if (!SCANC(c, 2, "(%" ARG "[^,], %" ARG "[^,)]", name, dest)) return commandParseError("Error parsing warpTo command parms");
    int ignore = 0;
    if (c.text[c.pos] == ',' && !SCANC(c, 1, ",%d", &ignore)) return commandParseError("Error parsing warpTo ignore argument");
    if (!take(c, ')')) return commandParseError("Error parsing warpTo parms, expected matching ')'");
    trimSpace(name);
    trimSpace(dest);
    CVorakActor* a = anyActor(c, name);
    if (!a) return 0;
    float v[6];
    const int len = (int)strlen(dest);
    CLocation where{};
    CVector orient;
    // The actor's own place and heading are the starting values, so whatever the destination does
    // not set stays as it is. An absent actor has none to read.
    if (isActor(a)) {
        where = a->location;
        orient = a->orient;
    }
    Cmd d{dest, 0, true};
    if (SCANC(d, 6, "%f,%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) && d.pos == len) {
        where.x = v[0], where.y = v[1], where.z = v[2];
        orient = CVector(v[3], v[5], v[4]);
    } else if ((d.pos = 0, SCANC(d, 4, "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3])) && d.pos == len) {
        where.x = v[0], where.y = v[1], where.z = v[2];
        orient.y = v[3];
    } else if ((d.pos = 0, SCANC(d, 3, "%f,%f,%f", &v[0], &v[1], &v[2])) && d.pos == len) {
        where.x = v[0], where.y = v[1], where.z = v[2];
    } else {
        CVorakActor* to = anyActor(c, dest);
        if (!to) return 0;
        // An absent destination actor has already cleared c.run through anyActor, so the unset
        // place is not used.
        if (isActor(to)) {
            where = to->location;
            orient = to->orient;
        }
    }
    // From here on a is dereferenced; c.run rules out the absent marker.
    if (!c.run) return 1;
    // A change of location index is prepared with setupUngracefully before the new index is stored
    // and before the warp itself.
    if (where.index != a->location.index) {
        a->setupUngracefully();
        a->location.index = where.index;
    }
    // With a nonzero ignore number the destination supplies just the location index, already
    // stored above; the actor's own position and orientation are then used for the warp.
    if (ignore) {
        where = a->location;
        orient = a->orient;
    }
    a->warpTo(where.pos(), orient);
    return 1;
}

int cmdSpawnCharacter(Cmd& c) {
    char name[kCommandArgSize];
    int n;
    if (!SCAN(c, 1, "(%" ARG "[^)])", name)) return commandParseError("Error parsing spawnCharacter command parms");
    trimSpace(name);
    CVorakActor* a = actorOf(c, name, spawnClass());
    if (!a) return 0;
    if (c.run) gameImports().spawnNewEnemy(a);
    return 1;
}

int cmdControlCharacter(Cmd& c) {
    char name[kCommandArgSize];
    int pad = 0, n;
    if (!SCAN(c, 2, "(%" ARG "[^,], %d )", name, &pad)) return commandParseError("Error parsing controlCharacter command parms");
    trimSpace(name);
    CVorakActor* a = actorOf(c, name, characterClass());
    // Replaces the actor parser's message with one that names the command.
    if (!a) return commandParseError("Invalid actor in controlCharacter command");
    if (!c.run) return 1;
    gameImports().setControllerPort(a, pad);
    // The record is cleared after the port changes, so that no stick value or held button from the
    // previous source carries over to the new one.
    gameImports().controls(a)->reset();
    return 1;
}

int cmdDebugCharacter(Cmd& c) {
    char name[kCommandArgSize];
    int n;
    if (!SCANC(c, 1, "(%" ARG "[^,)]", name) || !take(c, ')'))
        return commandParseError("Error parsing debugCharacter command parms");
    trimSpace(name);
    CVorakActor* a = nullptr;
    // The word "disable", in upper or lower case, stands in place of an actor name and leaves a
    // null, which clears debugActor below.
    if (stricmp(name, "disable") != 0) {
        a = anyActor(c, name);
        if (!a) return commandParseError("Invalid actor in debugCharacter command");
    }
    if (!c.run) return 1;
    gGame->debugDisplayMode = 8;
    gGame->debugActor = a;
    return 1;
}

// The two motion commands: the character and its motion controller.
CVorakActor* modelCharacter(Cmd& c, const char* error, char* what) {
    // Shared by setModelState and slamModelToMotion. The what buffer must hold kCommandArgSize
    // characters, as the pattern's width assumes. On null the error text is already set, so the
    // callers simply return 0.
    char name[kCommandArgSize];
    int n;
    if (!SCAN(c, 2, "(%" ARG "[^,], %" ARG "[^)])", name, what)) {
        commandParseError("%s", error);
        return nullptr;
    }
    trimSpace(name);
    trimSpace(what);
    CVorakActor* a = actorOf(c, name, characterClass());
    if (!a) return nullptr;
    return a;
}

int cmdSetModelState(Cmd& c) {
    char state[kCommandArgSize];
    CVorakActor* ch = modelCharacter(c, "Error parsing setModelState command parms", state);
    if (!ch) return 0;
    // An absent character has no motion controller to ask, so the name cannot be checked and the
    // command passes. A real character in check mode goes on, and an unknown state is reported
    // before the script runs.
    if (!c.run && ch == kAbsentActor) return 1;
    CMotionController* mc = gameImports().motionController(ch);
    // A character without a controller or a motion list is treated like one without the state: the
    // index is -1 and the error follows.
    const int index = mc && mc->motionList ? mc->motionList->findStateByName(state, false) : -1;
    if (index < 0) return commandParseError("Model %s does not have state %s", ch->name, state);
    // An index of 0 or more can come just from a non-null controller, so mc needs no further test
    // here.
    if (c.run) mc->setDesiredState(index);
    return 1;
}

int cmdSlamModelToMotion(Cmd& c) {
    char motion[kCommandArgSize];
    CVorakActor* ch = modelCharacter(c, "Error parsing slamModelToMotion command parms", motion);
    if (!ch) return 0;
    if (!c.run && ch == kAbsentActor) return 1;
    CMotionController* mc = gameImports().motionController(ch);
    const int index = mc && mc->motionList ? mc->motionList->findMotionByName(motion, false) : -1;
    if (index < 0) return commandParseError("Model %s does not have motion %s", ch->name, motion);
    // The desired state is set after the skip to the state the controller is then in, so that an
    // earlier desired state does not pull the model away from the new motion.
    if (c.run) {
        mc->skipToMotion(index, 0);
        mc->setDesiredState(mc->getCurState());
    }
    return 1;
}

int cmdSetActorBool(Cmd& c) {
    char name[kCommandArgSize], variable[kCommandArgSize], cond[kCommandArgSize];
    int n;
    if (!SCAN(c, 3, "(%" ARG "[^,], %" ARG "[^,], %" ARG "[^)])", name, variable, cond))
        return commandParseError("Error parsing setActorBool parms");
    trimSpace(name);
    trimSpace(variable);
    trimSpace(cond);
    // Searches the table of actor variables for a boolean row (kind 0) by name, ignoring case, and
    // stops at the first hit.
    const SActorVar* row = nullptr;
    for (int i = 0; i < gActorVarCount && !row; ++i)
        if (gActorVarList[i].kind == 0 && stricmp(gActorVarList[i].name, variable) == 0) row = &gActorVarList[i];
    if (!row) return commandParseError("%s is not a valid boolean actor variable name", variable);
    // The actor must be of the class that owns the variable, because row->field reaches into that
    // class. That is why the variable is looked up before the actor is parsed.
    CVorakActor* a = parseActor(name, 0, row->className);
    if (!a) return 0;
    if (a == kAbsentActor) c.run = false;
    bool value = false;
    if (!condition(cond, value)) return 0;
    // The condition's value is stored as exactly 1 or 0.
    if (c.run) *row->field(a) = value ? 1 : 0;
    return 1;
}

int cmdGetCharacterHealth(Cmd& c) {
    char name[kCommandArgSize], counter[kCommandArgSize];
    int n;
    if (!SCAN(c, 2, "( %" ARG "[^,] , %" ARG "[^)] )", name, counter))
        return commandParseError("Error parsing getCharacterHealth command parms");
    trimSpace(name);
    trimSpace(counter);
    // Checked before the actor and in check mode too, so that a name too long for a counter is
    // found without running the script.
    if (!fits(counter, kEventNameSize)) return nameTooLong("Counter name", counter, kEventNameSize);
    CVorakActor* a = actorOf(c, name, characterClass());
    if (!a) return 0;
    // The counter receives whole points: the cast drops the fraction, so a health of 49.9 is
    // stored as 49.
    if (c.run) gEventList->setCounter(counter, (int)gameImports().getHealth(a));
    return 1;
}

// --- damage, death and explosions ----------------------------------------------------

int hurt(Cmd& c, const char* what, const CActorType& type) {
    // Shared by hurtActor and hurtCharacter, which differ in the class the name must have and in
    // the route the damage takes.
    char name[kCommandArgSize], word[kCommandArgSize];
    float amount = 0;
    int n;
    if (!SCAN(c, 3, " ( %" ARG "[^,], %" ARG "[^,],%f)", name, word, &amount))
        return commandParseError("Syntax error in %s() parms", what);
    trimSpace(name);
    trimSpace(word);
    int damageType = 0;
    // The type word is resolved before the actor, so a bad word is reported even when the actor is
    // absent.
    if (!parseDamageType(word, damageType))
        return commandParseError("Unknown damage type \"%s\" in %s command.", word, what);
    CVorakActor* a = actorOf(c, name, type);
    if (!a) return 0;
    if (!c.run) return 1;
    // The registry entry is compared by address to tell the two commands apart. Characters are
    // hurt through the game's import; other calls use the actor's own getHurt with a damage
    // record.
    if (&type == &characterClass()) {
        gameImports().hurtMe(a, damageType, amount);
    } else {
        SDamageInfo damage;
        damage.damageType = damageType;
        damage.amount = amount;
        a->getHurt(damage);
    }
    return 1;
}
int cmdHurtActor(Cmd& c) { return hurt(c, "hurtActor", CVorakActor::registryEntry); }
int cmdHurtCharacter(Cmd& c) { return hurt(c, "hurtCharacter", characterClass()); }

int cmdHurtSet(Cmd& c) {
    char name[kCommandArgSize];
    float amount = 0;
    int n;
    if (!SCAN(c, 2, " ( %" ARG "[^,],%f)", name, &amount)) return commandParseError("Syntax error in hurtSet() parms");
    trimSpace(name);
    // The breaker is looked up when the command runs and not before, so the syntax check covers
    // the form of the arguments but not the name.
    if (!c.run) return 1;
    const int breaker = gPortalSet->findBreakerByName(name);
    if (breaker < 0) return commandParseError("%s", "");
    SDamageInfo damage;
    damage.amount = amount;
    gPortalSet->breakers[breaker].getHurt(damage);
    return 1;
}

int cmdKillCharacter(Cmd& c) {
    char name[kCommandArgSize], word[kCommandArgSize];
    float x = 0, y = 0, z = 0, degrees = 0;
    int n;
    bool haveVector = true, haveAngle = true;
    // The longest form is tried first: vector and angle, then vector alone, then neither. A short
    // count does not move the cursor, so "(bob, fall, 0, 1, 0)" stores five values here, fails,
    // and is read again from the start by the next pattern.
    if (!SCAN(c, 6, " ( %" ARG "[^,], %" ARG "[^,], %f , %f , %f , %f)", name, word, &x, &y, &z, &degrees)) {
        haveAngle = false;
        if (!SCAN(c, 5, " ( %" ARG "[^,], %" ARG "[^,], %f , %f , %f )", name, word, &x, &y, &z)) {
            haveVector = false;
            if (!SCAN(c, 2, " ( %" ARG "[^,], %" ARG "[^)])", name, word))
                return commandParseError("Syntax error in killCharacter() parms");
        }
    }
    trimSpace(name);
    trimSpace(word);
    int deathType = 0;
    if (!parseDeathType(word, deathType))
        return commandParseError("Unknown death type \"%s\" in killCharacter command.", word);
    CVorakActor* a = actorOf(c, name, characterClass());
    if (!a) return 0;
    if (!c.run) return 1;
    const CVector vector(x, y, z);
    // Degrees become radians, so 90 is passed as about 1.5708. A missing vector is passed as null
    // and a missing angle as -1.
    gameImports().killMe(a, deathType, haveVector ? &vector : nullptr, haveAngle ? degrees * 0.017453292f : -1.0f);
    return 1;
}

int cmdKillHero(Cmd& c) {
    char word[kCommandArgSize];
    int n;
    if (!SCAN(c, 1, " ( %" ARG "[^)])", word)) return commandParseError("Syntax error in killHero() parms");
    int deathType = 0;
    if (!parseDeathType(word, deathType))
        return commandParseError("Unknown death type \"%s\" in killHero command.", word);
    // Without a hero in slot 0 the command does nothing and still succeeds.
    if (c.run && gameImports().hero(0)) gameImports().killMe(gameImports().hero(0), deathType, nullptr, -1.0f);
    return 1;
}

int cmdCreateExplosion(Cmd& c) {
    float size = 0, x = 0, y = 0, z = 0;
    int n;
    // Reads up to and including the first comma, so that what follows can be either a position or
    // an actor name.
    if (!SCAN(c, 1, "( %f , ", &size)) return commandParseError("Error parsing createExplosion() parms");
    CVector at;
    // Three numbers are taken as a position. With anything less the cursor stays and the same text
    // is read as an actor name, so "(4, 1, 2, 3)" explodes at a point and "(4, barrel)" at the
    // actor called barrel.
    if (SCAN(c, 3, "%f , %f , %f ", &x, &y, &z)) {
        at = CVector(x, y, z);
    } else {
        char name[kCommandArgSize];
        if (!SCAN(c, 1, " %" ARG "[^,)] ", name)) return commandParseError("Error parsing createExplosion() parms");
        trimSpace(name);
        CVorakActor* a = anyActor(c, name);
        if (!a) return 0;
        // An absent actor leaves the position unset, which does no harm because c.run is then
        // false.
        if (isActor(a)) at = a->getPos();
    }
    // Without an explicit number the reach is half the size, so size 4 gives reach 2.
    float reach = size * 0.5f;
    // A failed scan is no error here: the cursor stays on the comma, and the next step reads the
    // same text as a damage type. Both "(4, barrel, 3, Fire)" and "(4, barrel, Fire)" are
    // therefore accepted.
    if (c.text[c.pos] == ',' && !SCAN(c, 1, ", %f ", &reach)) {
        // not a number: perhaps the damage type
    }
    int kind = 0;
    if (c.text[c.pos] == ',') {
        char word[kCommandArgSize];
        if (!SCAN(c, 1, ", %" ARG "[^,)] ", word)) return commandParseError("Error parsing createExplosion() damageType parm");
        trimSpace(word);
        int type = 0;
        if (!parseDamageType(word, type))
            return commandParseError("Unknown damage type \"%s\" in createExplosion command.", word);
        // The import is told just whether the type is generic (1) or not (0). Leaving the type out
        // gives 0, the same as a type other than generic.
        kind = type == kDamageGeneric ? 1 : 0;
    }
    if (!take(c, ')')) return commandParseError("Error parsing createExplosion() parms, expected matching ')'");
    // The fifth part of the call scales with the size as well: size 4 passes 100 along with the
    // reach worked out above.
    if (c.run) gameImports().createExplosion(&at, size, 25.0f * size, reach, kind, CVector(0, 0, 0));
    return 1;
}

int cmdResetGore(Cmd& c) {
    int n;
    // With no fields to store, a count of 0 proves little by itself; the trailing %n in SCAN shows
    // that the closing parenthesis was reached.
    if (!SCAN(c, 0, "( )")) return commandParseError("Error parsing resetGore command");
    if (c.run) {
        gameImports().resetGore();
        gameImports().resetFire();
    }
    return 1;
}

// --- carrying --------------------------------------------------------------------------

int cmdBeginCarryItem(Cmd& c) {
    char name[kCommandArgSize], item[kCommandArgSize], hand[kCommandArgSize];
    float v[6];
    int n;
    // The six numbers are required: three for the item's offset and three for its angles, both
    // handed to setupLocalToParent.
    if (!SCAN(c, 9, "( %" ARG "[^,], %" ARG "[^,], %" ARG "[^,], %f , %f , %f , %f , %f , %f )", name, item, hand,
              &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]))
        return commandParseError("Error parsing beginCarryItem() parms");
    trimSpace(name);
    trimSpace(item);
    trimSpace(hand);
    CVorakActor* a = actorOf(c, name, characterClass());
    // An unknown character fails the command with the parser's own error text; the line printed
    // here is an extra trace.
    if (!a) {
        debugPrintf("EVENT: **WARNING** beginCarryItem: character '%s doesn't exist or already deleted\n", name);
        return 0;
    }
    CVorakActor* it = anyActor(c, item);
    if (!it) {
        debugPrintf("EVENT: **WARNING** beginCarryItem: actor '%s doesn't exist or already deleted\n", item);
        return 0;
    }
    // The hand lookup needs a real character, so an absent actor on either side ends the command
    // here as a success.
    if (!isActor(a) || !isActor(it)) return 1;
    const int h = gameImports().findHandByName(a, hand);
    // This stands before the c.run test on purpose: a wrong hand name is also found in check mode.
    if (h < 0) return commandParseError("%s doesn't have hand '%s'", a->name, hand);
    if (!c.run) return 1;
    CXForm xform;
    // The last two angles change places on the way in, as CVector wants them in another order than
    // the script: angles written 10, 20, 30 are passed as (10, 30, 20).
    xform.setupLocalToParent(CVector(v[0], v[1], v[2]), CVector(v[3], v[5], v[4]));
    gameImports().pickupObjectNow(a, h, it, 0, xform);
    return 1;
}

int cmdDropItem(Cmd& c) {
    char name[kCommandArgSize];
    int n;
    // Stops right after the first comma, because the second argument can be a hand number or the
    // name of the carried item.
    if (!SCAN(c, 1, "( %" ARG "[^,],", name)) return commandParseError("Error parsing dropItem() parms");
    int hand = -1;
    char item[kCommandArgSize];
    item[0] = 0;
    if (!SCAN(c, 1, "%d )", &hand)) {
        // The failed scan may have stored a number, so hand goes back to -1, the value that makes
        // the search by item name start.
        hand = -1;
        if (!SCAN(c, 1, "%" ARG "[^)])", item)) return commandParseError("Error parsing dropItem() parms");
        trimSpace(item);
    }
    trimSpace(name);
    CVorakActor* a = actorOf(c, name, characterClass());
    if (!a) return 0;
    if (!isActor(a)) return 1;
    const SGameImports& character = gameImports();
    if (item[0]) {
        // Finds the first hand that carries an item of that name, ignoring case; the hand < 0 test
        // ends the loop at the hit. Empty hands give null and are passed over.
        for (int i = 0; i < character.carryHandCount(a) && hand < 0; ++i) {
            CVorakActor* carried = character.carriedObject(a, i);
            if (carried && stricmp(carried->name, item) == 0) hand = i;
        }
        if (hand < 0) return commandParseError("%s doesn't have a hand carrying %s", a->name, item);
    } else if (hand < 0 || hand >= character.carryHandCount(a)) {
        // Reached when a hand number was given: valid numbers run from 0 to carryHandCount - 1.
        return commandParseError("Invalid hand index: %d", hand);
    }
    // Applies to both forms, since a hand can be counted for the character and still have no bone
    // in its model.
    if (!character.handHasBone(a, hand)) return commandParseError("%s doesn't have hand %d", a->name, hand);
    if (c.run) character.dropObjectNow(a, hand, 0);
    return 1;
}

// --- objectives --------------------------------------------------------------------------

int objective(Cmd& c, bool add) {
    char tag[kCommandArgSize];
    int n;
    if (!SCAN(c, 1, "(%" ARG "[^)])", tag))
        return commandParseError(add ? "Error parsing addObjective arguments" : "Error parsing removeObjective arguments");
    trimSpace(tag);
    // The tag goes on into a field of kScriptTagSize, so a longer one is refused here with a clear
    // message.
    if (!fits(tag, kScriptTagSize)) return nameTooLong("Objective tag", tag, kScriptTagSize);
    // The objective database is searched while checking a script; a running command hands the tag
    // on without this test.
    if (syntaxCheckMode && gScript->dbFind(tag) < 0) return commandParseError("Unknown dbtag '%s'", tag);
    if (c.run) {
        if (add) gScript->addObjective(tag);
        else gScript->removeObjective(tag);
    }
    return 1;
}
int cmdAddObjective(Cmd& c) { return objective(c, true); }
int cmdRemoveObjective(Cmd& c) { return objective(c, false); }

int cmdDisplayObjective(Cmd& c) {
    char image[kCommandArgSize], state[kCommandArgSize];
    int n, value;
    if (!SCAN(c, 2, "(%" ARG "[^,], %" ARG "[^)])", image, state)) return commandParseError("Error parsing displayObjective() parms");
    trimSpace(image);
    trimSpace(state);
    if (!parseObjectiveImage(image, value))
        return commandParseError("Unknown objective image \"%s\" in displayObjective command.", image);
    if (!parseObjectiveState(state, value))
        return commandParseError("Unknown objective state \"%s\" in displayObjective command.", state);
    return 1;
}

int cmdSetObjectiveActor(Cmd& c) {
    char name[kCommandArgSize], cond[kCommandArgSize];
    int n;
    if (!SCAN(c, 2, "(%" ARG "[^,], %" ARG "[^)])", name, cond)) return commandParseError("Error parsing setObjectiveActor command parms");
    trimSpace(name);
    trimSpace(cond);
    CVorakActor* a = anyActor(c, name);
    if (!a) return 0;
    bool on = false;
    if (!condition(cond, on)) return 0;
    if (!c.run) return 1;
    CVorakSet& s = *gSet;
    // Position of the actor in the set's objective list, or -1. It keeps the list free of
    // duplicates when the actor is switched on twice.
    int at = -1;
    for (int i = 0; i < s.objectiveActorCount; ++i)
        if (s.objectiveActorList[i] == a) at = i;
    if (on) {
        if (at >= 0) return 1;
        // Tested after the duplicate check, so an actor already listed still succeeds when the
        // list is full.
        if (s.objectiveActorCount >= kMaxObjectiveActors)
            return commandParseError("Too many objective actors - max is %d", kMaxObjectiveActors);
        s.objectiveActorList[s.objectiveActorCount++] = a;
    } else {
        // Closes the gap in place and keeps the order: removing B from A, B, C leaves A, C and a
        // count of 2. An actor that is not listed leaves the list as it was.
        int kept = 0;
        for (int i = 0; i < s.objectiveActorCount; ++i)
            if (s.objectiveActorList[i] != a) s.objectiveActorList[kept++] = s.objectiveActorList[i];
        s.objectiveActorCount = kept;
    }
    return 1;
}

// --- flags, counters and timers ---------------------------------------------------------

int flag(Cmd& c, bool game, int on) {
    // The smaller flag buffer sets the limit: a name of more than 31 characters is refused by
    // parseParenArg as too long.
    char name[kCommandFlagSize];
    if (const char* error = parseParenArg(c.text, c.pos, name, sizeof name, true)) return commandParseError("%s", error);
    if (!c.run) return 1;
    // The on and off commands share this path. Game flags and persistent events are kept by
    // separate calls of the event list, so the same name can be passed to either.
    if (game) gEventList->setGameFlag(name, on);
    else gEventList->setPersistentEvent(name, on);
    return 1;
}
int cmdFlagOn(Cmd& c) { return flag(c, false, 1); }
int cmdFlagOff(Cmd& c) { return flag(c, false, 0); }
int cmdGameFlagOn(Cmd& c) { return flag(c, true, 1); }
int cmdGameFlagOff(Cmd& c) { return flag(c, true, 0); }

int cmdSetCounter(Cmd& c) {
    char name[kCommandArgSize];
    int n, value = 0;
    if (!SCANC(c, 1, "( %" ARG "[^,)]", name)) return commandParseError("Error parsing setCounter arguments");
    // The value is optional and stays 0 without it, so "setCounter(x)" sets the counter to 0.
    if (c.text[c.pos] == ',' && !SCANC(c, 1, ",%d", &value)) return commandParseError("Error parsing setCounter value argument");
    if (!take(c, ')')) return commandParseError("Error parsing setCounter arguments");
    trimSpace(name);
    if (!fits(name, kEventNameSize)) return nameTooLong("Counter name", name, kEventNameSize);
    if (c.run) gEventList->setCounter(name, value);
    return 1;
}

int stepCounter(Cmd& c, int step) {
    char name[kCommandArgSize];
    int n;
    // The name ends at a blank or at ')', so it needs no trimming and cannot contain spaces,
    // unlike a name given to setCounter.
    if (!SCAN(c, 1, "( %" ARG "[^ )] )", name))
        return commandParseError(step > 0 ? "Error parsing incCounter arguments" : "Error parsing decCounter arguments");
    if (!fits(name, kEventNameSize)) return nameTooLong("Counter name", name, kEventNameSize);
    // The counter is read and written back, so the step of 1 or -1 applies to its value at this
    // moment.
    if (c.run) gEventList->setCounter(name, gEventList->getCounter(name) + step);
    return 1;
}
int cmdIncCounter(Cmd& c) { return stepCounter(c, 1); }
int cmdDecCounter(Cmd& c) { return stepCounter(c, -1); }

int timer(Cmd& c, bool real) {
    char name[kCommandArgSize];
    float seconds = 0;
    int n;
    if (!SCAN(c, 2, "(%" ARG "[^,], %f)", name, &seconds)) return commandParseError("Error parsing setTimer command parms");
    trimSpace(name);
    // This message prints the whole name, where nameTooLong would cut it. The limit is the same:
    // kEventNameSize less the terminator.
    if (!fits(name, kEventNameSize))
        return commandParseError(real ? "RealTimer name \"%s\" is too long, (max %d chars)"
                                      : "Timer name \"%s\" is too long, (max %d chars)",
                                 name, kEventNameSize - 1);
    // Written as a negated comparison so that a NaN is refused along with negative numbers. A
    // duration of 0 is accepted.
    if (!(seconds >= 0.0f)) return commandParseError(real ? "Invalid RealTimer duration" : "Invalid timer duration");
    if (!c.run) return 1;
    // The parsing is common to both kinds of timer; they part here, into the real timers and the
    // ordinary ones of the event list.
    if (real) gEventList->setRealTimerEvent(name, seconds);
    else gEventList->setTimerEvent(name, seconds);
    return 1;
}
int cmdSetTimer(Cmd& c) { return timer(c, false); }
int cmdSetRealTimer(Cmd& c) { return timer(c, true); }

// --- cameras, views and the screen --------------------------------------------------------

// The optional ", %f" numbers that follow a camera command's fixed ones.
bool optionalNumbers(Cmd& c, float* values, int count, const char* const* errors, const char*& error) {
    // Reads up to count numbers and stops without error at the first character that is not a
    // comma, so values keeps the caller's defaults from there on. A comma without a number behind
    // it fails with the message for that position.
    int n;
    for (int i = 0; i < count; ++i) {
        if (c.text[c.pos] != ',') return true;
        // The trailing blank in the pattern takes the spaces after the number, so the next round
        // finds the comma right at the cursor.
        if (!SCAN(c, 1, ", %f ", &values[i])) {
            error = errors[i];
            return false;
        }
    }
    return true;
}

int cmdSetCameraModeOrbit(Cmd& c) {
    char name[kCommandArgSize];
    float f[3];
    // Defaults of the optional numbers, in the order of kErrors: offset height 0, transition
    // distance -1, transition time 0, initial angle 0, orbit time -1, time factor 1. Since they
    // are read by position, setting the initial angle means writing the three before it.
    float opt[6] = {0, -1, 0, 0, -1, 1};
    int n;
    static const char* const kErrors[] = {
        "Error parsing setCameraModeOrbit offsetHeight",  "Error parsing setCameraModeOrbit maxTransitionDistance",
        "Error parsing setCameraModeOrbit transitionTime", "Error parsing setCameraModeOrbit initialAngle",
        "Error parsing setCameraModeOrbit orbitTime",      "Error parsing setCameraModeOrbit timeFactor"};
    // The name stops before the comma or ')', and the three required numbers follow. The second
    // scan is not tried if the first one fails.
    if (!SCANC(c, 1, "(%" ARG "[^,)]", name) || !SCANC(c, 3, ", %f, %f, %f", &f[0], &f[1], &f[2]))
        return commandParseError("Error parsing setCameraModeOrbit parms");
    const char* error = nullptr;
    if (!optionalNumbers(c, opt, 6, kErrors, error)) return commandParseError("%s", error);
    if (!take(c, ')')) return commandParseError("Error parsing setCameraModeOrbit parms");
    trimSpace(name);
    CVorakActor* a = anyActor(c, name);
    if (!a) return 0;
    if (c.run) gameImports().setCinematCamOrbit(gMainView, a, f[0], f[1], f[2], opt[0], opt[1], opt[2], opt[3], opt[4], opt[5]);
    return 1;
}

int cmdSetCameraModeLockOn(Cmd& c) {
    char name[kCommandArgSize];
    float f[2];
    // Defaults in the order of kErrors below; both arrays and the call to setCinematCamLockOn have
    // to change together.
    float opt[5] = {0, 0, 100000000.0f, 0, 1};
    int n;
    static const char* const kErrors[] = {
        "Error parsing setCameraModeLockOn offsetHeight", "Error parsing setCameraModeLockOn angle offset",
        "Error parsing setCameraModeLockOn activeTime", "Error parsing setCameraModeLockOn timeFactorTransition",
        "Error parsing setCameraModeLockOn timeFactor"};
    if (!SCANC(c, 1, "(%" ARG "[^,)]", name) || !SCANC(c, 2, ", %f, %f", &f[0], &f[1]))
        return commandParseError("Error parsing setCameraModeLockOn parms");
    const char* error = nullptr;
    if (!optionalNumbers(c, opt, 5, kErrors, error)) return commandParseError("%s", error);
    if (!take(c, ')')) return commandParseError("Error parsing setCameraModeLockOn parms");
    trimSpace(name);
    CVorakActor* a = anyActor(c, name);
    if (!a) return 0;
    if (c.run) gameImports().setCinematCamLockOn(gMainView, a, f[0], f[1], opt[0], opt[1], opt[2], opt[3], opt[4]);
    return 1;
}

// An optional ", view" before the ')': the view, or null with an error.
CGameView* optionalView(Cmd& c, const char* parseError) {
    // Without a comma the main view is meant, which is not an error. Null is returned just after
    // an error text has been written.
    if (c.text[c.pos] != ',') return gMainView;
    char id[kCommandArgSize];
    int n;
    // Reads up to the ')' but leaves it there, as the callers take it themselves.
    if (!SCANC(c, 1, ", %" ARG "[^)]", id)) {
        commandParseError("%s", parseError);
        return nullptr;
    }
    trimSpace(id);
    CGameView* view = getViewPtrForId(id);
    if (!view) commandParseError("No such view '%s'", id);
    return view;
}

int cmdSetCameraModeFollow(Cmd& c) {
    char name[kCommandArgSize];
    // These values hold when the numbers are left out, so "setCameraModeFollow(bob)" follows with
    // distance limit 20, transition 0.5, angle 0 and distance 8.
    float maxDistance = 20.0f, transition = 0.5f, angle = 0.0f, distance = 8.0f;
    int n;
    if (!SCANC(c, 1, "(%" ARG "[^,)]", name)) return commandParseError("Error parsing setCameraModeFollow parms");
    trimSpace(name);
    bool numbers = false;
    // The first two numbers come as a pair. If a view name stands here, as in "(bob, inset0)", the
    // scan stores nothing, the cursor stays on the comma and optionalView reads the name.
    if (c.text[c.pos] == ',' && SCAN(c, 2, ", %f , %f ", &maxDistance, &transition)) {
        numbers = true;
        if (c.text[c.pos] == ',' && !SCAN(c, 1, ", %f ", &angle)) {
            // a view name may follow instead
        }
        // If the angle was not a number the cursor is still on the same comma; this scan then
        // fails too and leaves the text for optionalView.
        if (c.text[c.pos] == ',' && !SCAN(c, 1, ", %f ", &distance)) {
        }
    }
    CGameView* view = optionalView(c, "Error parsing setCameraModeFollow view ID");
    if (!view) return 0;
    if (!take(c, ')')) return commandParseError("Error parsing setCameraModeFollow parms");
    // A bare "$" without numbers ends the scripted camera instead of following an actor. With
    // numbers "$" goes on to the actor parser like other names.
    if (strcmp(name, "$") == 0 && !numbers) {
        if (c.run) gameImports().setCinematCamNone(view, maxDistance, transition);
        return 1;
    }
    CVorakActor* a = anyActor(c, name);
    if (!a) return 0;
    if (c.run) gameImports().setCinematCamFollow(view, a, maxDistance, transition, angle, distance);
    return 1;
}

int cmdSetCameraModeNormal(Cmd& c) {
    float maxDistance = 0, transition = 0;
    int n;
    if (!take(c, '(')) return commandParseError("Error parsing setCameraModeNormal() command");
    CGameView* view = gMainView;
    // Makes "( )" equal to "()": both return the main view to normal with distance and transition
    // 0.
    skipBlanks(c);
    if (c.text[c.pos] != ')') {
        // Once there is an argument, both numbers are required, and a view can be named after
        // them.
        if (!SCAN(c, 2, "%f , %f ", &maxDistance, &transition)) return commandParseError("Error parsing setCameraModeNormal() command");
        view = optionalView(c, "Error parsing setCameraModeNormal() command");
        if (!view) return 0;
    }
    if (!take(c, ')')) return commandParseError("Error parsing setCameraModeNormal() command");
    if (c.run) gameImports().setCinematCamNone(view, maxDistance, transition);
    return 1;
}

int cmdSetCameraPathActor(Cmd& c) {
    char name[kCommandArgSize];
    float transition = 0, start = 0;
    int n;
    // A negative start is refused with the same message as a malformed list.
    if (!SCAN(c, 3, "(%" ARG "[^,], %f, %f ", name, &transition, &start) || start < 0.0f)
        return commandParseError("Error parsing setCameraPathActor parms");
    CGameView* view = optionalView(c, "Error parsing setCameraPathActor view ID");
    if (!view) return 0;
    if (!take(c, ')')) return commandParseError("Error parsing setCameraPathActor parms");
    trimSpace(name);
    CVorakActor* a = actorOf(c, name, CCameraPathActor::registryEntry);
    if (!a) return 0;
    // The cast relies on actorOf having asked for CCameraPathActor, and on c.run being false for
    // the absent marker.
    if (c.run) view->setCinematCamPathActor(static_cast<CCameraPathActor*>(a), transition, start, 1.0f);
    return 1;
}

int cmdShakeCamera(Cmd& c) {
    float level = 0, seconds = 0;
    int n;
    if (!SCAN(c, 2, "( %f, %f )", &level, &seconds)) return commandParseError("Error parsing shakeCamera command parms");
    if (c.run) gMainView->shakeDueToScript(level, seconds);
    return 1;
}

int cmdInsetWindowCreate(Cmd& c) {
    float v[4];
    int n;
    if (!SCAN(c, 4, "( %f , %f , %f , %f )", &v[0], &v[1], &v[2], &v[3]))
        return commandParseError("Error parsing insetWindowCreate() arguments");
    if (c.run) gGame->activateInsetWindow(v[0], v[1], v[2], v[3]);
    return 1;
}

int cmdInsetWindowRemove(Cmd& c) {
    int n;
    if (!SCAN(c, 0, "( )")) return commandParseError("Error parsing insetWindowRemove() command");
    if (c.run) gGame->hideInsetWindow();
    return 1;
}

int cmdDisplayBitmap(Cmd& c) {
    char file[kCommandArgSize];
    float seconds = 0;
    int n;
    // The file name ends at a blank, a comma or ')', so it cannot contain spaces.
    if (!SCAN(c, 1, "( %" ARG "[^ ,)] ", file)) return commandParseError("Error parsing displayBitmap() parms");
    if (c.text[c.pos] == ',' && !SCAN(c, 1, ", %f ", &seconds)) return commandParseError("Error parsing displayBitmap time argument");
    if (!take(c, ')')) return commandParseError("Can't find matching ) in displayBitmap command");
    if (c.run) gameImports().displayBitmap(file, seconds);
    return 1;
}

// --- sound and music ----------------------------------------------------------------------

int cmdPlaySfx(Cmd& c) {
    char sfx[kCommandArgSize], handle[kCommandArgSize];
    // An empty handle means that the script did not ask to keep the sound; the test near the end
    // depends on it.
    handle[0] = 0;
    int n;
    if (!SCANC(c, 1, "(%" ARG "[^,)]", sfx)) return commandParseError("Error parsing playSfx parms");
    if (c.text[c.pos] == ',' && !SCANC(c, 1, ",%" ARG "[^)]", handle)) return commandParseError("Error parsing playSfx parms");
    if (!take(c, ')')) return commandParseError("Can't find matching ) in playSfx command");
    trimSpace(sfx);
    trimSpace(handle);
    // The handle's length is checked before c.run, so the syntax check reports it as well.
    if (!fits(handle, kSfxHandleNameSize))
        return commandParseError("handle name %s is too long, max %d chars", handle, kSfxHandleNameSize - 1);
    if (!c.run) return 1;
    int h = 0;
    // Sounds whose name starts with "cue", in upper or lower case, play on channel 1. If that
    // channel is disabled the command succeeds without a sound, and the handle is left as it was.
    if (strnicmp(sfx, "cue", 3) == 0) {
        if (!gameImports().isSfxChannelEnabled(1)) return 1;
        // Push and pop enclose the channel choice, so it applies to this sound and the options in
        // force before come back. An early return between the two would leave the stack
        // unbalanced.
        gameImports().pushSfxOptions();
        gameImports().setNextSfxChannel(1);
        h = gameImports().startSfx(gEventList, sfx);
        gameImports().popSfxOptions();
    } else {
        h = gameImports().startSfx(gEventList, sfx);
    }
    if (handle[0]) gEventList->setSfxHandle(handle, h);
    return 1;
}

int cmdKillSfx(Cmd& c) {
    char handle[kCommandArgSize];
    float seconds = 0;
    int n;
    if (!SCANC(c, 1, "(%" ARG "[^,)]", handle)) return commandParseError("Error parsing killSfx parms");
    if (c.text[c.pos] == ',' && !SCANC(c, 1, ",%f", &seconds)) return commandParseError("Error parsing killSfx parms");
    if (!take(c, ')')) return commandParseError("Can't find matching ) in killSfx command");
    trimSpace(handle);
    if (!c.run) return 1;
    const int h = gEventList->getSfxHandle(handle);
    // A positive time fades the sound to silence, and the last argument is 1 where cmdFadeSfx
    // passes 0. With no time given the sound is stopped at once.
    if (seconds > 0) gameImports().fadeSfx(h, 0.0f, seconds, 1);
    else gameImports().killSfx(h);
    gEventList->pollSfxHandles();
    return 1;
}

int cmdFadeSfx(Cmd& c) {
    char handle[kCommandArgSize];
    float volume = 0, seconds = 0;
    int n;
    if (!SCAN(c, 3, "(%" ARG "[^,], %f, %f )", handle, &volume, &seconds)) return commandParseError("Error parsing fadeSfx parms");
    trimSpace(handle);
    if (!c.run) return 1;
    const int h = gEventList->getSfxHandle(handle);
    // A time of 0 or less sets the volume directly instead of starting a fade.
    if (seconds > 0) gameImports().fadeSfx(h, volume, seconds, 0);
    else gameImports().setSfxVol(h, volume);
    return 1;
}

int cmdFadeAmbientSound(Cmd& c) {
    float goal = 0, seconds = 0;
    int n;
    if (!SCAN(c, 2, "(%f, %f )", &goal, &seconds)) return commandParseError("Error parsing fadeAmbientSound parms");
    if (c.run) gameImports().fadeAmbientSound(goal, seconds);
    return 1;
}

int cmdSetMusic(Cmd& c) {
    char name[kCommandArgSize];
    int n;
    if (!SCAN(c, 1, "(%" ARG "[^)])", name)) return commandParseError("Error parsing setMusic parms");
    if (c.run) gameImports().setMusic(name);
    return 1;
}

// --- the world -----------------------------------------------------------------------------

int cmdSetFog(Cmd& c) {
    int r = 0, g = 0, b = 0, n;
    float fogNear = 0, fogFar = 0, ramp = 0;
    if (!SCANC(c, 5, "( %d , %d , %d , %f , %f", &r, &g, &b, &fogNear, &fogFar)) return commandParseError("Error parsing setFog arguments");
    // The ramp time is optional and stays 0 when it is left out.
    if (c.text[c.pos] == ',' && !SCANC(c, 1, ",%f", &ramp)) return commandParseError("Error parsing setFog rampTime argument");
    if (!take(c, ')')) return commandParseError("Error parsing setFog arguments");
    if (c.run) gPortalSet->setFog(r, g, b, fogNear, fogFar, ramp);
    return 1;
}

int cmdEnableVolumetricFog(Cmd& c) {
    char cond[kCommandArgSize];
    int n;
    if (!SCAN(c, 1, "( %" ARG "[^)] )", cond)) return commandParseError("Error parsing enableVolumetricFog parms");
    trimSpace(cond);
    bool on = false;
    if (!condition(cond, on)) return 0;
    // The stored flag has the opposite sense of the command: enabling the fog writes 0.
    if (c.run) gPortalSet->volumetricFogOff = on ? 0 : 1;
    return 1;
}

int cmdSetAmbientLight(Cmd& c) {
    float level = 0, seconds = 0;
    int n;
    if (!SCAN(c, 2, "(%f, %f)", &level, &seconds)) return commandParseError("Error parsing setAmbientLight parms");
    // The negated test refuses a NaN as well as values outside 0 to 100.
    if (!(level >= 0.0f && level <= 100.0f)) return commandParseError("Ambient value %g is out of range (1..100)", level);
    // Scripts give a percentage and the set takes a fraction: 50 becomes 0.5.
    if (c.run) gPortalSet->setAmbientLight(level * 0.01f, seconds);
    return 1;
}

int cmdSetSunlight(Cmd& c) {
    float x = 0, y = 0, z = 0, intensity = 0;
    int n;
    if (!SCAN(c, 4, "(%f , %f , %f , %f )", &x, &y, &z, &intensity)) return commandParseError("Error parsing setSunlight command parms");
    // Running it stops the game ("Old function CVorakSet::setSunlight
    // called"): the checking pass reports it, so that a script that passes
    // the check never resets the console.
    if (syntaxCheckMode) return commandParseError("setSunlight - Old function: running it stops the game");
    CVector direction(x, y, z);
    const float length = std::sqrt(x * x + y * y + z * z);
    // The direction is scaled to length 1, so (3, 4, 0) with length 5 becomes (0.6, 0.8, 0). A
    // zero vector is passed on as it is, which avoids a division by zero.
    if (length > 0) direction = CVector(x / length, y / length, z / length);
    if (c.run) gSet->setSunlight(direction, intensity);
    return 1;
}

int cmdSetWaterHeight(Cmd& c) {
    float height = 0, seconds = 0;
    int n;
    if (!SCANC(c, 1, "( %f", &height)) return commandParseError("Error parsing setWaterHeight arguments");
    // The time is optional; without it 0 is passed to setWaterHeight.
    if (c.text[c.pos] == ',' && !SCANC(c, 1, ", %f", &seconds)) return commandParseError("Error parsing setWaterHeight arguments");
    if (!take(c, ')')) return commandParseError("Error parsing setWaterHeight arguments");
    if (c.run) gPortalSet->setWaterHeight(height, seconds);
    return 1;
}

int cmdSetWeather(Cmd& c) {
    char word[kCommandArgSize];
    int n, type = 0;
    if (!SCAN(c, 1, "(%" ARG "[^)])", word)) return commandParseError("Error parsing setWeather command parms");
    trimSpace(word);
    if (!parseWeatherType(word, type)) return commandParseError("Invalid weather type: %s", word);
    // The checking pass does more than check here: it has the weather type cached ahead of the
    // moment when a running script sets it.
    if (syntaxCheckMode) gWeather->cache(type);
    else if (c.run) gWeather->setWeather(type);
    return 1;
}

int cmdLightning(Cmd& c) {
    int n;
    if (!SCAN(c, 0, "( )")) return commandParseError("Error parsing lightning command");
    if (c.run) gWeather->lightningNow(0.1f, 1);
    return 1;
}

int cmdEnableSetGeometry(Cmd& c) {
    char room[kCommandArgSize], pattern[kCommandArgSize], cond[kCommandArgSize];
    int n;
    if (!SCAN(c, 3, "( %" ARG "[^,], %" ARG "[^,], %" ARG "[^)] )", room, pattern, cond))
        return commandParseError("Error parsing enableSetGeometry parms");
    trimSpace(room);
    trimSpace(pattern);
    trimSpace(cond);
    // The room is looked up in both modes and its index is used below, so an unknown name has to
    // stop the command before that.
    const int index = gPortalSet->findRoomByName(room);
    if (index < 0) return commandParseError("No such room '%s'", room);
    bool on = false;
    if (!condition(cond, on)) return 0;
    // While checking, the pattern has to match at least one part of the room, which catches
    // misspelt part names. The parts themselves are not changed.
    if (syntaxCheckMode) {
        const CRoom* r = gPortalSet->rooms[index];
        int matching = 0;
        // A room slot can be null; it then counts as having no matching part.
        for (int i = 0; r && i < r->renderPartCount; ++i)
            if (simplePatternMatch(pattern, r->renderParts[i].name, false)) ++matching;
        if (!matching) return commandParseError("No parts in room '%s' found matching '%s'", room, pattern);
        return 1;
    }
    if (!c.run) return 1;
    // Gore and fire are told after the parts have changed, so that they see the new state of the
    // room.
    gPortalSet->rooms[index]->enableParts(pattern, on ? 1 : 0);
    gameImports().goreRoomPartsChanged();
    gameImports().fireRoomPartsChanged();
    return 1;
}

int cmdEnablePathPoint(Cmd& c) {
    char name[kCommandArgSize], cond[kCommandArgSize];
    int n;
    if (!SCAN(c, 2, "(%" ARG "[^,], %" ARG "[^)])", name, cond)) return commandParseError("Error parsing enablePathPoint command parms");
    trimSpace(name);
    trimSpace(cond);
    bool on = false;
    if (!condition(cond, on)) return 0;
    if (!c.run) return 1;
    // Unlike the room in enableSetGeometry, the path point is looked up just when the command
    // runs; checking a script does not find a misspelt one.
    const int index = gPortalSet->findPathPointByName(name);
    if (index < 0) return commandParseError("Can't find pathPoint '%s' in set", name);
    gPortalSet->enablePathPoint(index, on);
    return 1;
}

// --- level objects ---------------------------------------------------------------------------

int alarm(Cmd& c, bool on) {
    char name[kCommandArgSize];
    int n;
    if (!SCAN(c, 1, "(%" ARG "[^)])", name))
        return commandParseError(on ? "Error parsing activateAlarm command parms" : "Error parsing deActivateAlarm command parms");
    trimSpace(name);
    CVorakActor* a = actorOf(c, name, alarmClass());
    if (!a) return 0;
    // Stops here for an absent alarm as well as in check mode.
    if (!c.run) return 1;
    if (on) gameImports().activateAlarm(a);
    else gameImports().deActivateAlarm(a);
    return 1;
}
int cmdActivateAlarm(Cmd& c) { return alarm(c, true); }
int cmdDeActivateAlarm(Cmd& c) { return alarm(c, false); }

int cmdSetDoorState(Cmd& c) {
    char name[kCommandArgSize], word[kCommandArgSize];
    int n, state = 0;
    if (!SCAN(c, 2, "(%" ARG "[^,], %" ARG "[^)])", name, word)) return commandParseError("Error parsing setDoorState command parms");
    trimSpace(name);
    trimSpace(word);
    // The state word is turned into its number first, so a bad word is reported whatever the actor
    // turns out to be.
    if (!parseDoorState(word, state)) return commandParseError("Invalid door state '%s'", word);
    CVorakActor* a = actorOf(c, name, doorClass());
    if (!a) return 0;
    if (c.run) gameImports().setDoorState(a, state);
    return 1;
}

int cmdSetLeverState(Cmd& c) {
    char name[kCommandArgSize], cond[kCommandArgSize];
    int n;
    if (!SCAN(c, 2, "(%" ARG "[^,], %" ARG "[^)])", name, cond)) return commandParseError("Error parsing setLeverState command parms");
    trimSpace(name);
    trimSpace(cond);
    CVorakActor* a = actorOf(c, name, leverClass());
    if (!a) return 0;
    bool on = false;
    if (!condition(cond, on)) return 0;
    // A lever has a position from 0 to 1; the condition moves it to one end or the other.
    if (c.run) gameImports().setLeverOnPct(a, on ? 1.0f : 0.0f, 1);
    return 1;
}

// --- the hero ----------------------------------------------------------------------------------

int heroMode(Cmd& c, bool boss) {
    char cond[kCommandArgSize];
    if (const char* error = parseParenArg(c.text, c.pos, cond, sizeof cond, true)) return commandParseError("%s", error);
    // In check mode just the parentheses have been looked at; the condition is evaluated below,
    // when the command runs.
    if (!c.run) return 1;
    const bool on = gEventList->isActive(cond) != 0;
    // The null test covers both a missing hero and a cast that does not succeed; either way the
    // command counts as done.
    CVorakActor* hero = actorCast(gameImports().hero(0), heroClass().nameHash);
    if (!hero) return 1;
    if (boss) gameImports().setBossMode(hero, on);
    else gameImports().setFallMode(hero, on);
    return 1;
}
int cmdSetBossMode(Cmd& c) { return heroMode(c, true); }
int cmdSetFallMode(Cmd& c) { return heroMode(c, false); }

int cmdSetSlowMoAvailability(Cmd& c) {
    char cond[kCommandArgSize];
    int n;
    if (!SCAN(c, 1, "( %" ARG "[^)] )", cond)) return commandParseError("Error parsing setSlowMoAvailability parms");
    trimSpace(cond);
    bool on = false;
    // The result says whether the condition could be read, not what it was: a valid condition that
    // is false still gives 1.
    return condition(cond, on) ? 1 : 0;
}

// --- recorded input ----------------------------------------------------------------------------

int cmdVcrPlay(Cmd& c) {
    char name[kCommandArgSize], file[kCommandArgSize];
    int n;
    if (!SCAN(c, 2, "(%" ARG "[^,], %" ARG "[^)])", name, file)) return commandParseError("Error parsing vcrPlay command parms");
    trimSpace(name);
    trimSpace(file);
    // The recording keeps its name in a field of kVcrNameSize, so the length is checked before the
    // file is looked for.
    if (!fits(file, kVcrNameSize)) return nameTooLong("Vcr file name", file, kVcrNameSize);
    CVorakActor* a = actorOf(c, name, characterClass());
    if (!a) return 0;
    // The file must exist and not be empty, in check mode too, so a missing recording is found
    // before the script needs it.
    if (dosFileLength("data", file) <= 0) return commandParseError("Can't find vcr file '%s'", file);
    if (c.run) {
        gVcr->load(file);
        // The character is assigned after the load, and c.run guarantees that it is not the absent
        // marker.
        gVcr->character = a;
    }
    return 1;
}

int cmdVcrStop(Cmd& c) {
    int n;
    if (!SCAN(c, 0, " ( )")) return commandParseError("Error vcrStop() command");
    if (c.run) gVcr->freeMemory();
    return 1;
}

// --- the table ---------------------------------------------------------------------------------

struct SCommand {
    // A command word and its handler. The handler starts with the cursor behind the word and its
    // blanks, and returns 1 for success or 0 with the error in syntaxErrorBuf.
    const char* word;
    int (*run)(Cmd& c);
};

// The order of the rows does not matter: runCommand compares the word's full length and then the
// character behind it, so "createActor" does not catch "createActorGroup".
constexpr SCommand kCommands[] = {
    {"activateAlarm", cmdActivateAlarm},
    {"addObjective", cmdAddObjective},
    {"enablePathPoint", cmdEnablePathPoint},
    {"beginCarryItem", cmdBeginCarryItem},
    {"controlCharacter", cmdControlCharacter},
    {"createActor", cmdCreateActor},
    {"createActorGroup", cmdCreateActorGroup},
    {"createExplosion", cmdCreateExplosion},
    {"deActivateAlarm", cmdDeActivateAlarm},
    {"debugCharacter", cmdDebugCharacter},
    {"deleteActor", cmdDeleteActor},
    {"deleteActorGroup", cmdDeleteActorGroup},
    {"displayBitmap", cmdDisplayBitmap},
    {"displayObjective", cmdDisplayObjective},
    {"dropItem", cmdDropItem},
    {"enableVolumetricFog", cmdEnableVolumetricFog},
    {"enableSetGeometry", cmdEnableSetGeometry},
    {"fadeAmbientSound", cmdFadeAmbientSound},
    {"fadeSfx", cmdFadeSfx},
    {"flagOn", cmdFlagOn},
    {"flagOff", cmdFlagOff},
    {"gameFlagOn", cmdGameFlagOn},
    {"gameFlagOff", cmdGameFlagOff},
    {"getCharacterHealth", cmdGetCharacterHealth},
    {"hurtActor", cmdHurtActor},
    {"hurtCharacter", cmdHurtCharacter},
    {"hurtSet", cmdHurtSet},
    {"incCounter", cmdIncCounter},
    {"insetWindowCreate", cmdInsetWindowCreate},
    {"insetWindowRemove", cmdInsetWindowRemove},
    {"decCounter", cmdDecCounter},
    {"killCharacter", cmdKillCharacter},
    {"killHero", cmdKillHero},
    {"killSfx", cmdKillSfx},
    {"lightning", cmdLightning},
    {"playSfx", cmdPlaySfx},
    {"removeObjective", cmdRemoveObjective},
    {"resetGore", cmdResetGore},
    {"setActorBool", cmdSetActorBool},
    {"setMusic", cmdSetMusic},
    {"setCameraModeOrbit", cmdSetCameraModeOrbit},
    {"setCameraModeLockOn", cmdSetCameraModeLockOn},
    {"setCameraModeFollow", cmdSetCameraModeFollow},
    {"setCameraModeNormal", cmdSetCameraModeNormal},
    {"setCameraPathActor", cmdSetCameraPathActor},
    {"setCounter", cmdSetCounter},
    {"setDoorState", cmdSetDoorState},
    {"setFog", cmdSetFog},
    {"setAmbientLight", cmdSetAmbientLight},
    {"setBossMode", cmdSetBossMode},
    {"setFallMode", cmdSetFallMode},
    {"setLeverState", cmdSetLeverState},
    {"setModelState", cmdSetModelState},
    {"setObjectiveActor", cmdSetObjectiveActor},
    {"setSlowMoAvailability", cmdSetSlowMoAvailability},
    {"setSunlight", cmdSetSunlight},
    {"setTimer", cmdSetTimer},
    {"setRealTimer", cmdSetRealTimer},
    {"setWaterHeight", cmdSetWaterHeight},
    {"setWeather", cmdSetWeather},
    {"shakeCamera", cmdShakeCamera},
    {"slamModelToMotion", cmdSlamModelToMotion},
    {"spawnCharacter", cmdSpawnCharacter},
    {"warpTo", cmdWarpTo},
    {"vcrPlay", cmdVcrPlay},
    {"vcrStop", cmdVcrStop},
};
// Adding or removing a command means changing this count too.
static_assert(sizeof kCommands / sizeof kCommands[0] == 66, "every command word has its entry");

}  // namespace

int CEventList::runCommand(const char* piece) {
    for (const SCommand& command : kCommands) {
        const size_t length = strlen(command.word);
        // The word is matched without regard to case and must not be followed by a letter or
        // digit: "flagOnX(a)" is not taken as flagOn.
        if (strnicmp(piece, command.word, length) != 0 || isalnum((unsigned char)piece[length])) continue;
        // The cursor starts behind the word. In check mode run is false from the start, and an
        // absent actor can clear it later.
        Cmd c{piece, (int)length, syntaxCheckMode == 0};
        skipBlanks(c);
        if (!command.run(c)) return 0;
        skipBlanks(c);
        // Anything but blanks after the closing parenthesis is an error. When the script is
        // running the command has already taken effect by then, so a result of 0 does not mean
        // that nothing happened.
        if (piece[c.pos]) return commandParseError("Extra characters found");
        return 1;
    }
    // Reached when no row matched; the message quotes the piece from its start.
    return commandParseError("Unknown meta-function starting at %s", piece);
}
