// The mission: its file, the actor list and name index, enable and disable,
// the scene's active list, readiness, spawn choice, the actor references and
// the release of the level.
#include "game/mission/mission.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anim/rigid/rigidbody.h"
#include "anim/lipsync/lipsync.h"
#include "anim/skeletal/skeletal.h"
#include "anim/softbody/sbvalues.h"
#include "game/events/eventlist.h"
#include "game/imports/gameclasses.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/script/script.h"
#include "game/vcr/vcr.h"
#include "game/views/gameview.h"
#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "render/model/model.h"
#include "render/texture/gxtexstore.h"
#include "runtime/base/gtfo.h"
#include "runtime/debug/edtools.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/message.h"
#include "runtime/files/package.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "sound/engine/soundengine.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"
#include "world/weather/weather.h"

// Turns a mission text into a linked list of live actors and carries that list through play until
// the level is released. Loading frees the old level, then reads the text strictly in order:
// versions, names, actor types, the actors themselves, the hero and the gore. Reset follows a
// load: it needs a hero, prepares the set, packages and actors, and runs the script's init section
// last. Two structures derive from the actor list, the sorted name index and the scene's list.
// They are marked stale through nameIndexCount and listDirty and rebuilt on demand, so code that
// adds, renames or removes actors must mark them.
CVorakMission ourMission;
CVorakMission* gSit = &ourMission;

char gSwitchmapName[kSwitchmapNameSize];
char gNextMissionName[kSwitchmapNameSize];

namespace {

// The mission whose texture budget is held to 2 MiB.
constexpr const char* kSmallTextureHeapMission = "01_AIRLOCK_PORT.MSN";
constexpr int kSmallTextureHeapSize = 0x200000;

// Room for one name-list line; longer lines are cut (the names they hold
// are cut to the name field anyway).
constexpr int kNameLineSize = 512;
// Tied to the "%99s" in readMission's type table: 99 characters and the terminator fill this size,
// so the two must change together.
constexpr int kClassNameSize = 100;
// A generated name keeps at most this much of its class name.
constexpr int kGeneratedBaseMax = 30;
// Numbers above this in existing names are not counted (they could not be
// followed by a larger one).
constexpr long kLargestNameNumber = 999999999L;

// Passing a null pointer to "%s" is undefined, so the optional owner and description texts go
// through here before they reach a message.
const char* orUnknown(const char* text) { return text ? text : "(unknown)"; }

// Takes an int so that the negative end-of-stream value from getChar can be tested directly; it
// counts as not white, which ends the skipping loop in loadActorPtr.
bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Gives 0 to 15, for example 'f' as 5 + 10 = 15, and -1 for anything else. The end-of-stream value
// gives -1 too, so loops that run while the result is at least 0 stop there.
int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A name into an actor's name field: at most its width, terminated.
void setActorName(CVorakActor* actor, const char* name) {
    // The whole field is cleared first, so no bytes of a longer former name remain behind the new
    // one, and copying at most size - 1 characters leaves a zero at the end.
    memset(actor->name, 0, sizeof actor->name);
    const size_t n = strnlen(name, sizeof actor->name - 1);
    memcpy(actor->name, name, n);
}

// Being noreturn, it lets readMission use a value straight after the check on its scan, with no
// error path to pass back.
[[noreturn]] void badValue(const char* what) { GTFO("CVorakMission::load - Can't read %s", what); }

// The pointer test keeps an actor compared with itself from being reported as a duplicate. Equal
// names stay legal: they are only warned about, and the sort leaves their order open.
int compareActorNames(const CVorakActor* a, const CVorakActor* b) {
    const int c = stricmp(a->name, b->name);
    if (c == 0 && a != b) debugPrintf("**WARNING** Duplicate actor name: %s\n", a->name);
    return c;
}

// The array holds pointers and qsort passes the addresses of its elements, hence the extra level
// of indirection.
int actorNameListCmpFunc(const void* a, const void* b) {
    return compareActorNames(*static_cast<CVorakActor* const*>(a), *static_cast<CVorakActor* const*>(b));
}

// Stays squared to save the root; results may be compared only with squared limits such as
// kSpawnMinDistanceSq, 40 * 40 = 1600.
float distSq(const CVector& a, const CVector& b) {
    const CVector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

// --- lifecycle -------------------------------------------------------------------

void CVorakMission::init() {
    // Only sets fields and deletes nothing: actors still linked to actorList would be lost, so a
    // loaded mission has to be emptied with freeMemory instead. The count of -1 makes the first
    // name lookup build the index.
    memset(setName, 0, sizeof setName);
    editorMode = 0;
    missionVersion = -1;
    memset(missionName, 0, sizeof missionName);
    memset(missionNameCopy, 0, sizeof missionNameCopy);
    fallOutHeight = kMissionNoFallOutHeight;
    description[0] = 0;
    actorList = nullptr;
    listDirty = 1;
    nameIndexCount = -1;
    snprintf(gSwitchmapName, sizeof gSwitchmapName, "fangs");
    gNextMissionName[0] = 0;
}

void CVorakMission::load(const char* file, int) {
    if (!file) file = "";
    freeMemory();
    // Set on each load from a file, so the small budget of one mission does not carry over to the
    // next; -1 stands for every other file name.
    gGCTextureHeapSize = stricmp(file, kSmallTextureHeapMission) == 0 ? kSmallTextureHeapSize : -1;
    resetCaches();
    CInStreamFile in;
    if (!in.open("world", file, FILE_MODE_TEXT)) GTFO("CVorakMission::load - Unable to open file %s", file);
    load(in, 0);
    in.close();
}

// The file version ends up here after doing the same release itself; the second freeMemory then
// finds an empty list. A caller with its own stream gets the full release from this call.
void CVorakMission::load(CInStream& s, int) {
    freeMemory();
    resetCaches();
    readMission(s);
}

void CVorakMission::readMission(CInStream& s) {
    // The label is dropped unread, so the parser depends on position alone: one line too many or
    // too few shifts everything after it.
    s.skipLine();
    int version = 0, actorFormat = 0;
    if (s.scanf("%d,%d\n", &version, &actorFormat) != 2) badValue("the mission and actor versions");
    if (version > kMissionCurrentVersion)
        GTFO("Invalid mission version number: %d, current version is %d.  (You probably have an old .exe)", version,
             kMissionCurrentVersion);
    if (version < kMissionOldestVersion)
        GTFO("This mission uses mission version %d, which we don't support anymore!", version);
    if (actorFormat != kMissionActorFormatVersion)
        GTFO("This mission uses actor format version %d, which we don't support anymore!", actorFormat);
    missionVersion = version;

    s.skipLine();
    // "%255s" stops at white space and leaves room for the terminator in the 256 characters. The
    // set name further down is read with getLine instead, because it may contain spaces.
    if (s.scanf("%255s\n", missionName) != 1) badValue("the root name");
    missionName[sizeof missionName - 1] = 0;
    memcpy(missionNameCopy, missionName, sizeof missionNameCopy);

    s.skipLine();
    // Only versions 7 and 8 reach this, since older ones were refused above; from version 9 on the
    // set name follows its label directly.
    if (version <= 8) {
        int sets = 0;
        if (s.scanf("%d\n", &sets) != 1) badValue("the set count");
        if (sets != 1) GTFO("Missions with multiple sets no longer supported");
    }
    if (s.getLine(setName, sizeof setName) < 0) badValue("the set name");

    // Has to come before the type table, whose entries then store the file's own version over
    // whatever this call leaves for their type.
    CVorakActor::goOriginalFileVersions();
    s.skipLine();
    int typeCount = 0;
    if (s.scanf("%d\n", &typeCount) != 1 || typeCount < 0) badValue("the actor type count");
    for (int i = 0; i < typeCount; ++i) {
        char className[kClassNameSize];
        int fileVersion = 0;
        className[0] = 0;
        if (s.scanf("%99s %d\n", className, &fileVersion) != 2) badValue("an actor type line");
        CActorType* type = findActorTypeByClassName(className);
        // The line has already been consumed, so an unknown class can be passed over without
        // losing the place in the stream.
        if (!type) continue;
        if (fileVersion > type->currentFileVersion)
            GTFO("Actor type %s is saved in mission in format version %d, but the latest version this .EXE "
                 "supports is %d!",
                 className, fileVersion, type->currentFileVersion);
        // Some types have no version word, so the pointer is tested. The store comes before the
        // actor blocks are read.
        if (type->fileVersion) *type->fileVersion = fileVersion;
    }

    s.skipLine();
    int count = 0;
    if (s.scanf("%d\n", &count) != 1 || count < 0) badValue("the actor count");

    s.skipLine();
    // Points at the null link that ends the list, whether that is actorList itself or the last
    // actor's missionNext. Moving it along with each new actor keeps file order without walking
    // the list again for every append.
    CVorakActor** tail = &actorList;
    while (*tail) tail = &(*tail)->missionNext;
    for (int i = 0; i < count; ++i) {
        char line[kNameLineSize];
        if (s.getLine(line, sizeof line) < 0) GTFO("CVorakMission::load - Missing actor name line %d of %d", i + 1, count);
        // The class word, then the name between two double quotes.
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        // Names that do not fit their fields are refused, not cut: a cut name
        // can name another class or another actor.
        char className[kClassNameSize];
        int n = 0;
        while (*p && *p != ' ' && *p != '\t' && *p != '"') {
            if (n == kClassNameSize - 1)
                GTFO("CVorakMission::load - Class name too long (at most %d characters): %.100s...", kClassNameSize - 1,
                     line);
            className[n++] = *p++;
        }
        // In a line such as CGuard "Bob" the scan stops at the space, leaving "CGuard". It also
        // stops at a quote, so a class word that touches the name is read the same way.
        className[n] = 0;
        while (*p == ' ' || *p == '\t') ++p;
        const char* open = *p == '"' ? p : nullptr;
        const char* close = open ? strchr(open + 1, '"') : nullptr;
        if (!className[0] || !close) GTFO("CVorakMission::load - Bad actor name line: %s", line);
        // Counts the characters between the quotes, so "Bob" gives 4 - 0 - 1 = 3 and an empty pair
        // gives 0, which leads to a generated name below.
        const int length = int(close - open - 1);
        if (length > kActorNameSize - 1)
            GTFO("CVorakMission::load - Actor name too long (at most %d characters): %s", kActorNameSize - 1, line);
        char name[kActorNameSize];
        memcpy(name, open + 1, size_t(length));
        name[length] = 0;

        CVorakActor* actor = createActorOfType(className);
        setActorName(actor, name);
        if (!actor->name[0]) generateActorName(actor);
        actor->addToEndOfList(tail);
        tail = &actor->missionNext;
        listDirty = 1;
        nameIndexCount = -1;
    }

    s.skipLine();
    // Blocks are matched to actors by position, which works because the list was empty before the
    // name lines were read. Every actor exists and has a name before the first block loads, so a
    // reference resolved meanwhile through findActorByName can reach an actor whose block comes
    // later.
    CVorakActor* actor = actorList;
    for (int i = 0; i < count; ++i) {
        if (!actor) GTFO("CVorakMission::load - actor list count mismatch #1!");
        char listed[kActorNameSize];
        // Kept aside because the block's load may overwrite the name field, even with an empty
        // name.
        memcpy(listed, actor->name, sizeof listed);
        actor->load(s);
        // A block without a name keeps the name the list gave (a generated
        // one for an unnamed actor).
        if (!actor->name[0]) memcpy(actor->name, listed, sizeof listed);
        actor = actor->missionNext;
    }
    // Blocks may have changed names, and a binary search over an index sorted by the old ones
    // could miss actors. The hero lookup below therefore starts from a fresh index.
    nameIndexCount = -1;

    if (version < 10) {
        CVorakActor* placeholder = actorList;
        while (placeholder && !placeholder->isOfType("CHeroPlaceholder")) placeholder = placeholder->missionNext;
        if (placeholder) {
            CVorakActor* hero = createActorOfType("CMainCharacter");
            generateActorName(hero);
            appendActor(hero);
            // Position and orientation are read from the placeholder, so it must live until they
            // are copied. The direction matrix is computed only after the new orientation is in
            // place.
            hero->location = placeholder->location;
            hero->orient = placeholder->orient;
            hero->computeDirMat();
            deleteActor(placeholder);
            gameImports().setHero(actorCast(hero, characterClass().nameHash), 0);
        }
    } else {
        s.skipLine();
        CVorakActor* named = loadActorPtr(s, "CVorakMission", "gLocalHero");
        // A marker is a number dressed as a pointer; it must be filtered out before the cast, or
        // before anything else that would follow it.
        if (named && !isActorPtrMarker(named)) {
            CVorakActor* hero = actorCast(named, characterClass().nameHash);
            if (hero) gameImports().setHero(hero, 0);
            else debugPrintf("MISSION: **WARNING** The hero '%s' is not a character.\n", named->name);
        }
    }

    // A mission without a hero still loads with just a warning, but reset will later refuse it
    // with "No local hero".
    if (!gameImports().hero(0)) gEd->warning("WARNING: Mission has no hero");
    else gameImports().setHeroCount(1);
    gameImports().resetGore();
    // The gore data is read from the same stream right behind the hero, so the reference before it
    // must have consumed its whole line.
    gameImports().loadGore(s);
    listDirty = 1;
    nameIndexCount = -1;
}

// --- the actor list and the name index ---------------------------------------------

void CVorakMission::appendActor(CVorakActor* actor) {
    // Walks from the head each time, which suits single additions; the bulk load in readMission
    // keeps its own tail pointer.
    actor->addToEndOfList(&actorList);
    listDirty = 1;
    nameIndexCount = -1;
}

void CVorakMission::generateActorName(CVorakActor* actor) {
    // The leading 'C' is dropped, so a CGuard gets the base "Guard". With "Guard3" and "guard12"
    // present the largest number is 12 and the result is "Guard13"; with no numbered name it is
    // "Guard0". The actor itself is left out of both searches, so it may be linked already or not.
    const char* className = actor->getClassName();
    const char* base = className[0] == 'C' ? className + 1 : className;
    int len = int(strlen(base));
    if (len > kGeneratedBaseMax) len = kGeneratedBaseMax;

    // One above the largest number that follows the base in an existing name.
    long largest = -1;
    for (CVorakActor* a = actorList; a; a = a->missionNext) {
        if (a == actor || strnicmp(a->name, base, size_t(len)) != 0) continue;
        const char* p = a->name + len;
        if (*p < '0' || *p > '9') continue;
        long value = 0;
        while (*p >= '0' && *p <= '9' && value <= kLargestNameNumber) value = value * 10 + (*p++ - '0');
        if (value <= kLargestNameNumber && value > largest) largest = value;
    }
    // With no match largest is still -1, so numbering starts at 0.
    long number = largest + 1;

    char candidate[64];
    for (;;) {
        // Shortens the base, not the number, until the name fits its field, because the number is
        // what keeps names apart. A shortened base was not covered by the search above, which is
        // why the result is still tested against all names.
        for (;;) {
            snprintf(candidate, sizeof candidate, "%.*s%ld", len, base, number);
            if (int(strlen(candidate)) < kActorNameSize || len == 0) break;
            --len;
        }
        // A name some actor has already (without case) takes the next number.
        bool taken = false;
        for (CVorakActor* a = actorList; a && !taken; a = a->missionNext)
            taken = a != actor && stricmp(a->name, candidate) == 0;
        if (!taken) break;
        ++number;
    }
    setActorName(actor, candidate);
}

void CVorakMission::rebuildNameIndex() {
    int n = 0;
    for (CVorakActor* a = actorList; a; a = a->missionNext) {
        // Tested before the store, so exactly kMaxMissionActors actors still fit and the next one
        // is fatal.
        if (n >= kMaxMissionActors) GTFO("Too many actors in mission (max is %d)", kMaxMissionActors);
        nameIndex[n++] = a;
    }
    qsort(nameIndex, size_t(n), sizeof nameIndex[0], actorNameListCmpFunc);
    nameIndexCount = n;
}

// A binary search over the index, rebuilt first if stale. An empty mission has a count of 0, not
// -1, so hi starts at -1 and the answer is null without another rebuild. When several actors share
// a name, which of them is returned is not defined.
CVorakActor* CVorakMission::findActorByName(const char* name) {
    if (!name) return nullptr;
    if (nameIndexCount < 0) rebuildNameIndex();
    int lo = 0, hi = nameIndexCount - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = stricmp(name, nameIndex[mid]->name);
        if (c == 0) return nameIndex[mid];
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return nullptr;
}

// --- enable, disable and the scene's list -------------------------------------------

void CVorakMission::enableActor(CVorakActor* actor, bool enable) {
    if (!actor) return;
    // Work is done only on a real change of state, so repeated calls are cheap and do not force a
    // rebuild of the scene's list.
    if (actor->enableWord == kActorEnabled && !enable) {
        actor->enableWord = kActorDisabled;
        actor->removeFromBsp();
        actor->stopProcessing(kStopProcessingDisabled);
        listDirty = 1;
    } else if (actor->enableWord == kActorDisabled && enable) {
        actor->enableWord = kActorEnabled;
        gPortalSet->putActorIntoBsp(actor);
        listDirty = 1;
    }
}

void CVorakMission::enableActorGroup(const char* group, bool enable) {
    if (!group) return;
    for (CVorakActor* a = actorList; a;) {
        CVorakActor* next = a->missionNext;
        // The group field may fill its whole width without a terminator, so it is copied into a
        // buffer one character longer before it is compared as a string.
        char actorGroup[kActorGroupSize + 1];
        memcpy(actorGroup, a->group, kActorGroupSize);
        actorGroup[kActorGroupSize] = 0;
        if (stricmp(actorGroup, group) == 0 && (enable || a != gameImports().hero(0))) enableActor(a, enable);
        a = next;
    }
}

void CVorakMission::process() {
    // However many actors were switched since the last call, the list is rebuilt once; with no
    // change this costs a single test.
    if (!listDirty) return;
    if (editorMode) buildSetActorList();
    else buildActiveSetActorList();
}

void CVorakMission::buildActiveSetActorList() {
    // Cleared before the work, so a change that marks the list again during the rebuild is picked
    // up by the next process.
    listDirty = 0;
    gSet->actorCount = 0;
    for (CVorakActor* a = actorList; a; a = a->missionNext) {
        if (a->enableWord == kActorEnabled) {
            if (gSet->actorCount >= kMaxSceneActors)
                GTFO("CVorakMission::buildActiveSetActorList - Too many actors in current set!");
            gSet->actorList[gSet->actorCount++] = a;
            // A bspNode of -1 means not filed. The rebuild brings filing in line with the enable
            // word: enabled actors that are not filed are inserted, and the others are taken out
            // if they are still filed.
            if (a->bspNode == -1) a->insertIntoBsp();
        } else if (a->bspNode != -1) {
            a->removeFromBsp();
        }
    }
    gSet->buildCharacterList();
}

// Unlike the active list, this one takes in actors whatever their enable word and files them too,
// so disabled ones also count towards the scene's limit.
void CVorakMission::buildSetActorList() {
    listDirty = 0;
    gSet->actorCount = 0;
    for (CVorakActor* a = actorList; a; a = a->missionNext) {
        if (gSet->actorCount >= kMaxSceneActors)
            GTFO("CVorakMission::buildSetActorList - Too many actors in current set!");
        gSet->actorList[gSet->actorCount++] = a;
        if (a->bspNode == -1) a->insertIntoBsp();
    }
    gSet->buildCharacterList();
}

// --- readiness -------------------------------------------------------------------------

void CVorakMission::reset() {
    CStrList errors, warnings;
    const bool ready = reset(errors, warnings);
    // All errors are printed before the fatal call, because its message carries only the first
    // one.
    for (int i = 0; i < errors.getCount(); ++i) debugPrintf("ERROR: %s\n", errors.get(i));
    if (!ready) GTFO("Can't reset mission.\n%s", errors.getCount() > 0 ? errors.get(0) : "");
    for (int i = 0; i < warnings.getCount(); ++i) debugPrintf("WARNING: %s\n", warnings.get(i));
}

bool CVorakMission::reset(CStrList& errors, CStrList& warnings) {
    // Tested before anything is touched, so a false result leaves the event list, the effects and
    // the script as they were.
    if (gameImports().heroCount() < 1 || !gameImports().hero(0)) {
        errors.add("No local hero");
        return false;
    }
    gEventList->reset();
    gameImports().resetOverlayObjectives();
    gGame->letterboxMode = 0;
    gameImports().resetGore();
    gameImports().resetFire();
    getReady(errors, warnings);
    gameImports().levelIndicatorUpdate(messageLookup("Loading script"), 0);
    char script[kFileNameSize];
    // The script shares the mission's root name and takes the extension "scr". It is loaded after
    // getReady, so its init section runs with the actors set up and the scene's list built.
    mergeFilename(script, nullptr, nullptr, missionName, "scr");
    gScript->load(script);
    gScript->restart();
    gScript->runInitSection();
    return true;
}

bool CVorakMission::getReady(CStrList& errors, CStrList& warnings) {
    (void)errors;
    (void)warnings;
    // Resetting the same level keeps the set already loaded and only returns it to its starting
    // state; the names are compared without case.
    if (stricmp(setName, gSet->setFileName) != 0) {
        char errorText[256];
        errorText[0] = 0;
        gSet->load(setName, errorText);
    }
    gSet->resetState();

    // The longest root name has 255 characters, and "VIZ_", ".pkg" and the terminator add 9, so
    // 264 of the 272 bytes are used at most. Both packages are loaded before the actors are set
    // up.
    char package[kMissionNameSize + 16];
    gameImports().levelIndicatorUpdate(messageLookup("Loading common package"), 0);
    snprintf(package, sizeof package, "%s_%s.pkg", "VIZ", "common");
    loadPackage(package);
    gameImports().levelIndicatorUpdate(messageLookup("Loading mission package"), 0);
    snprintf(package, sizeof package, "%s_%s.pkg", "VIZ", missionName);
    loadPackage(package);
    CMini3D::selectWhiteTexture(0);
    gameImports().levelIndicatorUpdate(messageLookup("Setting up actors"), 0);

    for (CVorakActor* a = actorList; a;) {
        // The link is read before set-up, so the walk does not depend on what the set-up does to
        // the actor's own link.
        CVorakActor* next = a->missionNext;
        a->setupUngracefully();
        if (a->enableWord == kActorEnabled) {
            if (a->bspNode == -1) a->insertIntoBsp();
        } else {
            a->removeFromBsp();
        }
        a = next;
    }
    listDirty = 1;
    // Built at once instead of at the next process, so the scene's list is current when the
    // script's init section runs.
    buildActiveSetActorList();
    killAllSfx();
    return true;
}

// --- spawning ----------------------------------------------------------------------------

CVorakActor* CVorakMission::findActorToSpawn(const char* type) {
    CVorakActor* hero = gameImports().hero(0);
    if (!hero) return nullptr;
    CVorakActor* kept[kSpawnCandidates];
    float keptDistSq[kSpawnCandidates];
    int keptCount = 0;
    // Clamped so that a wrong count cannot carry the loop below outside the view list.
    const int views = gGameViewCount < 0 ? 0 : (gGameViewCount > kMaxGameViews ? kMaxGameViews : gGameViewCount);
    for (CVorakActor* a = actorList; a; a = a->missionNext) {
        if (!a->isOfType(type) || !a->canSpawn()) continue;
        // A disabled actor wins without a distance test, and even over candidates already kept,
        // since the walk goes on to the end of the list looking for one.
        if (a->enableWord == kActorDisabled) return a;
        const CVector at = a->location.pos();
        // Ends as the smallest squared distance to the hero or a view. With the hero 50 units away
        // (2500) and a camera 30 away (900), d is 900, below 1600, and the actor is passed over;
        // exactly 40 units would be accepted.
        float d = distSq(at, hero->location.pos());
        for (int v = 0; v < views; ++v) {
            if (!gGameViewList[v]) continue;
            const float dv = distSq(at, gGameViewList[v]->position);
            if (dv < d) d = dv;
        }
        if (d < kSpawnMinDistanceSq) continue;
        if (keptCount < kSpawnCandidates) {
            kept[keptCount] = a;
            keptDistSq[keptCount] = d;
            ++keptCount;
        } else {
            // Once 12 are kept, a newcomer challenges one random slot and takes it only if it is
            // at least as far away. Against a slot holding 2500, a distance of 3600 replaces it
            // and 1700 is dropped, so the kept set drifts towards distant actors.
            const int slot = rand() % kSpawnCandidates;
            if (keptDistSq[slot] <= d) {
                kept[slot] = a;
                keptDistSq[slot] = d;
            }
        }
    }
    // The count is tested first, as a remainder by 0 is undefined.
    return keptCount ? kept[rand() % keptCount] : nullptr;
}

// --- actor references ---------------------------------------------------------------------

CVorakActor* CVorakMission::loadActorPtr(CInStream& s, const char* ownerName, const char* description) {
    int c;
    // Line ends count as white here, so blank lines before the reference are skipped as well.
    do c = s.getChar();
    while (c >= 0 && isWhite(c));
    CVorakActor* actor = nullptr;
    if (c == '"') {
        char name[kActorNameSize];
        int n = 0;
        for (;;) {
            c = s.getChar();
            if (c < 0 || c == '\n')
                GTFO("Error reading actor pointer.\nOwner: %s\nDescription: %s\n", orUnknown(ownerName),
                     orUnknown(description));
            if (c == '"') break;
            if (n < kActorNameSize - 1) name[n++] = char(c);
        }
        name[n] = 0;
        // Handled before the lookup, so a deliberate empty reference gives no warning.
        if (stricmp(name, "(none)") != 0) {
            actor = findActorByName(name);
            if (!actor)
                gEd->warning("WARNING.  Can't find actor '%s' in %s property %s.  (Please note this in a bug "
                             "report...)",
                             name, orUnknown(ownerName), orUnknown(description));
        }
    } else if (hexValue(c) >= 0) {
        unsigned long long value = 0;
        for (; hexValue(c) >= 0; c = s.getChar()) {
            value = value * 16 + unsigned(hexValue(c));
            // Checked after each digit, so a long run of digits is stopped as soon as it passes
            // the last marker and cannot overflow. Smaller values read as null: 0 silently, "ff"
            // (255) with a warning below.
            if (value > kActorPtrMarkerLast)
                GTFO("Error reading actor pointer.\nOwner: %s\nDescription: %s\n", orUnknown(ownerName),
                     orUnknown(description));
        }
        // The digit loop has read one character too many. If that is the line end and it were not
        // put back, the loop at the bottom would swallow the following line.
        if (c >= 0) s.ungetChar(c);
        if (value >= kActorPtrMarkerFirst) actor = reinterpret_cast<CVorakActor*>(uintptr_t(value));
        else if (value != 0)
            debugPrintf("MISSION: **WARNING** Actor pointer %08llx in %s property %s is no marker; read as none.\n",
                        value, orUnknown(ownerName), orUnknown(description));
    } else {
        GTFO("Error reading actor pointer.\nOwner: %s\nDescription: %s\n", orUnknown(ownerName),
             orUnknown(description));
    }
    // Drops the trailing comment and leaves the stream at the start of the next line, where the
    // caller's next read expects it.
    do c = s.getChar();
    while (c >= 0 && c != '\n');
    return actor;
}

void CVorakMission::saveActorPtr(CVorakActor* actor, COutStream& s, const char* ownerName, const char* description) {
    (void)ownerName;
    // Writes what loadActorPtr reads back. The marker test must precede the name, because a marker
    // has no actor behind it to read a name from; the precision on "%.*s" bounds the read to the
    // name field.
    if (!actor) s.printf("\"(none)\"");
    else if (isActorPtrMarker(actor)) s.printf("%08x", unsigned(reinterpret_cast<uintptr_t>(actor)));
    else s.printf("\"%.*s\"", int(strnlen(actor->name, sizeof actor->name - 1)), actor->name);
    if (description) s.printf("\t\t// %s\n", description);
    else s.printf("\n");
}

// --- release ----------------------------------------------------------------------------------

void CVorakMission::resetCaches() {
    // Callers use this both with and without live actors: load has already deleted them, while
    // kill deletes them afterwards.
    gSet->unload();
    gScript->freeMemory();
    debugPrint("MISSION: Reseting caches...\n");
    CMini3D::resetTextureCache();
    modelManager_reset();
    resetSoftBSimManager();
    resetSkeletonManager();
    emptySampleCache();
    gVcr->resetCache();
    resetLipSyncCache();
    gWeather->reset();
    gameImports().resetFire();
    gameImports().resetGore();
    resetJugCache();
    gameImports().resetEffectCache();
}

void CVorakMission::freeMemory() {
    debugPrint("MISSION: freeMemory()\n");
    // The next link is saved while the head still exists. If deletion has not moved actorList on,
    // the line below does, so each pass makes progress and the loop ends.
    while (actorList) {
        CVorakActor* head = actorList;
        CVorakActor* next = head->missionNext;
        deleteActor(head);
        if (actorList == head) actorList = next;  // an actor that was not linked in
    }
    // The scene's list still holds pointers to the deleted actors; a count of 0 puts them out of
    // reach, and the character list is rebuilt from the empty list.
    gSet->actorCount = 0;
    gSet->buildCharacterList();
    // The rigid bodies' shared query forgets the box actors it ignored.
    CRigidBody::resetCollisionInfo();
    // Every actor is gone, the heroes with them.
    gameImports().forgetHeroes();
    gameImports().resetOverlayObjectives();
    nameIndexCount = -1;
    missionName[0] = 0;
    missionNameCopy[0] = 0;
    fallOutHeight = kMissionNoFallOutHeight;
    description[0] = 0;
    listDirty = 1;
}

void CVorakMission::kill() {
    // freeMemory still uses gSet after this has unloaded the set, so the set object itself must
    // outlive both calls.
    resetCaches();
    freeMemory();
}

// --- the rest ------------------------------------------------------------------------------------

void CVorakMission::setSwitchmap(const char* name) {
    snprintf(gSwitchmapName, sizeof gSwitchmapName, "%s", name ? name : "");
}

void CVorakMission::getActorMemoryUsageReport(COutStream& s) {
    int totalCount = 0, totalBytes = 0;
    // Walks the actor list once per known type. Three actors of a 200-byte class print as 3 @
    // 200ea = 600 bytes; only the instance size is counted, not memory an actor holds elsewhere.
    for (int i = 0; i < actorTypeCount; ++i) {
        const CActorType* type = actorTypeList[i];
        int count = 0;
        for (CVorakActor* a = actorList; a; a = a->missionNext)
            if (a->getActorType() == type) ++count;
        if (!count) continue;
        s.printf("%-20s%5d @ %6dea = %7d bytes\n", type->className, count, type->instanceSize,
                 count * type->instanceSize);
        totalCount += count;
        totalBytes += count * type->instanceSize;
    }
    s.printf("---------------------------------------\n");
    s.printf("%-20s%5d              %7d bytes\n", "TOTAL", totalCount, totalBytes);
}

int CVorakMission::countDeadEnemies() { return 0; }
