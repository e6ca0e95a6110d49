// The mission script's loader, interpreter and drawing.
#include "game/script/script.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/events/eventlist.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/text/gametext.h"
#include "platform/os/byteorder.h"
#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/debug/edtools.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "sound/manager/sound.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"

// Loads a compiled mission script, checks it, runs it line by line against frame time and draws
// what it puts on the screen. load reads the lines and then the dialogue database and ends in
// restart; cache walks the lines in checking mode without executing them. runInitSection, process
// and skipCinematic drive singleStep, which matches the line at nextCmd with a command and reports
// done, waiting or failed. Commands share static state: they read arguments through parms and
// answer through cmdResult, cmdDt and syntaxError, so one step must finish before another begins.
// render advances the fade and the letterbox bars and draws them with the current message and
// menu.
CScript mrScript;
CScript* gScript = &mrScript;

// 0 while the script plays, 1 while its lines are being checked, 2 while checking is suspended
// between syntaxCheckOff and syntaxCheckOn. singleStep moves it between 1 and 2 but leaves 0
// alone, so those two words change nothing in play.
int CScript::syntaxCheckMode = 0;
// Set from the mode at the start of a step. A command parses its arguments whatever this says and
// acts when it is nonzero; parseActor clears it when an actor variable yields no actor.
unsigned char CScript::executeCommand = 0;
// 1 when the line is done, 0 when the script must wait, -1 when the line failed. singleStep starts
// from 1, so a command that sets nothing counts as done.
int CScript::cmdResult = 0;
// Seconds still unspent in this step. singleStep copies it in from the caller and back out, so
// what one command leaves over pays for the next.
float CScript::cmdDt = 0;
// Cursor into the current line's text. A command must move it past what it has parsed, because
// singleStep fails a line that still has text here.
char* CScript::parms = nullptr;
char CScript::syntaxError[kScriptSyntaxErrorSize];
// Slide position of the bars, clamped by render between 0 (hidden) and 1 (full thickness).
float CScript::letterBoxBlackT = 0;
int CScript::lastNon0LetterBoxMode = 0;
// Cleared before the loops in process and runInitSection and tested after them, so however often
// it is raised in one run, debounceControls is called once.
int CScript::debounceHeroControlsPending = 0;
int CScript::warnedInfiniteLoop = 0;
// Tells a caller of parseActor that the name was an actor variable or a missing hero, where a null
// actor differs from a misspelt name.
int CScript::parsedActorVariable = 0;

namespace {

// These three caps count singleStep calls. Passing the first ends in GTFO, passing the second ends
// the frame's work with the script left where it stands, and passing the third abandons the skip.
constexpr int kInitSectionMaxSteps = 10000;
constexpr int kFrameMaxSteps = 1550;
constexpr int kSkipMaxSteps = 300;
// Handed out afresh for each step, so waits run down by steps and not by real time: a wait of 5
// seconds takes 20 steps.
constexpr float kStepBudget = 0.25f;   // the init section, the checking pass, a skip
constexpr float kLetterboxSlide = 0.35f;  // seconds for the bars to slide in or out

// Shared empty text. freeLines recognises it by its address, so it must stay one object and must
// not reach delete.
char kEmptyLine[] = "";

// A word matches when the text begins with it (case-free) and the character
// after it is neither a letter nor a digit.
bool matchWord(const char* text, const char* word) {
    // A match of n characters proves that the text is at least that long, so text[n] is at worst
    // its terminator; the comparison has to come first. "createActorGroup" is not taken for
    // "createActor", because the next character is a letter.
    size_t n = strlen(word);
    return strnicmp(text, word, n) == 0 && !isalnum((unsigned char)text[n]);
}

// The words handed whole to the event list, in the order they are tried.
const char* const kForwardedWords[] = {
    "activateAlarm", "activateLight", "addObjective", "enablePathPoint", "beginCarryItem", "controlCharacter",
    "createActor", "createActorGroup", "createExplosion", "deActivateAlarm", "debugCharacter", "deleteActor",
    "deleteActorGroup", "displayBitmap", "displayObjective", "dropItem", "decCounter", "enableVolumetricFog",
    "enableSetGeometry", "fadeSfx", "fadeAmbientSound", "flagOn", "flagOff", "gameFlagOn", "gameFlagOff",
    "getCharacterHealth", "giveTovrikParts", "hurtCharacter", "hurtActor", "hurtSet", "incCounter",
    "infestVictim", "insetWindowCreate", "insetWindowRemove", "killCharacter", "killHero", "killSfx",
    "lightning", "playSfx", "resetGore", "removeObjective", "setActorBool", "setAmbientLight", "setBossMode",
    "setFallMode", "setCameraModeOrbit", "setCameraModeLockOn", "setCameraModeFollow", "setCameraModeNormal",
    "setCameraPathActor", "setCounter", "setDoorState", "setFog", "setGroupAmbient", "setLeverState",
    "setModelState", "setMusic", "setObjectiveActor", "setSlowMoAvailability", "setSunlight", "setTimer",
    "setRealTimer", "setWaterHeight", "setWeather", "shakeCamera", "slamModelToMotion", "spawnCharacter",
    "spitOutCigarette", "tossGrenade", "vcrPlay", "vcrStop", "warpTo",
};

// The script's own words. A member command, a free command or a statement
// of the step itself.
enum EStepWord {
    kWordCommand,
    kWordBreakPoint,
    kWordDebug,
    kWordElse,
    kWordEnd,
    kWordGosub,
    kWordGoto,
    kWordGtfo,
    kWordIdle,
    kWordReturn,
    kWordRollCredits,
};

// For kWordCommand exactly one of member and free is set, and singleStep calls whichever it is.
// The other kinds leave both null and are handled by the switch on step.
struct SOwnWord {
    const char* word;
    bool (CScript::*member)();
    bool (*free)();
    EStepWord step;
};

// Searched after the forwarded words, and the first match ends the search. A new command needs one
// handler pointer here; a new kind of step also needs a case in singleStep.
const SOwnWord kOwnWords[] = {
    {"addCharacterHealthBar", nullptr, doCmd_addCharacterHealthBar, kWordCommand},
    {"allowEnemyAttack", nullptr, doCmd_allowEnemyAttack, kWordCommand},
    {"allowHeroControls", nullptr, doCmd_allowHeroControls, kWordCommand},
    {"allowHeroDamage", nullptr, doCmd_allowHeroDamage, kWordCommand},
    {"attachActorToActor", nullptr, doCmd_attachActorToActor, kWordCommand},
    {"attachActorToPlatform", nullptr, doCmd_attachActorToPlatform, kWordCommand},
    {"breakPoint", nullptr, nullptr, kWordBreakPoint},
    {"cacheVcrFile", nullptr, doCmd_cacheVcrFile, kWordCommand},
    {"cancelWalkTo", nullptr, doCmd_cancelWalkTo, kWordCommand},
    {"chainToMission", &CScript::doCmd_chainToMission, nullptr, kWordCommand},
    {"dbConversation", &CScript::doCmd_dbConversation, nullptr, kWordCommand},
    {"dbSay", &CScript::doCmd_dbSay, nullptr, kWordCommand},
    {"dbStartSay", &CScript::doCmd_dbStartSay, nullptr, kWordCommand},
    {"dbTimedDisplay", &CScript::doCmd_dbTimedDisplay, nullptr, kWordCommand},
    {"debug", nullptr, nullptr, kWordDebug},
    {"detachActorFromActor", nullptr, doCmd_detachActorFromActor, kWordCommand},
    {"dismember", nullptr, doCmd_dismember, kWordCommand},
    {"display", &CScript::doCmd_display, nullptr, kWordCommand},
    {"else", nullptr, nullptr, kWordElse},
    {"end", nullptr, nullptr, kWordEnd},
    {"endSpecialCredits", &CScript::doCmd_endSpecialCredits, nullptr, kWordCommand},
    {"fade", &CScript::doCmd_fade, nullptr, kWordCommand},
    {"fireweapon", nullptr, doCmd_fireweapon, kWordCommand},
    {"gesture", nullptr, doCmd_gesture, kWordCommand},
    {"getIniInt", nullptr, doCmd_getIniInt, kWordCommand},
    {"getTriggerActor", nullptr, doCmd_getTriggerActor, kWordCommand},
    {"gosub", nullptr, nullptr, kWordGosub},
    {"goto", nullptr, nullptr, kWordGoto},
    {"gtfo", nullptr, nullptr, kWordGtfo},
    {"idle", nullptr, nullptr, kWordIdle},
    {"letterbox", &CScript::doCmd_letterbox, nullptr, kWordCommand},
    {"lookAt", nullptr, doCmd_lookAt, kWordCommand},
    {"menuReset", &CScript::doCmd_menuReset, nullptr, kWordCommand},
    {"menuAddItem", &CScript::doCmd_menuAddItem, nullptr, kWordCommand},
    {"menuRun", &CScript::doCmd_menuRun, nullptr, kWordCommand},
    {"movePlatform", nullptr, doCmd_movePlatform, kWordCommand},
    {"openDoor", nullptr, doCmd_openDoor, kWordCommand},
    {"queueVideo", &CScript::doCmd_queueVideo, nullptr, kWordCommand},
    {"rollCredits", nullptr, nullptr, kWordRollCredits},
    {"raise", &CScript::doCmd_raise, nullptr, kWordCommand},
    {"removeCharacterHealthBar", nullptr, doCmd_removeCharacterHealthBar, kWordCommand},
    {"return", nullptr, nullptr, kWordReturn},
    {"say", &CScript::doCmd_say, nullptr, kWordCommand},
    {"setActorVariable", nullptr, doCmd_setActorVariable, kWordCommand},
    {"setAmbientSound", nullptr, doCmd_setAmbientSound, kWordCommand},
    {"setCharacterHealth", nullptr, doCmd_setCharacterHealth, kWordCommand},
    {"setDeathAltitude", &CScript::doCmd_setDeathAltitude, nullptr, kWordCommand},
    {"setEyes", nullptr, doCmd_setEyes, kWordCommand},
    {"setHero", nullptr, doCmd_setHero, kWordCommand},
    {"setIniInt", &CScript::doCmd_setIniInt, nullptr, kWordCommand},
    {"setMissionDescription", &CScript::doCmd_setMissionDescription, nullptr, kWordCommand},
    {"setMouth", nullptr, doCmd_setMouth, kWordCommand},
    {"setSayTimeOverride", &CScript::doCmd_setSayTimeOverride, nullptr, kWordCommand},
    {"setSkipLabel", &CScript::doCmd_setSkipLabel, nullptr, kWordCommand},
    {"setSpeaker", &CScript::doCmd_setSpeaker, nullptr, kWordCommand},
    {"setSwitchmap", nullptr, doCmd_setSwitchmap, kWordCommand},
    {"setTimeFactor", nullptr, doCmd_setTimeFactor, kWordCommand},
    {"setVictim", nullptr, doCmd_setVictim, kWordCommand},
    {"setWalkTimeout", nullptr, doCmd_setWalkTimeout, kWordCommand},
    {"shutUp", &CScript::doCmd_shutUp, nullptr, kWordCommand},
    {"snapToFace", nullptr, doCmd_snapToFace, kWordCommand},
    {"startSay", &CScript::doCmd_startSay, nullptr, kWordCommand},
    {"startSpecialCredits", &CScript::doCmd_startSpecialCredits, nullptr, kWordCommand},
    {"timedDisplay", nullptr, doCmd_timedDisplay, kWordCommand},
    {"turnToFace", nullptr, doCmd_turnToFace, kWordCommand},
    {"wait", &CScript::doCmd_wait, nullptr, kWordCommand},
    {"waitFor", &CScript::doCmd_waitFor, nullptr, kWordCommand},
    {"walkTo", nullptr, doCmd_walkTo, kWordCommand},
};

char* skipBlanks(char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    return s;
}

// The label name of a line that begins with ':' (blanks after ':' skipped).
const char* labelName(const char* text) {
    ++text;
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

// Copies as much of the text as the field holds, terminated.
void copyText(char* out, int size, const char* text) {
    // A null text counts as empty. The size must be at least 1, since one byte is kept for the
    // terminator: a field of 8 takes 7 characters and drops the rest.
    size_t n = strlen(text ? text : "");
    if (n > size_t(size) - 1) n = size_t(size) - 1;
    memcpy(out, text ? text : "", n);
    out[n] = 0;
}

float gameDt() { return frameSeconds; }

// The bytes left in the stream after its position; -1 when it cannot tell.
long bytesLeft(CInStream& in) {
    // The length is found by seeking to the end, so the old position is restored before returning;
    // loadBinary goes on reading from there.
    const int at = in.tell();
    if (at < 0 || in.seek(0, SEEK_FROM_END) != 1) return -1;
    const int end = in.tell();
    in.seek(at, SEEK_FROM_START);
    return end < at ? -1 : long(end) - at;
}

}  // namespace

// --- construction and loading ---------------------------------------------------

CScript::CScript()
    : scriptEnded(0), whoIsSpeaking(nullptr), lastSpeaker(nullptr), haltState(0), dialogueCount(0),
      dialogue(nullptr), objectiveCount(0), menuActive(0), menuItemCount(0), menuSelection(0), lineCount(0),
      lines(nullptr), nextCmd(0), cmdTimer(-1), messageTimer(-1), sayTimeOverride(-1), skipLabelLine(-1),
      callStackCount(0), scriptText(nullptr), fadeTimeLeft(0) {
    memset(objectives, 0, sizeof objectives);
    memset(callStack, 0, sizeof callStack);
    currentMessage[0] = 0;
    // The game's own flags are the game object's until the first reset of a
    // loaded script; only the script's state is set here.
    menuTitle[0] = 0;
    memset(menuItems, 0, sizeof menuItems);
    memset(menuCommands, 0, sizeof menuCommands);
    for (int i = 0; i < 4; ++i) fadeTarget[i] = fadeCurrent[i] = 0;
}

CScript::~CScript() { freeMemory(); }

// Line text has two kinds of owner. With scriptText set, the lines point into that one block and
// it is freed once; otherwise each line owns its own text, except those that point at kEmptyLine.
// Freeing single lines out of the block would corrupt the heap.
void CScript::freeLines() {
    if (scriptText) {
        delete[] scriptText;
        scriptText = nullptr;
    } else if (lines) {
        for (int i = 0; i < lineCount; ++i)
            if (lines[i].text != kEmptyLine) delete[] lines[i].text;
    }
    delete[] lines;
    lines = nullptr;
    lineCount = 0;
}

// load calls this first, so a missing script leaves no lines or dialogue of the previous one
// behind. Pointers and counts are reset together, which makes a second call harmless.
void CScript::freeMemory() {
    freeLines();
    delete[] dialogue;
    dialogue = nullptr;
    dialogueCount = 0;
    dialogueCapacity = 0;
    objectiveCount = 0;
}

// A missing file is not a failure: the script then has no lines, and process and runInitSection do
// nothing when lineCount is 0.
bool CScript::load(const char* name) {
    freeMemory();
    // The mission names its script with the extension "scr": the compiled
    // file has ".scb" in its place.
    char path[kFileNameSize];
    // Four bytes are held back so that the appended ".scb" fits however long the name is.
    copyText(path, sizeof path - 4, name);
    char* dot = strrchr(path, '.');
    // A dot with a slash somewhere after it belongs to a folder name and stays: "a.b/m1" becomes
    // "a.b/m1.scb", while "m1.scr" becomes "m1.scb".
    if (dot && !strpbrk(dot, "\\/")) *dot = 0;
    strcat(path, ".scb");
    CInStreamFile in;
    if (!in.open("world", path, FILE_MODE_BINARY)) {
        debugPrintf("SCRIPT: **WARNING** %s not found - assuming no script\n", path);
        restart();
        return true;
    }
    loadBinary(in);
    in.close();
    debugPrintf("SCRIPT: Loaded '%s' OK\n", path);
    char base[kFileNameSize];
    splitFilename(path, nullptr, nullptr, base, nullptr);
    char dbName[kFileNameSize + 4];
    snprintf(dbName, sizeof dbName, "%s.txt", base);
    dbLoad(dbName);
    restart();
    return true;
}

// The stream holds three little-endian 32-bit numbers (version, line count, text size), then a
// block of zero-terminated lines, then a 32-bit source line number for each line. Two lines of 3
// characters make 8 text bytes: pos goes 0, 4, 8 and must land exactly on the text size.
bool CScript::loadBinary(CInStream& in) {
    freeLines();
    u8 header[12];
    if (in.read(header, 12) != 12) GTFO("CScript::loadBinary - corrupt");
    const u32 version = byteorder::readLE32(header);
    if (version != 1) GTFO("CScript::loadBinary - bad version");
    const u32 count = byteorder::readLE32(header + 4);
    const u32 textSize = byteorder::readLE32(header + 8);
    // Every line takes at least its terminator, so more lines than text
    // bytes cannot be right; nor can a size past what the stream holds.
    if (count > textSize || textSize > 0x7FFFFFF0u) GTFO("CScript::loadBinary - corrupt");
    // Nor a text block or line table larger than what the stream holds.
    const long left = bytesLeft(in);
    // The sum is done in 64 bits so that 4 * count cannot wrap. When the stream cannot tell its
    // length this test is passed over, and a short file is caught by the reads below.
    if (left >= 0 && u64(textSize) + 4ull * count > u64(left)) GTFO("CScript::loadBinary - corrupt");
    SScriptLine* newLines = new (std::nothrow) SScriptLine[count ? count : 1]();
    char* text = new (std::nothrow) char[textSize ? textSize : 1];
    if (!newLines || !text) {
        delete[] newLines;
        delete[] text;
        GTFO("CScript::loadBinary - out of memory");
    }
    lines = newLines;
    scriptText = text;
    if (in.read(text, int(textSize)) != int(textSize)) GTFO("CScript::loadBinary - corrupt");
    u32 pos = 0;
    for (u32 i = 0; i < count; ++i) {
        // The text must end inside the block: an unterminated last text is a
        // corrupt file, not a read past the block.
        const void* end = pos < textSize ? memchr(text + pos, 0, textSize - pos) : nullptr;
        if (!end) GTFO("CScript::loadBinary - corrupt");
        lines[i].text = text + pos;
        u8 number[4];
        if (in.read(number, 4) != 4) GTFO("CScript::loadBinary - corrupt");
        lines[i].lineNumber = int(byteorder::readLE32(number));
        // Zero means that the target is not worked out yet; stepIf, stepElse and stepJump fill it
        // on first use.
        lines[i].jumpCache = 0;
        pos = u32(static_cast<const char*>(end) - text) + 1;
        // Raised line by line, so lineCount does not cover an entry whose text pointer is still
        // unset.
        lineCount = int(i + 1);
    }
    if (pos != textSize) GTFO("CScript::loadBinary - corrupt");
    lineCount = int(count);
    return true;
}

// Puts the script back on its first line with nothing pending. The loaded lines and dialogue stay,
// and so do the cached jump targets, which depend only on the order of the lines. It writes to
// gGame and calls gSound, so both must exist by then.
void CScript::restart() {
    nextCmd = 0;
    currentMessage[0] = 0;
    // Negative means that no wait has started. Zero would mean one that has run out, and the next
    // processTimer call would finish at once.
    cmdTimer = -1;
    scriptEnded = 0;
    whoIsSpeaking = nullptr;
    messageTimer = -1;
    letterBoxBlackT = 0;
    gGame->letterboxMode = 0;
    gGame->allowDamageFlag = 1;
    gGame->allowEnemyAttackFlag = 1;
    sayTimeOverride = -1;
    warnedInfiniteLoop = 0;
    skipLabelLine = -1;
    callStackCount = 0;
    objectiveCount = 0;
    for (int i = 0; i < 4; ++i) fadeTarget[i] = fadeCurrent[i] = 0;
    fadeTimeLeft = 0;
    menuActive = 0;
    menuItemCount = 0;
    menuSelection = 0;
    menuTitle[0] = 0;
    memset(menuItems, 0, sizeof menuItems);
    memset(menuCommands, 0, sizeof menuCommands);
    gSound->setAmbientSound("");
    haltState = 0;
}

// --- errors -----------------------------------------------------------------------

bool CScript::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Longer messages are cut to the buffer and a later error replaces an earlier one. The
    // arguments must not point into syntaxError, since it is being written. Returning false lets a
    // command record its message and fail in one statement.
    vsnprintf(syntaxError, sizeof syntaxError, format, args);
    va_end(args);
    return false;
}

// --- the step ------------------------------------------------------------------------

int CScript::singleStep(float& dt) {
    if (nextCmd < 0 || nextCmd >= lineCount)
        GTFO("CScript::step - Invalid instruction pointer!\n(This is an internal script processing error,\nand "
             "doesn't mean there's anything wrong with the\nscript file.)");
    // A command may return false without calling error, and the message of an earlier line must
    // not be reported for it.
    copyText(syntaxError, sizeof syntaxError, "(no error message provided)");
    // Advanced before the command runs: jumps then simply overwrite nextCmd, and a gosub finds its
    // return position already there. A gosub on line index 20 pushes 21.
    const int line = nextCmd++;
    cmdResult = 1;
    cmdDt = dt;
    executeCommand = syntaxCheckMode == 0 ? 1 : 0;
    char* text = lines[line].text;
    const int number = lines[line].lineNumber;
    parms = kEmptyLine;
    bool ok = true;
    bool checkRest = true;
    bool idle = false;

    // Braces do nothing when stepped on; they matter to skipCommand, which counts them to find the
    // end of a block.
    if (text[0] == '{' || text[0] == '}') {
        checkRest = false;
    } else if (text[0] == ':') {
        ok = stepLabel(line);
        checkRest = false;
    } else if (matchWord(text, "syntaxCheckOn")) {
        parms = skipBlanks(text + strlen("syntaxCheckOn"));
        if (syntaxCheckMode != 0) syntaxCheckMode = 1;
    } else if (matchWord(text, "syntaxCheckOff")) {
        parms = skipBlanks(text + strlen("syntaxCheckOff"));
        if (syntaxCheckMode != 0) syntaxCheckMode = 2;
    } else if (syntaxCheckMode == 2) {
        // This test comes after the labels and the two syntaxCheck words, so labels are still
        // checked while checking is suspended, and syntaxCheckOn can still end the suspension.
        checkRest = false;
    } else if (matchWord(text, "if")) {
        parms = skipBlanks(text + 2);
        ok = stepIf(line);
    } else {
        bool matched = false;
        for (const char* word : kForwardedWords) {
            if (!matchWord(text, word)) continue;
            matched = true;
            checkRest = false;
            // The event list gets the whole line, command word included, and parses the arguments
            // itself, which is why the leftover test is off. In play the line counts as done at
            // once.
            if (syntaxCheckMode == 0) {
                gEventList->raiseEvent(text);
            } else {
                const char* e = gEventList->syntaxCheckCommand(text);
                if (e) ok = error("%s", e);
            }
            break;
        }
        if (!matched) {
            for (const SOwnWord& w : kOwnWords) {
                if (!matchWord(text, w.word)) continue;
                matched = true;
                parms = skipBlanks(text + strlen(w.word));
                switch (w.step) {
                    case kWordCommand:
                        ok = w.member ? (this->*w.member)() : w.free();
                        break;
                    case kWordElse:
                        ok = stepElse(line);
                        break;
                    case kWordGoto:
                    case kWordGosub:
                        ok = stepJump(line, w.step == kWordGosub);
                        break;
                    case kWordReturn:
                        ok = stepReturn(line);
                        break;
                    case kWordEnd:
                        // A result of 0 keeps nextCmd on this line, and scriptEnded stops process
                        // from stepping again until restart clears it.
                        if (executeCommand) {
                            scriptEnded = 1;
                            cmdResult = 0;
                        }
                        break;
                    case kWordIdle:
                        // Ends the frame's work like a wait, but the flag keeps nextCmd on the
                        // following line, so the script moves on next frame instead of idling here
                        // forever.
                        cmdResult = 0;
                        idle = true;
                        break;
                    case kWordGtfo:
                    case kWordDebug: {
                        char arg[300];
                        const char* e = parseParenArg(arg, sizeof arg);
                        if (e) {
                            ok = error("%s", e);
                        } else if (executeCommand && w.step == kWordGtfo) {
                            gEd->error("Script GTFO at line %d:\n%s\nTerminating mission.", number, arg);
                            scriptEnded = 1;
                            cmdResult = 0;
                        } else if (executeCommand) {
                            gEd->message("Script debug message at line %d:\n%s", number, arg);
                        }
                        break;
                    }
                    case kWordBreakPoint:
                        if (executeCommand) {
                            char message[64];
                            snprintf(message, sizeof message, "Script breakpoint reached at line %d", number);
                            gGame->displayMessage(message, -1, 0.9f, 0);
                            // process tests this before each step, so the script stops ahead of
                            // the next line.
                            haltState = 2;
                        }
                        break;
                    case kWordRollCredits: {
                        // %n stores the number of characters read only if everything before it
                        // matched, so n stays -1 unless both parentheses are there. Blanks in the
                        // format match any run of blanks or none: "()" gives 2 and "( )" gives 3.
                        int n = -1;
                        sscanf(parms, " ( )%n", &n);
                        if (n < 0) {
                            ok = error("Error parsing rollCredits command");
                        } else {
                            parms += n;
                            if (executeCommand) {
                                scriptEnded = 1;
                                cmdResult = 0;
                            }
                        }
                        break;
                    }
                }
                break;
            }
        }
        if (!matched) ok = error("Unknown command on line %d: %s", number, text);
    }

    if (!ok) {
        cmdResult = -1;
    } else if (checkRest && syntaxCheckMode != 2 && *parms) {
        // The command itself has already run at this point; text after its arguments still turns
        // the line into an error.
        error("Extra characters \"%s\" on line %d", parms, number);
        cmdResult = -1;
    }

    if (cmdResult == 1) {
        // The next timed command must find a negative timer, or it would take up what is left of
        // this one's wait.
        cmdTimer = -1;
        // A script has to stop or jump before its last line is passed. The checking pass is
        // exempt, since it steps on the last line as an ordinary one.
        if (syntaxCheckMode == 0 && nextCmd >= lineCount) {
            error("Overrun past the end of the script.");
            cmdResult = -1;
        }
    } else if (cmdResult == 0 && !idle) {
        // A waiting command is run again from the start of its line in the next step, so it parses
        // its arguments each time and keeps its progress in state such as cmdTimer.
        nextCmd = line;
    }
    dt = cmdDt;
    return cmdResult;
}

// Works in the checking pass and does nothing in play. findLabel gives the first line with the
// name, so the first of two equal labels passes and the later one is reported with both line
// numbers.
bool CScript::stepLabel(int line) {
    if (syntaxCheckMode == 0) return true;
    const char* name = labelName(lines[line].text);
    for (const char* c = name; *c; ++c)
        if (!isalnum((unsigned char)*c) && *c != '_') return error("Invalid label \"%s\" on line", name);
    const int first = findLabel(name);
    if (first < 0) GTFO("Internal script error checking for duplicate label.");
    if (first != line)
        return error("Duplicate label %s on lines %d and %d", name, lines[line].lineNumber, lines[first].lineNumber);
    return true;
}

// A true condition needs no jump, since nextCmd is already on the body. A false one goes past the
// body, and past an "else" word directly after it. With the if at index 10, a block from 11 to 13
// and else at 14, skipCommand gives 14 and the script goes on at 15.
bool CScript::stepIf(int line) {
    char cond[100];
    const char* e = parseCond(cond);
    if (e) return error("%s", e);
    if (syntaxCheckMode != 0) return true;
    if (gEventList->isActive(cond)) return true;
    SScriptLine& l = lines[line];
    // The target is cached but the condition is not, so a line in a loop is tested anew each time.
    // Zero can mark an empty cache because the target lies after the if.
    if (l.jumpCache == 0) {
        int target = skipCommand(line + 1, 0);
        if (target <= 0) return error("Can't skip next command after if statement on line %d", l.lineNumber);
        if (target < lineCount && strnicmp(lines[target].text, "else", 4) == 0) ++target;
        l.jumpCache = target;
    }
    nextCmd = l.jumpCache;
    return true;
}

// In play this is reached by running out of a true branch, as stepIf jumps beyond the word when
// the condition is false. So it skips the else branch without looking at any condition.
bool CScript::stepElse(int line) {
    SScriptLine& l = lines[line];
    if (l.jumpCache == 0) {
        const int target = skipCommand(line + 1, 1);
        if (target <= 0) return error("Can't skip next command after else statement on line %d", l.lineNumber);
        l.jumpCache = target;
    }
    nextCmd = l.jumpCache;
    return true;
}

bool CScript::stepJump(int line, bool gosub) {
    SScriptLine& l = lines[line];
    char name[256];
    copyText(name, sizeof name, parms);
    trimSpace(name);
    // The whole rest of the line is the label name, so the cursor goes to its end to satisfy the
    // leftover test in singleStep.
    parms += strlen(parms);
    // The checking pass also comes through here, so an undefined label is reported before play and
    // a found one is already cached. A label on line index 0 caches as 0 and is looked up again
    // each time, with the same result.
    if (l.jumpCache <= 0) {
        const int target = findLabel(name);
        if (target < 0)
            return error("Undefined label %s used in %s statement on line %d", name, gosub ? "gosub" : "goto",
                         l.lineNumber);
        l.jumpCache = target;
    }
    if (!executeCommand) return true;
    if (gosub) {
        // Eight return positions: one more nested call is the script's
        // error, never a write past the stack.
        if (callStackCount >= kScriptCallStackSize)
            return error("Too many nested gosub statements (max is %d) on line %d", kScriptCallStackSize,
                         l.lineNumber);
        callStack[callStackCount++] = nextCmd;
    }
    nextCmd = l.jumpCache;
    return true;
}

// Takes back the position that the latest gosub pushed. The checking pass visits lines out of
// their running order, so an empty stack means nothing there.
bool CScript::stepReturn(int line) {
    if (!executeCommand) return true;
    if (callStackCount <= 0) return error("Return without gosub detected on script line %d.", lines[line].lineNumber);
    nextCmd = callStack[--callStackCount];
    return true;
}

// Letter case is ignored and the first of several equal labels wins, which stepLabel uses to find
// duplicates. Returns a line index, not the source line number, or -1.
int CScript::findLabel(const char* name) {
    for (int i = 0; i < lineCount; ++i)
        if (lines[i].text[0] == ':' && stricmp(labelName(lines[i].text), name) == 0) return i;
    return -1;
}

int CScript::skipCommand(int start, int afterIf) {
    int depth = 0;
    bool first = true;
    int i = start;
    while (i < lineCount) {
        const char* text = lines[i].text;
        if (text[0] == '{') {
            ++depth;
            ++i;
        } else if (text[0] == '}') {
            // With no block open here, this brace belongs to an enclosing one and ends the search.
            if (depth == 0) return first ? i + 1 : i;
            --depth;
            ++i;
        } else if ((depth > 0 || first) && strnicmp(text, "if", 2) == 0) {
            // The recursive call skips the nested if's body, and the loop goes on from the line it
            // returns.
            i = skipCommand(i + 1, 1);
        } else if ((depth > 0 || afterIf) && strnicmp(text, "else", 4) == 0) {
            i = skipCommand(i + 1, 1);
        } else if (depth == 0) {
            // While first is set nothing has been skipped yet, so this line is itself the command
            // to pass over; later it is the line where the script resumes.
            return first ? i + 1 : i;
        } else {
            ++i;
        }
        if (i < 0) return -1;
        first = false;
    }
    return -1;
}

// Returns null on success or a message, and moves parms only on success. Inner parentheses are
// kept by counting depth: "(a(b) c) x" gives "a(b) c" and leaves parms at "x". The argument may
// hold size - 1 characters before it is trimmed.
const char* CScript::parseParenArg(char* buffer, int size) {
    char* p = skipBlanks(parms);
    if (*p != '(') return "No opening parenthesis";
    ++p;
    int depth = 0;
    int n = 0;
    for (;;) {
        if (*p == 0) return "Can't find closing parenthesis";
        if (*p == ')' && depth == 0) break;
        if (n >= size - 1) return "Argument too long";
        if (*p == '(') ++depth;
        if (*p == ')') --depth;
        buffer[n++] = *p++;
    }
    buffer[n] = 0;
    trimSpace(buffer);
    parms = skipBlanks(p + 1);
    return nullptr;
}

// The buffer must hold 100 characters, as cond in stepIf does. The condition's wording is checked
// only in the checking pass; in play it goes to isActive as written.
const char* CScript::parseCond(char* buffer) {
    const char* e = parseParenArg(buffer, 100);
    if (e) return e;
    if (syntaxCheckMode != 0) return gEventList->syntaxCheckCondition(buffer);
    return nullptr;
}

// A name beginning with @ is an actor variable, $ is hero 0, and any other goes to
// findActorByName. Each null return leaves its reason in syntaxError. The type test goes by
// classHash; className serves the message.
CVorakActor* CScript::parseActor(const char* name, int classHash, const char* className) {
    parsedActorVariable = 0;
    CVorakActor* actor = nullptr;
    if (!name || !name[0]) {
        error("Must specify actor name");
    } else if (name[0] == '@') {
        const size_t length = strlen(name);
        bool valid = length > 1;
        for (const char* c = name + 1; *c; ++c)
            if (!isalnum((unsigned char)*c) && *c != '_') valid = false;
        // The length counts the leading @.
        if (length > size_t(kScriptActorVarMax)) {
            error("Actor variable name \"%s\" is too long", name);
            return nullptr;
        }
        if (!valid) {
            error("Actor variable name \"%s\" is not valid", name);
            return nullptr;
        }
        parsedActorVariable = 1;
        actor = gEventList->lookupActorVariable(name);
        if (!actor) error("Actor variable %s not defined, or doesn't reference an existing actor", name);
    } else if (strcmp(name, "$") == 0) {
        actor = gameImports().hero(0);
        if (!actor) {
            // A missing hero is treated like a variable without an actor, not like a wrong name.
            parsedActorVariable = 1;
            error("Hero doesn't exist!!?!");
        }
    } else {
        actor = gSit->findActorByName(name);
        if (!actor) error("Actor \"%s\" does not exist.", name);
    }
    if (actor && !actor->isOfTypeHash(classHash)) {
        error("Actor \"%s\" is of type %s, this command requires an actor of type %s.", name,
              actor->getClassName(), className);
        // A wrong type is a mistake in the script even when a variable supplied the actor, so the
        // caller must not excuse it.
        parsedActorVariable = 0;
        return nullptr;
    }
    // Lets the command parse the rest of its line without acting on the null actor.
    if (!actor && parsedActorVariable) executeCommand = 0;
    return actor;
}

// The first call of a wait stores t; later calls ignore t and count down. With t 0.05 and frames
// of 0.02, the timer goes to 0.03 and 0.01, and the third call ends the wait with 0.01 of the
// frame left for the next lines.
void CScript::processTimer(float t) {
    if (cmdTimer < 0) {
        if (t < 0) GTFO("CScript::processTimer - invalidTimeToWait");
        cmdTimer = t;
    }
    if (cmdTimer <= cmdDt) {
        cmdDt -= cmdTimer;
        cmdTimer = 0;
        cmdResult = 1;
    } else {
        cmdTimer -= cmdDt;
        cmdDt = 0;
        cmdResult = 0;
    }
}

// --- running --------------------------------------------------------------------------

void CScript::runInitSection() {
    syntaxCheckMode = 0;
    if (lineCount == 0) return;
    const int start = findLabel("initSection");
    if (start < 0) return;
    const int end = findLabel("initSectionEnd");
    if (end < 0) GTFO("Script has \"initSection\" label, but no \"initSectionEnd\" label.");
    // The position is put back at the end, so the section runs as a side trip and process starts
    // where it would have started without it.
    const int saved = nextCmd;
    nextCmd = start;
    debounceHeroControlsPending = 0;
    int steps = 0;
    for (;;) {
        // A waiting line gets a new budget in the next round, so waits in the section pass within
        // this one call.
        float budget = kStepBudget;
        const int line = nextCmd;
        if (singleStep(budget) < 0)
            GTFO("Error processing script.\nLine: %d\nText: %s\nWhat's wrong: %s\n", lines[line].lineNumber,
                 lines[line].text, syntaxError);
        // The way out is to arrive at the end label. scriptEnded is not looked at, so a section
        // that stops on an "end" line stays there until the step cap.
        if (nextCmd == end) break;
        if (++steps > kInitSectionMaxSteps) GTFO("Infinite loop detected in initSection.\n");
    }
    if (debounceHeroControlsPending) {
        gGame->debounceControls(false);
        debounceHeroControlsPending = 0;
    }
    nextCmd = saved;
}

// Runs lines until the frame's time is used up, a line waits, or the script stops. Lines that take
// no time cost nothing, so many can run in one frame; a frame of zero length runs none.
void CScript::process() {
    syntaxCheckMode = 0;
    float dt = gameDt();
    if (lineCount == 0) return;
    // Negative means that no timed message is showing, so an untimed one stays until something
    // else clears it.
    if (messageTimer >= 0) {
        messageTimer -= dt;
        if (messageTimer <= 0) {
            currentMessage[0] = 0;
            messageTimer = -1;
        }
    }
    debounceHeroControlsPending = 0;
    int steps = 0;
    while (dt > 0) {
        if (haltState == 2 || scriptEnded) break;
        const int line = nextCmd;
        const int result = singleStep(dt);
        if (result == 0) break;
        if (result < 0) {
            gEd->error("Error processing script.\nLine: %d\nText: %s\nWhat's wrong: %s\n", lines[line].lineNumber,
                       lines[line].text, syntaxError);
            haltState = 2;
        }
        // State 1 means run one line and halt. A waiting line leaves the loop above this, so it
        // counts as that one line only when it finishes.
        if (haltState == 1) haltState = 2;
        if (++steps > kFrameMaxSteps) {
            // The warning is given once until the next restart. The script is not stopped; it goes
            // on from nextCmd in the following frame.
            if (!warnedInfiniteLoop) {
                gEd->warning("!WARNING!  Infinite loop detected in script at line %d", lines[line].lineNumber);
                warnedInfiniteLoop = 1;
            }
            break;
        }
    }
    if (debounceHeroControlsPending) {
        gGame->debounceControls(false);
        debounceHeroControlsPending = 0;
    }
}

void CScript::cacheLipSyncFiles() {
    syntaxCheckMode = 1;
    // Both restarts are needed: this one gives the pass a known state, and the last one drops what
    // the pass left in nextCmd and elsewhere.
    restart();
    // Errors change nothing here; each is reported with its line, so that a
    // script's mistakes show before play reaches them.
    for (int i = 0; i < lineCount; ++i) {
        // Set for each line, so the pass visits them in file order, whatever the step did to
        // nextCmd.
        nextCmd = i;
        float budget = kStepBudget;
        if (singleStep(budget) < 0)
            gEd->warning("Error checking script.\nLine: %d\nText: %s\nWhat's wrong: %s\n", lines[i].lineNumber,
                         lines[i].text, syntaxError);
    }
    syntaxCheckMode = 0;
    restart();
}

void CScript::cache() {
    cacheLipSyncFiles();
    CGameTextParser::cache();
}

// Jumps to the skip label and runs on until the letterbox is gone or the script ends. Returns
// false when no label is set or the step cap is passed, and in the second case nextCmd has already
// moved.
bool CScript::skipCinematic() {
    if (skipLabelLine < 0) return false;
    // Must come before clearSpeech, which forgets who is speaking.
    if (whoIsSpeaking) gameImports().shutUp(whoIsSpeaking);
    clearSpeech();
    cmdTimer = 0;
    nextCmd = skipLabelLine;
    int steps = 0;
    while (gGame->letterboxMode != 0 && !scriptEnded) {
        // Waits between the label and the end of the letterbox are played out at this rate, so
        // their total length counts against the step cap.
        float budget = kStepBudget;
        const int line = nextCmd;
        if (singleStep(budget) < 0)
            gEd->error("Error processing script to skip cinematic.\nLine: %d\nText: %s\nWhat's wrong: %s\n",
                       lines[line].lineNumber, lines[line].text, syntaxError);
        // A line that waits (waitFor, a door, a menu, a speaking character)
        // cannot finish inside the skip: the skip gives up there and the
        // cinematic plays on from that line.
        if (++steps > kSkipMaxSteps) {
            debugPrintf("SCRIPT: **WARNING** Can't skip cinematic: still running after %d steps, at script line %d; "
                        "it plays on\n",
                        kSkipMaxSteps, nextCmd >= 0 && nextCmd < lineCount ? lines[nextCmd].lineNumber : -1);
            return false;
        }
    }
    gGame->displayMessage(nullptr, 0, 0, 0);
    return true;
}

void CScript::clearSpeech() {
    currentMessage[0] = 0;
    whoIsSpeaking = nullptr;
    messageTimer = -1;
}

// The zero timer makes a running wait end in its next processTimer call without using any of the
// frame's time.
void CScript::finishCommandNow() {
    if (whoIsSpeaking) gameImports().shutUp(whoIsSpeaking);
    clearSpeech();
    cmdTimer = 0;
}

// --- drawing -----------------------------------------------------------------------------

int CScript::getLetterboxBorderThickness() {
    // Three heights of a capital X, scaled from a 480-line screen, plus the border, then scaled to
    // the window and to the slide. With PIXY 480, a full-height window, X height 16, border 24 and
    // the slide at 0.5, this gives (48 + 24) * 0.5 = 36.
    if (CMini3D::wideScreenFlag) return 0;
    float left, top, right, bottom;
    CMini3D::getWindow(&left, &top, &right, &bottom);
    const float xHeight = gMediumFont ? float(gMediumFont->getCharHeight('X')) : 0.0f;
    const float h = 3.0f * xHeight * float(PIXY) / 480.0f + float(gGame->getSafeAreaBorderY());
    return int(h * ((bottom - top) / float(PIXY)) * letterBoxBlackT);
}

void CScript::render() {
    const float dt = videoDeltaT;
    // The last stretch is set directly, so the fade lands exactly on its target and the division
    // below never sees a zero time.
    if (fadeTimeLeft <= dt) {
        for (int i = 0; i < 4; ++i) fadeCurrent[i] = fadeTarget[i];
        fadeTimeLeft = 0;
    } else {
        // Moving by dt over the time left gives an even fade: from 0 to 1 with 1 second left and
        // steps of 0.25, the values are 0.25, then 0.25 / 0.75 * 0.75 more, which is 0.5.
        for (int i = 0; i < 4; ++i) fadeCurrent[i] += dt / fadeTimeLeft * (fadeTarget[i] - fadeCurrent[i]);
        fadeTimeLeft -= dt;
    }
    if (gGame->letterboxMode != 0) {
        // Remembered because the bars are still sliding out after the mode has gone to 0, and mode
        // 2 must go on without its top bar until they are hidden.
        lastNon0LetterBoxMode = gGame->letterboxMode;
        letterBoxBlackT += dt / kLetterboxSlide;
    } else {
        letterBoxBlackT -= dt / kLetterboxSlide;
    }
    if (letterBoxBlackT < 0) letterBoxBlackT = 0;
    if (letterBoxBlackT > 1) letterBoxBlackT = 1;

    float left, top, right, bottom;
    CMini3D::getWindow(&left, &top, &right, &bottom);
    if (fadeCurrent[3] > 0.00393701f) {
        // The drawing colour is shared, so it is put back after the fill for whatever is drawn
        // next.
        const unsigned int saved = CMini3D::constantColorARGB;
        CMini3D::enableBlend();
        CMini3D::setARGB(fadeCurrent[3], fadeCurrent[0], fadeCurrent[1], fadeCurrent[2]);
        CMini3D::boxFill(int(left), int(top), int(right), int(bottom));
        CMini3D::setARGB(saved);
    }
    // Bars come after the fade and so stay black over it; the message below also takes its height
    // from this thickness.
    const int thickness = getLetterboxBorderThickness();
    if (thickness > 0) {
        const unsigned int saved = CMini3D::constantColorARGB;
        CMini3D::setARGB(0xFF000000u);
        if (lastNon0LetterBoxMode != 2)
            CMini3D::boxFill(int(left), int(top), int(right) - 1, int(top) + thickness - 1);
        CMini3D::boxFill(int(left), int(bottom) - thickness, int(right) - 1, int(bottom) - 1);
        CMini3D::setARGB(saved);
    }

    if (currentMessage[0] && gGame->scriptMessagesOn && gMediumFont) {
        CGameTextParser parser;
        parser.setFont(gMediumFont);
        char errorText[kGameTextErrorSize];
        errorText[0] = 0;
        const int width = gGame->letterboxMode ? gGame->getSafeAreaSizeX() : PIXX / 2;
        const int count = parser.wrap(currentMessage, width, elementList, kGameTextElementCount, errorText);
        const int border = gGame->getSafeAreaBorderY();
        if (count < 0) {
            // A negative count means that the text could not be laid out, and the parser's message
            // is shown in its place.
            gMediumFont->drawTextC2(int(left), int(right), PIXY - thickness, 0xFFFFFFFFu, 0, errorText);
        } else if (count > 0) {
            // This first placement at height 0 serves to measure the text, whose lines need not be
            // equally high. The second, after y is known, is the one that is drawn.
            parser.position(elementList, count, int(left), 0, int(right), int(bottom) - border, 0, -1);
            int lowest = elementList[0].y, highest = elementList[0].y + elementList[0].height;
            for (int i = 1; i < count; ++i) {
                if (elementList[i].y < lowest) lowest = elementList[i].y;
                if (elementList[i].y + elementList[i].height > highest) highest = elementList[i].y + elementList[i].height;
            }
            int height = highest - lowest;
            if (height < 0) height = 0;
            // Text starts at the top edge of the lower bar and moves up if it would cross the
            // bottom border. With a height of 480, thickness 72 and border 24, text 40 high stays
            // at 408, while text 60 high moves to 396.
            int y = PIXY - thickness;
            if (int(bottom) - border - height < y) y = int(bottom) - border - height;
            parser.position(elementList, count, int(left), y, int(right), int(bottom) - border, 0, -1);
            for (int i = 0; i < count; ++i) elementList[i].render();
        }
    }

    if (menuActive && gTitleFont) {
        gameImports().processMenuItemFlash();
        const int lineHeight = int(float(gTitleFont->lineHeight) * gTitleFont->scale);
        // Centres the block of items in the window: three items of 30 in a window from 0 to 480
        // start at 195.
        int y = (int(top + bottom) - menuItemCount * lineHeight) / 2;
        for (int i = 0; i < menuItemCount && i < kScriptMenuItems; ++i) {
            char text[256];
            // Menu items are keys into the dialogue records, and a key without a record is shown
            // in brackets so that the mistake can be seen on screen.
            const int record = dbFind(menuItems[i]);
            if (record >= 0)
                copyText(text, sizeof text, dialogue[record].text);
            else
                snprintf(text, sizeof text, "[Can't find '%s' in database]", menuItems[i]);
            const unsigned int colour = i == menuSelection ? gameImports().flashMenuColor(0xFF813525u, 0xFFFFE2C8u) : 0xFFC8C8C8u;
            gTitleFont->drawTextC2(int(left), int(right), y, colour, 0xFF000000u, text);
            y += lineHeight;
        }
    }
}
