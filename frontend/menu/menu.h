// The front end: the program's outer loop of menus.
#pragma once
#include "game/loop/menustate.h"

// Runs the front end; returns only when quitting is requested.
void vorakMenu();

// gCurrentMenu, noMenuBackground and loadFromQuickLoad: game/loop/menustate.h.

// Advances the highlight flash of menu items by the frame. Cannot fail.
void processMenuItemFlash();
// The current colour of a flash between two colours (0xAARRGGBB).
unsigned int flashMenuColor(unsigned int a, unsigned int b);
// Releases the menu's background picture (a full-screen bitmap takes its
// place). Cannot fail.
void freeMenuBackground();

// Opens a page (0 closes it). Cannot fail.
void setMenu(int page);
// One frame of the open page's input: 0 nothing, 2 resume, 3 skip the
// cinematic, 4 restart from the auto-save, 5 load the chosen saved game,
// 6 quit. Cannot fail.
int processMenu();
// Draws the open page. Cannot fail.
void renderMenu();
// Loads the in-game pages' textures. Cannot fail.
void cacheInGameMenuTextures();
// Records that a mission has been reached. Cannot fail.
void processLevelUnlock(const char* mission);
// Plays the credits and returns. Cannot fail.
void rollCredits();
// The start of the end-game credits over the game, one frame of them, and
// their end.
void startRollCreditsSpecial();
void rollCreditsSpecial();
void endRollCreditsSpecial();
