// Stand-in body of the loading screen, until the front end is built: no
// loading screen is ever shown.
#include "frontend/loading/levelindicator.h"

CLevelIndicator ourLevelIndicator;
CLevelIndicator* gLevelIndicator = &ourLevelIndicator;

void CLevelIndicator::update(const char* stage, int unused) {
    // TODO: placeholder
    (void)stage;
    (void)unused;
}

void CLevelIndicator::start(int stages, const char* mission) {
    // TODO: placeholder
    (void)stages;
    (void)mission;
}

void CLevelIndicator::done() {
    // TODO: placeholder
}
