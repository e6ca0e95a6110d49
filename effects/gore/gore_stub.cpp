// Stand-in bodies of the gore, until it is built. They take no memory: the
// real vertex lists are not taken here.
#include "effects/gore/gore.h"

CGore ourGore;
CGore* gGore = &ourGore;

void CGore::init() {
    // TODO: placeholder
}

void CGore::kill() {
    // TODO: placeholder
}

void CGore::reset() {
    // TODO: placeholder
}

void CGore::load(CInStream& s) {
    // TODO: placeholder
    (void)s;
}

void CGore::roomPartsChanged() {
    // TODO: placeholder
}
