// The mission's dialogue database, the speech operation and the objectives.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "anim/lipsync/lipsync.h"
#include "game/imports/gameclasses.h"
#include "game/imports/gameimports.h"
#include "game/script/script.h"
#include "game/script/scriptargs.h"
#include "platform/os/clib.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/debug/edtools.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/message.h"
#include "runtime/files/stream.h"
#include "runtime/math/mathutil.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"

namespace {

// Room for one field as read, well past every field's width, so that a field
// too long for its record is reported as such rather than read in pieces.
constexpr int kReadSize = 1024;

// The file-name part of a tag: no folder, no extension. False (out empty)
// when it does not fit a tag field: no record has such a tag.
bool tagPart(const char* tag, char* out) {
    char name[kFileNameSize];
    char full[kFileNameSize];
    out[0] = 0;
    const size_t length = strlen(tag ? tag : "");
    if (length >= sizeof full) return false;
    memcpy(full, tag ? tag : "", length + 1);
    splitFilename(full, nullptr, nullptr, name, nullptr);
    const size_t n = strlen(name);
    if (n >= size_t(kScriptTagSize)) return false;
    memcpy(out, name, n + 1);
    return true;
}

bool soundFileExists(const char* name) { return dosFileLength("sound", name) > 0; }

}  // namespace

void CScript::dbLoad(const char* name) {
    delete[] dialogue;
    dialogue = nullptr;
    dialogueCount = 0;
    dialogueCapacity = 0;
    char path[kFileNameSize];
    CInStreamFile in;
    snprintf(path, sizeof path, "world\\%s\\%s", getLanguageCode(getCurrentLanguage()), name);
    if (!in.open(path, FILE_MODE_TEXT)) {
        snprintf(path, sizeof path, "world\\%s\\%s", getLanguageCode(kLanguageEnglish), name);
        if (!in.open(path, FILE_MODE_TEXT)) return;
    }
    debugPrintf("Loading localized database file '%s'\n", path);
    char tag[kReadSize], speaker[kReadSize], text[kReadSize];
    for (int record = 0;; ++record) {
        tag[0] = speaker[0] = text[0] = 0;
        const int got = in.scanf(" %1023[^,], ", tag);
        if (got < 0) break;
        if (got == 0) GTFO("SCScipt::dbLoad - error parsing %s record %d", path, record);
        if (strlen(tag) >= size_t(kScriptTagSize))
            GTFO("SCScipt::dbLoad - %s record %d tag\n'%s'\nis too long", path, record, tag);
        if (in.peek() != ',') {
            if (in.scanf("%1023[^,]", speaker) != 1) GTFO("SCScipt::dbLoad - error parsing %s record %d", path, record);
            if (strlen(speaker) >= size_t(kScriptSpeakerSize))
                GTFO("SCScipt::dbLoad - %s record %d speaker name\n'%s'\nis too long", path, record, speaker);
        }
        if (in.getChar() != ',') GTFO("SCScipt::dbLoad - error parsing %s record %d", path, record);
        // The text runs to the end of the line and may hold commas.
        int length = 0;
        for (;;) {
            const int c = in.getChar();
            if (c == STREAM_ERROR) GTFO("SCScipt::dbLoad - error reading %s record %d", path, record);
            if (c == STREAM_END || c == '\n') break;
            if (c == '\r') continue;
            if (length < kReadSize - 1) text[length] = char(c);
            ++length;
        }
        text[length < kReadSize - 1 ? length : kReadSize - 1] = 0;
        if (length >= kScriptTextSize)
            GTFO("SCScipt::dbLoad - %s record %d text\n'%s'\nis too long", path, record, text);
        trimSpace(tag);
        trimSpace(speaker);
        trimSpace(text);

        SDialogueRecord r;
        memset(&r, 0, sizeof r);
        tagPart(tag, r.tag);
        snprintf(r.speaker, sizeof r.speaker, "%s", speaker);
        snprintf(r.text, sizeof r.text, "%s", text);
        if (dbFind(r.tag) >= 0) gEd->warning("Warning! Duplicate wav string %s detected in %s", r.tag, path);
        // The sound: "<tag>.wav" or "<tag>.mp3" in folder "sound" when such a
        // file exists, else the tag itself. A name that would not fit the
        // field is refused rather than cut.
        char sound[kScriptTagSize + 8];
        snprintf(sound, sizeof sound, "%s.wav", r.tag);
        if (!soundFileExists(sound)) {
            snprintf(sound, sizeof sound, "%s.mp3", r.tag);
            if (!soundFileExists(sound)) snprintf(sound, sizeof sound, "%s", r.tag);
        }
        if (strlen(sound) >= sizeof r.soundName)
            GTFO("SCScipt::dbLoad - %s record %d sound name\n'%s'\nis too long", path, record, sound);
        snprintf(r.soundName, sizeof r.soundName, "%s", sound);

        if (dialogueCount == dialogueCapacity) {
            const int capacity = dialogueCapacity ? dialogueCapacity * 2 : 16;
            SDialogueRecord* grown = new (std::nothrow) SDialogueRecord[capacity];
            if (!grown) GTFO("SCScipt::dbLoad - out of memory");
            if (dialogueCount) memcpy(grown, dialogue, sizeof(SDialogueRecord) * size_t(dialogueCount));
            delete[] dialogue;
            dialogue = grown;
            dialogueCapacity = capacity;
        }
        dialogue[dialogueCount++] = r;
    }
    in.close();
}

int CScript::dbFind(const char* tag) {
    char part[kScriptTagSize];
    if (!tagPart(tag, part)) return -1;
    for (int i = 0; i < dialogueCount; ++i)
        if (stricmp(dialogue[i].tag, part) == 0) return i;
    return -1;
}

namespace {

// A sound name that the text dialect reads whole as one number ("2.5",
// "-.5e1") names a silent line of that length; anything else ("inf", "NaN",
// "0x10", "2.5s", a number too large for a float) is a sound name.
bool soundNameIsDuration(const char* sound, float* seconds) {
    float value = 0;
    if (scriptargs::scanText(sound, "%f", &value) != 1) return false;
    if (size_t(scriptargs::scanUsed) != strlen(sound) || !std::isfinite(value)) return false;
    *seconds = value;
    return true;
}

}  // namespace

float CScript::saySomething(const char* speaker, const char* sound, const char* text, bool showText,
                            bool positional) {
    const bool executing = syntaxCheckMode == 0;
    float duration;
    bool playSound = false;
    CLipSyncData* lipSync = nullptr;
    float number = 0;
    const bool numeric = sound && soundNameIsDuration(sound, &number);
    if (sayTimeOverride >= 0) {
        duration = sayTimeOverride;
    } else if (numeric) {
        duration = number;
    } else {
        duration = gameImports().getWavTime(sound);
        if (duration < 0) duration = 1.0f + 0.04f * float(strlen(text ? text : ""));
        playSound = true;
        if (!executing) {
            lipSync = getLipSyncData(sound, true);
            if (!lipSync && stricmp(speaker ? speaker : "", "none") != 0)
                debugPrintf("SCRIPT: **WARNING** No lip sync data for '%s'\n", sound);
        } else {
            lipSync = getLipSyncData(sound, false);
            if (!lipSync) debugPrintf("SCRIPT: **WARNING** Lip sync data for '%s' is missing or not cached\n", sound);
        }
    }

    CVorakActor* who = nullptr;
    if (stricmp(speaker ? speaker : "", "none") == 0) {
        whoIsSpeaking = nullptr;
        positional = false;
    } else {
        const unsigned char wasExecuting = executeCommand;
        CVorakActor* actor = parseActor(speaker, characterClass().nameHash, "CCharacter");
        executeCommand = wasExecuting;
        if (!actor) return parsedActorVariable ? 0.0f : -1.0f;
        who = actor;
        whoIsSpeaking = who;
        if (gameImports().deadState(who) > 1) {
            whoIsSpeaking = nullptr;
            return 0;
        }
        lastSpeaker = who;
    }

    if (executing) {
        if (showText) {
            snprintf(currentMessage, sizeof currentMessage, "%s", text ? text : "");
            messageTimer = duration;
        }
        if (playSound) {
            const SGameImports& imports = gameImports();
            imports.pushSfxOptions();
            imports.setNextSfxChannel(2);
            if (who) {
                // The character reports the line it cuts off; that report
                // must not clear the subtitle just set.
                whoIsSpeaking = nullptr;
                imports.startTalking(who, sound, duration, lipSync, positional);
                whoIsSpeaking = who;
            } else {
                imports.startSfx(this, sound);
            }
            imports.popSfxOptions();
        }
    }
    return duration;
}

void CScript::finishedMyDialog(CVorakActor* actor) {
    if (actor && actor == whoIsSpeaking) clearSpeech();
}

void CScript::addObjective(const char* tag) {
    if (!tag) return;
    // A tag longer than the list's field is refused, not cut: a cut tag
    // would name another objective.
    if (strlen(tag) >= size_t(kScriptTagSize)) GTFO("Objective tag '%s' is too long", tag);
    for (int i = 0; i < objectiveCount; ++i)
        if (stricmp(objectives[i], tag) == 0) return;
    if (objectiveCount >= kScriptMaxObjectives) GTFO("Too many objectives adding '%s'", tag);
    debugPrintf("SCRIPT: Added objective '%s'\n", tag);
    snprintf(objectives[objectiveCount++], kScriptTagSize, "%s", tag);
    const int record = dbFind(tag);
    if (record < 0)
        debugPrintf("       **WARNING** Objective tag '%s' doesn't exist\n", tag);
    else
        debugPrintf("       Objective text is '%s'\n", dialogue[record].text);
}

void CScript::removeObjective(const char* tag) {
    if (!tag) return;
    for (int i = 0; i < objectiveCount; ++i) {
        if (stricmp(objectives[i], tag) != 0) continue;
        for (int j = i + 1; j < objectiveCount; ++j) memcpy(objectives[j - 1], objectives[j], kScriptTagSize);
        --objectiveCount;
        debugPrintf("SCRIPT: Objective '%s' removed\n", tag);
        return;
    }
}
