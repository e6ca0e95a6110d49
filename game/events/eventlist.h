// The event list: events raised by actors and scripts, the conditions over
// them, event commands, flags, counters, timers and actor variables.
#pragma once

class CVorakActor;

class CEventList {
public:
    // Splits the text on ';': a bare name is recorded (upper-cased) for the
    // conditions of the next frame, a name(args) piece runs that command.
    void raiseEvent(const char* events);
    // True when the condition holds; a name never raised gives false.
    bool isActive(const char* condition);
    // The actor bound to the named variable; null when none.
    CVorakActor* lookupActorVariable(const char* name);
    // Binds the named variable (created when needed); null unbinds.
    void setActorVariable(const char* name, CVorakActor* actor);
};

extern CEventList ourEventList;
extern CEventList* gEventList;  // &ourEventList
