// The actor property archive: the block frame, the typed value operations in
// both directions, and the base properties of every actor.
#include "world/actor/archive.h"

#include <cstdio>
#include <cstring>

#include "platform/os/clib.h"
#include "render/model/modelinstance.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "world/actor/attach.h"
#include "world/imports/worldimports.h"

// Reads and writes actors as lines of text, with one set of functions serving both directions.
// load() and save() set the shared stream, mode and actor here, handle the frame lines with class
// and actor name, and call archive() in between; each typed operation then looks at the mode to
// either parse a line or print one. The text holds no field names that are checked, so the order
// of the calls is the file format. Text that does not read as expected ends in a fatal error
// naming the actor and the property, except for an actor reference, which becomes null.
int CVorakActor::archiveMode = 0;
CInStream* CVorakActor::archiveInStream = nullptr;
COutStream* CVorakActor::archiveOutStream = nullptr;
CVorakActor* CVorakActor::archiveActor = nullptr;
int CVorakActor::hideArchiveDescriptions = 0;
char CVorakActor::archiveIndentString[CVorakActor::kArchiveIndentSize];

namespace {

enum { kArchiveLoad = 1, kArchiveSave = 2 };

// The characters of a (dropped) old create-event string.
constexpr int kCreateEventSize = 256;
constexpr int kModelNameSize = 64;

bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Takes the actor and the direction from the shared archive state, so callers pass only the
// property. Outside a load or save there may be no actor, and the names fall back to "(unknown)".
[[noreturn]] void propertyError(const char* description, const char* typeWord) {
    const CVorakActor* actor = CVorakActor::archiveActor;
    GTFO("Error %sing actor property.\nActor name: %s\nActor type: %s\nProperty description: %s\nProperty "
         "type: %s\n",
         CVorakActor::archiveMode == kArchiveSave ? "save" : "load", actor ? actor->name : "(unknown)",
         actor ? actor->getClassName() : "(unknown)", description ? description : "(unknown)", typeWord);
}

// Valid only while load() is running, as the pointer is dereferenced unchecked; out() depends on
// save() in the same way.
CInStream& in() { return *CVorakActor::archiveInStream; }
COutStream& out() { return *CVorakActor::archiveOutStream; }
const char* indent() { return CVorakActor::archiveIndentString; }

void pushIndent() {
    const size_t n = strlen(CVorakActor::archiveIndentString);
    // Needs room for the tab and the terminator; when the buffer is full the indent stays as it
    // is.
    if (n + 1 < sizeof CVorakActor::archiveIndentString) {
        CVorakActor::archiveIndentString[n] = '\t';
        CVorakActor::archiveIndentString[n + 1] = 0;
    }
}

void popIndent() {
    const size_t n = strlen(CVorakActor::archiveIndentString);
    if (n > 0) CVorakActor::archiveIndentString[n - 1] = 0;
}

// Everything up to and including the next line end; the end of the data
// first is fatal.
void skipLineEnd(const char* description, const char* typeWord) {
    // Also drops the "// description" that follows a value, which is why files load the same with
    // or without descriptions. A value on a last line without a line end is fatal.
    for (;;) {
        const int c = in().getChar();
        if (c < 0) propertyError(description, typeWord);
        if (c == '\n') return;
    }
}

// The first character that is not white space (consumed); negative at the end.
int nextNonWhite() {
    int c;
    do c = in().getChar();
    while (c >= 0 && isWhite(c));
    return c;
}

void skipWhite() {
    int c;
    do c = in().getChar();
    while (c >= 0 && isWhite(c));
    // The character that ended the white space belongs to the next item, so it goes back to the
    // stream.
    if (c >= 0) in().ungetChar(c);
}

// The text up to the next double quote (consumed) into a field of size
// bytes; false at the end of the data or when the text does not fit.
bool readToQuote(char* dst, int size) {
    int n = 0;
    for (;;) {
        const int c = in().getChar();
        if (c < 0) {
            dst[n] = 0;
            return false;
        }
        if (c == '"') break;
        // The quote is tested first, so a text of exactly size - 1 characters is accepted: with
        // size 4, "abc" fits and "abcd" fails at the d. There is no escape character; the first
        // quote ends the text.
        if (n >= size - 1) {
            dst[n] = 0;
            return false;
        }
        dst[n++] = char(c);
    }
    dst[n] = 0;
    return true;
}

// A quoted string: white space, a double quote, the text, a double quote.
void readQuoted(char* dst, int size, const char* description, const char* typeWord) {
    if (size > 0) dst[0] = 0;
    // The order of the tests matters: a field without room fails before anything is read or
    // stored.
    if (size <= 0 || nextNonWhite() != '"' || !readToQuote(dst, size)) propertyError(description, typeWord);
}

void endValueLine(const char* description) {
    if (CVorakActor::hideArchiveDescriptions || !description) out().printf("\n");
    else out().printf("    // %s\n", description);
}

void writeQuoted(const char* value, int size, const char* description) {
    // size counts the terminator, so at most size - 1 characters are written, as many as
    // readToQuote accepts for a field of that size. Null is written as an empty string.
    const int n = value ? int(strnlen(value, size_t(size > 0 ? size - 1 : 0))) : 0;
    out().printf("%s\"%.*s\"", indent(), n, value ? value : "");
    endValueLine(description);
}

void beginNestedBlock(const char* description) {
    // Writes the description even when descriptions are hidden; the loading side skips the whole
    // line, so its text has no effect.
    out().printf("%s{ // %s\n", indent(), description ? description : "");
    pushIndent();
}

void endNestedBlock() {
    popIndent();
    out().printf("%s}\n", indent());
}

// One frame line: white space, the brace, the class word, the quoted name,
// and the white space after it. False when it does not read or when the
// class word or the name does not fit its field (neither can then match).
bool readFrameLine(CInStream& s, int brace, char* className, int classSize, char* actorName, int nameSize,
                   bool* nameTooLong) {
    *nameTooLong = false;
    // Reads a line such as { CDoor "Front door" into the class word and the name. Both fields are
    // emptied first, so they hold valid strings after an early return too.
    className[0] = 0;
    actorName[0] = 0;
    int c;
    do c = s.getChar();
    while (c >= 0 && isWhite(c));
    if (c != brace) return false;
    do c = s.getChar();
    while (c >= 0 && isWhite(c));
    bool fits = true;
    int n = 0;
    while (c >= 0 && !isWhite(c)) {
        // An overlong class word is still consumed to its end, but the result will be false.
        if (n < classSize - 1) className[n++] = char(c);
        else fits = false;
        c = s.getChar();
    }
    className[n] = 0;
    while (c >= 0 && isWhite(c)) c = s.getChar();
    if (c != '"') return false;
    n = 0;
    for (;;) {
        c = s.getChar();
        if (c < 0) {
            actorName[n] = 0;
            return false;
        }
        if (c == '"') break;
        // An overlong name is cut and reported through nameTooLong without changing the result, so
        // the caller can give it an error of its own.
        if (n < nameSize - 1) actorName[n++] = char(c);
        else *nameTooLong = true;
    }
    actorName[n] = 0;
    do c = s.getChar();
    while (c >= 0 && isWhite(c));
    // Skipping the white space took the line end too, so the stream now stands on the first value
    // of the block. At the end of the data there is nothing to put back.
    if (c >= 0) s.ungetChar(c);
    return fits;
}

// Saves the shared archive state on construction and puts it back on destruction, so a load or
// save started inside another leaves the outer one with its own stream, mode and actor. The indent
// string is not part of it.
struct SavedArchiveState {
    int mode;
    CInStream* inStream;
    COutStream* outStream;
    CVorakActor* actor;

    SavedArchiveState()
        : mode(CVorakActor::archiveMode),
          inStream(CVorakActor::archiveInStream),
          outStream(CVorakActor::archiveOutStream),
          actor(CVorakActor::archiveActor) {}
    ~SavedArchiveState() {
        CVorakActor::archiveMode = mode;
        CVorakActor::archiveInStream = inStream;
        CVorakActor::archiveOutStream = outStream;
        CVorakActor::archiveActor = actor;
    }
};

// Every operation treats a mode other than load as saving.
bool loading() { return CVorakActor::archiveMode == kArchiveLoad; }

// A value line of count items read with format.
template <typename... T>
void scanValue(const char* description, const char* typeWord, int count, const char* format, T*... items) {
    // Fewer converted items than expected is fatal. Callers scan into locals and assign
    // afterwards, so the property changes only once the whole line has been read.
    if (in().scanf(format, items...) != count) propertyError(description, typeWord);
    skipLineEnd(description, typeWord);
}

}  // namespace

// --- blocks ----------------------------------------------------------------------

void CVorakActor::load(CInStream& s) {
    CActorType* type = getActorType();
    // Must be constructed before the three assignments below, since it captures the values they
    // replace.
    SavedArchiveState saved;
    archiveInStream = &s;
    archiveActor = this;
    archiveMode = kArchiveLoad;

    char className[kActorClassNameSize];
    char actorName[kActorNameSize];
    bool nameTooLong = false;
    if (!readFrameLine(s, '{', className, sizeof className, actorName, sizeof actorName, &nameTooLong) ||
        stricmp(className, type->className) != 0)
        GTFO("Start of actor file tag mismatch for class %s", type->className);
    if (nameTooLong) propertyError("actor name", "String");
    // The name is set before archive() runs, so that errors and actor references inside the block
    // can report it. The copy takes sizeof name bytes, so the local buffer must be at least that
    // large.
    memcpy(name, actorName, sizeof name);

    archive();

    // The closing line must repeat the class and the name, ignoring case. This catches an
    // archive() that read too few or too many lines, and it means archive() must not change name.
    if (!readFrameLine(s, '}', className, sizeof className, actorName, sizeof actorName, &nameTooLong) ||
        nameTooLong || stricmp(className, type->className) != 0 || stricmp(actorName, name) != 0)
        GTFO("End of actor file tag mismatch for class %s name \"%s\"", type->className, name);
}

void CVorakActor::save(COutStream& s) {
    CActorType* type = getActorType();
    SavedArchiveState saved;
    archiveOutStream = &s;
    archiveActor = this;
    archiveMode = kArchiveSave;
    // No tab is added after this line, so the values stand at the same indent as the braces of
    // their block.
    s.printf("%s{ %s \"%s\"\n", indent(), type->className, name);
    archive();
    s.printf("%s} %s \"%s\"\n", indent(), type->className, name);
}

// Sets each registered class to version 1, and the archive code that branches on fileVersion then
// uses its oldest layout. This holds for saving as well as loading; currentFileVersion keeps the
// highest version.
void CVorakActor::goOriginalFileVersions() {
    for (int i = 0; i < actorTypeCount; ++i)
        if (actorTypeList[i]->fileVersion) *actorTypeList[i]->fileVersion = 1;
}

// --- typed values -------------------------------------------------------------------

void CVorakActor::archiveInt(int* value, const char* description) {
    if (loading()) {
        int v = 0;
        scanValue(description, "Integer value", 1, "%d", &v);
        *value = v;
    } else {
        out().printf("%s%d", indent(), *value);
        endValueLine(description);
    }
}

void CVorakActor::archiveFloat(float* value, const char* description) {
    if (loading()) {
        float v = 0;
        scanValue(description, "Floating point value", 1, "%f", &v);
        *value = v;
    } else {
        // %g prints six significant digits, so a value can change slightly on a save and reload:
        // 1234.5678 is written as 1234.57.
        out().printf("%s%g", indent(), double(*value));
        endValueLine(description);
    }
}

void CVorakActor::archiveBool(bool* value, const char* description) {
    if (loading()) {
        int v = 0;
        // Any number other than 0 loads as true, while saving writes only 0 or 1.
        scanValue(description, "Boolean value", 1, "%d", &v);
        *value = v != 0;
    } else {
        out().printf("%s%d", indent(), *value ? 1 : 0);
        endValueLine(description);
    }
}

void CVorakActor::archiveVector(CVector* value, const char* description) {
    if (loading()) {
        float x = 0, y = 0, z = 0;
        scanValue(description, "3D vector", 3, "%f,%f,%f", &x, &y, &z);
        *value = CVector(x, y, z);
    } else {
        out().printf("%s%g,%g,%g", indent(), double(value->x), double(value->y), double(value->z));
        endValueLine(description);
    }
}

void CVorakActor::archiveOrient(CVector* value, const char* description) {
    if (loading()) {
        float pitch = 0, bank = 0, heading = 0;
        scanValue(description, "Euler PBH orientation", 3, "%f,%f,%f", &pitch, &bank, &heading);
        *value = CVector(pitch, heading, bank);
    } else {
        out().printf("%s%g,%g,%g", indent(), double(value->x), double(value->z), double(value->y));
        endValueLine(description);
    }
}

void CVorakActor::archiveQuat(CQuat* value, const char* description) {
    if (loading()) {
        float w = 0, x = 0, y = 0, z = 0;
        // The text holds w first, then x, y and z, in both directions.
        scanValue(description, "Quaternion", 4, "%f,%f,%f,%f", &w, &x, &y, &z);
        *value = CQuat(w, x, y, z);
    } else {
        out().printf("%s%g,%g,%g,%g", indent(), double(value->w), double(value->x), double(value->y),
                     double(value->z));
        endValueLine(description);
    }
}

void CVorakActor::archiveLocation(CLocation* value, const char* description) {
    if (loading()) {
        int index = 0;
        float x = 0, y = 0, z = 0;
        // The level index comes first and is an integer; the three coordinates follow. All four
        // must be read before the location is touched.
        if (in().scanf("%d,%f,%f,%f", &index, &x, &y, &z) != 4) propertyError(description, "4D location");
        skipLineEnd(description, "4D location");
        value->index = index;
        value->x = x;
        value->y = y;
        value->z = z;
    } else {
        out().printf("%s%d,%g,%g,%g", indent(), value->index, double(value->x), double(value->y),
                     double(value->z));
        endValueLine(description);
    }
}

void CVorakActor::archiveString(char* value, int size, const char* description) {
    if (loading()) {
        // Text that does not fit in size - 1 characters is fatal on loading, whereas saving cuts
        // it to that length.
        readQuoted(value, size, description, "String");
        skipLineEnd(description, "String");
    } else {
        writeQuoted(value, size, description);
    }
}

void CVorakActor::archiveDroppedString(const char* description) {
    if (loading()) {
        if (nextNonWhite() != '"') propertyError(description, "String");
        // Nothing is stored, so the old text may have any length. Saving writes an empty string in
        // its place, which keeps the line in the layout.
        for (;;) {
            const int c = in().getChar();
            if (c < 0) propertyError(description, "String");
            if (c == '"') break;
        }
        skipLineEnd(description, "String");
    } else {
        writeQuoted("", 1, description);
    }
}

void CVorakActor::archiveSkippedLines(int count) {
    if (loading()) {
        // Fewer lines than asked for is fatal. Saving writes the same number of empty lines, so
        // the values after them keep their place.
        if (in().skipLine(count) != count) propertyError("(skipped lines)", "Line");
    } else {
        for (int i = 0; i < count; ++i) out().printf("\n");
    }
}

void CVorakActor::archivePropertyError(const char* description, const char* typeWord) {
    propertyError(description, typeWord);
}

void CVorakActor::archiveLocalizedString(char* value, int size, const char* description) {
    if (loading()) {
        readQuoted(value, size, description, "String");
        skipLineEnd(description, "String");
    } else {
        const int n = value ? int(strnlen(value, size_t(size > 0 ? size - 1 : 0))) : 0;
        out().printf("%s\"%.*s\"", indent(), n, value ? value : "");
        // The !LOCALIZE! mark is part of the trailing description: it disappears when descriptions
        // are hidden, and loading drops it with the rest of the line.
        if (hideArchiveDescriptions || !description) out().printf("\n");
        else out().printf("    // %s !LOCALIZE!\n", description);
    }
}

void CVorakActor::archiveModelName(CModelInstance* model, const char* description) {
    if (loading()) {
        char text[kModelNameSize];
        readQuoted(text, sizeof text, description, "String");
        skipLineEnd(description, "String");
        // The name goes through the setter and not straight into modelName, so the instance can
        // act on the change.
        model->setModelName(text);
    } else {
        writeQuoted(model->modelName, sizeof model->modelName, description);
    }
}

void CVorakActor::archiveModelName(CDeformableModelInstance* model, const char* description) {
    if (loading()) {
        char text[kModelNameSize];
        readQuoted(text, sizeof text, description, "String");
        skipLineEnd(description, "String");
        worldImports().setDeformableModelName(model, text);
    } else {
        const char* text = worldImports().deformableModelName(model);
        writeQuoted(text ? text : "", kModelNameSize, description);
    }
}

void CVorakActor::archiveActorPtr(void* value, const char* description) {
    // value must be the address of a CVorakActor pointer; the void type lets the compiler check
    // nothing here.
    CVorakActor** actor = static_cast<CVorakActor**>(value);
    const char* owner = archiveActor ? archiveActor->name : nullptr;
    if (loading()) {
        // A reference that cannot be loaded is not fatal: the pointer becomes null and the rest of
        // its line is dropped, so the next property starts on its own line.
        if (!worldImports().loadActorPtr(in(), owner, description, actor)) {
            *actor = nullptr;
            skipLineEnd(description, "Actor reference");
        }
    } else {
        out().printf("%s", indent());
        worldImports().saveActorPtr(*actor, out(), owner, description);
    }
}

void CVorakActor::archiveRuleList(CRuleList* rules, const char* description) {
    // Texts the record does not place go to a scratch list, read and thrown
    // away or written as an empty list.
    int scratchCount = 0;
    char scratch[2][kRuleListMaxRules][kRuleTextSize] = {};
    // Each pointer starts at scratch storage before the record is asked for its own, so whatever
    // is left unplaced can still be read from and written to below.
    SRuleListTexts texts = {&scratchCount, {}, {}};
    for (int i = 0; i < kRuleListMaxRules; ++i) {
        texts.condition[i] = scratch[0][i];
        texts.command[i] = scratch[1][i];
    }
    worldImports().ruleListTexts(rules, &texts);
    if (loading()) {
        skipLineEnd(description, "Rule list opening brace");
        int count = 0;
        // The count indexes the text arrays, so anything outside 0 to kRuleListMaxRules is refused
        // before the loop.
        if (in().scanf("%d", &count) != 1 || count < 0 || count > kRuleListMaxRules)
            propertyError(description, "rule count");
        skipLineEnd(description, "ruleCount");
        for (int i = 0; i < count; ++i) {
            if (nextNonWhite() != '"' || !readToQuote(texts.condition[i], kRuleTextSize))
                propertyError(description, "rule");
            skipWhite();
            // Each rule reads "condition" => "command". White space may surround the arrow but not
            // split it.
            if (in().getChar() != '=' || in().getChar() != '>') propertyError(description, "rule");
            if (nextNonWhite() != '"' || !readToQuote(texts.command[i], kRuleTextSize))
                propertyError(description, "rule");
            // Moves past the line end to the next rule or the closing brace. Without this, the
            // skipLineEnd after the loop would stop at the last rule's own line end and leave the
            // brace unread.
            skipWhite();
        }
        *texts.count = count;
        skipLineEnd(description, "Rule list closing brace");
    } else {
        const int count = *texts.count;
        if (count < 0 || count > kRuleListMaxRules) propertyError(description, "rule count");
        beginNestedBlock(description);
        out().printf("%s%d // ruleCount\n", indent(), count);
        for (int i = 0; i < count; ++i) {
            const char* condition = texts.condition[i];
            const char* command = texts.command[i];
            // Both texts are cut to kRuleTextSize - 1 characters, the longest that loading
            // accepts.
            out().printf("%s\"%.*s\" => \"%.*s\"\n", indent(), int(strnlen(condition, kRuleTextSize - 1)),
                         condition, int(strnlen(command, kRuleTextSize - 1)), command);
        }
        endNestedBlock();
    }
}

void CVorakActor::archiveSimBox(CBox* box, const char* description) {
    if (loading()) {
        // Only the brace lines are handled here. loadSimBox has to read the lines between them and
        // leave the stream on the closing brace's line.
        skipLineEnd(description, "sim box state info opening brace");
        worldImports().loadSimBox(box, in());
        skipLineEnd(description, "sim box state info closing brace");
    } else {
        beginNestedBlock(description);
        worldImports().saveSimBox(box, out(), indent());
        endNestedBlock();
    }
}

void CVorakActor::archiveMotionState(CMotionController* motion, const char* description) {
    if (loading()) {
        skipLineEnd(description, "motion state info opening brace");
        worldImports().loadMotionState(motion, in());
        skipLineEnd(description, "motion state info closing brace");
    } else {
        beginNestedBlock(description);
        // indent() already includes the tab added by beginNestedBlock, so the state's lines stand
        // one level deeper than the braces.
        worldImports().saveMotionState(motion, out(), indent());
        endNestedBlock();
    }
}

// --- the base properties ------------------------------------------------------------

void CVorakActor::archive() {
    // The version selects the lines for saving as well as loading, so both directions agree on the
    // layout. The calls follow file order, not version order: group (13) comes before
    // selfIlluminated (8), and moving one would misread existing files.
    const int v = fileVersion;
    archiveLocation(&location, "location");
    archiveOrient(&orient, "orient");
    if (v < 7) {
        float fov = 0.0f;  // no longer used
        archiveFloat(&fov, "fov");
    }
    if (v >= 6) {
        int enabled = enableWord == kActorEnabled ? 1 : 0;
        archiveInt(&enabled, "enabled");
        // Only the value 1 enables the actor; any other number disables it.
        if (loading()) enableWord = enabled == 1 ? kActorEnabled : kActorDisabled;
    }
    if (v >= 6 && v < 11) {
        float createProb = 1.0f;  // no longer used
        archiveFloat(&createProb, "createProb");
    }
    if (v >= 6 && v < 14) {
        char createEvent[kCreateEventSize];
        createEvent[0] = 0;
        archiveString(createEvent, "createEvent");
        if (loading()) {
            if (stricmp(createEvent, "none") == 0 || stricmp(createEvent, "true") == 0) createEvent[0] = 0;
            // Before version 12 the create event decides the state and overrides the enabled line
            // read above: at version 11, enabled 1 with the event "alarm" leaves the actor
            // disabled. "none" and "true" count as no event. Versions 12 and 13 read the text and
            // drop it.
            if (v < 12) enableWord = createEvent[0] ? kActorDisabled : kActorEnabled;
        }
    }
    if (v >= 13) archiveString(group, "group");
    if (v >= 8) archiveInt(&selfIlluminated, "selfIlluminated");
    if (v >= 10) {
        int count = 0;
        // Gives the number to write when saving; on loading, the number from the file replaces it.
        for (CVorakActor* a = attachHead; a; a = a->attachNext) ++count;
        archiveInt(&count, "attachCount");
        if (loading()) {
            for (int i = 0; i < count; ++i) {
                // Starts as null for each reference, and one that fails to load also comes back
                // null, so it is passed over without ending the loop.
                CVorakActor* child = nullptr;
                archiveActorPtr(&child, "attach actor");
                // A marker value names no actor to carry.
                if (child && !isActorPtrMarker(child)) attachActor(child);
            }
        } else {
            for (CVorakActor* a = attachHead; a; a = a->attachNext) {
                CVorakActor* child = a;
                archiveActorPtr(&child, "attach actor");
            }
        }
    }
}
