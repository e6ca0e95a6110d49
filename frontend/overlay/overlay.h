// The overlay: the in-game heads-up display with the enemy and boss health
// bars, the count-down and the messages.
#pragma once

class COverlay {
public:
    // Empties the health-bar list (a mission reset or a freed mission).
    // Cannot fail.
    void resetObjectives();
};

extern COverlay theOverlay;
extern COverlay* gOverlay;  // &theOverlay
