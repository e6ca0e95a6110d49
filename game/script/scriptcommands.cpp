// The script's own commands on the script's state and the game's: waits and
// conditions, raised events, the subtitle and on-screen messages, the fade,
// letterbox mode, the skip label, the game's switches (controls, damage,
// time factor, death altitude, credits), missions, videos, the ini values,
// recordings, the speech commands and the in-script menu. The commands
// that order characters and actors are in scriptcommands_actors.cpp.
//
// Each reads its arguments from CScript::parms, acts only while
// executeCommand is set (a checking pass only parses and checks) and
// returns false with the text in syntaxError on an error.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/events/eventlist.h"
#include "game/imports/gameclasses.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/loop/savestate.h"
#include "game/mission/mission.h"
#include "game/script/scriptargs.h"
#include "game/vcr/vcr.h"
#include "platform/os/clib.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/ini.h"
#include "runtime/files/stream.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "runtime/math/mathutil.h"
#include "sound/manager/sound.h"
#include "world/actor/actor.h"

using namespace scriptargs;

// --- the shared argument helpers ---------------------------------------------------

int scriptargs::scanUsed = 0;

// Runs the pattern over the text through a memory stream that spans strlen characters, so the
// terminator is not part of it. scanUsed is overwritten by every call, so a caller must use it
// before it scans anything else.
int scriptargs::scanText(const char* text, const char* format, ...) {
    CInStreamMemory in(text, int(strlen(text)));
    va_list args;
    va_start(args, format);
    const int stored = in.vscanf(format, args);
    va_end(args);
    scanUsed = in.tell();
    return stored;
}

// Being a free function that writes the static syntaxError, it also serves the commands that are
// not CScript members. The constant false lets a command report and leave in one return statement.
// Ready-made texts go in through "%s", since a percent sign in them would otherwise be read as a
// conversion. Text beyond the buffer is cut off.
bool scriptargs::fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(CScript::syntaxError, sizeof CScript::syntaxError, format, args);
    va_end(args);
    return false;
}

// The comparison is strict because the terminator needs a place: a field of 60 takes at most 59
// characters.
bool scriptargs::fits(const char* text, int size) { return strlen(text) < size_t(size); }

// Cuts a longer text to size - 1 characters instead of overrunning the field. Callers check with
// fits first, so that a name is refused rather than silently shortened.
void scriptargs::copyField(char* field, int size, const char* text) {
    size_t n = strlen(text);
    if (n > size_t(size) - 1) n = size_t(size) - 1;
    memcpy(field, text, n);
    field[n] = 0;
}

// Quotes only the first 40 characters of the text and names the usable length, so a field of 60 is
// reported as max 59.
bool scriptargs::tooLong(const char* what, const char* text, int size) {
    return fail("%s \"%.40s...\" is too long, (max %d chars)", what, text, size - 1);
}

// The buffer should be larger than the field. A name that is only somewhat too long then still
// parses and gets the message that names it and its limit, instead of the parser's general
// "Argument too long".
bool scriptargs::fieldArg(char* buffer, int bufferSize, const char* what, int size) {
    if (const char* e = gScript->parseParenArg(buffer, bufferSize)) return fail("%s", e);
    return fits(buffer, size) || tooLong(what, buffer, size);
}

void scriptargs::skipBlanks() {
    while (*CScript::parms == ' ' || *CScript::parms == '\t') ++CScript::parms;
}

// When another character comes, parms stays where it is, so the caller can go on to test for an
// alternative such as a comma.
bool scriptargs::take(char c) {
    if (*CScript::parms != c) return false;
    ++CScript::parms;
    return true;
}

// Success does not mean there is an actor: callers must test out for null before using it.
// parsedActorVariable is what tells an unbound "@" variable or an absent hero, which are accepted,
// from a real error.
bool scriptargs::actorArg(const char* name, const CActorType& type, CVorakActor*& out) {
    out = gScript->parseActor(name, type.nameHash, type.className);
    return out || CScript::parsedActorVariable;
}

bool scriptargs::actorVariableName(const char* name) {
    if (name[0] != '@') return fail("Actor variable name must begin with '@'");
    // The event list keeps a variable's name in a field of its own, one
    // shorter than the longest name an actor argument takes.
    if (strlen(name) > size_t(kScriptActorVarMax) || !fits(name, kActorVarNameSize))
        return fail("Actor variable name \"%s\" is too long", name);
    // A lone "@" has no name behind it and is refused here, because the loop below would not run
    // for it.
    bool valid = name[1] != 0;
    // The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
    // have.
    for (const char* c = name + 1; *c; ++c)
        if (!isalnum((unsigned char)*c) && *c != '_') valid = false;
    if (!valid) return fail("Actor variable name \"%s\" is not valid", name);
    return true;
}

namespace {

constexpr int kSoundNameSize = kScriptTagSize;  // a dialogue record's sound name
// setIniInt and getIniInt share this file and section, so a value stored by the one can be read
// back by the other.
const char kIniFile[] = "system\\galdrith.ini";
const char kIniSection[] = "Game";

// A dialogue tag as the speech commands and timed displays take it. Without
// a record the tag as written becomes the sound name, so it must fit that
// field as a record's sound name does.
bool dialogueTag(const char* tag) {
    if (!fits(tag, kSoundNameSize)) return tooLong("Dialogue tag", tag, kSoundNameSize);
    return true;
}

// The record of a tag, or the stand-in line: the hero says "[Can't find ...]"
// with the tag as the sound name.
struct SLine {
    // These three point at text held elsewhere: a dialogue record, a literal, the missing buffer
    // below or the caller's tag. A line must therefore not be copied, nor used after the records
    // are freed or the tag's buffer is gone.
    const char* speaker;
    const char* sound;
    const char* text;
    char missing[kScriptTagSize + 32];
    char tag[kScriptArgSize];  // the tag as the command gave it
};
// Cannot fail: an unknown tag gives a line that shows the problem on screen. The tag must already
// have passed dialogueTag, because in that case it is used as the sound name.
void lookUpLine(CScript& s, const char* tag, SLine& line) {
    const int record = s.dbFind(tag);
    if (record >= 0) {
        line.speaker = s.dialogue[record].speaker;
        line.sound = s.dialogue[record].soundName;
        line.text = s.dialogue[record].text;
        return;
    }
    snprintf(line.missing, sizeof line.missing, "[Can't find %s in database]", tag);
    line.speaker = "$";
    line.sound = tag;
    line.text = line.missing;
}

// The dialogue line of the bracketed tag at parms (the line's sound may
// point into line.tag); false with the parse error or the tag's own.
bool dialogueLineArg(CScript& s, const char* parseError, SLine& line) {
    // The tag is trimmed before its length is checked and before the lookup, so blanks inside the
    // brackets neither count towards the limit nor spoil the match.
    int n;
    if (!SCRIPT_SCAN(1, "(%" SCRIPT_ARG "[^)])", line.tag)) return fail("%s", parseError);
    trimSpace(line.tag);
    if (!dialogueTag(line.tag)) return false;
    lookUpLine(s, line.tag, line);
    return true;
}

// The arguments of say and startSay: speaker, sound name and the text, which
// may hold commas.
struct SSayArgs {
    // Smaller than the two scanned buffers below, so neither the speaker nor the sound name can
    // reach its scan width: both are parts of this text.
    char arg[500];
    char speaker[kScriptArgSize];
    char sound[kScriptArgSize];
    // Points into arg, so it is valid only as long as this object is, and the object must not be
    // copied.
    const char* text;
};
// Splits at the first two commas only. From "$, hello, Hi, you" come the speaker "$", the sound
// "hello" and the text "Hi, you". The text begins at scanUsed and not at n, because n leaves out
// the blanks the pattern skipped. A negative n means that the second comma was not reached.
bool parseSayArgs(SSayArgs& a) {
    if (const char* e = gScript->parseParenArg(a.arg, sizeof a.arg)) return fail("%s", e);
    int n = -1;
    if (scanText(a.arg, "%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^,], %n", a.speaker, a.sound, &n) != 2 || n < 0)
        return fail("Error parsing speaker and wav arguments");
    a.text = a.arg + scanUsed;
    trimSpace(a.speaker);
    trimSpace(a.sound);
    if (!fits(a.sound, kSoundNameSize)) return tooLong("Sound name", a.sound, kSoundNameSize);
    while (*a.text == ' ' || *a.text == '\t') ++a.text;
    return true;
}

// Leaves the menu control mode alone; menuRun switches that back itself when an item is chosen.
void clearMenu(CScript& s) {
    s.menuActive = 0;
    s.menuItemCount = 0;
    s.menuSelection = 0;
    s.menuTitle[0] = 0;
    memset(s.menuItems, 0, sizeof s.menuItems);
    memset(s.menuCommands, 0, sizeof s.menuCommands);
}

}  // namespace

// --- flow and timing ------------------------------------------------------------------

bool CScript::doCmd_wait() {
    float seconds = 0;
    int n;
    if (!SCRIPT_SCAN(1, "(%f)", &seconds)) return error("Error parsing time value on wait statament");
    if (executeCommand) processTimer(seconds);
    return true;
}

bool CScript::doCmd_waitFor() {
    char cond[100];
    if (const char* e = parseCond(cond)) return error("%s", e);
    // A result of 0 makes the line run again at the next frame, so the condition is polled once
    // per frame until it becomes active.
    if (executeCommand && !gEventList->isActive(cond)) cmdResult = 0;
    return true;
}

bool CScript::doCmd_raise() {
    char text[100];
    if (const char* e = parseParenArg(text, sizeof text))
        return error("Error parsing event expression on raise statament: %s", e);
    // In a checking pass the event text is only checked for syntax, so a bad event is found
    // without raising anything.
    if (syntaxCheckMode != 0) {
        if (const char* e = gEventList->syntaxCheckCommand(text)) return error("%s", e);
        return true;
    }
    if (executeCommand) gEventList->raiseEvent(text);
    return true;
}

// --- display and screen -------------------------------------------------------------------

bool CScript::doCmd_display() {
    char text[256];
    if (const char* e = parseParenArg(text, sizeof text))
        return error("Error parsing message text on display statament: %s", e);
    static_assert(sizeof text <= sizeof currentMessage, "a displayed text always fits the subtitle");
    if (executeCommand) {
        // Copied through "%s" so that percent signs in the message stay plain text. The timer of
        // -1 below keeps the message up until another replaces it.
        snprintf(currentMessage, sizeof currentMessage, "%s", text);
        messageTimer = -1;
    }
    return true;
}

// The bracketed argument is cut out first and the time scanned from it, so the text may hold
// commas: "(2.5,Hi, you)" shows "Hi, you" for 2.5 seconds. Blanks after the first comma are not
// trimmed here.
bool doCmd_timedDisplay() {
    char arg[300];
    if (const char* e = gScript->parseParenArg(arg, sizeof arg)) return fail("%s", e);
    float seconds = 0;
    int n = -1;
    if (scanText(arg, "%f,%n", &seconds, &n) != 1 || n < 0) return fail("Error parsing time value");
    const char* text = arg + scanUsed;
    if (!fits(text, kMessageTextSize)) return tooLong("Message text", text, kMessageTextSize);
    if (CScript::executeCommand) gGame->displayMessage(text, seconds, 0.6f, 1);
    return true;
}

// Takes (tag), (tag,position) or (tag,position,seconds). After each of the first two arguments a
// closing bracket ends the list and a comma leads on to the next one, which is why the optional
// parts are scanned separately. The position defaults to 1.0, unlike the fixed 0.6 of
// timedDisplay.
bool CScript::doCmd_dbTimedDisplay() {
    char tag[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(1, "(%" SCRIPT_ARG "[^,)]", tag)) return error("Error parsing dbTimedDisplay dbString");
    trimSpace(tag);
    float position = 1.0f, seconds = 0;
    bool timed = false;
    if (!take(')') && *parms == ',') {
        if (!SCRIPT_SCAN(1, ",%f", &position)) return error("Error parsing dbTimedDisplay vertPct");
        if (!take(')') && *parms == ',') {
            if (!SCRIPT_SCAN(1, ",%f)", &seconds)) return error("Error parsing dbTimedDisplay timeAmount");
            timed = true;
        }
    }
    if (!dialogueTag(tag)) return false;
    SLine line;
    lookUpLine(*this, tag, line);
    // Without a given time the message stays one second plus a twentieth of a second per
    // character: a text of 40 characters gets 3 seconds.
    if (!timed) seconds = 1.0f + float(strlen(line.text)) / 20.0f;
    if (executeCommand) gGame->displayMessage(line.text, seconds, position, 1);
    return true;
}

// The script gives alpha first and channels from 0 to 255, while the target is stored as red,
// green, blue, alpha from 0 to 1. "(255,0,0,0,2)" thus sets the target 0, 0, 0, 1 with 2 seconds
// left: a fade to full black.
bool CScript::doCmd_fade() {
    float a, r, g, b, seconds;
    int n;
    if (!SCRIPT_SCAN(5, "(%f ,%f ,%f ,%f ,%f )", &a, &r, &g, &b, &seconds))
        return error("Error parsing fade parameters.");
    const auto channel = [](float v) { return v >= 0 && v <= 255; };
    // The comparisons are written so that a value that is not a number fails them too. The range
    // check also runs in a checking pass, before anything is stored.
    if (!channel(a) || !channel(r) || !channel(g) || !channel(b) || !(seconds >= 0))
        return error("Invalid parameters to fade()");
    if (executeCommand) {
        fadeTarget[0] = r / 255.0f;
        fadeTarget[1] = g / 255.0f;
        fadeTarget[2] = b / 255.0f;
        fadeTarget[3] = a / 255.0f;
        fadeTimeLeft = seconds;
    }
    return true;
}

// Entering either letterbox mode also takes away the hero's controls, damage and enemy attacks;
// "false" gives all three back. Later allow commands can override these flags one by one.
bool CScript::doCmd_letterbox() {
    char word[100];
    if (const char* e = parseParenArg(word, sizeof word)) return error("%s", e);
    int mode;
    if (stricmp(word, "false") == 0) mode = 0;
    else if (stricmp(word, "true") == 0) mode = 1;
    else if (stricmp(word, "bottom") == 0) mode = 2;
    else return error("Invalid letterBox mode: %s", word);
    if (executeCommand) {
        gGame->letterboxMode = mode;
        gGame->allowDamageFlag = gGame->allowEnemyAttackFlag = mode == 0 ? 1 : 0;
        gGame->heroControlsOff = mode;
        debounceHeroControlsPending = 1;
        // Every letterbox command drops the skip label, so a script has to set its label after the
        // letterbox line that opens the cinematic.
        skipLabelLine = -1;
    }
    return true;
}

bool CScript::doCmd_setSkipLabel() {
    char label[100];
    if (const char* e = parseParenArg(label, sizeof label)) return error("%s", e);
    // The label is resolved to a line number at once, in a checking pass as well, so an undefined
    // label is reported before the cinematic is ever played.
    const int line = findLabel(label);
    if (line < 0) return error("Undefined label '%s'", label);
    if (executeCommand) skipLabelLine = line;
    return true;
}

// --- game state ---------------------------------------------------------------------------

namespace {

// A condition argument of the allow commands; its value, false on an error.
bool allowCondition(bool& on) {
    char cond[100];
    if (const char* e = gScript->parseCond(cond)) return fail("%s", e);
    // The condition is evaluated only while executing; otherwise the result is false, and callers
    // must not act on it.
    on = CScript::executeCommand && gEventList->isActive(cond);
    return true;
}

}  // namespace

bool doCmd_allowHeroControls() {
    bool on = false;
    if (!allowCondition(on)) return false;
    if (CScript::executeCommand) {
        gGame->heroControlsOff = on ? 0 : 1;
        // The debounce is requested only when the controls are switched off; switching them on
        // cancels a pending request. letterbox differs here and requests it in every mode.
        CScript::debounceHeroControlsPending = gGame->heroControlsOff;
    }
    return true;
}

bool doCmd_allowHeroDamage() {
    bool on = false;
    if (!allowCondition(on)) return false;
    if (CScript::executeCommand) gGame->allowDamageFlag = on ? 1 : 0;
    return true;
}

bool doCmd_allowEnemyAttack() {
    bool on = false;
    if (!allowCondition(on)) return false;
    if (CScript::executeCommand) gGame->allowEnemyAttackFlag = on ? 1 : 0;
    return true;
}

// The factor is first taken as text so that an error can quote it. For "(0.5,2)" the first scan
// stops at the comma, the factor becomes 0.5 and the ramp 2; without a second argument the ramp is
// 0.
bool doCmd_setTimeFactor() {
    char arg[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(1, "(%" SCRIPT_ARG "[^,)]", arg)) return fail("Error parsing setTimeFactor command parms");
    trimSpace(arg);
    float factor = -1;
    if (scanText(arg, "%f", &factor) != 1) factor = -1;
    // Text that is not a number arrives here as -1 and is refused with the same message as a
    // factor of 0 or one above 4.
    if (!(factor > 0 && factor <= 4)) return fail("Invalid time factor %s", arg);
    float ramp = 0;
    if (*CScript::parms == ',') {
        if (!SCRIPT_SCAN(1, ",%f", &ramp)) return fail("Error parsing setTimeFactor command parms");
        if (!(ramp >= 0 && ramp <= 99.9f)) return fail("setTimeFactor rampTime of %g is no bueno", double(ramp));
    }
    if (!take(')')) return fail("Error parsing setTimeFactor command parms");
    if (CScript::executeCommand) gGame->setTimeFactor(factor, ramp);
    return true;
}

bool CScript::doCmd_setDeathAltitude() {
    float height = 0;
    int n;
    if (!SCRIPT_SCAN(1, "( %f )", &height)) return error("Error parsing setDeathAltitude parms");
    if (executeCommand) gSit->fallOutHeight = height;
    return true;
}

bool doCmd_setSwitchmap() {
    char name[200];
    if (!fieldArg(name, sizeof name, "Switchmap name", kSwitchmapNameSize)) return false;
    if (CScript::executeCommand) gSit->setSwitchmap(name);
    return true;
}

bool CScript::doCmd_setMissionDescription() {
    char tag[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(1, "(%" SCRIPT_ARG "[^)])", tag)) return error("Error parsing setMissionDescription arguments");
    trimSpace(tag);
    const int record = dbFind(tag);
    // An unknown tag is no error, even in a checking pass: the mission's name becomes the
    // description instead.
    const char* text = record >= 0 ? dialogue[record].text : gSit->missionName;
    static_assert(kScriptTextSize <= kMissionDescriptionSize && kMissionNameSize <= kMissionDescriptionSize,
                  "a description always fits");
    if (executeCommand) snprintf(gSit->description, sizeof gSit->description, "%s", text);
    return true;
}

bool doCmd_setAmbientSound() {
    char name[100];
    if (!fieldArg(name, sizeof name, "Ambient sound name", kSoundTrackNameSize)) return false;
    if (CScript::executeCommand) gSound->setAmbientSound(name);
    return true;
}

bool CScript::doCmd_chainToMission() {
    char name[200];
    if (!fieldArg(name, sizeof name, "Mission name", kSaveMissionNameSize)) return false;
    const SGameImports& characters = gameImports();
    // A mission without a hero may chain at once; with one, the chain waits until the hero's dead
    // state is 0.
    if (executeCommand && (!characters.hero(0) || characters.deadState(characters.hero(0)) == 0)) {
        gGame->chainToNextMission(name);
        scriptEnded = 1;
    }
    // While the hero is dying or dead the line is tried again every frame.
    cmdResult = 0;
    return true;
}

// The length that matters is that of the file part with "video\" before it. The name is split only
// when it fits the file buffer, because its file part can be as long as the whole name.
bool CScript::doCmd_queueVideo() {
    char name[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(1, "(%" SCRIPT_ARG "[^,)])", name)) return error("Error parsing queueVideo command parms");
    trimSpace(name);
    // The queue keeps "video\" and the name's file part.
    char file[kFileNameSize] = {};
    if (fits(name, kFileNameSize)) splitFilename(name, nullptr, nullptr, file, nullptr);
    const int room = kVideoNameSize - int(strlen("video\\"));
    if (!fits(name, kFileNameSize) || !fits(file, room)) return tooLong("Video name", name, room);
    if (executeCommand) gGame->queueVideo(name);
    return true;
}

// Both credit commands take empty brackets and share their parse error.
bool CScript::doCmd_startSpecialCredits() { return specialCredits(true); }

bool CScript::doCmd_endSpecialCredits() { return specialCredits(false); }

bool CScript::specialCredits(bool on) {
    int n;
    // No field is stored, so the count alone proves nothing; only the %n that the macro adds shows
    // that the closing bracket was read.
    if (!SCRIPT_SCAN(0, " ( )")) return error("Error parsing rollCredits command");
    if (executeCommand) {
        if (on) gameImports().startRollCreditsSpecial();
        else gameImports().endRollCreditsSpecial();
        gGame->creditsSpecialOn = on ? 1 : 0;
    }
    return true;
}

bool CScript::doCmd_setIniInt() {
    char key[kScriptArgSize];
    int value = 0, n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %d )", key, &value)) return error("Error parsing setIniInt command parms");
    trimSpace(key);
    // The ini file is opened only while executing, so a checking pass never writes to it.
    if (executeCommand) {
        CIniFile ini(kIniFile, kIniSection);
        ini.setInt(key, value);
    }
    return true;
}

bool doCmd_getIniInt() {
    char key[kScriptArgSize], counter[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^,)] )", key, counter))
        return fail("Error parsing getIniInt command parms");
    trimSpace(key);
    trimSpace(counter);
    if (!fits(counter, kEventNameSize)) return tooLong("Counter name", counter, kEventNameSize);
    if (CScript::executeCommand) {
        // The value starts as the counter's present one, so the counter keeps its value if getInt
        // stores nothing.
        int value = gEventList->getCounter(counter);
        CIniFile ini(kIniFile, kIniSection);
        ini.getInt(key, &value);
        gEventList->setCounter(counter, value);
    }
    return true;
}

bool doCmd_cacheVcrFile() {
    char name[kVcrNameSize];
    if (const char* e = gScript->parseParenArg(name, sizeof name)) return fail("%s", e);
    // An empty file is refused like a missing one, and the test also runs in a checking pass, so a
    // bad recording name shows up before play.
    if (dosFileLength("data", name) <= 0) return fail("No such VCR file '%s'", name);
    if (CScript::executeCommand) gVcr->cache(name);
    return true;
}

// --- speech ---------------------------------------------------------------------------------

bool CScript::doCmd_say() {
    SSayArgs a;
    if (!parseSayArgs(a)) return false;
    if (cmdTimer < 0) {
        const float seconds = saySomething(a.speaker, a.sound, a.text, true, false);
        if (seconds < 0) return false;
        cmdTimer = seconds;
    }
    if (executeCommand) {
        processTimer(cmdTimer);
        // The speech is cleared only when the timer reports the line done, so the subtitle stands
        // for the whole duration.
        if (cmdResult == 1) clearSpeech();
    }
    return true;
}

// Leaves cmdTimer alone, so the script moves on to the next line while this one is still being
// spoken. A duration of 0, a silently dropped line, counts as success.
bool CScript::doCmd_startSay() {
    SSayArgs a;
    if (!parseSayArgs(a)) return false;
    return saySomething(a.speaker, a.sound, a.text, true, false) >= 0;
}

bool CScript::doCmd_dbSay() {
    SLine line;
    if (!dialogueLineArg(*this, "Error parsing dbSay arguments", line)) return false;
    if (cmdTimer < 0) {
        const float seconds = saySomething(line.speaker, line.sound, line.text, true, false);
        if (seconds < 0) return false;
        cmdTimer = seconds;
    }
    // The timer is set anew from the speaker's talk time on each run, before processTimer uses it.
    // The duration from saySomething therefore decides only when there is no speaker or the
    // speaker is not enabled.
    if (executeCommand) {
        // The line lasts as long as the character talks.
        if (whoIsSpeaking && whoIsSpeaking->enableWord == kActorEnabled) cmdTimer = gameImports().talkTime(whoIsSpeaking);
        processTimer(cmdTimer);
        if (cmdResult == 1) clearSpeech();
    }
    return true;
}

bool CScript::doCmd_dbStartSay() {
    SLine line;
    if (!dialogueLineArg(*this, "Error parsing dbSay arguments", line)) return false;
    return saySomething(line.speaker, line.sound, line.text, true, false) >= 0;
}

// Unlike dbStartSay it passes showText false and positional true, so the line has no subtitle. It
// does not hold the script either.
bool CScript::doCmd_dbConversation() {
    SLine line;
    if (!dialogueLineArg(*this, "Error parsing dbConversation arguments", line)) return false;
    return saySomething(line.speaker, line.sound, line.text, false, true) >= 0;
}

// Empty brackets put the override back to -1, meaning none; "(2.5)" sets it to 2.5 seconds. The
// opening bracket is scanned on its own because the number is optional.
bool CScript::doCmd_setSayTimeOverride() {
    int n = -1;
    if (scanText(parms, " (%n", &n) != 0 || n < 0) return error("Error parsing setSayTimeOverride parameters.");
    parms += scanUsed;
    skipBlanks();
    float seconds = -1;
    if (!take(')') && !SCRIPT_SCAN(1, "%f )", &seconds)) return error("Error parsing setSayTimeOverride parameters.");
    if (executeCommand) sayTimeOverride = seconds;
    return true;
}

bool CScript::doCmd_setSpeaker() {
    char name[100];
    if (const char* e = parseParenArg(name, sizeof name)) return error("%s", e);
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) return false;
    // With an unbound variable both pointers keep their values, so the former speaker stays in
    // place.
    if (executeCommand && a) whoIsSpeaking = lastSpeaker = a;
    return true;
}

bool CScript::doCmd_shutUp() {
    char name[100];
    if (const char* e = parseParenArg(name, sizeof name)) return error("%s", e);
    CVorakActor* a;
    if (!actorArg(name, characterClass(), a)) return false;
    if (executeCommand && a) gameImports().shutUp(a);
    return true;
}

// --- the in-script menu ---------------------------------------------------------------------

bool CScript::doCmd_menuReset() {
    int n;
    if (!SCRIPT_SCAN(0, " ( )")) return error("Error parsing menuReset command");
    if (executeCommand) clearMenu(*this);
    return true;
}

bool CScript::doCmd_menuAddItem() {
    char tag[kScriptArgSize], command[kScriptArgSize];
    int n;
    if (!SCRIPT_SCAN(2, "(%" SCRIPT_ARG "[^,], %" SCRIPT_ARG "[^)] )", tag, command))
        return error("Error parsing menuAddItem command parms");
    trimSpace(tag);
    trimSpace(command);
    if (!fits(tag, kScriptTagSize)) return tooLong("Menu item tag", tag, kScriptTagSize);
    if (!fits(command, kScriptMenuCommandSize)) return tooLong("Menu item command", command, kScriptMenuCommandSize);
    // Tag and event command are verified only in a checking pass; during play they are taken as
    // they are.
    if (syntaxCheckMode != 0) {
        if (dbFind(tag) < 0) return error("Bogus db tag '%s'", tag);
        if (const char* e = gEventList->syntaxCheckCommand(command)) return error("%s", e);
    }
    // This has to come before the copies, since menuItemCount is used as their index. Items are
    // counted only while executing, so a checking pass does not add towards the limit of 4.
    if (menuItemCount >= kScriptMenuItems) return error("Too many menu items - max is %d", kScriptMenuItems);
    if (executeCommand) {
        copyField(menuItems[menuItemCount], sizeof menuItems[0], tag);
        copyField(menuCommands[menuItemCount], sizeof menuCommands[0], command);
        ++menuItemCount;
    }
    return true;
}

// Runs once per frame while the menu is up: the result 0 keeps the script on this line. With no
// items it returns at once and the script goes on. That is also how the line ends after a choice,
// because clearMenu has emptied the menu by the time it runs again.
bool CScript::doCmd_menuRun() {
    char title[256];
    if (!fieldArg(title, sizeof title, "Menu title tag", kScriptTagSize)) return false;
    if (syntaxCheckMode != 0 && dbFind(title) < 0) return error("Bogus db tag '%s'", title);
    if (!executeCommand || menuItemCount <= 0) return true;
    cmdResult = 0;
    // Both confirm keys are taken, so that neither press counts again.
    const int enter = gKey->debounce(kKeyEnter);
    const int start = gKey->debounce(kKeyStart);
    if (enter || start) {
        // The command is copied out first because clearMenu wipes menuCommands. The event is
        // raised last, when the menu is already closed and the control mode restored.
        char command[kScriptMenuCommandSize];
        // A selection outside the items falls back to the first one, so the index stays within the
        // filled entries.
        const int chosen = menuSelection >= 0 && menuSelection < menuItemCount ? menuSelection : 0;
        snprintf(command, sizeof command, "%s", menuCommands[chosen]);
        clearMenu(*this);
        setMenuControlMode(0);
        gEventList->raiseEvent(command);
        return true;
    }
    setMenuControlMode(1);
    menuActive = 1;
    copyField(menuTitle, sizeof menuTitle, title);
    // The selection stops at both ends and does not wrap: with 3 items it moves between 0 and 2.
    if (gKey->debounce(kKeyUp) && menuSelection > 0) --menuSelection;
    if (gKey->debounce(kKeyDown) && menuSelection < menuItemCount - 1) ++menuSelection;
    return true;
}
