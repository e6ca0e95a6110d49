// The mission script: the compiled script of the running mission with its
// dialogue records. The mission loads it when it gets ready, runs its init
// section at once and frees it with the mission; the game loop steps it
// every frame. While its menu is up the hero's controls forget held buttons.
#pragma once

class CScript {
public:
    // Set while the script's menu is up: the game's control step then makes
    // the hero's controls forget held buttons.
    unsigned char menuActive = 0;
    // Frees the current script and dialogue records and loads the named
    // script (its extension becomes ".scb", from "world") with its dialogue
    // database; a missing script is no error. Always true.
    bool load(const char* name);
    // Resets the run state; lines, text and dialogue records stay. Cannot fail.
    void restart();
    // Runs the init section to completion; an error there is fatal.
    void runInitSection();
    // Releases lines, text and dialogue records. Cannot fail.
    void freeMemory();
};

extern CScript mrScript;
extern CScript* gScript;  // &mrScript
