// The loading screen: a picture chosen by the mission, "Loading..." and a
// progress bar that advances one step per stage the loading code reports.
#pragma once

class CLevelIndicator {
public:
    // Reports one finished stage with its (localized) text; the second
    // argument is not used. Ignored while no loading screen is shown.
    void update(const char* stage, int unused);
    // Shows the loading screen for a mission loaded in that many stages, and
    // takes it down. Neither can fail.
    void start(int stages, const char* mission);
    void done();
};

extern CLevelIndicator ourLevelIndicator;
extern CLevelIndicator* gLevelIndicator;  // &ourLevelIndicator
