// Stand-in body of the recording cache's reset, until recorded input is
// built.
#include "game/vcr/vcr.h"

void CVcr::resetCache() {
    // TODO: placeholder
}
