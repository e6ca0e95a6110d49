// The event list: the blackboard through which level objects, mission
// scripts and game code talk to each other without knowing each other.
//
// Everything arrives as text. raiseEvent splits a command string on ';': a
// bare name is recorded (upper-cased) and becomes visible to conditions at the
// next per-frame step, for one frame; a name(args) piece runs an event command
// at once. isActive evaluates a condition over the same state: this frame's
// events, persistent events, game flags, running timers, counters, actor
// variables and actors found by name (game/events/conditions.cpp).
//
// There is one list, ourEventList, reached through gEventList. Every table is
// a count and fixed arrays kept packed (a removal shifts the later entries
// down, keeping their order); names compare without regard to case. Nothing
// is allocated. Table overflows, negative timers and the like are fatal;
// parse errors of a piece or a condition are not: their text is left in
// syntaxErrorBuf and written to the debug output.
//
// The frame's order gives the timing: the script runs before process and the
// actors after it, so the actors see an event the script raised in the same
// frame, and the script sees an event an actor raised two frames later.
#pragma once

class CVorakActor;
struct SSaveGameState;

constexpr int kMaxEvents = 100;            // raised and current events of a frame
constexpr int kEventNameSize = 32;         // names of at most 31 characters
constexpr int kMaxGameFlags = 40;          // of the 100 slots of the flag table
constexpr int kGameFlagSlots = 100;
constexpr int kMaxPersistentEvents = 100;
constexpr int kMaxTimers = 20;             // game timers, and real timers
constexpr int kMaxCounters = 10;
constexpr int kMaxActorVars = 25;
constexpr int kActorVarNameSize = 30;      // variable names of at most 29 characters
constexpr int kMaxSfxHandles = 20;
constexpr int kSfxHandleNameSize = 20;     // handle names of at most 19 characters
constexpr int kSfxSampleNameSize = 256;
constexpr int kCommandPieceSize = 512;     // one piece of a command string
constexpr int kSyntaxErrorSize = 300;
constexpr int kConditionNameSize = 64;     // a name in a condition: at most 63 characters
constexpr int kConditionArgSize = 100;     // an argument of a meta-function: at most 99

// One named sound: a handle under a name of the event list's own.
struct SEventSfx {
    int handle;
    char name[kSfxHandleNameSize];
    char sampleName[kSfxSampleNameSize];
    float position;  // seconds, as the sound engine reports it
    float volume;
};

class CEventList {
public:
    int eventCount;
    char events[kMaxEvents][kEventNameSize];  // raised since the last process, upper-cased
    int currentEventCount;
    char currentEvents[kMaxEvents][kEventNameSize];  // what conditions see this frame
    int gameFlagCount;
    char gameFlags[kGameFlagSlots][kEventNameSize];
    int persistentEventCount;
    char persistentEvents[kMaxPersistentEvents][kEventNameSize];
    int timerCount;
    char timerNames[kMaxTimers][kEventNameSize];
    float timerTimes[kMaxTimers];  // remaining seconds of game time
    int realTimerCount;
    char realTimerNames[kMaxTimers][kEventNameSize];
    float realTimerTimes[kMaxTimers];  // remaining seconds of real time
    int counterCount;
    char counterNames[kMaxCounters][kEventNameSize];
    int counterValues[kMaxCounters];
    int actorVarCount;
    char actorVarNames[kMaxActorVars][kActorVarNameSize];
    char actorVarActorNames[kMaxActorVars][kEventNameSize];  // the bound actor's name
    int sfxHandleCount;
    SEventSfx sfxHandles[kMaxSfxHandles];

    // reset, then clearGameFlags.
    CEventList();

    // --- text entry points -------------------------------------------------
    // Clears syntax-check mode and runs parseCommandString; its result.
    int raiseEvent(const char* events);
    // Splits on ';' and runs each non-empty piece in order; a failing piece is
    // written to the debug output and the next one still runs. 1, or 0 at the
    // first failing piece in syntax-check mode.
    int parseCommandString(const char* events);
    // One piece: a bare event name is recorded once per frame; a piece with
    // '(' runs an event command. 1 on success, 0 on a parse error (text in
    // syntaxErrorBuf). 100 distinct events in one frame and a 101st is fatal.
    int raiseSingleEvent(const char* piece);
    // Parses the command string without effects: null when every piece
    // passes (or the string is empty), else the error text.
    const char* syntaxCheckCommand(const char* events);
    // The same for a condition.
    const char* syntaxCheckCondition(const char* condition);

    // --- conditions (game/events/conditions.cpp) ------------------------------
    // The value of a condition: null, empty and "none" are false, "true" is
    // true; a parse error is written to the debug output and is false.
    int isActive(const char* condition);
    // Clears syntaxErrorBuf and parses the whole text: 0 false, 1 true,
    // negative on an error (text in syntaxErrorBuf).
    int parseEntireExpression(const char* text);
    // An operator chain of '&' and '|', left to right; stops at any other
    // character, leaving pos there.
    int parseExpression(const char* text, int& pos);
    // One operand: a parenthesised expression, '!' and an operand, an event
    // name or a meta-function.
    int parsePrimary(const char* text, int& pos);
    // True for "TRUE", a current event, a persistent event, a game flag or a
    // running timer of that name.
    int singleEventRaised(const char* name);

    // --- per frame and lifetime ------------------------------------------------
    // The frame's events become the current ones; the timers run down by the
    // game's scaled and real frame times; the named sounds are polled.
    void process();
    // Empties everything but the game flags and the real timers.
    void reset();
    // Empties the game flags; on difficulty 2 sets "combatModeHard".
    void clearGameFlags();
    // reset, clearGameFlags, then the saved game flags in order. A state
    // holding fewer than 0 or more than kMaxGameFlags flags is fatal.
    void loadState(const SSaveGameState& state);
    // Draws the tables with the debug font, one line each.
    void debug();

    // --- tables ----------------------------------------------------------------
    // on 0 removes, on 1 adds (upper-cased). Null or empty does nothing. Fatal:
    // a full table ("Too many game flags", "Too many persistent events"), a
    // name of 32 characters or more ("Event name %s too long!").
    void setGameFlag(const char* name, int on);
    int findGameFlag(const char* name);
    void setPersistentEvent(const char* name, int on);
    int findPersistentEvent(const char* name);
    // A positive time starts or restarts the timer, 0 removes it. Fatal: a
    // negative or not-a-number time, a 21st timer. A name of 32 characters or
    // more is refused with a warning.
    void setTimerEvent(const char* name, float seconds);
    int findTimerEvent(const char* name);
    void setRealTimerEvent(const char* name, float seconds);
    int findRealTimerEvent(const char* name);
    // 0 removes the counter; another value sets or adds it (an 11th is
    // fatal). A name of 32 characters or more is refused with a warning.
    void setCounter(const char* name, int value);
    // The value; 0 when there is no such counter.
    int getCounter(const char* name);
    int findCounter(const char* name);
    // Binds a variable to an actor by the actor's name; null unbinds. Fatal:
    // an actor without a name, a 26th variable. A variable name of 30
    // characters or more is refused with a warning.
    void setActorVariable(const char* name, CVorakActor* actor);
    // The first actor of the scene with the bound name; null when the
    // variable is unbound or no actor has that name.
    CVorakActor* lookupActorVariable(const char* name);
    int findActorVar(const char* name);
    // Stores a sound handle under a name and polls: a sound that is not
    // playing leaves no entry. Fatal: a 21st name, a name of 20 characters or
    // more.
    void setSfxHandle(const char* name, int handle);
    // The handle stored under the name after a poll; 0 when there is none.
    int getSfxHandle(const char* name);
    int findSfxHandleByName(const char* name);
    // Keeps the entries whose sounds still play, with their sample, position
    // and volume; drops the others.
    void pollSfxHandles();
    // Starts again every named sound that stopped, at its position and with
    // its volume; then polls.
    void restartSounds();

    // A letter, a digit, '_' or '-'.
    static int isValidEventNameChar(int c);

private:
    // The event commands: runs a name(args) piece. 1 on success, 0 on an
    // error (text in syntaxErrorBuf).
    int runCommand(const char* piece);
    // One meta-function of a condition; pos is at its '('.
    int parseMetaFunction(const char* name, const char* text, int& pos);
    // Shared by the two timer tables.
    void setTimer(const char* who, const char* kind, int& count, char (*names)[kEventNameSize], float* times,
                  const char* name, float seconds);
};

extern CEventList ourEventList;
extern CEventList* gEventList;  // &ourEventList

// The text of the last parse error of a command or condition.
extern char syntaxErrorBuf[kSyntaxErrorSize];
// Non-zero while a syntax check runs: commands and names are checked but
// take no effect.
extern int syntaxCheckMode;
