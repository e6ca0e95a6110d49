// What the menus ask of the game, the hero, the pads, the sound, the save
// screens, the quick save and the level map, as one record of calls. The
// defaults are the real calls; a test puts a recording stand-in in their
// place (and the whole record back afterwards).
#pragma once

struct textureStruct;

struct SMenuGame {
    // The hero's dead state (0 alive), -1 without a hero.
    int (*heroDeadState)();
    // The hero's normalized aim speed, 0.5 without a hero; passing it on does
    // nothing without a hero.
    float (*heroAimSpeed)();
    void (*setHeroAimSpeed)(float speed);
    // Whether a pad is plugged into the port.
    bool (*padConnected)(int port);
    // Binds the game's controls to the active pad.
    void (*installController)();
    // Starts a new game on a mission file and returns when it ends.
    void (*newGame)(const char* mission);
    // The in-level checkpoint: whether one is kept, and forgetting it.
    bool (*hasQuickSave)();
    void (*resetQuickSave)();
    // The level map: one frame of its page, its saved fog forgotten, its
    // sounds stopped.
    void (*processMap)();
    void (*deleteSavedFog)();
    void (*killMapSounds)();
    // The game's sounds paused or resumed; the rumble started and stopped.
    void (*pauseSound)(bool paused);
    void (*startVibration)();
    void (*stopVibration)();
    // A non-positional sfx with the next-sfx options in force: the handle.
    int (*startSfx)(const char* name);
    // The save and load screens (frontend/save/savescreen.h).
    int (*loadGame)(const char* name);
    int (*saveGame)(const char* name, bool, int);
    void (*checkMemoryDevices)();
    int (*waitForMuToFinish)(int message);
    void (*dumpMuMessage)(const char* text);
    // A menu picture loaded into the texture cache, or released from it.
    void (*texture)(textureStruct* t, bool load);
};

// The record in force, and replacing it.
const SMenuGame& menuGame();
void setMenuGame(const SMenuGame& game);
// The real calls.
SMenuGame defaultMenuGame();
