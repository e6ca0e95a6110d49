// The words the frame loop and the front end share: the menu page on show,
// whether a page is drawn over a frame the game has drawn itself, the front
// end's request of a quick load at the loop's start, and the white fade of
// the self-destruct count-down. The front end sets and reads them too
// (frontend/menu/menu.h and frontend/overlay/overlay.h include this header);
// they are plain words, so they are the game's.
#pragma once

// The menu page on show; 0 when no page is open. setMenu sets it.
extern int gCurrentMenu;
// Set while a page is drawn over a frame the game has drawn itself.
extern int noMenuBackground;
// Set when the front end asks the game loop for a quick load at its start;
// the loop clears it after the load.
extern int loadFromQuickLoad;
// Set while the self-destruct count-down fades the screen to white; the HUD
// reads it.
extern unsigned char gFadeToWhite;
