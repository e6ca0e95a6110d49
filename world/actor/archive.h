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
// %sing actor property...". The mission's actor references, the simulated
// box's and the motion controller's state and the skinned model's name belong
// to the subsystems above the world and are reached through SArchiveHooks.
#pragma once
#include "world/actor/actor.h"

// Rules of a rule list, and the characters of its two texts.
constexpr int kRuleListMaxRules = 5;
constexpr int kRuleTextSize = 100;

struct SArchiveHooks {
    // The mission's actor references: read one reference and the rest of its
    // line (null for "(none)" or a name no actor has); write one (name in
    // quotes, "(none)" for null, then the comment).
    CVorakActor* (*loadActorPtr)(CInStream& s, const char* ownerName, const char* description);
    void (*saveActorPtr)(CVorakActor* actor, COutStream& s, const char* ownerName, const char* description);
    // The simulated box's state lines.
    void (*loadSimBox)(CBox* box, CInStream& s);
    void (*saveSimBox)(CBox* box, COutStream& s, const char* indentation);
    // The motion controller's current motion and time.
    void (*loadMotionState)(CMotionController* motion, CInStream& s);
    void (*saveMotionState)(CMotionController* motion, COutStream& s, const char* indentation);
    // The skinned model instance's name.
    void (*setDeformableModelName)(CDeformableModelInstance* model, const char* name);
    const char* (*getDeformableModelName)(const CDeformableModelInstance* model);
};
// Replaces the hooks; all null until the composition root sets them. A null
// reader reads nothing (a null reference), a null writer writes nothing.
void setArchiveHooks(const SArchiveHooks& hooks);
// The hooks in place (tests save and restore them).
const SArchiveHooks& archiveHooks();
