// The mission: the level being played, its actors and its script state.
// The start-up order clears it and the shutdown order frees it.
#pragma once

class CVorakMission {
public:
    // Clears the mission's state: no mission loaded. Cannot fail.
    void init();
    // Frees the current mission with its actors and caches. Cannot fail.
    void kill();
};

extern CVorakMission ourMission;
extern CVorakMission* gSit;  // &ourMission
