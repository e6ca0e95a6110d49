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
