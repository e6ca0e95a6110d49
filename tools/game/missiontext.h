// The mission writer's description and the mission file it becomes.
//
// A description is a text, one statement a line ('#' at a line's start or
// after a blank starts a comment):
//
//     mission ROOT              the mission's root name (one word)
//     set NAME                  the level's set (one word)
//     actor CLASS "NAME"        starts an actor of a registered, concrete class
//         location X Y Z [INDEX]
//         orient PITCH HEADING BANK     (radians)
//         enabled 0|1
//         group NAME
//         selfIlluminated N
//         key DURATION X Y Z PITCH HEADING BANK FOCAL [TENSION EASEIN EASEOUT]
//                                   (a camera path's next key; at most 40)
//         property NAME VALUE...    any property of the class's archive,
//                                   VALUE in the archive's own text form;
//                                   NAME may be quoted (a description with
//                                   blanks), and "NAME#N" is the N-th (from
//                                   1) of a repeated description (a NAME
//                                   that is a whole description, such as
//                                   "guardian #1", names that line); a line
//                                   of a nested block (a motion state's
//                                   "current motion number,
//                                   curFrameNumber") is named the same way
//     hero "NAME"               the actor that becomes the hero: a character
//
// The property lines belong to the last actor and may be left out (the
// actor's defaults stand; a camera path without key lines keeps its two
// default keys). A "property" line replaces the value of the archive line
// that NAME describes in the actor's written block; a rule list's VALUE is
// its rules as quoted pairs, "CONDITION" "COMMAND" ... (at most five). The
// file written is the mission text the game reads from its "world" folder:
// the header (mission version 10, actor format 4, root name, set, the type
// list of every class whose archive the blocks use, the name list), one
// archive block per actor, each written by CVorakActor::save, and the hero
// line: the hero's name, or "(none)" without a hero statement.
//
// A property line that sets an actor reference (a door a switch controls,
// a lever's link) takes the quoted name of an actor the description holds,
// or "(none)". A description has no attachments.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "game/views/camerapath.h"
#include "runtime/math/vector.h"

class COutStream;
class CVorakActor;

struct SMissionActor {
    std::string className;
    std::string name;
    CVector position = CVector(0.0f, 0.0f, 0.0f);
    int locationIndex = 0;
    CVector orient = CVector(0.0f, 0.0f, 0.0f);  // pitch, heading, bank
    bool enabled = true;
    std::string group;
    int selfIlluminated = 0;
    std::vector<CCameraPath::SKey> keys;  // a camera path's keys; none: its defaults
    // "property" lines: the archive's description and the value text.
    std::vector<std::pair<std::string, std::string>> properties;
    int line = 0;  // of the "actor" statement
};

struct SMissionText {
    std::string rootName;
    std::string setName;
    std::vector<SMissionActor> actors;
    std::string heroName;  // empty: no hero
};

// The mission file's version and actor format.
constexpr int kMissionFileVersion = 10;
constexpr int kMissionActorFormat = 4;

// Parses a description. False with "FILE:LINE: reason" in *error for an
// unknown statement, a property before any actor, a malformed or missing
// value, a class that is not registered or is abstract, a name of 32
// characters or more (of 28 or more for a parasite boss, whose event
// "%sDead" must stay under 32), a group of 12 or more, a duplicate actor name, a key
// line on an actor that is no camera path, a 41st key, a focal length not
// above 0, a property's "#N" that is no whole number from 1, a second hero
// statement, a hero that no actor is or that is no character, or a missing
// mission or set line.
bool parseMissionText(const std::string& text, const char* fileName, SMissionText* out, std::string* error);

// A new actor of the description's class with its properties; the caller
// deletes it (deleteActor). Null only if the class cannot be created.
CVorakActor* buildMissionActor(const SMissionActor& a);

// Writes the whole mission file. Each class takes its current archive
// version. False with a message when an actor cannot be built, a
// "property" line names no property of its class's archive (or fewer lines
// of that description than its "#N"), or a reference names no actor of the
// description.
bool writeMission(const SMissionText& mission, COutStream& out, std::string* error);
