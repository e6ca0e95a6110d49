// Stand-in bodies of the event list, until it is built.
#include "game/events/eventlist.h"

CEventList ourEventList;
CEventList* gEventList = &ourEventList;

void CEventList::raiseEvent(const char* events) {
    // TODO: placeholder
    (void)events;
}

bool CEventList::isActive(const char* condition) {
    // TODO: placeholder
    (void)condition;
    return false;
}

CVorakActor* CEventList::lookupActorVariable(const char* name) {
    // TODO: placeholder
    (void)name;
    return nullptr;
}

void CEventList::setActorVariable(const char* name, CVorakActor* actor) {
    // TODO: placeholder
    (void)name;
    (void)actor;
}
