// Stand-in bodies of the simulated box's state, until the rigid bodies are
// built.
#include "anim/rigid/box.h"

void CBox::loadState(CInStream& s) {
    // TODO: placeholder
    (void)s;
}

void CBox::saveState(COutStream& s, const char* indentation) {
    // TODO: placeholder
    (void)s;
    (void)indentation;
}
