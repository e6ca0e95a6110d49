// The front end: the program's outer loop of menus.
#pragma once

// Runs the front end; returns only when quitting is requested.
void vorakMenu();

// The menu page on show; 0 when no page is open.
extern int gCurrentMenu;

// Releases the menu's background picture (a full-screen bitmap takes its
// place). Cannot fail.
void freeMenuBackground();
