// What lies behind every menu page. In the front end the picture
// "menu_background_ingame.tif" fills the screen on black; during play the
// game's own picture stays visible under the page, darkened by a translucent
// black veil. The renderer's texture cache owns the loaded picture; the
// quads are built on the stack for each call.
#pragma once
#include "game/loop/menustate.h"
#include "render/texture/texture.h"

// 1 while a game runs (the pages then act as pause pages), 0 in the front end.
extern int inTheGame;
// The front end's background picture (mode 13).
extern textureStruct menuBackgroundTexture_inGame;

// Draws the background of the frame: during play the 190/255 black veil
// alone, in the front end opaque black and the picture added over the whole
// screen (loaded on first use). Cannot fail.
void renderBackground();
// Drops the background picture from the texture cache, so that a full-screen
// picture shown elsewhere has the memory; the next front-end frame loads it
// again. Cannot fail.
void freeMenuBackground();
