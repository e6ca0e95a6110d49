// Stand-in for the event commands, until they are built: every name(args)
// piece is an unknown command.
#include <cstdio>

#include "game/events/eventlist.h"

int CEventList::runCommand(const char* piece) {
    // TODO: placeholder
    snprintf(syntaxErrorBuf, sizeof syntaxErrorBuf, "Unknown meta-function starting at %s", piece);
    return 0;
}
