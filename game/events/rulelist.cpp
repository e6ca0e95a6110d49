// Rule lists: the first true condition wins.
#include "game/events/rulelist.h"

#include "game/events/eventlist.h"

// Asks gEventList about each condition and passes the winner's command to raiseEvent; count is
// clamped, so 9 tests five rules and -1 none.
int CRuleList::test() {
    const int n = count < 0 ? 0 : count > 5 ? 5 : count;
    for (int i = 0; i < n; ++i)
        if (gEventList->isActive(rules[i].condition)) return i;
    return -1;
}

bool CRuleList::process() {
    const int rule = test();
    if (rule < 0) return false;
    gEventList->raiseEvent(rules[rule].command);
    return true;
}
