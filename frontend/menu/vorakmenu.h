// The front end's loop: the program's outer loop (vorakMenu, frontend/menu/
// menu.h). Once, at start-up, it checks the memory cards; then, for the
// whole program, it plays the movie that is due (the opening movies, or the
// attract movie after 30 seconds without input on the title page), caches
// the menu textures, starts the menu music and runs menu frames until the
// menu logic asks for something: a new game (1), a saved game (5), the
// credits (7) or the end of the front end (6). A game returns to the main
// menu over the title page, with the level it held freed.
//
// What the loop asks of the movies, the textures, the music, the game and
// the frame is one record of calls whose defaults are the real calls; a test
// puts a recording stand-in in their place (and the record back afterwards).
#pragma once

struct SFrontEndCalls {
    // A movie by its disc name ("video\LOGO"): 0 when it is not there.
    int (*playVideo)(const char* name);
    // The full-screen loading backdrop shown before the textures are cached.
    void (*showBackdrop)(const char* file, float seconds);
    // The texture cache emptied, then one menu picture loaded into it.
    void (*resetTextures)();
    void (*cacheTexture)(const char* file);
    // The HUD's and the in-game pages' textures, and the game-text icons.
    void (*cacheSharedTextures)();
    // The streamed menu music started (null: the one last named) or stopped.
    void (*startMenuMusic)(const char* name);
    void (*stopMenuMusic)();
    // The game run from the pending saved state; returns when it ends.
    void (*loadStateAndRun)();
    // The credits screen; returns when it ends.
    void (*rollCredits)();
    // The mission picker (a new game without a mission name).
    void (*pickMission)();
    // Everything the last level held, freed.
    void (*freeLevel)();
    // One frame: the window, scene and clear; the frame's time measured
    // (after the previous present); the menu logic's action; the page and
    // the idle dimming drawn; the present (which polls the pads).
    void (*beginFrame)();
    void (*measureFrame)();
    int (*processMenu)();
    void (*drawFrame)();
    void (*present)();
};

// The record in force, and replacing it.
const SFrontEndCalls& frontEndCalls();
void setFrontEndCalls(const SFrontEndCalls& calls);
// The real calls.
SFrontEndCalls defaultFrontEndCalls();

// The loop's own state, file-wide as the menu pages read it.
extern int movieStage;  // 0 opening movies due, then 1 and 2 by turns (the attract movie)
// The start-up card check: the largest free space of the present cards in
// freeBytes, and in memoryCardErrorCode -2 without a card, a card's own
// negative code (the walk stops there) or -3 below 5120 free bytes.
// Cannot fail.
void startupCardCheck();

// The free space a card needs at start-up, and the idle time on the title
// page before the attract movie plays.
constexpr int kStartupFreeBytes = 0x1400;
constexpr float kAttractIdleSeconds = 30.0f;
