// The loading screen: a picture chosen by the mission, "Loading..." and a
// progress bar that advances one step per stage the loading code reports.
#pragma once

class CLevelIndicator {
public:
    // Reports one finished stage with its (localized) text; the second
    // argument is not used. Ignored while no loading screen is shown.
    void update(const char* stage, int unused);
};

extern CLevelIndicator ourLevelIndicator;
extern CLevelIndicator* gLevelIndicator;  // &ourLevelIndicator
