// The mission: the level being played, its actors and its script state.
// The start-up order clears it and the shutdown order frees it.
#pragma once

class CVorakActor;
class CInStream;
class COutStream;

class CVorakMission {
public:
    // Clears the mission's state: no mission loaded. Cannot fail.
    void init();
    // Frees the current mission with its actors and caches. Cannot fail.
    void kill();
    // The actor of that name (compared without case); null when none.
    CVorakActor* findActorByName(const char* name);
    // Enables (files) or disables (unfiles, stops) an actor; null does nothing.
    void enableActor(CVorakActor* actor, bool enable);
    // One actor reference of a mission file and the rest of its line: a quoted
    // name (null for "(none)" or a name no actor has) or a hexadecimal marker.
    // A broken reference is fatal.
    CVorakActor* loadActorPtr(CInStream& s, const char* ownerName, const char* description);
    // Writes one actor reference: the name in quotes, "(none)" for null, a
    // marker value as hexadecimal; then the comment.
    void saveActorPtr(CVorakActor* actor, COutStream& s, const char* ownerName, const char* description);
};

extern CVorakMission ourMission;
extern CVorakMission* gSit;  // &ourMission
