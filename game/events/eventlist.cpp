// The event list's tables, the splitting of command strings, the recording
// of bare events and the per-frame step.
#include "game/events/eventlist.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/loop/game.h"
#include "game/loop/savestate.h"
#include "platform/os/clib.h"
#include "render/font/font.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "world/actor/actor.h"
#include "world/scene/vorakset.h"

// Keeps named state in packed tables that commands write and conditions read. Text enters through
// raiseEvent, parseCommandString cuts it into pieces, and raiseSingleEvent either records a bare
// name or hands a piece with '(' to runCommand. Recorded names wait in events until process moves
// them to currentEvents; the same step ages both timer tables and polls the sounds. The setters
// share the helpers below, and an index from a find method holds only until the next removal.
// Parsing goes through the global syntaxErrorBuf and syntaxCheckMode, so error text has to be used
// before the next parse overwrites it.
CEventList ourEventList;
CEventList* gEventList = &ourEventList;

char syntaxErrorBuf[kSyntaxErrorSize];
int syntaxCheckMode;

namespace {

inline bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Fills syntaxErrorBuf and fails the piece.
int pieceError(const char* format, const char* argument) {
    snprintf(syntaxErrorBuf, sizeof syntaxErrorBuf, format, argument);
    return 0;
}

// The index of name in a packed table of count names; -1 when absent.
template <int N>
int findName(const char (*names)[N], int count, const char* name) {
    // A null name counts as absent, so the find methods can pass on their callers' names
    // unchecked.
    if (!name) return -1;
    for (int i = 0; i < count; ++i)
        if (stricmp(names[i], name) == 0) return i;
    return -1;
}

// Removes entry index of parallel packed arrays, keeping the order.
template <typename T>
void removeEntry(T* array, int count, int index) {
    // The caller lowers count itself, after all parallel arrays have been shifted with the old
    // value. Removing index 1 of 4 moves entries 2 and 3 down to 1 and 2.
    for (int i = index + 1; i < count; ++i) array[i - 1] = array[i];
}
template <int N>
void removeName(char (*names)[N], int count, int index) {
    for (int i = index + 1; i < count; ++i) memcpy(names[i - 1], names[i], N);
}

// Copies name, which fits, upper-cased.
void copyUpper(char* out, const char* name) {
    int i = 0;
    // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char.
    for (; name[i]; ++i) out[i] = (char)toupper((unsigned char)name[i]);
    out[i] = 0;
}

// True when name fits a field of size characters; otherwise warns in the
// field owner's words and the caller refuses the name.
bool nameFits(const char* who, const char* what, const char* name, int size) {
    // The comparison is strict to leave a byte for the terminator: with size 32, a name of 31
    // characters passes and one of 32 does not.
    if (strlen(name) < (size_t)size) return true;
    debugPrintf("EVENT: **WARNING** %s - %s name %s is too long - max %d characters\n", who, what, name, size - 1);
    return false;
}

// Shared by setGameFlag and setPersistentEvent.
void setFlag(int& count, char (*names)[kEventNameSize], int capacity, const char* full, const char* name, int on) {
    if (!name || !name[0]) return;
    const int at = findName(names, count, name);
    if (!on) {
        if (at >= 0) {
            removeName(names, count, at);
            --count;
        }
        return;
    }
    // A flag that is already set returns before the capacity test, so setting it again is harmless
    // even in a full table.
    if (at >= 0) return;
    if (count >= capacity) GTFO("%s", full);
    if (strlen(name) >= (size_t)kEventNameSize) GTFO("Event name %s too long!", name);
    copyUpper(names[count], name);
    ++count;
}

// Runs a timer table down by dt, removing the timers that ran out.
void runDown(int& count, char (*names)[kEventNameSize], float* times, float dt) {
    // After a removal the next timer has moved into slot i, so i advances only when the timer
    // stays. With a dt of 0.25, a timer of 0.5 drops to 0.25 and then to 0, and goes on that
    // second step because 0 counts as run out.
    for (int i = 0; i < count;) {
        times[i] -= dt;
        if (times[i] <= 0.0f) {
            removeName(names, count, i);
            removeEntry(times, count, i);
            --count;
        } else {
            ++i;
        }
    }
}

}  // namespace

CEventList::CEventList() {
    // reset leaves realTimerCount alone; for ourEventList it starts at zero because the object has
    // static storage.
    reset();
    clearGameFlags();
}

// --- text entry points -------------------------------------------------------

int CEventList::raiseEvent(const char* text) {
    syntaxCheckMode = 0;
    return parseCommandString(text);
}

// The split looks only for ';', so one inside parentheses ends the piece too. The text " a ;
// ;b(1)" gives "a", an empty piece that is skipped, and "b(1)".
int CEventList::parseCommandString(const char* text) {
    if (!text) return 1;
    char piece[kCommandPieceSize];
    const char* p = text;
    for (;;) {
        while (isBlank((unsigned char)*p)) ++p;
        if (!*p) return 1;
        int length = 0;
        bool tooLong = false;
        for (; *p && *p != ';'; ++p) {
            // At most 511 characters are kept. The rest is still consumed up to the ';', so the
            // next piece starts in the right place and the long one is reported instead of being
            // run cut short.
            if (length < kCommandPieceSize - 1) piece[length++] = *p;
            else tooLong = true;
        }
        if (*p == ';') ++p;
        while (length > 0 && isBlank((unsigned char)piece[length - 1])) --length;
        piece[length] = 0;
        if (!length) continue;
        int ok;
        if (tooLong) {
            snprintf(syntaxErrorBuf, sizeof syntaxErrorBuf, "Command too long (max %d chars): %.40s...",
                     kCommandPieceSize - 1, piece);
            ok = 0;
        } else {
            ok = raiseSingleEvent(piece);
        }
        if (!ok) {
            // Only a syntax check stops here. A live string reports the error and goes on, so it
            // returns 1 even when some of its pieces failed.
            if (syntaxCheckMode) return 0;
            debugPrintf("EVENT: **WARNING** Error: %s\n", syntaxErrorBuf);
        }
    }
}

int CEventList::raiseSingleEvent(const char* piece) {
    syntaxErrorBuf[0] = 0;
    if (!piece || !piece[0] || stricmp(piece, "none") == 0) return 1;
    // One leading '.' is dropped, so ".alarm" and "alarm" record the same event.
    if (piece[0] == '.') ++piece;
    if (strchr(piece, '(')) return runCommand(piece);
    // A repeated name succeeds before the fullness test, so a full table still accepts events it
    // already holds.
    if (findName(events, eventCount, piece) >= 0) return 1;
    if (strlen(piece) >= (size_t)kEventNameSize) return pieceError("Event name %s is too long", piece);
    if (eventCount >= kMaxEvents) GTFO("Too many events");
    // The name is built directly in the first free slot, which does not count as an entry until
    // eventCount rises. After an invalid character or during a syntax check the count stays, and
    // the next name overwrites the slot.
    char* slot = events[eventCount];
    int i = 0;
    for (; piece[i]; ++i) {
        if (!isValidEventNameChar((unsigned char)piece[i])) {
            slot[0] = 0;
            return pieceError("Event name %s is not valid", piece);
        }
        slot[i] = (char)toupper((unsigned char)piece[i]);
    }
    slot[i] = 0;
    if (!syntaxCheckMode) ++eventCount;
    return 1;
}

const char* CEventList::syntaxCheckCommand(const char* text) {
    if (!text || !text[0]) return nullptr;
    // The previous mode is restored rather than cleared, so a check made during another check does
    // not switch the outer one to live execution.
    const int saved = syntaxCheckMode;
    syntaxCheckMode = 1;
    const int ok = parseCommandString(text);
    syntaxCheckMode = saved;
    return ok ? nullptr : syntaxErrorBuf;
}

const char* CEventList::syntaxCheckCondition(const char* condition) {
    if (!condition || !condition[0]) return nullptr;
    const int saved = syntaxCheckMode;
    syntaxCheckMode = 1;
    const int result = parseEntireExpression(condition);
    syntaxCheckMode = saved;
    // Both 0 and 1 mean the condition parsed, so a well-formed condition that is false right now
    // still passes.
    return result < 0 ? syntaxErrorBuf : nullptr;
}

int CEventList::isValidEventNameChar(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// --- per frame and lifetime ------------------------------------------------------

void CEventList::process() {
    // The copy must come before eventCount is cleared. Names raised from here on fill the emptied
    // table and wait for the next call.
    currentEventCount = eventCount;
    memcpy(currentEvents, events, sizeof currentEvents);
    eventCount = 0;
    runDown(timerCount, timerNames, timerTimes, frameSeconds);
    runDown(realTimerCount, realTimerNames, realTimerTimes, videoDeltaT);
    pollSfxHandles();
}

void CEventList::reset() {
    // Zeroing the counts is enough: old names stay in the arrays, but look-ups stop at the count.
    eventCount = 0;
    currentEventCount = 0;
    persistentEventCount = 0;
    timerCount = 0;
    counterCount = 0;
    actorVarCount = 0;
    sfxHandleCount = 0;
}

void CEventList::clearGameFlags() {
    gameFlagCount = 0;
    // The difficulty is read at the moment of clearing, so it must already be set; a later change
    // does not add or remove the flag.
    if (gGame->difficulty == 2) setGameFlag("combatModeHard", 1);
}

void CEventList::loadState(const SSaveGameState& state) {
    // Emptying first keeps flags set since the save from surviving the load. If combatModeHard is
    // set here and is also among the saved flags, setFlag stores it once.
    reset();
    clearGameFlags();
    // A count below 0 or above the flags that exist comes from a damaged
    // state: refused, not cut to the first flags.
    static_assert(kSavedGameFlags >= kMaxGameFlags, "a saved state holds every game flag");
    static_assert(kSavedGameFlagNameSize == kEventNameSize, "a saved flag's name is an event name");
    const int count = state.gameFlagCount;
    if (count < 0 || count > kMaxGameFlags)
        GTFO("CEventList::loadState - the saved game holds %d game flags, 0 to %d exist", count, kMaxGameFlags);
    for (int i = 0; i < count; ++i) {
        char name[kEventNameSize];
        // The saved bytes might lack a terminator and state is const, so the name is ended in a
        // local copy.
        memcpy(name, state.gameFlags[i], kEventNameSize);
        name[kEventNameSize - 1] = 0;
        setGameFlag(name, 1);
    }
}

void CEventList::debug() {
    if (!gDebugFont) return;
    const unsigned colour = 0xFFFFFFFFu, shadow = 0xFF000000u;
    const int step = gDebugFont->getCharHeight('X');
    int y = 0;
    auto line = [&](const char* format, auto... args) {
        gDebugFont->drawTextF(0, y, colour, shadow, format, args...);
        y += step;
    };
    for (int i = 0; i < gameFlagCount; ++i) line("Game Flag: %s", gameFlags[i]);
    for (int i = 0; i < persistentEventCount; ++i) line("Persistent: %s", persistentEvents[i]);
    for (int i = 0; i < timerCount; ++i) line("Timer: %5.2f %s", timerTimes[i], timerNames[i]);
    for (int i = 0; i < currentEventCount; ++i) line("%s", currentEvents[i]);
    for (int i = 0; i < counterCount; ++i) line("%s=%d", counterNames[i], counterValues[i]);
    for (int i = 0; i < actorVarCount; ++i) line("%s=%s", actorVarNames[i], actorVarActorNames[i]);
    // Polling first keeps sounds that have ended out of the listing and refreshes the positions
    // shown.
    pollSfxHandles();
    for (int i = 0; i < sfxHandleCount; ++i)
        line("%s=%s %.1f", sfxHandles[i].name, sfxHandles[i].sampleName, sfxHandles[i].position);
}

// --- flags -----------------------------------------------------------------------

void CEventList::setGameFlag(const char* name, int on) {
    setFlag(gameFlagCount, gameFlags, kMaxGameFlags, "Too many game flags", name, on);
}

int CEventList::findGameFlag(const char* name) { return findName(gameFlags, gameFlagCount, name); }

void CEventList::setPersistentEvent(const char* name, int on) {
    setFlag(persistentEventCount, persistentEvents, kMaxPersistentEvents, "Too many persistent events", name, on);
}

int CEventList::findPersistentEvent(const char* name) {
    return findName(persistentEvents, persistentEventCount, name);
}

// --- timers ------------------------------------------------------------------------

void CEventList::setTimer(const char* who, const char* kind, int& count, char (*names)[kEventNameSize],
                          float* times, const char* name, float seconds) {
    if (!name) name = "";
    // NaN compares false with 0 and needs its own test. Once stored it would never satisfy the <=
    // 0 test in runDown, and the timer would never end.
    if (seconds < 0.0f || std::isnan(seconds)) GTFO("%s - invalid duration for %s: %f", who, name, seconds);
    if (!nameFits(who, "timer", name, kEventNameSize)) return;
    const int at = findName(names, count, name);
    if (at >= 0) {
        if (seconds > 0.0f) {
            times[at] = seconds;
        } else {
            removeName(names, count, at);
            removeEntry(times, count, at);
            --count;
        }
        return;
    }
    // Removing a timer that is not running is no error and takes no slot.
    if (seconds == 0.0f) return;
    if (count >= kMaxTimers) GTFO("%s - too many %s!", who, kind);
    // nameFits has already bounded this copy. The name keeps its case, which does not matter
    // because findName ignores it.
    strcpy(names[count], name);
    times[count] = seconds;
    ++count;
}

void CEventList::setTimerEvent(const char* name, float seconds) {
    setTimer("CEventList::setTimerEvent", "timers", timerCount, timerNames, timerTimes, name, seconds);
}

int CEventList::findTimerEvent(const char* name) { return findName(timerNames, timerCount, name); }

void CEventList::setRealTimerEvent(const char* name, float seconds) {
    setTimer("CEventList::setRealTimerEvent", "realTimers", realTimerCount, realTimerNames, realTimerTimes, name,
             seconds);
}

int CEventList::findRealTimerEvent(const char* name) { return findName(realTimerNames, realTimerCount, name); }

// --- counters ----------------------------------------------------------------------

void CEventList::setCounter(const char* name, int value) {
    if (!name) name = "";
    if (!nameFits("CEventList::setCounter", "counter", name, kEventNameSize)) return;
    const int at = findName(counterNames, counterCount, name);
    // Zero is represented by having no entry, matching the 0 that getCounter returns for an
    // unknown name, so counters at zero use none of the ten slots.
    if (value == 0) {
        if (at >= 0) {
            removeName(counterNames, counterCount, at);
            removeEntry(counterValues, counterCount, at);
            --counterCount;
        }
        return;
    }
    if (at >= 0) {
        counterValues[at] = value;
        return;
    }
    if (counterCount >= kMaxCounters) GTFO("CEventList::setCounter - too many counters!");
    strcpy(counterNames[counterCount], name);
    counterValues[counterCount] = value;
    ++counterCount;
}

int CEventList::getCounter(const char* name) {
    const int at = findCounter(name);
    return at >= 0 ? counterValues[at] : 0;
}

int CEventList::findCounter(const char* name) { return findName(counterNames, counterCount, name); }

// --- actor variables -----------------------------------------------------------------

void CEventList::setActorVariable(const char* name, CVorakActor* actor) {
    if (!name) name = "";
    // The binding is kept by name, so an actor without one could not be found again.
    if (actor && !actor->name[0])
        GTFO("Tried to assign actor var %s an actor of type %s with no name", name, actor->getClassName());
    if (!nameFits("CEventList::setActorVariable", "actor variable", name, kActorVarNameSize)) return;
    int at = findActorVar(name);
    if (at >= 0 && !actor) {
        removeName(actorVarNames, actorVarCount, at);
        removeName(actorVarActorNames, actorVarCount, at);
        --actorVarCount;
        return;
    }
    if (at < 0) {
        if (!actor) return;
        if (actorVarCount >= kMaxActorVars)
            GTFO("CEventList::setActorVariable - already too many actor variables.  Max is %d.", kMaxActorVars);
        at = actorVarCount++;
    }
    // Reached for new and rebound variables alike; a rebind replaces the actor and takes the new
    // spelling of the variable's name.
    strcpy(actorVarNames[at], name);
    // Storing the name instead of the pointer means a removed actor leaves nothing dangling:
    // lookupActorVariable searches the scene on each call and returns null if the name is gone.
    memcpy(actorVarActorNames[at], actor->name, kEventNameSize);
    actorVarActorNames[at][kEventNameSize - 1] = 0;
}

CVorakActor* CEventList::lookupActorVariable(const char* name) {
    const int at = findActorVar(name);
    if (at < 0) return nullptr;
    for (int i = 0; i < gSet->actorCount; ++i) {
        CVorakActor* actor = gSet->actorList[i];
        // Slots of the actor list can be null, so the pointer is tested before its name is read.
        if (actor && stricmp(actor->name, actorVarActorNames[at]) == 0) return actor;
    }
    return nullptr;
}

int CEventList::findActorVar(const char* name) { return findName(actorVarNames, actorVarCount, name); }
