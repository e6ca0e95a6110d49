// The mission script: a compiled list of text statements ("lines", from a
// ".scb" file in folder "world") that drives a mission's scripted sequences,
// and the mission's localized dialogue database. There is no byte code: each
// line is matched word by word against the command words every time it runs.
//
// Once per frame process steps the lines from nextCmd with a time budget of
// the frame time: a command that cannot finish (a wait, a spoken line, a
// door being opened) leaves its line to run again at the next frame and ends
// the frame's stepping. The interpreter handles blocks ("{", "}"), labels
// (":name"), if/else, goto, gosub/return and the checking pass itself; the
// commands are in game/script/scriptcommands*.cpp and the words it
// forwards go whole to the event list. render draws the fade, the letterbox
// bars, the current message (the subtitle) and the in-script menu.
//
// Script errors during play are not fatal: the text is reported with the
// line through the editor diagnostics and the script halts for the rest of
// the mission. Errors of the init section, a malformed ".scb" and a
// malformed dialogue database are fatal. One script exists, mrScript,
// reached through gScript; the interpreter's statics serve it alone.
#pragma once

class CVorakActor;
class CInStream;

constexpr int kScriptTagSize = 60;          // tags: 59 characters used
constexpr int kScriptSpeakerSize = 32;      // speaker names: 31 characters used
constexpr int kScriptTextSize = 400;        // dialogue texts: 399 characters used
constexpr int kScriptMaxObjectives = 8;
constexpr int kScriptMenuItems = 4;
constexpr int kScriptMenuCommandSize = 32;  // an item's event command: 31 characters used
constexpr int kScriptCallStackSize = 8;
constexpr int kScriptMessageSize = 1024;
constexpr int kScriptSyntaxErrorSize = 2048;
constexpr int kScriptActorVarMax = 30;      // "@name": at most 30 characters

// One line of a loaded script.
struct SScriptLine {
    int lineNumber;  // the line in the script's source, named in every message
    char* text;      // into the script's text block, NUL-terminated
    int jumpCache;   // 0 not yet found; else the line a skip, goto or gosub goes to
};

// One record of the dialogue database.
struct SDialogueRecord {
    char tag[kScriptTagSize];  // a file-name part: no folder, no extension
    char soundName[kScriptTagSize];
    char speaker[kScriptSpeakerSize];  // "$" the hero, "none", a name or empty
    char text[kScriptTextSize];
};

class CScript {
public:
    int scriptEnded;             // set by end, gtfo, rollCredits, a chain
    CVorakActor* whoIsSpeaking;  // the character of the line being spoken
    CVorakActor* lastSpeaker;    // the last given a line or named by setSpeaker
    int haltState;               // 0 running, 1 one more step, 2 halted

    int dialogueCount;
    SDialogueRecord* dialogue;  // owned, dialogueCount records

    int objectiveCount;
    char objectives[kScriptMaxObjectives][kScriptTagSize];

    // The in-script menu. While menuActive is set the game's control step
    // makes the hero's controls forget held buttons.
    unsigned char menuActive;
    int menuItemCount;
    int menuSelection;
    char menuTitle[kScriptTagSize];
    char menuItems[kScriptMenuItems][kScriptTagSize];
    char menuCommands[kScriptMenuItems][kScriptMenuCommandSize];

    int lineCount;
    SScriptLine* lines;  // owned, lineCount lines
    int nextCmd;         // the line to execute next
    float cmdTimer;      // seconds left of the timed command; -1 none
    float messageTimer;  // seconds left of currentMessage; -1 until replaced
    char currentMessage[kScriptMessageSize];
    float sayTimeOverride;  // -1 none
    int skipLabelLine;      // where a cinematic skip resumes; -1 none
    int callStackCount;
    int callStack[kScriptCallStackSize];
    char* scriptText;  // owned, every line's text
    float fadeTarget[4];   // red, green, blue, alpha; 0 to 1
    float fadeCurrent[4];  // red, green, blue, alpha
    float fadeTimeLeft;    // seconds

    // --- interpreter statics ------------------------------------------------
    static int syntaxCheckMode;  // 0 executing, 1 checking, 2 checking switched off
    static unsigned char executeCommand;  // 1 while a step acts; a command clears it to do nothing
    static int cmdResult;        // 1 done, 0 run the line again, -1 error
    static float cmdDt;          // seconds left of this step's budget
    static char* parms;          // the unparsed rest of the line
    static char syntaxError[kScriptSyntaxErrorSize];
    static float letterBoxBlackT;  // 0 to 1: how far the bars have slid in
    static int lastNon0LetterBoxMode;
    static int debounceHeroControlsPending;
    static int warnedInfiniteLoop;
    static int parsedActorVariable;

    // Empty and reset (restart).
    CScript();
    // freeMemory.
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // --- lifecycle ------------------------------------------------------------
    // Frees the script and its records, loads "world\<name>.scb" (the
    // extension replaced) and the dialogue database named after the file part
    // of name, and resets. A missing ".scb" is only a debug warning: the
    // mission runs without a script. Always true; a bad file is fatal.
    bool load(const char* name);
    // Reads a compiled script from the stream into the lines. Fatal: "CScript::
    // loadBinary - bad version", "- out of memory", "- corrupt" (texts that do
    // not add up to the text size, a short file, a count beyond the texts).
    bool loadBinary(CInStream& in);
    // Resets the run state; lines, text and records stay.
    void restart();
    // Runs the lines from ":initSection" to ":initSectionEnd" at once. Fatal:
    // the end label missing, an error in a line, 10000 steps.
    void runInitSection();
    // One frame of stepping with the scaled frame time as the budget.
    void process();
    // Draws the fade, the letterbox bars, the current message and the menu.
    void render();
    // The checking pass (which caches the lines' lip sync) and the controller
    // icons.
    void cache();
    // The checking pass alone: every line stepped once without effects.
    void cacheLipSyncFiles();
    // Skips the running cinematic to the skip label and runs the script until
    // letterbox mode ends; false (nothing changed) without a skip label.
    // After 300 steps (a line that waits on a condition, a door, a menu or a
    // speaker) the skip gives up with a warning and returns false; the
    // cinematic plays on from the line reached.
    bool skipCinematic();
    // Ends the current speech and the timed command at once.
    void finishCommandNow();
    // Releases lines, text and records; the counts become 0.
    void freeMemory();
    // The height in pixels of one letterbox bar now; 0 in wide-screen mode.
    int getLetterboxBorderThickness();

    // --- the interpreter ---------------------------------------------------------
    // Executes the line at nextCmd with the budget dt (the time left is
    // written back); cmdResult. Fatal for nextCmd outside the lines.
    int singleStep(float& dt);
    // The line after the statement that begins at start; -1 when the script
    // ends first. With afterIf an else and its statement belong to it.
    int skipCommand(int start, int afterIf);
    // The first label line of that name (case-free); -1 when none.
    int findLabel(const char* name);
    // A parenthesised condition of at most 99 characters at parms, checked in
    // a checking pass; null or the error text.
    const char* parseCond(char* buffer);
    // A parenthesised argument of at most size - 1 characters at parms
    // (nested parentheses kept), trimmed; null or the error text ("No opening
    // parenthesis", "Can't find closing parenthesis", "Argument too long").
    const char* parseParenArg(char* buffer, int size);
    // An actor argument of a class (its registry hash and name): the actor, or
    // null with the error text in syntaxError. An "@" variable that is not
    // bound or "$" without a hero is no error: null, parsedActorVariable set
    // and executeCommand cleared.
    CVorakActor* parseActor(const char* name, int classHash, const char* className);
    // The command timer of wait and the speaking commands: t seconds from the
    // first execution of the line, consuming cmdDt. Fatal for a negative t.
    void processTimer(float t);

    // --- dialogue database and speech (game/script/dialogue.cpp) ---------------
    // Loads "world\<language>\<name>" (English as fallback); no file leaves no
    // records. Fatal on a malformed record.
    void dbLoad(const char* name);
    // The record whose tag is the file part of tag (case-free); -1 when none.
    int dbFind(const char* tag);
    // Speaks a line: the duration in seconds, 0 for a line silently dropped
    // (an unbound speaker, a dead one), -1 on an error (text in syntaxError).
    float saySomething(const char* speaker, const char* sound, const char* text, bool showText, bool positional);
    // Clears the speech when the actor is the one speaking.
    void finishedMyDialog(CVorakActor* actor);
    // Adds a tag (once; fatal "Too many objectives adding '%s'" past 8) or
    // removes it (later tags move up; an absent tag does nothing).
    void addObjective(const char* tag);
    void removeObjective(const char* tag);

    // --- commands (game/script/scriptcommands.cpp) ------------------------------
    bool doCmd_dbConversation();
    bool doCmd_dbSay();
    bool doCmd_dbStartSay();
    bool doCmd_dbTimedDisplay();
    bool doCmd_display();
    bool doCmd_fade();
    bool doCmd_letterbox();
    bool doCmd_menuReset();
    bool doCmd_menuAddItem();
    bool doCmd_menuRun();
    bool doCmd_raise();
    bool doCmd_say();
    bool doCmd_setMissionDescription();
    bool doCmd_setSayTimeOverride();
    bool doCmd_setSkipLabel();
    bool doCmd_setSpeaker();
    bool doCmd_shutUp();
    bool doCmd_startSay();
    bool doCmd_wait();
    bool doCmd_waitFor();
    // Handled in the step itself.
    bool doCmd_chainToMission();
    bool doCmd_queueVideo();
    bool doCmd_setDeathAltitude();
    bool doCmd_setIniInt();
    bool doCmd_startSpecialCredits();
    bool doCmd_endSpecialCredits();
    bool specialCredits(bool on);  // the two credit commands

private:
    // The step's statements.
    bool stepLabel(int line);
    bool stepIf(int line);
    bool stepJump(int line, bool gosub);
    bool stepElse(int line);
    bool stepReturn(int line);
    // Sets syntaxError from a format; false.
    bool error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Clears the speech: message emptied, no speaker, message timer -1.
    void clearSpeech();
    // Releases the lines and the text block.
    void freeLines();
    int dialogueCapacity = 0;  // records the array has room for
};

extern CScript mrScript;
extern CScript* gScript;  // &mrScript

// The free command functions (game/script/scriptcommands*.cpp).
bool doCmd_addCharacterHealthBar();
bool doCmd_allowEnemyAttack();
bool doCmd_allowHeroControls();
bool doCmd_allowHeroDamage();
bool doCmd_attachActorToActor();
bool doCmd_attachActorToPlatform();
bool doCmd_cacheVcrFile();
bool doCmd_cancelWalkTo();
bool doCmd_detachActorFromActor();
bool doCmd_dismember();
bool doCmd_fireweapon();
bool doCmd_gesture();
bool doCmd_getIniInt();
bool doCmd_getTriggerActor();
bool doCmd_lookAt();
bool doCmd_movePlatform();
bool doCmd_openDoor();
bool doCmd_removeCharacterHealthBar();
bool doCmd_setActorVariable();
bool doCmd_setAmbientSound();
bool doCmd_setCharacterHealth();
bool doCmd_setEyes();
bool doCmd_setHero();
bool doCmd_setMouth();
bool doCmd_setSwitchmap();
bool doCmd_setTimeFactor();
bool doCmd_setVictim();
bool doCmd_setWalkTimeout();
bool doCmd_snapToFace();
bool doCmd_timedDisplay();
bool doCmd_turnToFace();
bool doCmd_walkTo();
