// The front end: the program's outer loop of menus.
#pragma once

// Runs the front end; returns only when quitting is requested.
void vorakMenu();

// The menu page on show; 0 when no page is open.
extern int gCurrentMenu;

// Advances the highlight flash of menu items by the frame. Cannot fail.
void processMenuItemFlash();
// The current colour of a flash between two colours (0xAARRGGBB).
unsigned int flashMenuColor(unsigned int a, unsigned int b);
// Releases the menu's background picture (a full-screen bitmap takes its
// place). Cannot fail.
void freeMenuBackground();
