// Stand-in body of the event list, until it is built.
#include "game/events/eventlist.h"

CEventList ourEventList;
CEventList* gEventList = &ourEventList;

void CEventList::raiseEvent(const char*) {
    // TODO: placeholder
}
