// The mission script: its interpreter state, as far as the rest of the game
// reads it so far (the in-script menu that holds the hero's controls, and
// the letterbox bars that messages stay clear of).
#pragma once

class CScript {
public:
    // Set while the script's menu is up: the game's control step then makes
    // the hero's controls forget held buttons.
    unsigned char menuActive = 0;

    // The height in pixels of one letterbox bar (0 in wide-screen mode and
    // while no letterbox shows). Cannot fail.
    int getLetterboxBorderThickness();
};

extern CScript mrScript;
extern CScript* gScript;  // &mrScript
