// Stand-in bodies of the rule lists, until the event list is built.
#include "game/events/rulelist.h"

int CRuleList::test() {
    // TODO: placeholder
    return -1;
}

int CRuleList::process() {
    // TODO: placeholder
    return 0;
}
