// The actor property archive: the positional text form in which each actor
// class reads (and writes) its properties in a mission file.
//
// One block per actor:
//     { CClass "name"
//     <one value per line, base class first, in the order of each class's
//      archive() for its file version; after the value the line is free text,
//      written as "    // description">
//     } CClass "name"
// The reader never looks at property names. The typed operations are static
// members of CVorakActor (world/actor/actor.h) and act in archiveMode: 1
// loads from archiveInStream, 2 saves to archiveOutStream. Every value that
// does not read, and every string longer than its field, is fatal "Error
// %sing actor property...". The mission's actor references, the rule lists'
// texts, the simulated box's and the motion controller's state and the
// skinned model's name belong to the layers above the world and are reached
// through the world's import record (world/imports/worldimports.h).
#pragma once
#include "world/actor/actor.h"

// Rules of a rule list, and the characters of its two texts.
constexpr int kRuleListMaxRules = 5;
constexpr int kRuleTextSize = 100;

// Where the texts of one rule list live (the event list's CRuleList): its
// rule count, and the condition and the command field of each of its rules,
// kRuleTextSize bytes each. The archive reads and writes them in place.
struct SRuleListTexts {
    int* count;
    char* condition[kRuleListMaxRules];
    char* command[kRuleListMaxRules];
};
