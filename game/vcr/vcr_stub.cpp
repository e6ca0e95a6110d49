// Stand-in bodies of the recorded-input cache, until it is built.
#include "game/vcr/vcr.h"

CVcr theVcr;
CVcr* gVcr = &theVcr;

void CVcr::init() {
    // TODO: placeholder
}

void CVcr::kill() {
    // TODO: placeholder
}
