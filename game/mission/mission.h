// The mission: the level being played. It reads a mission file (a text in
// the folder "world"), owns every actor the file creates, keeps them
// findable by name, decides which of them take part in the scene (the
// enable word), readies the level for play (set, packages, actor set-up,
// script) and frees it all again. There is one, ourMission, reached through
// gSit; the start-up order clears it with init and the shutdown order frees
// it with kill.
//
// The mission file, versions 7 to 10, one label line before every value
// (the reader skips the label whatever it says):
//
//     // mission version, actor version
//     10,4
//     // Root name of mission
//     ROOT                      one word
//     // setName
//     1                         versions 7 and 8 only: the set count, 1
//     SET NAME                  the whole line
//     // actorTypeList
//     N                         then N lines "CClass VERSION"
//     // actor count
//     M
//     // actor name list
//     CClass "name"             M lines; an empty name gets a generated one
//     // actor data list
//     M actor blocks            in the property archive's form
//     // hero name
//     "name"\t\t// gLocalHero   version 10 only: the hero's reference
//
// Before version 10 the first "CHeroPlaceholder" becomes the hero: a new
// "CMainCharacter" takes its place. An actor reference is a quoted name
// ("(none)", in any case, for no actor) or a bare hexadecimal marker value
// (0xFF000000 and above, handed on unchanged); the rest of its line is a
// comment. Bad versions, malformed lines, unreadable values, a broken
// reference and the full tables (6000 actors in the name index, 2000 in the
// scene) are fatal.
#pragma once
#include "platform/os/types.h"

class CVorakActor;
class CInStream;
class COutStream;
class CStrList;

constexpr int kMissionNameSize = 256;
// The mission's description (a dialogue text or the mission's name): 399
// characters.
constexpr int kMissionDescriptionSize = 400;
constexpr int kMissionOldestVersion = 7;
constexpr int kMissionCurrentVersion = 10;
constexpr int kMissionActorFormatVersion = 4;
constexpr int kMaxMissionActors = 6000;  // in the name index
constexpr float kMissionNoFallOutHeight = -999.9f;
// The squared distance from the hero or a camera within which no actor
// spawns (40 units).
constexpr float kSpawnMinDistanceSq = 1600.0f;
constexpr int kSpawnCandidates = 12;

class CVorakMission {
public:
    char setName[kMissionNameSize];  // the level's set, from the file
    int editorMode;                  // always 0 here
    int missionVersion;              // of the loaded file; -1 when none
    char missionName[kMissionNameSize];      // the root name
    char missionNameCopy[kMissionNameSize];  // a copy nothing reads
    // Characters below this height have fallen out of the level.
    float fallOutHeight;
    // Set by the script; emptied with the mission.
    char description[kMissionDescriptionSize];
    CVorakActor* actorList;  // every actor, in file order (their mission links)
    u8 listDirty;            // the scene's active list must be rebuilt
    int nameIndexCount;      // -1 while the index is out of date
    CVorakActor* nameIndex[kMaxMissionActors];  // by name, without case

    // The empty mission: no actors, the index out of date. Cannot fail.
    void init();

    // Frees the current mission and its caches and reads the file from
    // "world" (fatal "CVorakMission::load - Unable to open file %s"). The
    // int is not used.
    void load(const char* file, int unused);
    // Frees the current mission and its caches and reads a mission file
    // from the stream; every fault of the file is fatal.
    void load(CInStream& s, int unused);

    // Readies the loaded mission for play; a failure is fatal "Can't reset
    // mission.\n%s" with the first error.
    void reset();
    // The same, collecting errors and warnings; false ("No local hero")
    // without a hero, with nothing done.
    bool reset(CStrList& errors, CStrList& warnings);
    // The set, the packages and the actors' set-up (which stops the game on
    // an actor that cannot be set up); always true.
    bool getReady(CStrList& errors, CStrList& warnings);
    // Once a frame: rebuilds the scene's active-actor list when an actor was
    // enabled or disabled. Fatal beyond 2000 enabled actors.
    void process();

    // The actor of that name, compared without case; null when none (also
    // for null). Fatal when the index would hold more than 6000 actors.
    CVorakActor* findActorByName(const char* name);
    // Switches an enabled actor off (unfiled, stopped) or a disabled one on
    // (filed); the scene follows at the next process. Null, an actor already
    // in that state or one whose enable word is neither does nothing.
    void enableActor(CVorakActor* actor, bool enable);
    // enableActor for every actor of the group (without case), in list
    // order; disabling never touches the hero.
    void enableActorGroup(const char* group, bool enable);
    // An actor of the type expression that can spawn: the first disabled
    // one, else one of up to 12 kept at random among those at least 40
    // units from the hero and every camera; null when none or no hero.
    CVorakActor* findActorToSpawn(const char* type);

    // One actor reference and the rest of its line: the actor, null for
    // "(none)" or a name no actor has (warned), or a marker value. Fatal
    // "Error reading actor pointer..." for anything else.
    CVorakActor* loadActorPtr(CInStream& s, const char* ownerName, const char* description);
    // Writes one actor reference: the name in quotes, "(none)" in quotes for
    // null, a marker value as 8 hexadecimal digits; then "\t\t// description"
    // or nothing, and the line end. Cannot fail.
    void saveActorPtr(CVorakActor* actor, COutStream& s, const char* ownerName, const char* description);

    // Unloads the set and the script and empties every cache of the level
    // (textures, models, soft bodies, skeletons, samples, recordings, lip
    // sync, weather, fire, gore, effects). Cannot fail.
    void resetCaches();
    // Deletes every actor and empties the mission. Cannot fail.
    void freeMemory();
    // resetCaches, then freeMemory (program shutdown). Cannot fail.
    void kill();

    // Stores the switch-map name (at most 99 characters are kept).
    void setSwitchmap(const char* name);
    // One line per class with actors in the mission (count, instance size,
    // bytes), then the total.
    void getActorMemoryUsageReport(COutStream& s);
    // Always 0.
    int countDeadEnemies();

private:
    void readMission(CInStream& s);
    void rebuildNameIndex();
    void buildActiveSetActorList();
    void buildSetActorList();
    // The name an unnamed actor of that class gets.
    void generateActorName(CVorakActor* actor);
    // Appends to actorList; the index goes out of date.
    void appendActor(CVorakActor* actor);
};

extern CVorakMission ourMission;
extern CVorakMission* gSit;  // &ourMission

// The switch-map name (100 characters; "fangs" after init) and the
// next-mission name (100 characters; emptied by init). Nothing reads them.
constexpr int kSwitchmapNameSize = 100;
extern char gSwitchmapName[kSwitchmapNameSize];
extern char gNextMissionName[kSwitchmapNameSize];
